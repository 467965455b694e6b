/*
 * Fills and copies the fixed message buffer inside the exception, so keeping a message needs no
 * allocation of its own.
 */
#include "Exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

Exception::Exception (const char* format, ...)
{
    // The buffer starts zeroed, so a null format leaves what() returning "".
    if (format == nullptr)
        return;
    va_list args;
    va_start (args, format);
    // vsnprintf cuts at the buffer and always terminates.
    std::vsnprintf (m_message, sizeof (m_message), format, args);
    va_end (args);
}

Exception::Exception (PlainText, const char* text) noexcept
{
    // Passing the text through "%s" keeps a percent sign in it literal.
    std::snprintf (m_message, sizeof (m_message), "%s", text != nullptr ? text : "");
}

Exception::Exception (const Exception& other) noexcept : std::exception (other)
{
    std::memcpy (m_message, other.m_message, sizeof (m_message));
}

Exception& Exception::operator= (const Exception& other) noexcept
{
    std::memcpy (m_message, other.m_message, sizeof (m_message));
    return *this;
}
