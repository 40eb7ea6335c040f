#pragma once

// Internal to core: it reaches the hub client's errors.

#include "base/Outcome.h"
#include "hub/client/HubErrors.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>
#include <variant>

// The one conversion of the hub client's errors into the outcomes of core's operations:
//   a failure                        refused, with its text (red);
//   a failure after which the hub    unknown, with its text: a server error, an answer that cannot
//     may have acted                 be read; or, of the kind unreachable, a request that timed out
//                                    or lost its connection after it was sent;
//   a route the hub lacks            refused, with its text as a notice (grey);
//   a refused device token           refused with its text, and marked signed out: the caller of a
//                                    request made with the link signs the computer out and takes
//                                    it as stale.
namespace HubOutcomes {

template <typename T = std::monostate>
struct Answer {
    Outcome<T> outcome;
    // The hub refused this computer's device token.
    bool signedOut = false;
};

Answer<> refusal(std::exception_ptr error);

template <typename T>
QCoro::Task<Answer<T>> attempt(QCoro::Task<T> request)
{
    // Kept apart from the co_await: g++ 12 may destroy a temporary of a co_await's full expression twice.
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value = co_await std::move(request);
    } catch (const HubClient::Error &) {
        error = std::current_exception();
    }
    if (value)
        co_return Answer<T>{Outcome<T>::done(std::move(*value))};
    const Answer<> refused = refusal(error);
    co_return Answer<T>{Outcome<T>::from(refused.outcome), refused.signedOut};
}

// A request without a value, as one whose value says that it ended.
QCoro::Task<bool> ended(QCoro::Task<> request);

}
