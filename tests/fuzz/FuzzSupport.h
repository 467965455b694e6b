#pragma once

// What the fuzz targets share: a private data folder for the parsers that read files, and a
// small reader that takes an input apart into pieces.
//
// Every target is built twice: as a libFuzzer program in the fuzz tree (CMakePresets.json,
// "fuzz") and, in every other tree, with ReplayMain.cpp as a program that feeds it the
// files of its corpus folder, so the inputs that once failed run under the sanitizers on
// every test run. Targets touch neither the network nor the user's home, and every file
// they write lies in the private data folder, which goes when the process ends.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Linkora::Fuzz
{
/** Points XDG_DATA_HOME at a fresh folder of this process (made on first call, removed at
    exit) and makes the program compute its data folder anew: "<folder>/Vorn/VornNet Linkora/".
    Answers the program's data folder. */
const juce::File& useScratchDataFolder();

/** Writes bytes to a file in the data folder (replacing it); false when that failed. */
bool writeDataFile (const juce::String& name, const void* data, size_t size);

/** Reads an input front to back. Every read succeeds: past the end it answers zeros and
    empty pieces, so a target never has to check. */
class InputReader
{
public:
    InputReader (const uint8_t* data, size_t size) : m_data (data), m_size (size) {}

    uint8_t takeByte() { return m_position < m_size ? m_data[m_position++] : 0; }

    /** The bytes up to the next `separator` (or the end); the separator is passed over. */
    std::string takeUntil (char separator);

    /** Everything not read yet. */
    std::string takeRest();

    bool isEmpty() const { return m_position >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};
} // namespace Linkora::Fuzz
