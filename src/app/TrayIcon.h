#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>

#include <optional>

class AppModel;

// What the tray icon knows of the panel it sits in.
struct TrayPanel {
    // The host draws symbolic theme icons in its own colours.
    bool recoloursSymbolic = false;
    // The colour the panel asks its icons to be drawn in, where it names one.
    std::optional<QColor> foreground;
};

// The console's icon in the desktop's tray: a waveform circle, filled while a meeting is
// translated. A click opens its menu like a right-click does.
//
// It follows the panel, not the window palette: a status-notifier host recolours the theme's
// symbolic icons to suit itself, so where the icon theme has them they are used; otherwise the
// symbol is drawn in the colour the tray names, or light with a dark rim, which stands out on a
// dark panel and on a light one.
class TrayIcon final : public QSystemTrayIcon {
    Q_OBJECT
public:
    TrayIcon(AppModel &model, QMenu *menu, TrayPanel panel = TrayPanel(), QObject *parent = nullptr);

    // The symbol shown now.
    QString symbol() const { return m_symbol; }
    static QString symbol(bool meetingRuns);
    // The icon theme's symbolic icon standing for a symbol.
    static QString themeName(const QString &symbol);
    // Black or white, whichever stands out more on the background.
    static QColor inkOn(const QColor &background);
    // The contrast ratio of two colours by their relative luminance: 1 (none) to 21.
    static double contrast(const QColor &a, const QColor &b);
    // The symbol's icon for a panel.
    static QIcon icon(const QString &symbol, const TrayPanel &panel);

private:
    void refresh();

    AppModel &m_model;
    QMenu *m_menu;
    TrayPanel m_panel;
    QString m_symbol;
};
