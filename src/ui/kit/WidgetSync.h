#pragma once

#include <QList>
#include <QString>

class QBoxLayout;
class QLabel;
class QWidget;

// Writes to widgets only when the value differs, so a refresh that changes nothing costs no
// layout or repaint (and keeps a label's text selection). Texts are cut to
// InputLimits::readable() first, so that no outside text is ever too long to lay out.
namespace WidgetSync {
void setText(QLabel *label, const QString &text);
// The same for a one-line label whose text changes often (a clock, a figure): it keeps its size
// while new texts fit, so a new text asks for no layout; a wider one grows it once.
void setSteadyText(QLabel *label, const QString &text);
// The text is shown as it is, never as markup; a screen reader reads it as the widget's description.
void setToolTip(QWidget *widget, const QString &plainText);
void setVisible(QWidget *widget, bool visible);
// The layout holds exactly these widgets, shown, in this order (each placed anew with this
// stretch); widgets it held before and not listed are taken out and hidden, never deleted.
void setWidgets(QBoxLayout *layout, const QList<QWidget *> &widgets, int stretch = 0);
}

// A tooltip that shows the text literally: tooltips guess rich text, so text from the engine
// is escaped and marked as rich text, after being cut to InputLimits::readable(). Empty stays
// empty (no tooltip).
QString plainToolTip(const QString &text);
