// The help links: the website's pages at its fixed address, the mail to support, and the
// open-source notices shown in the file manager or, without them, the website's source page.

#include "FakeFileManager.h"
#include "TestEnvironment.h"
#include "base/Preferences.h"
#include "ui/kit/LinkButton.h"
#include "ui/shared/HelpLinks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Takes the addresses the application asks the desktop to open.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls the handler by name through the meta-object system, so open has to
    // stay a slot taking a QUrl. Handlers apply to the whole process, so a click in a widget
    // created earlier is caught too.
    OpenedLinks()
    {
        for (const char *scheme : {"https", "http", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Ends the capture with the object's scope. The schemes here must match those in the
    // constructor, or one would stay registered after the test.
    ~OpenedLinks() override
    {
        for (const char *scheme : {"https", "http", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Keeps repeats and order, so comparing with a one-element list also proves that the link
    // opened just once.
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class TestHelpLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The links never follow the hub's address.
        Preferences::hubURL.set(QStringLiteral("http://127.0.0.1:9/elsewhere"));
    }

    void links_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QUrl>("target");
        QTest::newRow("privacy") << "Privacy" << QUrl("https://vorlune.church/privacy");
        QTest::newRow("terms") << "Terms" << QUrl("https://vorlune.church/terms");
        QTest::newRow("credits") << "Voice credits" << QUrl("https://vorlune.church/credits");
        QTest::newRow("support") << "Contact support" << QUrl("mailto:support@vorlune.church");
    }
    // Each row finds its button by title and clicks it. The notices button has no row because its
    // result depends on the files present.
    void links()
    {
        QFETCH(QString, title);
        QFETCH(QUrl, target);
        HelpLinks links;
        QStringList titles;
        LinkButton *wanted = nullptr;
        for (LinkButton *button : links.findChildren<LinkButton *>()) {
            titles.append(button->linkText());
            if (button->linkText() == title)
                wanted = button;
        }
        // Comparing the whole list fixes the number and order of the links, not just the presence
        // of the one clicked.
        QCOMPARE(titles, QStringList({"Privacy", "Terms", "Voice credits", "Open-source notices", "Contact support"}));
        QVERIFY(wanted);
        OpenedLinks opened;
        wanted->click();
        QCOMPARE(opened.opened, QList<QUrl>{target});
    }

    void noticesShownInTheFileManager()
    {
        FakeFileManager fileManager;
        if (!fileManager.registered())
            QSKIP("no session bus, or a file manager owns the name on this bus");
        HelpLinks links;
        LinkButton *notices = nullptr;
        for (LinkButton *button : links.findChildren<LinkButton *>()) {
            if (button->linkText() == QStringLiteral("Open-source notices"))
                notices = button;
        }
        QVERIFY(notices);
        QCOMPARE(notices->toolTip(),
                 QStringLiteral("The open-source parts of the app, their licences, and where to get their source code"));

        // The build tree's resources hold the engine and its notices.
        OpenedLinks opened;
        notices->click();
        // The request comes in over the session bus, so it is polled for rather than read right
        // after the click.
        QTRY_COMPARE(fileManager.method, QStringLiteral("ShowItems"));
        // cleanPath resolves the "..", so /build/bin becomes
        // /build/lib/vorlune/engine/THIRD_PARTY_NOTICES.md. The address is compared as text and
        // would differ with the ".." left in.
        const QString file = QDir::cleanPath(QApplication::applicationDirPath()
                                             + "/../lib/vorlune/engine/THIRD_PARTY_NOTICES.md");
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(fileManager.uris, QStringList{QUrl::fromLocalFile(file).toString()});
        QVERIFY(opened.opened.isEmpty());
    }

    void withoutNoticesTheSourcePageOpens_data()
    {
        QTest::addColumn<bool>("resourcesFolder");
        QTest::newRow("resources without notices") << true;
        QTest::newRow("no resources folder") << false;
    }
    void withoutNoticesTheSourcePageOpens()
    {
        QFETCH(bool, resourcesFolder);
        FakeFileManager fileManager;
        QTemporaryDir resources;
        // The engine folder exists but stays empty, so the first row lacks only the notices file.
        // The second row passes an empty path instead.
        QVERIFY(QDir(resources.path()).mkpath("engine"));
        OpenedLinks opened;
        HelpLinks::showNotices(resourcesFolder ? resources.path() : QString());
        QCOMPARE(opened.opened, QList<QUrl>{QUrl("https://vorlune.church/source")});
        // A call that should not come cannot be polled for, so the event loop runs for a while to
        // let a late one arrive.
        QTest::qWait(100);
        QVERIFY(fileManager.method.isEmpty());
    }
};

VORLUNE_WIDGET_TEST_MAIN(TestHelpLinks)
#include "tst_helplinks.moc"
