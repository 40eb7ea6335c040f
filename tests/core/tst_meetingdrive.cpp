#include "ModelTesting.h"
#include "ModelWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include <QJsonArray>

using namespace ModelTesting;

// One whole meeting through the model, as the operator runs it: launch, the
// engine running, readiness clear, start, transcript lines, stop.
class TestMeetingDrive : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_MODEL_WORLD(hub, 0.05); }

    void init() { ModelWorld::fresh(hub); }

    void wholeMeeting()
    {
        setUpProfile();
        StandinEngine::setBehaviour(
            {{QStringLiteral("installed"), QJsonArray{QStringLiteral("speech"), QStringLiteral("en"), QStringLiteral("fr")}},
             {QStringLiteral("speed"), 20}});
        ModelRig rig;
        AppModel &model = rig.model();
        Engine &engine = rig.engine();

        model.launch();
        WAIT_RUNNING(engine);
        QTRY_VERIFY(model.hubReachable() == true && !engine.packages().isEmpty());
        QTRY_VERIFY(model.canStart());
        QCOMPARE(model.problems(), 0);
        QStringList rows;
        for (const Check &check : model.checks())
            rows.append(check.title);
        QCOMPARE(rows,
                 (QStringList{QStringLiteral("Microphone allowed"), QStringLiteral("No sound yet"),
                              QStringLiteral("Plugged in"), QStringLiteral("Internet connected"),
                              QStringLiteral("Translation on Vorlune credit"), QStringLiteral("Languages downloaded")}));

        runTask(model.startMeeting());
        QVERIFY(model.meetingStarted().has_value());
        QCOMPARE(model.message(), std::nullopt);
        QTRY_VERIFY(model.meetingRunning());
        QTRY_COMPARE(rig.portal().held(), 2);
        QTRY_COMPARE(engine.meetingTargets(), QStringList{QStringLiteral("fr")});
        QCOMPARE(engine.meetingID(), engine.status()->pipeline.meeting_id);

        // Lines arrive with their French captions.
        QTRY_VERIFY_WITH_TIMEOUT(engine.chunks().size() >= 3, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(engine.chunks().cbegin(), engine.chunks().cend(),
                                             [](const Chunk &chunk) {
                                                 return chunk.langs.contains(QStringLiteral("fr"))
                                                     && !chunk.langs.value(QStringLiteral("fr")).text.isEmpty();
                                             }),
                                 15000);
        QCOMPARE(engine.chunks().first().meeting, engine.meetingID());

        runTask(model.stopMeeting());
        QCOMPARE(model.meetingStarted(), std::nullopt);
        QTRY_VERIFY(!model.meetingRunning());
        QTRY_COMPARE(rig.portal().held(), 0);
        // The last meeting's transcript stays for the idle view.
        QVERIFY(!engine.chunks().isEmpty());
        QVERIFY(model.canStart());
    }
};

VORLUNE_TEST_MAIN(TestMeetingDrive)
#include "tst_meetingdrive.moc"
