#pragma once

#include <QLabel>

#include <optional>

// A one-line plain-text label that gives up width before anything else in its row: it asks for
// its whole text but can shrink to nothing, and then ends its text with "…". Its size comes from
// the font's metrics alone, so a long text costs one measurement, also when it is selectable.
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
    int lineHeight() const;
    int fullWidth() const;

    QString m_full;
    mutable std::optional<int> m_fullWidth;
    int m_elidedWidth = -1;
};
