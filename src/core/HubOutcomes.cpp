/*
 * Sorts a hub client error into a refused or unknown outcome, and lets requests without a value go
 * through the same attempt() template as the others.
 */
#include "core/HubOutcomes.h"

HubOutcomes::Answer<> HubOutcomes::refusal(std::exception_ptr error)
{
    try {
        // The error must not be null. Only the refused token sets the second member of the answer;
        // elsewhere signedOut keeps its default, false.
        std::rethrow_exception(error);
    } catch (const HubClient::SignedOut &signedOut) {
        return {Outcome<>::refused({signedOut.text()}), true};
    } catch (const HubClient::Unreachable &unreachable) {
        return {Outcome<>::unknown({unreachable.message(), Problem::Kind::Unreachable})};
    } catch (const HubClient::NotAvailable &notAvailable) {
        return {Outcome<>::refused({notAvailable.text(), Problem::Kind::Notice})};
    } catch (const HubClient::Failure &failure) {
        const Problem problem{failure.message()};
        return {failure.outcomeUnknown() ? Outcome<>::unknown(problem) : Outcome<>::refused(problem)};
    } catch (const HubClient::Error &other) {
        return {Outcome<>::refused({other.text()})};
    }
}

QCoro::Task<bool> HubOutcomes::ended(QCoro::Task<> request)
{
    // An error thrown here passes through, so true is returned only on success.
    co_await std::move(request);
    co_return true;
}
