#include "TestEnvironment.h"

#include "ui/kit/FormSection.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QtTest>

#include <cmath>

namespace {
// The device rows (or columns) that show the logical pixel at `at`, for an image at `scale`.
QList<int> devicePixels(int at, qreal scale)
{
    QList<int> shown;
    for (int device = int(std::ceil(at * scale)); device < int(std::ceil((at + 1) * scale)); ++device)
        shown.append(device);
    return shown;
}
}

// The outline of a settings form's panel, drawn on all four sides at the scale the test runs at
// (1, 1.5 and 2), wherever the panel sits: at 1.5x half the logical positions fall half-way into a
// device pixel.
class TestFormFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outlineDrawnOnEverySide()
    {
        QWidget window;
        window.resize(420, 700);
        // Sections one logical pixel apart from each other's offset, so that panels start both on
        // whole and on half device pixels.
        QList<QFrame *> panels;
        for (int i = 0; i < 4; ++i) {
            auto *section = new FormSection(QStringLiteral("Header"), QStringLiteral("Footer"), &window);
            section->addRow(new QLabel(QStringLiteral("A row"), section));
            section->setGeometry(10 + i, 10 + i * 160 + i, 380, 140);
            panels.append(section->findChild<QFrame *>(QStringLiteral("sectionPanel")));
            QVERIFY(panels.last());
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grab().toImage();
        const qreal scale = image.devicePixelRatio();
        QCOMPARE(scale, qApp->devicePixelRatio());
        const QRgb line = panels.first()->palette().color(QPalette::Mid).rgb();
        QVERIFY(line != window.palette().color(QPalette::Window).rgb());

        for (QFrame *panel : panels) {
            const QRect at(panel->mapTo(&window, QPoint(0, 0)), panel->size());
            QVERIFY(panel->isVisible() && at.height() > 10);
            const int middleX = int((at.left() + at.width() / 2) * scale);
            const int middleY = int((at.top() + at.height() / 2) * scale);
            const auto rowDrawn = [&](int y) {
                for (int device : devicePixels(y, scale)) {
                    if (image.pixel(middleX, device) == line)
                        return true;
                }
                return false;
            };
            const auto columnDrawn = [&](int x) {
                for (int device : devicePixels(x, scale)) {
                    if (image.pixel(device, middleY) == line)
                        return true;
                }
                return false;
            };
            const QString where = QStringLiteral("panel at %1,%2").arg(at.x()).arg(at.y());
            QVERIFY2(rowDrawn(at.top()), qPrintable(where + QStringLiteral(": top")));
            QVERIFY2(rowDrawn(at.bottom()), qPrintable(where + QStringLiteral(": bottom")));
            QVERIFY2(columnDrawn(at.left()), qPrintable(where + QStringLiteral(": left")));
            QVERIFY2(columnDrawn(at.right()), qPrintable(where + QStringLiteral(": right")));
            // Inside the outline the panel is open.
            QVERIFY2(!rowDrawn(at.top() + 2), qPrintable(where + QStringLiteral(": inside")));
        }
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestFormFrame)
#include "tst_formframe.moc"
