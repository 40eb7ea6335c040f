/*
 * Encodes text with libqrencode and copies the resulting modules into a two-colour image.
 */
#include "ui/main/sidebar/QRCode.h"

#include <qrencode.h>

#include <memory>

QImage QRCode::image(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return QImage();
    const int width = code->width;
    QImage image(width, width, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < width; ++y) {
        // The lowest bit of each byte tells whether the module is dark; the other bits are masked
        // off, as a mono image takes only index 0 or 1.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, code->data[y * width + x] & 1);
    }
    return image;
}
