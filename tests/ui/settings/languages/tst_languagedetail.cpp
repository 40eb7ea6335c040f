#include "SettingsTesting.h"
#include "TestEnvironment.h"
#include "ui/settings/languages/LanguageAction.h"
#include "ui/settings/languages/LanguageDetail.h"
#include "ui/settings/languages/VoiceRow.h"

#include <QAccessible>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using namespace CardTesting;
using namespace ModelTesting;
using namespace SettingsTesting;

namespace {
// A player that plays nothing: the test ends its playbacks.
class FakePlayer : public SamplePlayer {
    Q_OBJECT
public:
    using SamplePlayer::SamplePlayer;
    // Only records the request. No end is ever signalled from here, so a sample counts as playing
    // until the page calls stop() or the test emits finished() or failed().
    void play(const QString &file) override
    {
        this->file = file;
        playing = true;
    }
    void stop() override
    {
        // playing is also false on a player that was never started, so stopped is kept apart as
        // proof that stop() was called. Nothing sets it back to false.
        playing = false;
        stopped = true;
    }
    QString file;
    bool playing = false;
    bool stopped = false;
};

// Every player the page made, oldest first.
struct FakePlayers {
    // Entries are added and never removed, so index n stays the player of the n+1th playback.
    // QPointer turns null when a player is deleted, which lets a test look at an old entry without
    // touching freed memory.
    QList<QPointer<FakePlayer>> made;

    // The returned factory holds a pointer to this object, so it must outlive the page using it.
    // The tests declare it before the page, which makes it the later one to be destroyed.
    VoiceSamples samples(const QString &folder)
    {
        return {folder, [this](QObject *parent) -> SamplePlayer * {
                    auto *player = new FakePlayer(parent);
                    made.append(player);
                    return player;
                }};
    }
};

// Returns a reference into the list that all() hands out, so it depends on that list living on
// after the call.
const OutputLanguage &language(const QString &code)
{
    for (const OutputLanguage &row : OutputLanguage::all()) {
        if (row.id() == code)
            return row;
    }
    // qFatal ends the process, so a mistyped code stops the run here and no return value is
    // needed.
    qFatal("no such language");
}

// The stand-in's voices: "<code>-<name>" spoken by "piper", labelled "<Name> (<Language>)".
QJsonObject voice(const QString &code, const QString &name, const QString &label = QString())
{
    // For example, "es" and "carlfm" give voice "es-carlfm" and id "piper:es-carlfm". The id is
    // also the key by which the tests look up a row. A label passed in replaces the built one.
    const QString id = code + '-' + name;
    return {
        {"id", "piper:" + id},
        {"engine", "piper"},
        {"voice", id},
        {"label", label.isEmpty() ? name.left(1).toUpper() + name.mid(1) + " (" + OutputLanguage::name(code) + ")" : label}};
}

VoiceRow *voiceRow(const QWidget *page, const QString &key)
{
    // Null until the page has built the row. The helpers below use the result unchecked, so a test
    // waits for the row before calling them.
    return page->findChild<VoiceRow *>(QStringLiteral("voiceRow:") + key);
}

bool choosable(const QWidget *page, const QString &key)
{
    // isVisible() is also false when any parent widget is hidden, so the answer means something
    // only while the page is shown in a window.
    return voiceRow(page, key)->findChild<QPushButton *>("choose")->isVisible();
}

bool marked(const QWidget *page, const QString &key)
{
    // The button must be visible too, so a row that cannot be chosen counts as unmarked whatever
    // its mark label's property says.
    return choosable(page, key) && voiceRow(page, key)->findChild<QLabel *>("mark")->property("chosen").toBool();
}

// What a screen reader is told of the row's choice: "radio button, checked" or "radio button".
QString readAs(const QWidget *page, const QString &key)
{
    QAccessibleInterface *choice = QAccessible::queryAccessibleInterface(
        voiceRow(page, key)->findChild<QPushButton *>("choose"));
    // The null check comes first because the other two tests use the interface. A wrong role gets
    // its own text, so a failed comparison tells it apart from a wrong checked state.
    if (!choice || choice->role() != QAccessible::RadioButton || !choice->state().checkable)
        return QStringLiteral("not a choice");
    return choice->state().checked ? QStringLiteral("radio button, checked") : QStringLiteral("radio button");
}

QPushButton *listenButton(const QWidget *page, const QString &key)
{
    return voiceRow(page, key)->findChild<QPushButton *>("listen");
}

QString listenTitle(const QWidget *page, const QString &key)
{
    return listenButton(page, key)->text();
}

// The mark comes from requestMark(), so that posts made before that point, by earlier tests
// included, are left out of the count.
QList<QJsonObject> settingsPosts(qsizetype mark)
{
    return posted("api/settings", mark);
}
}

// A language's page against the stand-in engine: its voice rows follow the engine's settings,
// a choice is written under the right key, and samples play through a fake player.
class TestLanguageDetail : public QObject {
    Q_OBJECT

    StandinHub hub;
    std::unique_ptr<ModelRig> rig;
    QTemporaryDir samples;

    // The engine's own settings snapshot with the language's installed voices and current voice replaced.
    QJsonObject snapshot(const QString &code, const QJsonArray &installed, const QString &current)
    {
        // Clears canned answers first, so the state read next is the engine's own and not the
        // previous data row's. It also means a caller must set its own behaviour after calling
        // this.
        behave({});
        const std::optional<QJsonObject> state = ModelTesting::getFromEngine(rig->engine(), "api/state");
        if (!state)
            qFatal("no settings from the stand-in");
        // Qt's JSON objects are values: toObject() gives a copy, so each nested object that is
        // changed below has to be inserted back into its parent.
        QJsonObject answer = *state;
        QJsonObject voices = answer.value("voices").toObject();
        voices.insert(code, installed);
        answer.insert("voices", voices);
        QJsonObject settings = answer.value("settings").toObject();
        // French keeps its voice under "tts", the other languages under "voices" by code. An empty
        // current is stored as an empty string here, whereas the other branch removes the entry.
        if (code == QLatin1String("fr")) {
            QJsonObject tts = settings.value("tts").toObject();
            tts.insert("voice", current);
            settings.insert("tts", tts);
        } else {
            QJsonObject chosen = settings.value("voices").toObject();
            if (current.isEmpty())
                chosen.remove(code);
            else
                chosen.insert(code, QJsonObject{{"engine", "piper"}, {"voice", current}});
            settings.insert("voices", chosen);
        }
        answer.insert("settings", settings);
        return answer;
    }

    void touchSample(const QString &name)
    {
        // Opening for writing creates the file, or empties an existing one, and the destructor
        // closes it. The fake player reads no content, so an empty file will do. A failed QVERIFY
        // leaves only this helper, not its caller.
        QFile file(samples.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void initTestCase()
    {
        START_PANE_WORLD(hub, 0.05);
        QVERIFY(samples.isValid());
        // Portuguese is not in this list, and the download test at the end relies on it being
        // absent.
        rig = modelWithPackages(hub, {"speech", "en", "fr", "es"});
        rig->model().launch();
        WAIT_ENGINE_READY(*rig);
    }

    // Drops the rig while the hub it was built on still exists.
    void cleanupTestCase() { rig.reset(); }

    void init()
    {
        // Runs before each test and each data row. Canned answers go first, so that the reload
        // brings the engine's own settings back into the model.
        behave({});
        QVERIFY(runTask(rig->engine().loadSettings()).finished);
        // Made afresh each time because samplesPlayOneAtATime deletes one of them.
        for (const char *name : {"sample-es-es-carlfm.m4a", "sample-es-es-sharvard.m4a"})
            touchSample(QLatin1String(name));
    }

    void voiceRowsFollowTheSnapshot_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("state"); // the language's package
        QTest::addColumn<QJsonArray>("installed");
        QTest::addColumn<QString>("current"); // the engine's voice for the language; empty: no entry
        QTest::addColumn<QStringList>("choosable"); // names of the voices that can be chosen
        QTest::addColumn<QString>("marked"); // empty: no mark
        QTest::addColumn<bool>("hint");
        const QJsonArray both{voice("es", "carlfm"), voice("es", "sharvard")};
        QTest::newRow("package missing: listen only") << "es"
                                                      << "missing" << both << "es-sharvard" << QStringList() << "" << true;
        QTest::newRow("package downloading") << "es"
                                             << "downloading" << both << "es-sharvard" << QStringList() << "" << true;
        QTest::newRow("package failed") << "es"
                                        << "failed" << both << "es-sharvard" << QStringList() << "" << true;
        QTest::newRow("ready without installed voices")
            << "es"
            << "ready" << QJsonArray() << "es-sharvard" << QStringList() << "" << true;
        QTest::newRow("the current voice is marked")
            << "es"
            << "ready" << both << "es-sharvard" << QStringList{"es-carlfm", "es-sharvard"} << "es-sharvard" << false;
        QTest::newRow("current voice not installed: the first installed one")
            << "es"
            << "ready" << QJsonArray{voice("es", "carlfm")} << "es-sharvard" << QStringList{"es-carlfm"} << "es-carlfm"
            << false;
        // The installed list has sharvard before carlfm, so a mark on sharvard shows that "first"
        // follows the installed list's order.
        QTest::newRow("no voice entry for the language: the first installed one")
            << "es"
            << "ready" << QJsonArray{voice("es", "sharvard"), voice("es", "carlfm")} << ""
            << QStringList{"es-carlfm", "es-sharvard"} << "es-sharvard" << false;
        // The id and the package state both fit, and only the label differs. The row then cannot
        // be chosen, yet the download hint stays away, unlike in the row with no installed voices.
        QTest::newRow("an installed record with another label is not the catalogue's voice")
            << "es"
            << "ready" << QJsonArray{voice("es", "carlfm", "Carl (Spain)")} << "es-carlfm" << QStringList() << "" << false;
        // gilles is second in the installed list, so the mark cannot come from falling back to the
        // first installed voice.
        QTest::newRow("French reads its voice from the common settings")
            << "fr"
            << "ready" << QJsonArray{voice("fr", "siwis"), voice("fr", "gilles")} << "fr-gilles"
            << QStringList{"fr-siwis", "fr-gilles"} << "fr-gilles" << false;
    }
    void voiceRowsFollowTheSnapshot()
    {
        QFETCH(QString, code);
        QFETCH(QString, state);
        QFETCH(QJsonArray, installed);
        QFETCH(QString, current);
        // This local and marked below hide the helpers of the same names, hence the :: on the
        // calls further down.
        QFETCH(QStringList, choosable);
        QFETCH(QString, marked);
        QFETCH(bool, hint);
        const QJsonObject answer = snapshot(code, installed, current);
        // Must follow snapshot(), which clears the behaviour. For "es" and "missing" the packages
        // are en ready, fr ready, es missing. For French, fr is listed twice, and both entries
        // carry the same state.
        behave({{"api/state", QJsonObject{{"status", 200}, {"body", answer}}},
                {"api/packages", packagesRoute({{"en", "ready"}, {"fr", code == "fr" ? state : "ready"}, {code, state}})}});
        // Both reads finish before the page is made, so its rows start from the canned answers.
        QVERIFY(runTask(rig->engine().refreshPackages()).finished);
        QVERIFY(runTask(rig->engine().loadSettings()).finished);
        const qsizetype mark = requestMark();

        LanguageDetail page(&rig->model(), language(code), std::nullopt, {}, {});
        CardWindow window(&page, 600);
        const QJsonArray catalogue = answer.value("voice_catalog").toObject().value(code).toArray();
        // Guards the loop: with an empty catalogue it would check nothing and still pass.
        QCOMPARE(catalogue.size(), 2);
        for (const QJsonValue &offered : catalogue) {
            const QString name = offered.toObject().value("voice").toString();
            const QString key = "piper:" + name;
            QTRY_VERIFY2(voiceRow(&page, key), qPrintable(key));
            QCOMPARE(::choosable(&page, key), choosable.contains(name));
            QCOMPARE(::marked(&page, key), name == marked);
            if (::choosable(&page, key))
                QCOMPARE(readAs(&page, key),
                         name == marked ? QStringLiteral("radio button, checked") : QStringLiteral("radio button"));
            QVERIFY(listenButton(&page, key)->isVisible());
            QCOMPARE(listenTitle(&page, key), QStringLiteral("Listen"));
            QCOMPARE(listenButton(&page, key)->toolTip(), QStringLiteral("Hear this voice before choosing it"));
            // A row's label is the engine's, as plain text.
            QCOMPARE(voiceRow(&page, key)->findChild<QLabel *>(choosable.contains(name) ? "label" : "plainLabel")->text(),
                     offered.toObject().value("label").toString());
        }
        if (hint)
            QVERIFY(showsPlainText(&page, "downloadHint",
                                   "Listen to each voice now. Download " + OutputLanguage::name(code) + " to choose one."));
        else
            QVERIFY(!page.findChild<QLabel *>("downloadHint")->isVisible());
        // The tag becomes a file name: "package missing: listen only" gives
        // "languagedetail-package-missing-listen-only".
        window.grab(QStringLiteral("languagedetail-")
                    + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(QRegularExpression("[,:;]")));
        // Showing a mark writes nothing.
        QTest::qWait(300);
        // A count of zero would pass trivially right after the page opens, so the wait above gives
        // a stray post time to arrive.
        QCOMPARE(settingsPosts(mark).size(), 0);
    }

    // Choosing posts the voice under "tts" for French and under "voices" for every other
    // language; the mark follows the engine's settings once they are read again.
    void choosingWritesTheVoice_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject gilles{{"engine", "piper"}, {"voice", "fr-gilles"}};
        const QJsonObject sharvard{{"engine", "piper"}, {"voice", "es-sharvard"}};
        QTest::newRow("French") << "fr"
                                << "fr-gilles" << QJsonObject{{"tts", gilles}};
        QTest::newRow("Spanish") << "es"
                                 << "es-sharvard" << QJsonObject{{"voices", QJsonObject{{"es", sharvard}}}};
    }
    void choosingWritesTheVoice()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QJsonObject, body);
        LanguageDetail page(&rig->model(), language(code), std::nullopt, {}, {});
        CardWindow window(&page, 600);
        const QString key = "piper:" + name;
        QTRY_VERIFY(voiceRow(&page, key) && choosable(&page, key));
        // The voice must start unmarked, or the mark seen after the click would prove nothing.
        QVERIFY(!marked(&page, key));
        const qsizetype mark = requestMark();
        click(voiceRow(&page, key)->findChild<QPushButton *>("choose"));
        QTRY_COMPARE(settingsPosts(mark).size(), 1);
        // Compares the whole body, so a French choice that also wrote "voices", or a Spanish one
        // that also wrote "tts", would fail.
        QCOMPARE(settingsPosts(mark).first(), body);
        QTRY_VERIFY(marked(&page, key));
        QCOMPARE(readAs(&page, key), QStringLiteral("radio button, checked"));
        // Put the engine's default voice back for the next case.
        const QString first = "piper:" + code + (code == "fr" ? "-siwis" : "-carlfm");
        // The engine keeps a choice between tests, and init() only reads settings again. The first
        // voice is piper:fr-siwis or piper:es-carlfm. Waiting for its mark keeps the page alive
        // until the change has come back from the engine.
        click(voiceRow(&page, first)->findChild<QPushButton *>("choose"));
        QTRY_VERIFY(marked(&page, first));
    }

    // Samples through a fake player: one plays at a time, Stop stops it, failures and the end
    // turn the button back, and only the sample now playing can end the playback.
    void samplesPlayOneAtATime()
    {
        FakePlayers players;
        LanguageDetail page(&rig->model(), language("es"), std::nullopt, {}, {});
        page.setSamples(players.samples(samples.path()));
        CardWindow window(&page, 600);
        const QString a = "piper:es-carlfm";
        const QString b = "piper:es-sharvard";
        QTRY_VERIFY(voiceRow(&page, a) && voiceRow(&page, b));

        // A, then B: A stops, B plays.
        click(listenButton(&page, a));
        QCOMPARE(players.made.size(), 1);
        // The row key piper:es-carlfm leads to sample-es-es-carlfm.m4a in the sample folder.
        QCOMPARE(players.made[0]->file, samples.filePath("sample-es-es-carlfm.m4a"));
        QVERIFY(players.made[0]->playing);
        QTRY_COMPARE(listenTitle(&page, a), QStringLiteral("Stop"));
        click(listenButton(&page, b));
        QCOMPARE(players.made.size(), 2);
        // The page may already have deleted the old player, and a null pointer counts as stopped.
        QVERIFY(!players.made[0] || players.made[0]->stopped);
        QVERIFY(players.made[1]->playing);
        QTRY_COMPARE(listenTitle(&page, b), QStringLiteral("Stop"));
        QCOMPARE(listenTitle(&page, a), QStringLiteral("Listen"));

        // Stop on the playing voice stops it and plays nothing.
        click(listenButton(&page, b));
        QVERIFY(players.made[1]->stopped);
        QCOMPARE(players.made.size(), 2);
        QTRY_COMPARE(listenTitle(&page, b), QStringLiteral("Listen"));
        QCOMPARE(page.playing(), QString());

        // A failure reported later is shown, and the next Listen clears it.
        click(listenButton(&page, a));
        QCOMPARE(players.made.size(), 3);
        // The fake's play() reported no error, so this stands for a failure that comes after
        // playback has begun.
        Q_EMIT players.made[2]->failed();
        QTRY_VERIFY(showsPlainText(&page, "listenProblem", QStringLiteral("Couldn't play that voice.")));
        QCOMPARE(page.findChild<QLabel *>("listenProblem")->property("colorRole").toString(), QStringLiteral("orange"));
        QCOMPARE(listenTitle(&page, a), QStringLiteral("Listen"));
        click(listenButton(&page, b));
        QTRY_VERIFY(!page.findChild<QLabel *>("listenProblem")->isVisible());

        // The end of an earlier sample, arriving late, leaves the newer one playing.
        QCOMPARE(players.made.size(), 4);
        click(listenButton(&page, a));
        QCOMPARE(players.made.size(), 5);
        // The late signal can be sent only if the earlier player still exists.
        if (players.made[3])
            Q_EMIT players.made[3]->finished();
        // Lets queued work run first, so the next check sees any effect the late signal had.
        QApplication::processEvents();
        QCOMPARE(page.playing(), a);
        QTRY_COMPARE(listenTitle(&page, a), QStringLiteral("Stop"));
        // Its own end turns it back to Listen without a problem line.
        Q_EMIT players.made[4]->finished();
        QTRY_COMPARE(listenTitle(&page, a), QStringLiteral("Listen"));
        QVERIFY(!page.findChild<QLabel *>("listenProblem")->isVisible());

        // A voice without a sample file shows the failure at once, and no player is made.
        QVERIFY(QFile::remove(samples.filePath("sample-es-es-sharvard.m4a")));
        click(listenButton(&page, b));
        QTRY_VERIFY(showsPlainText(&page, "listenProblem", QStringLiteral("Couldn't play that voice.")));
        // The count is still 5: the missing file is noticed before the factory is asked for a
        // player.
        QCOMPARE(players.made.size(), 5);
        QCOMPARE(listenTitle(&page, b), QStringLiteral("Listen"));

        // Hiding the page (the settings window closing) stops the sample.
        click(listenButton(&page, a));
        QCOMPARE(players.made.size(), 6);
        // Hides the top-level window, not the page itself. Qt passes the hide on to visible
        // children within the call, so the next checks need no waiting.
        window.window()->hide();
        QVERIFY(players.made[5]->stopped);
        QCOMPARE(page.playing(), QString());
    }

    // Without a sample folder (none shipped), every Listen reports the failure.
    void withoutSamplesListenFails()
    {
        FakePlayers players;
        LanguageDetail page(&rig->model(), language("fr"), std::nullopt, {}, {});
        page.setSamples(players.samples(QString()));
        CardWindow window(&page, 600);
        QTRY_VERIFY(voiceRow(&page, "piper:fr-siwis"));
        click(listenButton(&page, "piper:fr-siwis"));
        QTRY_VERIFY(showsPlainText(&page, "listenProblem", QStringLiteral("Couldn't play that voice.")));
        // The failure comes from the page alone, as the factory was never called.
        QVERIFY(players.made.isEmpty());
    }

    // A download finished on the open page makes its voices choosable without leaving it.
    void aDownloadOnThePageMakesItsVoicesChoosable()
    {
        StandinEngine::setBehaviour({{"speed", 20}});
        LanguageDetail page(&rig->model(), language("pt"), std::nullopt, {}, {});
        CardWindow window(&page, 600);
        const QString key = "piper:pt-faber";
        QTRY_VERIFY(voiceRow(&page, key));
        // The row is already there before the download, since rows are built for voices that are
        // not installed too.
        QVERIFY(!choosable(&page, key));
        LanguageAction *action = page.findChild<LanguageAction *>("languageAction:pt");
        QCOMPARE(action->title(), QStringLiteral("Download"));
        click(action->findChild<QPushButton *>("packageButton"));
        // Allows 30 seconds in place of the macro's usual five, because the whole download has to
        // run first.
        QTRY_VERIFY_WITH_TIMEOUT(choosable(&page, key), 30000);
        // Nobody clicked this voice: it is marked as soon as it can be chosen.
        QVERIFY(marked(&page, key));
        // Uses the pointer found before the download, so the page has to keep this widget and
        // update it, not build a new one.
        QCOMPARE(action->title(), QStringLiteral("Remove"));
        QVERIFY(!page.findChild<QLabel *>("downloadHint")->isVisible());
    }
};

// The .moc include below is needed because classes with Q_OBJECT are defined in this source file
// and not in a header.
VORLUNE_WIDGET_TEST_MAIN(TestLanguageDetail)
#include "tst_languagedetail.moc"
