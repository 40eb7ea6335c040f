/*
 * Writes a widget's picture as a PNG under the given name, creating the folder first.
 */
#include "WidgetGrab.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

void saveGrab(QWidget *widget, const QString &name)
{
    const QString folder = QStringLiteral(VORLUNE_GRAB_DIR);
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
