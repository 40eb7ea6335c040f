#include "SettingsTesting.h"
#include "TestEnvironment.h"
#include "ui/main/meeting/ModelMeetingData.h"
#include "ui/main/sidebar/Sidebar.h"
#include "ui/settings/ai/AISettings.h"
#include "ui/settings/glossary/GlossarySettings.h"
#include "ui/settings/speaking/VoiceSettings.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <functional>

using namespace CardTesting;
using namespace ModelTesting;
using namespace SettingsTesting;

namespace {
using PaneMaker = std::function<QWidget *(AppModel *)>;

// What a picker or slider shows: its row or its position.
int valueOf(const QWidget *control)
{
    // Anything that is not a combo box is taken to be a slider, so a new row in the table has to
    // name one of the two.
    if (const auto *picker = qobject_cast<const QComboBox *>(control))
        return picker->currentIndex();
    return qobject_cast<const QSlider *>(control)->value();
}

// The engine requests since `mark` that change or read what the control stands for.
int requestsTo(const QString &pathPart, qsizetype mark)
{
    int count = 0;
    const QList<QJsonObject> all = StandinEngine::requests();
    for (qsizetype i = mark; i < all.size(); ++i) {
        const QJsonObject request = all.at(i);
        // A GET counts only for the glossary, where choosing a language reads its entries. For
        // "api/settings" a GET is ignored, so that a pane's own refresh is not taken for a change.
        const bool change = request.value("method").toString() != QLatin1String("GET");
        if (request.value("path").toString().contains(pathPart) && (change || pathPart.contains("glossary")))
            ++count;
    }
    return count;
}

// Whether a notch down would leave the control as it is. A picker with three rows is at its end at
// row 2, an empty one too (-1 equals 0 - 1), and a slider at its minimum.
bool atEnd(const QWidget *control)
{
    if (const auto *picker = qobject_cast<const QComboBox *>(control))
        return picker->currentIndex() == picker->count() - 1;
    const auto *slider = qobject_cast<const QSlider *>(control);
    return slider->value() == slider->minimum();
}

// One notch over the control, as a mouse wheel sends it: down (the next row, a lower value), or
// up where the control has nothing further down.
void wheel(QWidget *control)
{
    const QPoint centre = control->rect().center();
    // In Qt's units 120 is one notch of an ordinary wheel, and a negative value turns it down.
    QWheelEvent notch(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, atEnd(control) ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event is handled before this returns, so callers can read the new value straight away.
    // If the control ignores it, Qt offers it to the parents, which is how the pane gets to
    // scroll.
    QApplication::sendEvent(control, &notch);
}

// The nearest scroll area among the control's ancestors, or null when it has none. The search
// starts at the parent, so the control itself is never the answer.
QAbstractScrollArea *scrollAreaAround(QWidget *control)
{
    for (QWidget *above = control->parentWidget(); above; above = above->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(above))
            return area;
    }
    return nullptr;
}
}

// Every picker and slider of a scrolling pane or column: a wheel turn over one the operator has
// not focused scrolls the pane and changes nothing; once focused, a notch is one change.
class TestWheelGuard : public QObject {
    Q_OBJECT

    StandinHub hub;
    // Built only after the hub's world has started, and released in cleanupTestCase while the hub
    // still exists.
    std::unique_ptr<ModelRig> rig;

private Q_SLOTS:
    void initTestCase()
    {
        START_PANE_WORLD(hub, 0.05);
        rig = modelWithPackages(hub, {"speech", "en", "fr", "es"});
        Profile profile = rig->model().profile();
        // The speed row of the table looks for "speed:fr", so French has to be among the targets.
        profile.targets = QStringList{"fr", "es"};
        rig->model().setProfile(profile);
        rig->model().launch();
        WAIT_ENGINE_READY(*rig);
        // An input with two channels is chosen, so that the channel picker shows.
        const std::optional<QJsonObject> state = ModelTesting::getFromEngine(rig->engine(), "api/state");
        QVERIFY(state);
        QJsonObject answer = *state;
        answer.insert("devices", QJsonArray{QJsonObject{{"name", "Line In"}, {"channels", 2}}});
        QJsonObject settings = answer.value("settings").toObject();
        settings.insert("audio", QJsonObject{{"input_device", "Line In"}, {"input_channel", 0}, {"input_gain", 1.0}});
        answer.insert("settings", settings);
        // From here on the engine answers with this fixed state. The settings are loaded again
        // below so that the model takes up the device, and the count of one shows that it did.
        behave({{"api/state", QJsonObject{{"status", 200}, {"body", answer}}}});
        QVERIFY(runTask(rig->engine().loadSettings()).finished);
        QCOMPARE(rig->engine().settings()->devices.size(), 1);
    }

    void cleanupTestCase() { rig.reset(); }

    void wheelScrollsUnlessFocused_data()
    {
        // The control is a path of object names separated by slashes; the route is a part of the
        // request path that a change of this control goes to.
        QTest::addColumn<PaneMaker>("pane");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("route");

        const PaneMaker column = [](AppModel *model) {
            auto *data = new ModelMeetingData(model);
            auto *sidebar = new Sidebar(model, data);
            // The sidebar takes the data over, so deleting the pane at the end of a row frees
            // both.
            data->setParent(sidebar);
            return sidebar;
        };
        const PaneMaker speaking = [](AppModel *model) { return new VoiceSettings(model); };
        QTest::newRow("gain slider") << column << "gainSlider/slider"
                                     << "api/settings";
        QTest::newRow("input picker") << column << "inputPicker"
                                      << "api/settings";
        QTest::newRow("channel picker") << column << "channelPicker"
                                        << "api/settings";
        QTest::newRow("quality picker") << PaneMaker([](AppModel *model) { return new AISettings(model); }) << "qualityPicker"
                                        << "api/settings";
        QTest::newRow("glossary language picker")
            << PaneMaker([](AppModel *model) { return new GlossarySettings(model); }) << "language"
            << "glossary";
        QTest::newRow("speed slider") << speaking << "speed:fr/slider"
                                      << "api/settings";
        QTest::newRow("volume slider") << speaking << "volume/slider"
                                       << "api/settings";
    }
    void wheelScrollsUnlessFocused()
    {
        QFETCH(PaneMaker, pane);
        QFETCH(QString, control);
        QFETCH(QString, route);

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *shown = pane(&rig->model());
        layout->addWidget(shown);
        // Low enough that the panes have to scroll.
        window.resize(400, 160);
        window.show();
        QApplication::setActiveWindow(&window);
        // A widget reports focus only in the active window, so the second half of the test depends
        // on this.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QWidget *target = nullptr;
        // One step per name: "speed:fr/slider" finds "speed:fr" in the pane, then "slider" inside
        // it. The name "slider" alone would fit several controls.
        for (const QString &name : control.split('/')) {
            QWidget *inside = target ? target : shown;
            QTRY_VERIFY((target = inside->findChild<QWidget *>(name)) != nullptr);
        }
        QTRY_VERIFY(target->isVisible() && target->isEnabled());
        QTest::qWait(50); // the pane's first refresh
        const int before = valueOf(target);
        QAbstractScrollArea *area = scrollAreaAround(target);
        QScrollBar *bar = area ? area->verticalScrollBar() : nullptr;
        if (bar) {
            // Half of the maximum must lie strictly between the ends: a maximum of 2 gives 1, but
            // a maximum of 1 gives 0, with no room to scroll up.
            QVERIFY2(bar->maximum() > 1, "the pane must be taller than its window");
            bar->setValue(bar->maximum() / 2); // room to scroll either way
        }
        const int scrolledBefore = bar ? bar->value() : 0;
        // Activating the window may have given the control focus.
        target->clearFocus();
        QVERIFY(!target->hasFocus());

        qsizetype mark = requestMark();
        wheel(target);
        if (bar)
            QVERIFY(bar->value() != scrolledBefore);
        // Gives a delayed change or request time to show up before its absence is checked.
        QTest::qWait(200);
        QCOMPARE(valueOf(target), before);
        QCOMPARE(requestsTo(route, mark), 0);

        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        // A fresh mark, so that nothing sent while the control took focus is counted with the
        // notch.
        mark = requestMark();
        wheel(target);
        QVERIFY(valueOf(target) != before);
        QTRY_COMPARE(requestsTo(route, mark), 1);
    }
};

QTEST_MAIN(TestWheelGuard)
#include "tst_wheelguard.moc"
