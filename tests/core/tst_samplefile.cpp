/*
 * Checks which language codes and voice names SampleFile::path turns into the path of a sample,
 * and which it answers with nothing. The setup fills a temporary folder once, and the table rows
 * then read it without changing it. A sample is named "sample-", the code, "-", the voice and
 * ".m4a", so code "fr" with voice "fr-siwis" means sample-fr-fr-siwis.m4a. A new row that expects
 * a file needs that file in the setup's list.
 */
#include "TestEnvironment.h"
#include "core/SampleFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Voice names come from the engine and become part of a file name: only plain names of
// catalogue languages are looked up, and only inside the samples' folder.
class TestSampleFile : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    // Set by initTestCase, which Qt Test runs once before the test functions, so each lookup sees
    // the same path.
    QString folder;

    // Creates a file with one byte in a folder that must exist already, since QFile makes no
    // folders. A failed QVERIFY returns from this helper only, but it still marks initTestCase as
    // failed, and Qt Test then runs none of the lookups.
    void touch(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        // root/samples holds the samples; root itself holds files a crafted name could reach.
        folder = root.filePath(QStringLiteral("samples"));
        // Makes the samples folder too, as the parent. The inner folder must be real for names
        // with a slash: "x/y" then leads to sample-fr-x/y.m4a.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sample-fr-x")));
        for (const char *name :
             {"sample-fr-fr-siwis.m4a", "sample-es-es.carl_fm-2.m4a", "sample-wo-awa.m4a", "sample-fr-x/..m4a",
              "sample-fr-.m4a", "sample-xx-voice.m4a", "sample-fr-x/y.m4a", "sample-fr-Ab9.m4a", "sample-fr-a..b.m4a",
              "sample-fr-.hidden.m4a", "sample-fr--x.m4a", "sample-fr-fr siwis.m4a", "sample-fr-x\\y.m4a", "sample-fr-%1.m4a"})
            touch(folder + QLatin1Char('/') + QLatin1String(name));
        // Reached by the voice "x/../../secret": sample-fr-x/.. is the samples folder, and one
        // more step up is root.
        touch(root.filePath(QStringLiteral("secret.m4a")));
        touch(root.filePath(QStringLiteral("sample-fr-outside.m4a")));
    }

    void lookUp_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("voice");
        // The file's name in the folder, or empty for none. Most refused names have a file that
        // would be found without the rule.
        QTest::addColumn<QString>("found");
        QTest::newRow("a plain name") << "fr"
                                      << "fr-siwis"
                                      << "sample-fr-fr-siwis.m4a";
        QTest::newRow("dots, underscores, digits") << "es"
                                                   << "es.carl_fm-2"
                                                   << "sample-es-es.carl_fm-2.m4a";
        QTest::newRow("capitals and digits") << "fr"
                                             << "Ab9"
                                             << "sample-fr-Ab9.m4a";
        // Being in the catalogue is enough here; the lookup does not depend on the language being
        // available.
        QTest::newRow("an unavailable catalogue language") << "wo"
                                                           << "awa"
                                                           << "sample-wo-awa.m4a";
        QTest::newRow("no such file") << "fr"
                                      << "gilles"
                                      << "";
        QTest::newRow("the same name in another language") << "es"
                                                           << "fr-siwis"
                                                           << "";
        // sample-xx-voice.m4a exists, so only the catalogue check can refuse this row.
        QTest::newRow("a code outside the catalogue") << "xx"
                                                      << "voice"
                                                      << "";
        QTest::newRow("an empty code") << ""
                                       << "voice"
                                       << "";
        // An empty voice would give sample-fr-.m4a, which the setup creates.
        QTest::newRow("an empty name") << "fr"
                                       << ""
                                       << "";
        QTest::newRow("a path out of the folder") << "fr"
                                                  << "x/../../secret"
                                                  << "";
        QTest::newRow("a parent folder") << "fr"
                                         << "../sample-fr-outside"
                                         << "";
        QTest::newRow("a slash") << "fr"
                                 << "x/y"
                                 << "";
        // The dot at the end of the voice meets the one of ".m4a", which gives sample-fr-x/..m4a,
        // an existing file.
        QTest::newRow("two dots") << "fr"
                                  << "x/."
                                  << "";
        QTest::newRow("two dots inside") << "fr"
                                         << "a..b"
                                         << "";
        QTest::newRow("a leading dot") << "fr"
                                       << ".hidden"
                                       << "";
        QTest::newRow("a leading hyphen") << "fr"
                                          << "-x"
                                          << "";
        // On Linux a backslash is an ordinary character in a file name, so the setup makes one
        // file of that name; on Windows it separates folders.
        QTest::newRow("a backslash") << "fr"
                                     << "x\\y"
                                     << "";
        QTest::newRow("a trailing line break") << "fr"
                                               << "fr-siwis\n"
                                               << "";
        QTest::newRow("a space") << "fr"
                                 << "fr siwis"
                                 << "";
        QTest::newRow("a percent sign") << "fr"
                                        << "%1"
                                        << "";
        QTest::newRow("a letter outside ASCII") << "fr"
                                                << "fr-siwís"
                                                << "";
        QTest::newRow("a code with a path") << "fr/../fr"
                                            << "fr-siwis"
                                            << "";
    }
    void lookUp()
    {
        QFETCH(QString, code);
        QFETCH(QString, voice);
        QFETCH(QString, found);
        const std::optional<QString> path = SampleFile::path(folder, code, voice);
        if (found.isEmpty()) {
            // The message shows a path that should not have been found. It uses value_or because
            // the text may be built even when the check passes and there is no path to read.
            QVERIFY2(!path, qPrintable(path.value_or(QString())));
        } else {
            QVERIFY(path);
            // Compared as text, so the result must start with the folder exactly as it was passed
            // in.
            QCOMPARE(*path, folder + QLatin1Char('/') + found);
        }
    }

    // Without a resources folder there is nothing to play.
    void noFolderNoSample()
    {
        QVERIFY(!SampleFile::path(QString(), QStringLiteral("fr"), QStringLiteral("fr-siwis")));
        // The same code and voice succeed with a folder, which shows that the empty folder alone
        // caused the refusal above.
        QVERIFY(SampleFile::path(folder, QStringLiteral("fr"), QStringLiteral("fr-siwis")));
    }
};

VORLUNE_TEST_MAIN(TestSampleFile)
#include "tst_samplefile.moc"
