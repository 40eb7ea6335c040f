/*
 * Builds both kinds of header label through textLine; they differ in object name, text style,
 * colour and case.
 */
#include "ui/kit/SectionHeader.h"

#include "ui/kit/TextLine.h"

#include <QLabel>

QLabel *SectionHeader::form(QWidget *parent, const QString &text)
{
    QLabel *header = textLine(parent, QStringLiteral("sectionHeader"), TextStyle::Headline, ColorRole::Primary);
    header->setText(text);
    return header;
}

QLabel *SectionHeader::card(QWidget *parent, const QString &text)
{
    QLabel *title = textLine(parent, QStringLiteral("cardTitle"), TextStyle::Caption, ColorRole::Secondary, LineWrap::OneLine);
    // Applied on top of textLine's style to add the weight, which that call does not name.
    Typography::apply(title, TextStyle::Caption, QFont::DemiBold);
    title->setText(text.toUpper());
    return title;
}
