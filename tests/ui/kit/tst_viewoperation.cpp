#include "BelowTheFold.h"
#include "TestEnvironment.h"
#include "hub/HubErrors.h"
#include "ui/kit/ViewOperation.h"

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
    enum class End { Success, Refusal, OlderHub, NoticeTextRefused, HubFailure };

    ViewOperation::Work work(int *started)
    {
        return [this, started]() -> QCoro::Task<std::optional<Problem>> {
            ++*started;
            const QPointer<Gate> self(this);
            co_await qCoro(this, &Gate::opened);
            switch (m_end) {
            case End::Success:
                co_return std::nullopt;
            case End::Refusal:
                co_return Problem{QStringLiteral("The engine refused it.")};
            case End::OlderHub:
                throw HubClient::NotAvailable();
            case End::NoticeTextRefused:
                // A refusal that happens to read like the older hub's notice is still a refusal.
                co_return Problem{HubClient::NotAvailable().text()};
            case End::HubFailure:
                throw HubClient::Failure(QStringLiteral("Cannot reach vorlune.church. <b>Check</b> the network."));
            }
            co_return std::nullopt;
        };
    }

    void open(End end)
    {
        m_end = end;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    End m_end = End::Success;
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
        QVERIFY(!op->start(gate.work(&started)));
        QCOMPARE(started, 1);

        gate.open(Gate::End::Success);
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
        QVERIFY(button->isEnabled());
        QCOMPARE(busyChanges, (QList<bool>{true, false}));
        QVERIFY(!op->error());
        QVERIFY(op->start(gate.work(&started)));
        QCOMPARE(started, 2);
        gate.open(Gate::End::Success);
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
    }

    void outcomeShownInTheErrorLabel_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colorRole");
        QTest::newRow("refusal") << int(Gate::End::Refusal) << "The engine refused it."
                                 << "red";
        QTest::newRow("older hub lacks the route") << int(Gate::End::OlderHub) << "Available after the next update."
                                                   << "secondary";
        QTest::newRow("refusal worded as the notice") << int(Gate::End::NoticeTextRefused)
                                                      << "Available after the next update."
                                                      << "red";
        QTest::newRow("hub error thrown") << int(Gate::End::HubFailure)
                                          << "Cannot reach vorlune.church. <b>Check</b> the network."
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
        QVERIFY(label->isHidden());
        std::optional<Problem> finished;
        connect(op, &ViewOperation::finished, &view, [&](const std::optional<Problem> &error) { finished = error; });
        Gate gate;
        int started = 0;

        op->start(gate.work(&started));
        gate.open(Gate::End(end));
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
        QVERIFY(finished);
        QCOMPARE(finished->text, text);
        QCOMPARE(finished->notice(), colorRole == QLatin1String("secondary"));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->isHidden());
        QCOMPARE(label->property("colorRole").toString(), colorRole);

        // The next success clears it.
        op->start(gate.work(&started));
        gate.open(Gate::End::Success);
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
        QVERIFY(label->isHidden());
        QVERIFY(!op->error());
    }

    // A problem line below the fold of a scrolling pane is scrolled into view when it shows.
    void failureScrolledIntoView()
    {
        BelowTheFold pane;
        auto *label = pane.add(new QLabel(pane.content));
        auto *op = new ViewOperation(pane.content);
        op->setErrorLabel(label);
        QVERIFY(pane.show());
        QCOMPARE(pane.scrolled(), 0);
        Gate gate;
        int started = 0;

        op->start(gate.work(&started));
        gate.open(Gate::End::Refusal);
        QTRY_VERIFY_WITH_TIMEOUT(!op->busy(), 10000);
        QTRY_VERIFY(!label->visibleRegion().isEmpty());
        QVERIFY(pane.scrolled() > 0);
    }

    void workOutlivesItsView()
    {
        auto view = std::make_unique<QWidget>();
        auto *op = new ViewOperation(view.get());
        op->setErrorLabel(new QLabel(view.get()));
        Gate gate;
        int started = 0;
        bool ended = false;
        op->start([&]() -> QCoro::Task<std::optional<Problem>> {
            co_await gate.work (&started)();
            ended = true;
            co_return Problem{QStringLiteral("Shown nowhere.")};
        });
        view.reset();
        gate.open(Gate::End::Success);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        QCOMPARE(started, 1);
    }
};

VORLUNE_WIDGET_TEST_MAIN(ViewOperationTest)
#include "tst_viewoperation.moc"
