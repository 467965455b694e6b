/*
 * Gives the fuzz targets a throwaway data folder and takes their inputs apart. The first request
 * for the folder creates it, redirects the program's data path into it and checks the result
 * before writeDataFile can write there; later requests answer the same folder. The reader moves
 * one position forward through bytes it does not own, so they must outlive it.
 */
#include "FuzzSupport.h"

#include "core/DataFolder.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace Linkora::Fuzz
{
namespace
{
juce::File scratchRoot;

void removeScratchRoot()
{
    if (scratchRoot != juce::File())
        scratchRoot.deleteRecursively();
}
} // namespace

const juce::File& useScratchDataFolder()
{
    static const juce::File dataFolder = [] {
        const char* temp = std::getenv ("TMPDIR");
        std::string pattern = std::string (temp != nullptr && *temp == '/' ? temp : "/tmp") + "/linkora-fuzz-XXXXXX";
        if (::mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }
        scratchRoot = juce::File (pattern);
        // Registered after scratchRoot was constructed, so at exit the handler runs before that
        // object is destroyed.
        std::atexit (removeScratchRoot);
        ::setenv ("XDG_DATA_HOME", pattern.c_str(), 1);
        resetAppDataDirectory();
        const juce::String folder = getAppDataDirectory();
        if (! folder.startsWith (scratchRoot.getFullPathName()))
        {
            std::fprintf (stderr, "the data folder is not the scratch folder: %s\n", folder.toRawUTF8());
            std::abort();
        }
        return juce::File (folder);
    }();
    return dataFolder;
}

bool writeDataFile (const juce::String& name, const void* data, size_t size)
{
    return useScratchDataFolder().getChildFile (name).replaceWithData (data, size);
}

std::string InputReader::takeUntil (char separator)
{
    const size_t start = m_position;
    while (m_position < m_size && m_data[m_position] != (uint8_t) separator)
        ++m_position;
    std::string piece (reinterpret_cast<const char*> (m_data) + start, m_position - start);
    // Skips the separator only if one was found, so the position never exceeds the size.
    if (m_position < m_size)
        ++m_position;
    return piece;
}

std::string InputReader::takeRest()
{
    std::string rest (reinterpret_cast<const char*> (m_data) + m_position, m_size - m_position);
    m_position = m_size;
    return rest;
}
} // namespace Linkora::Fuzz
