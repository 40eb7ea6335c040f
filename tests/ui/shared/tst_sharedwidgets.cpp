#include "TestEnvironment.h"
#include "WidgetGrab.h"

#include "system/AudioInput.h"
#include "system/MicLevel.h"
#include "system/MicMonitor.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/SectionCard.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/shared/CheckRow.h"
#include "ui/shared/DownloadBar.h"
#include "ui/shared/EngineFailedBanner.h"
#include "ui/shared/MicMeter.h"
#include "ui/shared/PackageBadge.h"
#include "ui/shared/SpeechPackageRow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(std::optional<PackageStatus>)

namespace {
const QString markup = QStringLiteral("<b>Bold</b> <img src=\"/usr/share/pixmaps/debian-logo.png\"> &amp; <i>more</i>");

PackageStatus package(const QString &state, double size, double done = 0, const QString &name = QStringLiteral("French"))
{
    PackageStatus p;
    p.id = name.left(2).toLower();
    p.name = name;
    readWire(state, p.state);
    p.size_mb = size;
    p.done_mb = done;
    return p;
}

Check check(const QString &id, Check::State state, const QString &title, const QString &detail = QString())
{
    Check c;
    c.id = id;
    c.state = state;
    c.title = title;
    c.detail = detail;
    return c;
}

template <typename T = QLabel>
T *child(QWidget *parent, const QString &name)
{
    return parent->findChild<T *>(name);
}

// A sound input that plays the levels the test sends.
class ScriptedInput : public AudioInput {
public:
    QStringList deviceNames() const override { return {QStringLiteral("Test microphone")}; }
    Opening open(int) override { return Opening::Started; }
    void close() override { }
};

}

class TestSharedWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    void checkRowShowsState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("spinner");
        QTest::newRow("ok") << int(Check::State::Ok) << "green" << false;
        QTest::newRow("warn") << int(Check::State::Warn) << "orange" << false;
        QTest::newRow("bad") << int(Check::State::Bad) << "red" << false;
        QTest::newRow("pending") << int(Check::State::Pending) << "secondary" << true;
    }
    void checkRowShowsState()
    {
        QFETCH(int, state);
        QFETCH(QString, role);
        QFETCH(bool, spinner);
        CheckRow row(check(QStringLiteral("power"), Check::State(state), QStringLiteral("Plugged in")));
        row.show();
        QCOMPARE(row.objectName(), QStringLiteral("checkRow:power"));
        QCOMPARE(child(&row, QStringLiteral("stateIcon"))->property("colorRole").toString(), role);
        QCOMPARE(child(&row, QStringLiteral("stateIcon"))->isVisible(), !spinner);
        auto *spin = child<ActivitySpinner>(&row, QStringLiteral("spinner"));
        QCOMPARE(spin->isVisible(), spinner);
        QCOMPARE(spin->isSpinning(), spinner);
        if (!spinner)
            QVERIFY(!child(&row, QStringLiteral("stateIcon"))->pixmap().isNull());
    }

    void checkRowWithoutDetailOrAction()
    {
        CheckRow row(check(QStringLiteral("power"), Check::State::Ok, QStringLiteral("Plugged in")));
        row.show();
        QCOMPARE(child(&row, QStringLiteral("title"))->text(), QStringLiteral("Plugged in"));
        QVERIFY(!child(&row, QStringLiteral("detail"))->isVisible());
        QVERIFY(!child<QPushButton>(&row, QStringLiteral("action"))->isVisible());
        row.adjustSize();
        saveGrab(&row, QStringLiteral("checkrow-ok"));
    }

    void checkRowActionRunsTheCurrentClosure()
    {
        Check c = check(QStringLiteral("engine"), Check::State::Bad, QStringLiteral("Translation engine stopped"),
                        QStringLiteral("The engine exited six times."));
        int first = 0;
        int second = 0;
        c.action = Check::Action{QStringLiteral("Try again"), [&first] { ++first; }};
        CheckRow row(c);
        row.show();
        auto *button = child<QPushButton>(&row, QStringLiteral("action"));
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Try again"));
        QVERIFY(child(&row, QStringLiteral("detail"))->isVisible());
        row.resize(320, row.heightForWidth(320));
        saveGrab(&row, QStringLiteral("checkrow-bad-action"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(first, 1);

        c.action->run = [&second] { ++second; };
        row.setCheck(c);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);

        // An action that changes the row it sits in (the model answers at once).
        Check fixed = check(QStringLiteral("engine"), Check::State::Pending,
                            QStringLiteral("Starting the translation engine…"));
        c.action->run = [&row, fixed] { row.setCheck(fixed); };
        row.setCheck(c);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(row.state(), Check::State::Pending);
        QVERIFY(!button->isVisible());
        QVERIFY(!child(&row, QStringLiteral("detail"))->isVisible());
    }

    void checkRowUpdatesInPlace()
    {
        Check c = check(QStringLiteral("key"), Check::State::Pending, QStringLiteral("Checking the API key…"));
        CheckRow row(c);
        row.show();
        auto *spin = child<ActivitySpinner>(&row, QStringLiteral("spinner"));
        QVERIFY(spin->isSpinning());
        row.adjustSize();
        saveGrab(&row, QStringLiteral("checkrow-pending"));
        // A new detail leaves the turning spinner alone.
        c.detail = QStringLiteral("Still checking.");
        row.setCheck(c);
        QCOMPARE(child<ActivitySpinner>(&row, QStringLiteral("spinner")), spin);
        QVERIFY(spin->isSpinning());
        c.state = Check::State::Ok;
        c.title = QStringLiteral("API key works");
        c.detail.clear();
        row.setCheck(c);
        QVERIFY(!spin->isVisible());
        QVERIFY(!spin->isSpinning());
        QCOMPARE(child(&row, QStringLiteral("title"))->text(), QStringLiteral("API key works"));
    }

    void checkRowShowsMarkupLiterally()
    {
        Check c = check(QStringLiteral("key"), Check::State::Bad, QStringLiteral("API key problem"), markup);
        c.title = markup;
        CheckRow row(c);
        row.resize(600, 80);
        row.show();
        for (const QString &name : {QStringLiteral("title"), QStringLiteral("detail")}) {
            QLabel *label = child(&row, name);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->text(), markup);
            // Shown as rich text the tags would vanish and the line would be much shorter.
            const int literal = label->fontMetrics().horizontalAdvance(markup);
            QVERIFY2(label->heightForWidth(literal + 4) <= label->fontMetrics().lineSpacing() + 2,
                     "the literal text does not fit its own width on one line");
            QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(QStringLiteral("<b>Bold</b>")));
        }
        saveGrab(&row, QStringLiteral("checkrow-markup"));
    }

    void micMeterFollowsThePreviewLevel()
    {
        auto input = std::make_unique<ScriptedInput>();
        ScriptedInput *scripted = input.get();
        MicMonitor monitor(std::move(input));
        MicMeter meter(monitor.level());
        QCOMPARE(meter.db(), -80.0);
        monitor.start();
        Q_EMIT scripted->measured(-30.0f);
        QTRY_VERIFY(monitor.level()->db() > -80.0f);
        QCOMPARE(meter.db(), double(monitor.level()->db()));
        QVERIFY(meter.fraction() > 0);
        QCOMPARE(meter.shownFraction(), meter.fraction());
        monitor.stop();
        QCOMPARE(meter.db(), -80.0);
        QCOMPARE(meter.shownFraction(), 0.0);
    }

    void packageBadge_data()
    {
        QTest::addColumn<std::optional<PackageStatus>>("package");
        QTest::addColumn<double>("sizeMB");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bar");
        QTest::newRow("absent") << std::optional<PackageStatus>() << 486.0 << "size"
                                << "486 MB" << -1;
        QTest::newRow("ready") << std::optional(package(QStringLiteral("ready"), 700)) << 486.0 << "ready"
                               << "Ready" << -1;
        QTest::newRow("downloading") << std::optional(package(QStringLiteral("downloading"), 1300, 325)) << 486.0
                                     << "downloading"
                                     << "1.3 GB" << 250;
        QTest::newRow("downloading, size 0")
            << std::optional(package(QStringLiteral("downloading"), 0, 0.5)) << 486.0 << "downloading"
            << "0 MB" << 500;
        QTest::newRow("downloading, done past size")
            << std::optional(package(QStringLiteral("downloading"), 300, 320)) << 486.0 << "downloading"
            << "300 MB" << 1000;
        QTest::newRow("failed") << std::optional(package(QStringLiteral("failed"), 700)) << 486.0 << "failed"
                                << "Download failed" << -1;
        QTest::newRow("missing shows its own size")
            << std::optional(package(QStringLiteral("missing"), 1300)) << 486.0 << "size"
            << "1.3 GB" << -1;
        QTest::newRow("unknown state") << std::optional(package(QStringLiteral("queued"), 120)) << 486.0 << "size"
                                       << "120 MB" << -1;
        QTest::newRow("state case matters") << std::optional(package(QStringLiteral("Ready"), 120)) << 486.0 << "size"
                                            << "120 MB" << -1;
    }
    void packageBadge()
    {
        QFETCH(std::optional<PackageStatus>, package);
        QFETCH(double, sizeMB);
        QFETCH(QString, face);
        QFETCH(QString, text);
        QFETCH(int, bar);
        PackageBadge badge;
        // From another state first: the badge changes face in place.
        badge.setPackage(::package(QStringLiteral("downloading"), 10, 5), 1);
        badge.setPackage(package, sizeMB);
        badge.show();
        const QStringList faces = {QStringLiteral("size"), QStringLiteral("downloading"), QStringLiteral("ready"),
                                   QStringLiteral("failed")};
        for (const QString &name : faces)
            QCOMPARE(badge.findChild<QWidget *>(name)->isVisible(), name == face);
        if (face == QLatin1String("size"))
            QCOMPARE(child(&badge, QStringLiteral("size"))->text(), text);
        else if (face == QLatin1String("downloading"))
            QCOMPARE(child(&badge, QStringLiteral("downloadSize"))->text(), text);
        else
            QCOMPARE(child<SymbolLabel>(&badge, face)->text(), text);
        if (bar >= 0)
            QCOMPARE(badge.findChild<QProgressBar *>()->value(), bar);
        badge.adjustSize();
        saveGrab(&badge,
                 QStringLiteral("packagebadge-")
                     + QString::fromLatin1(QTest::currentDataTag())
                           .replace(QLatin1Char(' '), QLatin1Char('-'))
                           .remove(QLatin1Char(',')));
    }

    void speechRowFallsBackTo486()
    {
        SpeechPackageRow row;
        row.show();
        QCOMPARE(child(&row, QStringLiteral("size"))->text(), QStringLiteral("486 MB"));
        row.setPackage(package(QStringLiteral("missing"), 512, 0, QStringLiteral("Speech recognition")));
        QCOMPARE(child(&row, QStringLiteral("size"))->text(), QStringLiteral("512 MB"));
        row.resize(420, row.sizeHint().height());
        saveGrab(&row, QStringLiteral("speechpackagerow"));
    }

    void downloadBarHiddenWithoutDownloads()
    {
        DownloadBar bar;
        QVERIFY(bar.isHidden());
        bar.setDownloads({package(QStringLiteral("failed"), 100)});
        QVERIFY(!bar.isHidden());
        bar.setDownloads({});
        QVERIFY(bar.isHidden());
    }

    void downloadBarCountsOnlyActivePackages()
    {
        DownloadBar bar;
        bar.setDownloads({package(QStringLiteral("downloading"), 500, 100, QStringLiteral("French")),
                          package(QStringLiteral("failed"), 700, 0, QStringLiteral("Italian")),
                          package(QStringLiteral("downloading"), 800, 20, QStringLiteral("German"))});
        bar.resize(640, bar.sizeHint().height());
        bar.show();
        QCOMPARE(child(&bar, QStringLiteral("downloading"))->text(), QStringLiteral("Downloading french and german"));
        QCOMPARE(child(&bar, QStringLiteral("amount"))->text(), QStringLiteral("120 MB of 1.3 GB"));
        QCOMPARE(bar.findChild<QProgressBar *>()->value(), int(std::lround(120.0 / 1300 * 1000)));
        QVERIFY(!child<SymbolLabel>(&bar, QStringLiteral("failed"))->isVisible());
        QVERIFY(!child<QPushButton>(&bar, QStringLiteral("retry"))->isVisible());
        saveGrab(&bar, QStringLiteral("downloadbar-active"));
    }

    void downloadBarJoinsEveryNameWithAnd()
    {
        const QList<PackageStatus> three = {package(QStringLiteral("downloading"), 1, 0, QStringLiteral("French")),
                                            package(QStringLiteral("downloading"), 1, 0, QStringLiteral("German")),
                                            package(QStringLiteral("downloading"), 1, 0, QStringLiteral("Speech Recognition"))};
        QCOMPARE(DownloadBar::downloadingText(three), QStringLiteral("Downloading french and german and speech recognition"));
    }

    void downloadBarWithZeroSizes()
    {
        DownloadBar bar;
        bar.setDownloads({package(QStringLiteral("downloading"), 0, 0)});
        QCOMPARE(child(&bar, QStringLiteral("amount"))->text(), QStringLiteral("0 MB of 0 MB"));
        QCOMPARE(bar.findChild<QProgressBar *>()->value(), 0);
    }

    void downloadBarOffersRetryWhenAllFailed()
    {
        DownloadBar bar;
        bar.setDownloads({package(QStringLiteral("failed"), 500, 0, QStringLiteral("French")),
                          package(QStringLiteral("failed"), 700, 0, QStringLiteral("German"))});
        bar.resize(640, bar.sizeHint().height());
        bar.show();
        QCOMPARE(child<SymbolLabel>(&bar, QStringLiteral("failed"))->text(), QStringLiteral("Download failed: French, German"));
        QCOMPARE(child<SymbolLabel>(&bar, QStringLiteral("failed"))->role(), ColorRole::Orange);
        QVERIFY(!bar.findChild<QProgressBar *>()->isVisible());
        QVERIFY(!child(&bar, QStringLiteral("downloading"))->isVisible());
        auto *retry = child<QPushButton>(&bar, QStringLiteral("retry"));
        QVERIFY(retry->isVisible());
        QSignalSpy retried(&bar, &DownloadBar::retryRequested);
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(retried.count(), 1);
        saveGrab(&bar, QStringLiteral("downloadbar-failed"));
    }

    void failureBanner()
    {
        EngineFailedBanner banner;
        QVERIFY(banner.isHidden());
        banner.setText(QStringLiteral("The translation engine stopped. ") + markup);
        QVERIFY(!banner.isHidden());
        QCOMPARE(banner.text(), QStringLiteral("The translation engine stopped. ") + markup);
        QCOMPARE(child(&banner, QStringLiteral("text"))->textFormat(), Qt::PlainText);
        banner.resize(760, banner.heightForWidth(760) > 0 ? banner.heightForWidth(760) : banner.sizeHint().height());
        banner.show();
        saveGrab(&banner, QStringLiteral("enginefailedbanner"));
        QSignalSpy restart(&banner, &EngineFailedBanner::restartRequested);
        QSignalSpy showLog(&banner, &EngineFailedBanner::showLogRequested);
        QTest::mouseClick(child<QPushButton>(&banner, QStringLiteral("restartEngine")), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&banner, QStringLiteral("showLog")), Qt::LeftButton);
        QCOMPARE(restart.count(), 1);
        QCOMPARE(showLog.count(), 1);
        QCOMPARE(child<QPushButton>(&banner, QStringLiteral("restartEngine"))->text(), QStringLiteral("Restart engine"));
        QCOMPARE(child<QPushButton>(&banner, QStringLiteral("showLog"))->text(), QStringLiteral("Show log"));
        banner.setText(std::nullopt);
        QVERIFY(banner.isHidden());
        QCOMPARE(banner.text(), QString());
    }

    void beforeMeetingCardPicture()
    {
        SectionCard card(QStringLiteral("Before the meeting"));
        Check mic = check(QStringLiteral("mic"), Check::State::Ok, QStringLiteral("Microphone allowed"));
        Check level = check(QStringLiteral("level"), Check::State::Warn, QStringLiteral("No sound yet"),
                            QStringLiteral("Speak near the microphone, or check the sound system's cable."));
        Check net = check(QStringLiteral("net"), Check::State::Pending, QStringLiteral("Internet connected"));
        Check key = check(QStringLiteral("key"), Check::State::Bad, QStringLiteral("No API key"),
                          QStringLiteral("Add one in Settings → AI."));
        key.action = Check::Action{QStringLiteral("Settings…"), [] {}};
        for (const Check &c : {mic, level, net, key})
            card.addWidget(new CheckRow(c));
        card.resize(298, card.heightForWidth(298) > 0 ? card.heightForWidth(298) : card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        saveGrab(&card, QStringLiteral("sectioncard-checks"));
        QCOMPARE(card.findChildren<CheckRow *>().size(), 4);
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestSharedWidgets)
#include "tst_sharedwidgets.moc"
