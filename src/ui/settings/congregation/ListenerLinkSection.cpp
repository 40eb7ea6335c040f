/*
 * Switches between two views, the link with its "Change…" button and the editor, of which
 * refresh() shows one according to m_editing. change() opens the editor; cancel() or a successful
 * save closes it. The address itself is never kept here: the link, the editor's starting text and
 * the checks for an unchanged address read the profile's slug. Typing, profile changes and engine
 * status changes schedule a refresh, while the section's own steps call it directly.
 */
#include "ui/settings/congregation/ListenerLinkSection.h"

#include "base/AppPaths.h"
#include "base/Deployment.h"
#include "core/AppModel.h"
#include "core/Slug.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/Typography.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WidgetSync.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_viewing and m_editor have to stay declared before the widgets that take them as parent, since
// members are initialised in the header's order.
ListenerLinkSection::ListenerLinkSection(AppModel *model, QWidget *parent)
    : FormSection(
        QStringLiteral("Listener link"),
        QStringLiteral(
            "Listeners open this page or scan its QR code. After a change, the old link and printed QR codes keep working: they lead to the new one."),
        parent)
    , m_model(model)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_viewing(new QWidget(this))
    , m_link(new LinkButton(QString(), TextStyle::Body, m_viewing))
    , m_change(new QPushButton(QStringLiteral("Change…"), m_viewing))
    , m_saved(new SymbolLabel(QStringLiteral("checkmark.circle"), QStringLiteral("Saved. The old link still works."),
                              ColorRole::Secondary, TextStyle::Body, m_viewing))
    , m_editor(new QWidget(this))
    , m_prefix(new QLabel(m_editor))
    , m_slug(new QLineEdit(m_editor))
    , m_preview(new QLabel(m_editor))
    , m_save(new QPushButton(QStringLiteral("Save"), m_editor))
    , m_spinner(new ActivitySpinner(14, m_editor))
    , m_problem(new QLabel(m_editor))
    , m_saving(new ViewOperation(this))
{
    setObjectName(QStringLiteral("listenerLinkSection"));

    auto *label = new QLabel(QStringLiteral("Listener link"), m_viewing);
    m_link->setObjectName(QStringLiteral("listenerLink"));
    m_link->setMaxLines(2);
    m_change->setObjectName(QStringLiteral("changeSlug"));
    m_saved->setObjectName(QStringLiteral("slugSaved"));
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(label);
    linkRow->addStretch(1);
    linkRow->addWidget(m_link);
    linkRow->addWidget(m_change);
    auto *viewing = new QVBoxLayout(m_viewing);
    viewing->setContentsMargins(0, 0, 0, 0);
    viewing->addLayout(linkRow);
    viewing->addWidget(m_saved);

    m_prefix->setObjectName(QStringLiteral("slugPrefix"));
    m_prefix->setTextFormat(Qt::PlainText);
    ColorRoles::apply(m_prefix, ColorRole::Secondary);
    m_slug->setObjectName(QStringLiteral("slugField"));
    m_slug->setPlaceholderText(QStringLiteral("your-congregation"));
    m_slug->setAccessibleName(QStringLiteral("Listener page address"));
    m_preview->setObjectName(QStringLiteral("slugPreview"));
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setWordWrap(true);
    Typography::apply(m_preview, TextStyle::Caption);
    ColorRoles::apply(m_preview, ColorRole::Secondary);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_editor);
    cancel->setObjectName(QStringLiteral("cancelSlug"));
    m_save->setObjectName(QStringLiteral("saveSlug"));
    m_spinner->setObjectName(QStringLiteral("slugSpinner"));
    m_problem->setObjectName(QStringLiteral("slugProblem"));
    // The problem label sits in the editor, which stays open after a failed save, so the message
    // appears beside the text it is about.
    m_saving->setErrorLabel(m_problem);
    auto *field = new QHBoxLayout;
    field->setSpacing(2);
    field->addWidget(m_prefix);
    field->addWidget(m_slug, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    buttons->addWidget(m_spinner);
    buttons->addStretch(1);
    auto *editor = new QVBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->addLayout(field);
    editor->addWidget(m_preview);
    editor->addLayout(buttons);
    editor->addWidget(m_problem);

    addRow(m_viewing);
    addRow(m_editor);

    // The address is worked out at the click, so the page opened follows the profile's present
    // slug.
    connect(m_link, &LinkButton::clicked, this, [this] { QDesktopServices::openUrl(url()); });
    connect(m_change, &QPushButton::clicked, this, &ListenerLinkSection::change);
    connect(cancel, &QPushButton::clicked, this, &ListenerLinkSection::cancel);
    connect(m_save, &QPushButton::clicked, this, &ListenerLinkSection::save);
    connect(m_slug, &QLineEdit::returnPressed, this, &ListenerLinkSection::save);
    connect(m_saving, &ViewOperation::busyChanged, this, &ListenerLinkSection::refresh);
    connect(m_saving, &ViewOperation::busyChanged, this, &ListenerLinkSection::savingChanged);
    // A failure leaves the editor open with its text, ready for another try. A success closes it
    // and turns the "Saved" note on; the refresh here is needed because both flags have just
    // changed.
    connect(m_saving, &ViewOperation::finished, this, [this](const Outcome<> &outcome) {
        if (!outcome.isDone())
            return;
        m_editing = false;
        m_savedNote = true;
        refresh();
    });
    connect(m_slug, &QLineEdit::textChanged, m_refresh, &QueuedRefresh::schedule);
    connect(model, &AppModel::profileChanged, m_refresh, &QueuedRefresh::schedule);
    // A running meeting disables "Change…" and alters its tooltip, so the engine's status matters
    // to this section too.
    connect(model->engine(), &PublishedEngine::statusChanged, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

QUrl ListenerLinkSection::url() const
{
    return AppPaths::hubPage(m_model->profile().slug);
}

QString ListenerLinkSection::cleaned() const
{
    return Slug::cleaned(m_slug->text());
}

QString ListenerLinkSection::pageHost()
{
    const QString host = AppPaths::hub().host();
    return host.isEmpty() ? QString::fromLatin1(Deployment::websiteDomain) : host;
}

// Each opening starts clean: the field is set to the profile's slug, whatever an earlier cancelled
// edit left in it, and the last error is cleared.
void ListenerLinkSection::change()
{
    m_slug->setText(m_model->profile().slug);
    m_saving->showError(std::nullopt);
    // The note belongs to the previous save. It goes when a new edit begins, and cancelling that
    // edit does not bring it back.
    m_savedNote = false;
    m_editing = true;
    refresh();
    // Comes after refresh(), which makes the editor visible: a hidden field cannot take the
    // keyboard focus at once.
    m_slug->setFocus();
}

// Only closes the editor. A save already sent is not stopped, and its success still shows the
// "Saved" note.
void ListenerLinkSection::cancel()
{
    m_editing = false;
    m_saving->showError(std::nullopt);
    refresh();
}

bool ListenerLinkSection::saving() const
{
    return m_saving->busy();
}

void ListenerLinkSection::save()
{
    const QString slug = cleaned();
    // Return in the field gets here even while Save is disabled, so the conditions are tested
    // again. They match those for `savable` in refresh() and have to change together with them.
    if (slug.size() < Slug::minimumLength || slug == m_model->profile().slug)
        return;
    // Refused while a save waits for the hub: Return in the field would send the slug again
    // (and a second success would restart the engine again).
    m_saving->start([model = m_model, slug] { return model->changeSlug(slug); });
}

// Brings just the view on show up to date: the part for the link returns early, and the editor's
// widgets keep their old contents until it is opened.
void ListenerLinkSection::refresh()
{
    WidgetSync::setVisible(m_viewing, !m_editing);
    WidgetSync::setVisible(m_editor, m_editing);
    const bool meeting = m_model->meetingRunning();
    if (!m_editing) {
        // The fully encoded form turns characters that a URL cannot hold as they are into percent
        // escapes.
        m_link->setLinkText(url().toString(QUrl::FullyEncoded));
        // Equal values mean that the button is in the wrong state: enabled (true) during a meeting
        // (true), or disabled (false) without one (false). Only then is it switched.
        if (m_change->isEnabled() == meeting)
            m_change->setEnabled(!meeting);
        WidgetSync::setToolTip(m_change,
                               meeting ? QStringLiteral("Change it after the meeting.")
                                       : QStringLiteral("Choose another address for your congregation's page"));
        WidgetSync::setVisible(m_saved, m_savedNote);
        return;
    }
    const QString host = pageHost();
    WidgetSync::setText(m_prefix, host + u'/');
    const QString typed = m_slug->text();
    const QString slug = cleaned();
    // The preview is there only when cleaning alters the text. An empty field, or text already in
    // page-address form, shows none.
    WidgetSync::setVisible(m_preview, !typed.isEmpty() && slug != typed);
    WidgetSync::setText(m_preview, QStringLiteral("Becomes ") + host + u'/' + slug);
    // Judged by the cleaned text, not the typed one: text that differs from the present address
    // but cleans to it leaves Save disabled. A save in progress disables it too.
    const bool savable = slug.size() >= Slug::minimumLength && slug != m_model->profile().slug && !saving();
    if (m_save->isEnabled() != savable)
        m_save->setEnabled(savable);
    WidgetSync::setVisible(m_spinner, saving());
}
