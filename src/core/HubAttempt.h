#pragma once

#include "core/Problem.h"
#include "hub/HubErrors.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// A hub request's error as a value, so that a view can go on awaiting after it (a catch block
// cannot await).
struct HubProblem {
    enum class Kind { Failure, NeedsCheckout, SignedOut, NotAvailable };
    Kind kind = Kind::Failure;
    // The text shown to the operator.
    QString text;
    // The hub may have carried the request out although no outcome came back.
    bool outcomeUnknown = false;

    // As the operator is told it: a route the hub lacks is a notice, the rest failures.
    Problem shown() const { return {text, kind == Kind::NotAvailable ? Problem::Kind::Notice : Problem::Kind::Failure}; }
};

// The value of a hub request, or its problem; neither when the answer is stale.
template <typename T>
struct HubAttempt {
    std::optional<T> value;
    std::optional<HubProblem> problem;
    // The request was made before this computer left its congregation: nothing of it counts.
    bool stale = false;
};

namespace HubAttempts {
HubProblem problem(std::exception_ptr error);
// The problem to show, if any: a refused token has signed this computer out, which tells enough.
std::optional<Problem> shown(const std::optional<HubProblem> &problem);

template <typename T>
QCoro::Task<HubAttempt<T>> attempt(QCoro::Task<T> request)
{
    HubAttempt<T> outcome;
    try {
        outcome.value = co_await std::move(request);
    } catch (const HubClient::Error &) {
        outcome.problem = problem(std::current_exception());
    }
    co_return outcome;
}

// A request without a value: its problem, or nothing when it succeeded.
QCoro::Task<std::optional<HubProblem>> attempt(QCoro::Task<> request);
}
