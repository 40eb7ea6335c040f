/*
 * Parses a JSON document into one flat array of nodes, kept in document order, and looks up object
 * members in it. The parser is a recursive descent over a single cursor: a container's node is
 * pushed before its contents, and its end index is set after them, so a reader can hop over a
 * whole subtree. String nodes hold pointers, either into the source bytes or, when the text had
 * escapes, into m_unescaped. The source must therefore outlive any use of the nodes, and the next
 * parse makes earlier indexes and unescaped texts void.
 */
#include "engine/JsonTree.h"

#include <array>
#include <charconv>

namespace {

// Bounds the recursion, and so the stack used: 256 containers inside one another pass, the 257th
// fails.
constexpr int maxDepth = 256;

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
        // Lead bytes 0x80 to 0xC1 and those above 0xF4 match no branch and fail. The narrowed
        // second byte does the rest: E0 80 80 is overlong and fails because 0x80 is below 0xA0.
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
        // The length test comes first, as it keeps this line and the loop below from reading past
        // the end.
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

// Printable ASCII other than the quote and the backslash: taken as is inside a string.
constexpr auto plainStringByte = [] {
    // Bytes from 0x80 up stay false, so the string loop stops at them and notes that UTF-8 must be
    // checked.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}();

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Good for one pass over one document. After a fault the nodes pushed so far remain in the tree,
// and parse has to clear them.
class JsonTree::Parser {
public:
    Parser(JsonTree &tree, const char *begin, const char *end, char *unescaped)
        : m_tree(tree), m_p(begin), m_end(end), m_out(unescaped)
    {
    }

    // Exactly one value is allowed: for "1 2" the cursor stops at the 2, short of the end, and the
    // result is false.
    bool document()
    {
        skipSpace();
        if (!value(0))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool literal(std::string_view word)
    {
        // The length is compared first so that the view never reaches past the input. What follows
        // the word is left to the caller: in "truex" the x fails there.
        if (std::size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // Returns an index rather than a reference, because later pushes may move the nodes.
    std::uint32_t push(Kind kind)
    {
        m_tree.m_nodes.emplace_back().kind = kind;
        return std::uint32_t(m_tree.m_nodes.size() - 1);
    }

    // Sets end to one past the last node of the subtree. In [1,[2]] the nodes are 0 to 3; the
    // inner array at 2 and the outer one at 0 both end at 4, while the number at 1 ends at 2.
    void close(std::uint32_t index) { m_tree.m_nodes[index].end = std::uint32_t(m_tree.m_nodes.size()); }

    // Expects white space to be skipped already. Depth counts the containers around this value.
    bool value(int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string();
        case 't':
        case 'f': {
            const bool truth = *m_p == 't';
            if (!literal(truth ? "true" : "false"))
                return false;
            const std::uint32_t index = push(Kind::Boolean);
            m_tree.m_nodes[index].boolean = truth;
            close(index);
            return true;
        }
        case 'n':
            if (!literal("null"))
                return false;
            close(push(Kind::Null));
            return true;
        // Any other byte lands here too, and number refuses it unless it is a minus or a digit.
        default:
            return number();
        }
    }

    bool object(int depth)
    {
        if (depth > maxDepth)
            return false;
        const std::uint32_t index = push(Kind::Object);
        ++m_p;
        skipSpace();
        std::uint32_t members = 0;
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
        } else {
            for (;;) {
                // Also reached after a comma, so {"a":1,} fails on the brace. The key's string
                // node is directly followed by its value's node, a layout that member relies on.
                if (m_p == m_end || *m_p != '"' || !string())
                    return false;
                skipSpace();
                if (m_p == m_end || *m_p != ':')
                    return false;
                ++m_p;
                skipSpace();
                if (!value(depth))
                    return false;
                // Counts pairs, repeated keys included, and not nodes: {"a":1,"b":[2]} has size 2
                // but takes six nodes.
                ++members;
                skipSpace();
                if (m_p == m_end)
                    return false;
                if (*m_p == '}') {
                    ++m_p;
                    break;
                }
                if (*m_p != ',')
                    return false;
                ++m_p;
                skipSpace();
            }
        }
        m_tree.m_nodes[index].size = members;
        close(index);
        return true;
    }

    bool array(int depth)
    {
        if (depth > maxDepth)
            return false;
        const std::uint32_t index = push(Kind::Array);
        ++m_p;
        skipSpace();
        std::uint32_t elements = 0;
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
        } else {
            for (;;) {
                // After a trailing comma this meets the closing bracket, which is no value, and
                // fails.
                if (!value(depth))
                    return false;
                ++elements;
                skipSpace();
                if (m_p == m_end)
                    return false;
                if (*m_p == ']') {
                    ++m_p;
                    break;
                }
                if (*m_p != ',')
                    return false;
                ++m_p;
                skipSpace();
            }
        }
        m_tree.m_nodes[index].size = elements;
        close(index);
        return true;
    }

    // At the opening quote.
    bool string()
    {
        const char *start = ++m_p;
        bool ascii = true;
        bool escaped = false;
        for (;;) {
            while (m_p < m_end && plainStringByte[static_cast<unsigned char>(*m_p)])
                ++m_p;
            if (m_p == m_end || *m_p == '"')
                break;
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                ascii = false;
            } else { // a backslash: the next byte is escaped
                escaped = true;
                // The escaped byte is stepped over unseen, so an escaped quote does not end the
                // string. Whether the escape is a valid one is decided in unescape.
                if (++m_p == m_end)
                    return false;
            }
            ++m_p;
        }
        if (m_p == m_end)
            return false;
        const char *stop = m_p++;
        if (!ascii && !isValidUtf8(reinterpret_cast<const unsigned char *>(start),
                                   reinterpret_cast<const unsigned char *>(stop)))
            return false;

        const std::uint32_t index = push(Kind::String);
        // This reference holds because nothing is pushed before the method returns.
        Node &node = m_tree.m_nodes[index];
        if (escaped) {
            // Unescaped texts lie back to back in the buffer, and the distance m_out moves is the
            // length: a\nb is four source bytes and gives size 3.
            node.text = m_out;
            if (!unescape(start, stop))
                return false;
            node.size = std::uint32_t(m_out - node.text);
        } else {
            node.text = start;
            node.size = std::uint32_t(stop - start);
        }
        close(index);
        return true;
    }

    void putUtf8(char32_t code)
    {
        if (code < 0x80) {
            *m_out++ = char(code);
        } else if (code < 0x800) {
            *m_out++ = char(0xC0 | (code >> 6));
            *m_out++ = char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *m_out++ = char(0xE0 | (code >> 12));
            *m_out++ = char(0x80 | ((code >> 6) & 0x3F));
            *m_out++ = char(0x80 | (code & 0x3F));
        } else {
            *m_out++ = char(0xF0 | (code >> 18));
            *m_out++ = char(0x80 | ((code >> 12) & 0x3F));
            *m_out++ = char(0x80 | ((code >> 6) & 0x3F));
            *m_out++ = char(0x80 | (code & 0x3F));
        }
    }

    static bool hex4(const char *&p, const char *stop, char32_t &out)
    {
        if (stop - p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(*p++);
            if (digit < 0)
                return false;
            out = out << 4 | char32_t(digit);
        }
        return true;
    }

    // Writes the text between the quotes with its escapes resolved; a lone
    // surrogate escape is not text and fails the string. The output is never
    // longer than the input.
    bool unescape(const char *p, const char *stop)
    {
        while (p < stop) {
            if (*p != '\\') {
                *m_out++ = *p++;
                continue;
            }
            // A byte is sure to follow the backslash, since string() stepped over both before it
            // found the closing quote.
            ++p;
            switch (*p++) {
            case '"': *m_out++ = '"'; break;
            case '\\': *m_out++ = '\\'; break;
            case '/': *m_out++ = '/'; break;
            case 'b': *m_out++ = '\b'; break;
            case 'f': *m_out++ = '\f'; break;
            case 'n': *m_out++ = '\n'; break;
            case 'r': *m_out++ = '\r'; break;
            case 't': *m_out++ = '\t'; break;
            case 'u': {
                char32_t code;
                if (!hex4(p, stop, code))
                    return false;
                if (code >= 0xDC00 && code <= 0xDFFF)
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    char32_t low;
                    // A high surrogate needs its partner at once: six more bytes, being a
                    // backslash, a u and four digits.
                    if (stop - p < 6 || p[0] != '\\' || p[1] != 'u')
                        return false;
                    p += 2;
                    if (!hex4(p, stop, low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                putUtf8(code);
                break;
            }
            default:
                return false;
            }
        }
        return true;
    }

    // Walks the JSON grammar by hand before converting, since from_chars alone would accept forms
    // JSON forbids, such as leading zeros.
    bool number()
    {
        const char *start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        // A leading zero stands alone: in 01 the number ends after the 0, and the caller fails on
        // the 1.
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

        const std::uint32_t index = push(Kind::Number);
        Node &node = m_tree.m_nodes[index];
        close(index);
        // An integral node gets only its integer set here, not number. 9223372036854775808 is one
        // too large for it, so it falls through and is stored as a double.
        if (plain && std::from_chars(start, m_p, node.integer).ec == std::errc()) {
            node.integral = true;
            return true;
        }
        // Only a plain integer is integral: a fraction or an exponent (3.0, 1e2)
        // makes a number that is not an integer, as does a plain integer beyond
        // 64 bits. A value outside the range of a double fails the document.
        return std::from_chars(start, m_p, node.number).ec == std::errc();
    }

    JsonTree &m_tree;
    const char *m_p;
    const char *m_end;
    // Next free byte of the unescape buffer; it only moves forward, so earlier texts are not
    // overwritten during a parse.
    char *m_out;
};

bool JsonTree::parse(const QByteArray &json)
{
    m_nodes.clear();
    // Unescaped text is never longer than its source, so this buffer never
    // grows while parsing and the nodes' pointers into it stay valid.
    if (m_unescaped.size() < std::size_t(json.size()))
        m_unescaped.resize(std::size_t(json.size()));
    // The buffer's address is taken only after the resize above, which may have moved it.
    Parser parser(*this, json.constData(), json.constData() + json.size(), m_unescaped.data());
    if (parser.document())
        return true;
    m_nodes.clear();
    return false;
}

// Gives the index of the value node for key, or -1 when there is none. The object index must be
// that of an object node, which is not checked here. The search does not stop at a match, so the
// last of several equal keys wins.
qint64 JsonTree::member(std::uint32_t object, std::string_view key) const
{
    const Node &node = m_nodes[object];
    qint64 found = -1;
    std::uint32_t index = object + 1;
    for (std::uint32_t i = 0; i < node.size; ++i) {
        const std::uint32_t value = index + 1;
        const Node &name = m_nodes[index];
        // Length and first byte weed out most names before the full comparison; the empty test
        // guards both [0] reads.
        if (name.size == key.size() && (key.empty() || name.text[0] == key[0]) && name.string() == key)
            found = value;
        // Hops over the value with all its contents. In {"a":1,"b":[2]} the first key is node 1
        // and its value, node 2, ends at 3, which is the key b.
        index = m_nodes[value].end;
    }
    return found;
}
