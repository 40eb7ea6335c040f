#pragma once

#include <QString>

#include <optional>

// What went wrong, as the operator is told it: the text as it stands, and its kind. A notice only
// says that the hub does not offer the operation yet (an older hub) and is drawn grey; anything
// else is a failure, drawn red, among them the failures where no answer came at all (the hub
// unreachable). The kind comes from where the problem arose, never from its text.
struct Problem {
    enum class Kind { Failure, Notice, Unreachable };
    QString text;
    Kind kind = Kind::Failure;

    bool notice() const { return kind == Kind::Notice; }
    bool unreachable() const { return kind == Kind::Unreachable; }
    bool operator==(const Problem &) const = default;

    // A failure with this text, or nothing when there is none.
    static std::optional<Problem> failure(const std::optional<QString> &text)
    {
        return text ? std::optional<Problem>(Problem{*text}) : std::nullopt;
    }
};
