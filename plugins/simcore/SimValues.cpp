/*
 * Moves typed attribute values between JSON, VornAttributeSet_I sets and raw bytes, and reads the
 * files such JSON comes from. readJsonFile chains readTextFile and parseJson; setTypedValue then
 * turns one JSON value into an attribute, with base64Decode behind its encoded form. getTypedValue
 * goes the other way, using the same getters that callers can use directly, and writeJson makes
 * text of the result. No changeable state is kept between calls: results travel in return values
 * and out parameters.
 */
#include "SimValues.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <sstream>

namespace VornSim
{
// Picks the attribute type from the kind of the JSON value, or from the member name when the value
// is an object such as {"s64": 7}. The result is true only when the set accepted the value.
bool setTypedValue (VornAttributeSet_I& set, const std::string& name, const Json::Value& value)
{
    const char* key = name.c_str();
    if (value.isString())
        return set.setAttributeFromText (key, value.asCString(), VornAccess_All) == VornResult_Success;
    if (value.isBool())
        return set.setAttributeFromBoolean (key, value.asBool(), VornAccess_All) == VornResult_Success;
    // JsonCpp also counts a real without a fraction as integral, so 2.0 becomes a UInteger here;
    // {"real": 2} is the way to get a Real of that value.
    if (value.isIntegral())
    {
        // Unsigned is tried first, so 12 becomes a UInteger although it would fit an SInteger as
        // well; -3 fails this test and becomes an SInteger.
        if (value.isUInt())
            return set.setAttributeFromUInteger (key, value.asUInt(), VornAccess_All) == VornResult_Success;
        if (value.isInt())
            return set.setAttributeFromSInteger (key, value.asInt(), VornAccess_All) == VornResult_Success;
        // Reached by numbers outside both 32-bit ranges, such as 5000000000 or -3000000000.
        return set.setAttributeFromS64Integer (key, value.asInt64(), VornAccess_All) == VornResult_Success;
    }
    if (value.isDouble())
        return set.setAttributeFromReal (key, value.asDouble(), VornAccess_All) == VornResult_Success;
    // An object must have exactly one member, since its name is the type: {"uint": 5, "sint": 5}
    // is refused, as are null and arrays.
    if (! value.isObject() || value.size() != 1)
        return false;

    const std::string type = value.getMemberNames().front();
    const Json::Value& v = value[type];
    // JsonCpp's conversions throw when the value does not fit the named type, as for {"sint":
    // 3000000000}; the catch turns that into false.
    try
    {
        if (type == "text" && v.isString())
            return set.setAttributeFromText (key, v.asCString(), VornAccess_All) == VornResult_Success;
        if (type == "bool")
            return set.setAttributeFromBoolean (key, v.asBool(), VornAccess_All) == VornResult_Success;
        if (type == "uint")
            return set.setAttributeFromUInteger (key, (unsigned int) v.asLargestUInt(), VornAccess_All) == VornResult_Success;
        if (type == "sint")
            return set.setAttributeFromSInteger (key, v.asInt(), VornAccess_All) == VornResult_Success;
        if (type == "s64")
            return set.setAttributeFromS64Integer (key, v.asInt64(), VornAccess_All) == VornResult_Success;
        if (type == "real")
            return set.setAttributeFromReal (key, v.asDouble(), VornAccess_All) == VornResult_Success;
        if (type == "binary" || type == "binaryText")
        {
            // For "binaryText" these bytes are final. For "binary" they are overwritten by the
            // decoder, which clears its output first and so gets the text as a separate string.
            std::string bytes = v.asString();
            if (type == "binary" && ! base64Decode (v.asString(), bytes))
                return false;
            return set.setAttributeFromBinary (key, bytes.data(), (unsigned int) bytes.size(), VornAccess_All) == VornResult_Success;
        }
    }
    catch (const std::exception&)
    {
    }
    return false;
}

// The stored type chooses both the getter and the member name, so 5 held as SInteger gives
// {"sint": 5}, not {"uint": 5}. An absent attribute or another type gives null.
Json::Value getTypedValue (VornAttributeSet_I& set, const char* name)
{
    Json::Value typed (Json::objectValue);
    switch (set.getAttributeType (name))
    {
        case VornDataType_Text: typed["text"] = getText (set, name); break;
        case VornDataType_Boolean:
        {
            bool b = false;
            set.getAttributeAsBoolean (name, &b);
            typed["bool"] = b;
            break;
        }
        case VornDataType_SInteger: typed["sint"] = getSInt (set, name); break;
        case VornDataType_UInteger: typed["uint"] = getUInt (set, name); break;
        case VornDataType_Real:
        {
            double d = 0.0;
            set.getAttributeAsReal (name, &d);
            typed["real"] = d;
            break;
        }
        case VornDataType_S64Integer:
        {
            int64_t v = 0;
            set.getAttributeAsS64Integer (name, &v);
            typed["s64"] = (Json::Int64) v;
            break;
        }
        case VornDataType_Binary: typed["binaryText"] = getBytes (set, name); break;
        default: return Json::Value();
    }
    return typed;
}

// Works on the raw bytes of the source value. The source's access is not read: the target is
// written with VornAccess_All.
bool copyAttribute (VornAttributeSet_I& from, const char* fromName, VornAttributeSet_I& to, const char* toName)
{
    const VornDataType type = from.getAttributeType (fromName);
    if (type == VornDataType_None)
        return false;
    // From here on the value is a held reference, so every path below must reach the release at
    // the end.
    VornAttributeValue_I* value = nullptr;
    if (from.getAttributeValue (fromName, &value) != VornResult_Success || value == nullptr)
        return false;
    const char* data = value->getData();
    const unsigned int size = value->getSize();
    bool ok = true;
    // Keeps the fixed-width reads below from running past a value that holds fewer bytes than its
    // type needs.
    auto fits = [size] (unsigned int width) { return size >= width; };
    switch (type)
    {
        case VornDataType_Text: to.setAttributeFromText (toName, data, VornAccess_All); break;
        case VornDataType_Binary: to.setAttributeFromBinary (toName, data, size, VornAccess_All); break;
        case VornDataType_Boolean: ok = fits (1) && to.setAttributeFromBoolean (toName, data[0] != 0, VornAccess_All) == 0; break;
        case VornDataType_SInteger:
        {
            int v = 0;
            // memcpy needs no alignment of the data; the comma keeps the copy and the setter under
            // the one condition.
            if ((ok = fits (4)))
                std::memcpy (&v, data, 4), to.setAttributeFromSInteger (toName, v, VornAccess_All);
            break;
        }
        case VornDataType_UInteger:
        {
            unsigned int v = 0;
            if ((ok = fits (4)))
                std::memcpy (&v, data, 4), to.setAttributeFromUInteger (toName, v, VornAccess_All);
            break;
        }
        case VornDataType_Real:
        {
            double v = 0;
            if ((ok = fits (8)))
                std::memcpy (&v, data, 8), to.setAttributeFromReal (toName, v, VornAccess_All);
            break;
        }
        case VornDataType_S64Integer:
        {
            int64_t v = 0;
            if ((ok = fits (8)))
                std::memcpy (&v, data, 8), to.setAttributeFromS64Integer (toName, v, VornAccess_All);
            break;
        }
        default: ok = false; break;
    }
    value->release();
    return ok;
}

std::string getText (VornAttributeSet_I& set, const char* name)
{
    VornAttributeValue_I* value = nullptr;
    if (set.getAttributeValue (name, &value) != VornResult_Success || value == nullptr)
        return {};
    // The text is copied before the release, because the data belongs to the value.
    std::string text = value->isText() ? std::string (value->getData()) : std::string();
    value->release();
    return text;
}

unsigned int getUInt (VornAttributeSet_I& set, const char* name, unsigned int fallback)
{
    unsigned int v = fallback;
    // The fallback is returned explicitly, so it holds even if a failing getter wrote to v.
    return set.getAttributeAsUInteger (name, &v) == VornResult_Success ? v : fallback;
}

int getSInt (VornAttributeSet_I& set, const char* name, int fallback)
{
    int v = fallback;
    return set.getAttributeAsSInteger (name, &v) == VornResult_Success ? v : fallback;
}

// Does not check the type, and takes the length from the value, so zero bytes inside the data are
// kept.
std::string getBytes (VornAttributeSet_I& set, const char* name)
{
    VornAttributeValue_I* value = nullptr;
    if (set.getAttributeValue (name, &value) != VornResult_Success || value == nullptr)
        return {};
    std::string bytes (value->getData(), value->getSize());
    value->release();
    return bytes;
}

// Padding may be left out: "QUI" and "QUI=" both give "AB", and empty text gives no bytes. After a
// false result, out may hold the bytes decoded so far.
bool base64Decode (const std::string& text, std::string& out)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    uint32_t buffer = 0;  // unsigned: the shifted bits may run past the top
    int bits = 0;
    size_t symbols = 0, padding = 0;
    for (char c : text)
    {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=')
        {
            ++padding;
            continue;
        }
        const auto pos = alphabet.find (c);
        if (pos == std::string::npos || padding > 0)
            return false;  // not base64, or data after the padding
        ++symbols;
        // For "QUI=": Q (16) and U (20) make 1044 with 12 bits, and 1044 >> 4 is 65, 'A'. I (8)
        // makes 66824 with 10 bits waiting; shifted by 2 and masked it is 66, 'B'. The mask
        // removes bits already written out, and the last 2 bits are dropped.
        buffer = (buffer << 6) | (uint32_t) pos;
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out.push_back ((char) ((buffer >> bits) & 0xFFu));
        }
    }
    // One symbol alone cannot make a byte; padding fills the last group only.
    if (symbols % 4 == 1 || padding > 2 || (padding > 0 && (symbols + padding) % 4 != 0))
        return false;
    return true;
}

bool parseJson (const std::string& text, Json::Value& out, std::string& error)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader (builder.newCharReader());
    try
    {
        // The default reader settings accept comments and a root of any kind, so a caller that
        // needs an object must check for it.
        return reader->parse (text.data(), text.data() + text.size(), &out, &error);
    }
    catch (const std::exception& e)
    {
        // The parser throws, instead of answering false, for values nested deeper than its
        // limit: on a plug-in's thread that would end the program.
        error = e.what();
        return false;
    }
}

bool readTextFile (const std::string& path, std::string& out)
{
    // Only a regular file, checked on the opened descriptor: a FIFO dropped into the watched
    // folder would hold the plug-in's thread in open() for ever, and a link may lead anywhere.
    // The plug-ins see only the boundary, so this is their own copy of the program's check.
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool read = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
    out.clear();
    // The size is only a hint for the reservation; the loop reads until the end of the file, even
    // if it grows meanwhile.
    if (read && info.st_size > 0)
        out.reserve ((size_t) info.st_size);
    char buffer[65536];
    while (read)
    {
        const ssize_t got = ::read (fd, buffer, sizeof (buffer));
        // A signal interrupted the read before any data came; it is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            // Zero is the end of the file and means success; a negative result is an error, and
            // out then keeps what was read before it.
            read = got == 0;
            break;
        }
        out.append (buffer, (size_t) got);
    }
    ::close (fd);
    return read;
}

bool readJsonFile (const std::string& path, Json::Value& out, std::string& error)
{
    std::string text;
    if (! readTextFile (path, text))
    {
        error = "cannot open " + path;
        return false;
    }
    return parseJson (text, out, error);
}

std::string writeJson (const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the whole document on one line.
    builder["indentation"] = "";
    return Json::writeString (builder, value);
}
// Shifting makes the byte order independent of the machine: 0x01020304 is appended as 04 03 02 01.
void putU32 (std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((char) ((v >> (8 * i)) & 0xFF));
}

void putU16 (std::string& out, uint16_t v)
{
    out.push_back ((char) (v & 0xFF));
    out.push_back ((char) (v >> 8));
}
} // namespace VornSim
