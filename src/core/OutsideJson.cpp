#include "OutsideJson.h"
#include "platform/OutsideText.h"

#include <cstring>
#include <exception>
#include <memory>

namespace Linkora
{
namespace
{
std::unique_ptr<Json::CharReader> makeReader()
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode (&builder.settings_);
    // Any value may stand alone, as the JSON standard allows: some answers are a bare text.
    builder["strictRoot"] = false;
    // jsoncpp counts the values on its stack, the innermost one among them.
    builder["stackLimit"] = outsideJsonDepthLimit;
    return std::unique_ptr<Json::CharReader> (builder.newCharReader());
}

bool refuse (Json::Value& out, juce::String* errors, const juce::String& why)
{
    out = Json::Value();
    if (errors != nullptr)
        *errors = why;
    return false;
}
} // namespace

bool parseOutsideJson (const char* data, std::size_t size, Json::Value& out, juce::String* errors)
{
    if (data == nullptr || size == 0)
        return refuse (out, errors, "empty text");
    if (size > outsideJsonSizeLimit)
        return refuse (out, errors, "text of " + juce::String ((juce::int64) size) + " bytes is too long");
    // A zero byte is no JSON outside a text, and a raw one inside a text is no JSON either.
    if (std::memchr (data, 0, size) != nullptr)
        return refuse (out, errors, "zero byte in the text");

    try
    {
        std::string messages;
        Json::Value root;
        if (! makeReader()->parse (data, data + size, &root, &messages))
            return refuse (out, errors, textFromOutside (messages).trim());
        out.swap (root);
        return true;
    }
    catch (const Json::Exception& e)  // the nesting limit: jsoncpp says it in its own terms
    {
        const bool tooDeep = std::strstr (e.what(), "stackLimit") != nullptr;
        return refuse (out, errors, tooDeep ? "nested deeper than " + juce::String (outsideJsonDepthLimit) + " levels"
                                            : textFromOutside (e.what()));
    }
    catch (const std::exception& e)  // memory running out
    {
        return refuse (out, errors, textFromOutside (e.what()));
    }
}

bool parseOutsideJson (const juce::String& text, Json::Value& out, juce::String* errors)
{
    const auto bytes = text.toStdString();
    return parseOutsideJson (bytes.data(), bytes.size(), out, errors);
}
} // namespace Linkora
