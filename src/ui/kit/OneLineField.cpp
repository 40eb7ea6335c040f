#include "ui/kit/OneLineField.h"

#include <QLineEdit>

QString OneLineField::oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

void OneLineField::apply(QLineEdit *field)
{
    // Connected first, so that the field's other handlers of an edit read it as one line already.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const QString shown = oneLine(text);
        if (shown == text)
            return;
        const int cursor = field->cursorPosition();
        field->setText(shown);
        field->setCursorPosition(cursor);
    });
}
