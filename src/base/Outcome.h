#pragma once

#include "base/Problem.h"

#include <QtGlobal>

#include <optional>
#include <utility>
#include <variant>

// What an operation a view started came to; every operation of core that a view awaits returns one,
// and none throws.
//   done:    it happened; the value it produced, if any.
//   refused: it did not happen; the problem says why, as the operator is told it.
//   stale:   the world it was asked in is gone (a sign-out, a re-join, a newer request of the same
//            kind); the answer changed nothing and the view does nothing with it.
//   unknown: it may have happened and no answer says how (a request that timed out after it was
//            sent); the problem says so. Never taken as done, never repeated as if it had failed.
template <typename T = std::monostate>
class [[nodiscard]] Outcome {
public:
    enum class Kind { Done, Refused, Stale, Unknown };

    static Outcome done(T value = T())
    {
        Outcome outcome(Kind::Done);
        outcome.m_value = std::move(value);
        return outcome;
    }
    static Outcome refused(Problem problem) { return Outcome(Kind::Refused, std::move(problem)); }
    static Outcome stale() { return Outcome(Kind::Stale); }
    static Outcome unknown(Problem problem) { return Outcome(Kind::Unknown, std::move(problem)); }
    // Another outcome that did not end done, carried over with its kind and problem.
    template <typename U>
    static Outcome from(const Outcome<U> &other)
    {
        Q_ASSERT(!other.isDone());
        Outcome outcome(Kind(int(other.kind())));
        outcome.m_problem = other.problem();
        return outcome;
    }

    Kind kind() const { return m_kind; }
    bool isDone() const { return m_kind == Kind::Done; }
    bool isRefused() const { return m_kind == Kind::Refused; }
    bool isStale() const { return m_kind == Kind::Stale; }
    bool isUnknown() const { return m_kind == Kind::Unknown; }

    // The value of a done outcome.
    const T &value() const
    {
        Q_ASSERT(isDone());
        return *m_value;
    }
    // What to tell the operator: the refusal, or that the outcome is not known; nothing otherwise.
    const std::optional<Problem> &problem() const { return m_problem; }

    // The same outcome without its value.
    Outcome<> withoutValue() const { return isDone() ? Outcome<>::done() : Outcome<>::from(*this); }

private:
    explicit Outcome(Kind kind, std::optional<Problem> problem = std::nullopt)
        : m_kind(kind)
        , m_problem(std::move(problem))
    {
    }

    Kind m_kind;
    std::optional<T> m_value;
    std::optional<Problem> m_problem;
};
