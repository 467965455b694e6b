// The reference the start and idle benchmarks measure the program against: the least a JUCE 7
// application with one window of the program's size does (message loop, one peer, one paint
// of a filled background), built from the same JUCE library and flags as the program.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class BareContent final : public juce::Component
{
public:
    BareContent() { setSize (721, 446); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202326)); }
};

class BareWindow final : public juce::DocumentWindow
{
public:
    BareWindow()
        : juce::DocumentWindow ("bare window", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (new BareContent(), true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }
    void closeButtonPressed() override { juce::JUCEApplication::quit(); }
};

class BareWindowApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "bare window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override { m_window = std::make_unique<BareWindow>(); }
    void shutdown() override { m_window.reset(); }

private:
    std::unique_ptr<BareWindow> m_window;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApp)
