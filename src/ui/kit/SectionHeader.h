#pragma once

#include <QString>

class QLabel;
class QWidget;

// The headers of sections, made here only, so that every settings pane and every card of the main
// window heads its sections alike.
namespace SectionHeader {
// A settings form's section header, as written, in headline type ("sectionHeader").
QLabel *form(QWidget *parent, const QString &text);
// A title in the main window's column: upper-cased, in small semibold grey letters ("cardTitle").
QLabel *card(QWidget *parent, const QString &text);
}
