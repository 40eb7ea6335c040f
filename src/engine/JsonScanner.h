#pragma once

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <string>
#include <string_view>

// A cursor over the text of one JSON document (RFC 8259, UTF-8) that reads it
// front to back in one pass, without building a tree. Every call checks the
// grammar strictly and answers false at the first fault; the document is then
// broken and the scanner is not used further.
class JsonScanner {
public:
    struct Number {
        bool integral = false; // written as a plain integer (no fraction, no exponent) that fits 64 bits
        qint64 integer = 0; // the exact value when integral
        double value = 0;
    };

    JsonScanner(const char *begin, const char *end)
        : m_p(begin)
        , m_end(end)
    {
    }

    // Whether only white space is left.
    bool atEnd()
    {
        skipSpace();
        return m_p == m_end;
    }

    // Consumes a null when one comes next.
    bool null();
    bool boolean(bool &out);
    bool number(Number &out);
    bool string(QString &out);
    // Any value, checked and passed over.
    bool skipValue();
    // Whether the value that comes next is a string, or an array; nothing is consumed.
    bool atString() { return at('"'); }
    bool atArray() { return at('['); }

    // Calls member(key) for each member of the object that comes next, the
    // scanner standing at the member's value; member must read that value.
    // The key stays valid until the next string or key is read.
    template <class F>
    bool members(F &&member)
    {
        if (!enter('{'))
            return false;
        if (next('}'))
            return leave();
        do {
            std::string_view key;
            if (!name(key) || !member(key))
                return false;
        } while (next(','));
        return next('}') && leave();
    }

    // Calls element() for each element of the array that comes next.
    template <class F>
    bool elements(F &&element)
    {
        if (!enter('['))
            return false;
        if (next(']'))
            return leave();
        do {
            if (!element())
                return false;
        } while (next(','));
        return next(']') && leave();
    }

private:
    void skipSpace()
    {
        // Most calls find no space at all: one comparison tells.
        while (m_p < m_end && static_cast<unsigned char>(*m_p) <= ' '
               && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Consumes c when it comes next (after white space).
    bool next(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool at(char c)
    {
        skipSpace();
        return m_p < m_end && *m_p == c;
    }

    bool enter(char bracket);
    bool leave()
    {
        --m_depth;
        return true;
    }

    // A member's key and its colon.
    bool name(std::string_view &out);
    // The UTF-8 text of the string that comes next, escapes resolved (then in m_scratch).
    bool text(std::string_view &out, bool &ascii);
    bool unescape(const char *p, const char *stop);
    // Consumes the word when it comes next.
    template <std::size_t N>
    bool literal(const char (&word)[N])
    {
        skipSpace();
        if (m_end - m_p < qsizetype(N - 1) || std::memcmp(m_p, word, N - 1) != 0)
            return false;
        m_p += N - 1;
        return true;
    }

    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    std::string m_scratch;
};
