/*
 * Checks the kit's widgets and helpers one at a time: their texts, colours, sizes, repaints and
 * layout requests. A typical test builds a widget on the stack, drives it through its setters and
 * reads the outcome from child labels found by object name, from geometry or from a grabbed
 * picture. Tests that count events first show the window and let it settle, then install an
 * EventCount, so that the count covers just the change under test. They run the event loop before
 * reading the count, since Qt posts layout requests and repaints for later. The tests share the
 * application style, set once before the first of them.
 */
#include "TestEnvironment.h"
#include "WholeText.h"
#include "WidgetGrab.h"

#include "ui/kit/Banner.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Confirmation.h"
#include "ui/kit/ConsoleStyle.h"
#include "ui/kit/FlagImage.h"
#include "ui/kit/KeyedRows.h"
#include "ui/kit/LevelMeter.h"
#include "ui/kit/SectionCard.h"
#include "ui/kit/SteadyColumn.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QtTest>

#include <cmath>

namespace {
// Tags, an image and an entity in one string: a label that took it for rich text would not draw it
// as typed.
const QString markup = QStringLiteral("<b>Bold</b> <img src=\"/usr/share/pixmaps/debian-logo.png\"> &amp; <i>more</i>");

// Searches the whole tree below parent, for a QLabel unless told otherwise. The names used in the
// tests must match the object names the widgets set, because findChild gives null when nothing
// fits both type and name.
template <typename T = QLabel>
T *child(QWidget *parent, const QString &name)
{
    return parent->findChild<T *>(name);
}

// Counts the events of one type a widget receives.
class EventCount : public QObject {
public:
    // The filter sits on the watched widget itself, so events sent to its children are not
    // counted. Declare the counter after the widget: it is then destroyed first, and Qt drops the
    // filter with it.
    EventCount(QWidget *watched, QEvent::Type type)
        : m_type(type)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    // Runs before the widget handles the event. The comparison adds 1 or 0; returning false passes
    // the event on, where true would swallow the paint or layout request.
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
};
}

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table for the slot of the same name, which then runs once for each row; QFETCH reads the columns
// by name, so variable and column names must agree.
class TestKitWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. With one fixed style the size checks do not depend on the style
    // of the desktop they run on. The application takes ownership of the style.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void cardTitleIsUpperCased()
    {
        SectionCard card(QStringLiteral("Listeners"));
        auto *body = new QLabel(QStringLiteral("Public: anyone with the link can listen, from anywhere."));
        card.addWidget(body);
        // The label's stored text is upper case, so a lookup by title has to compare with
        // LISTENERS and not with the string passed in.
        QCOMPARE(child(&card, QStringLiteral("cardTitle"))->text(), QStringLiteral("LISTENERS"));
        QCOMPARE(child(&card, QStringLiteral("cardTitle"))->property("colorRole").toString(), QStringLiteral("secondary"));
        card.adjustSize();
        // Both rectangles are in parent coordinates. bottom() is the last pixel row inside the
        // title, so a title with bottom 24 needs the body to start at 34 or lower.
        QVERIFY(body->geometry().top() >= child(&card, QStringLiteral("cardTitle"))->geometry().bottom() + 10);
    }

    // A push button leaves room beside its text, also where the text is longer than the style's
    // minimum width.
    void pushButtonsPadTheirText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("Copy link");
        QTest::newRow("long") << QStringLiteral("Send logs to support…");
    }
    void pushButtonsPadTheirText()
    {
        QFETCH(QString, text);
        // A widget does not own a style given to it by setStyle, so the style is declared before
        // the button and outlives it.
        ConsoleStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QPushButton button(text);
        button.setStyle(&style);
        // At least 20 pixels beyond the text in total, counting both sides together.
        QVERIFY(button.sizeHint().width() >= button.fontMetrics().horizontalAdvance(text) + 20);
    }

    // A button in a colour of its own (the red of "Sign Out") still reads as disabled when it is:
    // its text takes the style's disabled colour, not its role's.
    void disabledButtonLooksDisabled()
    {
        QPushButton button(QStringLiteral("Sign Out"));
        ColorRoles::apply(&button, ColorRole::Red);
        // The role colours the Active group; the Disabled group is compared separately below,
        // since a palette keeps one colour for each state.
        QCOMPARE(button.palette().color(QPalette::Active, QPalette::ButtonText), ColorRoles::color(ColorRole::Red));
        button.setEnabled(false);
        // The expected value is the application's palette for this kind of widget, so the check
        // follows the style and names no fixed grey.
        QCOMPARE(button.palette().color(QPalette::Disabled, QPalette::ButtonText),
                 QApplication::palette(&button).color(QPalette::Disabled, QPalette::ButtonText));
    }

    // In a row taller than its text (the top bar), the icon is centred on the text's line; a
    // wrapped text keeps the icon on its first line.
    void symbolSitsOnTheTextLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rowHeight");
        // A rowHeight of 0 means that the row takes its natural height and is made narrow, so that
        // the text has to wrap.
        QTest::newRow("one line in a tall row") << QStringLiteral("0 listening") << 60;
        QTest::newRow("wrapped text") << QStringLiteral("Download failed: French, German, Spanish, Portuguese, Russian") << 0;
    }
    void symbolSitsOnTheTextLine()
    {
        QFETCH(QString, text);
        QFETCH(int, rowHeight);
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *label = new SymbolLabel(QStringLiteral("person.2.fill"), text, ColorRole::Primary, TextStyle::Body, &row);
        label->setWordWrap(true);
        layout->addWidget(label);
        // 300 pixels leave "0 listening" on one line; 120 force the long text onto several, which
        // the height check below confirms before the icon's place is judged.
        row.setFixedWidth(rowHeight ? 300 : 120);
        if (rowHeight)
            row.setFixedHeight(rowHeight);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const auto *icon = label->findChild<QLabel *>(QStringLiteral("symbol"));
        const auto *words = label->findChild<QLabel *>(QStringLiteral("text"));
        const int lineHeight = words->fontMetrics().height();
        if (!rowHeight)
            QVERIFY(words->height() >= 2 * lineHeight);
        // Half a line below the top of the text area, in row coordinates. With the text label at y
        // 22, no inner margin and a line height of 16 this gives 22 + 0 + 8 = 30, so the icon's
        // centre may lie at 29 to 31.
        const int firstLineCentre = words->mapTo(&row, QPoint(0, 0)).y() + words->contentsRect().top() + lineHeight / 2;
        const int iconCentre = icon->mapTo(&row, icon->rect().center()).y();
        // One pixel of slack, because both centres are rounded to whole pixels.
        QVERIFY2(std::abs(iconCentre - firstLineCentre) <= 1,
                 qPrintable(QStringLiteral("icon at %1, line at %2").arg(iconCentre).arg(firstLineCentre)));
    }

    void levelMeterFill_data()
    {
        QTest::addColumn<double>("db");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("role");
        // The fraction is (db + 60) / 60, held between 0 and 1: -30 gives 30 / 60 = 0.5 and -6
        // gives 54 / 60 = 0.9. Red begins just above -6, so -6 itself stays green. The numbers
        // need their decimal point, because a table value must have exactly the column's type.
        QTest::newRow("floor") << -80.0 << 0.0 << "green";
        QTest::newRow("-60 is empty") << -60.0 << 0.0 << "green";
        QTest::newRow("-30 is half") << -30.0 << 0.5 << "green";
        QTest::newRow("-6 is still green") << -6.0 << 0.9 << "green";
        QTest::newRow("-5.9 is red") << -5.9 << (54.1 / 60) << "red";
        QTest::newRow("0 is full") << 0.0 << 1.0 << "red";
        QTest::newRow("+3 is full") << 3.0 << 1.0 << "red";
        // NaN fails every ordered comparison, so a plain clamp could let it through; the meter has
        // to treat it as silence.
        QTest::newRow("not a number is empty") << std::nan("") << 0.0 << "green";
    }
    void levelMeterFill()
    {
        QFETCH(double, db);
        QFETCH(double, fraction);
        QFETCH(QString, role);
        LevelMeter meter;
        meter.resize(140, 8);
        meter.setDb(db);
        // Compared with a tolerance, since 54.1 / 60 and the meter's own sum may differ in the
        // last bits.
        QVERIFY(std::abs(meter.fraction() - fraction) < 1e-9);
        QCOMPARE(meter.property("colorRole").toString(), role);
        QVERIFY(std::abs(meter.shownFraction() - fraction) < 1e-9);
        QCOMPARE(meter.accessibleName(), QStringLiteral("Input level"));
        // The NaN row has no sensible level for a file name, so no picture is saved for it.
        if (std::isfinite(db))
            saveGrab(&meter, QStringLiteral("levelmeter-%1dB").arg(db));
    }

    void animatedMeterGlides()
    {
        LevelMeter meter;
        meter.resize(140, 8);
        meter.setAnimated(true);
        meter.show();
        meter.setDb(0);
        // Read before the event loop has run again, so the glide cannot have reached its end yet.
        QVERIFY(meter.shownFraction() < 1);
        // This check keeps running the event loop while it waits, which is what moves the glide
        // on.
        QTRY_COMPARE_WITH_TIMEOUT(meter.shownFraction(), 1.0, conditionDeadline);
        // Without animation a level shows at once.
        meter.setAnimated(false);
        meter.setDb(-30);
        QCOMPARE(meter.shownFraction(), 0.5);
    }

    // A glide of 0.1 s is drawn in a few frames, whatever the screen's rate; an opaque meter
    // repaints nothing behind it.
    void glideDrawnInFewFrames()
    {
        QWidget window;
        window.resize(200, 40);
        auto *meter = new LevelMeter(&window);
        meter->setGeometry(10, 10, 140, 8);
        meter->setAnimated(true);
        meter->setOpaque(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Flushes the paints caused by showing the window; left over, they would be counted below.
        QApplication::processEvents();
        EventCount meterPaints(meter, QEvent::Paint);
        EventCount windowPaints(&window, QEvent::Paint);
        meter->setDb(-30);
        QTRY_COMPARE(meter->shownFraction(), 0.5);
        QApplication::processEvents();
        // At least one paint proves that the change was drawn at all, and the upper limit of five
        // catches a repaint at each tick of a fast screen.
        QVERIFY2(meterPaints.count >= 1 && meterPaints.count <= 5, qPrintable(QString::number(meterPaints.count)));
        // Without setOpaque(true) Qt would have to paint the window behind the meter first, and
        // this count would rise.
        QCOMPARE(windowPaints.count, 0);
    }

    // A label whose text changes every second keeps its size: texts that fit ask its parent for
    // no layout; a longer one grows it once.
    void steadyTextAsksForNoLayout()
    {
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *clock = new QLabel(&row);
        layout->addWidget(clock);
        layout->addStretch(1);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // The first text sets the size that the later ones are held to.
        WidgetSync::setSteadyText(clock, QStringLiteral("0:08"));
        QApplication::processEvents();
        const QSize first = clock->size();
        QVERIFY(first.width() >= clock->fontMetrics().horizontalAdvance(QStringLiteral("0:08")));

        EventCount layouts(&row, QEvent::LayoutRequest);
        for (const QString &time : {QStringLiteral("0:09"), QStringLiteral("0:11"), QStringLiteral("0:10")}) {
            WidgetSync::setSteadyText(clock, time);
            // A layout request is posted, so it reaches the counter only when events are
            // processed.
            QApplication::processEvents();
            QCOMPARE(clock->text(), time);
        }
        QCOMPARE(layouts.count, 0);
        QCOMPARE(clock->size(), first);

        WidgetSync::setSteadyText(clock, QStringLiteral("1:00:00"));
        QApplication::processEvents();
        QCOMPARE(clock->text(), QStringLiteral("1:00:00"));
        // The wider text may grow the label through a posted layout, hence the retrying check.
        QTRY_VERIFY(clock->width() >= clock->fontMetrics().horizontalAdvance(QStringLiteral("1:00:00")));
        // And it does not shrink back.
        WidgetSync::setSteadyText(clock, QStringLiteral("0:12"));
        QApplication::processEvents();
        QVERIFY(clock->width() >= clock->fontMetrics().horizontalAdvance(QStringLiteral("1:00:00")));
    }

    // Rows made a few a turn: the rows already made always show, the missing ones come at the
    // next reconcile from the list as it is then, so a key listed only before is never made.
    void keyedRowsComeInTurns()
    {
        QObject parent;
        QStringList made;
        // The factory records each key it is asked for, so the list shows what was made, in which
        // order and whether anything was made twice. The parent object owns the rows.
        KeyedRows<QString, QObject> rows([&](const QString &key) {
            made.append(key);
            auto *row = new QObject(&parent);
            row->setObjectName(key);
            return row;
        });
        const auto names = [](const QList<QObject *> &shown) {
            QStringList all;
            for (const QObject *row : shown)
                all.append(row->objectName());
            return all;
        };
        const QStringList first{"a", "b", "c", "d", "e"};
        // The second argument limits how many new rows one call may make. The extra brackets
        // around QStringList are needed because the macro would split its argument at the comma
        // inside the braces.
        QCOMPARE(names(rows.reconcile(first, 2)), (QStringList{"a", "b"}));
        QVERIFY(!rows.complete());
        QCOMPARE(names(rows.reconcile(first, 2)), (QStringList{"a", "b", "c", "d"}));
        QVERIFY(!rows.complete());
        const QPointer<QObject> a = rows.find("a");

        // A new list before the last turn: "e" is no longer wanted, "a" goes.
        QCOMPARE(names(rows.reconcile({"x", "d", "b", "b", "y", "z"}, 2)), (QStringList{"x", "d", "b", "y"}));
        // x and y used up the two new rows, d and b were reused, the second b was dropped as a
        // duplicate, and z is still missing.
        QVERIFY(!rows.complete());
        // With a limit of 0 nothing is made, but the rows that exist are still returned in list
        // order.
        QCOMPARE(names(rows.reconcile({"x", "d", "b", "y", "z"}, 0)), (QStringList{"x", "d", "b", "y"}));
        QCOMPARE(names(rows.reconcile({"x", "d", "b", "y", "z"}, 2)), (QStringList{"x", "d", "b", "y", "z"}));
        QVERIFY(rows.complete());
        QCOMPARE(made, (QStringList{"a", "b", "c", "d", "x", "y", "z"}));
        // Carries out deletions put off with deleteLater, which otherwise wait for an event loop;
        // the guarded pointer then shows whether the row is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(a.isNull());
        QVERIFY(!rows.find("c"));
        // Seven rows were made, a and c were removed, and x, d, b, y and z remain.
        QCOMPARE(parent.children().size(), 5);
    }

    // Wrapped lines in a column placed by hand: a new text that wraps to as many lines asks the
    // layouts above for nothing; one that needs more lines, a line shown, hidden or deleted moves
    // the lines below and resizes the column, as a box layout would.
    void steadyColumnAsksOnlyWhenItsHeightChanges()
    {
        QWidget window;
        window.setFixedWidth(200);
        auto *stack = new QVBoxLayout(&window);
        stack->setContentsMargins(0, 0, 0, 0);
        auto *column = new SteadyColumn(4);
        stack->addWidget(column);
        stack->addStretch(1);
        // Each line is created with the column as its parent and then handed to it for placing.
        const auto line = [column](const QString &text) {
            auto *label = new QLabel(text, column);
            label->setWordWrap(true);
            column->addWidget(label);
            return label;
        };
        QLabel *top = line(QStringLiteral("12 lines · captions 1.2 s"));
        QLabel *middle = line(QStringLiteral("3 s of voice waiting"));
        QLabel *bottom = line(QStringLiteral("1 sped up"));
        window.resize(200, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int lineHeight = top->heightForWidth(200);
        // Rebuilds the expected layout from the labels' own heights, 4 pixels apart. Three lines
        // of 16 must start at 0, 20 and 40; y ends at 60, and the column is 56 high because no gap
        // follows the last line. Hidden lines are left out of the list by the caller.
        const auto placed = [&](std::initializer_list<QLabel *> shown) {
            int y = 0;
            for (QLabel *label : shown) {
                if (label->geometry() != QRect(0, y, 200, label->heightForWidth(200)))
                    return false;
                y += label->height() + 4;
            }
            return column->height() == y - 4;
        };
        QTRY_VERIFY(placed({top, middle, bottom}));

        // Installed after the first placement has settled, so the requests of the initial layout
        // are not counted.
        EventCount layouts(&window, QEvent::LayoutRequest);
        for (const QString &text : {QStringLiteral("13 lines · captions 1.3 s"), QStringLiteral("14 lines · captions 1.1 s")}) {
            top->setText(text);
            QApplication::processEvents();
        }
        QCOMPARE(layouts.count, 0);
        QVERIFY(placed({top, middle, bottom}));

        top->setText(QStringLiteral("15 lines · captions 1.2 s (95%: 3.4 s) · voice 2.0 s (95%: 4.1 s)"));
        QTRY_VERIFY(placed({top, middle, bottom}));
        // Confirms that the text really wrapped; on one line the next check would prove nothing.
        QVERIFY(top->height() >= 2 * lineHeight);
        QVERIFY(layouts.count > 0);

        middle->hide();
        QTRY_VERIFY(placed({top, bottom}));
        middle->show();
        QTRY_VERIFY(placed({top, middle, bottom}));
        // The column has to notice that a child is gone and close the gap. The pointer must not be
        // used from here on.
        delete top;
        QTRY_VERIFY(placed({middle, bottom}));

        // Changed while hidden: placed when shown.
        column->hide();
        middle->setText(QStringLiteral("4 s of voice waiting · voice 1.25× · shortening · 3 lines queued"));
        column->show();
        QTRY_VERIFY(placed({middle, bottom}));
        QVERIFY(middle->height() >= 2 * lineHeight);
    }

    // A confirmation shows its question whole at the size it gives itself, also with no window
    // manager to size it, and stays at least as wide as its title.
    void confirmationShowsItsQuestionWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QString>("action");
        QTest::newRow("stop") << "Vorlune"
                              << "Stop translating for every listener?" << QString() << "Stop meeting";
        QTest::newRow("buy") << "Vorlune"
                             << "Buy 12.5 hours for $12.50 on Visa \u2022\u20224242?" << QString() << "Buy for $12.50";
        // Here the title is as long as the question, so the minimum width set by the title
        // matters.
        QTest::newRow("remove a language")
            << "Remove Portuguese (Brazil)?"
            << "Remove Portuguese (Brazil)?"
            << "This deletes its voices and frees 1.3 GB. Your glossary for it is kept, and you can download it again at "
               "any time."
            << "Remove";
        QTest::newRow("long computer name")
            << "Vorlune"
            << "Revoke Meeting room computer at the Riverside Kingdom Hall, upstairs?" << QString() << "Revoke";
        QTest::newRow("last payment unknown")
            << "Vorlune"
            << "The last payment's outcome is not known yet."
            << "Before another bundle, Vorlune asks the hub what became of the payment of $112.50. The card is charged "
               "for it at most once."
            << "Ask about the $112.50 payment";
        QTest::newRow("unsaved glossary") << "Vorlune"
                                          << "Discard the changes to the Portuguese (Brazil) glossary?"
                                          << "They are not saved. Save them first to keep them."
                                          << "Discard changes";
    }
    void confirmationShowsItsQuestionWhole()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, informative);
        QFETCH(QString, action);
        QWidget window;
        window.resize(600, 400);
        window.show();
        auto *box = new Confirmation(title, message, action, Confirmation::Kind::Destructive, &window);
        if (!informative.isEmpty())
            box->setInformativeText(informative);
        // open() returns at once, so the test can go on to measure the box while it is shown.
        box->open();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        saveGrab(box, QStringLiteral("confirmation-") + QTest::currentDataTag());
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        // cutText gives an empty string for a label shown whole; otherwise its result becomes the
        // failure message.
        for (const QLabel *label : labels) {
            const QString cut = cutText(label);
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
        }
        QVERIFY(box->width() >= QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()));
        box->close();
    }

    // A flag is drawn once per font: a cell laid out or repainted again reuses the picture.
    void flagsDrawnOnce()
    {
        const QFont body = Typography::font(TextStyle::Body);
        const QString france = QStringLiteral("\U0001F1EB\U0001F1F7");
        const QPixmap first = FlagImage::pixmap(france, body, 1.0);
        QVERIFY(!first.isNull());
        // Equal cache keys mean that both pixmaps share the same picture data, so nothing was
        // drawn again.
        QCOMPARE(FlagImage::pixmap(france, body, 1.0).cacheKey(), first.cacheKey());
        // Another font or another flag must not be answered from the same cache entry.
        QVERIFY(FlagImage::pixmap(france, Typography::font(TextStyle::LargeTitle), 1.0).cacheKey() != first.cacheKey());
        QVERIFY(FlagImage::pixmap(QStringLiteral("\U0001F1EA\U0001F1F8"), body, 1.0).cacheKey() != first.cacheKey());

        QLabel label;
        label.setFont(body);
        FlagImage::show(&label, france);
        // The label was given the Body font first, and show() has to arrive at the picture cached
        // for that font.
        QCOMPARE(label.pixmap().cacheKey(), first.cacheKey());
        FlagImage::show(&label, QString());
        QVERIFY(label.pixmap().isNull());
    }

    // The two red banners: the microphone warning solid red with white text, the engine failure
    // pale red with ordinary text; both hidden without a text and showing markup literally.
    void bannerTones_data()
    {
        QTest::addColumn<Banner::Tone>("tone");
        QTest::addColumn<QString>("textRole");
        QTest::addColumn<bool>("solid");
        // The light tone gives its text no colour role, which reads back as an empty property.
        QTest::newRow("strong") << Banner::Tone::Strong << QStringLiteral("white") << true;
        QTest::newRow("light") << Banner::Tone::Light << QString() << false;
    }
    void bannerTones()
    {
        QFETCH(Banner::Tone, tone);
        QFETCH(QString, textRole);
        QFETCH(bool, solid);
        Banner banner(QStringLiteral("mic.slash.fill"), tone, TextStyle::Headline);
        QVERIFY(banner.isHidden());
        banner.setText(markup);
        // The test never calls show(), so it is setText that makes the banner visible.
        QVERIFY(!banner.isHidden());
        QCOMPARE(banner.text(), markup);
        QLabel *text = child(&banner, QStringLiteral("text"));
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->property("colorRole").toString(), textRole);
        banner.resize(600, banner.sizeHint().height());
        const QImage picture = banner.grab().toImage();
        // Two pixels in from the corner, away from the icon and the text, so the pixel shows the
        // background.
        const QColor corner = picture.pixelColor(2, 2);
        const QColor red = ColorRoles::color(ColorRole::Red);
        QCOMPARE(corner == red, solid);
        if (!solid) // a tint of red over the window's background
            QVERIFY(corner.red() > corner.green() && corner.red() > corner.blue());
        banner.setText(std::nullopt);
        QVERIFY(banner.isHidden());
        QCOMPARE(banner.text(), QString());
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file has
// no header for moc to work from.
VORLUNE_WIDGET_TEST_MAIN(TestKitWidgets)
#include "tst_kitwidgets.moc"
