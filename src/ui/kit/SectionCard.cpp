#include "ui/kit/SectionCard.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"

#include <QLabel>
#include <QVBoxLayout>

SectionCard::SectionCard(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QVBoxLayout(this))
    , m_title(new QLabel(title.toUpper(), this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(10);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setTextFormat(Qt::PlainText);
    Typography::apply(m_title, TextStyle::Caption, QFont::DemiBold);
    ColorRoles::apply(m_title, ColorRole::Secondary);
    m_stack->addWidget(m_title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString SectionCard::title() const
{
    return m_title->text();
}

void SectionCard::addWidget(QWidget *widget)
{
    m_stack->addWidget(widget);
}

void SectionCard::addLayout(QLayout *layout)
{
    m_stack->addLayout(layout);
}
