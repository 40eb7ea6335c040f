#include "PaneTesting.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "TestEnvironment.h"
#include "base/InputLimits.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/FormSection.h"
#include "ui/kit/KeyedRows.h"
#include "ui/settings/congregation/CongregationSettings.h"

#include <QApplication>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QtTest>

#include <functional>

using namespace ModelTesting;
using namespace PaneTesting;

namespace {
const QString accountRoute = QStringLiteral("GET /api/vl/account");

// One of the account's lists as the pane shows it: how the hub lists entries, and where the
// rows are.
struct Listing {
    QString section; // the form section's name
    QString rowPrefix; // a row's name before its entry's key
    QString button; // a button every row of these entries shows
    std::function<QString(int)> key; // the key of entry n in its row's name
    std::function<QJsonObject(const QList<int> &)> account; // an account that lists these entries
};

Listing emails()
{
    const auto address = [](int n) { return QStringLiteral("member%1@riverside.example").arg(n); };
    return {QStringLiteral("emailsSection"), QStringLiteral("emailRow:"), QStringLiteral("makeMain"), address,
            [address](const QList<int> &entries) {
                QJsonArray list;
                for (int n : entries)
                    list.append(QJsonObject{{"email", address(n)}, {"main", false}});
                return QJsonObject{{"emails", list}, {"devices", QJsonArray()}};
            }};
}

Listing computers()
{
    return {QStringLiteral("devicesSection"), QStringLiteral("deviceRow:"), QStringLiteral("revoke"),
            [](int n) { return QString::number(n); },
            [](const QList<int> &entries) {
                QJsonArray list;
                for (int n : entries) {
                    list.append(QJsonObject{{"id", n},
                                            {"name", QStringLiteral("Computer %1").arg(n)},
                                            {"created_at", 1700000000},
                                            {"app_version", "0.1.0"},
                                            {"this", false}});
                }
                return QJsonObject{{"emails", QJsonArray()}, {"devices", list}};
            }};
}

QList<int> numbers(int from, int to)
{
    QList<int> all;
    for (int n = from; n <= to; ++n)
        all.append(n);
    return all;
}

QWidget *row(const QWidget *pane, const Listing &listing, int n)
{
    return pane->findChild<QWidget *>(listing.rowPrefix + listing.key(n));
}

// The rows in the order the section shows them.
QStringList shownKeys(const QWidget *pane, const Listing &listing)
{
    QStringList keys;
    if (const auto *section = pane->findChild<FormSection *>(listing.section)) {
        for (const QWidget *shown : section->rows()) {
            if (shown->objectName().startsWith(listing.rowPrefix) && !shown->isHidden())
                keys.append(shown->objectName().mid(listing.rowPrefix.size()));
        }
    }
    return keys;
}

QStringList keys(const Listing &listing, const QList<int> &entries)
{
    QStringList all;
    for (int n : entries)
        all.append(listing.key(n));
    return all;
}

// Every row made for the list, shown or not.
QStringList rowNames(const QWidget *pane, const Listing &listing)
{
    QStringList names;
    for (const QWidget *child : pane->findChildren<QWidget *>()) {
        if (child->objectName().startsWith(listing.rowPrefix))
            names.append(child->objectName());
    }
    return names;
}
}
Q_DECLARE_METATYPE(Listing)

// The congregation's e-mail addresses and computers as rows kept by key: a row stays the same
// while its entry stays listed, a long list is drawn over several turns of the event loop, and
// no row of an answer that no longer holds is drawn.
class TestAccountRows : public QObject {
    Q_OBJECT

    StandinHub hub;

    static void addLists()
    {
        QTest::addColumn<Listing>("listing");
        QTest::newRow("e-mails") << emails();
        QTest::newRow("computers") << computers();
    }

    // The account already loaded, then the pane made: it draws the first rows as it is built.
    std::unique_ptr<CongregationSettings> paneOverLoadedAccount(ModelRig &rig, const Listing &listing,
                                                                const QList<int> &entries)
    {
        hub.setAnswer(accountRoute, answer(200, listing.account(entries)));
        runTask(rig.model().hubAccount()->loadAccount());
        [&] { QVERIFY(rig.model().hubAccount()->account().has_value()); }();
        auto pane = std::make_unique<CongregationSettings>(&rig.model());
        pane->resize(600, 900);
        pane->show();
        return pane;
    }

private Q_SLOTS:
    void initTestCase() { START_PANE_WORLD(hub, 1); }

    void init() { PREPARE_PANE_WORLD(hub); }

    void rowsKeptAcrossAReload_data() { addLists(); }
    void rowsKeptAcrossAReload()
    {
        QFETCH(Listing, listing);
        hub.setAnswer(accountRoute, answer(200, listing.account({1, 2, 3})));
        ModelRig rig;
        auto pane = openPane(rig);
        QTRY_COMPARE(shownKeys(pane.get(), listing), keys(listing, {1, 2, 3}));
        const QPointer<QWidget> first = row(pane.get(), listing, 1);
        QWidget *second = row(pane.get(), listing, 2);
        QWidget *third = row(pane.get(), listing, 3);
        pane->activateWindow();
        if (!QTest::qWaitForWindowActive(pane.get()))
            QSKIP("the pane's window did not become active");
        auto *button = second->findChild<QWidget *>(listing.button);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());

        // Another order, the first entry gone, a new one at the end.
        hub.setAnswer(accountRoute, answer(200, listing.account({3, 2, 4})));
        runTask(rig.model().hubAccount()->loadAccount());
        QTRY_COMPARE(shownKeys(pane.get(), listing), keys(listing, {3, 2, 4}));
        QCOMPARE(row(pane.get(), listing, 2), second);
        QCOMPARE(row(pane.get(), listing, 3), third);
        QVERIFY(button->hasFocus());
        QTRY_VERIFY(first.isNull());
    }

    // The largest list the hub may send: the rows come a batch a turn, every one in the end, in
    // the hub's order.
    void longListComesInTurns_data() { addLists(); }
    void longListComesInTurns()
    {
        QFETCH(Listing, listing);
        const QList<int> entries = numbers(1, int(InputLimits::hubListEntries));
        ModelRig rig;
        auto pane = paneOverLoadedAccount(rig, listing, entries);
        const qsizetype rowsPerTurn = KeyedRows<int, QWidget>::rowsPerTurn;
        qsizetype made = rowNames(pane.get(), listing).size();
        QVERIFY(made > 0);
        QVERIFY(made < entries.size());
        for (int turn = 0; turn < entries.size() && made < entries.size(); ++turn) {
            QCoreApplication::sendPostedEvents();
            const qsizetype now = rowNames(pane.get(), listing).size();
            QVERIFY(now - made <= rowsPerTurn);
            made = now;
        }
        QCOMPARE(made, entries.size());
        QTRY_COMPARE(shownKeys(pane.get(), listing), keys(listing, entries));
    }

    // Signed out while the rows are still coming: nothing more of the account is drawn.
    void signOutBetweenTurnsDrawsNothingMore_data() { addLists(); }
    void signOutBetweenTurnsDrawsNothingMore()
    {
        QFETCH(Listing, listing);
        const QList<int> entries = numbers(1, int(InputLimits::hubListEntries));
        ModelRig rig;
        auto pane = paneOverLoadedAccount(rig, listing, entries);
        const QStringList before = rowNames(pane.get(), listing);
        QVERIFY(!before.isEmpty() && before.size() < entries.size());

        rig.model().signOut();
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::sendPostedEvents();
            for (const QString &name : rowNames(pane.get(), listing))
                QVERIFY2(before.contains(name), qPrintable(name));
        }
        QTRY_VERIFY(!pane->findChild<FormSection *>(listing.section));
    }

    // Texts longer than the window end with "…": the pane never grows wider than its window,
    // and every row keeps its buttons in view.
    void longTextsFitTheWindow_data() { addLists(); }
    void longTextsFitTheWindow()
    {
        QFETCH(Listing, listing);
        QJsonObject account = listing.account({1});
        const QString longText = QString(300, QLatin1Char('w'));
        if (listing.rowPrefix == QStringLiteral("emailRow:")) {
            account["emails"] = QJsonArray{
                QJsonObject{{"email", longText + QStringLiteral("@riverside.example")}, {"main", false}}};
        } else {
            QJsonObject device = account["devices"].toArray().first().toObject();
            device["name"] = longText;
            device["app_version"] = longText;
            account["devices"] = QJsonArray{device};
        }
        hub.setAnswer(accountRoute, answer(200, account));
        ModelRig rig;
        auto pane = openPane(rig);
        QTRY_VERIFY(shown(pane.get(), listing.rowPrefix + listing.key(1))
                    || shown(pane.get(), listing.rowPrefix + longText + QStringLiteral("@riverside.example")));
        QWidget *entry = pane->findChildren<QWidget *>(QRegularExpression(u'^' + listing.rowPrefix)).value(0);
        const auto *scroll = pane->findChild<QScrollArea *>();
        QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        const QWidget *button = entry->findChild<QWidget *>(listing.button);
        QVERIFY(button->isVisible());
        QVERIFY(button->mapTo(scroll->viewport(), QPoint(button->width(), 0)).x() <= scroll->viewport()->width());
        int shortened = 0;
        for (const ElidedLabel *label : entry->findChildren<ElidedLabel *>()) {
            if (!label->fullText().contains(longText))
                continue;
            QVERIFY(label->text().endsWith(u'…'));
            QVERIFY(label->text().size() < label->fullText().size());
            ++shortened;
        }
        QCOMPARE(shortened, listing.rowPrefix == QStringLiteral("emailRow:") ? 1 : 2);
    }
};

QTEST_MAIN(TestAccountRows)
#include "tst_accountrows.moc"
