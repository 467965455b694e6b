#pragma once

#include <juce_core/juce_core.h>
#include <exception>

namespace Linkora
{
/**
    The four HTTP methods of the program. Four process-wide constant
    instances exist (constant-initialised, so they are usable from any static
    initialiser); requests refer to them and methods compare by index.
*/
class HttpMethod
{
public:
    /** Thrown (by pointer, newly allocated) by fromString for a name that is no method. */
    class InvalidMethodException : public std::exception
    {
    public:
        const char* what() const noexcept override { return "invalid HTTP method"; }
    };

    static const HttpMethod GET;   // index 0
    static const HttpMethod PUT;   // index 1
    static const HttpMethod POST;  // index 2
    static const HttpMethod HEAD;  // index 3

    /** "get", "put", "post", "head" in any letter case; anything else throws
        `new InvalidMethodException`. */
    static const HttpMethod& fromString (const juce::String& name);

    int getIndex() const noexcept { return m_index; }
    /** The display name used in log lines: "GET", "PUT", "POST" or "HEAD". */
    const char* getName() const noexcept;

    bool operator== (const HttpMethod& other) const noexcept { return m_index == other.m_index; }
    bool operator!= (const HttpMethod& other) const noexcept { return m_index != other.m_index; }

private:
    constexpr explicit HttpMethod (int index) noexcept : m_index (index) {}
    int m_index;
};
} // namespace Linkora
