/*
 * Defines the four shared method constants and converts between them and their names.
 */
#include "HttpMethod.h"

namespace Linkora
{
// constexpr constructor: these are constant-initialised, before any dynamic initialiser.
const HttpMethod HttpMethod::GET { 0 };
const HttpMethod HttpMethod::PUT { 1 };
const HttpMethod HttpMethod::POST { 2 };
const HttpMethod HttpMethod::HEAD { 3 };

namespace
{
// Indexed by m_index, so the order must follow the constants above.
const char* const methodNames[] = { "GET", "PUT", "POST", "HEAD" };
}

const char* HttpMethod::getName() const noexcept
{
    return (m_index >= 0 && m_index < 4) ? methodNames[m_index] : "?";
}

const HttpMethod& HttpMethod::fromString (const juce::String& name)
{
    if (name.equalsIgnoreCase ("get"))
        return GET;
    if (name.equalsIgnoreCase ("put"))
        return PUT;
    if (name.equalsIgnoreCase ("post"))
        return POST;
    if (name.equalsIgnoreCase ("head"))
        return HEAD;
    // Thrown as a pointer: a handler must catch InvalidMethodException* (or a base pointer), and
    // it then owns the object.
    throw new InvalidMethodException();
}
} // namespace Linkora
