#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/TrayIcon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The icon as the panel shows it: drawn over the panel's colour.
QImage onPanel(const QIcon &icon, const QColor &panel)
{
    QImage image(22, 22, QImage::Format_ARGB32);
    image.fill(panel);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

// The strongest contrast any pixel of the image has against the colour.
double strongest(const QImage &image, const QColor &against)
{
    double best = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, TrayIcon::contrast(image.pixelColor(x, y), against));
    }
    return best;
}

}

// The tray icon is drawn for the panel it sits in, not in the window palette's colours.
class TestTrayIcon : public QObject {
    Q_OBJECT

    QTemporaryDir icons;

private Q_SLOTS:
    void initTestCase()
    {
        // An icon theme with the symbolic icons, and one without them.
        QVERIFY(icons.isValid());
        QImage square(16, 16, QImage::Format_ARGB32);
        square.fill(Qt::gray);
        QVERIFY(QDir().mkpath(icons.filePath(QStringLiteral("symbolic/16x16/status"))));
        for (const char *name : {"audio-input-microphone-symbolic", "media-record-symbolic"})
            QVERIFY(square.save(icons.filePath(QStringLiteral("symbolic/16x16/status/%1.png").arg(QLatin1String(name)))));
        const QByteArray index = "[Icon Theme]\nName=%1\nDirectories=16x16/status\n\n[16x16/status]\nSize=16\nType=Fixed\n";
        TestFiles::write(icons.filePath(QStringLiteral("symbolic/index.theme")), QByteArray(index).replace("%1", "symbolic"));
        TestFiles::write(icons.filePath(QStringLiteral("plain/index.theme")), QByteArray(index).replace("%1", "plain"));
        QIcon::setThemeSearchPaths({icons.path()});
    }

    void inkStandsOut_data()
    {
        QTest::addColumn<QColor>("background");
        for (const char *name : {"#000000", "#ffffff", "#303030", "#dcdcdc", "#777777", "#3465a4", "#ffcc00", "#2e3436"})
            QTest::newRow(name) << QColor(QString::fromLatin1(name));
    }
    void inkStandsOut()
    {
        QFETCH(QColor, background);
        // The contrast asked of text that must be read.
        QVERIFY2(TrayIcon::contrast(TrayIcon::inkOn(background), background) >= 4.5,
                 qPrintable(TrayIcon::inkOn(background).name()));
    }

    // Whatever the panel's colour, the drawn symbol stands out from it, in both of its shapes.
    void drawnSymbolShowsOnAnyPanel_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("panel");
        for (const bool meeting : {false, true}) {
            for (const char *panel : {"#202020", "#f2f2f2", "#3465a4", "#ffcc00"}) {
                const QString symbol = TrayIcon::symbol(meeting);
                QTest::addRow("%s on %s", qPrintable(symbol), panel) << symbol << QColor(QString::fromLatin1(panel));
            }
        }
    }
    void drawnSymbolShowsOnAnyPanel()
    {
        QFETCH(QString, symbol);
        QFETCH(QColor, panel);
        QIcon::setThemeName(QStringLiteral("plain"));
        const QIcon icon = TrayIcon::icon(symbol, TrayPanel());
        QVERIFY(icon.name().isEmpty());
        QVERIFY(strongest(onPanel(icon, panel), panel) >= 4.5);
    }

    // A tray that names the colour of its icons gets the symbol in that colour.
    void colourTheTrayNames()
    {
        const QColor named(0xff, 0xcc, 0x00);
        TrayPanel panel;
        panel.foreground = named;
        const QImage image = TrayIcon::icon(TrayIcon::symbol(true), panel).pixmap(22, 22).toImage();
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y) {
            for (int x = 0; x < image.width() && !found; ++x)
                found = image.pixelColor(x, y) == named;
        }
        QVERIFY(found);
    }

    // The theme's symbolic icon only where the host recolours it and the theme has it.
    void symbolicThemeIcon_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("recolours");
        QTest::addColumn<bool>("meeting");
        QTest::addColumn<QString>("name");
        QTest::newRow("recoloured, idle") << "symbolic" << true << false << "audio-input-microphone-symbolic";
        QTest::newRow("recoloured, meeting") << "symbolic" << true << true << "media-record-symbolic";
        QTest::newRow("drawn by the application's side") << "symbolic" << false << false << "";
        QTest::newRow("theme without them") << "plain" << true << false << "";
    }
    void symbolicThemeIcon()
    {
        QFETCH(QString, theme);
        QFETCH(bool, recolours);
        QFETCH(bool, meeting);
        QFETCH(QString, name);
        QIcon::setThemeName(theme);
        TrayPanel panel;
        panel.recoloursSymbolic = recolours;
        const QIcon icon = TrayIcon::icon(TrayIcon::symbol(meeting), panel);
        QCOMPARE(icon.name(), name);
        QVERIFY(!icon.isNull());
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
