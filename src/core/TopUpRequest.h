#pragma once

#include <QString>

#include <optional>

// The request ids of one-click top-ups. A top-up whose answer was lost (no answer, or a server
// error) may still have charged the card: its id is kept and sent again with the next one-click
// purchase of the same amount, which the hub counts as the same purchase, until the outcome is
// known: an answer to a top-up, or a billing answer to a read started after the loss (it shows
// whether the charge happened). Any other purchase gets a new id.
class TopUpRequest {
public:
    // The id to send for a purchase of `usd` dollars: the unsettled one of that amount, else a
    // new random UUID (36 characters).
    QString idFor(int usd);
    // The answer to the id last given out: whether it told what happened.
    void answered(bool outcomeKnown);
    // The id whose outcome is unknown, if any; a billing read notes it before it starts.
    std::optional<QString> unsettled() const;
    // A billing answer arrived for a read started while `id` was unsettled: the charge shows in it
    // (or it never happened), so a purchase after this one is a new one.
    void settledBy(const std::optional<QString> &id);

private:
    struct Purchase {
        int usd = 0;
        QString id;
    };
    std::optional<Purchase> m_current;
    std::optional<Purchase> m_unsettled;
};
