/*
 * Gives each hub error its text, fixed or passed in, through the common base Error.
 */
#include "hub/client/HubErrors.h"

#include "hub/HubAddress.h"

// The UTF-8 copy is made from m_text, not from the moved-from parameter, and needs m_text to stay
// declared first. what() points into that copy, so its result must not outlive the error.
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

HubClient::Unreachable::Unreachable()
    : Failure(QStringLiteral("Cannot reach ") + HubAddress::hostForMessages() + QStringLiteral(". Is the internet connected?"),
              true)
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
