#include "BrowserCapture.h"
#include "CardTesting.h"
#include "KeychainTesting.h"
#include "PaneTesting.h"
#include "SettingsTesting.h"
#include "ui/kit/Confirmation.h"
#include "ui/kit/ViewOperation.h"
#include "ui/settings/billing/BillingSettings.h"
#include "ui/settings/billing/MeetingRow.h"
#include "ui/settings/congregation/CongregationSettings.h"
#include "ui/settings/languages/LanguageAction.h"
#include "ui/settings/languages/LanguageDetail.h"
#include "ui/settings/languages/LanguageSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>

using namespace ModelTesting;

namespace {
// How the hub and the engine answer a held request once it is let go: refused, so that nothing
// the press asked for changes what the next row starts from.
const QJsonObject refusedByHub{{"status", 400}, {"json", QJsonObject{{"error", "bad_request"}, {"message", "Not now."}}}};
const QJsonObject refusedByEngine{{"status", 400}, {"body", QJsonObject{{"error", "Not now."}}}};

const QJsonObject visa{{"brand", "visa"}, {"last4", "4242"}, {"exp_month", 4}, {"exp_year", 2031}};

// The scroll area the pane shows.
QScrollArea *shownScroll(const QWidget *pane)
{
    for (QScrollArea *area : pane->findChildren<QScrollArea *>()) {
        if (area->isVisible())
            return area;
    }
    return nullptr;
}

// The pane's requests that change something at the hub, as "METHOD path".
QStringList hubChanges(const StandinHub &hub)
{
    QStringList lines;
    for (const StandinRequest &request : hub.requests()) {
        if (request.method != QLatin1String("GET"))
            lines.append(request.method + u' ' + request.path);
    }
    return lines;
}

// The confirmations the pane shows, by name.
QStringList openDialogs(const QWidget *pane)
{
    QStringList names;
    for (const QMessageBox *box : pane->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            names.append(box->objectName());
    }
    return names;
}
}

// Every button of the billing, congregation and languages panes, pressed twice in quick succession
// where it stands near the top, in the middle and near the bottom of a scrolled pane, while the hub
// or the engine holds the answer back: the pane keeps still, the second click lands on the same
// (now busy) button, and only that button's request (or its one confirmation) follows.
class TestSteadyPanes : public QObject {
    Q_OBJECT

    StandinHub hub;
    std::unique_ptr<BrowserCapture> browser;
    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<QWidget> shown;
    // The name the hub holds this row's answer under: a released name holds nothing any more.
    QString hold;
    // The engine's routes that hang this row's answer, and how they answer once let go.
    QJsonObject engineRefusals;

private Q_SLOTS:
    void initTestCase()
    {
        START_PANE_WORLD(hub, 1);
        PREPARE_PANE_WORLD(hub);
        seedEngine({}, {"speech", "en", "fr", "pt"});
        rig = std::make_unique<ModelRig>();
        rig->model().launch();
        WAIT_ENGINE_READY(*rig);
        browser = std::make_unique<BrowserCapture>();
    }

    void cleanupTestCase() { rig.reset(); }

    // The next row starts afresh, also after a failed one.
    void cleanup()
    {
        letGo();
        shown.reset();
    }

    void doubleClickPressesOnce_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hubRoute");
        QTest::addColumn<QString>("engineRequest");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<double>("place");

        struct Press {
            const char *pane, *setUp, *button, *hubRoute, *engineRequest, *dialog;
        };
        const Press presses[] = {
            {"billing", "card", "bundle10", "", "", "confirmBuy"},
            {"billing", "card", "replaceCard", "POST /api/vl/card/setup", "", ""},
            {"billing", "card", "removeCard", "", "", "confirmRemove"},
            {"billing", "card", "autoTopUp", "POST /api/vl/auto-topup", "", ""},
            {"billing", "card", "openAccount", "POST /api/vl/web/link", "", ""},
            {"billing", "", "bundle25", "POST /api/vl/checkout", "", ""},
            {"billing", "", "addCard", "POST /api/vl/card/setup", "", ""},
            {"congregation", "slug", "saveSlug", "POST /api/vl/slug", "", ""},
            {"congregation", "", "makeMain", "POST /api/vl/emails/main", "", ""},
            {"congregation", "", "removeEmail", "POST /api/vl/emails/remove", "", ""},
            {"congregation", "email", "addEmail", "POST /api/vl/emails", "", ""},
            {"congregation", "", "addDevice", "POST /api/vl/pairing-code", "", ""},
            {"congregation", "", "revoke", "", "", "revokeConfirmation"},
            {"congregation", "", "signOut", "", "", "signOutConfirmation"},
            {"languages", "", "languageAction:es", "", R"(api/packages/download {"languages":["es"]})", ""},
            {"languages", "", "languageAction:pt", "", "", "removalAlert"},
        };
        const std::pair<const char *, double> places[] = {{"top", 0.15}, {"middle", 0.5}, {"bottom", 0.85}};
        for (const Press &press : presses) {
            for (const auto &[where, place] : places) {
                QTest::addRow("%s %s%s%s at the %s", press.pane, press.button, *press.setUp ? " with " : "", press.setUp, where)
                    << press.pane << press.setUp << press.button << press.hubRoute << press.engineRequest << press.dialog
                    << place;
            }
        }
    }

    void doubleClickPressesOnce()
    {
        QFETCH(QString, pane);
        QFETCH(QString, setUp);
        QFETCH(QString, button);
        QFETCH(QString, hubRoute);
        QFETCH(QString, engineRequest);
        QFETCH(QString, dialog);
        QFETCH(double, place);

        openPane(pane, setUp);
        if (QTest::currentTestFailed())
            return;
        QAbstractButton *target = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((target = findButton(shown.get(), button)) && target->isVisible() && target->isEnabled(),
                                 20000);
        settle();

        // The button scrolled to its place in the pane's view.
        QScrollArea *area = shownScroll(shown.get());
        QVERIFY(area);
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the pane does not scroll at this size");
        const int inContent = target->mapTo(area->widget(), target->rect().center()).y();
        bar->setValue(std::clamp(inContent - int(place * area->viewport()->height()), 0, bar->maximum()));
        QVERIFY(area->viewport()->rect().contains(target->mapTo(area->viewport(), target->rect().center())));
        const int scrolled = bar->value();

        if (!hubRoute.isEmpty())
            holdHub(hubRoute);
        if (!engineRequest.isEmpty())
            holdEngine(engineRequest.section(u' ', 0, 0));
        hub.clearRequests();
        const qsizetype engineMark = CardTesting::requestMark();

        // Two clicks where the operator's pointer rests, the window's work done between them, as the
        // window routes them.
        QWindow *window = shown->windowHandle();
        const QPoint pointer = target->mapTo(shown.get(), takesClicks(target));
        QTest::mouseClick(window, Qt::LeftButton, {}, pointer);
        settle();
        QTest::mouseClick(window, Qt::LeftButton, {}, pointer);
        settle();

        QCOMPARE(bar->value(), scrolled);
        QWidget *under = shown->childAt(pointer);
        QVERIFY2(under == target || target->isAncestorOf(under),
                 qPrintable(QStringLiteral("under the pointer: ") + (under ? under->objectName() : QStringLiteral("nothing"))));
        if (!hubRoute.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!hub.requests(hubRoute).isEmpty(), 20000);
        if (!engineRequest.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!posts(engineMark).isEmpty(), 20000);
        QCOMPARE(hubChanges(hub), hubRoute.isEmpty() ? QStringList() : QStringList{hubRoute});
        QCOMPARE(posts(engineMark),
                 engineRequest.isEmpty() ? QStringList() : QStringList{QStringLiteral("POST ") + engineRequest});
        QCOMPARE(openDialogs(shown.get()), dialog.isEmpty() ? QStringList() : QStringList{dialog});

        // Refused once let go: what the pane then says goes below the button, never above it.
        const QPointer<QAbstractButton> pressed = target;
        letGo();
        settle();
        if (pressed && pressed->isVisible())
            QCOMPARE(pressed->mapTo(area->widget(), pressed->rect().center()).y(), inContent);
    }

    // Every problem line a pane shows comes into view when it appears, also after the operator
    // scrolled away while the hub or the engine took its time.
    void problemLinesComeIntoView_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hubRoute");
        QTest::addColumn<QString>("enginePath");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("awayAtTheTop"); // where the operator scrolled meanwhile: far from the line

        struct Case {
            const char *name, *pane, *setUp, *button, *hubRoute, *enginePath, *line;
            bool awayAtTheTop;
        };
        const Case cases[] = {
            {"billing purchase", "billing", "", "bundle25", "POST /api/vl/checkout", "", "problem", false},
            {"billing card", "billing", "", "addCard", "POST /api/vl/card/setup", "", "cardProblem", false},
            {"billing top-up", "billing", "card", "autoTopUp", "POST /api/vl/auto-topup", "", "autoProblem", false},
            {"congregation e-mail", "congregation", "", "makeMain", "POST /api/vl/emails/main", "", "accountProblem", true},
            {"congregation device", "congregation", "", "addDevice", "POST /api/vl/pairing-code", "", "accountProblem", true},
            {"congregation link", "congregation", "slug", "saveSlug", "POST /api/vl/slug", "", "slugProblem", false},
            {"languages list", "languages", "", "languageAction:pt", "", "api/packages/remove", "problem", true},
            {"language page", "languages", "page:pt", "languageAction:pt", "", "api/packages/remove", "problem", false},
        };
        for (const Case &c : cases)
            QTest::newRow(c.name) << c.pane << c.setUp << c.button << c.hubRoute << c.enginePath << c.line << c.awayAtTheTop;
    }

    void problemLinesComeIntoView()
    {
        QFETCH(QString, pane);
        QFETCH(QString, setUp);
        QFETCH(QString, button);
        QFETCH(QString, hubRoute);
        QFETCH(QString, enginePath);
        QFETCH(QString, line);
        QFETCH(bool, awayAtTheTop);

        openPane(pane, setUp, 150);
        if (QTest::currentTestFailed())
            return;
        QAbstractButton *target = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((target = findButton(shown.get(), button)) && target->isVisible() && target->isEnabled(),
                                 20000);
        if (!hubRoute.isEmpty())
            holdHub(hubRoute);
        if (!enginePath.isEmpty())
            holdEngine(enginePath);
        QScrollArea *area = shownScroll(shown.get());
        QVERIFY(area);
        area->ensureWidgetVisible(target);
        settle();
        clickWhereItTakes(target);
        if (target->text() == QLatin1String("Remove")) {
            Confirmation *box = nullptr;
            QTRY_VERIFY((box = shown->findChild<Confirmation *>()) && box->isVisible());
            box->actionButton()->click();
        }
        QTRY_VERIFY(!target->isEnabled() || !target->isVisible());
        if (!hubRoute.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!hub.requests(hubRoute).isEmpty(), 20000);

        // Scrolled away while the answer is on its way.
        QScrollBar *bar = area->verticalScrollBar();
        const int away = awayAtTheTop ? 0 : bar->maximum();
        bar->setValue(away);

        letGo();
        QLabel *shownLine = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((shownLine = visibleLabel(shown.get(), line)) != nullptr, 20000);
        QTRY_VERIFY(area->viewport()->rect().contains(QRect(shownLine->mapTo(area->viewport(), QPoint()), shownLine->size())));
        // It was out of sight there: the pane brought it in.
        QVERIFY(bar->value() != away);
    }

private:
    // The pane in a window small enough to scroll, its first load done, prepared for the press:
    // "card" saved at the hub, "slug" being edited, "email" typed, "page:xx" that language's page open.
    void openPane(const QString &pane, const QString &setUp, int height = 420)
    {
        QVERIFY(hub.resetState());
        hub.clearAnswers();
        StandinEngine::setBehaviour({});
        if (setUp == QLatin1String("card"))
            QVERIFY(hub.patchState({{"billing", QJsonObject{{"card", visa}}}}));

        // The pane in a window small enough to scroll, its first load done.
        if (pane == QLatin1String("billing")) {
            shown = std::make_unique<BillingSettings>(&rig->model());
            shown->resize(600, height);
            shown->show();
            QTRY_VERIFY_WITH_TIMEOUT(rig->model().billing().has_value(), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(rig->model().hubAccount()->oneClick(), setUp == QLatin1String("card"), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(shown->findChildren<MeetingRow *>().size() == rig->model().hubAccount()->meetings().size()
                                         && !rig->model().hubAccount()->meetings().isEmpty(),
                                     20000);
        } else if (pane == QLatin1String("congregation")) {
            shown = std::make_unique<CongregationSettings>(&rig->model());
            shown->resize(600, height);
            shown->show();
            QTRY_VERIFY_WITH_TIMEOUT(rig->model().hubAccount()->account().has_value(), 20000);
        } else {
            shown = std::make_unique<LanguageSettings>(&rig->model());
            shown->resize(600, height);
            shown->show();
        }
        QVERIFY(QTest::qWaitForWindowActive(shown.get()));
        if (setUp == QLatin1String("slug")) {
            QAbstractButton *change = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((change = findButton(shown.get(), QStringLiteral("changeSlug"))) && change->isVisible(),
                                     20000);
            SettingsTesting::click(change);
            auto *field = shown->findChild<QLineEdit *>(QStringLiteral("slugField"));
            QTRY_VERIFY(field->isVisible());
            field->setText(QStringLiteral("riverside-ward"));
        }
        if (setUp == QLatin1String("email")) {
            QLineEdit *field = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((field = shown->findChild<QLineEdit *>(QStringLiteral("newEmail"))) != nullptr, 20000);
            field->setText(QStringLiteral("hall@riverside.example"));
        }
        if (setUp.startsWith(QLatin1String("page:"))) {
            QAbstractButton *open = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((open = findButton(shown.get(), QStringLiteral("languageRow:") + setUp.mid(5))) != nullptr,
                                     20000);
            SettingsTesting::click(open);
            QTRY_VERIFY(shown->findChild<LanguageDetail *>() && shown->findChild<LanguageDetail *>()->isVisible());
        }
    }

    // The pane's queued refreshes and the layouts they ask for done, as before an operator's click.
    static void settle()
    {
        for (int pass = 0; pass < 4; ++pass) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }

    // Closes the confirmations, lets the held answers go and waits for the pane's work to end.
    void letGo()
    {
        if (shown) {
            for (QMessageBox *box : shown->findChildren<QMessageBox *>())
                box->reject();
        }
        if (!hold.isEmpty())
            hub.release(hold);
        hold.clear();
        if (!engineRefusals.isEmpty())
            SettingsTesting::behave(engineRefusals);
        engineRefusals = {};
        if (shown)
            QTRY_VERIFY_WITH_TIMEOUT(idle(shown.get()), 20000);
        StandinEngine::setBehaviour({});
    }

    // The hub holds its answer to `route` until let go, then refuses.
    void holdHub(const QString &route)
    {
        QJsonObject held = refusedByHub;
        hold = QString::fromLatin1(QTest::currentDataTag());
        held.insert("hold", hold);
        hub.setAnswer(route, held);
    }

    // The engine holds its answer to `path` until let go, then refuses.
    void holdEngine(const QString &path)
    {
        engineRefusals.insert(path, refusedByEngine);
        QJsonObject held = refusedByEngine;
        held.insert("hang", true);
        SettingsTesting::behave({{path, held}});
    }

    // The button (or the check box) of that name; a language's package button by its action's
    // name, the button that opens its page by its row's.
    static QAbstractButton *findButton(const QWidget *pane, const QString &name)
    {
        if (name.startsWith(QLatin1String("languageAction:")) || name.startsWith(QLatin1String("languageRow:"))) {
            const QWidget *holder = nullptr;
            for (const QWidget *found : pane->findChildren<QWidget *>(name)) {
                if (found->isVisible())
                    holder = found;
            }
            const QString part = name.startsWith(QLatin1String("languageRow:")) ? QStringLiteral("open")
                                                                                : QStringLiteral("packageButton");
            return holder ? holder->findChild<QAbstractButton *>(part) : nullptr;
        }
        for (QAbstractButton *button : pane->findChildren<QAbstractButton *>(name)) {
            if (button->isVisible())
                return button;
        }
        return pane->findChild<QAbstractButton *>(name);
    }

    // A point of the button that takes a click: a check box takes them on its box and its text only.
    static QPoint takesClicks(const QAbstractButton *button)
    {
        return qobject_cast<const QCheckBox *>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
    }

    static void clickWhereItTakes(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, takesClicks(button));
    }

    static QLabel *visibleLabel(const QWidget *pane, const QString &name)
    {
        for (QLabel *label : pane->findChildren<QLabel *>(name)) {
            if (label->isVisible() && !label->text().isEmpty())
                return label;
        }
        return nullptr;
    }

    static bool idle(const QWidget *pane)
    {
        const QList<ViewOperation *> operations = pane->findChildren<ViewOperation *>();
        const QList<LanguageAction *> languages = pane->findChildren<LanguageAction *>();
        return std::none_of(operations.cbegin(), operations.cend(), [](const ViewOperation *op) { return op->busy(); })
            && std::none_of(languages.cbegin(), languages.cend(),
                            [](const LanguageAction *action) { return action->title().isEmpty(); });
    }
};

QTEST_MAIN(TestSteadyPanes)
#include "tst_steadypanes.moc"
