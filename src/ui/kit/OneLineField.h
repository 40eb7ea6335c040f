#pragma once

class QLineEdit;
class QString;

// A text field whose text is kept as one line: a line break typed or pasted into it (which the
// field would show as a space, and store as a break) becomes the space it shows, so what the field
// shows is what is saved.
namespace OneLineField {
// Before anything else is connected to the field's textEdited.
void apply(QLineEdit *field);
// The text with every kind of line break as a space.
QString oneLine(QString text);
}
