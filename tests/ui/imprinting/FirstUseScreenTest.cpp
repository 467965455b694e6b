// The first-use screen over pictures served from the data folder: which buttons each picture
// shows, the seen flag written on the way to the last one, pictures of another size fitted to
// the screen, a bad picture or too many that leave none, and a screen destroyed while its
// download waits for the message thread.

#include "ImprintingTestSupport.h"
#include "devices/AttributeKeys.h"
#include "platform/ThreadStarts.h"
#include "ui/screens/imprinting/FirstUseScreen.h"

#include <gtest/gtest.h>
#include <atomic>

namespace Linkora::Test
{
namespace
{
juce::MemoryBlock pngOf (juce::Colour colour, int width = FirstUseScreen::pageWidth, int height = FirstUseScreen::pageHeight)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics (image).fillAll (colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace

class FirstUseScreenTest : public BandTest
{
protected:
    /** Pictures named by the test, as files of the data folder ("file:" addresses). */
    FirstUseScreen::PictureSource pictures (juce::StringArray names)
    {
        FirstUseScreen::PictureSource source;
        source.isConfigurationPending = [] { return false; };
        source.addressesFor = [this, names] (Device&) {
            asked = true;
            juce::StringArray addresses;
            for (const auto& name : names)
                addresses.add ("file:" + name);
            return addresses;
        };
        source.downloadEnded = [this] { ended = true; };
        return source;
    }

    void writePicture (const juce::String& name, const juce::MemoryBlock& data)
    {
        ASSERT_TRUE (dataHome.getDataFolder().getChildFile (name).replaceWithData (data.getData(), data.getSize()));
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    static juce::String buttonsShown (FirstUseScreen& screen)
    {
        juce::StringArray shown;
        if (screen.getBackButton().isVisible())
            shown.add ("BACK");
        if (screen.getNextButton().isVisible())
            shown.add ("NEXT");
        if (screen.getLoginButton().isVisible())
            shown.add ("LOGIN");
        if (screen.getCloseSpot().isVisible())
            shown.add ("close");
        return shown.joinIntoString (" ");
    }

    std::atomic<bool> asked { false }, ended { false };
};

// One picture: LOGIN and the close spot at once, never the seen flag. Three: NEXT, then BACK
// and NEXT, and NEXT on the middle one writes the flag before the last picture shows.
TEST_F (FirstUseScreenTest, EachPictureShowsItsButtonsAndTheLastOneIsSeen)
{
    struct Case
    {
        int pictures;
        juce::StringArray expected;  // per page, as NEXT walks through them
    };
    const Case cases[] = {
        { 1, { "LOGIN close" } },
        { 3, { "NEXT", "BACK NEXT", "LOGIN close" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pictures);
        auto band = attachBand ("torvane", 100);
        juce::StringArray names;
        for (int i = 0; i < c.pictures; ++i)
        {
            names.add ("fu-" + juce::String (i) + ".png");
            writePicture (names[i], pngOf (juce::Colour::fromHSV ((float) i / 3.0f, 0.6f, 0.9f, 1.0f)));
        }
        FirstUseScreen screen (nullptr, pictures (names));
        ASSERT_TRUE (waitUntil ([&] { return screen.isPrepared(); }, 10000, 5, true));
        ASSERT_EQ (screen.getPreparedItemCount(), c.pictures);
        screen.showPage (0);
        for (int page = 0; page < c.pictures; ++page)
        {
            SCOPED_TRACE (page);
            EXPECT_EQ (buttonsShown (screen), c.expected[page]);
            // The buttons stand apart and clear of the picture's edge.
            auto& back = screen.getBackButton();
            auto& next = screen.getNextButton();
            if (back.isVisible() && next.isVisible())
            {
                EXPECT_LT (back.getRight(), next.getX());
            }
            if (next.isVisible())
            {
                EXPECT_LE (next.getRight(), screen.getWidth() - 10);
            }
            const bool seen = current()->getAttributeAsBoolean (Keys::seenFirstUseWizard, false);
            EXPECT_EQ (seen, page == c.pictures - 1 && c.pictures > 1);
            if (page + 1 < c.pictures)
                click (screen.getNextButton());
        }
        detach();
    }
}

// Pictures larger or smaller than the screen, or of other proportions, do not size it: each
// page is fitted to the screen once, when it is decoded, and BACK and NEXT stay on it. A 4096 x
// 4096 picture once made the screen that large, NEXT off the monitor, and each paint slow.
TEST_F (FirstUseScreenTest, PicturesOfAnySizeAreFittedToTheScreenAndItsButtonsStayOnIt)
{
    const juce::Rectangle<int> screenArea (0, 0, FirstUseScreen::pageWidth, FirstUseScreen::pageHeight);
    const juce::Colour colours[] = { juce::Colours::orange, juce::Colours::teal, juce::Colours::purple };
    for (const auto& [width, height] : { std::pair { 4096, 4096 }, { 1200, 300 }, { 280, 150 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        auto band = attachBand ("torvane", 100);
        juce::StringArray names;
        for (int i = 0; i < 3; ++i)
        {
            names.add ("fu-" + juce::String (i) + ".png");
            writePicture (names[i], pngOf (colours[i], width, height));
        }
        FirstUseScreen screen (nullptr, pictures (names));
        ASSERT_TRUE (waitUntil ([&] { return screen.isPrepared(); }, 20000, 5, true));
        ASSERT_EQ (screen.getPreparedItemCount(), 3);
        screen.showPage (0);
        for (int page = 0; page < 3; ++page)
        {
            SCOPED_TRACE (page);
            EXPECT_EQ (screen.getLocalBounds(), screenArea);
            const auto& image = screen.getPageImage (page);
            EXPECT_EQ (image.getBounds(), screenArea) << "drawn as it stands, never scaled on a paint";
            EXPECT_EQ (image.getPixelAt (screenArea.getCentreX(), screenArea.getCentreY()), colours[page]);
            for (auto* button : { &screen.getBackButton(), &screen.getNextButton(), &screen.getLoginButton() })
                if (button->isVisible())
                {
                    EXPECT_TRUE (screenArea.contains (button->getBoundsInParent())) << button->getButtonText();
                }
            if (page < 2)
                click (screen.getNextButton());
        }
        detach();
    }
}

// A panel that names more pictures than a screen takes is refused whole, before anything is
// fetched: the pictures of a set are bounded in all, not only one by one.
TEST_F (FirstUseScreenTest, APanelOfMorePicturesThanTakenShowsNone)
{
    attachBand ("torvane", 100);
    writePicture ("fu-0.png", pngOf (juce::Colours::teal));
    juce::StringArray names;
    for (int i = 0; i <= FirstUseScreen::maxPictures; ++i)
        names.add ("fu-0.png");
    FirstUseScreen screen (nullptr, pictures (names));
    ASSERT_TRUE (waitUntil ([&] { return screen.isPrepared(); }, 20000, 5, true));
    EXPECT_EQ (screen.getPreparedItemCount(), 0);
    EXPECT_EQ (screen.getNumChildComponents(), 4) << "only the buttons";
}

// Alt+F4 while a picture is shown is the screen's own key (it closes the pictures); F4 alone is
// taken too, other keys pass on.
TEST_F (FirstUseScreenTest, AltF4ClosesThePicturesWhileOneIsShown)
{
    attachBand ("torvane", 100);
    writePicture ("fu-0.png", pngOf (juce::Colours::teal));
    FirstUseScreen screen (nullptr, pictures ({ "fu-0.png" }));
    ASSERT_TRUE (waitUntil ([&] { return screen.isPrepared(); }, 10000, 5, true));
    EXPECT_FALSE (screen.keyPressed (juce::KeyPress (juce::KeyPress::F4Key, juce::ModifierKeys::altModifier, 0), &screen))
        << "no picture shown yet";
    screen.showPage (0);
    EXPECT_TRUE (screen.keyPressed (juce::KeyPress (juce::KeyPress::F4Key, juce::ModifierKeys::altModifier, 0), &screen));
    EXPECT_TRUE (screen.keyPressed (juce::KeyPress (juce::KeyPress::F4Key), &screen));
    EXPECT_FALSE (screen.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &screen));
}

// The owner signs in on the web meanwhile: the band gets a screen name and the pictures close
// by themselves on the screen's next look (once a second).
TEST_F (FirstUseScreenTest, ASignedInUserClosesThePictures)
{
    auto band = attachBand ("torvane", 100);
    writePicture ("fu-0.png", pngOf (juce::Colours::teal));
    FirstUseScreen screen (nullptr, pictures ({ "fu-0.png" }));
    ASSERT_TRUE (waitUntil ([&] { return screen.isPrepared(); }, 10000, 5, true));
    band->setAttributeFromText (Keys::screenName, "kim", VornAccess_All);
    // Should the screen not close, the test ends its loop itself with another answer.
    juce::Component::SafePointer<FirstUseScreen> guard (&screen);
    juce::Timer::callAfterDelay (8000, [guard] {
        if (guard != nullptr && guard->isCurrentlyModal (false))
            guard->exitModalState (99);
    });
    EXPECT_EQ (screen.runModal(), 0);
}

// The device is unplugged while its pictures show: they close on the screen's next look, so the
// program can take up the next device.
TEST_F (FirstUseScreenTest, ThePicturesCloseWhenTheirDeviceGoes)
{
    attachBand ("torvane", 100);
    writePicture ("fu-0.png", pngOf (juce::Colours::teal));
    FirstUseScreen screen (nullptr, pictures ({ "fu-0.png" }));
    ASSERT_TRUE (waitUntil ([&] { return screen.isPrepared(); }, 10000, 5, true));
    juce::MessageManager::callAsync ([this] { detach(); });
    juce::Component::SafePointer<FirstUseScreen> guard (&screen);
    juce::Timer::callAfterDelay (8000, [guard] {
        if (guard != nullptr && guard->isCurrentlyModal (false))
            guard->exitModalState (99);
    });
    EXPECT_EQ (screen.runModal(), 0);
}

// A second picture that is not a PNG, is damaged, or is missing, discards the first: nothing
// to show.
TEST_F (FirstUseScreenTest, APictureThatFailsLeavesNone)
{
    attachBand ("torvane", 100);
    writePicture ("good.png", pngOf (juce::Colours::orange));
    writePicture ("bad.png", juce::MemoryBlock ("not a picture", 13));
    // What JUCE's own loader once crashed on: a real picture cut in half.
    const auto whole = pngOf (juce::Colours::orange);
    writePicture ("cut.png", juce::MemoryBlock (whole.getData(), whole.getSize() / 2));
    for (const char* second : { "bad.png", "cut.png", "missing.png" })
    {
        SCOPED_TRACE (second);
        FirstUseScreen screen (nullptr, pictures ({ "good.png", second }));
        ASSERT_TRUE (waitUntil ([&] { return screen.isPrepared(); }, 10000, 5, true));
        EXPECT_EQ (screen.getPreparedItemCount(), 0);
        EXPECT_EQ (screen.getNumChildComponents(), 4) << "only the buttons";
    }
}

// No device, or no pictures for it: the screen is prepared with nothing to show.
TEST_F (FirstUseScreenTest, WithoutADeviceThereIsNothingToShow)
{
    FirstUseScreen screen (nullptr, pictures ({ "fu-0.png" }));
    ASSERT_TRUE (waitUntil ([&] { return screen.isPrepared(); }, 10000, 5, true));
    EXPECT_EQ (screen.getPreparedItemCount(), 0);
    EXPECT_FALSE (asked.load());
}

// No thread to be had for the download: the screen is prepared at once with nothing to show,
// as after a failed download, instead of being held back for ever; the next screen downloads.
TEST_F (FirstUseScreenTest, WithoutAThreadForTheDownloadTheScreenIsPreparedWithNothingAndTheNextOneDownloads)
{
    attachBand ("torvane", 100);
    writePicture ("fu-0.png", pngOf (juce::Colours::green));
    Platform::failThreadStarts ("first use screen", 1);
    {
        FirstUseScreen screen (nullptr, pictures ({ "fu-0.png" }));
        EXPECT_TRUE (screen.isPrepared());
        EXPECT_EQ (screen.getPreparedItemCount(), 0);
        EXPECT_TRUE (ended.load());
        EXPECT_FALSE (asked.load());
    }
    ended = false;
    FirstUseScreen screen (nullptr, pictures ({ "fu-0.png" }));
    ASSERT_TRUE (waitUntil ([&] { return screen.isPrepared(); }, 10000, 5, true));
    EXPECT_EQ (screen.getPreparedItemCount(), 1);
}

// The screen goes while its decoded pictures wait for the message thread (which is the one
// destroying it): the download ends by itself, it is not killed, and the pictures that
// arrive afterwards find no screen.
TEST_F (FirstUseScreenTest, DestroyedWhileItsPicturesWaitForTheMessageThreadTheyFindNoScreen)
{
    attachBand ("torvane", 100);
    writePicture ("fu-0.png", pngOf (juce::Colours::green));
    {
        FirstUseScreen screen (nullptr, pictures ({ "fu-0.png" }));
        // Not pumping messages: the pictures, once decoded, wait in the message queue.
        ASSERT_TRUE (waitUntil ([&] { return ended.load(); }));
        EXPECT_FALSE (screen.isPrepared());
    }
    EXPECT_TRUE (ended.load());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}
} // namespace Linkora::Test
