#include "CardTesting.h"
#include "PaneWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/sidebar/LanguagesSection.h"
#include "ui/shared/LanguageCell.h"
#include "ui/shared/LanguageSection.h"
#include "ui/shared/LanguageSelector.h"
#include "ui/shared/SpeechPackageRow.h"

#include <QSettings>

using namespace CardTesting;
using namespace ModelTesting;
using Role = AppModel::LanguageRole;
using Form = LanguageSelector::Form;

namespace {
// The object name combines role and code, so a language that is both spoken and translated has two
// separate tiles. The result is null while the selector does not offer the language, which the
// download test uses to wait for a tile.
LanguageCell *cell(const QWidget *selector, Role role, const QString &code)
{
    return selector->findChild<LanguageCell *>(LanguageCell::objectNameFor(role, code));
}

// Sends a real mouse click to the middle of the widget, then handles pending events so that direct
// reactions are done on return. On null, QVERIFY leaves only this helper: the test is marked as
// failed, but the caller runs on.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

// Returns the codes in the section's own order, so comparisons with a list check the order as well
// as the content.
QStringList sectionCodes(const LanguageSelector &selector, Role role)
{
    return selector.section(role)->codes();
}
}

// The language picker against the model and the stand-in engine: which tiles it offers, their
// package states, switching languages, refusals and the summary sentence.
class TestLanguageSelector : public QObject {
    Q_OBJECT

    StandinHub hub;

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 0.05); }

    // Qt Test calls this before every test function and every data row, so no test can rely on
    // what another one left behind.
    void init() { PaneWorld::fresh(hub); }

    void listJoinsNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{"French"} << "French";
        QTest::newRow("two") << QStringList{"French", "Spanish"} << "French and Spanish";
        // Only the last name is joined with "and", the earlier ones with commas: French, Spanish,
        // Russian gives "French, Spanish and Russian".
        QTest::newRow("three, no comma before and")
            << QStringList{"French", "Spanish", "Russian"} << "French, Spanish and Russian";
        QTest::newRow("four") << QStringList{"A", "B", "C", "D"} << "A, B, C and D";
    }
    void listJoinsNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QCOMPARE(LanguageSelector::list(names), text);
    }

    void summarySentence_data()
    {
        QTest::addColumn<QStringList>("speakers");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("sentence"); // empty: no summary
        QTest::newRow("one to one") << QStringList{"en"} << QStringList{"fr"} << "English → French.";
        QTest::newRow("speaker also a target")
            << QStringList{"en"} << QStringList{"fr", "en"}
            << "English → French and English. English listeners hear that speakers in the original.";
        // The two halves use different orders. Before the arrow the speakers keep their own order,
        // en then es; the listeners follow the targets es, fr, en, so Spanish comes before
        // English. French is left out there because nobody speaks it.
        QTest::newRow("two originals, in target order")
            << QStringList{"en", "es"} << QStringList{"es", "fr", "en"}
            << "English and Spanish → Spanish, French and English. Spanish and English listeners hear those speakers "
               "in the original.";
        // A code without a catalogue name is shown in capitals instead of being dropped.
        QTest::newRow("code outside the catalogue") << QStringList{"de"} << QStringList{"fr"} << "DE → French.";
        QTest::newRow("no speaker") << QStringList() << QStringList{"fr"} << QString();
        QTest::newRow("no target") << QStringList{"en"} << QStringList() << QString();
    }
    void summarySentence()
    {
        QFETCH(QStringList, speakers);
        QFETCH(QStringList, targets);
        QFETCH(QString, sentence);
        // summary returns an optional, and value_or turns a missing one into the empty string that
        // the last two rows expect.
        QCOMPARE(LanguageSelector::summary(speakers, targets).value_or(QString()), sentence);
    }

    // Before the engine has listed any package: the chosen-only form explains itself, the
    // every-language form offers the whole catalogue with the names as status lines.
    void beforeTheEngineListsItsPackages()
    {
        // The model is never launched in this test, so no package gets listed. Clearing both lists
        // also leaves no chosen language that the chosen-only form could offer.
        ModelRig rig;
        Profile none = rig.model().profile();
        none.speakers.clear();
        none.targets.clear();
        rig.model().setProfile(none);

        LanguageSelector chosen(&rig.model(), Form{.compact = false, .showTitle = true, .everyLanguage = false});
        CardWindow chosenWindow(&chosen, 640);
        for (Role role : {Role::Speaker, Role::Target}) {
            QVERIFY(sectionCodes(chosen, role).isEmpty());
            QCOMPARE(labelText(chosen.section(role), "sectionEmpty"), QStringLiteral("The translation engine is starting…"));
        }
        QVERIFY(!chosen.findChild<QLabel *>("selectorSummary")->isVisible());
        QCOMPARE(labelText(&chosen, "selectorTitle"), QStringLiteral("Translation"));
        chosenWindow.grab("languageselector-engine-starting");

        LanguageSelector every(&rig.model(), Form{.compact = false, .showTitle = false, .everyLanguage = true});
        CardWindow everyWindow(&every, 640);
        // The speaker list is one shorter than the catalogue because Wolof is offered for
        // translation only.
        QCOMPARE(sectionCodes(every, Role::Speaker).size(), OutputLanguage::all().size() - 1);
        QVERIFY(!sectionCodes(every, Role::Speaker).contains("wo"));
        QCOMPARE(sectionCodes(every, Role::Target).size(), OutputLanguage::all().size());
        for (const OutputLanguage &language : OutputLanguage::all()) {
            LanguageCell *tile = cell(&every, Role::Target, language.id());
            QVERIFY(tile);
            // No state at all means that the package is not listed yet. That differs from
            // PackageState::Missing, which the download test expects once the engine has reported.
            QCOMPARE(tile->state(), std::nullopt);
            QCOMPARE(labelText(tile, "statusText"), language.name());
            QCOMPARE(labelText(tile, "name").isEmpty(), false);
        }
        // An unavailable language keeps its place in the list but is disabled, and its tooltip
        // gives the reason.
        LanguageCell *wolof = cell(&every, Role::Target, "wo");
        QVERIFY(!wolof->isEnabled());
        QCOMPARE(wolof->toolTip(), plainToolTip("Not available on Intel Macs"));
        QVERIFY(!every.findChild<LinkButton *>("settingsLink")->isVisible());
        // Without showTitle the label is not created at all, whereas the settings link exists and
        // is merely hidden.
        QVERIFY(every.findChild<QLabel *>("selectorTitle") == nullptr);
        everyWindow.grab("languageselector-every-language");

        // The speech package the first-run step shows under the selector: its size until listed.
        SpeechPackageRow speech(&rig.model());
        QCOMPARE(labelText(&speech, "size"), QStringLiteral("486 MB"));
    }

    // Tiles follow the profile and the packages; clicks switch languages or show the refusal,
    // which stays until the chosen languages change.
    void clicksSwitchLanguagesOrShowTheRefusal()
    {
        // The steps below rely on this start: French and English are ready, English is spoken and
        // French is the only translation language.
        seedReady();
        setUpProfile();
        ModelRig rig;
        int settingsOpened = 0;
        QObject::connect(&rig.model(), &AppModel::settingsRequested, [&settingsOpened] { ++settingsOpened; });
        rig.model().launch();
        WAIT_ENGINE_READY(rig);

        LanguageSelector selector(&rig.model(), Form{.compact = false, .showTitle = true, .everyLanguage = false});
        CardWindow window(&selector, 640);
        // Ready or chosen languages only, in the catalogue's order.
        QTRY_COMPARE(sectionCodes(selector, Role::Speaker), (QStringList{"fr", "en"}));
        QCOMPARE(sectionCodes(selector, Role::Target), (QStringList{"fr", "en"}));
        QVERIFY(cell(&selector, Role::Speaker, "en")->isOn());
        QVERIFY(!cell(&selector, Role::Speaker, "fr")->isOn());
        QCOMPARE(cell(&selector, Role::Target, "en")->toolTip(), plainToolTip("Click to switch English on"));
        QCOMPARE(cell(&selector, Role::Target, "fr")->toolTip(), plainToolTip("Click to switch French off"));
        QCOMPARE(labelText(&selector, "selectorSummary"), QStringLiteral("English → French."));
        // The native name on the full form's tiles; the English name on the status line.
        QCOMPARE(labelText(cell(&selector, Role::Target, "fr"), "name"), QStringLiteral("Français"));
        QCOMPARE(labelText(cell(&selector, Role::Target, "fr"), "statusText"), QStringLiteral("French"));
        window.grab("languageselector-full");

        // The only translation language cannot be switched off.
        click(cell(&selector, Role::Target, "fr"));
        // Switching French off would leave the targets empty, so the click changes only the note:
        // the profile keeps "fr" and the tile stays on.
        QTRY_COMPARE(labelText(&selector, "selectorNote"), QStringLiteral("Keep at least one translation language."));
        QCOMPARE(rig.model().profile().targets, QStringList{"fr"});
        QVERIFY(cell(&selector, Role::Target, "fr")->isOn());
        window.grab("languageselector-refusal");

        // Switching English on clears the note; the same tile shows it on and the engine is told.
        const qsizetype mark = requestMark();
        // The pointer is kept to show further down that the tile is updated in place. Replacing
        // tiles on each change would leave such pointers dangling.
        LanguageCell *english = cell(&selector, Role::Target, "en");
        click(english);
        QCOMPARE(rig.model().profile().targets, (QStringList{"fr", "en"}));
        QTRY_VERIFY(selector.findChild<QLabel *>("selectorNote")->isHidden());
        QTRY_VERIFY(english->isOn());
        QCOMPARE(cell(&selector, Role::Target, "en"), english);
        // English is now both spoken and a target, which adds the second sentence about hearing
        // the original.
        QCOMPARE(labelText(&selector, "selectorSummary"),
                 QStringLiteral("English → French and English. English listeners hear that speakers in the original."));
        QTRY_VERIFY(!posted("api/settings", mark).isEmpty());
        // The last request is the one compared, since more than one may have been posted. The new
        // language goes after the existing one in the targets.
        QCOMPARE(posted("api/settings", mark).last().value("meeting").toObject().value("targets").toArray(),
                 QJsonArray({"fr", "en"}));
        WAIT_ENGINE_MEETING(rig);

        // A refusal vanishes when the lists change, whoever changes them.
        click(cell(&selector, Role::Speaker, "en"));
        QTRY_COMPARE(labelText(&selector, "selectorNote"), QStringLiteral("At least one language must be spoken."));
        // Only the targets differ from before, yet the note about speakers goes too: a change to
        // either list clears it.
        rig.model().setMeeting({"en"}, {"fr"});
        QTRY_VERIFY(selector.findChild<QLabel *>("selectorNote")->isHidden());
        QTRY_VERIFY(!cell(&selector, Role::Target, "en")->isOn());
        // The model follows the engine's meeting: let the engine's status catch up first.
        WAIT_ENGINE_MEETING(rig);
        QCOMPARE(rig.model().profile().targets, QStringList{"fr"});
        // A profile change that leaves the lists alone keeps the note.
        click(cell(&selector, Role::Speaker, "en"));
        QTRY_VERIFY(!selector.findChild<QLabel *>("selectorNote")->isHidden());
        // A copy of the current profile with just the church name replaced, so that both language
        // lists reach setProfile unchanged.
        Profile renamed = rig.model().profile();
        renamed.church = QStringLiteral("Lakeside Branch");
        rig.model().setProfile(renamed);
        // The note is expected to stay, which polling would confirm at once. The wait gives a
        // wrong clearing time to happen first.
        QTest::qWait(50);
        QCOMPARE(labelText(&selector, "selectorNote"), QStringLiteral("At least one language must be spoken."));

        // The link opens the settings on the languages tab.
        click(selector.findChild<LinkButton *>("settingsLink"));
        QCOMPARE(settingsOpened, 1);
        // The tab is passed on through the stored settings, while the signal only asks for the
        // window. Both are needed to land on the languages tab.
        QCOMPARE(QSettings("Vorlune", "Vorlune").value("settingsTab").toString(), QStringLiteral("languages"));
    }

    // During a meeting a language that is not downloaded is not switched on: it is downloaded,
    // and the note says to switch it on when it is ready.
    void switchingOnANewLanguageDuringAMeetingDownloadsIt()
    {
        seedReady();
        setUpProfile();
        StandinEngine::setBehaviour({{"speed", 20}});
        ModelRig rig;
        rig.model().launch();
        WAIT_ENGINE_READY(rig);
        // The finished task and the running meeting are checked separately, because the model may
        // report the meeting a little later.
        QVERIFY(runTask(rig.model().startMeeting()).finished);
        QTRY_VERIFY_WITH_TIMEOUT(rig.model().meetingRunning(), 20000);

        LanguagesSection card(&rig.model());
        CardWindow cardWindow(&card);
        // The selector belongs to the card, so the card has to outlive every use of this pointer.
        LanguageSelector *compact = card.selector();
        QTRY_COMPARE(sectionCodes(*compact, Role::Target), (QStringList{"fr", "en"}));
        QCOMPARE(labelText(cell(compact, Role::Target, "en"), "name"), QStringLiteral("English"));
        // Ready tiles of the compact form have no status line.
        QVERIFY(cell(compact, Role::Target, "fr")->findChild<QWidget *>("statusText")->parentWidget()->isHidden());
        QVERIFY(!compact->findChild<QLabel *>("selectorSummary")->isVisible());
        QCOMPARE(compact->findChild<LinkButton *>("settingsLink")->linkText(), QStringLiteral("Add or remove languages…"));
        cardWindow.grab("languagessection-meeting");

        SpeechPackageRow speech(&rig.model());
        CardWindow speechWindow(&speech, 640);
        // Once the package is ready, the row shows its ready mark in place of the download size.
        QVERIFY(speech.findChild<QWidget *>("ready")->isVisible());
        QVERIFY(!speech.findChild<QWidget *>("size")->isVisible());

        // A second selector on the same model, beside the compact one. Spanish is neither ready
        // nor chosen, so only this form offers it at first; the compact one picks it up after the
        // download.
        LanguageSelector every(&rig.model(), Form{.compact = false, .showTitle = false, .everyLanguage = true});
        CardWindow everyWindow(&every, 640);
        LanguageCell *spanish = cell(&every, Role::Target, "es");
        QTRY_COMPARE(spanish->state(), std::optional(PackageState::Missing));
        QCOMPARE(labelText(spanish, "text"), QStringLiteral("Download 127 MB"));
        QCOMPARE(spanish->toolTip(), plainToolTip("Spanish needs to be downloaded: click to download it"));

        const qsizetype mark = requestMark();
        click(spanish);
        QTRY_COMPARE(labelText(&every, "selectorNote"),
                     QStringLiteral("Spanish is downloading. Switch it on when it's ready."));
        // The click must leave the running meeting alone: the targets stay as they were, and one
        // download request goes out that names only Spanish.
        QCOMPARE(rig.model().profile().targets, QStringList{"fr"});
        QTRY_COMPARE(posted("api/packages/download", mark).size(), 1);
        QCOMPARE(posted("api/packages/download", mark).first(), QJsonObject({{"languages", QJsonArray{"es"}}}));
        everyWindow.grab("languageselector-download-note");

        // Once downloaded it is offered in the meeting's card and can be switched on.
        QTRY_VERIFY_WITH_TIMEOUT(cell(compact, Role::Target, "es") != nullptr, 20000);
        QTRY_COMPARE(cell(compact, Role::Target, "es")->state(), std::optional(PackageState::Ready));
        click(cell(compact, Role::Target, "es"));
        // The same kind of click now switches the language on, since its package is ready. It is
        // added at the end of the targets, and no note appears.
        QCOMPARE(rig.model().profile().targets, (QStringList{"fr", "es"}));
        QTRY_VERIFY(cell(compact, Role::Target, "es")->isOn());
        QVERIFY(compact->findChild<QLabel *>("selectorNote")->isHidden());
    }
};

// Supplies the main function that runs the class. The moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
VORLUNE_WIDGET_TEST_MAIN(TestLanguageSelector)
#include "tst_languageselector.moc"
