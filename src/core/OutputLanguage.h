#pragma once

#include <QList>
#include <QString>

// One row of the built-in language catalogue. The code is also the engine's package id.
class OutputLanguage {
public:
    OutputLanguage(QString id, QString name, QString native, QString flag, bool available, double sizeMB);

    QString id() const { return m_id; }
    // English name.
    QString name() const { return m_name; }
    // The name in the language itself.
    QString native() const { return m_native; }
    // A flag emoji.
    QString flag() const { return m_flag; }
    // False when this build cannot use the language.
    bool available() const { return m_available; }
    // Download size of the language package, until the engine reports its own.
    double sizeMB() const { return m_sizeMB; }

    bool operator==(const OutputLanguage &other) const = default;

    // The twelve languages in their fixed order, which every list of languages starts from.
    static const QList<OutputLanguage> &all();
    // The catalogue without Wolof: the languages that can be spoken at the microphone.
    static const QList<OutputLanguage> &speakers();
    // English name of a code; the code upper-cased when the catalogue lacks it.
    static QString name(const QString &code);
    // Native name of a code; the code upper-cased when the catalogue lacks it.
    static QString native(const QString &code);

private:
    QString m_id;
    QString m_name;
    QString m_native;
    QString m_flag;
    bool m_available;
    double m_sizeMB;
};
