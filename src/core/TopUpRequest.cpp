#include "core/TopUpRequest.h"

#include <QUuid>

QString TopUpRequest::idFor(int usd)
{
    if (m_unsettled && m_unsettled->usd == usd)
        m_current = m_unsettled;
    else
        m_current = Purchase{usd, QUuid::createUuid().toString(QUuid::WithoutBraces)};
    return m_current->id;
}

void TopUpRequest::answered(bool outcomeKnown)
{
    if (outcomeKnown)
        m_unsettled.reset();
    else
        m_unsettled = m_current;
}

std::optional<QString> TopUpRequest::unsettled() const
{
    return m_unsettled ? std::optional<QString>(m_unsettled->id) : std::nullopt;
}

void TopUpRequest::settledBy(const std::optional<QString> &id)
{
    if (id && m_unsettled && m_unsettled->id == *id)
        m_unsettled.reset();
}
