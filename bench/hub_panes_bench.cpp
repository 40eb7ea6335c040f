// How long the main thread stalls when the settings window opens the Billing tab, then the
// Congregation tab, while the hub sends the largest answers the console takes in: every list at
// the entry limit (bundles, meetings, payments, e-mail addresses, computers), long texts, each
// answer padded to just under the size limit. The longest stall is the longest gap between two
// turns of the event loop while the tab loads and draws what the hub sent.
//
// Run from the build tree on a session bus of its own (the device token lives in the keyring):
//
//   tests/support/own-session.sh build/bench/hub_panes_bench [rounds]      (default 3)

#include "LinkedToHub.h"
#include "ModelRig.h"
#include "StandinHub.h"
#include "TestEnvironment.h"

#include "base/InputLimits.h"
#include "base/TimeScale.h"
#include "core/SettingsPage.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/billing/MeetingRow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// Sets both the length of the generated lists and the number of rows main() waits for, so the two
// cannot drift apart.
const qsizetype entries = InputLimits::hubListEntries;

// The JSON text of `object` with a "pad" text that brings it to just under the size limit.
QByteArray padded(const QJsonObject &object)
{
    // The closing brace is cut off so that one more member can be added; the object must not be
    // empty, or the added comma would make the JSON invalid. The added text takes 10 bytes besides
    // the fill, and 12 are set aside, so the answer ends 2 bytes below the limit. An object
    // already too large gets an empty pad and is not shortened.
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    text.chop(1);
    const qint64 fill = InputLimits::hubAnswerBytes - text.size() - 12;
    return text + ",\"pad\":\"" + QByteArray(std::max<qint64>(0, fill), 'x') + "\"}";
}

QString longText(const QString &start, qsizetype i)
{
    // The number keeps the texts of one list distinct, and the 200 letters without a space make
    // each one long.
    return start + QString::number(i) + QString(200, QLatin1Char('w'));
}

QByteArray billing()
{
    // Each bundle has its own price, from 10 upwards, and the auto_topup amount of 10 matches the
    // first. The other amounts have many digits, so that the texts drawn from them are wide.
    QJsonArray bundles;
    for (qsizetype i = 0; i < entries; ++i)
        bundles.append(QJsonObject{{"usd", 10 + i}, {"hours", 999999999.5}, {"usd_per_hour", 99999.99}});
    return padded(
        {{"billing", "credits"},
         {"balance_usd", -999999999.99},
         {"paid_hours_left", 999999999.9},
         {"language_hours_left", 999999999.9},
         {"can_buy", true},
         {"can_save_card", true},
         {"out_of_credit", true},
         {"message", QString(InputLimits::shownTextChars * 2, QLatin1Char('m'))},
         {"bundles", bundles},
         {"card",
          QJsonObject{{"brand", QString(300, QLatin1Char('b'))}, {"last4", "4242"}, {"exp_month", 12}, {"exp_year", 9999}}},
         {"discount", QJsonObject{{"percent", 99}}},
         {"auto_topup", QJsonObject{{"enabled", true}, {"usd", 10}, {"below_hours", 999999999.0}}}});
}

QByteArray usage()
{
    QJsonArray meetings;
    QJsonArray charges;
    QJsonArray languages;
    for (const char *code : {"es", "fr", "de", "pt", "it", "ru", "zh", "ja"})
        languages.append(QString::fromLatin1(code));
    // Entries go back one day at a time from the newest, and each meeting lasts 5400 seconds, or
    // 90 minutes. Entry 1 starts at 1699913600 and ends at 1699919000.
    for (qsizetype i = 0; i < entries; ++i) {
        meetings.append(QJsonObject{{"started_at", 1700000000 - 86400 * i},
                                    {"ended_at", 1700005400 - 86400 * i},
                                    {"languages", languages},
                                    {"language_hours", 999999.5},
                                    {"free_minutes", 60},
                                    {"paid_minutes", 999999.5},
                                    {"cost_usd", 999999.99}});
        charges.append(QJsonObject{{"kind", longText(QStringLiteral("kind"), i)},
                                   {"at", 1700000000 - 86400 * i},
                                   {"amount_usd", 999999999.99},
                                   {"hours", 999999999.9}});
    }
    return padded({{"meetings", meetings}, {"charges", charges}});
}

QByteArray account()
{
    QJsonArray emails;
    QJsonArray devices;
    // Only the first address is the main one and only the first computer is this one. Ids start at
    // 1.
    for (qsizetype i = 0; i < entries; ++i) {
        emails.append(QJsonObject{{"email", longText(QStringLiteral("member"), i) + QStringLiteral("@riverside.example")},
                                  {"main", i == 0}});
        devices.append(QJsonObject{{"id", i + 1},
                                   {"name", longText(QStringLiteral("Computer "), i)},
                                   {"created_at", 1700000000},
                                   {"last_seen", 1700000000},
                                   {"app_version", QString(100, QLatin1Char('9'))},
                                   {"this", i == 0}});
    }
    return padded({{"emails", emails}, {"devices", devices}});
}

// The longest gap between two turns of the event loop while it runs.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        // With an interval of 0 the timer fires whenever the event loop comes round, so the time
        // between two timeouts is the time the loop was held up.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(0);
        // restart() returns the milliseconds since the last timeout and begins the next gap in the
        // same step, so no time falls between two gaps.
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    }
    void start()
    {
        // Clearing the old maximum lets one meter serve both tabs in turn.
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        // The time since the last timeout counts too, so a stall that has not yet been followed by
        // a timeout is not lost.
        return std::max(m_longest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Runs the event loop until `done` holds and then a little longer for what follows.
bool runUntil(const std::function<bool()> &done, int limitMs = 60000)
{
    // The condition is tested between short turns of the loop. The 5 ms bounds how long a turn
    // goes on taking events, not how long one handler may run, so a long stall still shows in
    // full. On a timeout it returns at once, without the extra wait.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // If the condition holds after 1200 ms, the loop runs on until 1500 ms, so that layout and
    // painting after the last row still fall inside the measured time.
    const qint64 settled = clock.elapsed() + 300;
    while (clock.elapsed() < settled)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return true;
}

int rowsNamed(const QWidget *root, const QString &prefix)
{
    int count = 0;
    // The search goes through all levels below root. isVisibleTo() leaves out rows hidden within
    // the pane, yet does not need the pane itself to be on screen.
    for (const QWidget *child : root->findChildren<QWidget *>()) {
        if (child->objectName().startsWith(prefix) && child->isVisibleTo(root))
            ++count;
    }
    return count;
}

void showTab(SettingsView &view, SettingsPage page)
{
    // The position in pages() is used as the tab index, so the two must keep the same order.
    view.tabs()->setCurrentIndex(int(view.pages().indexOf(page)));
}
}

int main(int argc, char **argv)
{
    // Must come before QApplication is built, because Qt chooses its platform from the environment
    // at that point.
    TestEnvironment::isolate();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // An argument that is not a number converts to 0 and is raised to one round.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    StandinHub hub;
    if (!ModelRig::busAvailable() || !hub.start()) {
        std::fprintf(stderr, "needs a session bus of its own and the stand-in hub\n");
        return 1;
    }
    // The bodies are made once, before the rounds, so the cost of building them is not part of a
    // stall.
    const QList<std::pair<QString, QByteArray>> answers{
        {QStringLiteral("GET /api/vl/billing"), billing()},
        {QStringLiteral("GET /api/vl/usage"), usage()},
        {QStringLiteral("GET /api/vl/account"), account()},
    };
    for (const auto &[route, body] : answers) {
        // The last part of the route names the file: "GET /api/vl/billing" gives billing.json.
        const QString file = route.section(u'/', -1) + QStringLiteral(".json");
        if (!hub.prepareBody(file, body))
            return 1;
        hub.setAnswer(route, {{"status", 200}, {"body_file", file}});
        std::printf("%s: %lld bytes\n", qPrintable(route), qlonglong(body.size()));
    }

    std::printf("longest main-thread stall in ms (limits: %lld entries a list, %lld bytes an answer)\n", qlonglong(entries),
                qlonglong(InputLimits::hubAnswerBytes));
    std::printf("round  billing tab  congregation tab\n");
    for (int round = 1; round <= rounds; ++round) {
        // The order counts: linkToHub() runs after the reset and before the rig is built, so the
        // token and profile are in place when the model is created.
        ModelTesting::resetWorld();
        hub.clearRequests();
        if (!linkToHub(hub))
            return 1;
        ModelRig rig;
        // Declared after the rig, so it is destroyed first; it holds a pointer to the rig's model.
        SettingsView view(&rig.model());
        view.resize(600, 520);
        view.show();
        // Waits for the model's first billing answer before the meter starts, which keeps the
        // start-up work out of the first figure.
        runUntil([&] { return rig.model().billing().has_value(); });

        StallMeter meter;
        // Started before the tab is switched, so work done directly inside showTab() counts: the
        // timer cannot fire until that call has returned.
        meter.start();
        showTab(view, SettingsPage::billing);
        // The pane may not exist yet, hence the null test. The tab counts as loaded when there is
        // one MeetingRow for each meeting sent.
        const bool billingShown = runUntil([&] {
            const QWidget *pane = view.pane(SettingsPage::billing);
            return pane && pane->findChildren<MeetingRow *>().size() == entries;
        });
        const qint64 billingStall = meter.stop();

        meter.start();
        showTab(view, SettingsPage::congregation);
        // Both lists must be complete, since the account answer fills computers and addresses
        // alike.
        const bool congregationShown = runUntil([&] {
            const QWidget *pane = view.pane(SettingsPage::congregation);
            return pane && rowsNamed(pane, QStringLiteral("deviceRow:")) == entries
                && rowsNamed(pane, QStringLiteral("emailRow:")) == entries;
        });
        const qint64 congregationStall = meter.stop();
        // A pane that stayed incomplete would give a figure for less work than intended, so the
        // run ends without printing that round.
        if (!billingShown || !congregationShown) {
            std::fprintf(stderr, "the panes did not show every entry\n");
            return 1;
        }
        std::printf("%5d  %11lld  %16lld\n", round, qlonglong(billingStall), qlonglong(congregationStall));
        std::fflush(stdout);
    }
    return 0;
}
