/*
 * Shows how the running translation is doing: a row per target language, then lines for voice
 * backlog, pipeline error, engine notice and microphone. A profile or engine status change
 * schedules refresh(), which reads everything again from the model. showRows() matches rows to the
 * target codes and looks up each one's translator in the status. The status may be absent, so each
 * read from it is guarded, and a line with nothing to say is hidden.
 */
#include "ui/main/sidebar/DuringMeeting.h"

#include "base/Format.h"
#include "core/AppModel.h"
#include "core/OutputLanguage.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

// One translation language's row: its name, its translator's state and the translator's last error.
class TranslationRow : public QWidget {
public:
    TranslationRow(const QString &code, QWidget *parent)
        : QWidget(parent)
        , code(code)
        , name(new QLabel(OutputLanguage::name(code), this))
        , state(new QLabel(this))
        , error(textLine(this, QStringLiteral("error"), TextStyle::Caption, ColorRole::Orange))
    {
        // The code keeps the rows' object names apart, as in "translationRow:de".
        setObjectName(QStringLiteral("translationRow:") + code);
        name->setObjectName(QStringLiteral("name"));
        // Plain text stops QLabel from reading characters such as "<" as markup.
        name->setTextFormat(Qt::PlainText);
        state->setObjectName(QStringLiteral("state"));
        state->setTextFormat(Qt::PlainText);
        error->hide();

        auto *top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->addWidget(name);
        top->addStretch(1);
        top->addWidget(state);
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        stack->addLayout(top);
        stack->addWidget(error);
    }

    // A row keeps its language for life, so showRows() can use this code to look up the
    // translator.
    const QString code;
    QLabel *name;
    QLabel *state;
    QLabel *error;
};

namespace {
// The text when there is one to show, else the label hides.
void showLine(QLabel *label, const std::optional<QString> &text)
{
    // Missing and empty text are treated alike. The label is emptied as well as hidden, so no old
    // message stays in it.
    const bool shown = text && !text->isEmpty();
    WidgetSync::setText(label, shown ? *text : QString());
    WidgetSync::setVisible(label, shown);
}
}

QString DuringMeeting::translatorState(const std::optional<TranslatorState> &state)
{
    // An empty optional equals none of these values, so a language without a known state falls
    // through to "Paused, retrying".
    if (state == TranslatorState::Ready || state == TranslatorState::Busy)
        return QStringLiteral("Translating");
    if (state == TranslatorState::Starting)
        return QStringLiteral("Starting…");
    return QStringLiteral("Paused, retrying");
}

std::optional<QString> DuringMeeting::backlogText(const std::optional<double> &backlog)
{
    // Exactly 6 seconds still shows nothing. Written as a negated comparison, the test also turns
    // away NaN, which is not greater than anything.
    if (!backlog || !(*backlog > 6))
        return std::nullopt;
    // "%.0f" of a whole number is exact at any size.
    return QStringLiteral("Voices are ") + Format::fixed(std::trunc(*backlog), 0)
        + QStringLiteral(" s behind the speaker; they speed up to catch up.");
}

DuringMeeting::DuringMeeting(AppModel *model, QWidget *parent)
    : SectionCard(QStringLiteral("Translating"), parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_rowList(new QVBoxLayout)
    , m_rows([this](const QString &code) { return new TranslationRow(code, this); })
    , m_backlog(textLine(this, QStringLiteral("backlog"), TextStyle::Callout, ColorRole::Orange))
    , m_pipelineError(textLine(this, QStringLiteral("pipelineError"), TextStyle::Callout, ColorRole::Red))
    , m_notice(textLine(this, QStringLiteral("notice"), TextStyle::Callout, ColorRole::Orange))
    , m_mic(new SymbolLabel(QStringLiteral("mic"), QString(), ColorRole::Secondary, TextStyle::Caption, this))
{
    setObjectName(QStringLiteral("duringMeeting"));
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(6);
    addLayout(m_rowList);
    // Each line shows once it has something to say.
    for (QLabel *hidden : {m_backlog, m_pipelineError, m_notice})
        hidden->hide();
    addWidget(m_backlog);
    addWidget(m_pipelineError);
    addWidget(m_notice);

    m_mic->setObjectName(QStringLiteral("micName"));
    m_mic->setToolTip(QStringLiteral("The microphone this meeting is using"));
    m_mic->hide();
    addWidget(m_mic);

    // Nothing changes this note later, so no member keeps it.
    QLabel *lid = textLine(this, QStringLiteral("lidNote"), TextStyle::Callout, ColorRole::Secondary);
    lid->setText(QStringLiteral("Keep the lid open and the Mac plugged in until the meeting ends."));
    addWidget(lid);

    // The profile supplies the target languages and the engine status nearly everything else;
    // either signal leads to a refresh of the whole card.
    connect(model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::statusChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

void DuringMeeting::showRows()
{
    const QStringList targets = m_model->profile().targets;
    const std::optional<EngineStatus> &status = m_model->engine()->status();

    // Rows are matched by language code, so a language that stays a target can keep its widgets
    // while others come and go.
    const QList<TranslationRow *> rows = m_rows.reconcile(targets);
    WidgetSync::setWidgets(m_rowList, {rows.cbegin(), rows.cend()});
    for (TranslationRow *row : rows) {
        const QString &code = row->code;

        // This stays null both without a status and without an entry for the language; the code
        // below treats the two alike. Otherwise it points into the status, so it is used only
        // within this pass.
        const EngineStatus::Translate *translator = nullptr;
        if (status) {
            const auto entry = status->translate.constFind(code);
            if (entry != status->translate.constEnd())
                translator = &*entry;
        }
        // The spoken language is tested first, since it goes out untranslated: without this
        // branch, a source language with no translator entry would read "Paused, retrying" in
        // orange.
        if (status && status->source == code) {
            WidgetSync::setText(row->state, QStringLiteral("Original"));
            ColorRoles::apply(row->state, ColorRole::Secondary);
            WidgetSync::setToolTip(row->state,
                                   QStringLiteral("The speaker is speaking ") + OutputLanguage::name(code)
                                       + QStringLiteral(": it goes out as spoken"));
        } else {
            const std::optional<TranslatorState> state = translator ? std::optional(translator->claude.state) : std::nullopt;
            // These are the same two states for which translatorState() says "Translating". Keep
            // both in step, or the colour will contradict the words.
            const bool working = state == TranslatorState::Ready || state == TranslatorState::Busy;
            WidgetSync::setText(row->state, translatorState(state));
            ColorRoles::apply(row->state, working ? ColorRole::Green : ColorRole::Orange);
            // The row may have been the spoken language before, so the tooltip from that branch is
            // cleared.
            WidgetSync::setToolTip(row->state, QString());
        }
        // The last error is shown whatever the state, so a row can read "Translating" with an
        // error below it.
        showLine(row->error, translator ? translator->last_error : std::nullopt);
    }
}

void DuringMeeting::refresh()
{
    showRows();
    const std::optional<EngineStatus> &status = m_model->engine()->status();
    showLine(m_backlog, status ? backlogText(status->pipeline.backlog_s) : std::nullopt);
    showLine(m_pipelineError, status ? status->pipeline.last_error : std::nullopt);
    std::optional<QString> notice;
    // The client part is optional within the status, so both are checked before the notice is
    // read; otherwise notice stays empty and its line hides.
    if (status && status->engine.client)
        notice = status->engine.client->notice;
    showLine(m_notice, notice);

    const std::optional<QString> mic = m_model->micName();
    // Without a microphone name the text is emptied and the label hidden.
    m_mic->setText(mic.value_or(QString()));
    WidgetSync::setVisible(m_mic, mic.has_value());
}
