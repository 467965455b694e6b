#pragma once

#include "ui/pictures/OutsidePicture.h"
#include "ui/screens/PreparingBox.h"
#include "ui/toolkit/ModalBox.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Linkora
{
class Device;
class ImageComponent;
class InvisibleButton;
class ScreenHost;
class VornBlackButton;

/**
    The picture wizard shown to the owner of a device that nobody has signed in to yet: a
    borderless window of its own in front of the main window, showing the pictures that the
    configuration's first-use panel names for the device, with BACK and NEXT, and on the last
    picture LOGIN (the member page) and a close spot.

    The screen keeps the size the pictures are made for (pageWidth x pageHeight), so BACK and
    NEXT stay where they belong: a picture of another size is fitted to it, once, when it is
    decoded. The set is bounded in all, not only picture by picture: at most maxPictures,
    whose bodies together have at most maxSetBytes, and each kept only at the page's size
    (a 4096 x 4096 picture is 64 MiB decoded, its page 0.6 MiB).

    A thread of its own ("first use screen") waits for the configuration (at most 10 s),
    fetches the pictures through the HTTP worker and decodes and fits them one by one with the
    checked decoder (ui/pictures/OutsidePicture.h), never holding the message-manager lock and
    dropping each body and full-size picture before the next; it hands the pages to
    the screen by an asynchronous call that finds the screen only while it exists, and stops
    waiting as soon as it is told to end. The window runs the screen once the download has
    finished with at least one picture; a download that failed, or a picture refused, leaves
    none. Everything else runs on the message thread.
*/
class FirstUseScreen : public Modal,
                       public PreparingBox,
                       private juce::Button::Listener,
                       private juce::Timer,
                       private juce::KeyListener,
                       private juce::Thread
{
public:
    /** Where the pictures come from: whether the configuration is still being fetched, and
        the addresses of the pictures for a device. Called on the download thread. */
    struct PictureSource
    {
        std::function<bool()> isConfigurationPending;
        std::function<juce::StringArray (Device&)> addressesFor;
        /** Told when the download thread has come to its own end (it is never killed). */
        std::function<void()> downloadEnded;
    };
    /** The configuration's first-use panel for the device, in the interface language. */
    static PictureSource configurationPanel();

    /** `host` is where LOGIN opens the member page, its box owner what the screen centres on; may
        be null (tests). The download starts at once. */
    explicit FirstUseScreen (ScreenHost* host, PictureSource source = configurationPanel());
    /** Tells the download to end, which drops its requests, and waits until it has. */
    ~FirstUseScreen() override;

    static constexpr int configWaitMs = 10000;
    static constexpr int lookAgainMs = 100;
    /** The size of the screen and of every page. */
    static constexpr int pageWidth = 560;
    static constexpr int pageHeight = 300;
    /** The most pictures a panel may name, and what their bodies may have together. */
    static constexpr int maxPictures = 64;
    static constexpr size_t maxSetBytes = 4 * OutsidePicture::maxBytes;

    int runModal() override;
    void showPage (int index);

    bool isPrepared() const override { return m_downloadFinished.load (std::memory_order_acquire); }
    int getPreparedItemCount() const override { return isPrepared() ? (int) m_pages.size() : 0; }
    int getCurrentPageIndex() const { return m_currentPage; }
    /** The page of a picture as it is drawn (pageWidth x pageHeight); message thread. */
    const juce::Image& getPageImage (int index) const;

    juce::Button& getBackButton() const;
    juce::Button& getNextButton() const;
    juce::Button& getLoginButton() const;
    juce::Button& getCloseSpot() const;

    void focusGained (FocusChangeType cause) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void buttonClicked (juce::Button* button) override;

private:
    void run() override;
    void timerCallback() override;
    /** Downloads, decodes and fits the pictures to the page (none when one failed); false
        when the thread was told to end meanwhile. Download thread. */
    bool download (std::vector<juce::Image>& pictures);
    /** Sends decoded pictures to the screen, if it still exists when they arrive. */
    void handOver (std::vector<juce::Image> pictures);
    /** Makes the pages; message thread. */
    void showPictures (const std::vector<juce::Image>& pictures);
    void finishDownload();

    ScreenHost* m_host;
    const PictureSource m_source;
    /** Made on the message thread, copied by the download thread, read on the message thread. */
    const juce::Component::SafePointer<FirstUseScreen> m_self;
    std::atomic<bool> m_downloadFinished { false };
    int m_currentPage = -1;
    std::vector<std::unique_ptr<ImageComponent>> m_pages;
    std::unique_ptr<VornBlackButton> m_next, m_back, m_login;
    std::unique_ptr<InvisibleButton> m_close;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirstUseScreen)
};
} // namespace Linkora
