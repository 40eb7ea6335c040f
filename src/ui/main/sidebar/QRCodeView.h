#pragma once

#include <QImage>
#include <QWidget>

// The QR code of a link as the listeners card shows it: 110 px square, modules kept sharp,
// inset 6 px on a white rounded square. Hidden when the link cannot be encoded.
class QRCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QRCodeView(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The code as encoded, one pixel per module; null when there is none.
    QImage code() const { return m_code; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QImage m_code;
};
