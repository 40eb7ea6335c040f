#include "CardTesting.h"
#include "PaneWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/InputLimits.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/SettingSlider.h"
#include "ui/main/sidebar/SoundSection.h"

#include <QComboBox>
#include <QSlider>
#include <QStyleOptionSlider>

using namespace CardTesting;
using namespace ModelTesting;

namespace {
// An empty device name stands for the system's default input, and channel 0 for the mix of the
// device's channels.
QJsonObject audio(const QString &device, int channel = 0, double gain = 1.0)
{
    return {{"audio", QJsonObject{{"input_device", device}, {"input_channel", channel}, {"input_gain", gain}}}};
}

// Every entry of a picker as shown, a divider as "---".
QStringList entries(const QComboBox *picker)
{
    QStringList shown;
    for (int i = 0; i < picker->count(); ++i) {
        // QComboBox marks a separator by this role and gives it no text, so the text alone would
        // not tell it from an empty entry.
        const bool divider = picker->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
        shown.append(divider ? QStringLiteral("---") : picker->itemText(i));
    }
    return shown;
}

QComboBox *picker(const QWidget *card, const QString &name)
{
    return card->findChild<QComboBox *>(name);
}

QSlider *slider(const QWidget *card)
{
    return card->findChild<QSlider *>("slider");
}

QString gainText(const QWidget *card)
{
    return card->findChild<SettingSlider *>("gainSlider")->readout();
}

// The gain as the slider shows it, "%.1f×" as printf rounds it.
QString gainText(double gain)
{
    char text[16];
    // A gain of 1.1 gives "1.1×". The sign is appended separately because fromLatin1() would read
    // its UTF-8 bytes as separate characters.
    std::snprintf(text, sizeof text, "%.1f", gain);
    return QString::fromLatin1(text) + QStringLiteral("×");
}

QPoint handleCentre(QSlider *slider)
{
    // QSlider's own initStyleOption() is protected, so the option is filled by hand. The style
    // decides where the handle lies, and a press beside it would hit the groove and start no drag.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// The sound settings posted since the mark (the engine-started sequence posts others meanwhile).
QList<QJsonObject> audioPosts(qsizetype mark)
{
    // The mark does not move, so a second call with it returns the earlier bodies as well.
    QList<QJsonObject> bodies = posted("api/settings", mark);
    bodies.removeIf([](const QJsonObject &body) { return !body.contains("audio"); });
    return bodies;
}

// Serves the engine's own settings answer with its devices replaced (and, when given, the chosen
// audio) and loads it; false when the answer could not be read or loaded.
bool loadDevices(ModelRig &rig, const QJsonArray &devices, const std::optional<QJsonObject> &chosen = std::nullopt)
{
    // Read before the route is replaced below, so the answer keeps the engine's other fields and
    // just the devices, and perhaps the audio, differ.
    const std::optional<QJsonObject> state = ModelTesting::getFromEngine(rig.engine(), "api/state");
    if (!state)
        return false;
    QJsonObject answer = *state;
    answer.insert("devices", devices);
    if (chosen) {
        // The "audio" object is replaced whole while its neighbours stay, so the caller passes
        // device, channel and gain together.
        QJsonObject settings = answer.value("settings").toObject();
        settings.insert("audio", *chosen);
        answer.insert("settings", settings);
    }
    // The answer is fixed from here on: later reads of this route get the same devices until the
    // behaviour is set again.
    StandinEngine::setBehaviour({{"routes", QJsonObject{{"api/state", QJsonObject{{"status", 200}, {"body", answer}}}}}});
    // Waits for the load to end, so a card built after this call starts with the new devices.
    return runTask(rig.engine().loadSettings()).finished;
}

QJsonObject gainPost(double gain)
{
    // Posts are compared with this as whole objects, so an additional key in the body would fail
    // the test.
    return {{"audio", QJsonObject{{"input_gain", gain}}}};
}
}

// The sound card against the stand-in engine: the pickers show the engine's settings, ask for
// changes and spring back when the engine refuses; the gain posts once per change.
class TestSoundSection : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    void init()
    {
        PaneWorld::fresh(hub);
        setUpProfile();
    }

    // The stand-in lists "Built-in Microphone" (1 channel, the default) and "USB Audio CODEC" (2).
    void pickersShowTheEngineSettings_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("channels"); // empty: no channel picker
        QTest::addColumn<QString>("channel");
        // The divider comes first because the default entry is put in front of it: with the two
        // devices the picker has four entries.
        const QStringList devices{"---", "Built-in Microphone", "USB Audio CODEC"};
        const QString byDefault = QStringLiteral("Mac default (Built-in Microphone)");
        QTest::newRow("the default input, even of several channels")
            << audio("") << QStringList{byDefault} + devices << byDefault << QStringList() << QString();
        QTest::newRow("a named device of one channel") << audio("Built-in Microphone") << QStringList{byDefault} + devices
                                                       << "Built-in Microphone" << QStringList() << QString();
        QTest::newRow("a device of two channels") << audio("USB Audio CODEC", 2) << QStringList{byDefault} + devices
                                                  << "USB Audio CODEC" << QStringList{"Mix all", "1", "2"} << "2";
        // The missing device gets an entry of its own above the divider, so the choice stays
        // visible. No channel picker is offered for it, although channel 1 is stored.
        QTest::newRow("a device that is not connected")
            << audio("Old Interface", 1) << QStringList{byDefault, "Old Interface (not connected)"} + devices
            << "Old Interface (not connected)" << QStringList() << QString();
    }
    void pickersShowTheEngineSettings()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QStringList, inputs);
        QFETCH(QString, input);
        QFETCH(QStringList, channels);
        QFETCH(QString, channel);
        seedEngine(settings, {"speech", "en", "fr"});
        // The rig comes before the card so that it is destroyed after it, as the card works on the
        // rig's model.
        ModelRig rig;
        SoundSection card(&rig.model());
        CardWindow window(&card);
        QCOMPARE(card.title(), QStringLiteral("SOUND"));
        // Without the engine's settings only the spinner shows.
        QVERIFY(card.findChild<ActivitySpinner *>("soundSpinner")->isVisible());
        QVERIFY(!picker(&card, "inputPicker")->isVisible());

        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        // The settings may arrive a little after the engine is ready, so this line waits. Once the
        // picker shows, the rest can be compared at once.
        QTRY_VERIFY(picker(&card, "inputPicker")->isVisible());
        QVERIFY(!card.findChild<ActivitySpinner *>("soundSpinner")->isVisible());
        QCOMPARE(entries(picker(&card, "inputPicker")), inputs);
        QCOMPARE(picker(&card, "inputPicker")->currentText(), input);
        QComboBox *channelPicker = picker(&card, "channelPicker");
        // The channel picker exists in each row; an empty list in the data means that it must be
        // hidden.
        QCOMPARE(channelPicker->isVisible(), !channels.isEmpty());
        if (!channels.isEmpty()) {
            QCOMPARE(entries(channelPicker), channels);
            QCOMPARE(channelPicker->currentText(), channel);
        }
        QCOMPARE(gainText(&card), QStringLiteral("1.0×"));
        // Spaces become hyphens and commas go, so "the default input, even of several channels"
        // ends in "the-default-input-even-of-several-channels".
        window.grab(QStringLiteral("soundsection-")
                    + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(','));
    }

    // With no device marked default the first entry names none.
    void noDefaultDeviceNamesNone()
    {
        seedEngine(audio(""), {"speech", "en", "fr"});
        ModelRig rig;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        QVERIFY(loadDevices(rig, QJsonArray{QJsonObject{{"name", "Line In"}, {"channels", 4}}}));

        // Built after the devices were loaded, so its entries can be read without waiting. It
        // needs no window, as nothing here depends on visibility.
        SoundSection card(&rig.model());
        QCOMPARE(entries(picker(&card, "inputPicker")), (QStringList{"Mac default (none)", "---", "Line In"}));
    }

    // Whatever the engine says of its devices, the pickers stay small: the channel count is
    // clamped, a long name is cut in the picker (the value sent back stays whole).
    void outlandishDevicesStayBounded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("channels");
        QTest::addColumn<int>("channelEntries"); // "Mix all" and one per channel
        // The number is 2 to the power of 62, which a double holds exactly, so it passes through
        // JSON unchanged.
        QTest::newRow("4611686018427387904 channels")
            << "Line In" << qint64(4611686018427387904) << int(InputLimits::inputChannels) + 1;
        // The boundary itself: this count is not cut and gives as many entries as the far larger
        // one above.
        QTest::newRow("as many channels as the clamp")
            << "Line In" << InputLimits::inputChannels << int(InputLimits::inputChannels) + 1;
        QTest::newRow("a name of a million characters") << QString(1000000, QLatin1Char('n')) << qint64(2) << 3;
    }
    void outlandishDevicesStayBounded()
    {
        QFETCH(QString, name);
        QFETCH(qint64, channels);
        QFETCH(int, channelEntries);
        seedEngine(audio(""), {"speech", "en", "fr"});
        ModelRig rig;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        // The odd device is also the chosen one, so the picker has to show it as current, with
        // channel 1 selected.
        QVERIFY(loadDevices(rig, QJsonArray{QJsonObject{{"name", name}, {"channels", channels}}},
                            QJsonObject{{"input_device", name}, {"input_channel", 1}, {"input_gain", 1.0}}));
        // The engine object keeps the raw count. Any limit seen in the picker below is therefore
        // applied after this point.
        QCOMPARE(rig.engine().settings()->devices.value(0).channels, channels);

        SoundSection card(&rig.model());
        CardWindow window(&card);
        QComboBox *input = picker(&card, "inputPicker");
        // Default entry, divider and the one device make three entries, so the device sits at
        // index 2.
        QCOMPARE(input->count(), 3);
        QCOMPARE(input->currentIndex(), 2);
        QCOMPARE(input->itemText(2), InputLimits::readable(name));
        QVERIFY(input->itemText(2).size() <= InputLimits::shownTextChars);
        QCOMPARE(input->itemData(2).toString(), name);
        QComboBox *channel = picker(&card, "channelPicker");
        QVERIFY(channel->isVisible());
        QCOMPARE(channel->count(), channelEntries);
        // "Mix all" takes index 0, so an entry's index equals its channel number: two channels
        // give three entries, and the last one, at index 2, reads "2".
        QCOMPARE(channel->itemText(channelEntries - 1), QString::number(channelEntries - 1));
        QCOMPARE(channel->currentText(), QStringLiteral("1"));
    }

    // A drag posts nothing until the slider is let go, then exactly one body with the value at
    // release; each key step posts its own.
    void gainPostsOncePerChange()
    {
        seedEngine(audio(""), {"speech", "en", "fr"});
        ModelRig rig;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        SoundSection card(&rig.model());
        CardWindow window(&card);
        QSlider *gain = slider(&card);
        QVERIFY(gain && gain->isVisible());
        QCOMPARE(gain->value(), 5); // 1.0: five steps of 0.1 above 0.5

        const qsizetype mark = requestMark();
        const QPoint start = handleCentre(gain);
        QTest::mousePress(gain, Qt::LeftButton, {}, start);
        // Six moves of 4 pixels each end 24 pixels right of the start.
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(gain, start + QPoint(step * 4, 0));
        // Confirms that the press took hold of the handle; without that, the silence checked below
        // would say nothing about dragging.
        QVERIFY(gain->isSliderDown());
        // How far 24 pixels move the value depends on the slider's width and style, so the value
        // is read here and not fixed in the test.
        const double dragged = card.findChild<SettingSlider *>("gainSlider")->value();
        QVERIFY(dragged > 1.0);
        QCOMPARE(gainText(&card), gainText(dragged));
        // Gives a post sent too early the time to arrive before the list is checked.
        QTest::qWait(200);
        QVERIFY(audioPosts(mark).isEmpty());
        window.grab("soundsection-dragging");

        // Released where the last move ended, so letting go does not change the value and the post
        // must carry the one read above.
        QTest::mouseRelease(gain, Qt::LeftButton, {}, start + QPoint(24, 0));
        QTRY_COMPARE(audioPosts(mark).size(), 1);
        QCOMPARE(audioPosts(mark).first(), gainPost(dragged));
        QTRY_COMPARE(rig.engine().settings()->settings.audio.input_gain, dragged);
        // A second post for the same drag would arrive in this pause.
        QTest::qWait(100);
        QCOMPARE(audioPosts(mark).size(), 1);
        QCOMPARE(gainText(&card), gainText(dragged));

        gain->setFocus();
        QTest::keyClick(gain, Qt::Key_Left);
        QTRY_COMPARE(audioPosts(mark).size(), 2);
        // Counts in tenths because the bodies are compared exactly. From 1.4 this gives (14 - 1) /
        // 10.0 = 1.3, whereas 1.4 - 0.1 in doubles is slightly less than 1.3.
        QCOMPARE(audioPosts(mark).last(), gainPost((std::lround(dragged * 10) - 1) / 10.0));
    }

    // The engine refuses: the slider and the pickers show what it kept.
    void refusedChangesSpringBack()
    {
        seedEngine(audio("USB Audio CODEC", 0), {"speech", "en", "fr"});
        ModelRig rig;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        SoundSection card(&rig.model());
        CardWindow window(&card);
        QComboBox *input = picker(&card, "inputPicker");
        QComboBox *channel = picker(&card, "channelPicker");
        QTRY_COMPARE(input->currentText(), QStringLiteral("USB Audio CODEC"));
        QCOMPARE(channel->currentText(), QStringLiteral("Mix all"));

        // Set after the card has shown the seeded settings. From here each change is answered with
        // 422, until the behaviour is cleared further down.
        StandinEngine::setBehaviour(
            {{"routes",
              QJsonObject{{"api/settings", QJsonObject{{"status", 422}, {"body", QJsonObject{{"detail", "Not now."}}}}}}}});
        const qsizetype mark = requestMark();

        QSlider *gain = slider(&card);
        gain->setFocus();
        QTest::keyClick(gain, Qt::Key_Right);
        // Read before the event loop runs again: the slider follows the key at once and returns
        // only when the refusal has come in.
        QCOMPARE(gainText(&card), QStringLiteral("1.1×"));
        QTRY_COMPARE(audioPosts(mark).size(), 1);
        QTRY_COMPARE(gainText(&card), QStringLiteral("1.0×"));
        QCOMPARE(gain->value(), 5); // 1.0: five steps of 0.1 above 0.5

        // Up from "USB Audio CODEC" picks "Built-in Microphone"; the engine keeps the USB device.
        input->setFocus();
        QTest::keyClick(input, Qt::Key_Up);
        // Two in total: the gain's post from above is still counted.
        QTRY_COMPARE(audioPosts(mark).size(), 2);
        // Picking a device also sends channel 0, so a channel number of the old device is not
        // carried over to one with fewer channels.
        QCOMPARE(audioPosts(mark).last(),
                 QJsonObject({{"audio", QJsonObject{{"input_device", "Built-in Microphone"}, {"input_channel", 0}}}}));
        QTRY_COMPARE(input->currentText(), QStringLiteral("USB Audio CODEC"));

        channel->setFocus();
        QTest::keyClick(channel, Qt::Key_End);
        QTRY_COMPARE(audioPosts(mark).size(), 3);
        // End goes to the last entry, "2". A change of channel sends no device name.
        QCOMPARE(audioPosts(mark).last(), QJsonObject({{"audio", QJsonObject{{"input_channel", 2}}}}));
        QTRY_COMPARE(channel->currentText(), QStringLiteral("Mix all"));

        // Accepted, the pick stays.
        StandinEngine::setBehaviour({});
        // The refusal has put the picker back on "Mix all", so the same key is a real change
        // again.
        QTest::keyClick(channel, Qt::Key_End);
        QTRY_COMPARE(rig.engine().settings()->settings.audio.input_channel, 2);
        // Leaves time for a late return to the old entry, which would show in the next line.
        QTest::qWait(100);
        QCOMPARE(channel->currentText(), QStringLiteral("2"));
        input->setFocus();
        QTest::keyClick(input, Qt::Key_Up);
        QTRY_COMPARE(rig.engine().settings()->settings.audio.input_device, QStringLiteral("Built-in Microphone"));
        // The built-in microphone has a single channel, so the channel picker disappears once the
        // engine has taken the change.
        QTRY_VERIFY(!channel->isVisible());
        QCOMPARE(input->currentText(), QStringLiteral("Built-in Microphone"));
    }

    // While a meeting runs the pickers are locked; the gain stays adjustable. The meeting over,
    // they unlock.
    void pickersLockedDuringAMeeting()
    {
        // A device of two channels, so that the channel picker is in use and its lock means
        // something.
        seedEngine(audio("USB Audio CODEC"), {"speech", "en", "fr"});
        patchStatus({{"pipeline", QJsonObject{{"running", true}}}});
        ModelRig rig;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        // The card is built after the model knows of the meeting, so the lock can be checked at
        // once and must hold from the start.
        QTRY_VERIFY(rig.model().meetingRunning());
        SoundSection card(&rig.model());
        CardWindow window(&card);
        QVERIFY(!picker(&card, "inputPicker")->isEnabled());
        QVERIFY(!picker(&card, "channelPicker")->isEnabled());
        QVERIFY(slider(&card)->isEnabled());
        window.grab("soundsection-meeting");

        patchStatus({{"pipeline", QJsonObject{{"running", false}}}});
        QTRY_VERIFY(!rig.model().meetingRunning());
        // Waits for the first picker only; the second must be unlocked by the same update.
        QTRY_VERIFY(picker(&card, "inputPicker")->isEnabled());
        QVERIFY(picker(&card, "channelPicker")->isEnabled());
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestSoundSection)
#include "tst_soundsection.moc"
