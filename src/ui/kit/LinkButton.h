#pragma once

#include "ui/kit/Typography.h"

#include <QAbstractButton>
#include <QStringList>

// A button that looks like a link: its text in the accent colour, no frame. A long text (a web
// address has no spaces) breaks anywhere and, past the line limit, ends with an ellipsis.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString &text, TextStyle style = TextStyle::Callout, QWidget *parent = nullptr);

    // 0 allows any number of lines.
    void setMaxLines(int lines);
    // Leading or centred lines.
    void setTextAlignment(Qt::Alignment alignment);
    // Writes only when the text differs. The text is shown as it is ('&' marks no shortcut).
    void setLinkText(const QString &text);
    QString linkText() const { return m_text; }

    // The text as it is drawn in a width: one entry per line.
    QStringList lines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
