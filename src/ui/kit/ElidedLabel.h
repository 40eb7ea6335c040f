#pragma once

#include <QLabel>

// A one-line plain-text label that gives up width before anything else in its row: it asks for
// its whole text but can shrink to nothing, and then ends its text with "…".
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The whole text, also while a shortened one is shown.
    QString fullText() const { return m_full; }
    void setFullText(const QString &text);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_full;
};
