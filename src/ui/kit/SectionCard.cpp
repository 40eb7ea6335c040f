/*
 * Stacks a heading and the content appended after it in one vertical layout with no outer margins.
 */
#include "ui/kit/SectionCard.h"

#include "ui/kit/SectionHeader.h"

#include <QLabel>
#include <QVBoxLayout>

SectionCard::SectionCard(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QVBoxLayout(this))
    , m_title(SectionHeader::card(this, title))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(10);
    m_stack->addWidget(m_title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString SectionCard::title() const
{
    // Gives the upper-cased form, as the card keeps no other: "Audio" comes back as "AUDIO".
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
