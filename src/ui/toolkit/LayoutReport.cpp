#include "LayoutReport.h"
#include "AutowrapButton.h"
#include "AutowrapLabel.h"
#include "GlyphClipWatch.h"
#include "MultilineTextComponent.h"

#include <cxxabi.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace Linkora
{
namespace
{
juce::String kindOf (const juce::Component& component)
{
    const char* mangled = typeid (component).name();
    int status = 0;
    std::unique_ptr<char, decltype (&std::free)> name (abi::__cxa_demangle (mangled, nullptr, nullptr, &status), &std::free);
    const juce::String kind (status == 0 && name != nullptr ? name.get() : mangled);
    return kind.startsWith ("Linkora::") ? kind.fromFirstOccurrenceOf ("Linkora::", false, false) : kind;
}

juce::String textOf (const juce::Component& component)
{
    if (auto* label = dynamic_cast<const juce::Label*> (&component))
        return label->getText();
    if (auto* button = dynamic_cast<const AutowrapButton*> (&component))
        return button->getText();
    if (auto* button = dynamic_cast<const juce::Button*> (&component))
        return button->getButtonText();
    if (auto* label = dynamic_cast<const AutowrapLabel*> (&component))
        return label->getText();
    if (auto* text = dynamic_cast<const MultilineTextComponent*> (&component))
        return text->getText();
    if (auto* editor = dynamic_cast<const juce::TextEditor*> (&component))
        return editor->getText();
    if (auto* box = dynamic_cast<const juce::ComboBox*> (&component))
        return box->getText();
    // A component that paints its text itself names it as its title.
    return component.getTitle();
}

juce::String withoutSpaces (const juce::String& text) { return text.removeCharacters (" \t\r\n"); }

/** True when the label's look lays its text out shortened (an ellipsis for its tail): the
    same fitting the look and feel draws with, in the same lines. */
bool isShortened (juce::Label& label)
{
    if (label.isBeingEdited() || dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr
        || label.getText().isEmpty())
        return false;
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont (label);
    const auto area = look.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
    juce::GlyphArrangement arrangement;
    arrangement.addFittedText (font, label.getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                               (float) area.getHeight(), label.getJustificationType(), lines,
                               label.getMinimumHorizontalScale());
    juce::String drawn;
    for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
        drawn << arrangement.getGlyph (i).getCharacter();
    return withoutSpaces (drawn) != withoutSpaces (label.getText());
}

juce::var boundsOf (juce::Rectangle<int> r) { return juce::Array<juce::var> { r.getX(), r.getY(), r.getWidth(), r.getHeight() }; }

/** What the component's own painting draws as text, read by painting it where only what is
    visible of it (screen coordinates) shows: whether glyphs are cut, the area each colour of
    its text covers on the screen, and its glyphs line by line. */
struct PaintedText
{
    PaintedText (juce::Component& component, juce::Rectangle<int> visibleOnScreen)
    {
        const auto visible = component.getLocalArea (nullptr, visibleOnScreen);
        GlyphClipWatch watch (component.getLocalBounds());
        {
            juce::Graphics g (watch);
            g.reduceClipRegion (visible);
            component.paint (g);
            component.paintOverChildren (g);
        }
        glyphsCut = watch.getGlyphsCut() > 0;
        const auto origin = component.getScreenPosition();
        for (const auto& ink : watch.getInk())
        {
            const auto area = ink.area.getSmallestIntegerContainer().translated (origin.x, origin.y)
                                  .getIntersection (visibleOnScreen);
            if (area.isEmpty())
                continue;
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("colour", ink.colour.toDisplayString (true));
            entry->setProperty ("large", ink.large);
            entry->setProperty ("bounds", boundsOf (area));
            inkAreas.add (juce::var (entry));
        }
        for (const auto glyphs : watch.getGlyphsPerLine())
            lines.add (glyphs);
    }

    bool glyphsCut = false;
    juce::Array<juce::var> inkAreas, lines;
};

/** How the component's own painting is cut by what is visible of it. */
juce::String cutOf (juce::Component& component, const PaintedText& painted)
{
    if (auto* label = dynamic_cast<juce::Label*> (&component); label != nullptr && isShortened (*label))
        return "shortened";
    // A one-line editor scrolls what does not fit out of sight instead of cutting it.
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component); editor != nullptr && ! editor->isMultiLine()
        && editor->getFont().getStringWidthFloat (editor->getText())
               > (float) (editor->getWidth() - editor->getBorder().getLeftAndRight() - editor->getLeftIndent()))
        return "scrolled out of sight";
    return painted.glyphsCut ? juce::String ("clipped") : juce::String();
}

void describe (juce::Component& component, juce::Rectangle<int> visibleOnScreen, int depth, bool scrolled,
               juce::Array<juce::var>& into)
{
    const auto screen = component.getScreenBounds();
    const auto visible = visibleOnScreen.getIntersection (screen);
    // A component slid out of its parent (a closed drawer's contents) shows nothing.
    if (visible.isEmpty())
        return;
    auto* entry = new juce::DynamicObject();
    juce::var described (entry);
    entry->setProperty ("kind", kindOf (component));
    entry->setProperty ("name", component.getName());
    entry->setProperty ("id", component.getComponentID());
    entry->setProperty ("text", textOf (component));
    entry->setProperty ("bounds", boundsOf (screen));
    entry->setProperty ("visible", boundsOf (visible));
    entry->setProperty ("enabled", component.isEnabled());
    // Under a modal box a component takes nothing, and the window may be dimmed behind it.
    entry->setProperty ("blocked", component.isCurrentlyBlockedByAnotherModalComponent());
    entry->setProperty ("depth", depth);
    // Inside a scrolling view a row half out of sight is cut by design.
    entry->setProperty ("scrolled", scrolled);
    const PaintedText painted (component, visible);
    entry->setProperty ("cut", cutOf (component, painted));
    entry->setProperty ("ink", painted.inkAreas);
    entry->setProperty ("lines", painted.lines);
    into.add (described);

    const bool scrolls = scrolled || dynamic_cast<juce::Viewport*> (&component) != nullptr;
    for (auto* child : component.getChildren())
        if (child->isVisible())
            describe (*child, visible, depth + 1, scrolls, into);
}
} // namespace

juce::String describeShownLayout()
{
    juce::Array<juce::var> windows;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto& top = juce::ComponentPeer::getPeer (i)->getComponent();
        if (! top.isShowing())
            continue;
        auto* window = new juce::DynamicObject();
        juce::var described (window);
        juce::Array<juce::var> components;
        describe (top, top.getScreenBounds(), 0, false, components);
        window->setProperty ("title", top.getName());
        window->setProperty ("bounds", boundsOf (top.getScreenBounds()));
        window->setProperty ("components", components);
        windows.add (described);
    }
    auto* report = new juce::DynamicObject();
    juce::var described (report);
    report->setProperty ("windows", windows);
    return juce::JSON::toString (described);
}
} // namespace Linkora
