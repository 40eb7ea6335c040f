#include "SettingsTesting.h"
#include "TestEnvironment.h"
#include "ui/kit/SettingSlider.h"
#include "ui/settings/speaking/VoiceSettings.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>

using namespace CardTesting;
using namespace ModelTesting;
using namespace SettingsTesting;

namespace {
SettingSlider *speedRow(const QWidget *pane, const QString &code)
{
    return pane->findChild<SettingSlider *>(QStringLiteral("speed:") + code);
}

SettingSlider *volumeRow(const QWidget *pane)
{
    return pane->findChild<SettingSlider *>(QStringLiteral("volume"));
}

QSlider *sliderOf(SettingSlider *row)
{
    return row->findChild<QSlider *>(QStringLiteral("slider"));
}

// The slider's step (counted from its lowest value) that shows this value.
int stepOf(double value, double lowest)
{
    return int(std::lround((value - lowest) / 0.05));
}

// A drag by the operator: press, move through the positions, let go.
void drag(SettingSlider *row, const QList<int> &positions)
{
    QSlider *slider = sliderOf(row);
    slider->setSliderDown(true);
    for (int position : positions) {
        slider->setSliderPosition(position);
        QApplication::processEvents();
    }
    slider->setSliderDown(false);
}

QList<QJsonObject> settingsPosts(qsizetype mark)
{
    return posted("api/settings", mark);
}

QJsonObject speedBody(const QString &code, double speed)
{
    if (code == QLatin1String("fr"))
        return {{"tts", QJsonObject{{"speed", speed}}}};
    return {{"voices", QJsonObject{{code, QJsonObject{{"speed", speed}}}}}};
}

const QJsonObject refuseSettings{
    {"api/settings", QJsonObject{{"status", 422}, {"body", QJsonObject{{"detail", "Not stored."}}}}}};
}

// The Speaking tab against the stand-in engine: one speed slider per translation language, the
// volume slider, the bodies they write, what a refused write leaves, and the test sentence.
class TestVoiceSettings : public QObject {
    Q_OBJECT

    StandinHub hub;
    std::unique_ptr<ModelRig> rig;

    void targets(const QStringList &codes)
    {
        Profile profile = rig->model().profile();
        profile.targets = codes;
        rig->model().setProfile(profile);
    }

    // Stores settings in the stand-in (under its own checks) and reads them back.
    void store(const QJsonObject &patch) { QVERIFY(runTask(rig->engine().set(patch)).value->isDone()); }

private Q_SLOTS:
    void initTestCase()
    {
        START_PANE_WORLD(hub, 0.05);
        rig = modelWithPackages(hub, {"speech", "en", "fr", "es"});
    }

    void cleanupTestCase() { rig.reset(); }

    void init()
    {
        if (rig->engine().state() == Engine::State::running())
            behave({});
    }

    // Until the engine's settings are read only the starting text shows, whatever the status.
    void startingUntilTheSettingsAreRead()
    {
        VoiceSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        QVERIFY(showsPlainText(&pane, "starting", QStringLiteral("The translation engine is starting…")));
        QVERIFY(!pane.findChild<QPushButton *>("testSentence")->isVisible());

        // (This first test also starts the engine for the others.)
        rig->model().launch();
        WAIT_ENGINE_READY(*rig);
        QTRY_VERIFY(pane.findChild<QPushButton *>("testSentence")->isVisible());
        QVERIFY(!pane.findChild<QLabel *>("starting")->isVisible());
    }

    // One row per translation language, in the profile's order, titled by flag and name.
    void speedRowsFollowTheTargets_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("readouts");
        QTest::newRow("none: header and footer only") << QStringList() << QJsonObject() << QStringList() << QStringList();
        QTest::newRow("French from the common settings, Spanish from its own entry")
            << QStringList{"es", "fr"}
            << QJsonObject{{"tts", QJsonObject{{"speed", 1.25}}}, {"voices", QJsonObject{{"es", QJsonObject{{"speed", 0.9}}}}}}
            << QStringList{"🇪🇸 Spanish", "🇫🇷 French"} << QStringList{"90%", "125%"};
        QTest::newRow("a code outside the catalogue: a space, then the code in capitals, at 100%")
            << QStringList{"xx"} << QJsonObject() << QStringList{" XX"} << QStringList{"100%"};
        QTest::newRow("halves away from zero") << QStringList{"fr"} << QJsonObject{{"tts", QJsonObject{{"speed", 1.125}}}}
                                               << QStringList{"🇫🇷 French"} << QStringList{"113%"};
    }
    void speedRowsFollowTheTargets()
    {
        QFETCH(QStringList, targets);
        QFETCH(QJsonObject, stored);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, readouts);
        store({{"tts", QJsonObject{{"speed", 1.0}}}, {"voices", QJsonObject{{"es", QJsonObject{{"speed", 1.0}}}}}});
        if (!stored.isEmpty())
            store(stored);
        this->targets(targets);
        VoiceSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        QTRY_COMPARE(rowsOf(&pane, "speeds"), targets);
        for (int i = 0; i < targets.size(); ++i) {
            SettingSlider *row = speedRow(&pane, targets.at(i));
            QCOMPARE(labelText(row, "title"), titles.at(i));
            QCOMPARE(row->readout(), readouts.at(i));
        }
        QVERIFY(showsPlainText(
            pane.findChild<FormSection *>("speeds"), "sectionFooter",
            QStringLiteral("How fast each translation language of the meeting is read aloud. 100% is the voice's own pace. "
                           "Voices also speed up by themselves when they fall behind the speaker.")));
        window.grab(QStringLiteral("voicesettings-")
                    + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(QRegularExpression("[,:;]")));
        this->targets({"fr"});
    }

    // Letting go of a slider writes its value once, under the language's key; speeds are whole
    // percents, the volume as the slider has it.
    void releaseWritesOnce_data()
    {
        QTest::addColumn<QString>("row"); // a language code, or "volume"
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("readout");
        QTest::newRow("French speed") << "fr" << 1.25 << "125%";
        QTest::newRow("Spanish speed, 0.9 stays 0.9") << "es" << 0.9 << "90%";
        QTest::newRow("slowest") << "es" << 0.7 << "70%";
        QTest::newRow("fastest") << "fr" << 1.6 << "160%";
        QTest::newRow("volume") << "volume" << 0.35 << "35%";
    }
    void releaseWritesOnce()
    {
        QFETCH(QString, row);
        QFETCH(double, value);
        QFETCH(QString, readout);
        targets({"fr", "es"});
        VoiceSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        QTRY_VERIFY(speedRow(&pane, "es"));
        SettingSlider *slider = row == "volume" ? volumeRow(&pane) : speedRow(&pane, row);
        const double lowest = row == "volume" ? 0.1 : 0.7;
        const qsizetype mark = requestMark();
        drag(slider, {stepOf(value, lowest) - 2, stepOf(value, lowest) + 1, stepOf(value, lowest)});
        QCOMPARE(slider->readout(), readout);
        QTRY_COMPARE(settingsPosts(mark).size(), 1);
        const QJsonObject body = settingsPosts(mark).first();
        if (row == "volume") {
            QCOMPARE(body.keys(), QStringList{"tts"});
            QCOMPARE(body.value("tts").toObject().keys(), QStringList{"volume"});
            QVERIFY(qAbs(body.value("tts").toObject().value("volume").toDouble() - value) < 1e-9);
        } else {
            // 0.9 exactly, not 0.9000000000000001.
            QCOMPARE(body, speedBody(row, value));
        }
        // The engine kept it, and the slider shows it.
        QTRY_COMPARE(slider->readout(), readout);
        QTest::qWait(300);
        QCOMPARE(settingsPosts(mark).size(), 1);
    }

    // A keyboard step is a whole change of its own; a click that does not move writes nothing.
    void keysWriteAndClicksDoNot()
    {
        store({{"tts", QJsonObject{{"speed", 1.0}}}});
        targets({"fr"});
        VoiceSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        QTRY_VERIFY(speedRow(&pane, "fr"));
        SettingSlider *row = speedRow(&pane, "fr");
        const qsizetype mark = requestMark();
        sliderOf(row)->setFocus();
        QTest::keyClick(sliderOf(row), Qt::Key_Right);
        QTRY_COMPARE(settingsPosts(mark).size(), 1);
        QCOMPARE(settingsPosts(mark).first(), speedBody("fr", 1.05));
        QTest::keyClick(sliderOf(row), Qt::Key_Right);
        QTRY_COMPARE(settingsPosts(mark).size(), 2);
        QCOMPARE(settingsPosts(mark).at(1), speedBody("fr", 1.1));
        QTRY_COMPARE(row->readout(), QStringLiteral("110%"));

        drag(row, {});
        drag(row, {3, sliderOf(row)->value()});
        QTest::qWait(300);
        QCOMPARE(settingsPosts(mark).size(), 2);
    }

    // An engine value outside the slider's range is shown as it is and never written by a click.
    void aValueOutsideTheRangeStays()
    {
        store({{"tts", QJsonObject{{"speed", 2.0}}}});
        targets({"fr"});
        VoiceSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        QTRY_VERIFY(speedRow(&pane, "fr"));
        SettingSlider *row = speedRow(&pane, "fr");
        QCOMPARE(row->readout(), QStringLiteral("200%"));
        QCOMPARE(sliderOf(row)->value(), sliderOf(row)->maximum());
        const qsizetype mark = requestMark();
        drag(row, {});
        QTest::keyClick(sliderOf(row), Qt::Key_End);
        QTest::qWait(400);
        QCOMPARE(settingsPosts(mark).size(), 0);
        QCOMPARE(row->readout(), QStringLiteral("200%"));
        store({{"tts", QJsonObject{{"speed", 1.0}}}});
    }

    // A refused write keeps the operator's value, until the engine's value changes or the pane is
    // shown again.
    void aRefusedWriteKeepsTheOperatorsValue()
    {
        store({{"tts", QJsonObject{{"speed", 1.0}, {"volume", 0.8}}}});
        targets({"fr"});
        VoiceSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        QTRY_VERIFY(speedRow(&pane, "fr"));
        behave(refuseSettings);
        // The write is over once the settings it reloads afterwards are read (lines match whole).
        const auto writeEnded = [](qsizetype mark) {
            const QStringList asked = engineRequests(mark);
            const qsizetype post = asked.indexOf(QRegularExpression(QStringLiteral("POST api/settings .*")));
            return post >= 0 && asked.indexOf(QRegularExpression(QStringLiteral("GET api/state")), post) > post;
        };
        qsizetype mark = requestMark();
        drag(speedRow(&pane, "fr"), {stepOf(1.4, 0.7)});
        QTRY_VERIFY(writeEnded(mark));
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        QCOMPARE(speedRow(&pane, "fr")->readout(), QStringLiteral("140%"));
        QCOMPARE(sliderOf(speedRow(&pane, "fr"))->value(), stepOf(1.4, 0.7));

        mark = requestMark();
        drag(volumeRow(&pane), {stepOf(0.3, 0.1)});
        QTRY_VERIFY(writeEnded(mark));
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        QCOMPARE(volumeRow(&pane)->readout(), QStringLiteral("30%"));

        // The engine's value changes: the row shows it.
        behave({});
        store({{"tts", QJsonObject{{"speed", 1.2}}}});
        QTRY_COMPARE(speedRow(&pane, "fr")->readout(), QStringLiteral("120%"));
        QCOMPARE(volumeRow(&pane)->readout(), QStringLiteral("30%"));

        // Shown again, the pane shows what the engine keeps.
        window.window()->close();
        window.window()->show();
        QTRY_COMPARE(volumeRow(&pane)->readout(), QStringLiteral("80%"));
        QCOMPARE(speedRow(&pane, "fr")->readout(), QStringLiteral("120%"));
    }

    // A change of the meeting's languages keeps the rows of the languages that stay, also one being dragged.
    void aRowBeingDraggedSurvivesAProfileChange()
    {
        targets({"fr", "es"});
        VoiceSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        QTRY_VERIFY(speedRow(&pane, "es"));
        QPointer<SettingSlider> spanish = speedRow(&pane, "es");
        const qsizetype mark = requestMark();
        QSlider *slider = sliderOf(spanish);
        slider->setSliderDown(true);
        slider->setSliderPosition(stepOf(1.3, 0.7));
        targets({"es", "en"});
        QTRY_COMPARE(rowsOf(&pane, "speeds"), (QStringList{"es", "en"}));
        QCOMPARE(speedRow(&pane, "es"), spanish.data());
        QCOMPARE(spanish->readout(), QStringLiteral("130%"));
        QVERIFY(settingsPosts(mark).isEmpty());
        slider->setSliderDown(false);
        QTRY_COMPARE(settingsPosts(mark).size(), 1);
        QCOMPARE(settingsPosts(mark).first(), speedBody("es", 1.3));
        targets({"fr"});
    }

    // The test sentence can be asked for only during a meeting.
    void theTestSentenceNeedsAMeeting()
    {
        VoiceSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        QPushButton *test = pane.findChild<QPushButton *>("testSentence");
        QTRY_VERIFY(test->isVisible());
        QCOMPARE(test->toolTip(), QStringLiteral("Listening phones hear a short sentence. Start the meeting first."));
        QVERIFY(!test->isEnabled());

        behave({}, meetingRunning({"en"}, {"fr"}));
        QTRY_VERIFY_WITH_TIMEOUT(test->isEnabled(), 10000);
        const qsizetype mark = requestMark();
        click(test);
        QTRY_COMPARE(posted("api/test-voice", mark).size(), 1);
        QCOMPARE(posted("api/test-voice", mark).first(), QJsonObject());

        behave({});
        QTRY_VERIFY_WITH_TIMEOUT(!test->isEnabled(), 10000);
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestVoiceSettings)
#include "tst_voicesettings.moc"
