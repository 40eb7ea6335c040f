#include "app/TrayMenu.h"

#include "core/AppModel.h"
#include "ui/kit/QueuedRefresh.h"

namespace {
bool meetingRuns(const std::optional<EngineStatus> &status)
{
    return status && status->pipeline.running;
}

void setText(QAction *action, const QString &text)
{
    if (action->text() != text)
        action->setText(text);
}
}

TrayMenu::TrayMenu(AppModel &model, QAction *checkForUpdates, QWidget *parent)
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
    m_quit = addAction(QStringLiteral("Quit Vorlune"), this, &TrayMenu::quitRequested);
    m_quit->setObjectName(QStringLiteral("quit"));
    m_quit->setShortcut(QKeySequence::Quit);

    connect(&m_model, &AppModel::changed, m_refresh, &QueuedRefresh::schedule);
    refresh();
}

QString TrayMenu::listenerText(const std::optional<EngineStatus> &status)
{
    qint64 count = 0;
    if (status && status->engine.client && status->engine.client->listeners)
        count = status->engine.client->listeners->captions;
    return count == 1 ? QStringLiteral("1 listener") : QStringLiteral("%1 listeners").arg(count);
}

QString TrayMenu::statusLine(const std::optional<EngineStatus> &status)
{
    if (!meetingRuns(status))
        return QStringLiteral("Not translating");
    return QStringLiteral("Translating \u00b7 ") + listenerText(status);
}

void TrayMenu::refresh()
{
    const bool setupDone = m_model.profile().setupDone;
    for (QAction *action : {m_status, m_startStop, m_divider}) {
        if (action->isVisible() != setupDone)
            action->setVisible(setupDone);
    }
    const std::optional<EngineStatus> &status = m_model.engine()->status();
    setText(m_status, statusLine(status));
    const bool running = meetingRuns(status);
    setText(m_startStop, running ? QStringLiteral("Stop") : QStringLiteral("Start"));
    const bool enabled = running || m_model.canStart();
    if (m_startStop->isEnabled() != enabled)
        m_startStop->setEnabled(enabled);
}

void TrayMenu::startOrStop()
{
    // Stop from this menu asks for no confirmation, unlike the main window's.
    if (meetingRuns(m_model.engine()->status()))
        m_model.stopMeeting();
    else if (m_model.canStart())
        m_model.startMeeting();
}
