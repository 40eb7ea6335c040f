/*
 * Checks a grid layout that fits as many equal columns as the width allows and centres each row on
 * its own width. The column arithmetic is tested first on a bare layout. Most placement tests then
 * build tiles on a host widget that isn't shown, set the geometry by hand and read back where each
 * tile landed. The last test shows a real window, where a parent layout has to pass the width down
 * and take the height from it.
 */
#include "TestEnvironment.h"
#include "WidgetGrab.h"

#include "ui/kit/CenteredGrid.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

namespace {
// A tile of a fixed height that takes any width.
QWidget *tile(QWidget *parent, int height, const QString &name)
{
    auto *w = new QLabel(name, parent);
    w->setFrameShape(QFrame::Box);
    w->setAlignment(Qt::AlignCenter);
    w->setFixedHeight(height);
    w->setMinimumWidth(0);
    // Ignored makes the label's text irrelevant to the width, so the grid alone decides how wide a
    // tile is.
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return w;
}

// The layout and the tiles are children of host, so they are deleted with it. host is declared
// first because the constructor passes its address to the layout.
struct Grid {
    QWidget host;
    CenteredGrid *layout;
    QList<QWidget *> tiles;

    Grid(double minWidth, double spacing, const QList<int> &heights)
        : layout(new CenteredGrid(minWidth, spacing, &host))
    {
        for (int i = 0; i < heights.size(); ++i) {
            tiles.append(tile(&host, heights.at(i), QString::number(i + 1)));
            layout->addWidget(tiles.last());
        }
    }
    void place(int width)
    {
        // The host gets the height the layout asks for at this width, so rows are not squeezed or
        // stretched by a wrong height.
        host.resize(width, layout->heightForWidth(width));
        layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width)));
    }
};
}

class TestCenteredGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A count of n columns needs n * minWidth + (n - 1) * spacing. With 128 and 8 three columns
    // need 400 and two need 264, so the rows sit on these limits and one pixel below them. Width
    // left over is shared among the cells.
    void columns_data()
    {
        QTest::addColumn<double>("minWidth");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("cols");
        QTest::addColumn<double>("cell");
        QTest::newRow("natural width") << 128.0 << 8.0 << 400.0 << 3 << 128.0;
        QTest::newRow("420") << 128.0 << 8.0 << 420.0 << 3 << (420.0 - 16) / 3;
        // One pixel short of three columns: two cells share 399 - 8 = 391, 195.5 each.
        QTest::newRow("399") << 128.0 << 8.0 << 399.0 << 2 << 195.5;
        QTest::newRow("263") << 128.0 << 8.0 << 263.0 << 1 << 263.0;
        QTest::newRow("264") << 128.0 << 8.0 << 264.0 << 2 << 128.0;
        // A cell does not shrink below the minimum, even when the width is smaller.
        QTest::newRow("100 raises the cell") << 128.0 << 8.0 << 100.0 << 1 << 128.0;
        QTest::newRow("compact 298") << 92.0 << 6.0 << 298.0 << 3 << (298.0 - 12) / 3;
        QTest::newRow("zero") << 128.0 << 8.0 << 0.0 << 1 << 128.0;
        QTest::newRow("infinite counts as natural") << 128.0 << 8.0 << double(INFINITY) << 3 << 128.0;
        QTest::newRow("not a number counts as natural") << 128.0 << 8.0 << std::nan("") << 3 << 128.0;
    }
    void columns()
    {
        QFETCH(double, minWidth);
        QFETCH(double, spacing);
        QFETCH(double, width);
        QFETCH(int, cols);
        QFETCH(double, cell);
        CenteredGrid grid(minWidth, spacing);
        const CenteredGrid::Columns result = grid.columns(width);
        QCOMPARE(result.count, cols);
        // Cells are fractional, as in 404 / 3, so they are compared with a small tolerance.
        QVERIFY2(std::abs(result.cell - cell) < 1e-9, qPrintable(QString::number(result.cell)));
    }

    void asksForThreeCellsWithoutAWidth()
    {
        Grid grid(128, 8, {30, 30, 30, 30});
        // The natural width is three cells and two gaps, 3 * 128 + 2 * 8 = 400, which puts the
        // fourth tile on a second row.
        QCOMPARE(grid.layout->sizeHint(), QSize(400, 30 + 8 + 30));
        QCOMPARE(grid.layout->minimumSize().width(), 0);
        QVERIFY(grid.layout->hasHeightForWidth());
    }

    void placesRowsCentredLastRowToo()
    {
        Grid grid(128, 8, {40, 40, 40, 40, 40, 40, 40});
        grid.place(420);
        const double cell = (420.0 - 16) / 3;
        const QList<int> rowOf = {0, 0, 0, 1, 1, 1, 2};
        for (int i = 0; i < 6; ++i) {
            const QRect g = grid.tiles.at(i)->geometry();
            // Each row starts 48 below the one before, a tile of 40 and a gap of 8.
            QCOMPARE(g.y(), rowOf.at(i) * 48);
            // Positions are rounded from the exact offset, not summed from rounded widths: the
            // cell is 134.67, so the columns start at 0, 143 (142.67) and 285 (285.33).
            QCOMPARE(g.x(), int(std::lround((i % 3) * (cell + 8))));
            QVERIFY(std::abs(g.width() - cell) <= 1);
        }
        // The seventh tile is alone on its row, centred rather than at the left edge.
        const QRect last = grid.tiles.at(6)->geometry();
        QCOMPARE(last.y(), 96);
        QCOMPARE(last.x(), int(std::lround((420 - cell) / 2)));
        QCOMPARE(grid.layout->heightForWidth(420), 3 * 40 + 2 * 8);
        saveGrab(&grid.host, QStringLiteral("centered-grid-420"));
    }

    void shortRowsAreCentredOnTheirOwnWidth()
    {
        Grid grid(128, 8, {40, 40, 40, 40, 40});
        grid.place(400);
        // Second row: two cells of 128 and one gap, centred in 400: starts at (400 - 264) / 2.
        QCOMPARE(grid.tiles.at(3)->geometry().x(), 68);
        // The next cell is one cell and one gap further on, 128 + 8 = 136.
        QCOMPARE(grid.tiles.at(4)->geometry().x(), 68 + 136);
    }

    void aRowIsAsTallAsItsTallestTile()
    {
        Grid grid(92, 6, {20, 34, 20, 20, 20});
        // The first tile takes the height it is offered; the others keep their fixed height.
        grid.tiles.at(0)->setMaximumHeight(QWIDGETSIZE_MAX);
        grid.tiles.at(0)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid.place(298);
        // The cell is (298 - 12) / 3 = 95.33, so 95 pixels wide, and the row takes its 34 from the
        // second tile.
        QCOMPARE(grid.tiles.at(0)->geometry(), QRect(0, 0, 95, 34));
        QCOMPARE(grid.tiles.at(2)->geometry().height(), 20);
        QCOMPARE(grid.tiles.at(3)->geometry().y(), 34 + 6);
        QCOMPARE(grid.tiles.at(3)->geometry().height(), 20);
        // At 298 the five tiles make two rows. At 190, exactly 2 * 92 + 6, they make three.
        QCOMPARE(grid.layout->heightForWidth(298), 34 + 6 + 20);
        // Fewer columns, more rows: the height follows the width.
        QCOMPARE(grid.layout->heightForWidth(190), 34 + 6 + 20 + 6 + 20);
    }

    void heightForWidthAsksTheTilesAtTheCellWidth()
    {
        QWidget host;
        auto *layout = new CenteredGrid(128, 8, &host);
        auto *wrapping = new QLabel(QStringLiteral("a long line of words that wraps when the cell is narrow"), &host);
        wrapping->setWordWrap(true);
        layout->addWidget(wrapping);
        // One column in both: the cell is the whole width.
        const int narrow = layout->heightForWidth(130);
        // 263 is the widest single column, since two need 264.
        const int wide = layout->heightForWidth(263);
        QCOMPARE(narrow, wrapping->heightForWidth(130));
        QCOMPARE(wide, wrapping->heightForWidth(263));
        QVERIFY(narrow > wide);
    }

    void aNarrowSpaceOverflowsBothEdges()
    {
        Grid grid(128, 8, {30, 30});
        grid.place(100);
        // The cell stays 128 in a width of 100, so it starts at (100 - 128) / 2 = -14 and sticks
        // out by 14 on each side.
        QCOMPARE(grid.tiles.at(0)->geometry(), QRect(-14, 0, 128, 30));
        QCOMPARE(grid.tiles.at(1)->geometry(), QRect(-14, 38, 128, 30));
    }

    void hiddenTilesTakeNoPlace()
    {
        Grid grid(128, 8, {30, 30, 30, 30});
        grid.tiles.at(1)->hide();
        grid.place(400);
        // Three visible tiles fit one row at 400, and the third tile moves up into the second
        // column at 128 + 8 = 136.
        QCOMPARE(grid.layout->heightForWidth(400), 30);
        QCOMPARE(grid.tiles.at(2)->geometry().x(), 136);
    }

    void emptyGridHasNoHeight()
    {
        CenteredGrid grid(128, 8);
        QCOMPARE(grid.heightForWidth(400), 0);
        QCOMPARE(grid.sizeHint().height(), 0);
    }

    void followsTheWidgetsWidthInsideALayout()
    {
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *inner = new QWidget(&window);
        auto *layout = new CenteredGrid(92, 6, inner);
        QList<QWidget *> tiles;
        for (int i = 0; i < 4; ++i) {
            tiles.append(tile(inner, 24, QString::number(i + 1)));
            layout->addWidget(tiles.last());
        }
        outer->addWidget(inner);
        // The stretch takes the window's spare height, so inner keeps the 54 its two rows need.
        outer->addStretch();
        window.resize(298, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Retried because the geometry may settle only after the window is exposed. The second row
        // starts at 24 + 6 = 30.
        QTRY_COMPARE(tiles.at(3)->geometry().y(), 30);
        QCOMPARE(inner->height(), 24 + 6 + 24);
        // The lone fourth tile is centred: (298 - 95.33) / 2 = 101.33, rounded to 101.
        QCOMPARE(tiles.at(3)->geometry().x(), int(std::lround((298 - (298.0 - 12) / 3) / 2)));
        saveGrab(&window, QStringLiteral("centered-grid-compact-298"));
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestCenteredGrid)
#include "tst_centeredgrid.moc"
