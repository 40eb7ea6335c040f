/*
 * Runs each confirmation box against each way of answering it and counts how often the action was
 * really carried out, by requests received or by the model's signal. An Asking bundles the steps
 * for one box, and the data function crosses the six of them with five answers into thirty rows.
 * One model, engine and hub serve all rows, so each row's prepare step first brings them back to
 * the state it needs. The test then makes the view, marks the request log, triggers the box,
 * answers it and compares the count.
 */
#include "ConfirmationTesting.h"
#include "SettingsTesting.h"
#include "TestEnvironment.h"
#include "core/HubAccount.h"
#include "ui/main/topbar/StartButton.h"
#include "ui/settings/billing/BillingSettings.h"
#include "ui/settings/billing/BundleButton.h"
#include "ui/settings/congregation/CongregationSettings.h"
#include "ui/settings/languages/LanguageAction.h"
#include "ui/settings/languages/LanguageSettings.h"

#include <QPushButton>

#include <functional>
#include <memory>

using namespace CardTesting;
using namespace ConfirmationTesting;
using namespace ModelTesting;
using namespace SettingsTesting;

namespace {
// Clicks the pane's button of this name once it shows and takes clicks.
template <typename Button>
void clickWhenReady(QWidget *pane, const char *name)
{
    Button *button = nullptr;
    // The lookup is part of the retried condition, so a button that the pane creates or replaces
    // late is still found.
    QTRY_VERIFY_WITH_TIMEOUT(
        (button = pane->findChild<Button *>(QString::fromLatin1(name))) && button->isVisible() && button->isEnabled(), 10000);
    click(button);
}

// One confirmation: the view that asks, what the operator does to be asked, and how many times
// the action was carried out since a mark.
struct Asking {
    // Brings the shared model into the state the action needs, whatever the previous row left
    // behind.
    std::function<void(AppModel *)> prepare;
    // Makes a new view for each row.
    std::function<QWidget *(AppModel *)> view;
    std::function<void(QWidget *)> ask;
    // Takes the mark from requestMark(). Counters that prepare has already emptied ignore it.
    std::function<int(qsizetype)> performed;
};
}
// Lets a test data column carry an Asking, since QFETCH reads the value back through Qt's
// meta-type system.
Q_DECLARE_METATYPE(Asking)

// Every confirmation of the console: Return and Escape never carry the action out, Cancel does
// not either, and the action's button carries it out once. The destructive button reads in red,
// the box is as wide as its title.
class TestConfirmations : public QObject {
    Q_OBJECT

    StandinHub hub;
    // Made in initTestCase, before the data function runs, because signOut() connects to its model
    // while the rows are being built.
    std::unique_ptr<ModelRig> rig;

    // The engine is made to report a running meeting, and the row goes on only once the model has
    // noticed it.
    Asking stopMeeting()
    {
        return {[](AppModel *model) {
                    behave({}, meetingRunning({"en"}, {"fr"}));
                    QTRY_VERIFY_WITH_TIMEOUT(model->meetingRunning(), 10000);
                },
                [](AppModel *model) { return new StartButton(model); },
                [](QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); },
                [](qsizetype mark) { return int(posted("api/stop", mark).size()); }};
    }

    // Spanish is installed but is neither a speaker nor a target in the profile. The new behaviour
    // carries no status patch, so the meeting reported for the stop rows ends, and prepare waits
    // until the model sees that.
    Asking removeLanguage()
    {
        return {[](AppModel *model) {
                    behave({{"api/packages", packagesRoute({{"en", "ready"}, {"fr", "ready"}, {"es", "ready"}})}});
                    QTRY_VERIFY_WITH_TIMEOUT(!model->meetingRunning(), 10000);
                },
                [](AppModel *model) { return new LanguageSettings(model); },
                [](QWidget *pane) {
                    auto *action = pane->findChild<LanguageAction *>(QStringLiteral("languageAction:es"));
                    QTRY_VERIFY(action && action->isVisible());
                    click(action->findChild<QPushButton *>("packageButton"));
                },
                [](qsizetype mark) { return int(posted("api/packages/remove", mark).size()); }};
    }

    // No meeting, the stand-in hub as seeded and this computer joined to its congregation.
    void joinedWithoutAMeeting(AppModel *model)
    {
        behave({});
        QTRY_VERIFY_WITH_TIMEOUT(!model->meetingRunning(), 10000);
        // Undoes what earlier rows did at the hub, such as a revoked computer or a removed card.
        // Clearing the request log afterwards lets the hub counters start from zero without a
        // mark.
        QVERIFY(hub.resetState());
        hub.clearRequests();
        // Joins again only if an earlier row left the model not joined or its profile not set up.
        if (!(model->hubAccount()->link() == HubAccount::Link::joined) || !model->profile().setupDone)
            QVERIFY(joinAsSeeded(*model));
    }

    Asking signOut()
    {
        // The counter is shared because the connection and the lambdas outlive this function. The
        // connection is made once for all sign-out rows, so prepare sets the count back to zero,
        // after any joining is done.
        auto signedOut = std::make_shared<int>(0);
        QObject::connect(&rig->model(), &AppModel::signedOut, &rig->model(), [signedOut] { ++*signedOut; });
        return {[this, signedOut](AppModel *model) {
                    joinedWithoutAMeeting(model);
                    *signedOut = 0;
                },
                [](AppModel *model) { return new CongregationSettings(model); },
                [](QWidget *pane) { click(pane->findChild<QPushButton *>("signOut")); },
                [signedOut](qsizetype) { return *signedOut; }};
    }

    Asking revoke()
    {
        return {[this](AppModel *model) { joinedWithoutAMeeting(model); },
                [](AppModel *model) { return new CongregationSettings(model); },
                [](QWidget *pane) {
                    // The seeded congregation's other computer.
                    QWidget *row = nullptr;
                    // The row is looked up again at each try, as the list of computers may fill in
                    // after the view appears.
                    QTRY_VERIFY((row = pane->findChild<QWidget *>("deviceRow:2")) && row->isVisible());
                    click(row->findChild<QPushButton *>("revoke"));
                },
                [this](qsizetype) { return int(hub.requests("POST /api/vl/devices/revoke").size()); }};
    }

    // Joined, with a card saved at the hub that billing already shows.
    void joinedWithACard(AppModel *model)
    {
        // Must come before the patch, because resetting the hub would wipe the saved card.
        joinedWithoutAMeeting(model);
        QVERIFY(hub.patchState(
            {{"billing",
              QJsonObject{
                  {"card", QJsonObject{{"brand", "visa"}, {"last4", "4242"}, {"exp_month", 4}, {"exp_year", 2031}}}}}}));
        // The card was changed behind the model's back, so the model has to fetch billing before
        // it can offer the one-click purchase.
        runTask(model->refreshBilling());
        QTRY_VERIFY_WITH_TIMEOUT(model->hubAccount()->oneClick(), 10000);
    }

    Asking removeCard()
    {
        return {[this](AppModel *model) { joinedWithACard(model); }, [](AppModel *model) { return new BillingSettings(model); },
                [](QWidget *pane) { clickWhenReady<QPushButton>(pane, "removeCard"); },
                [this](qsizetype) { return int(hub.requests("POST /api/vl/card/remove").size()); }};
    }

    // The one-click purchase on the saved card.
    Asking buy()
    {
        // Same preparation as removing the card. Each row saves the card anew, so a removal in an
        // earlier row does not matter here.
        return {[this](AppModel *model) { joinedWithACard(model); }, [](AppModel *model) { return new BillingSettings(model); },
                [](QWidget *pane) { clickWhenReady<BundleButton>(pane, "bundle25"); },
                [this](qsizetype) { return int(hub.requests("POST /api/vl/topup").size()); }};
    }

private Q_SLOTS:
    void initTestCase()
    {
        START_PANE_WORLD(hub, 0.05);
        rig = modelWithPackages(hub, {"speech", "en", "fr", "es"});
        // The profile is complete before launch, so the model starts with English to French and
        // leaves Spanish free to remove.
        Profile profile = rig->model().profile();
        profile.speakers = QStringList{"en"};
        profile.targets = QStringList{"fr"};
        rig->model().setProfile(profile);
        rig->model().launch();
        WAIT_ENGINE_READY(*rig);
    }

    // Destroys the model while the hub, a member of this class, still exists.
    void cleanupTestCase() { rig.reset(); }

    void onlyTheActionButtonActs_data()
    {
        QTest::addColumn<Asking>("asking");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("performed");
        const QList<std::pair<const char *, Asking>> askings{
            {"stop meeting", stopMeeting()}, {"remove language", removeLanguage()},
            {"sign out", signOut()},         {"revoke", revoke()},
            {"remove card", removeCard()},   {"buy on the saved card", buy()}};
        // The number is how often the action must have been carried out: once for its own button,
        // zero for the other four.
        const QList<std::tuple<const char *, Answer, int>> answers{{"action", Answer::Action, 1},
                                                                   {"cancel", Answer::Cancel, 0},
                                                                   {"Return", Answer::Return, 0},
                                                                   {"Return on the action", Answer::ReturnOnAction, 0},
                                                                   {"Escape", Answer::Escape, 0}};
        for (const auto &[name, asking] : askings) {
            // Names a row after both parts, for example "revoke, Escape".
            for (const auto &[how, answer, performed] : answers)
                QTest::addRow("%s, %s", name, how) << asking << answer << performed;
        }
    }
    void onlyTheActionButtonActs()
    {
        QFETCH(Asking, asking);
        QFETCH(Answer, answer);
        QFETCH(int, performed);
        asking.prepare(&rig->model());
        // A failed check inside a lambda returns only from that lambda, so the test has to stop
        // itself here. The same holds after ask below.
        QVERIFY(!QTest::currentTestFailed());
        QWidget *view = asking.view(&rig->model());
        CardWindow window(view, 600);
        QTest::qWait(50); // the view's first refresh
        // Taken after the view's first refresh and just before asking, so that earlier requests
        // are not counted as the action.
        const qsizetype mark = requestMark();
        asking.ask(view);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(open());
        Confirmation *box = open();
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // A default button would be pressed by Return, which must not carry the action out.
        QVERIFY(!box->actionButton()->isDefault());
        // Applies only to boxes whose action has the destructive role. Others, if any, are not
        // checked for colour.
        if (box->buttonRole(box->actionButton()) == QMessageBox::DestructiveRole)
            QCOMPARE(box->actionButton()->property("colorRole").toString(), QStringLiteral("red"));
        // The title bar needs room beyond the text itself, so the box must exceed the title's
        // width by more than 100 pixels.
        QVERIFY(box->width() > QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()) + 100);

        // Qualified because the local variable answer hides the function of that name.
        QVERIFY(ConfirmationTesting::answer(answer));
        if (answer == Answer::Return || answer == Answer::ReturnOnAction) {
            // Return cancels, or leaves the box open for a choice.
            QTest::qWait(50);
            if (open())
                QVERIFY(ConfirmationTesting::answer(Answer::Cancel));
        }
        // Whichever way the box was answered, it must be gone before the count is read.
        QTRY_VERIFY(!open());
        // The request may arrive a little later, so an expected action is waited for. With zero
        // expected there is nothing to wait for.
        if (performed)
            QTRY_COMPARE(asking.performed(mark), performed);
        // Leaves time for a late or second request. Without this pause an unwanted action would
        // pass unseen in the rows that expect zero, and a doubled one in those that expect one.
        QTest::qWait(300);
        QCOMPARE(asking.performed(mark), performed);
    }
};

QTEST_MAIN(TestConfirmations)
#include "tst_confirmations.moc"
