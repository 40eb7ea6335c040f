#include "ui/main/stats/LanguageStats.h"

#include "core/OutputLanguage.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Format.h"
#include "ui/kit/SteadyColumn.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/transcript/DelayColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString joiner = QStringLiteral(" · ");

QString seconds(const std::optional<double> &value)
{
    return value ? Format::fixed(*value, 1) + QStringLiteral(" s") : QStringLiteral("–");
}

}

LanguageStats::LanguageStats(const QString &code, QWidget *parent)
    : QWidget(parent)
    , m_code(code)
    , m_name(new QLabel(OutputLanguage::name(code), this))
    , m_phones(new SymbolLabel(QStringLiteral("person.fill"), QString(), ColorRole::Secondary, TextStyle::Caption, this))
    , m_behind(textLine(this, QStringLiteral("behind"), TextStyle::Caption, ColorRole::Secondary))
    , m_delays(textLine(this, QStringLiteral("delays"), TextStyle::Caption, ColorRole::Secondary))
    , m_current(textLine(this, QStringLiteral("current"), TextStyle::Caption, ColorRole::Orange))
    , m_problems(textLine(this, QStringLiteral("problems"), TextStyle::Caption, ColorRole::Secondary))
    , m_voiceError(textLine(this, QStringLiteral("voiceError"), TextStyle::Caption, ColorRole::Red))
{
    setObjectName(QStringLiteral("languageStats:") + code);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setTextFormat(Qt::PlainText);
    Typography::apply(m_name, TextStyle::Callout, QFont::DemiBold);
    m_phones->setObjectName(QStringLiteral("phones"));
    m_phones->setToolTip(plainToolTip(QStringLiteral("Phones on ") + OutputLanguage::name(code) + QStringLiteral(" now")));
    m_phones->hide();
    // Each line shows once it has something to say.
    for (QLabel *line : {m_behind, m_delays, m_current, m_problems, m_voiceError})
        line->hide();
    m_behind->setWordWrap(false);
    // At the trailing edge, also inside the room an earlier longer figure took.
    m_behind->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_behind->setToolTip(plainToolTip(QStringLiteral("The latest line's delay behind the speaker")));
    m_delays->setToolTip(plainToolTip(
        QStringLiteral("Captions and voices after the speaker finished a sentence: typical (median) and slowest 5%")));

    // Its lines change with every status: a column of their own keeps that from the layouts above.
    auto *column = new SteadyColumn(2, this);
    auto *titleRow = new QWidget(column);
    auto *title = new QHBoxLayout(titleRow);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(6);
    title->addWidget(m_name, 0, Qt::AlignBottom);
    title->addWidget(m_phones, 0, Qt::AlignBottom);
    title->addStretch(1);
    title->addWidget(m_behind, 0, Qt::AlignBottom);
    for (QWidget *row : {titleRow, static_cast<QWidget *>(m_delays), static_cast<QWidget *>(m_current),
                         static_cast<QWidget *>(m_problems), static_cast<QWidget *>(m_voiceError)})
        column->addWidget(row);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(column);
}

void LanguageStats::setStatus(const std::optional<EngineStatus> &status, std::optional<qint64> listeners)
{
    const EngineStatus::Pipeline *pipeline = status ? &status->pipeline : nullptr;
    const EngineStatus::MeetingStats::Lang *lang = nullptr;
    if (pipeline && pipeline->meeting_stats) {
        const auto entry = pipeline->meeting_stats->langs.constFind(m_code);
        if (entry != pipeline->meeting_stats->langs.constEnd())
            lang = &*entry;
    }
    const EngineStatus::Channel *channel = nullptr;
    if (pipeline && pipeline->channels) {
        const auto entry = pipeline->channels->constFind(m_code);
        if (entry != pipeline->channels->constEnd())
            channel = &*entry;
    }
    std::optional<double> busyFor;
    if (status) {
        const auto translator = status->translate.constFind(m_code);
        if (translator != status->translate.constEnd() && translator->claude.state == TranslatorState::Busy)
            busyFor = translator->claude.busy_for;
    }

    if (listeners)
        m_phones->setText(QString::number(*listeners));
    WidgetSync::setVisible(m_phones, listeners.has_value());

    std::optional<double> behind;
    if (pipeline && pipeline->behind_s) {
        const auto entry = pipeline->behind_s->constFind(m_code);
        if (entry != pipeline->behind_s->constEnd())
            behind = *entry;
    }
    if (behind) {
        WidgetSync::setSteadyText(m_behind, Format::fixed(*behind, 0) + QStringLiteral(" s behind"));
        ColorRoles::apply(m_behind, DelayColor::role(*behind));
    }
    WidgetSync::setVisible(m_behind, behind.has_value());

    const bool captioned = lang && lang->captioned >= 1;
    if (captioned)
        WidgetSync::setText(m_delays, delays(*lang));
    WidgetSync::setVisible(m_delays, captioned);

    const QString queue = current(channel, busyFor);
    WidgetSync::setText(m_current, queue);
    WidgetSync::setVisible(m_current, !queue.isEmpty());

    const QString trouble = lang ? problems(*lang) : QString();
    WidgetSync::setText(m_problems, trouble);
    WidgetSync::setVisible(m_problems, !trouble.isEmpty());

    const QString voiceError = channel && channel->tts && channel->tts->error ? *channel->tts->error : QString();
    if (!voiceError.isEmpty())
        WidgetSync::setText(m_voiceError, QStringLiteral("Voice: ") + voiceError);
    WidgetSync::setVisible(m_voiceError, !voiceError.isEmpty());
}

QString LanguageStats::delays(const EngineStatus::MeetingStats::Lang &lang)
{
    QString text = QString::number(lang.captioned) + QStringLiteral(" lines · captions ") + seconds(lang.caption_p50)
        + QStringLiteral(" (95%: ") + seconds(lang.caption_p95) + QLatin1Char(')');
    if (lang.aired >= 1)
        text += QStringLiteral(" · voice ") + seconds(lang.audio_p50) + QStringLiteral(" (95%: ") + seconds(lang.audio_p95)
            + QLatin1Char(')');
    return text;
}

QString LanguageStats::current(const EngineStatus::Channel *channel, std::optional<double> busyFor)
{
    if (!channel)
        return QString();
    QStringList parts;
    if (channel->backlog_s && *channel->backlog_s >= 3)
        parts << Format::fixed(*channel->backlog_s, 0) + QStringLiteral(" s of voice waiting");
    if (channel->speed && *channel->speed > 1.001)
        parts << QStringLiteral("voice ") + Format::fixed(*channel->speed, 2) + QStringLiteral("×");
    if (channel->condense.value_or(false))
        parts << QStringLiteral("shortening");
    const qint64 queued = channel->queues
        ? channel->queues->value(QStringLiteral("translate"), 0) + channel->queues->value(QStringLiteral("tts"), 0)
        : 0;
    if (queued > 1)
        parts << QString::number(queued) + QStringLiteral(" lines queued");
    if (busyFor && *busyFor > 3)
        parts << QStringLiteral("translating for ") + Format::fixed(std::trunc(*busyFor) + 0.0, 0) + QStringLiteral(" s");
    return parts.join(joiner);
}

QString LanguageStats::problems(const EngineStatus::MeetingStats::Lang &lang)
{
    QStringList parts;
    if (lang.dropped > 0)
        parts << QString::number(lang.dropped) + QStringLiteral(" voice skipped to catch up");
    if (lang.sped_up && *lang.sped_up > 0)
        parts << QString::number(*lang.sped_up) + QStringLiteral(" sped up");
    if (lang.condensed && *lang.condensed > 0)
        parts << QString::number(*lang.condensed) + QStringLiteral(" shortened");
    if (lang.failed > 0)
        parts << QString::number(lang.failed) + QStringLiteral(" failed");
    if (lang.engines) {
        // The map is ordered by engine name already.
        for (auto entry = lang.engines->constBegin(); entry != lang.engines->constEnd(); ++entry) {
            const QString &engine = entry.key();
            if (engine == QLatin1String("claude") || engine == QLatin1String("original") || entry.value() <= 0)
                continue;
            const QString who = engine == QLatin1String("none") ? QStringLiteral("nobody (untranslated)") : engine;
            parts << QString::number(entry.value()) + QStringLiteral(" by ") + who;
        }
    }
    return parts.join(joiner);
}
