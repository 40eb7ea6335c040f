/*
 * Builds a settings section as one vertical stack: an optional header, a framed panel and an
 * optional footer. The constructor fixes the header and footer; the addRow overloads then append
 * widgets or layouts to the panel's own layout, so rows appear in call order.
 */
#include "ui/settings/FormSection.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *caption(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps characters such as < from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
}

FormSection::FormSection(const QString &header, const QString &footer, QWidget *parent)
    : QWidget(parent)
    , m_panel(new QFrame(this))
    , m_rows(new QVBoxLayout(m_panel))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // An empty header creates no label, so the stack has no blank line or extra spacing above the
    // panel.
    if (!header.isEmpty()) {
        QLabel *title = caption(header, QStringLiteral("sectionHeader"), this);
        Typography::apply(title, TextStyle::Headline);
        stack->addWidget(title);
    }
    m_panel->setObjectName(QStringLiteral("sectionPanel"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_rows->setContentsMargins(12, 10, 12, 10);
    m_rows->setSpacing(8);
    stack->addWidget(m_panel);
    if (!footer.isEmpty()) {
        QLabel *note = caption(footer, QStringLiteral("sectionFooter"), this);
        Typography::apply(note, TextStyle::Caption);
        ColorRoles::apply(note, ColorRole::Secondary);
        stack->addWidget(note);
    }
}

void FormSection::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

void FormSection::addRow(QLayout *row)
{
    m_rows->addLayout(row);
}
