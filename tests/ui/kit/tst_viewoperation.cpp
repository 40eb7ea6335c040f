/*
 * Drives the view-bound ways of running asynchronous work through their whole life: start, busy,
 * outcome, and a view that disappears midway. Each test hands over a coroutine from a Gate, which
 * counts its start and then waits, so the test can look at the state in between before it opens
 * the gate with a chosen end. After that it waits until the work has settled and compares signals,
 * label and values with that end. Gates and counters are locals of the tests, so work has to
 * finish before they go out of scope.
 */
#include "BelowTheFold.h"
#include "TestEnvironment.h"
#include "ui/kit/KeyedOperation.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/ViewTask.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroSignal>

#include <memory>

namespace {
// Work that waits until the test lets it end, then ends the way the test chose.
class Gate : public QObject {
    Q_OBJECT
public:
    // OlderHub ends as a refusal too, but its problem is of kind Notice, which the error label
    // shows in another colour.
    enum class End { Done, Refused, OlderHub, Unknown, Stale };

    auto work(int *started)
    {
        // The lambda is a coroutine and reads its captures through the closure object, so closure,
        // gate and counter must all exist until it ends.
        return [this, started]() -> QCoro::Task<Outcome<int>> {
            // Counted before the first wait, so the counter tells whether the body was entered,
            // even while the gate is shut.
            ++*started;
            // Only an emission after this point wakes the work, so a gate has to be opened after
            // the start. One opening releases all work waiting on the same gate.
            co_await qCoro(this, &Gate::opened);
            switch (m_end) {
            case End::Done:
                co_return Outcome<int>::done(42);
            case End::Refused:
                co_return Outcome<int>::refused({QStringLiteral("The engine refused <b>it</b>.")});
            case End::OlderHub:
                co_return Outcome<int>::refused({QStringLiteral("Available after the next update."), Problem::Kind::Notice});
            case End::Unknown:
                co_return Outcome<int>::unknown({QStringLiteral("Nobody knows whether it happened.")});
            case End::Stale:
                co_return Outcome<int>::stale();
            }
            co_return Outcome<int>::stale();
        };
    }

    void open(End end)
    {
        // Stored before the signal, because the work reads it as soon as it resumes.
        m_end = end;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    End m_end = End::Done;
};
}

class ViewOperationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void busyBeforeTheFirstWaitAndOneStartOnly()
    {
        QWidget view;
        auto *button = new QPushButton(&view);
        auto *op = new ViewOperation(&view);
        op->addControl(button);
        QList<bool> busyChanges;
        connect(op, &ViewOperation::busyChanged, &view, [&](bool busy) { busyChanges.append(busy); });
        Gate gate;
        int started = 0;

        QVERIFY(op->start(gate.work(&started)));
        // No event loop has run: the control is already off.
        QVERIFY(op->busy());
        QVERIFY(!button->isEnabled());
        QCOMPARE(busyChanges, QList<bool>{true});
        // A start while busy returns false and must not enter the work: the counter stays at 1.
        QVERIFY(!op->start(gate.work(&started)));
        QCOMPARE(started, 1);

        gate.open(Gate::End::Done);
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
        QVERIFY(button->isEnabled());
        QCOMPARE(busyChanges, (QList<bool>{true, false}));
        QVERIFY(!op->error());
        // The same operation can be used again once it has ended; the counter reaching 2 shows
        // that the work really ran.
        QVERIFY(op->start(gate.work(&started)));
        QCOMPARE(started, 2);
        gate.open(Gate::End::Done);
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
    }

    void outcomeShownInTheErrorLabel_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colorRole");
        // The end travels as an int and is cast back to Gate::End when the gate is opened.
        QTest::newRow("refused") << int(Gate::End::Refused) << "The engine refused <b>it</b>."
                                 << "red";
        QTest::newRow("older hub lacks the route") << int(Gate::End::OlderHub) << "Available after the next update."
                                                   << "secondary";
        QTest::newRow("unknown") << int(Gate::End::Unknown) << "Nobody knows whether it happened."
                                 << "red";
    }

    void outcomeShownInTheErrorLabel()
    {
        QFETCH(int, end);
        QFETCH(QString, text);
        QFETCH(QString, colorRole);
        QWidget view;
        auto *label = new QLabel(&view);
        auto *op = new ViewOperation(&view);
        op->setErrorLabel(label);
        // The view is never shown, so isVisible() would be false throughout; isHidden() tells the
        // label's own state.
        QVERIFY(label->isHidden());
        // Empty means that no finished() has arrived, which the stale run below relies on.
        std::optional<Outcome<>> finished;
        connect(op, &ViewOperation::finished, &view, [&](const Outcome<> &outcome) { finished = outcome; });
        QList<int> values;
        Gate gate;
        int started = 0;

        op->start(gate.work(&started), [&](int value) { values.append(value); });
        gate.open(Gate::End(end));
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
        QVERIFY(finished);
        // Only Unknown keeps a kind of its own here; Refused and OlderHub both arrive as Refused.
        QCOMPARE(int(finished->kind()),
                 end == int(Gate::End::Unknown) ? int(Outcome<>::Kind::Unknown) : int(Outcome<>::Kind::Refused));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->isHidden());
        QCOMPARE(label->property("colorRole").toString(), colorRole);
        QVERIFY(values.isEmpty());

        // A stale answer changes nothing: the problem stays, no value, no finished().
        finished.reset();
        op->start(gate.work(&started), [&](int value) { values.append(value); });
        gate.open(Gate::End::Stale);
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
        QVERIFY(!finished);
        QCOMPARE(label->text(), text);
        QVERIFY(!label->isHidden());
        QVERIFY(values.isEmpty());

        // The next done clears it and hands the value over.
        op->start(gate.work(&started), [&](int value) { values.append(value); });
        gate.open(Gate::End::Done);
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
        QVERIFY(label->isHidden());
        QVERIFY(!op->error());
        // Exactly one 42 after three runs: the failed and the stale one added nothing.
        QCOMPARE(values, QList<int>{42});
    }

    // A problem line below the fold of a scrolling pane is scrolled into view when it shows.
    void failureScrolledIntoView()
    {
        BelowTheFold pane;
        auto *label = pane.add(new QLabel(pane.content));
        auto *op = new ViewOperation(pane.content);
        op->setErrorLabel(label);
        QVERIFY(pane.show());
        // Starting from 0 means that a later offset can only come from the problem line appearing.
        QCOMPARE(pane.scrolled(), 0);
        Gate gate;
        int started = 0;

        op->start(gate.work(&started));
        gate.open(Gate::End::Refused);
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
        // The region is empty while the pane clips the label away. Scrolling may follow the end of
        // the busy state, so this is waited for.
        QTRY_VERIFY(!label->visibleRegion().isEmpty());
        QVERIFY(pane.scrolled() > 0);
    }

    // The work runs to its end without its view; nothing of the view is touched then.
    void workOutlivesItsView()
    {
        // Held by pointer so that the view can be destroyed while the work waits; the operation
        // and the label are its children and go with it.
        auto view = std::make_unique<QWidget>();
        auto *op = new ViewOperation(view.get());
        op->setErrorLabel(new QLabel(view.get()));
        Gate gate;
        int started = 0;
        bool ended = false;
        bool handed = false;
        auto work = gate.work(&started);
        // The wrapper notes that the work got past its wait. The operation is gone by then, so
        // busy() can't be asked.
        op->start(
            [&]() -> QCoro::Task<Outcome<int>> {
                const Outcome<int> outcome = co_await work();
                ended = true;
                co_return outcome;
            },
            [&](int) { handed = true; });
        view.reset();
        gate.open(Gate::End::Done);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        QCOMPARE(started, 1);
        QVERIFY(!handed);
    }

    // Work without a busy state: the view's part runs for an outcome that is not stale, while the
    // view is there.
    void viewTaskResumesOnlyInItsView()
    {
        auto view = std::make_unique<QWidget>();
        QList<int> kinds;
        int started = 0;
        const auto resumed = [&](const Outcome<int> &outcome) { kinds.append(int(outcome.kind())); };
        for (Gate::End end : {Gate::End::Done, Gate::End::Stale, Gate::End::Refused}) {
            Gate gate;
            ViewTask::start(view.get(), gate.work(&started), resumed);
            // Taken before the gate opens, since the outcome may be handed over during the
            // opening.
            const int before = kinds.size();
            gate.open(end);
            // A stale end adds nothing that could be waited for, so its condition is true at once.
            // The count goes from 0 to 1 for Done, stays at 1 for Stale and reaches 2 for Refused.
            QTRY_VERIFY_WITH_TIMEOUT(kinds.size() > before || end == Gate::End::Stale, 10000);
        }
        QCOMPARE(started, 3);
        QCOMPARE(kinds, (QList<int>{int(Outcome<>::Kind::Done), int(Outcome<>::Kind::Refused)}));

        Gate gate;
        bool ended = false;
        // Kept in a local because the wrapper below refers to it and the coroutine needs its
        // closure until it ends.
        auto work = gate.work(&started);
        ViewTask::start(
            view.get(),
            [&]() -> QCoro::Task<Outcome<int>> {
                const Outcome<int> outcome = co_await work();
                ended = true;
                co_return outcome;
            },
            resumed);
        view.reset();
        gate.open(Gate::End::Done);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        // Still the two entries from the loop: the work ended as Done, but its view was gone, so
        // the callback did not run.
        QCOMPARE(kinds.size(), 2);
    }

    // Per-row work: one at a time for a key, keys side by side, and the outcome told per key.
    void keyedWorkRunsPerKey()
    {
        QWidget view;
        auto *rows = new KeyedOperation(&view);
        QList<QPair<QString, bool>> busyChanges;
        connect(rows, &KeyedOperation::busyChanged, &view, [&](const QString &key, bool busy) {
            busyChanges.append({key, busy});
        });
        QList<QPair<QString, int>> ends;
        connect(rows, &KeyedOperation::finished, &view, [&](const QString &key, const Outcome<> &outcome) {
            ends.append({key, int(outcome.kind())});
        });
        // A gate for each key lets the two pieces of work end separately, and in the opposite
        // order to their start.
        Gate french;
        Gate german;
        int started = 0;

        QVERIFY(rows->start(QStringLiteral("fr"), french.work(&started)));
        QVERIFY(rows->busy(QStringLiteral("fr")));
        // Refused because this key is busy; it adds neither a start nor a busy change, as the
        // count of 2 and the list at the end show.
        QVERIFY(!rows->start(QStringLiteral("fr"), french.work(&started)));
        QVERIFY(rows->start(QStringLiteral("de"), german.work(&started)));
        QCOMPARE(started, 2);

        german.open(Gate::End::Refused);
        QTRY_VERIFY_WITH_TIMEOUT(!rows->busy(QStringLiteral("de")), 10000);
        QVERIFY(rows->busy(QStringLiteral("fr")));
        french.open(Gate::End::Stale);
        QTRY_VERIFY_WITH_TIMEOUT(!rows->busy(QStringLiteral("fr")), 10000);
        // The stale end of "fr" sends no finished(), yet its busy state is still cleared, so the
        // list below holds four changes against one end here.
        QCOMPARE(ends, (QList<QPair<QString, int>>{{QStringLiteral("de"), int(Outcome<>::Kind::Refused)}}));
        QCOMPARE(busyChanges,
                 (QList<QPair<QString, bool>>{{QStringLiteral("fr"), true},
                                              {QStringLiteral("de"), true},
                                              {QStringLiteral("de"), false},
                                              {QStringLiteral("fr"), false}}));
    }
};

// Both Gate and the test class use Q_OBJECT inside a .cpp file, so the moc output has to be
// included at the end of it.
VORLUNE_WIDGET_TEST_MAIN(ViewOperationTest)
#include "tst_viewoperation.moc"
