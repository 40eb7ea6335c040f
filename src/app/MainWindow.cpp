/*
 * A top-level window that holds the root view without margins. Its size constants count the
 * content alone, and setMenuBar adds the bar's height to them.
 */
#include "app/MainWindow.h"

#include "app/RootView.h"
#include "ui/kit/WindowPlacement.h"

#include <QMenuBar>
#include <QVBoxLayout>

namespace {
// The root view's sizes; a menu bar comes on top of them.
constexpr QSize minimumContent(760, 560);
constexpr QSize firstContent(1100, 780);
}

MainWindow::MainWindow(AppModel &model, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_root(new RootView(model, this))
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vorlune"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    setMinimumSize(minimumContent);
    resize(firstContent);
    WindowPlacement::apply(this);
}

void MainWindow::setMenuBar(QMenuBar *menuBar)
{
    menuBar->setParent(this);
    layout()->setMenuBar(menuBar);
    // With a bar 30 pixels high the minimum becomes 760 × 590, and a window of 1100 × 780 grows to
    // 1100 × 810.
    const QSize bar(0, menuBar->sizeHint().height());
    setMinimumSize(minimumContent + bar);
    resize(size() + bar);
}

void MainWindow::bringForward()
{
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
