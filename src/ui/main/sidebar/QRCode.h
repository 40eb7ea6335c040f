#pragma once

#include <QImage>
#include <QString>

// QR codes for the listener link.
namespace QRCode {
// The text's UTF-8 bytes as a QR code with error correction M, one pixel per module and no
// quiet zone; a null image when the text cannot be encoded.
QImage image(const QString &text);
}
