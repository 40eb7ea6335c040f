/*
 * Checks the widgets that several screens share: check rows, download bar and badge, banners,
 * level meters and the layout helpers under them. Small builder functions make the PackageStatus
 * and Check values; a test hands them to a widget, often several in turn, and reads back child
 * widgets by object name, signals or saved pictures. Most visibility checks need the widget shown
 * first, since isVisible() is false for anything inside a hidden window. Tests that count paints
 * or layout requests let the window settle before installing their counter and run the event loop
 * before reading it.
 */
#include "BelowTheFold.h"
#include "TestEnvironment.h"
#include "WidgetGrab.h"

#include "system/AudioInput.h"
#include "system/MicLevel.h"
#include "system/MicMonitor.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/Banner.h"
#include "ui/kit/CheckRow.h"
#include "ui/kit/ConsoleStyle.h"
#include "ui/kit/DownloadBar.h"
#include "ui/kit/EngineFailedBanner.h"
#include "ui/kit/FlagImage.h"
#include "ui/kit/KeyedRows.h"
#include "ui/kit/LevelMeter.h"
#include "ui/kit/MicMeter.h"
#include "ui/kit/PackageBadge.h"
#include "ui/kit/SectionCard.h"
#include "ui/kit/SpeechPackageRow.h"
#include "ui/kit/SteadyColumn.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/settings/ProblemLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

#include <cmath>

// Lets the optional be a test table column and be read back by QFETCH in packageBadge. The macro
// has to stand at global scope, ahead of the first use of the type.
Q_DECLARE_METATYPE(std::optional<PackageStatus>)

namespace {
// Bold and italic tags, an image and an entity: a label that rendered them would show a different
// and shorter line than the characters typed here.
const QString markup = QStringLiteral("<b>Bold</b> <img src=\"/usr/share/pixmaps/debian-logo.png\"> &amp; <i>more</i>");

// Builds a status with sizes in megabytes. The id is the first two letters of the name in lower
// case, so French gives fr and Speech recognition gives sp; two names that begin alike would share
// an id.
PackageStatus package(const QString &state, double size, double done = 0, const QString &name = QStringLiteral("French"))
{
    PackageStatus p;
    p.id = name.left(2).toLower();
    p.name = name;
    p.state = state;
    p.size_mb = size;
    p.done_mb = done;
    return p;
}

// Leaves the action unset; tests that want a button add one to the returned value.
Check check(const QString &id, Check::State state, const QString &title, const QString &detail = QString())
{
    Check c;
    c.id = id;
    c.state = state;
    c.title = title;
    c.detail = detail;
    return c;
}

// Looks through all levels below parent and needs both the type and the object name to match,
// otherwise it returns null. Pass the type for anything that is not a QLabel, such as
// child<QPushButton>.
template <typename T = QLabel>
T *child(QWidget *parent, const QString &name)
{
    return parent->findChild<T *>(name);
}

// A sound input that plays the levels the test sends.
class ScriptedInput : public AudioInput {
public:
    QStringList deviceNames() const override { return {QStringLiteral("Test microphone")}; }
    // Claims to have started whatever device is asked for and touches no sound hardware. Levels
    // arrive when the test emits the inherited measured signal on this object.
    Opening open(int) override { return Opening::Started; }
    void close() override { }
};

// Counts the events of one type a widget receives.
class EventCount : public QObject {
public:
    // Watches one widget and not its children. Qt removes the filter when the counter is
    // destroyed, so a counter on the stack may be declared after its widget without further care.
    EventCount(QWidget *watched, QEvent::Type type)
        : m_type(type)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    // Counts at delivery, not when an event is posted, so pending events must be processed before
    // count is read. It returns false so that the widget still gets the event.
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
};
}

// Each private slot is a test, run in the order of declaration, and a slot ending in _data
// supplies the rows for its namesake. Table values must have exactly the declared column type,
// which is why sizes in double columns are written 486.0; string literals are taken as QString.
class TestSharedWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Called once, ahead of the tests. Widths, paddings and heights below are measured under this
    // one style and not under that of the desktop.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void cardTitleIsUpperCased()
    {
        SectionCard card(QStringLiteral("Listeners"));
        auto *body = new QLabel(QStringLiteral("Public: anyone with the link can listen, from anywhere."));
        card.addWidget(body);
        // The title is stored in upper case, not merely drawn so.
        QCOMPARE(child(&card, QStringLiteral("cardTitle"))->text(), QStringLiteral("LISTENERS"));
        QCOMPARE(child(&card, QStringLiteral("cardTitle"))->property("colorRole").toString(), QStringLiteral("secondary"));
        card.adjustSize();
        // Ten pixels from the title's last pixel row to the body's first. The comparison works
        // because both positions are relative to the same parent.
        QVERIFY(body->geometry().top() >= child(&card, QStringLiteral("cardTitle"))->geometry().bottom() + 10);
    }

    // A hub problem that appears below the fold of a scrolling pane (a refused e-mail under the
    // computers) is scrolled into view.
    void problemLineScrolledIntoView()
    {
        BelowTheFold pane;
        auto *problem = pane.add(new ProblemLabel(pane.content));
        QVERIFY(pane.show());
        // Establishes that the pane starts at the top; without this the later check for a scrolled
        // pane would prove nothing.
        QCOMPARE(pane.scrolled(), 0);

        problem->setProblem(Problem{QStringLiteral("That address is already on the account.")});
        // The visible region leaves out what the scroll area clips, so it stays empty while the
        // line is shown but below the fold.
        QTRY_VERIFY(!problem->visibleRegion().isEmpty());
        QVERIFY(pane.scrolled() > 0);
    }

    // A push button leaves room beside its text, also where the text is longer than the style's
    // minimum width.
    void pushButtonsPadTheirText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("Copy link");
        // This text is wider than the style's minimum button width, so the padding has to come
        // from the text and not from that minimum.
        QTest::newRow("long") << QStringLiteral("Send logs to support…");
    }
    void pushButtonsPadTheirText()
    {
        QFETCH(QString, text);
        // The button only borrows the style. Declared first, the style is destroyed after the
        // button that uses it.
        ConsoleStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QPushButton button(text);
        button.setStyle(&style);
        QVERIFY(button.sizeHint().width() >= button.fontMetrics().horizontalAdvance(text) + 20);
    }

    // In a row taller than its text (the top bar), the icon is centred on the text's line; a
    // wrapped text keeps the icon on its first line.
    void symbolSitsOnTheTextLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rowHeight");
        QTest::newRow("one line in a tall row") << QStringLiteral("0 listening") << 60;
        // The 0 stands for no fixed height. The test then narrows the row to 120 pixels to make
        // the text wrap.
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
        row.setFixedWidth(rowHeight ? 300 : 120);
        if (rowHeight)
            row.setFixedHeight(rowHeight);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const auto *icon = label->findChild<QLabel *>(QStringLiteral("symbol"));
        const auto *words = label->findChild<QLabel *>(QStringLiteral("text"));
        const int lineHeight = words->fontMetrics().height();
        // Makes sure that the text did wrap; on a single line this row of the table would test the
        // same as the first.
        if (!rowHeight)
            QVERIFY(words->height() >= 2 * lineHeight);
        // Assumes that the text is drawn from the top of its contents area. mapTo turns both
        // positions into row coordinates, as icon and text may have different parents.
        const int firstLineCentre = words->mapTo(&row, QPoint(0, 0)).y() + words->contentsRect().top() + lineHeight / 2;
        const int iconCentre = icon->mapTo(&row, icon->rect().center()).y();
        QVERIFY2(std::abs(iconCentre - firstLineCentre) <= 1,
                 qPrintable(QStringLiteral("icon at %1, line at %2").arg(iconCentre).arg(firstLineCentre)));
    }

    void checkRowShowsState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("spinner");
        // States travel through the table as int and are cast back in the test, so the enum needs
        // no registration as a column type.
        QTest::newRow("ok") << int(Check::State::Ok) << "green" << false;
        QTest::newRow("warn") << int(Check::State::Warn) << "orange" << false;
        QTest::newRow("bad") << int(Check::State::Bad) << "red" << false;
        QTest::newRow("pending") << int(Check::State::Pending) << "secondary" << true;
    }
    void checkRowShowsState()
    {
        QFETCH(int, state);
        QFETCH(QString, role);
        QFETCH(bool, spinner);
        CheckRow row(check(QStringLiteral("power"), Check::State(state), QStringLiteral("Plugged in")));
        row.show();
        QCOMPARE(row.objectName(), QStringLiteral("checkRow:power"));
        QCOMPARE(child(&row, QStringLiteral("stateIcon"))->property("colorRole").toString(), role);
        // Icon and spinner exclude each other: a pending row shows the spinner and hides the icon,
        // though the icon still carries the secondary colour role.
        QCOMPARE(child(&row, QStringLiteral("stateIcon"))->isVisible(), !spinner);
        auto *spin = child<ActivitySpinner>(&row, QStringLiteral("spinner"));
        QCOMPARE(spin->isVisible(), spinner);
        QCOMPARE(spin->isSpinning(), spinner);
        if (!spinner)
            QVERIFY(!child(&row, QStringLiteral("stateIcon"))->pixmap().isNull());
    }

    void checkRowWithoutDetailOrAction()
    {
        CheckRow row(check(QStringLiteral("power"), Check::State::Ok, QStringLiteral("Plugged in")));
        // Needed before the checks below: in a row that was never shown each child reports itself
        // as invisible, and they would pass for the wrong reason.
        row.show();
        QCOMPARE(child(&row, QStringLiteral("title"))->text(), QStringLiteral("Plugged in"));
        QVERIFY(!child(&row, QStringLiteral("detail"))->isVisible());
        QVERIFY(!child<QPushButton>(&row, QStringLiteral("action"))->isVisible());
        row.adjustSize();
        saveGrab(&row, QStringLiteral("checkrow-ok"));
    }

    void checkRowActionRunsTheCurrentClosure()
    {
        Check c = check(QStringLiteral("engine"), Check::State::Bad, QStringLiteral("Translation engine stopped"),
                        QStringLiteral("The engine exited six times."));
        int first = 0;
        int second = 0;
        c.action = Check::Action{QStringLiteral("Try again"), [&first] { ++first; }};
        CheckRow row(c);
        row.show();
        // Looked up once and used to the end of the test, so the row has to keep this button
        // across setCheck and hide it when there is no action, not delete it.
        auto *button = child<QPushButton>(&row, QStringLiteral("action"));
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Try again"));
        QVERIFY(child(&row, QStringLiteral("detail"))->isVisible());
        row.resize(320, row.heightForWidth(320));
        saveGrab(&row, QStringLiteral("checkrow-bad-action"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(first, 1);

        // After setCheck a click must run the new closure alone. If the row connected the button
        // again at each update, first would rise to 2 here.
        c.action->run = [&second] { ++second; };
        row.setCheck(c);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);

        // An action that changes the row it sits in (the model answers at once).
        Check fixed = check(QStringLiteral("engine"), Check::State::Pending,
                            QStringLiteral("Starting the translation engine…"));
        // The closure calls setCheck while the click is still being handled, so the row replaces
        // its action while that action is running. The new check is captured by value; it has
        // neither detail nor action, so both must disappear.
        c.action->run = [&row, fixed] { row.setCheck(fixed); };
        row.setCheck(c);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(row.state(), Check::State::Pending);
        QVERIFY(!button->isVisible());
        QVERIFY(!child(&row, QStringLiteral("detail"))->isVisible());
    }

    void checkRowUpdatesInPlace()
    {
        Check c = check(QStringLiteral("key"), Check::State::Pending, QStringLiteral("Checking the API key…"));
        CheckRow row(c);
        row.show();
        // This pointer is kept to compare later: a row that rebuilt its children would give a new
        // spinner, and its turning would start again.
        auto *spin = child<ActivitySpinner>(&row, QStringLiteral("spinner"));
        QVERIFY(spin->isSpinning());
        row.adjustSize();
        saveGrab(&row, QStringLiteral("checkrow-pending"));
        // A new detail leaves the turning spinner alone.
        c.detail = QStringLiteral("Still checking.");
        row.setCheck(c);
        QCOMPARE(child<ActivitySpinner>(&row, QStringLiteral("spinner")), spin);
        QVERIFY(spin->isSpinning());
        // Leaving the pending state has to stop the animation as well as hide it, so that a hidden
        // spinner does not keep running.
        c.state = Check::State::Ok;
        c.title = QStringLiteral("API key works");
        c.detail.clear();
        row.setCheck(c);
        QVERIFY(!spin->isVisible());
        QVERIFY(!spin->isSpinning());
        QCOMPARE(child(&row, QStringLiteral("title"))->text(), QStringLiteral("API key works"));
    }

    void checkRowShowsMarkupLiterally()
    {
        Check c = check(QStringLiteral("key"), Check::State::Bad, QStringLiteral("API key problem"), markup);
        c.title = markup;
        CheckRow row(c);
        row.resize(600, 80);
        row.show();
        for (const QString &name : {QStringLiteral("title"), QStringLiteral("detail")}) {
            QLabel *label = child(&row, name);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->text(), markup);
            // Shown as rich text the tags would vanish and the line would be much shorter.
            const int literal = label->fontMetrics().horizontalAdvance(markup);
            // Given its full width plus 4 pixels, the text must fit on one line, with 2 pixels of
            // slack in height. This guards the width check that follows.
            QVERIFY2(label->heightForWidth(literal + 4) <= label->fontMetrics().lineSpacing() + 2,
                     "the literal text does not fit its own width on one line");
            // Wide enough for the first word with its tags written out, which a rendered bold word
            // would not need.
            QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(QStringLiteral("<b>Bold</b>")));
        }
        saveGrab(&row, QStringLiteral("checkrow-markup"));
    }

    void levelMeterFill_data()
    {
        QTest::addColumn<double>("db");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("role");
        // From -60 to 0 the bar fills evenly: -30 is halfway, and -6 is 54 of 60 parts, or 0.9.
        // Values outside are held at 0 and 1, so -80 looks like -60 and +3 like 0.
        QTest::newRow("floor") << -80.0 << 0.0 << "green";
        QTest::newRow("-60 is empty") << -60.0 << 0.0 << "green";
        QTest::newRow("-30 is half") << -30.0 << 0.5 << "green";
        QTest::newRow("-6 is still green") << -6.0 << 0.9 << "green";
        // The colour changes just past -6: at -5.9 the fill is 54.1 / 60, about 0.902, and red.
        QTest::newRow("-5.9 is red") << -5.9 << (54.1 / 60) << "red";
        QTest::newRow("0 is full") << 0.0 << 1.0 << "red";
        QTest::newRow("+3 is full") << 3.0 << 1.0 << "red";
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
        // A fixed tolerance also works for the rows that expect 0, where a relative one would
        // demand exact equality.
        QVERIFY(std::abs(meter.fraction() - fraction) < 1e-9);
        QCOMPARE(meter.property("colorRole").toString(), role);
        // Animation was not turned on here, so the drawn fraction equals the target as soon as
        // setDb returns.
        QVERIFY(std::abs(meter.shownFraction() - fraction) < 1e-9);
        QCOMPARE(meter.accessibleName(), QStringLiteral("Input level"));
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
        // No events are processed between setDb and this line, so a meter that jumped straight to
        // its target would be caught.
        QVERIFY(meter.shownFraction() < 1);
        QTRY_COMPARE_WITH_TIMEOUT(meter.shownFraction(), 1.0, conditionDeadline);
        // Without animation a level shows at once.
        meter.setAnimated(false);
        // No waiting check here: with animation off the value must be right when the call returns.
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
        // Lets the paints of the first showing finish before the counters are installed.
        QApplication::processEvents();
        EventCount meterPaints(meter, QEvent::Paint);
        EventCount windowPaints(&window, QEvent::Paint);
        meter->setDb(-30);
        // Waits for the end of the glide, when half the range is filled, so the paint count covers
        // the whole movement.
        QTRY_COMPARE(meter->shownFraction(), 0.5);
        QApplication::processEvents();
        QVERIFY2(meterPaints.count >= 1 && meterPaints.count <= 5, qPrintable(QString::number(meterPaints.count)));
        // An opaque widget promises to cover its whole area, which spares Qt from painting the
        // window beneath it.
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
        WidgetSync::setSteadyText(clock, QStringLiteral("0:08"));
        QApplication::processEvents();
        // The size to hold from here on; the texts in the loop must leave width and height exactly
        // the same.
        const QSize first = clock->size();
        QVERIFY(first.width() >= clock->fontMetrics().horizontalAdvance(QStringLiteral("0:08")));

        // Watches the parent row, because a label that changes its size hint makes Qt post the
        // layout request there.
        EventCount layouts(&row, QEvent::LayoutRequest);
        for (const QString &time : {QStringLiteral("0:09"), QStringLiteral("0:11"), QStringLiteral("0:10")}) {
            WidgetSync::setSteadyText(clock, time);
            QApplication::processEvents();
            QCOMPARE(clock->text(), time);
        }
        QCOMPARE(layouts.count, 0);
        // A text narrower than the first must not shrink the label either.
        QCOMPARE(clock->size(), first);

        WidgetSync::setSteadyText(clock, QStringLiteral("1:00:00"));
        QApplication::processEvents();
        QCOMPARE(clock->text(), QStringLiteral("1:00:00"));
        QTRY_VERIFY(clock->width() >= clock->fontMetrics().horizontalAdvance(QStringLiteral("1:00:00")));
        // And it does not shrink back.
        WidgetSync::setSteadyText(clock, QStringLiteral("0:12"));
        QApplication::processEvents();
        // Still wide enough for the hour text although a short one is shown, so the clock does not
        // jump each time its length changes.
        QVERIFY(clock->width() >= clock->fontMetrics().horizontalAdvance(QStringLiteral("1:00:00")));
    }

    // Rows made a few a turn: the rows already made always show, the missing ones come at the
    // next reconcile from the list as it is then, so a key listed only before is never made.
    void keyedRowsComeInTurns()
    {
        QObject parent;
        QStringList made;
        // Called for a key that has no row yet. The made list therefore proves that rows are
        // reused and that e is never created.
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
        // Five keys with a limit of two: a and b are made now and the others wait, so the result
        // is shorter than the list asked for.
        QCOMPARE(names(rows.reconcile(first, 2)), (QStringList{"a", "b"}));
        QVERIFY(!rows.complete());
        QCOMPARE(names(rows.reconcile(first, 2)), (QStringList{"a", "b", "c", "d"}));
        QVERIFY(!rows.complete());
        // A guarded pointer turns null by itself when the object is destroyed, so it can be tested
        // after the row is dropped.
        const QPointer<QObject> a = rows.find("a");

        // A new list before the last turn: "e" is no longer wanted, "a" goes.
        QCOMPARE(names(rows.reconcile({"x", "d", "b", "b", "y", "z"}, 2)), (QStringList{"x", "d", "b", "y"}));
        // The call above made x and y, kept d and b and counted the repeated b once; z did not fit
        // into the limit.
        QVERIFY(!rows.complete());
        // A limit of 0 only arranges what exists, so z stays out until the next call allows new
        // rows.
        QCOMPARE(names(rows.reconcile({"x", "d", "b", "y", "z"}, 0)), (QStringList{"x", "d", "b", "y"}));
        QCOMPARE(names(rows.reconcile({"x", "d", "b", "y", "z"}, 2)), (QStringList{"x", "d", "b", "y", "z"}));
        QVERIFY(rows.complete());
        QCOMPARE(made, (QStringList{"a", "b", "c", "d", "x", "y", "z"}));
        // No event loop runs in this test, so deletions requested with deleteLater have to be
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(a.isNull());
        QVERIFY(!rows.find("c"));
        // The children are x, d, b, y and z; had a dropped row been forgotten instead of deleted,
        // there would be more.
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
        // The stretch takes up the spare height of the window, so the column gets its own height
        // and no more.
        stack->addStretch(1);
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
        // Walks down the lines that should be visible and compares each with its expected
        // rectangle. With heights 32, 16 and 16 they start at 0, 36 and 56; y ends at 76, and 4
        // comes off for the gap after the last line, leaving a column of 72.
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

        EventCount layouts(&window, QEvent::LayoutRequest);
        for (const QString &text : {QStringLiteral("13 lines · captions 1.3 s"), QStringLiteral("14 lines · captions 1.1 s")}) {
            top->setText(text);
            QApplication::processEvents();
        }
        // Both texts take as many lines as before, so the window must not have been asked to lay
        // itself out again.
        QCOMPARE(layouts.count, 0);
        QVERIFY(placed({top, middle, bottom}));

        top->setText(QStringLiteral("15 lines · captions 1.2 s (95%: 3.4 s) · voice 2.0 s (95%: 4.1 s)"));
        QTRY_VERIFY(placed({top, middle, bottom}));
        QVERIFY(top->height() >= 2 * lineHeight);
        QVERIFY(layouts.count > 0);

        // A hidden line gives up its gap too: the bottom line moves up to where the middle one
        // was.
        middle->hide();
        QTRY_VERIFY(placed({top, bottom}));
        middle->show();
        QTRY_VERIFY(placed({top, middle, bottom}));
        // Deleted from outside without telling the column, which has to drop the line by itself.
        // top is not used after this.
        delete top;
        QTRY_VERIFY(placed({middle, bottom}));

        // Changed while hidden: placed when shown.
        column->hide();
        // The longer text needs more height, but it arrives while the column is hidden, so the
        // placing has to be made up for when it is shown.
        middle->setText(QStringLiteral("4 s of voice waiting · voice 1.25× · shortening · 3 lines queued"));
        column->show();
        QTRY_VERIFY(placed({middle, bottom}));
        QVERIFY(middle->height() >= 2 * lineHeight);
    }

    // A flag is drawn once per font: a cell laid out or repainted again reuses the picture.
    void flagsDrawnOnce()
    {
        const QFont body = Typography::font(TextStyle::Body);
        const QString france = QStringLiteral("\U0001F1EB\U0001F1F7");
        // Two regional indicator characters, F and R, form the French flag.
        const QPixmap first = FlagImage::pixmap(france, body, 1.0);
        QVERIFY(!first.isNull());
        // Pixmap copies share their data and keep the same cache key, so equal keys show that the
        // stored picture was handed out again.
        QCOMPARE(FlagImage::pixmap(france, body, 1.0).cacheKey(), first.cacheKey());
        QVERIFY(FlagImage::pixmap(france, Typography::font(TextStyle::LargeTitle), 1.0).cacheKey() != first.cacheKey());
        QVERIFY(FlagImage::pixmap(QStringLiteral("\U0001F1EA\U0001F1F8"), body, 1.0).cacheKey() != first.cacheKey());

        QLabel label;
        label.setFont(body);
        FlagImage::show(&label, france);
        QCOMPARE(label.pixmap().cacheKey(), first.cacheKey());
        // An empty flag text clears the label, so a label reused for an entry without a flag does
        // not keep the old one.
        FlagImage::show(&label, QString());
        QVERIFY(label.pixmap().isNull());
    }

    void micMeterFollowsThePreviewLevel()
    {
        auto input = std::make_unique<ScriptedInput>();
        // The monitor takes ownership of the input, so this plain pointer is kept for emitting
        // levels and is valid as long as the monitor lives.
        ScriptedInput *scripted = input.get();
        MicMonitor monitor(std::move(input));
        // Declared after the monitor and so destroyed before it; the meter reads the level object
        // that the monitor provides.
        MicMeter meter(monitor.level());
        QCOMPARE(meter.db(), -80.0);
        monitor.start();
        Q_EMIT scripted->measured(-30.0f);
        // Waits for the level to leave its floor of -80 and does not demand -30, so the test makes
        // no claim about how the monitor treats a single reading.
        QTRY_VERIFY(monitor.level()->db() > -80.0f);
        QCOMPARE(meter.db(), double(monitor.level()->db()));
        QVERIFY(meter.fraction() > 0);
        // The preview meter shows its level without a glide, so drawn and target fraction agree at
        // once.
        QCOMPARE(meter.shownFraction(), meter.fraction());
        monitor.stop();
        // Stopping puts the level back to -80 right away, so the meter does not stand still at the
        // last sound heard.
        QCOMPARE(meter.db(), -80.0);
        QCOMPARE(meter.shownFraction(), 0.0);
    }

    void packageBadge_data()
    {
        QTest::addColumn<std::optional<PackageStatus>>("package");
        QTest::addColumn<double>("sizeMB");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bar");
        // A bar value of -1 means that the row has no progress to check. With no package the size
        // passed beside it is shown, here 486 MB.
        QTest::newRow("absent") << std::optional<PackageStatus>() << 486.0 << "size"
                                << "486 MB" << -1;
        QTest::newRow("ready") << std::optional(package(QStringLiteral("ready"), 700)) << 486.0 << "ready"
                               << "Ready" << -1;
        // Progress is in thousandths: 325 of 1300 MB is a quarter, so 250. The label shows the
        // package's own size, with 1000 MB to the GB.
        QTest::newRow("downloading") << std::optional(package(QStringLiteral("downloading"), 1300, 325)) << 486.0
                                     << "downloading"
                                     << "1.3 GB" << 250;
        // A size of 0 must not lead to a division by zero; the result is as if the size were 1 MB,
        // so 0.5 gives 500.
        QTest::newRow("downloading, size 0")
            << std::optional(package(QStringLiteral("downloading"), 0, 0.5)) << 486.0 << "downloading"
            << "0 MB" << 500;
        // 320 of 300 MB would come to 1067 and is held at the bar's end, 1000.
        QTest::newRow("downloading, done past size")
            << std::optional(package(QStringLiteral("downloading"), 300, 320)) << 486.0 << "downloading"
            << "300 MB" << 1000;
        QTest::newRow("failed") << std::optional(package(QStringLiteral("failed"), 700)) << 486.0 << "failed"
                                << "Download failed" << -1;
        QTest::newRow("missing shows its own size")
            << std::optional(package(QStringLiteral("missing"), 1300)) << 486.0 << "size"
            << "1.3 GB" << -1;
        // A state the badge does not know falls back to the size face and so reads like a package
        // that is not installed.
        QTest::newRow("unknown state") << std::optional(package(QStringLiteral("queued"), 120)) << 486.0 << "size"
                                       << "120 MB" << -1;
        QTest::newRow("state case matters") << std::optional(package(QStringLiteral("Ready"), 120)) << 486.0 << "size"
                                            << "120 MB" << -1;
    }
    void packageBadge()
    {
        QFETCH(std::optional<PackageStatus>, package);
        QFETCH(double, sizeMB);
        QFETCH(QString, face);
        QFETCH(QString, text);
        QFETCH(int, bar);
        PackageBadge badge;
        // From another state first: the badge changes face in place.
        badge.setPackage(::package(QStringLiteral("downloading"), 10, 5), 1);
        badge.setPackage(package, sizeMB);
        badge.show();
        const QStringList faces = {QStringLiteral("size"), QStringLiteral("downloading"), QStringLiteral("ready"),
                                   QStringLiteral("failed")};
        // Exactly one face may be visible. The object names of the four faces are the same words
        // as in the table's face column.
        for (const QString &name : faces)
            QCOMPARE(badge.findChild<QWidget *>(name)->isVisible(), name == face);
        // The text sits in a different child for each face: a plain label for the size, a label
        // beside the bar while downloading, and a SymbolLabel for ready and failed.
        if (face == QLatin1String("size"))
            QCOMPARE(child(&badge, QStringLiteral("size"))->text(), text);
        else if (face == QLatin1String("downloading"))
            QCOMPARE(child(&badge, QStringLiteral("downloadSize"))->text(), text);
        else
            QCOMPARE(child<SymbolLabel>(&badge, face)->text(), text);
        if (bar >= 0)
            QCOMPARE(badge.findChild<QProgressBar *>()->value(), bar);
        badge.adjustSize();
        // Turns the row's name into a file name: "downloading, size 0" is saved as
        // packagebadge-downloading-size-0.
        saveGrab(&badge,
                 QStringLiteral("packagebadge-")
                     + QString::fromLatin1(QTest::currentDataTag())
                           .replace(QLatin1Char(' '), QLatin1Char('-'))
                           .remove(QLatin1Char(',')));
    }

    void speechRowFallsBackTo486()
    {
        SpeechPackageRow row;
        row.show();
        // Read before a package is set, so this is the row's built-in size; the package's own 512
        // MB replaces it afterwards.
        QCOMPARE(child(&row, QStringLiteral("size"))->text(), QStringLiteral("486 MB"));
        row.setPackage(package(QStringLiteral("missing"), 512, 0, QStringLiteral("Speech recognition")));
        QCOMPARE(child(&row, QStringLiteral("size"))->text(), QStringLiteral("512 MB"));
        row.resize(420, row.sizeHint().height());
        saveGrab(&row, QStringLiteral("speechpackagerow"));
    }

    void downloadBarHiddenWithoutDownloads()
    {
        DownloadBar bar;
        QVERIFY(bar.isHidden());
        // A failed package alone is enough to bring up the bar. The test never calls show(), so
        // setDownloads itself must do it.
        bar.setDownloads({package(QStringLiteral("failed"), 100)});
        QVERIFY(!bar.isHidden());
        bar.setDownloads({});
        QVERIFY(bar.isHidden());
    }

    void downloadBarCountsOnlyActivePackages()
    {
        DownloadBar bar;
        // The failed package counts neither in the names nor in the sums: 100 + 20 = 120 MB done
        // of 500 + 800 = 1300 MB, which makes 92 thousandths.
        bar.setDownloads({package(QStringLiteral("downloading"), 500, 100, QStringLiteral("French")),
                          package(QStringLiteral("failed"), 700, 0, QStringLiteral("Italian")),
                          package(QStringLiteral("downloading"), 800, 20, QStringLiteral("German"))});
        bar.resize(640, bar.sizeHint().height());
        bar.show();
        QCOMPARE(child(&bar, QStringLiteral("downloading"))->text(), QStringLiteral("Downloading french and german"));
        QCOMPARE(child(&bar, QStringLiteral("amount"))->text(), QStringLiteral("120 MB of 1.3 GB"));
        QCOMPARE(bar.findChild<QProgressBar *>()->value(), int(std::lround(120.0 / 1300 * 1000)));
        // While something is still downloading, the failure text and the retry button stay hidden,
        // although one package has failed.
        QVERIFY(!child<SymbolLabel>(&bar, QStringLiteral("failed"))->isVisible());
        QVERIFY(!child<QPushButton>(&bar, QStringLiteral("retry"))->isVisible());
        saveGrab(&bar, QStringLiteral("downloadbar-active"));
    }

    void downloadBarJoinsEveryNameWithAnd()
    {
        const QList<PackageStatus> three = {package(QStringLiteral("downloading"), 1, 0, QStringLiteral("French")),
                                            package(QStringLiteral("downloading"), 1, 0, QStringLiteral("German")),
                                            package(QStringLiteral("downloading"), 1, 0, QStringLiteral("Speech Recognition"))};
        // Names are put in lower case and joined by "and" throughout, with no commas, also when
        // there are three.
        QCOMPARE(DownloadBar::downloadingText(three), QStringLiteral("Downloading french and german and speech recognition"));
    }

    void downloadBarWithZeroSizes()
    {
        DownloadBar bar;
        // Nothing done of nothing: the fraction would be 0 / 0, and the bar has to show 0.
        bar.setDownloads({package(QStringLiteral("downloading"), 0, 0)});
        QCOMPARE(child(&bar, QStringLiteral("amount"))->text(), QStringLiteral("0 MB of 0 MB"));
        QCOMPARE(bar.findChild<QProgressBar *>()->value(), 0);
    }

    void downloadBarOffersRetryWhenAllFailed()
    {
        DownloadBar bar;
        bar.setDownloads({package(QStringLiteral("failed"), 500, 0, QStringLiteral("French")),
                          package(QStringLiteral("failed"), 700, 0, QStringLiteral("German"))});
        bar.resize(640, bar.sizeHint().height());
        bar.show();
        // Here the names keep their capitals and are separated by commas, unlike in the
        // downloading text.
        QCOMPARE(child<SymbolLabel>(&bar, QStringLiteral("failed"))->text(), QStringLiteral("Download failed: French, German"));
        QCOMPARE(child<SymbolLabel>(&bar, QStringLiteral("failed"))->role(), ColorRole::Orange);
        QVERIFY(!bar.findChild<QProgressBar *>()->isVisible());
        QVERIFY(!child(&bar, QStringLiteral("downloading"))->isVisible());
        auto *retry = child<QPushButton>(&bar, QStringLiteral("retry"));
        QVERIFY(retry->isVisible());
        // A signal spy records from the moment it is created, so it has to exist before the click.
        QSignalSpy retried(&bar, &DownloadBar::retryRequested);
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(retried.count(), 1);
        saveGrab(&bar, QStringLiteral("downloadbar-failed"));
    }

    void failureBanner()
    {
        EngineFailedBanner banner;
        QVERIFY(banner.isHidden());
        banner.setText(QStringLiteral("The translation engine stopped. ") + markup);
        QVERIFY(!banner.isHidden());
        QCOMPARE(banner.text(), QStringLiteral("The translation engine stopped. ") + markup);
        QCOMPARE(child(&banner, QStringLiteral("text"))->textFormat(), Qt::PlainText);
        // heightForWidth returns -1 for a widget whose height does not depend on its width, and
        // then the size hint is used.
        banner.resize(760, banner.heightForWidth(760) > 0 ? banner.heightForWidth(760) : banner.sizeHint().height());
        banner.show();
        saveGrab(&banner, QStringLiteral("enginefailedbanner"));
        // The banner does nothing to the engine itself; it reports each button through a signal of
        // its own, and one click must give exactly one signal.
        QSignalSpy restart(&banner, &EngineFailedBanner::restartRequested);
        QSignalSpy showLog(&banner, &EngineFailedBanner::showLogRequested);
        QTest::mouseClick(child<QPushButton>(&banner, QStringLiteral("restartEngine")), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&banner, QStringLiteral("showLog")), Qt::LeftButton);
        QCOMPARE(restart.count(), 1);
        QCOMPARE(showLog.count(), 1);
        QCOMPARE(child<QPushButton>(&banner, QStringLiteral("restartEngine"))->text(), QStringLiteral("Restart engine"));
        QCOMPARE(child<QPushButton>(&banner, QStringLiteral("showLog"))->text(), QStringLiteral("Show log"));
        // No value means no failure: the banner hides and forgets its text, so an old message
        // cannot come back with the next showing.
        banner.setText(std::nullopt);
        QVERIFY(banner.isHidden());
        QCOMPARE(banner.text(), QString());
    }

    // The two red banners: the microphone warning solid red with white text, the engine failure
    // pale red with ordinary text; both hidden without a text and showing markup literally.
    void bannerTones_data()
    {
        QTest::addColumn<Banner::Tone>("tone");
        QTest::addColumn<QString>("textRole");
        QTest::addColumn<bool>("solid");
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
        // The banner was never shown by the test, so setting a text is what reveals it.
        QVERIFY(!banner.isHidden());
        QCOMPARE(banner.text(), markup);
        QLabel *text = child(&banner, QStringLiteral("text"));
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->property("colorRole").toString(), textRole);
        banner.resize(600, banner.sizeHint().height());
        const QImage picture = banner.grab().toImage();
        const QColor corner = picture.pixelColor(2, 2);
        const QColor red = ColorRoles::color(ColorRole::Red);
        // Compares two yes-or-no answers: the corner must equal the full red for the strong tone
        // and must differ from it for the light one.
        QCOMPARE(corner == red, solid);
        if (!solid) // a tint of red over the window's background
            QVERIFY(corner.red() > corner.green() && corner.red() > corner.blue());
        banner.setText(std::nullopt);
        QVERIFY(banner.isHidden());
        QCOMPARE(banner.text(), QString());
    }

    void beforeMeetingCardPicture()
    {
        SectionCard card(QStringLiteral("Before the meeting"));
        // Four rows with one check in each state, so the saved picture shows the three icons and
        // the spinner together.
        Check mic = check(QStringLiteral("mic"), Check::State::Ok, QStringLiteral("Microphone allowed"));
        Check level = check(QStringLiteral("level"), Check::State::Warn, QStringLiteral("No sound yet"),
                            QStringLiteral("Speak near the microphone, or check the sound system's cable."));
        Check net = check(QStringLiteral("net"), Check::State::Pending, QStringLiteral("Internet connected"));
        Check key = check(QStringLiteral("key"), Check::State::Bad, QStringLiteral("No API key"),
                          QStringLiteral("Add one in Settings → AI."));
        // The closure is empty because nothing is clicked here; the action is there to make the
        // row show its button.
        key.action = Check::Action{QStringLiteral("Settings…"), [] {}};
        for (const Check &c : {mic, level, net, key})
            card.addWidget(new CheckRow(c));
        // Wrapped details make the card's height depend on its width, so it is asked for the
        // height at 298 pixels, with the size hint as a fallback.
        card.resize(298, card.heightForWidth(298) > 0 ? card.heightForWidth(298) : card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        saveGrab(&card, QStringLiteral("sectioncard-checks"));
        // The rows were created without a parent; finding them below the card shows that addWidget
        // adopted them, so the card also deletes them.
        QCOMPARE(card.findChildren<CheckRow *>().size(), 4);
    }
};

// The generated moc code needs the complete class, so its include comes at the end of the file.
VORLUNE_WIDGET_TEST_MAIN(TestSharedWidgets)
#include "tst_sharedwidgets.moc"
