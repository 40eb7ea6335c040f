#include "CardTesting.h"
#include "PaneWorld.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/main/sidebar/BeforeMeeting.h"
#include "ui/shared/CheckRow.h"

#include <QPushButton>
#include <QSettings>

using namespace CardTesting;
using namespace ModelTesting;

namespace {
// The ids of the card's rows from top to bottom, as laid out.
QStringList shownRows(const BeforeMeeting &card)
{
    // findChildren() does not follow the layout, so the rows are sorted by their y position below.
    // Hidden rows are dropped first, as their position says nothing about what is shown.
    QList<CheckRow *> rows = card.findChildren<CheckRow *>();
    rows.removeIf([](CheckRow *row) { return row->isHidden(); });
    std::sort(rows.begin(), rows.end(), [](CheckRow *a, CheckRow *b) { return a->y() < b->y(); });
    QStringList ids;
    for (CheckRow *row : rows)
        ids.append(row->id());
    return ids;
}

QStringList checkIds(const AppModel &model)
{
    QStringList ids;
    for (const Check &check : model.checks())
        ids.append(check.id);
    return ids;
}

QPushButton *action(CheckRow *row)
{
    // Takes a null row, so the result of card.row() can be passed on unchecked. A button that
    // exists but is not visible counts as none, which is why the card must be in a shown window.
    QPushButton *button = row ? row->findChild<QPushButton *>("action") : nullptr;
    return button && button->isVisible() ? button : nullptr;
}

void saveProfile(const QStringList &speakers, const QStringList &targets)
{
    // Starts from the common test profile and changes just the two language lists. The tests call
    // this before they build the rig.
    Profile profile = setUpProfile();
    profile.speakers = speakers;
    profile.targets = targets;
    profile.save();
}
}

// The readiness card before a meeting: its rows follow the model's checks in place, and each
// row's button does what it offers, against the stand-in engine.
class TestReadinessCard : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    void init() { PaneWorld::fresh(hub); }

    // A language whose download failed gives a blocking row with "Download"; the button asks
    // the engine for the meeting's languages, and the same row turns ready once they are in.
    void rowsFollowTheChecksAndDownloadFixesTheLanguages()
    {
        // Spanish is left out here while the profile below wants it. With its download failing
        // too, it is the one language the row names as missing.
        seedEngine({}, {"speech", "en", "fr"});
        saveProfile({"en"}, {"fr", "es"});
        StandinEngine::setBehaviour({{"download_fail", QJsonObject{{"es", "No space left on the disk"}}}, {"speed", 20}});
        // Declared before the card, which takes a pointer to the model: locals are destroyed in
        // reverse order, so the model outlives the card.
        ModelRig rig;
        BeforeMeeting card(&rig.model());
        CardWindow window(&card);
        QCOMPARE(card.title(), QStringLiteral("BEFORE THE MEETING"));
        QCOMPARE(shownRows(card), checkIds(rig.model()));
        CheckRow *engineRow = card.row("engine");
        QVERIFY(engineRow);
        QCOMPARE(engineRow->state(), Check::State::Pending);
        QVERIFY(engineRow->findChild<ActivitySpinner *>()->isSpinning());
        window.grab("beforemeeting-engine-starting");

        // Taken before the launch, to be compared after the rows have changed.
        CheckRow *power = card.row("power");
        CheckRow *key = card.row("key");
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        // The row may not exist at first, so the pointer is tested before its state. The long
        // limit leaves time for the start and the failed download.
        QTRY_VERIFY_WITH_TIMEOUT(card.row("models") && card.row("models")->state() == Check::State::Bad, 20000);
        QTRY_COMPARE(shownRows(card), checkIds(rig.model()));
        QVERIFY(!card.row("engine"));
        // Rows that stay are the same widgets.
        QCOMPARE(card.row("power"), power);
        QCOMPARE(card.row("key"), key);
        CheckRow *models = card.row("models");
        QCOMPARE(labelText(models, "title"), QStringLiteral("Languages not downloaded"));
        QCOMPARE(labelText(models, "detail"), QStringLiteral("Spanish"));
        QVERIFY(action(models));
        QCOMPARE(action(models)->text(), QStringLiteral("Download"));
        window.grab("beforemeeting-not-downloaded");

        // The new behaviour no longer contains the failure, so it has to be set before the click
        // that asks for the download again.
        StandinEngine::setBehaviour({{"speed", 20}});
        // The mark comes before the click, so earlier download requests are not counted.
        const qsizetype mark = requestMark();
        QTest::mouseClick(action(models), Qt::LeftButton);
        QTRY_COMPARE(posted("api/packages/download", mark).size(), 1);
        // The request names the meeting's whole set, speakers before targets, and not just the
        // missing "es".
        QCOMPARE(posted("api/packages/download", mark).first(), QJsonObject({{"languages", QJsonArray{"en", "fr", "es"}}}));
        // Reads the state through the pointer taken before the click. The next line confirms that
        // the card still uses that widget.
        QTRY_COMPARE_WITH_TIMEOUT(models->state(), Check::State::Ok, 20000);
        QCOMPARE(card.row("models"), models);
        QCOMPARE(labelText(models, "title"), QStringLiteral("Languages downloaded"));
        QVERIFY(!action(models));
        QTRY_COMPARE(shownRows(card), checkIds(rig.model()));
        window.grab("beforemeeting-ready");
    }

    // Hidden (as all through a meeting) the card does not follow the model; shown again it catches up.
    void hiddenCardCatchesUpWhenShown()
    {
        seedReady();
        saveProfile({"en"}, {"fr"});
        ModelRig rig;
        BeforeMeeting card(&rig.model());
        CardWindow window(&card);
        QVERIFY(card.row("engine"));
        card.hide();
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        // The model has to drop its engine check first; otherwise the old row in the card would
        // prove nothing. The short wait that follows gives a pending update time to reach the
        // card.
        QTRY_VERIFY(!checkIds(rig.model()).contains("engine"));
        QTest::qWait(50);
        QVERIFY(card.row("engine"));

        card.show();
        // One pass of the event loop is enough for the card to catch up: the engine row is then
        // checked without a retry.
        QApplication::processEvents();
        QVERIFY(!card.row("engine"));
        QTRY_COMPARE(shownRows(card), checkIds(rig.model()));
    }

    // Translating with an own key that is missing: "Settings…" opens the settings on the AI tab.
    void missingKeyRowOpensTheAISettings()
    {
        seedReady();
        saveProfile({"en"}, {"fr"});
        // Set before the launch, so the engine reports it from its first status on.
        patchStatus({{"claude_access", "key"}});
        ModelRig rig;
        int opened = 0;
        QObject::connect(&rig.model(), &AppModel::settingsRequested, [&opened] { ++opened; });
        BeforeMeeting card(&rig.model());
        CardWindow window(&card);
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        QTRY_COMPARE_WITH_TIMEOUT(labelText(card.row("key"), "title"), QStringLiteral("No API key"), 20000);
        CheckRow *key = card.row("key");
        QCOMPARE(key->state(), Check::State::Bad);
        QCOMPARE(labelText(key, "detail"), QStringLiteral("Add one in Settings → AI."));
        window.grab("beforemeeting-no-key");

        QVERIFY(action(key));
        QTest::mouseClick(action(key), Qt::LeftButton);
        // Compared without waiting: the signal must come during the click itself.
        QCOMPARE(opened, 1);
        // A fresh QSettings object reads the stored value, which shows that the tab was written
        // and not just kept in memory.
        QCOMPARE(QSettings("Vorlune", "Vorlune").value("settingsTab").toString(), QStringLiteral("ai"));
    }

    // An engine that keeps exiting is given up; "Try again" launches it afresh.
    void failedEngineRowRestartsTheEngine()
    {
        seedReady();
        saveProfile({"en"}, {"fr"});
        StandinEngine::setBehaviour({{"exit_at_once", 3}, {"exit_at_once_launches", 6}});
        ModelRig rig;
        BeforeMeeting card(&rig.model());
        CardWindow window(&card);
        rig.model().launch();
        QTRY_COMPARE_WITH_TIMEOUT(rig.engine().state().kind(), Engine::State::Failed, 30000);
        QTRY_VERIFY(card.row("engine") && card.row("engine")->state() == Check::State::Bad);
        CheckRow *engineRow = card.row("engine");
        QCOMPARE(labelText(engineRow, "title"), QStringLiteral("Translation engine stopped"));
        // The row repeats the engine's own message, so the expected text is taken from its state
        // and not written out here.
        QCOMPARE(labelText(engineRow, "detail"), rig.engine().state().message());
        window.grab("beforemeeting-engine-failed");

        // Counted once the engine has been given up, so automatic restarts are in the number and
        // the click must add exactly one.
        const qsizetype launches = StandinEngine::launches().size();
        QVERIFY(action(engineRow));
        QCOMPARE(action(engineRow)->text(), QStringLiteral("Try again"));
        QTest::mouseClick(action(engineRow), Qt::LeftButton);
        // The engine gets ready on this one launch, so the launches set to exit must be used up by
        // the time it is given up.
        WAIT_ENGINE_READY(rig);
        QCOMPARE(StandinEngine::launches().size(), launches + 1);
        QTRY_VERIFY(!card.row("engine"));
        QTRY_COMPARE(shownRows(card), checkIds(rig.model()));
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestReadinessCard)
#include "tst_readinesscard.moc"
