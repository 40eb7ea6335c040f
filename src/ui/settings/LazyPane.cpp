#include "ui/settings/LazyPane.h"

#include <QVBoxLayout>

LazyPane::LazyPane(std::function<QWidget *()> build, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(build))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void LazyPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_content)
        return;
    m_content = m_build();
    m_build = nullptr;
    layout()->addWidget(m_content);
    // At once rather than on the layout's queued show: the pane's own first showing (its reads)
    // belongs to this one.
    m_content->show();
}
