#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

class LanguageStats;
class MeetingData;
class QLabel;
class QueuedRefresh;
class StatsLine;
class SteadyColumn;

// The header of the statistics block: "STATS" and a chevron; the whole row is the button.
class StatsHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit StatsHeader(QWidget *parent = nullptr);
    void showOpen(bool open);
    QSize sizeHint() const override;

protected:
    // Nothing but the keyboard's focus ring: its labels draw the rest.
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *m_chevron;
};

// The collapsible "STATS" block shown during a meeting: what was heard and skipped, the speech
// model, the translator with the meeting's usage, and one block per target language, as core reads
// them from the status (MeetingStatistics). Whether it is open is the stored preference
// "statsOpen" (true until the operator closes it).
class StatsSection : public QWidget {
    Q_OBJECT
public:
    explicit StatsSection(MeetingData *data, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    // Recomputes everything from the status and the congregation's targets.
    void refresh();

private:
    void toggle();
    void placeLanguages(const QStringList &codes);

    MeetingData *m_data;
    QueuedRefresh *m_refresh;
    bool m_open;
    StatsHeader *m_header;
    SteadyColumn *m_body;
    StatsLine *m_heard;
    StatsLine *m_skipped;
    StatsLine *m_speech;
    StatsLine *m_translator;
    QList<LanguageStats *> m_languages;
};
