/*
 * Builds the page of one language and keeps it in step with the engine's packages and settings.
 * Changes of either, of the problem text or of playback schedule m_refresh, and refresh() then
 * redraws the badge, the problem line and the voice rows from the model's snapshot. The rows call
 * back into choose(), which writes through the model, and listen(), which owns the one sample that
 * may play. m_player and m_playing are set and cleared together, so the rows can mark the playing
 * voice by its key.
 */
#include "ui/settings/languages/LanguageDetail.h"

#include "core/AppModel.h"
#include "core/SampleFile.h"
#include "system/SamplePlayer.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/ScrollReveal.h"
#include "ui/kit/SettingsForm.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/languages/LanguageAction.h"
#include "ui/settings/languages/VoiceRow.h"
#include "ui/shared/PackageBadge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString playbackFailed = QStringLiteral("Couldn't play that voice.");
}

LanguageDetail::LanguageDetail(AppModel *model, const OutputLanguage &language, const std::optional<QString> &problem,
                               std::function<void()> back, std::function<void()> remove, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_language(language)
    , m_back(std::move(back))
    , m_remove(std::move(remove))
    , m_samples(VoiceSamples::shipped())
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_problem(problem)
    , m_badge(new PackageBadge(this))
    , m_action(new LanguageAction(
          model, language,
          [this] {
              // The member is read at the click, so the button needs no copy of the action; an
              // empty one makes the click do nothing.
              if (m_remove)
                  m_remove();
          },
          this))
    , m_problemLabel(textLine(this, QStringLiteral("problem"), TextStyle::Callout, ColorRole::Orange))
    , m_voices(new FormSection(QStringLiteral("Voice"), QString(), this))
    , m_hint(textLine(this, QStringLiteral("downloadHint"), TextStyle::Callout, ColorRole::Secondary))
    , m_listenProblemLabel(textLine(this, QStringLiteral("listenProblem"), TextStyle::Callout, ColorRole::Orange))
{
    setObjectName(QStringLiteral("languageDetail:") + language.id());
    // Rows of the Voice section only while they apply.
    m_hint->hide();
    m_listenProblemLabel->hide();

    auto *backButton = new QToolButton(this);
    backButton->setObjectName(QStringLiteral("back"));
    backButton->setText(QStringLiteral("Languages"));
    backButton->setIcon(Symbol::icon(QStringLiteral("chevron.left"), ColorRole::Accent, 16));
    backButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    backButton->setAutoRaise(true);
    backButton->setCursor(Qt::PointingHandCursor);
    ColorRoles::apply(backButton, ColorRole::Accent);
    connect(backButton, &QToolButton::clicked, this, [this] {
        if (m_back)
            m_back();
    });

    auto *flag = new QLabel(language.flag(), this);
    flag->setObjectName(QStringLiteral("flag"));
    QFont flagFont = flag->font();
    flagFont.setPixelSize(34);
    flag->setFont(flagFont);
    auto *name = textLine(this, QStringLiteral("name"), TextStyle::Title3, ColorRole::Primary);
    Typography::apply(name, TextStyle::Title3, QFont::DemiBold);
    name->setText(language.name());
    auto *native = textLine(this, QStringLiteral("native"), TextStyle::Body, ColorRole::Secondary);
    native->setText(language.native());
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(name);
    names->addWidget(native);
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(flag, 0, Qt::AlignVCenter);
    headerRow->addLayout(names);
    headerRow->addStretch(1);
    m_badge->setObjectName(QStringLiteral("badge"));
    headerRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    headerRow->addWidget(m_action, 0, Qt::AlignVCenter);
    auto *top = new FormSection(QString(), QString(), this);
    top->addRow(header);
    top->addRow(m_problemLabel);

    auto *form = new SettingsForm(this);
    form->add(top);
    form->add(m_voices);

    auto *backRow = new QHBoxLayout;
    backRow->setContentsMargins(20, 20, 0, 0);
    backRow->addWidget(backButton);
    backRow->addStretch(1);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(backRow);
    stack->addWidget(form, 1);

    connect(model->engine(), &PublishedEngine::packagesChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::settingsChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

LanguageDetail::~LanguageDetail()
{
    // Stops a running sample while the members that stopPlayback() uses still exist.
    stopPlayback();
}

void LanguageDetail::setProblem(const std::optional<QString> &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    m_refresh->schedule();
}

void LanguageDetail::setSamples(const VoiceSamples &samples)
{
    // A sample that is already playing goes on; the new folder and player factory count from the
    // next listen().
    m_samples = samples;
}

QString LanguageDetail::key(const Voice &voice)
{
    return voice.engine + QLatin1Char(':') + voice.voice;
}

QList<LanguageDetail::Voice> LanguageDetail::catalogue() const
{
    const std::optional<EngineSettings> &settings = m_model->engine()->settings();
    // Empty both before the engine's settings have been read and for a language the catalogue does
    // not list.
    return settings ? settings->voice_catalog.value(m_language.id()) : QList<Voice>();
}

QList<LanguageDetail::Voice> LanguageDetail::installed() const
{
    const std::optional<PackageStatus> package = m_model->package(m_language.id());
    const std::optional<EngineSettings> &settings = m_model->engine()->settings();
    // The package must be ready as well as the settings read: voices that a snapshot still lists
    // for a package that is downloading or gone are not offered for choosing.
    if (!package || package->state != PackageState::Ready || !settings)
        return {};
    return settings->voices.value(m_language.id());
}

QString LanguageDetail::selected(const QList<Voice> &installed) const
{
    // With a:1 and a:2 installed, a current voice a:2 gives a:2, while a current voice b:9, which
    // is not among them, falls back to a:1. The fallback only affects the mark; nothing is written
    // to the engine here.
    QStringList keys;
    for (const Voice &voice : installed)
        keys.append(key(voice));
    if (const std::optional<EngineSettings> &snapshot = m_model->engine()->settings()) {
        if (const std::optional<EngineSettings::Settings::Voice> current = snapshot->settings.voiceOf(m_language.id())) {
            // Must be put together exactly as key() does it, or the engine's voice would not be
            // found among the keys and the first one would be marked instead.
            const QString chosen = current->engine + QLatin1Char(':') + current->voice;
            if (keys.contains(chosen))
                return chosen;
        }
    }
    return keys.isEmpty() ? QString() : keys.first();
}

void LanguageDetail::choose(const QString &key, const QList<Voice> &installed)
{
    // A key that is not in the list writes nothing.
    for (const Voice &voice : installed) {
        if (LanguageDetail::key(voice) == key) {
            // The answer is not shown: the reload that follows every change brings the marks up to date.
            m_model->setVoice(m_language.id(), voice);
            return;
        }
    }
}

void LanguageDetail::listen(const Voice &voice, const QString &key)
{
    // Read before stopPlayback(), which clears m_playing; read later, a second click on the
    // playing voice would start it again instead of stopping it.
    const bool wasPlaying = m_playing == key;
    stopPlayback();
    m_listenProblem.reset();
    if (!wasPlaying) {
        // A missing sample and a missing player factory end in the same message, with m_playing
        // left empty so that no row is marked as playing.
        const std::optional<QString> file = SampleFile::path(m_samples.folder, m_language.id(), voice.voice);
        if (!file || !m_samples.makePlayer) {
            m_listenProblem = playbackFailed;
        } else {
            SamplePlayer *player = m_samples.makePlayer(this);
            connect(player, &SamplePlayer::failed, this, [this, player] { playbackEnded(player, true); });
            connect(player, &SamplePlayer::finished, this, [this, player] { playbackEnded(player, false); });
            // Player and key are set before play(): if the player reports its end during that
            // call, playbackEnded() has to recognise it as the current one.
            m_player = player;
            m_playing = key;
            player->play(*file);
        }
    }
    m_refresh->schedule();
}

void LanguageDetail::playbackEnded(SamplePlayer *player, bool failed)
{
    // Only the sample now playing ends the playback; an earlier one was stopped when it was replaced.
    if (player != m_player)
        return;
    stopPlayback();
    if (failed)
        m_listenProblem = playbackFailed;
    m_refresh->schedule();
}

void LanguageDetail::stopPlayback()
{
    if (m_player) {
        // The signals are cut before stop(), so a report sent while stopping does not come back
        // into playbackEnded(). Deletion is deferred because this can run inside a signal of that
        // same player.
        m_player->disconnect(this);
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
    m_playing.clear();
}

void LanguageDetail::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A sample that failed in an earlier visit is no news when the page shows again.
    if (m_player || m_listenProblem) {
        stopPlayback();
        m_listenProblem.reset();
        m_refresh->schedule();
    }
}

void LanguageDetail::followPackage()
{
    // The installed voices change with the package: read them again whenever its state does.
    const std::optional<PackageStatus> package = m_model->package(m_language.id());
    const std::optional<PackageState> state = package ? std::optional(package->state) : std::nullopt;
    // m_followed tells the first call from a package that is really absent: both have no state,
    // and without the flag a page opened on a language with no package would not read the
    // settings. Afterwards only a change counts: Downloading reported ten times reloads once, and
    // the step to Ready reloads again.
    if (m_followed && state == m_packageState)
        return;
    // Recorded before the reload, so a refresh that its answer brings about finds the state
    // unchanged and does not ask again.
    m_followed = true;
    m_packageState = state;
    m_model->reloadEngineSettings();
}

void LanguageDetail::refresh()
{
    m_badge->setPackage(m_model->package(m_language.id()), m_language.sizeMB());
    ScrollReveal::showProblem(m_problemLabel, m_problem);
    followPackage();
    // Drawn from the snapshot at hand, which may be older than the reload just asked for;
    // settingsChanged schedules another refresh.
    refreshVoices();
}

VoiceRow *LanguageDetail::makeRow(const Voice &voice)
{
    auto *row = new VoiceRow(voice, this);
    // installed() is asked at the click and not when the row is made, so a row kept across a
    // package change cannot choose from an outdated list.
    connect(row, &VoiceRow::chooseClicked, this, [this, voice] { choose(key(voice), installed()); });
    connect(row, &VoiceRow::listenClicked, this, [this, voice] { listen(voice, key(voice)); });
    return row;
}

void LanguageDetail::refreshVoices()
{
    const QList<Voice> listed = catalogue();
    const QList<Voice> choosable = installed();
    const QString chosen = selected(choosable);

    QList<QWidget *> rows;
    for (VoiceRow *row : m_rows.reconcile(listed)) {
        const Voice &voice = row->voice();
        // Being installed is decided by comparing whole voices, the chosen and playing marks by
        // key alone.
        const bool canChoose = choosable.contains(voice);
        row->setState(canChoose, canChoose && key(voice) == chosen, m_playing == key(voice));
        rows.append(row);
    }

    if (choosable.isEmpty()) {
        WidgetSync::setText(m_hint,
                            QStringLiteral("Listen to each voice now. Download ") + m_language.name()
                                + QStringLiteral(" to choose one."));
        rows.append(m_hint);
    }
    // Worked out before the label changes, since it compares the message with what the label
    // showed until now. A message already on show is not scrolled to again, so a refresh for
    // another reason leaves the scroll position alone.
    const bool newListenProblem = m_listenProblem
        && (m_listenProblemLabel->isHidden() || m_listenProblemLabel->text() != *m_listenProblem);
    if (m_listenProblem) {
        WidgetSync::setText(m_listenProblemLabel, *m_listenProblem);
        rows.append(m_listenProblemLabel);
    }
    m_voices->setRows(rows);
    // Revealed only after setRows() has given the label its place in the section.
    if (newListenProblem)
        ScrollReveal::reveal(m_listenProblemLabel);
}
