#include "engine/JsonScanner.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <charconv>

namespace {

constexpr int maxDepth = 256;

// Printable ASCII other than the quote and the backslash: taken as is inside a string.
constexpr auto plainStringByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}();

// The end of the run of plain bytes (printable ASCII other than the quote and
// the backslash) that starts at p, eight bytes at a time where it can.
const char *plainRunEnd(const char *p, const char *end)
{
    constexpr quint64 ones = 0x0101010101010101u;
    constexpr quint64 highs = 0x8080808080808080u;
    const auto zeroBytes = [](quint64 v) { return (v - ones) & ~v & highs; };
    while (end - p >= 8) {
        const quint64 w = qFromLittleEndian<quint64>(p);
        // The lowest flag of each test marks its first match exactly (flags
        // above it may be false), so the lowest flag of all is the first
        // byte that is not plain.
        const quint64 special = zeroBytes(w ^ (ones * '"')) | zeroBytes(w ^ (ones * '\\')) | ((w - ones * 0x20) & ~w & highs)
            | (w & highs);
        if (special)
            return p + std::countr_zero(special) / 8;
        p += 8;
    }
    while (p < end && plainStringByte[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isValidUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        int tail;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            tail = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            tail = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            tail = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p < tail || *p < low || *p > high)
            return false;
        ++p;
        for (int i = 1; i < tail; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
        }
    }
    return true;
}

bool hex4(const char *&p, const char *stop, char32_t &out)
{
    if (stop - p < 4)
        return false;
    out = 0;
    for (int i = 0; i < 4; ++i, ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            return false;
        out = out << 4 | char32_t(digit);
    }
    return true;
}

void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

bool JsonScanner::enter(char bracket)
{
    if (!next(bracket))
        return false;
    return ++m_depth <= maxDepth;
}

bool JsonScanner::null()
{
    return literal("null");
}

bool JsonScanner::boolean(bool &out)
{
    if (literal("true"))
        out = true;
    else if (literal("false"))
        out = false;
    else
        return false;
    return true;
}

bool JsonScanner::number(Number &out)
{
    skipSpace();
    const char *start = m_p;
    if (m_p < m_end && *m_p == '-')
        ++m_p;
    if (m_p == m_end || !isDigit(*m_p))
        return false;
    if (*m_p == '0')
        ++m_p;
    else
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    bool plain = true;
    if (m_p < m_end && *m_p == '.') {
        plain = false;
        ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        plain = false;
        ++m_p;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
    }
    if (plain && std::from_chars(start, m_p, out.integer).ec == std::errc()) {
        out.integral = true;
        out.value = double(out.integer);
        return true;
    }
    // Only a plain integer is integral: a fraction or an exponent (3.0, 1e2)
    // makes a number that is not an integer, as does a plain integer beyond
    // 64 bits. A value outside the range of a double breaks the document.
    out.integral = false;
    return std::from_chars(start, m_p, out.value).ec == std::errc();
}

bool JsonScanner::text(std::string_view &out, bool &ascii)
{
    if (!next('"'))
        return false;
    const char *start = m_p;
    ascii = true;
    bool escaped = false;
    for (;;) {
        m_p = plainRunEnd(m_p, m_end);
        if (m_p == m_end)
            return false;
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == '"')
            break;
        if (c < 0x20)
            return false;
        if (c >= 0x80) {
            ascii = false;
        } else { // a backslash: the next byte is escaped
            escaped = true;
            if (++m_p == m_end)
                return false;
        }
        ++m_p;
    }
    const char *stop = m_p++;
    if (!ascii && !isValidUtf8(reinterpret_cast<const unsigned char *>(start), reinterpret_cast<const unsigned char *>(stop)))
        return false;
    if (!escaped) {
        out = std::string_view(start, std::size_t(stop - start));
        return true;
    }
    if (!unescape(start, stop))
        return false;
    out = m_scratch;
    ascii = false;
    return true;
}

// Writes the text between the quotes with its escapes resolved into m_scratch;
// a lone surrogate escape is not text and breaks the string.
bool JsonScanner::unescape(const char *p, const char *stop)
{
    m_scratch.clear();
    while (p < stop) {
        if (*p != '\\') {
            m_scratch += *p++;
            continue;
        }
        ++p;
        switch (*p++) {
        case '"':
            m_scratch += '"';
            break;
        case '\\':
            m_scratch += '\\';
            break;
        case '/':
            m_scratch += '/';
            break;
        case 'b':
            m_scratch += '\b';
            break;
        case 'f':
            m_scratch += '\f';
            break;
        case 'n':
            m_scratch += '\n';
            break;
        case 'r':
            m_scratch += '\r';
            break;
        case 't':
            m_scratch += '\t';
            break;
        case 'u': {
            char32_t code;
            if (!hex4(p, stop, code) || (code >= 0xDC00 && code <= 0xDFFF))
                return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                char32_t low;
                if (stop - p < 6 || p[0] != '\\' || p[1] != 'u')
                    return false;
                p += 2;
                if (!hex4(p, stop, low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(m_scratch, code);
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

bool JsonScanner::string(QString &out)
{
    std::string_view view;
    bool ascii;
    if (!text(view, ascii))
        return false;
    const auto size = qsizetype(view.size());
    out = ascii ? QString::fromLatin1(view.data(), size) : QString::fromUtf8(view.data(), size);
    return true;
}

bool JsonScanner::name(std::string_view &out)
{
    bool ascii;
    return text(out, ascii) && next(':');
}

bool JsonScanner::skipValue()
{
    skipSpace();
    if (m_p == m_end)
        return false;
    switch (*m_p) {
    case '{':
        return members([this](std::string_view) { return skipValue(); });
    case '[':
        return elements([this] { return skipValue(); });
    case '"': {
        std::string_view view;
        bool ascii;
        return text(view, ascii);
    }
    case 't':
    case 'f': {
        bool value;
        return boolean(value);
    }
    case 'n':
        return null();
    default: {
        Number value;
        return number(value);
    }
    }
}
