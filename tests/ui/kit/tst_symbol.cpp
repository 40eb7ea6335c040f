/*
 * Checks symbol drawing by the pictures it really produces: a name must lead to a character the
 * icon font holds, and the pixmap must come out in the role's colour. One table of names feeds
 * both the data-driven glyph test and the sheet at the end, so a name added there reaches both.
 * The picture tests turn pixmaps into images and count pixels by alpha and colour, leaving margins
 * for antialiased edges. The test methods keep no state between them.
 */
#include "TestEnvironment.h"
#include "WidgetGrab.h"

#include "ui/kit/ColorRole.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/SymbolLabel.h"

#include <QApplication>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QRawFont>
#include <QtTest>

namespace {
// Every symbol name the windows use.
const char *const usedNames[] = {
    "antenna.radiowaves.left.and.right",
    "antenna.radiowaves.left.and.right.slash",
    "arrow.down",
    "arrow.down.circle",
    "arrow.right",
    "arrow.up.right.square",
    "building.columns",
    "character.book.closed",
    "checkmark",
    "checkmark.circle",
    "checkmark.circle.fill",
    "chevron.down",
    "chevron.left",
    "chevron.right",
    "circle",
    "creditcard",
    "envelope.circle.fill",
    "exclamationmark.circle.fill",
    "exclamationmark.triangle.fill",
    "gearshape",
    "gift",
    "globe",
    "hammer",
    "hourglass",
    "laptopcomputer",
    "largecircle.fill.circle",
    "link.circle.fill",
    "magnifyingglass",
    "mic",
    "mic.fill",
    "mic.slash.fill",
    "minus.circle",
    "person.2.fill",
    "person.fill",
    "play.fill",
    "plus",
    "sparkles",
    "speaker.wave.2",
    "stop.fill",
    "tag",
    "text.bubble",
    "waveform",
    "waveform.circle",
    "waveform.circle.fill",
    "wifi",
    "wifi.slash",
    "xmark",
    "xmark.circle.fill",
};

// How many pixels of the picture are drawn in about that colour.
int pixelsOf(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Soft edge pixels are left out by the alpha limit, and each channel may be off by at
            // most 23: a wanted red of 200 accepts 177 to 223.
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - color.red()) < 24 && std::abs(c.green() - color.green()) < 24
                && std::abs(c.blue() - color.blue()) < 24)
                ++count;
        }
    }
    return count;
}
}

class TestSymbol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theIconFontIsLoaded()
    {
        // QFontInfo reports the font Qt actually picked, so a missing icon font shows up here as
        // the family of its substitute.
        const QFontInfo info(Symbol::font(24));
        QCOMPARE(info.family(), QStringLiteral("Material Icons"));
    }

    void everyUsedNameResolves_data()
    {
        QTest::addColumn<QString>("name");
        // The name doubles as the row tag, so a failure says which symbol broke.
        for (const char *name : usedNames)
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyUsedNameResolves()
    {
        QFETCH(QString, name);
        const std::optional<char32_t> glyph = Symbol::glyph(name);
        // A failed check returns from the test here, which keeps the dereference of the optional
        // below valid.
        QVERIFY2(glyph, "no glyph for this name");
        // QRawFont asks this one font, without the fallback to other fonts that ordinary text
        // drawing has.
        const QRawFont font = QRawFont::fromFont(Symbol::font(24));
        QVERIFY2(font.supportsCharacter(*glyph), "the icon font has no such glyph");
        // Drawn in the role's colour, with a real shape (not an empty square or a hollow box).
        const QImage image = Symbol::pixmap(name, ColorRole::Red, 24).toImage();
        const int red = pixelsOf(image, ColorRoles::color(ColorRole::Red));
        QVERIFY2(red > 10, qPrintable(QStringLiteral("%1 red pixels").arg(red)));
        // No pixel may match another role's colour, so a picture drawn in several colours fails
        // even with enough red.
        QCOMPARE(pixelsOf(image, ColorRoles::color(ColorRole::Green)), 0);
    }

    // The meeting's tray icon is the idle icon filled: the same circle, the same waveform cut out of it.
    void filledWaveformIsTheOutlinedOneFilled()
    {
        const int size = 44;
        const QImage outlined = Symbol::pixmap(QStringLiteral("waveform.circle"), ColorRole::Primary, size).toImage();
        const QImage filled = Symbol::pixmap(QStringLiteral("waveform.circle.fill"), ColorRole::Primary, size).toImage();
        // Distances run from the middle of the picture to the middle of each pixel, hence the
        // added 0.5. At size 44 the centre is (22, 22); pixel (1, 21) lies about 20.5 away and
        // falls in the ring band, 20.5 to 21.5. The inside ends at 18, and the pixels between the
        // two bands are not counted.
        const QPointF centre(size / 2.0, size / 2.0);
        int ring = 0, ringFilled = 0, wave = 0, waveCut = 0, inside = 0, insideFilled = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const qreal distance = QLineF(centre, QPointF(x + 0.5, y + 0.5)).length();
                const bool drawn = outlined.pixelColor(x, y).alpha() > 200;
                const bool covered = filled.pixelColor(x, y).alpha() > 200;
                if (distance > size / 2.0 - 1.5 && distance < size / 2.0 - 0.5) {
                    ring += drawn;
                    ringFilled += drawn && covered;
                } else if (distance < size / 2.0 - 4) {
                    if (drawn) {
                        ++wave;
                        waveCut += filled.pixelColor(x, y).alpha() < 60;
                    } else if (outlined.pixelColor(x, y).alpha() == 0) {
                        ++inside;
                        insideFilled += covered;
                    }
                }
            }
        }
        // Without a minimum, an empty picture would pass the next comparison as 0 equal to 0.
        QVERIFY2(ring > size, qPrintable(QStringLiteral("%1 ring pixels").arg(ring)));
        QCOMPARE(ringFilled, ring);
        QVERIFY2(wave > 20, qPrintable(QStringLiteral("%1 waveform pixels").arg(wave)));
        // Nine tenths in whole numbers: 100 waveform pixels need at least 90 cut out, which leaves
        // room for edges that differ slightly.
        QVERIFY2(waveCut * 10 >= wave * 9, qPrintable(QStringLiteral("%1 of %2 cut out").arg(waveCut).arg(wave)));
        QVERIFY2(insideFilled * 10 >= inside * 9, qPrintable(QStringLiteral("%1 of %2 filled").arg(insideFilled).arg(inside)));
    }

    void unknownNamesDrawNothing()
    {
        QVERIFY(!Symbol::glyph(QStringLiteral("no.such.symbol")));
        // Has to come before the call that warns; the test also fails if this exact message never
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, "Symbol: no glyph for \"no.such.symbol\"");
        QVERIFY(Symbol::pixmap(QStringLiteral("no.such.symbol"), ColorRole::Red, 16).isNull());
    }

    void highDensityPixmapsKeepTheirLogicalSize()
    {
        // A ratio of 2.0 gives 16 * 2 = 32 device pixels a side, while the logical size stays 16.
        const QPixmap pixmap = Symbol::pixmap(QStringLiteral("gearshape"), ColorRole::Secondary, 16, 2.0);
        QCOMPARE(pixmap.size(), QSize(32, 32));
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(16, 16));
        const QIcon icon = Symbol::icon(QStringLiteral("gearshape"), ColorRole::Secondary, 16);
        QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
    }

    void labelsShowTheirTextLiterally()
    {
        SymbolLabel label(QStringLiteral("checkmark.circle.fill"), QStringLiteral("<b>Ready</b>"), ColorRole::Green);
        // Found by its object name, so renaming the inner label breaks this test.
        auto *text = label.findChild<QLabel *>(QStringLiteral("text"));
        QVERIFY(text);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->text(), QStringLiteral("<b>Ready</b>"));
        QCOMPARE(label.property("colorRole").toString(), QStringLiteral("green"));
        label.setRole(ColorRole::Orange);
        // The role is read from the inner label this time: a change must reach the child as well
        // as the outer widget.
        QCOMPARE(text->property("colorRole").toString(), QStringLiteral("orange"));
    }

    void sheetOfEverySymbol()
    {
        QWidget sheet;
        auto *grid = new QGridLayout(&sheet);
        const ColorRole roles[] = {ColorRole::Red, ColorRole::Orange, ColorRole::Green, ColorRole::Secondary};
        int i = 0;
        for (const char *name : usedNames) {
            auto *label = new SymbolLabel(QString::fromLatin1(name), QString::fromLatin1(name), roles[i % 4], TextStyle::Body,
                                          &sheet);
            // Three columns, with the four roles taking turns: symbol 7 lands in row 2, column 1,
            // in the secondary colour.
            grid->addWidget(label, i / 3, i % 3);
            ++i;
        }
        // The sheet is never shown, so it has to be sized to its layout before the grab.
        sheet.adjustSize();
        saveGrab(&sheet, QStringLiteral("symbols"));
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestSymbol)
#include "tst_symbol.moc"
