/*
 * Hands out a purchase under a fresh random id or, after an answer of unknown outcome, the same
 * one again, ignoring the new arguments.
 */
#include "core/TopUpRequest.h"

#include <QUuid>

const TopUpRequest::Purchase &TopUpRequest::next(int usd, std::optional<int> discountPercent)
{
    if (m_unsettled)
        m_current = m_unsettled;
    else
        m_current = Purchase{usd, discountPercent, QUuid::createUuid().toString(QUuid::WithoutBraces)};
    return *m_current;
}

void TopUpRequest::answered(bool outcomeKnown)
{
    if (outcomeKnown)
        m_unsettled.reset();
    else
        m_unsettled = m_current;
}
