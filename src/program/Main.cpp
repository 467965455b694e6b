// The process entry: JUCE's runner calls initialise, runs the message loop and calls shutdown.
#include "LinkoraApp.h"
#include "core/AddressSpaceNeed.h"
#include "core/Log.h"
#include "core/ResourceRegistry.h"
#include "core/StartupSettings.h"
#include "platform/MemoryReservations.h"
#include "platform/PrivateFiles.h"
#include "ui/pictures/OutsidePicture.h"

#include <cstdio>
#include <string>
#include <vector>

static constexpr const char* kLogSource = "Main";

namespace
{
juce::String commandLine;

juce::JUCEApplicationBase* createApplication() { return new Linkora::LinkoraApp (commandLine); }

/** The program's art is decoded by the decoder that checks that it got the pixels: the
    toolkit's own wrote a picture through a null pointer when the memory for it ran out. */
juce::Image decodeArt (const void* data, size_t size, const char* name)
{
    juce::String refusal;
    auto image = Linkora::OutsidePicture::decodePng (data, size, &refusal);
    if (! image.isValid())
        LK_LOG (Linkora::LogError, "the picture %s is not drawn: %s\n", name, refusal.toRawUTF8());
    return image;
}
} // namespace

// JUCE's own entry would hand argv on unchecked, and its command line reads past the end of
// an argument cut inside a UTF-8 sequence: the application gets the checked arguments instead.
int main (int argc, char* argv[])
{
    // Before any thread runs: each would reserve address space of its own for its allocations.
    Linkora::Platform::boundMemoryReservations();
    // Before anything is written or any thread runs: the files hold tokens and device data.
    Linkora::Platform::keepNewFilesPrivate();
    const auto arguments = Linkora::checkedArguments (argc, argv);
    // Refused before anything reads it, a second start too: past the bound the line is no
    // command line a user gave.
    if (const auto tooLong = Linkora::commandLineRefusal (arguments); tooLong.isNotEmpty())
    {
        std::fputs (tooLong.toRawUTF8(), stderr);
        return 1;
    }
    // Answered before the runner: no lock, no data folder, no window.
    if (Linkora::isHelpRequested (arguments))
    {
        std::fputs (Linkora::formatOptionHelp().toRawUTF8(), stdout);
        return 0;
    }
    // Refused before the runner: below its need the program would fail at every step, and
    // the toolkit's unchecked allocations would crash it.
    const auto refusal = Linkora::addressSpaceRefusal (Linkora::Platform::addressSpaceLimit());
    if (refusal.isNotEmpty())
    {
        std::fputs (refusal.toRawUTF8(), stderr);
        return 1;
    }
    Linkora::setResourceImageDecoder (&decodeArt);
    // The runner joins the arguments into the command line in time that grows with the square
    // of their number: it gets the program's name alone, and the application the line joined here.
    commandLine = Linkora::joinCommandLine (arguments);
    const bool named = ! arguments.empty();  // a process may be started without even its name
    const char* programOnly[] = { named ? arguments.front().c_str() : nullptr, nullptr };
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (named ? 1 : 0, programOnly);
}
