#pragma once

#include "core/OutputLanguage.h"
#include "engine/EngineSettings.h"
#include "engine/PackageStatus.h"
#include "ui/kit/KeyedRows.h"
#include "ui/settings/languages/VoiceRow.h"
#include "ui/settings/languages/VoiceSamples.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class FormSection;
class LanguageAction;
class PackageBadge;
class QLabel;
class QueuedRefresh;
class SamplePlayer;

// A language's page in the Languages tab: the language with its package, the pane's problem
// line, and its voices: every voice the engine offers can be heard, an installed one can be
// chosen. Playback stops when the page is hidden or goes away.
class LanguageDetail : public QWidget {
    Q_OBJECT
public:
    using Voice = EngineSettings::VoiceOption;

    LanguageDetail(AppModel *model, const OutputLanguage &language, const std::optional<QString> &problem,
                   std::function<void()> back, std::function<void()> remove, QWidget *parent = nullptr);
    ~LanguageDetail() override;

    const OutputLanguage &language() const { return m_language; }
    void setProblem(const std::optional<QString> &problem);
    void setSamples(const VoiceSamples &samples);

    // "engine:voice", the key that identifies a voice.
    static QString key(const Voice &voice);
    // The voices listed on the page, and those of them that can be chosen, from the engine's snapshot.
    QList<Voice> catalogue() const;
    QList<Voice> installed() const;
    // The key marked as chosen: the engine's current voice when installed, else the first
    // installed voice, else empty.
    QString selected(const QList<Voice> &installed) const;
    // Writes the installed voice of that key to the engine.
    void choose(const QString &key, const QList<Voice> &installed);
    // Plays the voice's sample, or stops it when it is the one playing.
    void listen(const Voice &voice, const QString &key);
    // The key of the sample playing, or empty.
    QString playing() const { return m_playing; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void refreshVoices();
    VoiceRow *makeRow(const Voice &voice);
    void stopPlayback();
    void playbackEnded(SamplePlayer *player, bool failed);
    void followPackage();

    AppModel *m_model;
    OutputLanguage m_language;
    std::function<void()> m_back;
    std::function<void()> m_remove;
    VoiceSamples m_samples;
    QueuedRefresh *m_refresh;
    std::optional<QString> m_problem;
    SamplePlayer *m_player = nullptr;
    QString m_playing;
    std::optional<QString> m_listenProblem;
    bool m_followed = false;
    std::optional<PackageState> m_packageState; // none: no package

    PackageBadge *m_badge;
    LanguageAction *m_action;
    QLabel *m_problemLabel;
    FormSection *m_voices;
    QLabel *m_hint;
    QLabel *m_listenProblemLabel;
    KeyedRows<Voice, VoiceRow> m_rows{[this](const Voice &voice) { return makeRow(voice); }};
};
