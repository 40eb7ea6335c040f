/*
 * Shows one glossary pair as two editable fields and reports typing and removal as signals with
 * the pair's id, leaving the stored pairs to the receiver.
 */
#include "ui/settings/glossary/GlossaryRow.h"

#include "ui/kit/OneLineField.h"
#include "ui/kit/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// The title is both placeholder and accessible name, so the field keeps a name for screen readers
// once text hides the placeholder.
QLineEdit *field(QWidget *parent, const QString &name, const QString &title, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(title);
    edit->setAccessibleName(title);
    OneLineField::apply(edit);
    return edit;
}
}

GlossaryRow::GlossaryRow(const GlossaryDocument::Pair &pair, const QString &languageName, QWidget *parent)
    : QWidget(parent)
    , m_id(pair.id)
    , m_en(field(this, QStringLiteral("en"), QStringLiteral("English"), pair.en))
    , m_to(field(this, QStringLiteral("to"), languageName, pair.to))
{
    setObjectName(QStringLiteral("row:") + pair.id.toString(QUuid::WithoutBraces));

    auto *arrow = new QLabel(this);
    arrow->setPixmap(Symbol::pixmap(QStringLiteral("arrow.right"), ColorRole::Secondary, 14, devicePixelRatioF()));
    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setAutoRaise(true);
    remove->setIcon(Symbol::icon(QStringLiteral("minus.circle"), ColorRole::Secondary, 16));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    // Equal stretch on both fields shares the spare width evenly between them.
    row->addWidget(m_en, 1);
    row->addWidget(arrow);
    row->addWidget(m_to, 1);
    row->addWidget(remove);

    // Every row has the button: it is named by the row's English.
    const auto nameRemove = [this, remove] {
        remove->setAccessibleName(m_en->text().trimmed().isEmpty() ? QStringLiteral("Remove this translation")
                                                                   : QStringLiteral("Remove ") + m_en->text().trimmed());
    };
    nameRemove();
    // Sends both texts whichever field changed, untrimmed, as typed.
    const auto report = [this, nameRemove] {
        nameRemove();
        Q_EMIT edited(m_id, m_en->text(), m_to->text());
    };
    // textEdited is not emitted by setText(), so filling a field from code reports nothing.
    connect(m_en, &QLineEdit::textEdited, this, report);
    connect(m_to, &QLineEdit::textEdited, this, report);
    // The row only asks to be removed; it does not hide or delete itself.
    connect(remove, &QToolButton::clicked, this, [this] { Q_EMIT removeClicked(m_id); });
}

void GlossaryRow::focusEnglish()
{
    m_en->setFocus();
}
