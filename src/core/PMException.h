#pragma once

#include <juce_core/juce_core.h>
#include <exception>

namespace Linkora
{
/** A failure of the power-event watcher; the code is the system error at construction. */
class PMException : public std::exception
{
public:
    explicit PMException (const juce::String& message);
    PMException (const juce::String& message, int errorCode);

    const char* what() const noexcept override { return m_message.toRawUTF8(); }
    int getErrorCode() const noexcept { return m_errorCode; }

private:
    juce::String m_message;
    int m_errorCode = 0;
};
} // namespace Linkora
