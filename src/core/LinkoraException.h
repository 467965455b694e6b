#pragma once

#include "Exception.h"

namespace Linkora
{
/**
    A failure of the device flow with an error pair (code, sub-code). Created with new,
    thrown as a pointer and deleted by the handler that finally deals with it.
    The message is plain text: a percent sign in it is no formatting directive.
*/
class LinkoraException : public Exception
{
public:
    LinkoraException (int code, int subCode, const char* message) noexcept
        : Exception (PlainText {}, message), m_code (code), m_subCode (subCode)
    {
    }

    int getCode() const noexcept { return m_code; }
    int getSubCode() const noexcept { return m_subCode; }

private:
    int m_code;
    int m_subCode;
};
} // namespace Linkora
