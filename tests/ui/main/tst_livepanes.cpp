/*
 * Drives one simulated meeting through the application model and checks what the statistics block
 * and the transcript grid show before, during and after it. A single ModelMeetingData wraps the
 * model and feeds both widgets, so the test acts on the model or the engine and reads the result
 * from the panes. The engine is seeded and the profile saved before launch, and the panes are
 * built before the meeting starts, so the rows can be watched arriving from zero. Updates arrive
 * while the event loop runs, which is why many checks poll with a deadline.
 */
#include "CardTesting.h"
#include "PaneWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "ui/main/meeting/ModelMeetingData.h"
#include "ui/main/stats/StatsLine.h"
#include "ui/main/stats/StatsSection.h"
#include "ui/main/transcript/TranscriptColumns.h"
#include "ui/main/transcript/TranscriptModel.h"
#include "ui/main/transcript/TranscriptView.h"

#include <QHBoxLayout>

using namespace CardTesting;
using namespace ModelTesting;

namespace {
const QString markup = QStringLiteral("<b>Bold</b> <img src=\"/usr/share/pixmaps/debian-logo.png\"> &amp; <i>more</i>");

// Finds the line by object name, so "Heard" looks up "statsLine:Heard". A missing or hidden line
// gives the same empty string as a blank value, which lets callers simply poll for non-empty text.
QString statsValue(const QWidget *section, const QString &title)
{
    const auto *line = section->findChild<StatsLine *>(QStringLiteral("statsLine:") + title);
    return line && !line->isHidden() ? line->value() : QString();
}

// Requires strictly falling sequence numbers, so duplicates fail too: 7, 5, 5 is rejected at row
// 2. A model with no rows or one row passes.
bool newestFirst(const TranscriptModel *model)
{
    for (int row = 1; row < model->rowCount(); ++row) {
        if (model->seq(row - 1) <= model->seq(row))
            return false;
    }
    return true;
}
}

// The statistics block and the transcript pane bound to the application model, while the
// stand-in engine runs a simulated meeting in French and Spanish.
class TestLivePanes : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    void init() { PaneWorld::fresh(hub); }

    void meetingStreamsIntoThePanes()
    {
        seedEngine({}, {"speech", "en", "fr", "es"});
        Profile profile = setUpProfile();
        profile.targets = {"fr", "es"};
        profile.save();
        StandinEngine::setBehaviour({{"speed", 20}});
        ModelRig rig;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        QTRY_VERIFY_WITH_TIMEOUT(rig.engine().status() && rig.engine().status()->meeting
                                     && rig.engine().status()->meeting->targets == profile.targets,
                                 conditionDeadline);

        // Declared before the window so that it is destroyed after it: the layout makes both panes
        // children of the window, and they hold a pointer to this object.
        ModelMeetingData data(&rig.model());
        QWidget window;
        window.resize(1100, 700);
        auto *stats = new StatsSection(&data);
        stats->setFixedWidth(300);
        auto *transcript = new TranscriptView(QStringLiteral("Transcript"), &data);
        auto *row = new QHBoxLayout(&window);
        row->addWidget(stats, 0, Qt::AlignTop);
        row->addWidget(transcript, 1);
        window.show();
        TranscriptModel *lines = transcript->columnsView()->transcript();
        QCOMPARE(lines->rowCount(), 0);

        QVERIFY(runTask(rig.model().startMeeting()).finished);
        QTRY_VERIFY_WITH_TIMEOUT(rig.model().meetingRunning(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(lines->rowCount() >= 3, 15000);
        QCOMPARE(lines->targets(), (QStringList{"fr", "es"}));
        QVERIFY(newestFirst(lines));

        // A line is followed in its own row until its translations have gone out.
        const qint64 followed = lines->seq(0);
        // New lines enter at the top, so a plain row number would soon point at another line. The
        // persistent index moves with its row: after two insertions above it, row 0 becomes row 2.
        // Column 1 is the first target, French; column 0 holds the English text.
        const QPersistentModelIndex french(lines->index(0, 1));
        QTRY_VERIFY_WITH_TIMEOUT(french.isValid() && lines->cell(french.row(), 1).marks.size() == 1
                                     && lines->cell(french.row(), 1).marks[0].text.contains(QStringLiteral("voice")),
                                 15000);
        QCOMPARE(french.data(TranscriptModel::SeqRole).toLongLong(), followed);
        QVERIFY(newestFirst(lines));

        QTRY_VERIFY_WITH_TIMEOUT(!lines->header(1).lag.isEmpty(), conditionDeadline);
        QTRY_VERIFY_WITH_TIMEOUT(!statsValue(stats, "Heard").isEmpty(), conditionDeadline);
        QVERIFY(statsValue(stats, "Heard").endsWith(QStringLiteral(" of speech")));
        QVERIFY(stats->findChild<QWidget *>(QStringLiteral("languageStats:es")));
        QVERIFY(transcript->findChild<QLabel *>(QStringLiteral("summary"))->text().contains(QStringLiteral(" sentences")));

        // A line whose words would be markup reaches the grid as plain text.
        QCOMPARE(postToEngine(rig.engine(), "standin/feed",
                              {{"messages",
                                QJsonArray{QJsonObject{{"type", "chunk"},
                                                       {"seq", 100000},
                                                       {"meeting", *rig.engine().meetingID()},
                                                       {"en", markup},
                                                       {"status", "done"},
                                                       {"langs", QJsonObject{}}}}}}),
                 200);
        // The row is looked up again for the comparison, since lines arriving in between could
        // shift it.
        QTRY_VERIFY_WITH_TIMEOUT(lines->rowOf(100000) >= 0, conditionDeadline);
        QCOMPARE(lines->index(lines->rowOf(100000), 0).data().toString(), markup);
        saveGrab(&window, QStringLiteral("livepanes-meeting"));

        // After the meeting the lines stay, without the delays in the headers.
        QVERIFY(runTask(rig.model().stopMeeting()).finished);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.model().meetingRunning(), 20000);
        // Polled separately, because the headers may clear slightly after the model reports the
        // meeting as ended.
        QTRY_VERIFY(lines->header(1).lag.isEmpty());
        QVERIFY(lines->rowCount() >= 3);
        QCOMPARE(lines->targets(), (QStringList{"fr", "es"}));
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestLivePanes)
#include "tst_livepanes.moc"
