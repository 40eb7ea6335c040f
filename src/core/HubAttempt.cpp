/*
 * Turns the exceptions of hub requests into HubProblem values. The awaiting attempt() catches a
 * hub error and hands it to problem(), which sorts it by type; shown() then decides whether the
 * operator sees it.
 */
#include "core/HubAttempt.h"

HubProblem HubAttempts::problem(std::exception_ptr error)
{
    // Needs a non-null error. Handlers are tried in order, so the general Error stays last; an
    // exception matching none of them passes on to the caller.
    try {
        std::rethrow_exception(error);
    } catch (const HubClient::NeedsCheckout &needsCheckout) {
        return {HubProblem::Kind::NeedsCheckout, needsCheckout.message(), false};
    } catch (const HubClient::SignedOut &signedOut) {
        return {HubProblem::Kind::SignedOut, signedOut.text(), false};
    } catch (const HubClient::NotAvailable &notAvailable) {
        return {HubProblem::Kind::NotAvailable, notAvailable.text(), false};
    } catch (const HubClient::Failure &failure) {
        // Only this case can report that the hub may have acted anyway.
        return {HubProblem::Kind::Failure, failure.message(), failure.outcomeUnknown()};
    } catch (const HubClient::Error &other) {
        return {HubProblem::Kind::Failure, other.text(), false};
    }
}

QCoro::Task<std::optional<HubProblem>> HubAttempts::attempt(QCoro::Task<> request)
{
    try {
        co_await std::move(request);
    } catch (const HubClient::Error &) {
        co_return problem(std::current_exception());
    }
    co_return std::nullopt;
}

std::optional<Problem> HubAttempts::shown(const std::optional<HubProblem> &problem)
{
    if (!problem || problem->kind == HubProblem::Kind::SignedOut)
        return std::nullopt;
    return problem->shown();
}
