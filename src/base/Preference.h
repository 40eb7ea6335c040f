#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <atomic>

namespace Preferences {
// Every write or removal of a preference by this process counts here, so that a value worked out
// from the settings file knows when to work it out again.
inline std::atomic<quint64> writes{0};
}

// One stored preference: its name in the console's settings file and the value read when it
// is absent. Every read and write opens the settings afresh, so other parts of the console
// (and other processes of the same user) always see the latest value.
template <typename T>
class Preference {
public:
    Preference(const char *name, T fallback)
        : m_name(QString::fromLatin1(name))
        , m_fallback(std::move(fallback))
    {
    }

    const QString &name() const { return m_name; }
    T value() const { return settings().value(m_name, QVariant::fromValue(m_fallback)).template value<T>(); }
    bool isSet() const { return settings().contains(m_name); }
    void set(const T &value) const
    {
        settings().setValue(m_name, QVariant::fromValue(value));
        ++Preferences::writes;
    }
    void remove() const
    {
        settings().remove(m_name);
        ++Preferences::writes;
    }

    static QSettings settings() { return QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")); }

private:
    QString m_name;
    T m_fallback;
};
