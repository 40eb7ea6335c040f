/*
 * Keeps the languages card in step with the profile and the engine's status and packages. Changes
 * in these, and clicks on a banner's buttons, do not alter the labels or banners directly: they
 * schedule refresh(), which works everything out again from the model. Banners are the exception
 * to plain redrawing, as showBanners() reuses the widgets held in m_banners by language code. The
 * set m_seen is the card's only memory of its own; it holds the codes the user chose to keep.
 */
#include "ui/main/sidebar/LanguagesSection.h"

#include "core/AppModel.h"
#include "core/OutputLanguage.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/shared/LanguageSelector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// Both labels start hidden and get their text from the refresh() at the end, which also covers a
// status or packages that arrived before the card was built.
LanguagesSection::LanguagesSection(AppModel *model, QWidget *parent)
    : SectionCard(QStringLiteral("Languages"), parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_selector(new LanguageSelector(model, {.compact = true, .showTitle = false, .everyLanguage = false}, this))
    , m_bannerList(new QVBoxLayout)
    , m_speakingNow(textLine(this, QStringLiteral("speakingNow"), TextStyle::Caption, ColorRole::Secondary))
    , m_failure(textLine(this, QStringLiteral("packageFailure"), TextStyle::Caption, ColorRole::Orange))
{
    setObjectName(QStringLiteral("languagesSection"));
    addWidget(m_selector);
    m_bannerList->setContentsMargins(0, 0, 0, 0);
    m_bannerList->setSpacing(6);
    addLayout(m_bannerList);
    m_speakingNow->hide();
    m_failure->hide();
    addWidget(m_speakingNow);
    addWidget(m_failure);

    connect(model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::statusChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model->engine(), &PublishedEngine::packagesChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

// Filters the engine's list by two tests. A code must still be among the profile's speakers, so a
// language removed there loses its banner, and it must not be in m_seen. With detections de, fr,
// es, speakers de, es and m_seen holding de, only es is left. No status, or a status without
// detections, gives an empty list.
QStringList LanguagesSection::heardLanguages() const
{
    const std::optional<EngineStatus> &status = m_model->engine()->status();
    if (!status || !status->auto_speakers)
        return {};
    QStringList heard;
    for (const QString &code : *status->auto_speakers) {
        if (m_model->profile().speakers.contains(code) && !m_seen.contains(code))
            heard.append(code);
    }
    return heard;
}

// Builds the banner without placing it; showBanners() puts it in the list and records it in
// m_banners.
QWidget *LanguagesSection::makeBanner(const QString &code)
{
    auto *banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("detected:") + code);
    auto *icon = new QLabel(banner);
    const int size = Typography::pixelSize(TextStyle::Caption) + 2;
    icon->setPixmap(Symbol::pixmap(QStringLiteral("waveform"), ColorRole::Orange, size, devicePixelRatioF()));
    auto *text = new QLabel(OutputLanguage::name(code) + QStringLiteral(" detected: added to speaker languages"), banner);
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    Typography::apply(text, TextStyle::Caption);
    auto *undoButton = new LinkButton(QStringLiteral("Undo"), TextStyle::Caption, banner);
    undoButton->setObjectName(QStringLiteral("undo"));
    auto *keepButton = new QToolButton(banner);
    keepButton->setObjectName(QStringLiteral("keep"));
    keepButton->setAutoRaise(true);
    keepButton->setIcon(Symbol::icon(QStringLiteral("xmark"), ColorRole::Secondary, size));
    keepButton->setToolTip(QStringLiteral("Keep it"));
    keepButton->setAccessibleName(QStringLiteral("Keep it"));

    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    row->addSpacing(4);
    row->addWidget(undoButton, 0, Qt::AlignVCenter);
    row->addWidget(keepButton, 0, Qt::AlignVCenter);

    // The code is captured by value, because the reference passed in need not last until a click.
    connect(undoButton, &LinkButton::clicked, this, [this, code] { undo(code); });
    connect(keepButton, &QToolButton::clicked, this, [this, code] { keep(code); });
    return banner;
}

// Takes the language out by toggling its speaker role, which relies on the code being a speaker
// now; heardLanguages() lets no other code have a banner. A refusal goes to the model's message.
// The code is not added to m_seen, so the banner goes only if the language has really left the
// profile, and may return if it is added again.
void LanguagesSection::undo(const QString &code)
{
    if (const std::optional<QString> refusal = m_model->toggle(code, AppModel::LanguageRole::Speaker))
        m_model->setMessage(refusal);
    m_refresh->schedule();
}

// Leaves the profile as it is and only hides the banner from now on: nothing takes a code out of
// m_seen again.
void LanguagesSection::keep(const QString &code)
{
    m_seen.insert(code);
    m_refresh->schedule();
}

// Matches the banners to heardLanguages() in two passes: first it drops those no longer wanted,
// then it creates the missing ones and puts each at its place. Banners that stay keep their
// widgets.
void LanguagesSection::showBanners()
{
    const QStringList heard = heardLanguages();
    for (auto it = m_banners.begin(); it != m_banners.end();) {
        if (heard.contains(it.key())) {
            ++it;
            continue;
        }
        // Later, not now: its own button may have led here.
        m_bannerList->removeWidget(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        // erase() returns the next entry, so the loop must not advance the iterator itself here.
        it = m_banners.erase(it);
    }
    for (int i = 0; i < heard.size(); ++i) {
        QWidget *banner = m_banners.value(heard.at(i));
        if (!banner) {
            banner = makeBanner(heard.at(i));
            m_banners.insert(heard.at(i), banner);
        }
        // Going from the front, each banner is settled before the next. If fr stands at 0 and the
        // list becomes de, fr, then de is inserted at 0, which pushes fr to 1, where it needs no
        // move. A new banner has index -1 and so is inserted too.
        if (m_bannerList->indexOf(banner) != i) {
            m_bannerList->removeWidget(banner);
            m_bannerList->insertWidget(i, banner);
        }
    }
}

void LanguagesSection::refresh()
{
    showBanners();

    const std::optional<EngineStatus> &status = m_model->engine()->status();
    std::optional<QString> speaking;
    // With a single speaker language the line would tell nothing new, so it needs at least two in
    // the profile as well as a source from the engine.
    if (status && status->source && m_model->profile().speakers.size() >= 2)
        speaking = QStringLiteral("Speaking now: ") + OutputLanguage::name(*status->source);
    WidgetSync::setText(m_speakingNow, speaking.value_or(QString()));
    WidgetSync::setVisible(m_speakingNow, speaking.has_value());

    std::optional<QString> failure;
    // Only the first failure in the engine's order is shown; once that package leaves the failed
    // state, the next failed one takes its place.
    for (const PackageStatus &package : m_model->engine()->packages()) {
        if (package.state == PackageState::Failed) {
            failure = package.name + QStringLiteral(": ") + package.error;
            break;
        }
    }
    WidgetSync::setText(m_failure, failure.value_or(QString()));
    WidgetSync::setVisible(m_failure, failure.has_value());
}
