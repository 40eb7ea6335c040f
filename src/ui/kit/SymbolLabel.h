#pragma once

#include "ui/kit/ColorRole.h"
#include "ui/kit/Typography.h"

#include <QWidget>

class QLabel;

// A label with a leading symbol, both in one colour role ("Ready" with a green check mark).
// The text is always shown as plain text.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const QString &symbol, const QString &text, ColorRole role, TextStyle style = TextStyle::Body,
                QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString text() const;
    ColorRole role() const { return m_role; }

    void setSymbol(const QString &symbol);
    void setText(const QString &text);
    void setRole(ColorRole role);
    void setStyle(TextStyle style);
    // Long texts wrap instead of widening the label.
    void setWordWrap(bool on);

private:
    void drawIcon();

    QLabel *m_icon;
    QLabel *m_text;
    QString m_symbol;
    ColorRole m_role;
    TextStyle m_style;
};
