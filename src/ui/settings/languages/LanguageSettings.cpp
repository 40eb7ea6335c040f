/*
 * Runs the languages pane as a stack of three views: a starting notice, the searchable list and
 * the page of one language. User actions and engine signals mostly just change m_search, m_open,
 * m_problem or the running removals and schedule m_refresh; refresh() then picks the view and
 * brings it up to date. The list is split anew each time into downloaded, other and unusable
 * languages, with rows kept by language code. A removal goes from askToRemove() through a
 * confirmation to confirm(), and its outcome lands in m_problem, which list and page share.
 */
#include "ui/settings/languages/LanguageSettings.h"

#include "base/Format.h"
#include "core/AppModel.h"
#include "ui/kit/Confirmation.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/KeyedOperation.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/ScrollReveal.h"
#include "ui/kit/SettingsForm.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/languages/LanguageAction.h"
#include "ui/settings/languages/LanguageDetail.h"
#include "ui/settings/languages/LanguageRow.h"
#include "ui/shared/SpeechPackageRow.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

#include <algorithm>

namespace {
const QString starting = QStringLiteral("The translation engine is starting…");

bool ready(const std::optional<PackageStatus> &package)
{
    // No package at all counts as not ready, which puts such a language among the others.
    return package && package->state == PackageState::Ready;
}

bool downloading(const std::optional<PackageStatus> &package)
{
    return package && package->state == PackageState::Downloading;
}

const OutputLanguage &catalogued(const QString &code)
{
    const QList<OutputLanguage> &all = OutputLanguage::all();
    // The code must be the id of a catalogued language, as the search result is dereferenced
    // without a check. The row makers keep to this because their keys come from codes() over lists
    // filtered out of the same catalogue.
    return *std::find_if(all.cbegin(), all.cend(), [&code](const OutputLanguage &language) { return language.id() == code; });
}

QStringList codes(const QList<OutputLanguage> &languages)
{
    QStringList listed;
    for (const OutputLanguage &language : languages)
        listed.append(language.id());
    return listed;
}

// Spaces and tabs only: a line break typed into the search stays part of it.
QString trimmedQuery(const QString &search)
{
    // For a space, a tab, "fr" and a space, first stops at 2 and last goes from 5 to 4, so mid(2,
    // 2) gives "fr". With blanks alone first runs up to last and the result is empty, which
    // matching() takes as no search.
    qsizetype first = 0;
    qsizetype last = search.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(search.at(first)))
        ++first;
    while (last > first && blank(search.at(last - 1)))
        --last;
    return search.mid(first, last - first);
}
}

LanguageSettings::LanguageSettings(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_samples(VoiceSamples::shipped())
    , m_removals(new KeyedOperation(this))
    , m_stack(new QStackedLayout(this))
    , m_starting(new SettingsForm(this))
    , m_list(new SettingsForm(this))
    , m_searchField(new QLineEdit(this))
    , m_clear(new QToolButton(this))
    , m_downloaded(new FormSection(QStringLiteral("Downloaded"), QString(), this))
    , m_others(new FormSection(QStringLiteral("More languages"), QString(), this))
    , m_unusable(new FormSection(QStringLiteral("Not on this Mac"), QString(), this))
    , m_emptyText(textLine(this, QStringLiteral("emptyText"), TextStyle::Body, ColorRole::Secondary))
    , m_problemLabel(textLine(this, QStringLiteral("problem"), TextStyle::Callout, ColorRole::Orange))
    , m_rows([this](const QString &code) { return makeRow(code); })
    , m_unusableRows([this](const QString &code) { return makeUnusableRow(code); })
{
    setObjectName(QStringLiteral("languageSettings"));
    // A row of "More languages" only while it applies.
    m_emptyText->hide();

    auto *startingText = textLine(this, QStringLiteral("starting"), TextStyle::Body, ColorRole::Secondary);
    startingText->setText(starting);
    auto *startingSection = new FormSection(QString(), QString(), this);
    startingSection->addRow(startingText);
    m_starting->add(startingSection);

    auto *searchRow = new QWidget(this);
    auto *glass = new QLabel(searchRow);
    glass->setPixmap(Symbol::pixmap(QStringLiteral("magnifyingglass"), ColorRole::Secondary, 16, devicePixelRatioF()));
    m_searchField->setObjectName(QStringLiteral("search"));
    m_searchField->setPlaceholderText(QStringLiteral("Search languages"));
    m_searchField->setAccessibleName(QStringLiteral("Search languages"));
    m_searchField->setFrame(false);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(Symbol::icon(QStringLiteral("xmark.circle.fill"), ColorRole::Tertiary, 14));
    m_clear->setToolTip(QStringLiteral("Clear the search"));
    m_clear->setAccessibleName(QStringLiteral("Clear the search"));
    m_clear->hide();
    auto *searchLine = new QHBoxLayout(searchRow);
    searchLine->setContentsMargins(0, 0, 0, 0);
    searchLine->addWidget(glass);
    searchLine->addWidget(m_searchField, 1);
    searchLine->addWidget(m_clear);
    auto *searchSection = new FormSection(QString(), QString(), this);
    searchSection->addRow(searchRow);

    m_others->setFooter(QStringLiteral("Downloaded languages appear in the main window's speaker and translation grids, "
                                       "above Start meeting. Download a language here to add it there; remove it to "
                                       "free the space."));
    auto *speechSection = new FormSection(QString(), QString(), this);
    speechSection->addRow(new SpeechPackageRow(model, SpeechPackageRow::Stacked, this));

    m_downloaded->setObjectName(QStringLiteral("downloaded"));
    m_others->setObjectName(QStringLiteral("others"));
    m_unusable->setObjectName(QStringLiteral("unusable"));
    // The casts give the braced list a single element type, which the different pointer classes
    // would not agree on.
    for (QWidget *part :
         {static_cast<QWidget *>(searchSection), static_cast<QWidget *>(m_downloaded), static_cast<QWidget *>(m_others),
          static_cast<QWidget *>(m_unusable), static_cast<QWidget *>(m_problemLabel), static_cast<QWidget *>(speechSection)})
        m_list->add(part);

    m_stack->addWidget(m_starting);
    m_stack->addWidget(m_list);

    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Kept as typed: matching() trims its own copy, and emptyText() quotes the text unchanged.
        m_search = text;
        m_refresh->schedule();
    });
    connect(m_clear, &QToolButton::clicked, m_searchField, &QLineEdit::clear);
    // A removal that starts or ends has to reach the buttons, and refresh() is where they learn of
    // it.
    connect(m_removals, &KeyedOperation::busyChanged, m_refresh, &QueuedRefresh::schedule);
    // The language is ignored because the pane has one problem line: each removal that ends
    // replaces it, and one that succeeds clears what an earlier one left there.
    connect(m_removals, &KeyedOperation::finished, this, [this](const QString &, const Outcome<> &outcome) {
        m_problem = outcome.problem() ? std::optional<QString>(outcome.problem()->text) : std::nullopt;
        m_refresh->schedule();
    });
    connect(model->engine(), &PublishedEngine::packagesChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

void LanguageSettings::setSamples(const VoiceSamples &samples)
{
    m_samples = samples;
    // An open page was given its samples when it was made, so it has to be told as well; later
    // pages take them from m_samples.
    if (m_page)
        m_page->setSamples(samples);
}

QList<OutputLanguage> LanguageSettings::matching(const QList<OutputLanguage> &languages) const
{
    const QString query = trimmedQuery(m_search);
    if (query.isEmpty())
        return languages;
    // Either name may contain the text anywhere, in any case: a language named German with the
    // native name Deutsch is found by "man" and by "DEU". The order of the input is kept.
    QList<OutputLanguage> found;
    for (const OutputLanguage &language : languages) {
        if (language.name().contains(query, Qt::CaseInsensitive) || language.native().contains(query, Qt::CaseInsensitive))
            found.append(language);
    }
    return found;
}

QList<OutputLanguage> LanguageSettings::downloaded() const
{
    QList<OutputLanguage> languages;
    for (const OutputLanguage &language : OutputLanguage::all()) {
        if (language.available() && ready(m_model->package(language.id())))
            languages.append(language);
    }
    return matching(languages);
}

QList<OutputLanguage> LanguageSettings::others() const
{
    QList<OutputLanguage> languages;
    for (const OutputLanguage &language : OutputLanguage::all()) {
        if (language.available() && !ready(m_model->package(language.id())))
            languages.append(language);
    }
    // Filtered before sorting, so that only the languages to be shown are compared.
    languages = matching(languages);
    // Downloads in progress first, each group by English name in plain character order.
    std::stable_sort(languages.begin(), languages.end(), [this](const OutputLanguage &a, const OutputLanguage &b) {
        const bool aDownloading = downloading(m_model->package(a.id()));
        const bool bDownloading = downloading(m_model->package(b.id()));
        // With B downloading and A and C not, the result is B, A, C. The download state is
        // compared first and the name only decides within a group, which keeps the order
        // consistent as std::stable_sort requires.
        if (aDownloading != bDownloading)
            return aDownloading;
        return a.name() < b.name();
    });
    return languages;
}

QList<OutputLanguage> LanguageSettings::unusable() const
{
    QList<OutputLanguage> languages;
    for (const OutputLanguage &language : OutputLanguage::all()) {
        // Availability alone decides here, and the other two groups both demand it, so a language
        // is in exactly one group whatever its package says.
        if (!language.available())
            languages.append(language);
    }
    return matching(languages);
}

QString LanguageSettings::emptyText() const
{
    if (!others().isEmpty())
        return QString();
    // The three groups are all filtered by the search, so the last sentence is reached only when
    // the search matches nothing in any of them.
    if (!downloaded().isEmpty() || !unusable().isEmpty())
        return QStringLiteral("Every language is downloaded.");
    return QStringLiteral("No language called “") + m_search + QStringLiteral("”.");
}

void LanguageSettings::askToRemove(const OutputLanguage &language)
{
    // The model is asked first, so a removal it refuses opens no dialog; its reason goes to the
    // problem line instead.
    if (const std::optional<QString> refusal = m_model->removalRefusal(language.id())) {
        m_problem = refusal;
        m_refresh->schedule();
        return;
    }
    m_problem.reset();
    m_refresh->schedule();

    const std::optional<PackageStatus> package = m_model->package(language.id());
    // The size reported with the package is preferred; the catalogue's figure stands in when there
    // is no package.
    const double size = package ? package->size_mb : language.sizeMB();
    const QString title = QStringLiteral("Remove ") + language.name() + QStringLiteral("?");
    auto *alert = new Confirmation(title, title, QStringLiteral("Remove"), Confirmation::Kind::Destructive, this);
    alert->setObjectName(QStringLiteral("removalAlert"));
    alert->setInformativeText(QStringLiteral("This deletes its voices and frees ") + Format::size(size)
                              + QStringLiteral(". Your glossary for it is kept, and you can download it again at any time."));
    // open() returns without waiting for the answer, so the removal hangs on this signal. The
    // lambda holds its own copy of the language, since the reference may be gone by then.
    connect(alert, &Confirmation::confirmed, this, [this, language] { confirm(language); });
    connect(alert, &QMessageBox::finished, m_refresh, &QueuedRefresh::schedule);
    alert->open();
}

void LanguageSettings::confirm(const OutputLanguage &language)
{
    // The language code is the key under which refresh() later asks busy(), and that is what hides
    // this language's Remove button while the removal runs.
    m_removals->start(language.id(), [model = m_model, code = language.id()] { return model->removeLanguage(code); });
}

void LanguageSettings::open(const OutputLanguage &language)
{
    // Only the choice is recorded here; the page is made by showPage() at the queued refresh. A
    // message from the list is dropped so that it does not appear on the new page.
    m_problem.reset();
    m_open = language;
    m_refresh->schedule();
}

void LanguageSettings::back()
{
    // Dropped for the same reason as in open(): what the page reported does not follow the
    // operator back to the list.
    m_problem.reset();
    m_open.reset();
    m_refresh->schedule();
}

LanguageRow *LanguageSettings::makeRow(const QString &code)
{
    const OutputLanguage &language = catalogued(code);
    // Both lambdas capture the language by value; although the local is a reference, the capture
    // copies the object, so the row does not depend on this call's variables.
    auto *row = new LanguageRow(
        m_model, language, [this, language] { askToRemove(language); }, this);
    connect(row, &LanguageRow::opened, this, [this, language] { open(language); });
    return row;
}

QWidget *LanguageSettings::makeUnusableRow(const QString &code)
{
    const OutputLanguage &language = catalogued(code);
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("unusableRow:") + language.id());
    auto *flag = textLine(row, QStringLiteral("flag"), TextStyle::Title3, ColorRole::Secondary, LineWrap::OneLine);
    flag->setText(language.flag());
    auto *name = textLine(row, QStringLiteral("name"), TextStyle::Body, ColorRole::Secondary);
    name->setText(language.name());
    auto *note = textLine(row, QStringLiteral("note"), TextStyle::Body, ColorRole::Secondary, LineWrap::OneLine);
    note->setText(QStringLiteral("Not available on Intel Macs"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(flag);
    line->addWidget(name, 1);
    line->addWidget(note);
    return row;
}

void LanguageSettings::refreshList()
{
    WidgetSync::setVisible(m_clear, !m_search.isEmpty());

    // A language is in one of the first two groups, and keeps its row when it moves between them.
    const QStringList downloadedCodes = codes(downloaded());
    QList<LanguageRow *> rows = m_rows.reconcile(downloadedCodes + codes(others()));
    // Rows that were kept still show the badge of the last refresh, and they do not follow the
    // engine on their own.
    for (LanguageRow *row : std::as_const(rows))
        row->refresh();
    // The joined list is cut where the downloaded codes end: with 2 downloaded and 5 others, rows
    // 0 and 1 go to the first section and rows 2 to 6 to the second. This relies on the rows
    // coming back in the order of the codes.
    const QList<QWidget *> downloadedRows(rows.cbegin(), rows.cbegin() + downloadedCodes.size());
    m_downloaded->setRows(downloadedRows);
    WidgetSync::setVisible(m_downloaded, !downloadedRows.isEmpty());

    QList<QWidget *> otherRows(rows.cbegin() + downloadedCodes.size(), rows.cend());
    // This section is not hidden like the other two: emptyText() has something to say exactly when
    // no other language is listed, so a row is there either way.
    const QString empty = emptyText();
    if (!empty.isEmpty()) {
        WidgetSync::setText(m_emptyText, empty);
        otherRows.append(m_emptyText);
    }
    m_others->setRows(otherRows);

    const QList<QWidget *> unusableRows = m_unusableRows.reconcile(codes(unusable()));
    m_unusable->setRows(unusableRows);
    WidgetSync::setVisible(m_unusable, !unusableRows.isEmpty());

    ScrollReveal::showProblem(m_problemLabel, m_problem);
}

void LanguageSettings::showPage()
{
    // A page belongs to one language for its whole life, so another choice needs a new page.
    // m_open must hold a language here; refresh() checks that before calling.
    if (m_page && !(m_page->language() == *m_open))
        closePage();
    if (!m_page) {
        // The removal action keeps a copy of the language, because m_open can change or be cleared
        // while the old page still waits to be deleted.
        m_page = new LanguageDetail(
            m_model, *m_open, m_problem, [this] { back(); }, [this, language = *m_open] { askToRemove(language); }, this);
        m_page->setSamples(m_samples);
        m_stack->addWidget(m_page);
    }
    // Changes nothing on a page just made with the same text; a page that stays open gets the
    // latest message this way.
    m_page->setProblem(m_problem);
    m_stack->setCurrentWidget(m_page);
}

void LanguageSettings::closePage()
{
    if (!m_page)
        return;
    // The page may be the one whose back button is being handled: it goes once that is over.
    m_stack->removeWidget(m_page);
    m_page->hide();
    m_page->deleteLater();
    // Cleared at once and not at the deletion, so showPage() can make the next page in the same
    // refresh.
    m_page = nullptr;
}

void LanguageSettings::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // What a refusal said belongs to that visit: the pane shown again starts without it.
    if (!event->spontaneous() && m_problem) {
        // A spontaneous hide comes from the window system, as when the window is minimised; the
        // visit goes on then and the message stays.
        m_problem.reset();
        m_refresh->schedule();
    }
}

void LanguageSettings::refresh()
{
    // Comes before m_open: without any package the starting notice replaces even an open page.
    // m_open is left set, so the same language gets a fresh page once packages are there.
    if (m_model->engine()->packages().isEmpty()) {
        m_stack->setCurrentWidget(m_starting);
        closePage();
    } else if (m_open) {
        showPage();
    } else {
        // The list is filled before it is shown, and the page is closed only after the stack has
        // moved to the list, since removing the current widget would make the stack pick another
        // one itself.
        refreshList();
        m_stack->setCurrentWidget(m_list);
        closePage();
    }
    // Done last, so that rows and pages made just above are included. The search covers the whole
    // widget tree, so the button in the list and the one on the open page both follow a running
    // removal.
    for (LanguageAction *action : findChildren<LanguageAction *>())
        action->setRemoving(m_removals->busy(action->language().id()));
}
