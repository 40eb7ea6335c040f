#pragma once

#ifndef VORLUNE_HUB_CLIENT
#error "The hub client is core's alone: views reach the hub through core (AppModel, HubAccount) and its records."
#endif

#include <QByteArray>
#include <QString>

#include <exception>

// The errors of hub operations, thrown from their tasks. Each carries the text
// shown to the operator unchanged.
namespace HubClient {

class Error : public std::exception {
public:
    explicit Error(QString text);
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// The general failure of a hub operation or of the key check.
class Failure : public Error {
public:
    explicit Failure(QString message, bool outcomeUnknown = false);
    const QString &message() const { return text(); }
    // The hub may have carried the request out: no answer arrived, or a server
    // error (5xx) came back instead of the outcome.
    bool outcomeUnknown() const { return m_outcomeUnknown; }

private:
    bool m_outcomeUnknown;
};

// No answer came: the hub could not be reached, or the connection ended before its answer. The
// hub may have carried the request out.
class Unreachable : public Failure {
public:
    Unreachable();
};

// The hub no longer accepts this computer's device token.
class SignedOut : public Error {
public:
    SignedOut();
};

// The hub does not know the operation (an older hub).
class NotAvailable : public Error {
public:
    NotAvailable();
};

}
