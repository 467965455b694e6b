#pragma once

// The two web-manager targets drive their routines through the real request frame with a
// canned answer: a catalogue whose services all ask for the "file:" address "answer", which
// a request serves at once from the data folder, and the input written there. No request
// leaves the process and no worker thread starts.

#include "FuzzSupport.h"
#include "core/LinkoraException.h"
#include "core/Options.h"
#include "core/WebException.h"
#include "web/WebPolling.h"
#include "web/WebServices.h"

#include <juce_events/juce_events.h>
#include <initializer_list>
#include <memory>
#include <string>

namespace Linkora::Fuzz
{
/** Writes the catalogue with `group` defining every service named, makes the program use
    it and answers that one device is attached. Once, before the first input. */
inline void useAnswerCatalogue (const char* group, std::initializer_list<const char*> services)
{
    useScratchDataFolder();
    std::string catalogue = std::string ("{ \"base-url\": \"file:\", \"") + group + "\": {";
    const char* separator = "";
    for (const char* service : services)
    {
        catalogue += separator + std::string ("\"") + service + "\": { \"url\": \"file:answer\", \"method\": \"POST\" }";
        separator = ", ";
    }
    catalogue += "} }";
    writeDataFile ("fuzz-answers.json", catalogue.data(), catalogue.size());
    Options::getInstance()->setStringOption ("server", "fuzz-answers", OptionSource::CommandLine);
    WebServices::reset();
    setDeviceCountProvider ([] { return 1; });
    // The routines belong to the message thread; this one is it.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

/** The body every service answers with from now on. */
inline bool setAnswer (const uint8_t* data, size_t size) { return writeDataFile ("answer", data, size); }

/** Calls a resumable routine until it is done (0), or gives up after many calls. */
template <typename Routine>
void runToEnd (Routine&& routine)
{
    for (int calls = 0; calls < 100; ++calls)
        if (routine() == 0)
            return;
    std::abort();   // a routine whose request is done must not keep waiting
}

/** Runs `call`; the program's own failures (a refused answer) are expected and dropped,
    anything else escapes and is a finding. */
template <typename Call>
void runRefusingFailures (Call&& call)
{
    try
    {
        call();
    }
    catch (WebException* thrown)
    {
        const std::unique_ptr<WebException> failure (thrown);
    }
    catch (LinkoraException* thrown)
    {
        const std::unique_ptr<LinkoraException> failure (thrown);
    }
}
} // namespace Linkora::Fuzz
