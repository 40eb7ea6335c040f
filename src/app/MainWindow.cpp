#include "app/MainWindow.h"

#include "app/RootView.h"

#include <QVBoxLayout>

MainWindow::MainWindow(AppModel &model, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_root(new RootView(model, this))
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vorlune"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    setMinimumSize(760, 560);
    resize(1100, 780);
}

void MainWindow::bringForward()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
