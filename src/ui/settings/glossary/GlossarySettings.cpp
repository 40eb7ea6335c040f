#include "ui/settings/glossary/GlossarySettings.h"

#include "core/AppModel.h"
#include "core/OutputLanguage.h"
#include "core/glossary/Glossaries.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Confirmation.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/ViewTask.h"
#include "ui/kit/WheelGuard.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/glossary/GlossaryRow.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString english = QStringLiteral("en");

QComboBox *languagePicker(QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setObjectName(QStringLiteral("language"));
    picker->setAccessibleName(QStringLiteral("Language"));
    picker->setFixedWidth(220);
    picker->addItem(QStringLiteral("English"), english);
    picker->insertSeparator(picker->count());
    for (const OutputLanguage &language : OutputLanguage::all()) {
        if (language.available() && language.id() != english)
            picker->addItem(language.name(), language.id());
    }
    return picker;
}
}

GlossarySettings::GlossarySettings(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_picker(languagePicker(this))
    , m_statusLine(textLine(this, QStringLiteral("status"), TextStyle::Callout, ColorRole::Secondary))
    , m_save(new QPushButton(QStringLiteral("Save"), this))
    , m_saving(new ViewOperation(this))
    , m_names(new QPlainTextEdit(this))
    , m_fixed(new QWidget(this))
    , m_add(new QToolButton(m_fixed))
    , m_rowStack(nullptr)
    , m_englishHint(textLine(this, QStringLiteral("englishHint"), TextStyle::Callout, ColorRole::Secondary))
    , m_engineState(model->engine()->state())
{
    setObjectName(QStringLiteral("glossarySettings"));

    auto *pickerTitle = new QLabel(QStringLiteral("Language"), this);
    pickerTitle->setBuddy(m_picker);
    pickerTitle->setMinimumHeight(m_picker->sizeHint().height());
    m_save->setObjectName(QStringLiteral("save"));
    // A button's shortcut works only while the button is enabled.
    m_save->setShortcut(QKeySequence(QKeySequence::Save));
    // The room between the picker and Save, kept while the line is empty: a text longer than
    // that wraps onto more lines there, growing the row downwards, so that Save stays where it
    // was pressed.
    m_statusLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusLine->setMinimumHeight(m_save->sizeHint().height());
    auto *header = new QHBoxLayout;
    header->addWidget(pickerTitle, 0, Qt::AlignTop);
    header->addWidget(m_picker, 0, Qt::AlignTop);
    header->addWidget(m_statusLine, 1);
    header->addWidget(m_save, 0, Qt::AlignTop);

    QLabel *namesCaption = textLine(this, QStringLiteral("namesCaption"), TextStyle::Callout, ColorRole::Secondary);
    namesCaption->setText(
        QStringLiteral("Names of people in the congregation (one per line). Vorlune keeps them as they are."));
    m_names->setObjectName(QStringLiteral("names"));
    m_names->setAccessibleName(QStringLiteral("Names of people in the congregation"));
    Typography::apply(m_names, TextStyle::Body);
    // A rounded outline, as text areas have on the other platform.
    m_names->setStyleSheet(QStringLiteral(
        "QPlainTextEdit#names { border: 1px solid palette(mid); border-radius: 4px; background: palette(base); padding: 2px; }"));

    // The fixed translations of a language other than English.
    QLabel *fixedCaption = textLine(m_fixed, QStringLiteral("fixedCaption"), TextStyle::Callout, ColorRole::Secondary,
                                    LineWrap::OneLine);
    fixedCaption->setText(QStringLiteral("Words with a fixed translation"));
    m_add->setObjectName(QStringLiteral("addRow"));
    m_add->setAutoRaise(true);
    m_add->setIcon(Symbol::icon(QStringLiteral("plus"), ColorRole::Primary, 16));
    m_add->setAccessibleName(QStringLiteral("Add"));
    auto *fixedHeader = new QHBoxLayout;
    fixedHeader->addWidget(fixedCaption);
    fixedHeader->addStretch(1);
    fixedHeader->addWidget(m_add);
    auto *list = new QScrollArea(m_fixed);
    // Its rows take the keys: the area itself is no Tab stop, which it could not show.
    list->setFocusPolicy(Qt::ClickFocus);
    list->setObjectName(QStringLiteral("rows"));
    list->setFrameShape(QFrame::StyledPanel);
    list->setWidgetResizable(true);
    auto *rows = new QWidget(list);
    m_rowStack = new QVBoxLayout(rows);
    m_rowStack->setContentsMargins(0, 4, 0, 4);
    m_rowStack->setSpacing(2);
    m_rowStack->addStretch(1);
    list->setWidget(rows);
    auto *fixed = new QVBoxLayout(m_fixed);
    fixed->setContentsMargins(0, 0, 0, 0);
    fixed->setSpacing(12);
    fixed->addLayout(fixedHeader);
    fixed->addWidget(list, 1);

    m_englishHint->setText(
        QStringLiteral("Fixed translations into English come from each spoken language's list: choose that language above."));

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    stack->addLayout(header);
    stack->addWidget(namesCaption);
    stack->addWidget(m_names);
    stack->addWidget(m_fixed, 1);
    stack->addWidget(m_englishHint);
    stack->addStretch(0);

    WheelGuard::apply(m_picker);
    connect(m_picker, &QComboBox::activated, this, [this](int index) { selectLanguage(m_picker->itemData(index).toString()); });
    connect(m_save, &QPushButton::clicked, this, &GlossarySettings::save);
    connect(m_saving, &ViewOperation::busyChanged, this, &GlossarySettings::refresh);
    // The outcome of a save is told on the status line, with the reads' outcomes, while its
    // language is shown; what failed is unsaved again.
    connect(m_saving, &ViewOperation::finished, this, [this](const Outcome<> &outcome) {
        if (!outcome.problem() || m_savingLang != m_lang || !holding())
            return;
        m_status = outcome.problem()->text;
        m_dirty = true;
        refresh();
    });
    connect(m_names, &QPlainTextEdit::textChanged, this, &GlossarySettings::edited);
    connect(m_add, &QToolButton::clicked, this, &GlossarySettings::addPair);
    connect(model->engine(), &PublishedEngine::stateChanged, this, &GlossarySettings::engineStateChanged);
    refresh();
}

bool GlossarySettings::holding() const
{
    return m_held && m_held->lang == m_lang;
}

void GlossarySettings::selectLanguage(const QString &code)
{
    if (code == m_lang) {
        // Choosing the language again reads it again when its document is missing.
        if (!holding())
            load();
        return;
    }
    if (holding() && m_dirty) {
        confirmSwitch(code);
        return;
    }
    switchTo(code);
}

void GlossarySettings::confirmSwitch(const QString &code)
{
    // The picker shows the language edited until the operator agrees.
    refresh();
    if (m_switchQuestion)
        return;
    auto *question = new Confirmation(QStringLiteral("Vorlune"),
                                      QStringLiteral("Discard the changes to the ") + OutputLanguage::name(m_lang)
                                          + QStringLiteral(" glossary?"),
                                      QStringLiteral("Discard changes"), Confirmation::Kind::Destructive, this);
    question->setObjectName(QStringLiteral("discardQuestion"));
    question->setInformativeText(QStringLiteral("They are not saved. Save them first to keep them."));
    connect(question, &Confirmation::confirmed, this, [this, code, edited = m_lang] {
        if (m_lang != edited)
            return;
        m_model->glossaries()->discard(edited);
        switchTo(code);
    });
    m_switchQuestion = question;
    question->open();
}

void GlossarySettings::switchTo(const QString &code)
{
    m_lang = code;
    m_model->glossaries()->languageChanged();
    clearWorkingCopy();
    if (const std::optional<Glossaries::Save> save = m_model->glossaries()->lastSave(code))
        showSave(*save);
    else
        load();
    refresh();
}

// The document a save of the language posts, built on the one read before: while the save runs
// it is what the engine will hold; after it failed it holds the operator's unsaved edits.
void GlossarySettings::showSave(const Glossaries::Save &save)
{
    apply(save.document);
    m_held->raw = save.base;
    m_dirty = !save.running;
    if (save.problem)
        m_status = save.problem->text;
}

void GlossarySettings::clearWorkingCopy()
{
    m_held.reset();
    m_pairs.clear();
    showRows();
    {
        const QSignalBlocker blocker(m_names);
        m_names->clear();
    }
    m_namesEditable = true;
    m_termsEditable = true;
    m_status.reset();
    m_dirty = false;
}

void GlossarySettings::load()
{
    ViewTask::start(
        this, [glossaries = m_model->glossaries(), lang = m_lang] { return glossaries->read(lang); },
        [this](const Outcome<QJsonObject> &outcome) {
            // Unsaved edits stay: the pane shown again reads afresh only a working copy the
            // operator has not touched.
            if (outcome.isDone() && !(holding() && m_dirty))
                apply(outcome.value());
            else if (!outcome.isDone())
                m_status = outcome.problem()->text;
            refresh();
        });
}

void GlossarySettings::apply(const QJsonObject &document)
{
    const GlossaryDocument::Contents contents = GlossaryDocument::read(document, m_lang);
    m_held = Held{m_lang, document};
    m_pairs = contents.pairs;
    m_namesEditable = contents.namesEditable;
    m_termsEditable = contents.termsEditable;
    showRows();
    {
        // Replacing the text is no edit of the operator's.
        const QSignalBlocker blocker(m_names);
        m_names->setPlainText(contents.names);
    }
    m_status.reset();
    m_dirty = false;
}

void GlossarySettings::save()
{
    if (!holding() || !m_dirty || m_saving->busy())
        return;
    const QJsonObject base = m_held->raw;
    const QJsonObject document = GlossaryDocument::build(base, m_lang, namesText(), m_pairs);
    m_savingLang = m_lang;
    // The edits are the save's now; those made while it runs are unsaved.
    m_dirty = false;
    m_saving->start(
        [glossaries = m_model->glossaries(), lang = m_lang, base, document] { return glossaries->save(lang, base, document); },
        [this, lang = m_lang, document] {
            // Landed while another language is shown: that one has nothing to do with it.
            if (m_lang != lang || !holding())
                return;
            m_held->raw = document;
            m_status = QStringLiteral("Saved");
            refresh();
        });
}

QString GlossarySettings::namesText() const
{
    // toPlainText() would turn a no-break space into a space: the names go back as the engine gave
    // them or the operator typed them. A line separator shows as a line break, so it parts two
    // names as a line feed does: what the editor shows is what is saved.
    return m_names->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

void GlossarySettings::showRows()
{
    QList<QUuid> ids;
    for (const Pair &pair : std::as_const(m_pairs))
        ids.append(pair.id);
    const QList<GlossaryRow *> rows = m_rows.reconcile(ids);
    // Placed before the stretch that keeps the rows at the top.
    WidgetSync::setWidgets(m_rowStack, {rows.cbegin(), rows.cend()});
}

GlossaryRow *GlossarySettings::makeRow(const QUuid &id)
{
    const auto pair = std::find_if(m_pairs.cbegin(), m_pairs.cend(), [&id](const Pair &each) { return each.id == id; });
    auto *row = new GlossaryRow(*pair, OutputLanguage::name(m_lang));
    connect(row, &GlossaryRow::edited, this, &GlossarySettings::editPair);
    connect(row, &GlossaryRow::removeClicked, this, &GlossarySettings::removePair);
    return row;
}

void GlossarySettings::addPair()
{
    if (!holding() || !m_termsEditable)
        return;
    const Pair pair{QUuid::createUuid(), QString(), QString(), GlossaryDocument::lists().first()};
    m_pairs.append(pair);
    showRows();
    m_rows.find(pair.id)->focusEnglish();
    edited();
}

void GlossarySettings::removePair(const QUuid &id)
{
    m_pairs.removeIf([&id](const Pair &pair) { return pair.id == id; });
    // Its row goes later: its own button's click is still being handled.
    showRows();
    edited();
}

void GlossarySettings::editPair(const QUuid &id, const QString &en, const QString &to)
{
    for (Pair &pair : m_pairs) {
        if (pair.id == id) {
            pair.en = en;
            pair.to = to;
        }
    }
    edited();
}

void GlossarySettings::edited()
{
    m_dirty = true;
    refresh();
}

void GlossarySettings::engineStateChanged()
{
    const PublishedEngine::State state = m_model->engine()->state();
    if (state == m_engineState)
        return;
    m_engineState = state;
    // A hidden pane reads the glossary when it is next shown.
    if (!holding() && isVisible())
        load();
}

void GlossarySettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again (its tab chosen, the window opened): the glossary is read afresh.
    if (!event->spontaneous())
        load();
}

void GlossarySettings::refresh()
{
    const bool held = holding();
    const bool isEnglish = m_lang == english;

    const int index = m_picker->findData(m_lang);
    if (m_picker->currentIndex() != index) {
        const QSignalBlocker blocker(m_picker);
        m_picker->setCurrentIndex(index);
    }
    WidgetSync::setText(m_statusLine, m_status.value_or(QString()));
    m_save->setEnabled(held && m_dirty && !m_saving->busy());

    m_names->setEnabled(held && m_namesEditable);
    m_names->setFixedHeight(isEnglish ? 200 : 90);
    WidgetSync::setToolTip(m_names,
                           held && !m_namesEditable ? QStringLiteral(
                               "The engine keeps these names in a form Vorlune cannot edit; they are saved as they are.")
                                                    : QString());
    WidgetSync::setVisible(m_fixed, !isEnglish);
    WidgetSync::setVisible(m_englishHint, isEnglish);
    m_add->setEnabled(held && m_termsEditable);
    WidgetSync::setToolTip(m_add,
                           held && !m_termsEditable ? QStringLiteral(
                               "The engine keeps this list in a form Vorlune cannot edit; it is saved as it is.")
                                                    : QString());
    for (const Pair &pair : std::as_const(m_pairs))
        m_rows.find(pair.id)->setEnabled(held);
}
