/*
 * Turns a text into a QR image when it changes and paints that image scaled into a fixed square. A
 * failed encoding hides the widget.
 */
#include "ui/main/sidebar/QRCodeView.h"

#include "ui/main/sidebar/QRCode.h"

#include <QPainter>

namespace {
const int codeSide = 110;
const int inset = 6;
const int corner = 6;
}

QRCodeView::QRCodeView(QWidget *parent)
    : QWidget(parent)
{
    // 110 + 2 * 6 makes 122 px each way, whatever the number of modules.
    setFixedSize(sizeHint());
    setVisible(false);
}

void QRCodeView::setText(const QString &text)
{
    // An unchanged text is not encoded again, so frequent refreshes cost little.
    if (text == m_text)
        return;
    m_text = text;
    m_code = QRCode::image(text);
    setVisible(!m_code.isNull());
    update();
}

QSize QRCodeView::sizeHint() const
{
    return QSize(codeSide + 2 * inset, codeSide + 2 * inset);
}

void QRCodeView::paintEvent(QPaintEvent *)
{
    if (m_code.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()), corner, corner);
    // Nearest-neighbour scaling keeps each module a crisp square.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(inset, inset, codeSide, codeSide), m_code);
}
