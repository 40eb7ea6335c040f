#pragma once

#include <QString>

#include <optional>

// The request ids of one-click top-ups. A top-up whose answer was lost (no answer in time, the
// connection gone, or a server error) may still have charged the card: it stays unsettled, with
// its amount and id, until an answer to that id says what happened. Until then every purchase is
// that one again, sent with the same id, which the hub counts as the same purchase: no second
// charge can be made while one may already have been. A billing read settles nothing: the hub may
// still be carrying the charge out.
class TopUpRequest {
public:
    struct Purchase {
        int usd = 0;
        // The discount the price was confirmed with.
        std::optional<int> discountPercent;
        QString id;
    };

    // The purchase to send when the operator buys `usd` dollars at that discount: the unsettled
    // one whatever its amount, else a new one with a new random UUID (36 characters).
    const Purchase &next(int usd, std::optional<int> discountPercent);
    // The answer to the purchase last given out: whether it told what happened.
    void answered(bool outcomeKnown);
    // The purchase whose outcome is not known yet, if any.
    const std::optional<Purchase> &unsettled() const { return m_unsettled; }

private:
    std::optional<Purchase> m_current;
    std::optional<Purchase> m_unsettled;
};
