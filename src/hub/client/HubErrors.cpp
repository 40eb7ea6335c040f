#include "hub/client/HubErrors.h"

HubClient::Error::Error(QString text)
    : m_text(std::move(text))
    , m_utf8(m_text.toUtf8())
{
}

HubClient::Failure::Failure(QString message, bool outcomeUnknown)
    : Error(std::move(message))
    , m_outcomeUnknown(outcomeUnknown)
{
}

HubClient::SignedOut::SignedOut()
    : Error(QStringLiteral("This Mac was disconnected from the congregation."))
{
}

HubClient::NotAvailable::NotAvailable()
    : Error(QStringLiteral("Available after the next update."))
{
}
