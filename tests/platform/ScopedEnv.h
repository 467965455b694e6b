#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace Linkora::Test
{
/** Sets an environment variable to exactly these bytes (or, with nullptr, unsets it) until
    the end of the scope, then puts back what was there. */
class ScopedEnv
{
public:
    ScopedEnv (const char* name, const char* bytes) : m_name (name)
    {
        if (const char* old = std::getenv (name))
            m_old = old;
        if (bytes != nullptr)
            ::setenv (name, bytes, 1);
        else
            ::unsetenv (name);
    }

    ScopedEnv (const char* name, const std::string& bytes) : ScopedEnv (name, bytes.c_str()) {}
    ScopedEnv (const char* name, const juce::String& text) : ScopedEnv (name, text.toRawUTF8()) {}

    ~ScopedEnv()
    {
        if (m_old)
            ::setenv (m_name, m_old->c_str(), 1);
        else
            ::unsetenv (m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;

    ScopedEnv (const ScopedEnv&) = delete;
    ScopedEnv& operator= (const ScopedEnv&) = delete;
};
} // namespace Linkora::Test
