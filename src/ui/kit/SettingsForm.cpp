/*
 * Builds a vertically scrolling column whose layout ends in a stretch, which takes up the spare
 * height so that the sections stay at the top.
 */
#include "ui/kit/SettingsForm.h"

#include "ui/kit/SteadyScrollArea.h"

#include <QVBoxLayout>

SettingsForm::SettingsForm(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new SteadyScrollArea(this);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    m_stack = new QVBoxLayout(content);
    m_stack->setContentsMargins(20, 20, 20, 20);
    m_stack->setSpacing(18);
    m_stack->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

void SettingsForm::add(QWidget *widget)
{
    // Index count - 1 is just before the stretch: with two sections the count is 3, so the third
    // goes in at 2.
    m_stack->insertWidget(m_stack->count() - 1, widget);
}
