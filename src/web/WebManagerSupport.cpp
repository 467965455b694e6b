#include "WebManagerSupport.h"
#include "core/DataFolder.h"
#include "core/Log.h"
#include "core/LogSecrets.h"
#include "core/UserInterface.h"
#include "platform/OutsideText.h"
#include "platform/WebBrowser.h"

#include <juce_events/juce_events.h>
#include <chrono>
#include <mutex>
#include <thread>

namespace Linkora
{
static constexpr const char* kLogSource = "WebManagerSupport";

namespace
{
std::mutex launcherMutex;
std::function<bool (const juce::String&)> browserLauncher;
} // namespace

juce::String secretPrefix (const juce::String& secret) { return textFromOutside (LogSecrets::prefix (secret.toStdString())); }

juce::String redactSecrets (const juce::String& text) { return textFromOutside (LogSecrets::redactKeyForms (text.toStdString())); }

void noteSecret (const juce::String& secret) { LogSecrets::note (secret.toStdString()); }

juce::String clearLogText (const juce::String& text) { return textFromOutside (LogSecrets::redact (text.toStdString())); }

bool isOnMessageThread()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages != nullptr && messages->isThisTheMessageThread();
}

bool waitBySleeping (const std::function<bool()>& finished, int limitMs)
{
    constexpr int sliceMs = 20;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitMs;
    for (;;)
    {
        if (finished())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (sliceMs));
    }
}

bool launchInBrowser (const juce::String& url)
{
    std::function<bool (const juce::String&)> launcher;
    {
        std::lock_guard<std::mutex> guard (launcherMutex);
        launcher = browserLauncher;
    }
    // A web manager's pages carry a one-time token or a PIN in their address: the browser gets
    // a private page that forwards there, never the address in its arguments.
    if (launcher ? launcher (url) : Platform::openInBrowserPrivately (url, juce::File (getAppDataDirectory())))
        return true;
    LK_LOG (LogError, "no browser could be started for a web page\n");
    // The address is shown to this user alone, in the program's own window: it is theirs to
    // open by hand.
    getUserInterface().showPageNotOpened (url);
    return false;
}

void setBrowserLauncher (std::function<bool (const juce::String&)> launcher)
{
    std::lock_guard<std::mutex> guard (launcherMutex);
    browserLauncher = std::move (launcher);
}
} // namespace Linkora
