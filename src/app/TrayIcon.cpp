/*
 * Draws the tray icon and keeps it in step with the meeting. The engine's statusChanged leads to
 * refresh(), which picks a symbol name and builds a new icon only when that name has changed.
 * icon() takes a theme icon where the panel recolours those and the theme has it; otherwise it
 * paints the symbol with a rim chosen by contrast against the ink.
 */
#include "app/TrayIcon.h"

#include "core/AppModel.h"
#include "ui/kit/Symbol.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {
constexpr int iconSize = 22;
// The panel an icon is drawn for when the tray does not say: most panels are dark.
const QColor assumedPanel(0x30, 0x30, 0x30);

// Relative luminance: each sRGB channel is made linear before weighting. The weights sum to 1, so
// black gives 0 and white 1.
double luminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// The symbol in its ink, ringed by a one-pixel rim in the rim's colour.
QPixmap rimmed(const QString &symbol, const QColor &ink, const QColor &rim, qreal ratio)
{
    const int inner = iconSize - 2;
    const QPixmap glyph = Symbol::pixmap(symbol, ink, inner, ratio);
    const QPixmap edge = Symbol::pixmap(symbol, rim, inner, ratio);
    // Allocated in device pixels, 44 × 44 at ratio 2, while the painter below works in 22 × 22
    // units.
    QPixmap pixmap(QSize(iconSize, iconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Stamps the rim-coloured copy at the eight offsets around (1, 1); the glyph then goes on top
    // at the centre, leaving the outline visible.
    for (int dx = 0; dx <= 2; ++dx) {
        for (int dy = 0; dy <= 2; ++dy) {
            if (dx != 1 || dy != 1)
                painter.drawPixmap(dx, dy, edge);
        }
    }
    painter.drawPixmap(1, 1, glyph);
    return pixmap;
}
}

TrayIcon::TrayIcon(AppModel &model, QMenu *menu, TrayPanel panel, QObject *parent)
    : QSystemTrayIcon(parent)
    , m_model(model)
    , m_menu(menu)
    , m_panel(panel)
{
    setContextMenu(menu);
    setToolTip(QStringLiteral("Vorlune"));
    connect(model.engine(), &PublishedEngine::statusChanged, this, &TrayIcon::refresh);
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == Trigger && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    refresh();
}

QString TrayIcon::symbol(bool meetingRuns)
{
    return meetingRuns ? QStringLiteral("waveform.circle.fill") : QStringLiteral("waveform.circle");
}

QString TrayIcon::themeName(const QString &symbol)
{
    return symbol.endsWith(QLatin1String(".fill")) ? QStringLiteral("media-record-symbolic")
                                                   : QStringLiteral("audio-input-microphone-symbolic");
}

double TrayIcon::contrast(const QColor &a, const QColor &b)
{
    // The 0.05 keeps the divisor above zero: white against black gives 1.05 / 0.05 = 21.
    const double one = luminance(a) + 0.05;
    const double other = luminance(b) + 0.05;
    return std::max(one, other) / std::min(one, other);
}

QColor TrayIcon::inkOn(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrast(black, background) >= contrast(white, background) ? black : white;
}

QIcon TrayIcon::icon(const QString &symbol, const TrayPanel &panel)
{
    if (panel.recoloursSymbolic && QIcon::hasThemeIcon(themeName(symbol)))
        return QIcon::fromTheme(themeName(symbol));
    // With no colour named, the assumed panel contrasts about 1.6 with black and 13 with white, so
    // the ink is white and the rim black.
    const QColor ink = panel.foreground.value_or(inkOn(assumedPanel));
    const QColor rim = inkOn(ink);
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(rimmed(symbol, ink, rim, ratio));
    return icon;
}

void TrayIcon::refresh()
{
    const QString wanted = symbol(m_model.meetingRunning());
    // m_symbol starts empty, so the constructor's call gets past this check and sets the first
    // icon.
    if (wanted == m_symbol)
        return;
    m_symbol = wanted;
    setIcon(icon(m_symbol, m_panel));
}
