#pragma once

#include "engine/EngineStatus.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class SymbolLabel;

// One target language's statistics: its name, phones and delay behind the speaker, then its
// caption and voice delays, its live queue and its problem counts, and a voice error in red.
// Named "languageStats:<code>".
class LanguageStats : public QWidget {
    Q_OBJECT
public:
    explicit LanguageStats(const QString &code, QWidget *parent = nullptr);

    QString code() const { return m_code; }
    // Shows the language as the status reports it (MeetingStatistics); listeners are the phones on
    // it, when known.
    void setStatus(const std::optional<EngineStatus> &status, std::optional<qint64> listeners);

private:
    const QString m_code;
    QLabel *m_name;
    SymbolLabel *m_phones;
    QLabel *m_behind;
    QLabel *m_delays;
    QLabel *m_current;
    QLabel *m_problems;
    QLabel *m_voiceError;
};
