#pragma once

#include <QString>

// State of the congregation's own AI key: missing (none stored), unknown (not
// tested yet), checking, ok, or bad with the text to show. Two values are
// equal when they are the same case and, for bad, carry the same text.
class KeyState {
public:
    enum Kind { Bad, Unknown, Checking, Ok, Missing };

    static KeyState bad(const QString &message) { return KeyState(Bad, message); }
    static KeyState unknown() { return KeyState(Unknown, {}); }
    static KeyState checking() { return KeyState(Checking, {}); }
    static KeyState ok() { return KeyState(Ok, {}); }
    static KeyState missing() { return KeyState(Missing, {}); }

    Kind kind() const { return m_kind; }
    // The text to show; empty unless bad.
    const QString &message() const { return m_message; }

    bool operator==(const KeyState &) const = default;

private:
    KeyState(Kind kind, const QString &message)
        : m_kind(kind)
        , m_message(message)
    {
    }
    Kind m_kind;
    QString m_message;
};
