#pragma once

#include <cctype>
#include <cstddef>
#include <string>

namespace Linkora::Test
{
/** A parameterized case's name from its own text: letters and digits kept, every other run of
    characters one "_", and the case's index last, so that two texts that differ only in
    punctuation stay apart. CTest and --gtest_filter then find the case by what it tests. */
inline std::string readableTestName (const char* text, size_t index)
{
    std::string name;
    for (const char* p = text != nullptr ? text : ""; *p != 0; ++p)
    {
        if (std::isalnum ((unsigned char) *p))
            name += *p;
        else if (! name.empty() && name.back() != '_')
            name += '_';
    }
    if (! name.empty() && name.back() != '_')
        name += '_';
    return name + std::to_string (index);
}
} // namespace Linkora::Test
