/*
 * Builds the tray menu once and afterwards only edits its actions. Model changes go through
 * QueuedRefresh to refresh(), which rewrites the status line and the Start/Stop label and sets
 * what is visible and enabled. Opening the window is left to whoever listens to openRequested.
 */
#include "app/TrayMenu.h"

#include "core/AppModel.h"
#include "ui/kit/QueuedRefresh.h"

namespace {
void setText(QAction *action, const QString &text)
{
    if (action->text() != text)
        action->setText(text);
}
}

TrayMenu::TrayMenu(AppModel &model, QAction *checkForUpdates, QAction *quit, QWidget *parent)
    : QMenu(parent)
    , m_model(model)
    , m_refresh(new QueuedRefresh([this] { refresh(); }, this))
{
    setObjectName(QStringLiteral("trayMenu"));
    m_status = addAction(QString());
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setEnabled(false); // plain text
    m_startStop = addAction(QString(), this, &TrayMenu::startOrStop);
    m_startStop->setObjectName(QStringLiteral("startStop"));
    m_divider = addSeparator();
    m_open = addAction(QStringLiteral("Open Vorlune"), this, &TrayMenu::openRequested);
    m_open->setObjectName(QStringLiteral("open"));
    addAction(checkForUpdates);
    addAction(quit);

    connect(&m_model, &AppModel::changed, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

QString TrayMenu::statusLine(bool meetingRunning, qint64 listeners)
{
    if (!meetingRunning)
        return QStringLiteral("Not translating");
    // Zero takes the plural as well: 0 gives "0 listeners", 1 gives "1 listener".
    return QStringLiteral("Translating \u00b7 ")
        + (listeners == 1 ? QStringLiteral("1 listener") : QStringLiteral("%1 listeners").arg(listeners));
}

void TrayMenu::refresh()
{
    // Until set-up is done the menu offers just opening the window, the updates action and
    // quitting.
    const bool setupDone = m_model.profile().setupDone;
    for (QAction *action : {m_status, m_startStop, m_divider}) {
        if (action->isVisible() != setupDone)
            action->setVisible(setupDone);
    }
    const bool running = m_model.meetingRunning();
    setText(m_status, statusLine(running, m_model.listeners()));
    setText(m_startStop, running ? QStringLiteral("Stop") : QStringLiteral("Start"));
    // A running meeting can be stopped even when canStart() is false.
    const bool enabled = running || m_model.canStart();
    if (m_startStop->isEnabled() != enabled)
        m_startStop->setEnabled(enabled);
}

// Asks the model anew rather than going by the label, which may still await a scheduled refresh.
// With no meeting running and canStart() false, it does nothing.
void TrayMenu::startOrStop()
{
    // Stop from this menu asks for no confirmation, unlike the main window's.
    if (m_model.meetingRunning())
        m_model.stopMeeting();
    else if (m_model.canStart())
        m_model.startMeeting();
}
