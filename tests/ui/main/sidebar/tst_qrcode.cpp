/*
 * Turns links into QR codes and has the zbarimg program read them back, so a wrong encoding shows
 * as a text that differs. Two tests make this round trip through a PNG in a temporary folder, one
 * with the grabbed widget and one with the bare image scaled up on a white frame. The others look
 * directly at pixels, sizes and the hidden state. Where zbarimg is not found, the whole class is
 * skipped.
 */
#include "TestEnvironment.h"
#include "WidgetGrab.h"

#include "ui/main/sidebar/QRCode.h"
#include "ui/main/sidebar/QRCodeView.h"

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The text zbarimg reads from a picture; an empty text when it finds no code.
QString decode(const QString &file)
{
    QProcess zbar;
    // Binary: the bytes as encoded (UTF-8), not re-read in a guessed character set.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), file});
    // False after 20 seconds or when the program could not start. The empty text then fails the
    // caller's comparison instead of blocking the run.
    if (!zbar.waitForFinished(20000))
        return QString();
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    // zbarimg ends its output with a line break that is not part of the code. One is removed at
    // most, so further ones would still show as a difference.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}
}

class TestQRCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips the class's other tests too, so none of them needs its
        // own check.
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
    }

    void decodesBackToTheLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("local link") << "http://192.168.1.24:8765/listen?m=4f2a9c";
        QTest::newRow("public page") << "https://vorlune.example/c/st-marks-ward";
        QTest::newRow("long link")
            << "https://vorlune.example/c/a-congregation-with-a-rather-long-name/listen?meeting=2f8a6c1e-93b4-4b8e";
    }
    void decodesBackToTheLink()
    {
        QFETCH(QString, text);
        QRCodeView view;
        view.setText(text);
        QVERIFY(!view.isHidden());
        // The size is the same for the three rows: a longer link makes smaller modules, not a
        // larger widget.
        QCOMPARE(view.size(), QSize(122, 122));
        // The row "local link" gives the name "qrcode-local-link".
        const QString name = QStringLiteral("qrcode-")
            + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        saveGrab(&view, name);
        // Decoded as the card shows it, on its white ground.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("code.png"));
        QVERIFY(view.grab().save(file));
        QCOMPARE(decode(file), text);
    }

    void encodesLongAndNonAsciiTextExactly_data()
    {
        QTest::addColumn<QString>("text");
        // The link part has 33 characters, and 33 + 267 = 300.
        QTest::newRow("300 characters") << QStringLiteral("https://vorlune.example/listen?t=") + QString(267, QLatin1Char('7'));
        QTest::newRow("non-ASCII") << QStringLiteral("https://vorlune.example/c/gemeinde-zürich-ñandú");
    }
    void encodesLongAndNonAsciiTextExactly()
    {
        QFETCH(QString, text);
        const QImage code = QRCode::image(text);
        QVERIFY(!code.isNull());
        // Four pixels a module with the standard quiet zone of four modules.
        QImage framed(code.width() * 4 + 32, code.height() * 4 + 32, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the frame is filled first. A code of 21 modules
        // gives a picture of 21 * 4 + 32 = 116 pixels, with 16 white ones left on each side.
        framed.fill(Qt::white);
        QPainter painter(&framed);
        painter.drawImage(QRect(16, 16, code.width() * 4, code.height() * 4), code);
        painter.end();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("framed.png"));
        QVERIFY(framed.save(file));
        QCOMPARE(decode(file), text);
    }

    void oneSharpPixelPerModule()
    {
        const QImage image = QRCode::image(QStringLiteral("http://192.168.1.24:8765/listen"));
        QVERIFY(!image.isNull());
        // Versions grow by four modules from 21; no quiet zone is added.
        QCOMPARE(image.width(), image.height());
        // A width of 25 passes, as (25 - 21) % 4 is 0, while 23 would leave 2. The upper bound
        // below is 21 + 39 * 4 = 177.
        QCOMPARE((image.width() - 21) % 4, 0);
        QVERIFY(image.width() >= 21 && image.width() <= 177);
        // The finder pattern's corner: dark at the very edge.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
        // The light ring lies one module inside the dark edge. At two pixels a module this pixel
        // would still be dark.
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Smoothing or scaling would leave greys at the module edges, so both colours are
                // compared exactly.
                QVERIFY(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255));
            }
        }
    }

    void sameTextSameCodeLongerTextDenserCode()
    {
        const QString shortLink = QStringLiteral("https://vorlune.example/c/x");
        QCOMPARE(QRCode::image(shortLink), QRCode::image(shortLink));
        const QImage longer = QRCode::image(shortLink + QString(200, QLatin1Char('y')));
        QVERIFY(longer.width() > QRCode::image(shortLink).width());
    }

    void nothingToShowWithoutACode()
    {
        QRCodeView view;
        QVERIFY(view.isHidden());
        view.setText(QStringLiteral("https://vorlune.example/c/x"));
        QVERIFY(!view.isHidden());
        // Past the largest code's capacity: no image, and the view hides.
        view.setText(QString(8000, QLatin1Char('z')));
        QVERIFY(view.code().isNull());
        QVERIFY(view.isHidden());
        // The view is already hidden here; an empty text must not bring it back.
        view.setText(QString());
        QVERIFY(view.isHidden());
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestQRCode)
#include "tst_qrcode.moc"
