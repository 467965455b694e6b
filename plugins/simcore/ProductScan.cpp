#include "ProductScan.h"

#include <cstdint>
#include <vector>

namespace VornSim
{
namespace
{
// The scan reads the text token by token as the scenario parser (jsoncpp with its default
// settings) does, and walks the nesting the way it does, down to its quirks: a member whose
// value is followed by a comment takes whatever token comes next as its separator. Without
// that, a nested object could look closed where the parser sees it open, and a nested
// "product" pass for the top-level one. Numbers and literals are not checked: a text the
// parser refuses may answer anything.

enum class Token
{
    objectBegin,
    objectEnd,
    arrayBegin,
    arrayEnd,
    string,
    number,
    literal,
    arraySeparator,
    memberSeparator,
    comment,
    endOfStream,
    error
};

class Tokenizer
{
public:
    Tokenizer (const char* begin, const char* end) : m_at (begin), m_end (end) {}

    const char* tokenStart() const { return m_start; }
    const char* position() const { return m_at; }

    void skipSpaces()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\r' || *m_at == '\n'))
            ++m_at;
    }

    bool nextIs (char c)
    {
        skipSpaces();
        return m_at != m_end && *m_at == c;
    }

    Token read()
    {
        skipSpaces();
        m_start = m_at;
        if (m_at == m_end)
            return Token::endOfStream;
        switch (*m_at++)
        {
            case '{': return Token::objectBegin;
            case '}': return Token::objectEnd;
            case '[': return Token::arrayBegin;
            case ']': return Token::arrayEnd;
            case ',': return Token::arraySeparator;
            case ':': return Token::memberSeparator;
            case '\0': return Token::endOfStream;
            case '"': return readString() ? Token::string : Token::error;
            case '/': return readComment() ? Token::comment : Token::error;
            case '-':
            case '+': return readNumber (true) ? Token::number : Token::error;
            case 't': return match ("rue", 3) ? Token::literal : Token::error;
            case 'f': return match ("alse", 4) ? Token::literal : Token::error;
            case 'n': return match ("ull", 3) ? Token::literal : Token::error;
            default:
                if (m_start[0] >= '0' && m_start[0] <= '9')
                {
                    readNumber (false);
                    return Token::number;
                }
                return Token::error;
        }
    }

    /** The next token that is no comment (or the error a broken comment is). */
    Token readSkippingComments()
    {
        Token token = read();
        while (token == Token::comment)
            token = read();
        return token;
    }

private:
    bool readString()
    {
        char c = 0;
        while (m_at != m_end)
        {
            c = *m_at++;
            if (c == '\\')
            {
                if (m_at != m_end)
                    ++m_at;
            }
            else if (c == '"')
            {
                break;
            }
        }
        return c == '"';
    }

    bool readComment()
    {
        if (m_at == m_end)
            return false;
        const char kind = *m_at++;
        if (kind == '*')
        {
            while (m_at + 1 < m_end)
            {
                const char c = *m_at++;
                if (c == '*' && *m_at == '/')
                    break;
            }
            return m_at != m_end && *m_at++ == '/';
        }
        if (kind != '/')
            return false;
        while (m_at != m_end)
        {
            const char c = *m_at++;
            if (c == '\n')
                break;
            if (c == '\r')
            {
                if (m_at != m_end && *m_at == '\n')
                    ++m_at;
                break;
            }
        }
        return true;
    }

    /** The digits, fraction and exponent after a number's first character; false for a
        sign followed by 'I' (an infinity, which the parser refuses). */
    bool readNumber (bool afterSign)
    {
        const char* p = m_at;
        if (afterSign && p != m_end && *p == 'I')
        {
            m_at = p + 1;
            return false;
        }
        auto next = [&] {
            m_at = p;
            return p < m_end ? *p++ : '\0';
        };
        char c = '0';
        while (c >= '0' && c <= '9')
            c = next();
        if (c == '.')
        {
            c = next();
            while (c >= '0' && c <= '9')
                c = next();
        }
        if (c == 'e' || c == 'E')
        {
            c = next();
            if (c == '+' || c == '-')
                c = next();
            while (c >= '0' && c <= '9')
                c = next();
        }
        return true;
    }

    bool match (const char* rest, int length)
    {
        if (m_end - m_at < length)
            return false;
        for (int i = 0; i < length; ++i)
            if (m_at[i] != rest[i])
                return false;
        m_at += length;
        return true;
    }

    const char* m_at;
    const char* m_end;
    const char* m_start = nullptr;
};

bool readHex4 (const char*& at, const char* end, uint32_t& out)
{
    if (end - at < 4)
        return false;
    out = 0;
    for (int i = 0; i < 4; ++i)
    {
        const char c = *at++;
        const uint32_t digit = c >= '0' && c <= '9'   ? (uint32_t) (c - '0')
                               : c >= 'a' && c <= 'f' ? (uint32_t) (c - 'a' + 10)
                               : c >= 'A' && c <= 'F' ? (uint32_t) (c - 'A' + 10)
                                                      : 16u;
        if (digit > 15)
            return false;
        out = out * 16 + digit;
    }
    return true;
}

void appendUtf8 (std::string& out, uint32_t code)
{
    if (code <= 0x7F)
    {
        out += (char) code;
    }
    else if (code <= 0x7FF)
    {
        out += (char) (0xC0 | (code >> 6));
        out += (char) (0x80 | (code & 0x3F));
    }
    else if (code <= 0xFFFF)
    {
        out += (char) (0xE0 | (code >> 12));
        out += (char) (0x80 | ((code >> 6) & 0x3F));
        out += (char) (0x80 | (code & 0x3F));
    }
    else
    {
        out += (char) (0xF0 | (code >> 18));
        out += (char) (0x80 | ((code >> 12) & 0x3F));
        out += (char) (0x80 | ((code >> 6) & 0x3F));
        out += (char) (0x80 | (code & 0x3F));
    }
}

/** The text of a string token (from its opening quote to past its closing one), escapes
    decoded; false for an escape the parser refuses. A high surrogate takes the next \u
    escape as its other half, whatever that holds, as the parser does. */
bool decodeString (const char* start, const char* tokenEnd, std::string& out)
{
    const char* at = start + 1;
    const char* end = tokenEnd - 1;  // the closing quote
    out.clear();
    while (at != end)
    {
        const char c = *at++;
        if (c != '\\')
        {
            out += c;
            continue;
        }
        if (at == end)
            return false;
        switch (*at++)
        {
            case '"': out += '"'; break;
            case '/': out += '/'; break;
            case '\\': out += '\\'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
            {
                uint32_t code = 0, low = 0;
                if (! readHex4 (at, end, code))
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF)
                {
                    if (end - at < 6 || *at++ != '\\' || *at++ != 'u' || ! readHex4 (at, end, low))
                        return false;
                    code = 0x10000 + ((code & 0x3FF) << 10) + (low & 0x3FF);
                }
                appendUtf8 (out, code);
                break;
            }
            default: return false;
        }
    }
    return true;
}
} // namespace

bool scanProduct (std::string_view json, std::string& product)
{
    const char* begin = json.data();
    if (json.size() >= 3 && json.compare (0, 3, "\xEF\xBB\xBF") == 0)
        begin += 3;
    Tokenizer tokens (begin, json.data() + json.size());
    if (tokens.readSkippingComments() != Token::objectBegin)
        return false;

    // The open objects (true) and arrays (false) below the top-level object.
    std::vector<bool> open;
    bool found = false;
    std::string value, key;

    enum class Step
    {
        member,      // a name (or the end) in the innermost object
        element,     // an element (or the end) in the innermost array
        afterValue   // a separator or the end of the innermost container
    };
    Step step = Step::member;
    bool wantProduct = false;  // the value coming is the top-level object's "product"
    for (;;)
    {
        if (step == Step::member)
        {
            const Token name = tokens.readSkippingComments();
            if (name == Token::objectEnd)
            {
                if (open.empty())
                    break;  // the top-level object ends: what follows it is never read
                open.pop_back();
                step = Step::afterValue;
                continue;
            }
            if (name != Token::string || ! decodeString (tokens.tokenStart(), tokens.position(), key))
                return false;
            if (tokens.read() != Token::memberSeparator)
                return false;
            wantProduct = open.empty() && key == "product";
        }
        else if (step == Step::element)
        {
            if (tokens.nextIs (']'))
            {
                tokens.read();
                open.pop_back();
                step = Step::afterValue;
                continue;
            }
        }
        else
        {
            const bool inObject = open.empty() || open.back();
            Token separator = tokens.read();
            if (inObject)
            {
                if (separator != Token::objectEnd && separator != Token::arraySeparator && separator != Token::comment)
                    return false;
                // After a comment the parser takes any token for the separator.
                if (separator == Token::comment)
                {
                    separator = tokens.read();
                    while (separator == Token::comment)
                        separator = tokens.read();
                    if (separator != Token::objectEnd)
                        separator = Token::arraySeparator;
                }
                if (separator == Token::arraySeparator)
                {
                    step = Step::member;
                    continue;
                }
                if (open.empty())
                    break;
                open.pop_back();
                continue;  // after the value the closed object was
            }
            while (separator == Token::comment)
                separator = tokens.read();
            if (separator == Token::arraySeparator)
            {
                step = Step::element;
                continue;
            }
            if (separator != Token::arrayEnd)
                return false;
            open.pop_back();
            continue;
        }

        // A value: a member's or an element's.
        const Token first = tokens.readSkippingComments();
        if (wantProduct)
        {
            found = first == Token::string;  // a later member replaces an earlier one
            if (found && ! decodeString (tokens.tokenStart(), tokens.position(), value))
                return false;
            wantProduct = false;
        }
        if (first == Token::objectBegin || first == Token::arrayBegin)
        {
            open.push_back (first == Token::objectBegin);
            step = first == Token::objectBegin ? Step::member : Step::element;
            continue;
        }
        if (first != Token::string && first != Token::number && first != Token::literal)
            return false;
        step = Step::afterValue;
    }
    if (found)
        product = value;
    return found;
}
} // namespace VornSim
