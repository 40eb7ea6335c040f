/*
 * Carries a refusal as an exception with a domain, a code and a text; the text is held twice, as
 * UTF-8 for what() and as a QString for description().
 */
#pragma once

#include <QString>

#include <stdexcept>

// The updater's answer when a check may not run now.
class UpdateRefused : public std::runtime_error {
public:
    UpdateRefused(const QString &domain, int code, const QString &description)
        : std::runtime_error(description.toStdString())
        , m_domain(domain)
        , m_code(code)
        , m_description(description)
    {
    }

    QString domain() const { return m_domain; }
    int code() const { return m_code; }
    QString description() const { return m_description; }

private:
    QString m_domain;
    int m_code;
    QString m_description;
};
