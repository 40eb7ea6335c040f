/*
 * Drives a settings pane through real widgets, with clicks and typed text, and compares what it
 * shows and what it posts with expected values. One hub and one model rig are shared by the whole
 * run, so init puts the engine's answers and the meeting languages back before each test. A
 * typical test prepares the meeting and the package list, builds a pane on the shared model, puts
 * it in a window, takes a request mark and then clicks. Requests are counted from that mark, so
 * earlier traffic does not disturb the counts. Results that arrive through the event loop are
 * awaited with the QTRY macros, while a request that must not happen is checked after a short
 * wait.
 */
#include "SettingsTesting.h"
#include "TestEnvironment.h"
#include "ui/settings/languages/LanguageAction.h"
#include "ui/settings/languages/LanguageDetail.h"
#include "ui/settings/languages/LanguageSettings.h"
#include "ui/shared/PackageBadge.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace CardTesting;
using namespace ModelTesting;
using namespace SettingsTesting;

namespace {
// The codes look unsorted because the names decide: "fa" stands between "ne" and "pt" as Persian,
// and "es" after "ru" as Spanish.
const QStringList everyAvailable{"zh", "en", "fr", "lv", "ne", "fa", "pt", "ru", "es", "uk", "vi"}; // by English name

// Turns "fr=ready" into the entry fr → ready. The value is everything after the first equals sign,
// and when a code is given twice the last state wins.
QMap<QString, QString> states(const QStringList &pairs)
{
    QMap<QString, QString> map;
    for (const QString &pair : pairs)
        map.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return map;
}

// Finds the action by its object name, for example "languageAction:es", at any depth below the
// given widget. The result is null when that widget holds no action for the language, which is how
// the search test proves that Wolof has none.
LanguageAction *actionOf(const QWidget *pane, const QString &code)
{
    return pane->findChild<LanguageAction *>(QStringLiteral("languageAction:") + code);
}

// Null when the language has no action below this widget or its action has no button. Passing a
// language's page instead of the pane limits the search to that page.
QPushButton *packageButton(const QWidget *pane, const QString &code)
{
    LanguageAction *action = actionOf(pane, code);
    return action ? action->findChild<QPushButton *>("packageButton") : nullptr;
}

// Null both when no modal widget is up and when the active one is not a message box, so the same
// call serves to wait for the alert and to wait until it is gone.
QMessageBox *alert()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// Matches the whole label exactly, so a changed button text gives null here.
QPushButton *alertButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

// For "es" this is {"language": "es"}, one code as a string. The download request differs: it
// carries an array under "languages".
QJsonObject removeBody(const QString &code)
{
    return {{"language", code}};
}
}

// The Languages tab against the model and the stand-in engine, whose package list each test
// prepares: groups, order and search, the package buttons, removal with its checks and alert,
// and the language page shown in place of the list.
class TestLanguageSettings : public QObject {
    Q_OBJECT

    StandinHub hub;
    // Declared after the hub it is built from, so it would also be destroyed before it.
    std::unique_ptr<ModelRig> rig;

    // The stand-in lists these packages (and gives these other answers); the model has read them.
    void showPackages(const QMap<QString, QString> &listed, QJsonObject routes = {}, const QJsonObject &statusPatch = {},
                      const QMap<QString, double> &sizes = {})
    {
        // Replaces an "api/packages" entry in the given routes, so the list always comes from
        // `listed`.
        routes.insert("api/packages", packagesRoute(listed, sizes));
        behave(routes, statusPatch);
        QVERIFY(runTask(rig->engine().refreshPackages()).finished);
        // One package more than `listed` is expected, so even an empty map leaves the model with
        // one package and the pane out of its starting state. Only the count is compared: when a
        // new list has the same length as the last one, the test itself must wait for the changed
        // state.
        QTRY_COMPARE_WITH_TIMEOUT(rig->engine().packages().size(), listed.size() + 1, 10000);
    }

    // Changes only the two language lists; the rest of the profile is written back as it was read.
    void meeting(const QStringList &speakers, const QStringList &targets)
    {
        Profile profile = rig->model().profile();
        profile.speakers = speakers;
        profile.targets = targets;
        rig->model().setProfile(profile);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The hub has to be running before the rig is built on it, and the model has to be
        // launched before there is a ready engine to wait for.
        START_PANE_WORLD(hub, 0.05);
        rig = modelWithPackages(hub, {"speech", "en", "fr"});
        rig->model().launch();
        WAIT_ENGINE_READY(*rig);
    }

    // Destroys the model while the hub it was built on still exists.
    void cleanupTestCase() { rig.reset(); }

    // Qt Test runs this before each test function and again before each data row. A previous test
    // may have left a meeting reported as running, and the model learns that it is over only with
    // some delay, so the wait keeps that meeting from blocking removals in the next test.
    void init()
    {
        StandinEngine::setBehaviour({});
        meeting({"en"}, {"fr"});
        QTRY_VERIFY_WITH_TIMEOUT(!rig->model().meetingRunning(), 10000);
    }

    // While the engine lists no packages only the starting text shows, also over an open page.
    void startingUntilPackagesAreListed()
    {
        showPackages(states({"fr=ready"}));
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        click(pane.findChild<QWidget *>("languageRow:fr")->findChild<QPushButton *>("open"));
        QTRY_VERIFY(pane.findChild<LanguageDetail *>() && pane.findChild<LanguageDetail *>()->isVisible());

        // An empty list needs its own answer here, because showPackages waits for at least one
        // package.
        StandinEngine::setBehaviour(
            {{"routes",
              QJsonObject{{"api/packages", QJsonObject{{"status", 200}, {"body", QJsonObject{{"packages", QJsonArray()}}}}}}}});
        QVERIFY(runTask(rig->engine().refreshPackages()).finished);
        QTRY_VERIFY(showsPlainText(&pane, "starting", QStringLiteral("The translation engine is starting…")));
        // The page must be gone from the pane altogether, whereas the search field still exists
        // and is only hidden.
        QTRY_VERIFY(!pane.findChild<LanguageDetail *>());
        QVERIFY(!pane.findChild<QLineEdit *>("search")->isVisible());

        // The open language comes back with the packages.
        showPackages(states({"fr=ready"}));
        QTRY_VERIFY(pane.findChild<LanguageDetail *>() && pane.findChild<LanguageDetail *>()->isVisible());
        // The page was destroyed in between, so the pane itself has to remember which language was
        // open.
        QCOMPARE(pane.findChild<LanguageDetail *>()->language().id(), QStringLiteral("fr"));
    }

    void groupsOrderAndSearch_data()
    {
        QTest::addColumn<QStringList>("listed"); // "code=state"
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("downloaded");
        QTest::addColumn<QStringList>("others"); // rows, then the empty-state text
        QTest::addColumn<QStringList>("unusable");
        QTest::addColumn<bool>("clearShown");
        QTest::newRow("nothing downloaded: every available language by name")
            << QStringList() << "" << QStringList() << everyAvailable << QStringList{"wo"} << false;
        // Portuguese and Spanish are downloading and lead the other languages, sorted by name
        // between themselves. The failed and missing ones, ru and uk, get no place of their own
        // and sort among the unlisted languages. The downloaded group is not alphabetical: French
        // comes before English.
        QTest::newRow("downloads in progress first, each group by name")
            << QStringList{"fr=ready", "en=ready", "es=downloading", "pt=downloading", "ru=failed", "uk=missing"} << ""
            << QStringList{"fr", "en"} << QStringList{"pt", "es", "zh", "lv", "ne", "fa", "ru", "uk", "vi"} << QStringList{"wo"}
            << false;
        // Wolof is listed as ready here and still belongs to the unusable group, not to the
        // downloaded one. With no row left, the others group shows its empty-state text.
        QTest::newRow("every language ready; Wolof only where it cannot be used")
            << QStringList{"fr=ready", "es=ready", "ru=ready", "pt=ready", "uk=ready", "fa=ready",
                           "ne=ready", "vi=ready", "zh=ready", "en=ready", "lv=ready", "wo=ready"}
            << "" << QStringList{"fr", "es", "ru", "pt", "uk", "fa", "ne", "vi", "zh", "en", "lv"}
            << QStringList{"Every language is downloaded."} << QStringList{"wo"} << false;
        QTest::newRow("English name, any case")
            << QStringList() << "fren" << QStringList() << QStringList{"fr"} << QStringList() << true;
        // "French" does not contain "fran", so this hit can only come from the native name.
        QTest::newRow("native name in capitals")
            << QStringList() << "FRAN" << QStringList() << QStringList{"fr"} << QStringList() << true;
        QTest::newRow("native name") << QStringList() << "Español" << QStringList() << QStringList{"es"} << QStringList()
                                     << true;
        QTest::newRow("native name in another script and case")
            << QStringList() << "русский" << QStringList() << QStringList{"ru"} << QStringList() << true;
        // "ugue" sits in the middle of "Portuguese". The only match is downloaded, so the others
        // group is empty although nearly every language is still missing, and its text stays the
        // ordinary one.
        QTest::newRow("a substring, not only a prefix")
            << QStringList{"pt=ready"} << "ugue" << QStringList{"pt"} << QStringList{"Every language is downloaded."}
            << QStringList() << true;
        // Blanks are ignored for matching, but the clear button goes by the raw text, so it shows
        // although nothing is filtered out.
        QTest::newRow("only spaces: every language, with the clear button")
            << QStringList{"fr=ready"} << "   " << QStringList{"fr"}
            << QStringList{"zh", "en", "lv", "ne", "fa", "pt", "ru", "es", "uk", "vi"} << QStringList{"wo"} << true;
        QTest::newRow("spaces and tabs around the query")
            << QStringList() << " \tlatv " << QStringList() << QStringList{"lv"} << QStringList() << true;
        // A match in any group, even the unusable one, keeps the ordinary empty text. The "No
        // language called" text of the next row but one... appears only when the three groups are
        // all empty.
        QTest::newRow("matching only what cannot be used")
            << QStringList() << "wol" << QStringList() << QStringList{"Every language is downloaded."} << QStringList{"wo"}
            << true;
        QTest::newRow("matching nothing: the text as typed")
            << QStringList{"fr=ready"} << "  zz " << QStringList() << QStringList{"No language called “  zz ”."}
            << QStringList() << true;
    }
    // Types the query into a fresh pane and compares the three groups, the section visibility and
    // the pane's own computed list with the row.
    void groupsOrderAndSearch()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, search);
        QFETCH(QStringList, downloaded);
        QFETCH(QStringList, others);
        QFETCH(QStringList, unusable);
        QFETCH(bool, clearShown);
        showPackages(states(listed));
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        QLineEdit *field = pane.findChild<QLineEdit *>("search");
        field->setFocus();
        field->insert(search); // as typed or pasted (keyClicks takes only ASCII)
        // Makes sure the field kept spaces, tabs and non-Latin letters; otherwise the rows about
        // trimming would pass without testing it.
        QCOMPARE(field->text(), search);

        QTRY_COMPARE(pane.findChild<QToolButton *>("clearSearch")->isVisible(), clearShown);
        QTRY_COMPARE(rowsOf(&pane, "others"), others);
        QCOMPARE(rowsOf(&pane, "downloaded"), downloaded);
        QCOMPARE(rowsOf(&pane, "unusable"), unusable);
        // Empty downloaded and unusable sections disappear with their titles. The others section
        // is left out of these checks because it has a text to show when it has no rows.
        QCOMPARE(pane.findChild<FormSection *>("downloaded")->isVisible(), !downloaded.isEmpty());
        QCOMPARE(pane.findChild<FormSection *>("unusable")->isVisible(), !unusable.isEmpty());
        // The list the pane computes is the one it shows.
        QStringList computed;
        for (const OutputLanguage &language : pane.others())
            computed.append(language.id());
        // Keeps only the two-letter codes of the expectation. {"Every language is downloaded."}
        // becomes an empty list, which must equal an empty others().
        QCOMPARE(computed, others.filter(QRegularExpression("^[a-z]{2}$")));

        // An unusable language shows why, without badge or button.
        if (QWidget *wolof = pane.findChild<QWidget *>("unusableRow:wo"); wolof && !unusable.isEmpty()) {
            // The row can be found while it is hidden, so its content is checked only where the
            // data expects it to be listed.
            QCOMPARE(labelText(wolof, "note"), QStringLiteral("Not available on Intel Macs"));
            QVERIFY(!wolof->findChild<PackageBadge *>());
            QVERIFY(!wolof->findChild<QPushButton *>());
        }
        QVERIFY(!actionOf(&pane, "wo"));
        // The picture is named after the data row: "native name in capitals" gives
        // "languagesettings-native-name-in-capitals". Commas, colons and semicolons are dropped.
        window.grab(QStringLiteral("languagesettings-")
                    + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(QRegularExpression("[,:;]")));

        // Clearing the search lists every language again.
        if (clearShown) {
            click(pane.findChild<QToolButton *>("clearSearch"));
            QTRY_VERIFY(field->text().isEmpty());
            QTRY_VERIFY(!pane.findChild<QToolButton *>("clearSearch")->isVisible());
            // Wolof is absent from most filtered results, so its return shows that the filter is
            // really gone and not just the text.
            QTRY_COMPARE(rowsOf(&pane, "unusable"), QStringList{"wo"});
        }
    }

    // The package button by state; downloading asks for that one language only.
    void packageButtonByState_data()
    {
        QTest::addColumn<QString>("state"); // empty: the engine does not list the package
        QTest::addColumn<QString>("title"); // empty: no button
        QTest::newRow("not listed") << ""
                                    << "Download";
        QTest::newRow("missing") << "missing"
                                 << "Download";
        QTest::newRow("failed") << "failed"
                                << "Try again";
        QTest::newRow("downloading") << "downloading"
                                     << "";
        QTest::newRow("ready") << "ready"
                               << "Remove";
        // An unknown state is treated like a missing package, so the language can still be
        // downloaded.
        QTest::newRow("a state of a newer engine") << "paused"
                                                   << "Download";
    }
    // Tests the action widget alone, without the pane. Its third argument is what Remove calls;
    // here it only counts, so no alert and no removal request come into play.
    void packageButtonByState()
    {
        QFETCH(QString, state);
        QFETCH(QString, title);
        const QString code = QStringLiteral("es");
        QMap<QString, QString> listed{{"fr", "ready"}, {"en", "ready"}};
        if (!state.isEmpty())
            listed.insert(code, state);
        showPackages(listed);
        // Downloads are answered without starting one, so the list stays as prepared.
        behave({{"api/packages", packagesRoute(listed)},
                {"api/packages/download", QJsonObject{{"status", 200}, {"body", QJsonObject{{"ok", true}}}}}});
        int removals = 0;
        // The position in the catalogue is fixed by hand, and the next line fails if the order
        // changes.
        const OutputLanguage spanish = OutputLanguage::all().at(2);
        QCOMPARE(spanish.id(), code);
        LanguageAction action(&rig->model(), spanish, [&removals] { ++removals; });
        CardWindow window(&action, 200);
        QCOMPARE(action.title(), title);
        if (title.isEmpty())
            return;

        // Taken before the click, so that only requests caused by it are counted.
        const qsizetype mark = requestMark();
        click(action.findChild<QPushButton *>("packageButton"));
        if (title == QLatin1String("Remove")) {
            // Compared without waiting: the callback has to run during the click itself.
            QCOMPARE(removals, 1);
            // Leaves time for a wrongly sent download to arrive; without it a count of zero would
            // prove little.
            QTest::qWait(200);
            QCOMPARE(posted("api/packages/download", mark).size(), 0);
        } else {
            QTRY_COMPARE(posted("api/packages/download", mark).size(), 1);
            // One code in the array: the other languages that are not downloaded must not be
            // requested along with it.
            QCOMPARE(posted("api/packages/download", mark).first(), (QJsonObject{{"languages", QJsonArray{code}}}));
            QCOMPARE(removals, 0);
        }
    }

    // A downloading row shows its progress and no button; it follows the next package list.
    void aRowFollowsItsPackage()
    {
        showPackages(states({"fr=ready", "en=ready", "es=downloading"}));
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        // The pointer is kept over the following list changes and compared at the end, to show
        // that the row is moved and not rebuilt.
        QWidget *row = pane.findChild<QWidget *>("languageRow:es");
        QTRY_VERIFY(row->findChild<QWidget *>("downloading")->isVisible());
        QCOMPARE(actionOf(&pane, "es")->title(), QString());

        // The new list has three languages like the last one, so the count in showPackages cannot
        // tell them apart and the title is awaited instead.
        showPackages(states({"fr=ready", "en=ready", "es=failed"}));
        QTRY_COMPARE(actionOf(&pane, "es")->title(), QStringLiteral("Try again"));
        QVERIFY(row->findChild<QWidget *>("failed")->isVisible());
        // While it was downloading, Spanish belonged at the front of this group. Once failed it
        // sorts by name again, and Chinese leads.
        QCOMPARE(rowsOf(&pane, "others").first(), QStringLiteral("zh"));

        showPackages(states({"fr=ready", "en=ready", "es=ready"}));
        QTRY_COMPARE(rowsOf(&pane, "downloaded"), (QStringList{"fr", "es", "en"}));
        // The same row moved to its new group.
        QCOMPARE(pane.findChild<QWidget *>("languageRow:es"), row);
        QCOMPARE(actionOf(&pane, "es")->title(), QStringLiteral("Remove"));
    }

    // The rows fix the order of the checks. A language of a running meeting is refused before any
    // alert. The rule that a meeting keeps at least one speaker and one translation language is
    // applied only after the operator confirms, so those rows expect an alert but no request.
    void removal_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("speakers");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<bool>("running");
        // For the rows that expect no request this answer is prepared but not used.
        QTest::addColumn<QJsonObject>("answer"); // the engine's answer to the removal
        QTest::addColumn<bool>("confirm"); // press Remove in the alert, else Cancel
        QTest::addColumn<bool>("alertShown");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("problem");
        const QJsonObject removed{{"status", 200}, {"body", QJsonObject{{"ok", true}}}};
        const QStringList en{"en"};
        const QStringList fr{"fr"};
        const QStringList frEs{"fr", "es"};
        QTest::newRow("a translation language of the running meeting")
            << "fr" << en << frEs << true << removed << true << false << false
            << "French is in this meeting: switch it off first, or stop the meeting.";
        QTest::newRow("the speaker language of the running meeting")
            << "en" << en << frEs << true << removed << true << false << false
            << "English is in this meeting: switch it off first, or stop the meeting.";
        // Russian is in neither list of the meeting, so a running meeting alone does not block a
        // removal.
        QTest::newRow("another language during a meeting")
            << "ru" << en << frEs << true << removed << true << true << true << "";
        QTest::newRow("confirmed") << "es" << en << frEs << false << removed << true << true << true << "";
        QTest::newRow("cancelled") << "es" << en << frEs << false << removed << false << true << false << "";
        QTest::newRow("refused by the engine with its reason")
            << "es" << en << frEs << false
            << QJsonObject{{"status", 409}, {"body", QJsonObject{{"detail", "Spanish is still being read aloud."}}}} << true
            << true << true << "Spanish is still being read aloud.";
        // The body has no "detail", so the pane falls back on its general text instead of showing
        // raw data.
        QTest::newRow("failed without a reason")
            << "es" << en << frEs << false << QJsonObject{{"status", 500}, {"body", QJsonObject{{"error", 1}}}} << true << true
            << true << "Could not remove it.";
        // No meeting is running here; the profile alone makes the removal impossible.
        QTest::newRow("the meeting's only speaker language")
            << "en" << en << frEs << false << removed << true << true << false
            << "English is the meeting's only speaker language: choose another one first.";
        QTest::newRow("the meeting's only translation language")
            << "fr" << en << fr << false << removed << true << true << false
            << "French is the meeting's only translation language: choose another one first.";
    }
    // Follows one click on the package button to its end: alert or none, request or none, problem
    // line or none.
    void removal()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, speakers);
        QFETCH(QStringList, targets);
        QFETCH(bool, running);
        QFETCH(QJsonObject, answer);
        QFETCH(bool, confirm);
        QFETCH(bool, alertShown);
        QFETCH(bool, requested);
        QFETCH(QString, problem);
        meeting(speakers, targets);
        showPackages(states({"en=ready", "fr=ready", "es=ready", "ru=ready"}), {{"api/packages/remove", answer}},
                     running ? meetingRunning(speakers, targets) : QJsonObject());
        // The running state reaches the model with a delay. Clicking earlier would test the case
        // without a meeting.
        QTRY_COMPARE_WITH_TIMEOUT(rig->model().meetingRunning(), running, 10000);
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        const qsizetype mark = requestMark();

        click(packageButton(&pane, code));
        if (alertShown) {
            // The click returns while the alert is still open, which is what lets the test read it
            // and press its buttons.
            QTRY_VERIFY(alert());
            QCOMPARE(alert()->text(), QStringLiteral("Remove ") + OutputLanguage::name(code) + QStringLiteral("?"));
            // Plain text keeps a name from being interpreted as markup.
            QCOMPARE(alert()->textFormat(), Qt::PlainText);
            click(alertButton(alert(), confirm ? QStringLiteral("Remove") : QStringLiteral("Cancel")));
            QTRY_VERIFY(!alert());
        } else {
            // Gives an unwanted alert time to open before its absence is checked.
            QTest::qWait(100);
            QVERIFY(!alert());
        }
        if (requested) {
            // Exactly one request must be posted, and it must name only this language.
            QTRY_COMPARE(posted("api/packages/remove", mark).size(), 1);
            QCOMPARE(posted("api/packages/remove", mark).first(), removeBody(code));
            // The Remove button comes back with the answer (the prepared list still shows the package).
            QTRY_COMPARE_WITH_TIMEOUT(actionOf(&pane, code)->title(), QStringLiteral("Remove"), 10000);
        }
        if (problem.isEmpty()) {
            QApplication::processEvents();
            QVERIFY(!pane.findChild<QLabel *>("problem")->isVisible());
        } else {
            QTRY_VERIFY(showsPlainText(&pane, "problem", problem));
            QCOMPARE(pane.findChild<QLabel *>("problem")->property("colorRole").toString(), QStringLiteral("orange"));
        }
        // Refused and cancelled removals must not reach the engine, even a little later.
        if (!requested) {
            QTest::qWait(200);
            QCOMPARE(posted("api/packages/remove", mark).size(), 0);
        }
    }

    // The alert names the engine's size of the package, or the catalogue's when the engine lists none.
    void alertNamesTheSize_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("size");
        // The engine's 1200 is shown as "1.2 GB", so the unit changes at a factor of 1000.
        QTest::newRow("the engine's size") << QStringList{"zh=ready"} << "1.2 GB";
        QTest::newRow("the catalogue's size") << QStringList() << "377 MB";
    }
    void alertNamesTheSize()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, size);
        // The size 1200 is passed in both rows, but in the second Chinese is not listed, so the
        // catalogue's figure has to be used.
        showPackages(states(listed), {}, {}, {{"zh", 1200}});
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        // Called directly because a language that is not downloaded offers no Remove button to
        // click.
        pane.askToRemove(OutputLanguage::all().at(9));
        QTRY_VERIFY(alert());
        QCOMPARE(alert()->informativeText(),
                 QStringLiteral("This deletes its voices and frees ") + size
                     + QStringLiteral(". Your glossary for it is kept, and you can download it again at any time."));
        click(alertButton(alert(), QStringLiteral("Cancel")));
        QTRY_VERIFY(!alert());
    }

    // A meeting that starts while the alert is up is checked again when the operator confirms.
    void aMeetingStartedDuringTheAlertStillBlocksTheRemoval()
    {
        // With two translation languages Spanish is not the only one, so the refusal at the end
        // can only come from the running meeting.
        meeting({"en"}, {"fr", "es"});
        const QMap<QString, QString> listed = states({"en=ready", "fr=ready", "es=ready"});
        showPackages(listed, {{"api/packages/remove", QJsonObject{{"status", 200}, {"body", QJsonObject()}}}});
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        const qsizetype mark = requestMark();
        click(packageButton(&pane, "es"));
        QTRY_VERIFY(alert());

        // The alert was opened while no meeting ran. The model must have noticed the new meeting
        // before Remove is pressed, or the second check would have nothing to find.
        behave({{"api/packages", packagesRoute(listed)}}, meetingRunning({"en"}, {"fr", "es"}));
        QTRY_VERIFY_WITH_TIMEOUT(rig->model().meetingRunning(), 10000);
        click(alertButton(alert(), QStringLiteral("Remove")));
        QTRY_VERIFY(showsPlainText(&pane, "problem",
                                   QStringLiteral("Spanish is in this meeting: switch it off first, or stop the meeting.")));
        QTest::qWait(300);
        QCOMPARE(posted("api/packages/remove", mark).size(), 0);
    }

    // While a removal runs its language offers no second Remove; the answer brings the button back.
    void noRemoveButtonWhileTheRemovalRuns()
    {
        const QMap<QString, QString> listed = states({"en=ready", "fr=ready", "es=ready"});
        // The delay of 1.5 holds the answer back, long enough to look at the buttons while the
        // removal is under way. Spanish is not in the default meeting from init, so no check stops
        // the request.
        showPackages(listed,
                     {{"api/packages/remove",
                       QJsonObject{{"status", 409}, {"body", QJsonObject{{"detail", "Not now."}}}, {"delay", 1.5}}}});
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        click(packageButton(&pane, "es"));
        QTRY_VERIFY(alert());
        click(alertButton(alert(), QStringLiteral("Remove")));
        QTRY_COMPARE(actionOf(&pane, "es")->title(), QString());
        // Only the language being removed loses its button.
        QCOMPARE(actionOf(&pane, "fr")->title(), QStringLiteral("Remove"));
        // Also on the language's page, opened meanwhile.
        click(pane.findChild<QWidget *>("languageRow:es")->findChild<QPushButton *>("open"));
        QTRY_VERIFY(pane.findChild<LanguageDetail *>());
        QTRY_COMPARE(actionOf(pane.findChild<LanguageDetail *>(), "es")->title(), QString());

        // The removal was started from the list, yet its refusal appears on the page that is open
        // when the answer comes.
        QTRY_VERIFY_WITH_TIMEOUT(showsPlainText(pane.findChild<LanguageDetail *>(), "problem", "Not now."), 10000);
        QTRY_COMPARE(actionOf(pane.findChild<LanguageDetail *>(), "es")->title(), QStringLiteral("Remove"));
    }

    // A language's page replaces the list; its back button clears the problem line; its Remove
    // asks through the pane's alert.
    void aLanguagePage()
    {
        meeting({"en"}, {"fr", "es"});
        showPackages(states({"en=ready", "fr=ready", "es=ready"}), {}, meetingRunning({"en"}, {"fr", "es"}));
        QTRY_VERIFY_WITH_TIMEOUT(rig->model().meetingRunning(), 10000);
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        // French is in the running meeting, so this click brings up the problem line at once,
        // without an alert to close.
        click(packageButton(&pane, "fr"));
        QTRY_VERIFY(pane.findChild<QLabel *>("problem")->isVisible());

        // Opening a language clears the problem line.
        click(pane.findChild<QWidget *>("languageRow:es")->findChild<QToolButton *>("chevron"));
        QTRY_VERIFY(pane.findChild<LanguageDetail *>());
        LanguageDetail *page = pane.findChild<LanguageDetail *>();
        QTRY_VERIFY(page->isVisible());
        QVERIFY(!pane.findChild<QLineEdit *>("search")->isVisible());
        QCOMPARE(labelText(page, "name"), QStringLiteral("Spanish"));
        QCOMPARE(labelText(page, "native"), QStringLiteral("Español"));
        QVERIFY(!page->findChild<QLabel *>("problem")->isVisible());

        // Its Remove goes through the pane's checks.
        click(packageButton(page, "es"));
        QTRY_VERIFY(showsPlainText(page, "problem",
                                   QStringLiteral("Spanish is in this meeting: switch it off first, or stop the meeting.")));
        window.grab(QStringLiteral("languagedetail-problem"));

        click(page->findChild<QToolButton *>("back"));
        // Going back destroys the page, while the list was only hidden and comes back.
        QTRY_VERIFY(!pane.findChild<LanguageDetail *>());
        QTRY_VERIFY(pane.findChild<QLineEdit *>("search")->isVisible());
        QVERIFY(!pane.findChild<QLabel *>("problem")->isVisible());
    }

    // An orange line from an earlier visit is gone when the closed window opens again, on the list
    // and on a language's page.
    void aClosedWindowForgetsItsProblemLine_data()
    {
        QTest::addColumn<bool>("onThePage");
        QTest::newRow("list") << false;
        QTest::newRow("page") << true;
    }
    void aClosedWindowForgetsItsProblemLine()
    {
        QFETCH(bool, onThePage);
        meeting({"en"}, {"fr", "es"});
        showPackages(states({"en=ready", "fr=ready", "es=ready"}), {}, meetingRunning({"en"}, {"fr", "es"}));
        QTRY_VERIFY_WITH_TIMEOUT(rig->model().meetingRunning(), 10000);
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        // Points to whichever widget shows the problem line, so that the same steps serve the list
        // and the page.
        QWidget *shown = &pane;
        if (onThePage) {
            click(pane.findChild<QWidget *>("languageRow:es")->findChild<QPushButton *>("open"));
            // The assignment is part of the retried condition: the page is looked up again on each
            // try until it exists and is visible.
            QTRY_VERIFY((shown = pane.findChild<LanguageDetail *>()) && shown->isVisible());
        }
        click(packageButton(shown, "es"));
        QTRY_VERIFY(showsPlainText(shown, "problem",
                                   QStringLiteral("Spanish is in this meeting: switch it off first, or stop the meeting.")));

        // Closing only hides the window here. The pane and an open page survive it, so the line
        // has to be cleared actively.
        window.window()->close();
        window.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.window()));
        QTRY_VERIFY(!shown->findChild<QLabel *>("problem")->isVisible());
        // Pressed again, the refusal shows again.
        click(packageButton(shown, "es"));
        QTRY_VERIFY(shown->findChild<QLabel *>("problem")->isVisible());
    }

    // A language's page left open in a closed window reads nothing when its package changes; opened
    // again, it reads the voices once.
    void aPageInAClosedWindowReadsNothing()
    {
        showPackages(states({"en=ready", "fr=ready", "es=missing"}));
        LanguageSettings pane(&rig->model());
        CardWindow window(&pane, 600);
        // Counts the GET requests since the mark whose path starts with "api/state", which is how
        // the page's reads of the voices are recognised.
        const auto settingsReads = [](qsizetype mark) {
            return engineRequests(mark).filter(QRegularExpression(QStringLiteral("^GET api/state"))).size();
        };
        const qsizetype opened = requestMark();
        click(pane.findChild<QWidget *>("languageRow:es")->findChild<QPushButton *>("open"));
        QTRY_VERIFY(pane.findChild<LanguageDetail *>() && pane.findChild<LanguageDetail *>()->isVisible());
        // The read on opening must have arrived before the window closes, or it could be counted
        // after the second mark.
        QTRY_COMPARE_WITH_TIMEOUT(settingsReads(opened), 1, 10000);
        window.window()->close();
        const qsizetype mark = requestMark();

        showPackages(states({"en=ready", "fr=ready", "es=downloading"}));
        // The package count is unchanged, so the state itself is awaited. Only then has the page
        // had a change to react to.
        QTRY_COMPARE(rig->model().package("es")->state, PackageState::Downloading);
        // A read asked for on the change would reach the engine before the answer to a later request.
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        QVERIFY(runTask(rig->engine().refreshPackages()).finished);
        QCOMPARE(settingsReads(mark), 0);

        window.window()->show();
        // The change missed while closed is made up for by one read on showing.
        QTRY_COMPARE_WITH_TIMEOUT(settingsReads(mark), 1, 10000);
    }
};

// The class is declared in a .cpp file, so its meta-object code has to be included here, after the
// class.
VORLUNE_WIDGET_TEST_MAIN(TestLanguageSettings)
#include "tst_languagesettings.moc"
