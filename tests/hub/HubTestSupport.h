#pragma once

#include "RunTask.h"

#include "hub/client/HubErrors.h"

#include <QString>

// What a hub task threw, as (kind, text): kind is the error type's name,
// "none" when it succeeded, "unfinished" when it did not end in time.
struct Thrown {
    QString kind;
    QString text;
    // A failure after which the hub may have carried the request out.
    bool unknown = false;
};

inline Thrown describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HubClient::Failure &failure) {
        return {QStringLiteral("Failure"), failure.text(), failure.outcomeUnknown()};
    } catch (const HubClient::SignedOut &signedOut) {
        return {QStringLiteral("SignedOut"), signedOut.text()};
    } catch (const HubClient::NotAvailable &notAvailable) {
        return {QStringLiteral("NotAvailable"), notAvailable.text()};
    } catch (const std::exception &other) {
        return {QStringLiteral("other"), QString::fromUtf8(other.what())};
    }
}

template <typename T>
Thrown thrownBy(QCoro::Task<T> task)
{
    const TaskOutcome<T> outcome = runTask(std::move(task));
    if (!outcome.finished)
        return {QStringLiteral("unfinished"), {}};
    if (!outcome.error)
        return {QStringLiteral("none"), {}};
    return describe(outcome.error);
}

// The value of a task that must succeed; fails the test (and returns a default) otherwise.
#define HUB_VALUE(var, task) \
    auto var##Outcome = runTask(task); \
    QVERIFY2(var##Outcome.finished, "the hub task did not finish"); \
    if (var##Outcome.error) \
        QFAIL(qPrintable(QStringLiteral("the hub task threw %1: %2") \
                             .arg(describe(var##Outcome.error).kind, describe(var##Outcome.error).text))); \
    const auto &var = *var##Outcome.value
