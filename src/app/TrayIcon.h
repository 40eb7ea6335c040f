#pragma once

#include <QString>
#include <QSystemTrayIcon>

class AppModel;

// The console's icon in the desktop's tray: a waveform circle, filled while a meeting is
// translated. A click opens its menu like a right-click does.
class TrayIcon final : public QSystemTrayIcon {
    Q_OBJECT
public:
    TrayIcon(AppModel &model, QMenu *menu, QObject *parent = nullptr);

    // The symbol shown now.
    QString symbol() const { return m_symbol; }
    static QString symbol(bool meetingRuns);

private:
    void refresh();

    AppModel &m_model;
    QMenu *m_menu;
    QString m_symbol;
};
