#include "app/SettingsWindow.h"

#include "app/PlaceholderView.h"
#include "core/AppModel.h"

#include <QShowEvent>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppModel &model, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_model(model)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setView(new PlaceholderView(QStringLiteral("Settings")));
}

void SettingsWindow::setView(QWidget *view)
{
    delete m_view;
    m_view = view;
    layout()->addWidget(view);
}

void SettingsWindow::open()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void SettingsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar is not opened anew.
    if (!event->spontaneous())
        m_model.refreshBilling();
}
