#pragma once

#include "engine/EngineStatus.h"
#include "ui/kit/KeyedRows.h"
#include "ui/kit/SectionCard.h"

#include <optional>

class AppModel;
class QLabel;
class QueuedRefresh;
class QVBoxLayout;
class SymbolLabel;
class TranslationRow;

// The translation card shown while a meeting runs, "Translating": one row per translation
// language with its translator's state (or "Original" for the language being spoken), the
// translator's last error, how far the voices lag, the engine's errors and notices, the
// microphone in use, and the reminder to keep the computer plugged in.
class DuringMeeting : public SectionCard {
    Q_OBJECT
public:
    explicit DuringMeeting(AppModel *model, QWidget *parent = nullptr);

    void refresh();

    // "Translating" when ready or busy, "Starting…" when starting, else (none too) "Paused, retrying".
    static QString translatorState(const std::optional<TranslatorState> &state);
    // The backlog warning, or none at 6 s and below.
    static std::optional<QString> backlogText(const std::optional<double> &backlog);

private:
    void showRows();

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    QVBoxLayout *m_rowList;
    KeyedRows<QString, TranslationRow> m_rows;
    QLabel *m_backlog;
    QLabel *m_pipelineError;
    QLabel *m_notice;
    SymbolLabel *m_mic;
};
