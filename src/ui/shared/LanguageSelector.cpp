/*
 * Joins the two language grids to the model's profile and the engine's packages. A click on a tile
 * goes to the model's toggle(), whose answer, if any, becomes the note under the grids. Clicks,
 * profile changes and package changes all end in the queued refresh(), which reads everything
 * again from the model, so the sections hold no choice of their own. The selector itself keeps
 * just the note and a copy of the last known languages, which tells it when the note is out of
 * date.
 */
#include "ui/shared/LanguageSelector.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/shared/LanguageSection.h"

#include <QLabel>
#include <QVBoxLayout>

using Role = AppModel::LanguageRole;

LanguageSelector::LanguageSelector(AppModel *model, Form form, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_form(form)
    , m_speakers(model->profile().speakers)
    , m_targets(model->profile().targets)
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
    , m_speakerSection(new LanguageSection(QStringLiteral("Select speaker language:"), Role::Speaker, form.compact, this))
    , m_targetSection(new LanguageSection(QStringLiteral("Select translation language:"), Role::Target, form.compact, this))
    , m_noteLabel(new QLabel(this))
    , m_summary(new QLabel(this))
    , m_settingsLink(new LinkButton(form.compact ? QStringLiteral("Add or remove languages…")
                                                 : QStringLiteral("Add or remove languages in Settings…"),
                                    TextStyle::Callout, this))
{
    setObjectName(QStringLiteral("languageSelector"));
    const bool compact = form.compact;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(compact ? 8 : 14);

    if (form.showTitle) {
        auto *title = new QLabel(QStringLiteral("Translation"), this);
        title->setObjectName(QStringLiteral("selectorTitle"));
        if (compact)
            Typography::apply(title, TextStyle::Headline);
        else
            Typography::apply(title, TextStyle::LargeTitle, QFont::Bold);
        stack->addWidget(title, 0, compact ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    stack->addWidget(m_speakerSection);

    auto *arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("arrow"));
    arrow->setAccessibleName(QStringLiteral("Translated into"));
    const int arrowSize = Typography::pixelSize(compact ? TextStyle::Body : TextStyle::Title) + 2;
    arrow->setPixmap(Symbol::pixmap(QStringLiteral("arrow.down"), ColorRole::Accent, arrowSize, devicePixelRatioF()));
    stack->addWidget(arrow, 0, Qt::AlignHCenter);
    stack->addWidget(m_targetSection);

    m_noteLabel->setObjectName(QStringLiteral("selectorNote"));
    m_noteLabel->setTextFormat(Qt::PlainText);
    m_noteLabel->setWordWrap(true);
    m_noteLabel->setAlignment(compact ? Qt::AlignLeft : Qt::AlignHCenter);
    Typography::apply(m_noteLabel, TextStyle::Callout);
    ColorRoles::apply(m_noteLabel, ColorRole::Orange);
    m_noteLabel->hide();
    stack->addWidget(m_noteLabel);

    m_summary->setObjectName(QStringLiteral("selectorSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignHCenter);
    Typography::apply(m_summary, TextStyle::Callout);
    ColorRoles::apply(m_summary, ColorRole::Secondary);
    m_summary->hide();
    stack->addWidget(m_summary);

    m_settingsLink->setObjectName(QStringLiteral("settingsLink"));
    m_settingsLink->setTextAlignment(compact ? Qt::AlignLeft : Qt::AlignHCenter);
    // The link leads to where languages are added, so it is left out when the form lists every
    // language already.
    m_settingsLink->setVisible(!form.everyLanguage);
    stack->addWidget(m_settingsLink);
    connect(m_settingsLink, &LinkButton::clicked, this, &LanguageSelector::openLanguageSettings);

    connect(m_speakerSection, &LanguageSection::clicked, this, [this](const QString &code) { click(code, Role::Speaker); });
    connect(m_targetSection, &LanguageSection::clicked, this, [this](const QString &code) { click(code, Role::Target); });
    connect(model, &AppModel::profileChanged, this, &LanguageSelector::profileChanged);
    // Downloads change what the tiles show and, in a form that does not list every language, which
    // tiles there are.
    connect(model->engine(), &PublishedEngine::packagesChanged, m_refresh, &QueuedRefresh::schedule);
    // Called directly, so the selector is filled before its first layout and does not wait for the
    // queue.
    refresh();
}

LanguageSection *LanguageSelector::section(Role role) const
{
    return role == Role::Speaker ? m_speakerSection : m_targetSection;
}

// Keeps the given order. A language that is on stays listed even when its package is not ready;
// otherwise the user would have no tile here to switch it off with.
QList<OutputLanguage> LanguageSelector::shown(const QList<OutputLanguage> &languages, Role role) const
{
    if (m_form.everyLanguage)
        return languages;
    QList<OutputLanguage> shown;
    for (const OutputLanguage &language : languages) {
        if (m_model->packageState(language.id()) == PackageState::Ready || m_model->isOn(language.id(), role))
            shown.append(language);
    }
    return shown;
}

// Gives "" for no names, "French" for one, "French and German" for two and "French, German and
// Spanish" for three. value(0) covers the empty list, where first() would not be allowed.
QString LanguageSelector::list(const QStringList &names)
{
    if (names.size() < 2)
        return names.value(0);
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

// Speakers English and German with targets German and French begin with "English and German →
// German and French." German is on both sides, so it also goes into the original list and brings
// the second sentence. With either side empty there is no sentence at all.
std::optional<QString> LanguageSelector::summary(const QStringList &speakers, const QStringList &targets)
{
    if (speakers.isEmpty() || targets.isEmpty())
        return std::nullopt;
    QStringList spoken;
    for (const QString &code : speakers)
        spoken.append(OutputLanguage::name(code));
    QStringList translated;
    QStringList original;
    for (const QString &code : targets) {
        translated.append(OutputLanguage::name(code));
        if (speakers.contains(code))
            original.append(OutputLanguage::name(code));
    }
    QString sentence = list(spoken) + QStringLiteral(" → ") + list(translated) + u'.';
    if (!original.isEmpty())
        sentence += u' ' + list(original) + QStringLiteral(" listeners hear ")
            + (original.size() == 1 ? QStringLiteral("that") : QStringLiteral("those"))
            + QStringLiteral(" speakers in the original.");
    return sentence;
}

void LanguageSelector::click(const QString &code, Role role)
{
    // toggle() may change the profile at once, which clears the note; its answer then replaces it.
    std::optional<QString> answer = m_model->toggle(code, role);
    // An empty answer matters too: it removes the note left by an earlier click.
    m_note = std::move(answer);
    // Scheduled here as well, because a toggle that changes no profile may still bring a new note
    // to show.
    m_refresh->schedule();
}

// The signal covers the whole profile, so the languages are compared with the copies kept here. A
// note about a choice goes once that choice has changed, and survives changes to anything else.
void LanguageSelector::profileChanged()
{
    const Profile &profile = m_model->profile();
    if (profile.speakers != m_speakers || profile.targets != m_targets) {
        m_speakers = profile.speakers;
        m_targets = profile.targets;
        m_note.reset();
    }
    // Outside the check, so the tiles are brought up to date after any profile change.
    m_refresh->schedule();
}

void LanguageSelector::openLanguageSettings()
{
    m_model->openSettings(SettingsPage::languages);
}

void LanguageSelector::showSection(Role role, const QList<OutputLanguage> &languages)
{
    QList<LanguageSection::Tile> tiles;
    for (const OutputLanguage &language : languages) {
        const QString code = language.id();
        // Each tile is a snapshot of the model at this moment. State and package are passed apart,
        // as either may be missing.
        tiles.append({language, m_model->isOn(code, role), m_model->packageState(code), m_model->package(code)});
    }
    // An empty package list is taken to mean that the engine has not reported yet, which is a
    // different message from having reported no usable language. The section shows the text only
    // when it gets no tiles.
    const QString empty = m_model->engine()->packages().isEmpty()
        ? QStringLiteral("The translation engine is starting…")
        : QStringLiteral("No language downloaded yet: add one in Settings → Languages.");
    section(role)->showTiles(tiles, empty);
}

void LanguageSelector::refresh()
{
    // The two sides start from different lists, so a language missing from speakers() can still be
    // offered as a target.
    showSection(Role::Speaker, shown(OutputLanguage::speakers(), Role::Speaker));
    showSection(Role::Target, shown(OutputLanguage::all(), Role::Target));

    // An absent note also empties the label, so no old text waits in it for the next time it is
    // shown.
    WidgetSync::setText(m_noteLabel, m_note.value_or(QString()));
    WidgetSync::setVisible(m_noteLabel, m_note.has_value());

    const Profile &profile = m_model->profile();
    const std::optional<QString> sentence = m_form.compact ? std::nullopt : summary(profile.speakers, profile.targets);
    WidgetSync::setText(m_summary, sentence.value_or(QString()));
    WidgetSync::setVisible(m_summary, sentence.has_value());
}
