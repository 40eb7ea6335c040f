#include "ui/main/stats/StatsSection.h"

#include "base/Preferences.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/Format.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SectionHeader.h"
#include "ui/kit/SteadyColumn.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/meeting/MeetingData.h"
#include "ui/main/stats/LanguageStats.h"
#include "ui/main/stats/StatsLine.h"
#include "ui/shared/TranslationQuality.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString joiner = QStringLiteral(" · ");

QString whole(double value)
{
    return Format::fixed(std::trunc(value) + 0.0, 0);
}
}

StatsHeader::StatsHeader(QWidget *parent)
    : QAbstractButton(parent)
    , m_chevron(new QLabel(this))
{
    setObjectName(QStringLiteral("statsHeader"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QLabel *title = SectionHeader::card(this, QStringLiteral("STATS"));
    m_chevron->setObjectName(QStringLiteral("chevron"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    row->addStretch(1);
    showOpen(true);
}

void StatsHeader::showOpen(bool open)
{
    const QString symbol = open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    if (m_chevron->property("symbol").toString() == symbol)
        return;
    m_chevron->setPixmap(
        Symbol::pixmap(symbol, ColorRole::Secondary, Typography::pixelSize(TextStyle::Caption) + 2, devicePixelRatioF()));
    m_chevron->setProperty("symbol", symbol);
}

QSize StatsHeader::sizeHint() const
{
    return layout()->sizeHint();
}

StatsSection::StatsSection(MeetingData *data, QWidget *parent)
    : QWidget(parent)
    , m_data(data)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_open(Preferences::statsOpen.value())
    , m_header(new StatsHeader(this))
    , m_body(new SteadyColumn(8, this))
    , m_heard(new StatsLine(QStringLiteral("Heard"), m_body))
    , m_skipped(new StatsLine(QStringLiteral("Skipped"), m_body))
    , m_speech(new StatsLine(QStringLiteral("Speech model"), m_body))
    , m_translator(new StatsLine(QStringLiteral("Translator"), m_body))
{
    setObjectName(QStringLiteral("statsSection"));
    m_body->setObjectName(QStringLiteral("statsBody"));
    for (StatsLine *line : {m_heard, m_skipped, m_speech, m_translator}) {
        line->hide();
        m_body->addWidget(line);
    }

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(m_header);
    stack->addWidget(m_body);
    stack->addStretch(1);

    connect(m_header, &QAbstractButton::clicked, this, &StatsSection::toggle);
    connect(m_data, &MeetingData::statusChanged, m_refresh, &QueuedRefresh::schedule);
    connect(m_data, &MeetingData::targetsChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

void StatsSection::toggle()
{
    m_open = !m_open;
    Preferences::statsOpen.set(m_open);
    refresh();
}

void StatsSection::refresh()
{
    m_header->showOpen(m_open);
    WidgetSync::setVisible(m_body, m_open);
    if (!m_open)
        return;

    const std::optional<EngineStatus> &status = m_data->status();
    const EngineStatus::Pipeline *pipeline = status ? &status->pipeline : nullptr;
    const std::optional<EngineStatus::MeetingStats> *stats = pipeline ? &pipeline->meeting_stats : nullptr;
    const bool counted = stats && stats->has_value();

    if (counted) {
        const EngineStatus::MeetingStats &totals = **stats;
        m_heard->setValue(QString::number(totals.lines) + QStringLiteral(" lines · ") + Format::minutes(totals.speech_s)
                              + QStringLiteral(" of speech"),
                          false, QString());
    }
    WidgetSync::setVisible(m_heard, counted);

    const qint64 behind = pipeline ? pipeline->stt_skipped.value_or(0) : 0;
    const bool skipped = counted && ((*stats)->skipped >= 1 || behind >= 1);
    if (skipped)
        m_skipped->setValue(
            skips(**stats, behind), behind > 0,
            QStringLiteral("Stretches with no words (noise, music) are skipped. On a slow Mac, speech recognition also "
                           "skips to the newest speech when it falls behind."));
    WidgetSync::setVisible(m_skipped, skipped);

    const QString steppedDown = pipeline ? pipeline->stt_stepped_down.value_or(QString()) : QString();
    m_speech->setValue(sttText(pipeline), !steppedDown.isEmpty(),
                       steppedDown.isEmpty() ? QStringLiteral("The speech recognition model in use") : steppedDown);
    WidgetSync::setVisible(m_speech, true);

    // The translate table is ordered by language code; its first entry names the model.
    const QString model = status && !status->translate.isEmpty()
        ? status->translate.constBegin()->claude.model.value_or(QString())
        : QString();
    if (!model.isEmpty()) {
        const std::optional<QMap<QString, double>> noUsage;
        const std::optional<QMap<QString, double>> &used = counted ? (*stats)->usage : noUsage;
        const bool credits = status->claude_access == ClaudeAccess::Credits;
        m_translator->setValue(TranslationQuality::name(model) + usage(used, credits), false, QString());
    }
    WidgetSync::setVisible(m_translator, !model.isEmpty());

    const QStringList codes = m_data->targets();
    placeLanguages(codes);
    for (LanguageStats *language : std::as_const(m_languages))
        language->setStatus(status, m_data->listeners(language->code()));
}

void StatsSection::placeLanguages(const QStringList &codes)
{
    QList<LanguageStats *> placed;
    for (const QString &code : codes) {
        const auto held = std::find_if(m_languages.begin(), m_languages.end(),
                                       [&](LanguageStats *language) { return language->code() == code; });
        if (held != m_languages.end()) {
            placed << *held;
            m_languages.erase(held);
        } else {
            placed << new LanguageStats(code, m_body);
        }
    }
    for (LanguageStats *gone : std::as_const(m_languages))
        delete gone;
    m_languages = placed;
    // The blocks follow the four lines, in the targets' order.
    const int first = m_body->indexOf(m_translator) + 1;
    for (int i = 0; i < m_languages.size(); ++i) {
        if (m_body->indexOf(m_languages[i]) != first + i)
            m_body->insertWidget(first + i, m_languages[i]);
    }
}

QString StatsSection::skips(const EngineStatus::MeetingStats &stats, qint64 behind)
{
    QStringList parts;
    if (stats.skipped - behind >= 1)
        parts << QString::number(stats.skipped - behind) + QStringLiteral(" no words");
    if (behind >= 1)
        parts << QString::number(behind) + QStringLiteral(" to catch up");
    if (stats.failed >= 1)
        parts << QString::number(stats.failed) + QStringLiteral(" failed");
    return parts.join(joiner);
}

QString StatsSection::sttText(const EngineStatus::Pipeline *pipeline)
{
    if (!pipeline)
        return QStringLiteral("Loading…");
    const QString model = pipeline->stt_model.value_or(QString());
    if (model.isEmpty())
        return pipeline->stt_ready.value_or(false) ? QStringLiteral("Ready") : QStringLiteral("Loading…");
    QString text = model;
    text.remove(QStringLiteral("whisper-"));
    if (pipeline->stt_engine == QStringLiteral("faster-whisper") && pipeline->stt_rtf && *pipeline->stt_rtf > 0)
        text += joiner + Format::fixed(*pipeline->stt_rtf, 2) + QStringLiteral("×");
    if (!pipeline->stt_stepped_down.value_or(QString()).isEmpty())
        text += QStringLiteral(" (smaller)");
    return text;
}

QString StatsSection::usage(const std::optional<QMap<QString, double>> &usage, bool credits)
{
    if (!usage || usage->value(QStringLiteral("turns"), 0) <= 0)
        return QString();
    const auto count = [&](const char *key) { return usage->value(QLatin1String(key), 0); };
    QString text = joiner + whole(count("turns")) + QStringLiteral(" requests · ")
        + whole((count("input") + count("cache_read") + count("cache_write")) / 1000) + QStringLiteral("k in / ")
        + Format::fixed(count("output") / 1000, 1) + QStringLiteral("k out");
    if (!credits && usage->contains(QStringLiteral("cost_usd")) && count("cost_usd") > 0)
        text += QStringLiteral(" · $") + Format::fixed(count("cost_usd"), 2);
    return text;
}
