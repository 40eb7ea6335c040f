#pragma once

#include "engine/EngineStatus.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class AppModel;
class QLabel;
class QTimer;
class SymbolLabel;

// The top bar's meeting state: during a meeting the "LIVE" capsule (red while the hub carries the
// meeting, orange otherwise) and the meeting's clock; before it "Ready", what is left to fix, or
// "Starting…" while the engine does not run. An engine that runs and does not answer is named in
// either face. Its owner calls refresh() when the model changes.
class MeetingState final : public QWidget {
    Q_OBJECT
public:
    explicit MeetingState(AppModel *model, QWidget *parent = nullptr);

    void refresh();

    // The engine reports its hub link live.
    static bool live(const std::optional<EngineStatus> &status);
    // Whole seconds of `time` (never below 0) as "m:ss", or "h:mm:ss" from an hour on.
    static QString elapsed(std::chrono::milliseconds time);

protected:
    // The clock ticks only while it can be seen.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();

    AppModel *m_model;
    QWidget *m_live;
    QLabel *m_capsule;
    QLabel *m_clock;
    SymbolLabel *m_notice;
    SymbolLabel *m_idle;
    QTimer *m_timer;
    std::optional<QDateTime> m_started;
    std::optional<bool> m_capsuleLive;
};
