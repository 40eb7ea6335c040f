#pragma once

#include <QString>

class QWidget;

// Saves a picture of a widget into the build's grabs folder, for a person to look at.
// Nothing compares these pictures.
void saveGrab(QWidget *widget, const QString &name);
