#pragma once

#include <exception>

namespace Linkora::Platform
{
/**
    A failure of the USB topology walk: a printf-style message of at most 255 characters
    that names what could not be read and the errno it gave.

    The walk sits below the layer of the program's own Exception class, so it throws this
    instead; callers above catch it as a std::exception and read what().
*/
class UsbTreeError : public std::exception
{
public:
    explicit UsbTreeError (const char* format, ...)
#if defined(__GNUC__)
        __attribute__ ((format (printf, 2, 3)))
#endif
        ;

    const char* what() const noexcept override { return m_message; }

    static constexpr int maxMessageLength = 255;

private:
    char m_message[maxMessageLength + 1] {};
};
} // namespace Linkora::Platform
