#include "FirstUseScreen.h"

#include "core/ConfigFile.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Options.h"
#include "core/VornLocale.h"
#include "devices/AttributeKeys.h"
#include "devices/Device.h"
#include "devices/DeviceConfigQueries.h"
#include "platform/ThreadStarts.h"
#include "ui/pictures/OutsidePicture.h"
#include "ui/pictures/PictureDownloadStream.h"
#include "ui/screens/ScreenHost.h"
#include "ui/toolkit/ImageComponent.h"
#include "ui/toolkit/ModalLoop.h"
#include "ui/toolkit/SkinnedButtons.h"
#include "web/HttpRequestHandle.h"
#include "web/RunnableSource.h"
#include "web/WebServices.h"

namespace Linkora
{
static constexpr const char* kLogSource = "FirstUseScreen";

namespace
{
/** The result of every way the screen closes. */
constexpr int closed = 0;
} // namespace

FirstUseScreen::PictureSource FirstUseScreen::configurationPanel()
{
    PictureSource source;
    source.isConfigurationPending = [] { return ConfigFile::getInstance()->isDownloading(); };
    source.addressesFor = [] (Device& device) {
        const DeviceConfigQueries queries (&device);
        auto addresses = ConfigFile::getInstance()->getFirstUsePanels (&queries, VornLocale::getLocaleName());
        // The document's addresses pass the rule of everything else we fetch from it: a
        // picture that anyone on the way could replace is not fetched, and without it the
        // sequence is not whole, so none is shown.
        for (const auto& address : addresses)
        {
            if (! RunnableSource::mayCarryRunnable (address))
            {
                LK_LOG (LogWarning, "first-use picture refused: its address is neither HTTPS nor on this machine\n");
                return juce::StringArray();
            }
        }
        return addresses;
    };
    return source;
}

FirstUseScreen::FirstUseScreen (ScreenHost* host, PictureSource source)
    : juce::Thread ("first use screen"), m_host (host), m_source (std::move (source)), m_self (this)
{
    setName ("First Use Screen");
    setSize (pageWidth, pageHeight);
    setOpaque (! juce::Desktop::canUseSemiTransparentWindows());
    getProperties().set ("radius", 10.0);
    addToDesktop (0);

    m_back = std::make_unique<VornBlackButton> (translate ("ButtonText::BACK"));
    m_back->setTopLeftPosition (331, 254);
    addChildComponent (*m_back);
    m_next = std::make_unique<VornBlackButton> (translate ("ButtonText::NEXT"));
    m_next->setTopLeftPosition (436, 254);
    addAndMakeVisible (*m_next);
    m_login = std::make_unique<VornBlackButton> (translate ("FirstUse::LOGIN"));
    m_login->setTopLeftPosition (436, 254);
    addChildComponent (*m_login);
    m_close = std::make_unique<InvisibleButton>();
    m_close->setName ("close");
    m_close->setTopLeftPosition (514, 30);
    addChildComponent (*m_close);
    for (juce::Button* b : { (juce::Button*) m_back.get(), (juce::Button*) m_next.get(), (juce::Button*) m_login.get(),
                             (juce::Button*) m_close.get() })
        b->addListener (this);

    setWantsKeyboardFocus (true);
    addKeyListener (this);
    // Without a thread there is no download: the screen is prepared at once with nothing to
    // show, as after a download that failed, instead of being held back for ever.
    if (! Platform::startThread (*this))
    {
        LK_LOG (LogError, "the %s thread could not be started; no first-use pictures are downloaded\n",
                getThreadName().toRawUTF8());
        finishDownload();
        if (m_source.downloadEnded)
            m_source.downloadEnded();
    }
}

FirstUseScreen::~FirstUseScreen()
{
    // The signal ends the download's waits, and the requests go with the thread's own
    // handles; pictures it has already handed over find no screen (m_self). Killing the
    // thread instead would leave the worker's queue in whatever state it was.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
    stopTimer();
    removeKeyListener (this);
    removeAllChildren();
    m_pages.clear();
}

juce::Button& FirstUseScreen::getBackButton() const { return *m_back; }
juce::Button& FirstUseScreen::getNextButton() const { return *m_next; }
juce::Button& FirstUseScreen::getLoginButton() const { return *m_login; }
juce::Button& FirstUseScreen::getCloseSpot() const { return *m_close; }

const juce::Image& FirstUseScreen::getPageImage (int index) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (index >= 0 && index < (int) m_pages.size());
    return m_pages[(size_t) index]->getImage();
}

//==============================================================================
void FirstUseScreen::run()
{
    std::vector<juce::Image> pictures;
    if (download (pictures))
    {
        if (pictures.empty())
            finishDownload();
        else
            handOver (std::move (pictures));
    }
    if (m_source.downloadEnded)
        m_source.downloadEnded();
}

void FirstUseScreen::finishDownload()
{
    m_downloadFinished.store (true, std::memory_order_release);
}

void FirstUseScreen::handOver (std::vector<juce::Image> pictures)
{
    // The pictures reach the screen on the message thread, where it is destroyed too: the
    // weak pointer, read there, says whether it still exists.
    juce::MessageManager::callAsync ([self = m_self, pictures = std::move (pictures)] {
        if (auto* screen = self.getComponent())
            screen->showPictures (pictures);
    });
}

void FirstUseScreen::showPictures (const std::vector<juce::Image>& pictures)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (const auto& picture : pictures)
    {
        auto page = std::make_unique<ImageComponent> (picture);
        page->setVisible (false);
        addChildComponent (*page);
        m_pages.push_back (std::move (page));
    }
    finishDownload();
}

bool FirstUseScreen::download (std::vector<juce::Image>& pictures)
{
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    while (m_source.isConfigurationPending() && juce::Time::getMillisecondCounter() - start < (juce::uint32) configWaitMs)
    {
        wait (lookAgainMs);
        if (threadShouldExit())
            return false;
    }
    // This runs on the screen's own thread, where the window's host may not be asked: the
    // device comes from the device manager's list, which may be read from any thread.
    const auto device = DeviceConfigQueries::getCurrentDevice();
    if (m_source.isConfigurationPending() || device == nullptr)
        return true;
    const auto addresses = m_source.addressesFor (*device);
    if (addresses.isEmpty())
        return true;
    const auto refuse = [] (const juce::String& refusal) {
        LK_LOG (LogWarning, "first-use picture refused: %s\n", refusal.toRawUTF8());
        LK_LOG (LogDebug, "Invalid first-use screen PNG data received. Aborting.\n");
        return true;
    };
    if (addresses.size() > maxPictures)
        return refuse ("the panel names " + juce::String (addresses.size()) + " pictures, more than "
                       + juce::String (maxPictures));

    // Every request is queued before the first is awaited; the handles drop (cancel) them
    // whichever way this ends, before the bodies they write into go (declared first).
    PictureDownloadStream::SetAllowance allowance (maxSetBytes);
    std::vector<std::unique_ptr<PictureDownloadStream>> bodies;
    std::vector<HttpRequestHandle> requests;
    const HttpServers servers;
    for (const auto& address : addresses)
    {
        bodies.push_back (std::make_unique<PictureDownloadStream> (OutsidePicture::maxBytes, &allowance));
        requests.push_back (servers.createRequestForUrl (address, bodies.back().get()));
        if (requests.back())
            requests.back()->send();
    }

    // Decoded and fitted to the page here, off the message thread and without its lock: a
    // picture takes as long as it takes. Only the page stays; the body and the full picture
    // go before the next one. One that cannot be decoded ends the pictures (a download that
    // failed leaves none).
    std::vector<juce::Image> pages;
    for (size_t i = 0; i < requests.size(); ++i)
    {
        auto& request = requests[i];
        while (request && ! request->isDone())
        {
            wait (lookAgainMs);
            if (threadShouldExit())
                return false;
        }
        juce::String refusal;
        if (request && bodies[i]->passedTheSetAllowance())
            refusal = "the pictures' bodies together are larger than " + juce::String ((juce::int64) allowance.getLimit()) + " bytes";
        // The request's own limit for a download matches the stream's and is met first.
        else if (request && (bodies[i]->wasRefused() || request->exceededBodyLimit()))
            refusal = "its body is larger than " + juce::String ((juce::int64) bodies[i]->getLimit()) + " bytes";
        else if (! request || request->hasFailed())
            return true;
        juce::Image page;
        if (refusal.isEmpty())
        {
            // A "file:" address is read at once, into the request's own body.
            const auto& own = request->getResponseBody();
            const bool streamed = bodies[i]->getDataSize() > 0;
            page = OutsidePicture::fitted (OutsidePicture::decodePng (streamed ? bodies[i]->getData() : own.getData(),
                                                                      streamed ? bodies[i]->getDataSize() : own.getSize(), &refusal),
                                           pageWidth, pageHeight);
            if (! page.isValid() && refusal.isEmpty())
                refusal = "no memory for a page of " + juce::String (pageWidth) + " x " + juce::String (pageHeight) + " pixels";
        }
        if (! page.isValid())
            return refuse (refusal);
        pages.push_back (page);
        request.reset();
        bodies[i].reset();
        if (threadShouldExit())
            return false;
    }
    pictures = std::move (pages);
    return true;
}

//==============================================================================
int FirstUseScreen::runModal()
{
    showPage (0);
    if (auto* window = m_host != nullptr ? m_host->getBoxOwner() : nullptr)
    {
        // Centred on the window, unless that leaves part of it off the monitor it starts on.
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        auto bounds = getBounds().withCentre (window->getScreenBounds().getCentre());
        const auto* display = displays.getDisplayForPoint (bounds.getTopLeft());
        if (display == nullptr || ! display->totalArea.contains (bounds.getBottomRight() - juce::Point<int> (1, 1)))
            if (const auto* main = displays.getPrimaryDisplay())
                bounds = bounds.withCentre (main->totalArea.getCentre());
        setTopLeftPosition (bounds.getTopLeft());
    }
    setVisible (true);
    toFront (true);
    startTimer (1000);
    const int result = ModalLoop::run (*this);
    stopTimer();
    setVisible (false);
    return result;
}

void FirstUseScreen::showPage (int index)
{
    const int count = (int) m_pages.size();
    if (index < 0 || index >= count)
        return;
    if (m_currentPage >= 0 && m_currentPage < count && m_currentPage != index)
        juce::Desktop::getInstance().getAnimator().fadeOut (m_pages[(size_t) m_currentPage].get(), 200);
    m_currentPage = index;
    // The screen keeps its size: each page was fitted to it when it was decoded.
    auto& page = *m_pages[(size_t) index];
    page.setBounds (getLocalBounds());
    page.setAlpha (1.0f);
    page.setVisible (true);
    page.toBack();
    const bool last = index >= count - 1;
    m_back->setVisible (index != 0 && ! last);
    m_next->setVisible (! last);
    m_login->setVisible (last);
    m_close->setVisible (last);
    repaint();
}

void FirstUseScreen::buttonClicked (juce::Button* button)
{
    if (button == nullptr || button->getParentComponent() != this)
        return;
    const int count = (int) m_pages.size();
    if (button == m_close.get())
    {
        exitModalState (closed);
    }
    else if (button == m_login.get())
    {
        if (m_host != nullptr)
            m_host->launchMemberPage();
        if (Options::getInstance()->getBoolOption ("kiosk"))
            exitModalState (closed);
    }
    else if (button == m_next.get())
    {
        const int next = m_currentPage + 1;
        if (next >= count - 1)
            if (auto device = getScreenHost().getAttachedDevice())
                device->setAttributeFromBoolean (Keys::seenFirstUseWizard, true);
        if (next >= 0 && next < count)
            showPage (next);
    }
    else if (button == m_back.get())
    {
        showPage (m_currentPage - 1);
    }
}

void FirstUseScreen::timerCallback()
{
    // The user has signed in meanwhile: the pictures have nothing more to say.
    auto device = getScreenHost().getAttachedDevice();
    if (device != nullptr && device->getUserDisplayName().isNotEmpty())
        exitModalState (closed);
    // Nor once the device has gone: while the pictures stay, the program takes up no other
    // device (its routine waits for every box to close).
    if (device == nullptr)
    {
        LK_LOG (LogInfo, "first-use screen closed: the device went\n");
        exitModalState (closed);
    }
}

bool FirstUseScreen::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Alt+F4 closes the pictures while one is shown, as it would close a window.
    if (key.getKeyCode() != juce::KeyPress::F4Key || m_currentPage < 0 || m_currentPage >= (int) m_pages.size())
        return false;
    const auto mods = key.getModifiers();
    if (mods.isAltDown() && ! mods.isShiftDown() && ! mods.isCtrlDown())
        exitModalState (closed);
    return true;
}

void FirstUseScreen::focusGained (FocusChangeType)
{
    if (auto* window = m_host != nullptr ? m_host->getBoxOwner() : nullptr)
        window->toFront (false);
    toFront (false);
}
} // namespace Linkora
