#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Saves a picture of a widget into the build's grabs folder, for a person to look at.
// Nothing compares these pictures.
inline void saveGrab(QWidget *widget, const QString &name)
{
    const QString folder = QStringLiteral(VORLUNE_GRAB_DIR);
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
