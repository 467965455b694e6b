/*
 * Carries a message with an error code, given by the caller or taken from errno.
 */
#include "PMException.h"

#include <cerrno>

namespace Linkora
{
// errno is read here, so nothing that may change it should run between the failing call and this
// constructor.
PMException::PMException (const juce::String& message) : m_message (message), m_errorCode (errno)
{
}

PMException::PMException (const juce::String& message, int errorCode) : m_message (message), m_errorCode (errorCode)
{
}
} // namespace Linkora
