#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;

// The word-wrapped sentence under a pairing code, whose figures change every second. The pane
// lays it out by the sentence's widest form (every digit as wide as the font's widest), so a new
// second repaints only this text and never asks the pane for a new layout.
class CountdownNote final : public QWidget {
    Q_OBJECT
public:
    explicit CountdownNote(QWidget *parent = nullptr);

    void setText(const QString &text);
    QLabel *label() const { return m_label; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString measureOf(const QString &text) const;

    QLabel *m_label;
    QChar m_widestDigit;
    QString m_measure;
    mutable QHash<int, int> m_heights;
};
