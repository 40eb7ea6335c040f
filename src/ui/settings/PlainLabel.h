#pragma once

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"

class QLabel;
class QWidget;

// A label of a settings pane that shows its text literally, named for tests, in a style and colour.
QLabel *plainLabel(const char *name, TextStyle style, ColorRole role, QWidget *parent);
