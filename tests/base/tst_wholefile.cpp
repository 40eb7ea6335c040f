/*
 * Checks that WholeFile::write replaces a file completely or leaves everything as it was,
 * returning nothing on success and the reason as text on failure. Each test works in its own
 * temporary folder. The helpers read and write through plain QFile, so the checks do not rest on
 * the function under test, and FileSizeLimit plays the part of a disk that runs full.
 */
#include "FileSizeLimit.h"
#include "TestEnvironment.h"

#include "base/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {
// A file that cannot be opened gives a marker and not empty bytes, so a missing file cannot pass
// for an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The same size gives the same bytes each time, so a test can call this again for the expected
// contents. A newline falls on every 50th byte from the first: 300 bytes hold six.
QByteArray filler(qsizetype size)
{
    QByteArray bytes(size, 'x');
    for (qsizetype i = 0; i < size; i += 50)
        bytes[i] = '\n';
    return bytes;
}
}

class TestWholeFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString at(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        // Assigning the new folder destroys the previous one, which removes its files from disk,
        // so no data row sees what another left.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void writesANewFileInFoldersItCreates()
    {
        const QString path = at(QStringLiteral("a/b/settings.json"));
        QCOMPARE(WholeFile::write(path, "{\"x\":1}"), std::nullopt);
        QCOMPARE(contents(path), QByteArray("{\"x\":1}"));
    }

    void replacesAFileWhole()
    {
        const QString path = at(QStringLiteral("settings.json"));
        // The old file is far longer than the new five bytes, so a write over it in place without
        // truncating would leave a tail that shows in the comparison.
        put(path, filler(4000));
        QCOMPARE(WholeFile::write(path, "short"), std::nullopt);
        QCOMPARE(contents(path), QByteArray("short"));
        // Writing no bytes must leave an empty file, not remove it.
        QCOMPARE(WholeFile::write(path, QByteArray()), std::nullopt);
        QCOMPARE(contents(path), QByteArray());
    }

    // A disk that takes only part of the bytes, or none: what was there stays, nothing is left
    // beside it, and the reason comes back.
    void aRefusedWriteKeepsWhatWasThere_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("existing");
        // Bytes held in the file's buffer until the last moment, as a small settings file is.
        QTest::newRow("nothing fits") << 0 << 300 << true;
        QTest::newRow("cut off midway") << 64 << 300 << true;
        // More than the buffer holds: the refusal comes while writing.
        QTest::newRow("large, cut off midway") << 1000 << 200000 << true;
        QTest::newRow("no file before") << 64 << 300 << false;
    }

    void aRefusedWriteKeepsWhatWasThere()
    {
        QFETCH(int, limit);
        QFETCH(int, size);
        QFETCH(bool, existing);
        const QString path = at(QStringLiteral("profile.json"));
        const QByteArray before("{\"church\":\"Lyon\",\"setupDone\":true}");
        if (existing)
            put(path, before);

        std::optional<QString> failure;
        {
            // The block confines the limit to this one write. The result is declared outside it
            // because it is compared after the limit has gone, and the repeated write at the end
            // needs the full size.
            const FileSizeLimit full{rlim_t(limit)};
            failure = WholeFile::write(path, filler(size));
        }
        // EFBIG is the error a write gets when it passes the process's file size limit. A write
        // that wrongly succeeds shows up as "<written>" in the failure message.
        QCOMPARE(failure.value_or(QStringLiteral("<written>")), QString::fromLocal8Bit(std::strerror(EFBIG)));
        if (existing)
            QCOMPARE(contents(path), before);
        else
            QVERIFY(!QFile::exists(path));
        // Hidden entries are listed too, so a temporary file with a leading dot would be noticed.
        // With no file before, the folder must be empty.
        const QStringList expectedEntries = existing ? QStringList{QStringLiteral("profile.json")} : QStringList();
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expectedEntries);

        // Once the disk takes bytes again the same write goes through.
        QCOMPARE(WholeFile::write(path, filler(size)), std::nullopt);
        QCOMPARE(contents(path), filler(size));
    }

    void aPlaceThatCannotHoldTheFileIsReported()
    {
        // "plain" is a file, so the folder "plain/sub" cannot be made beneath it.
        put(at(QStringLiteral("plain")), "a file, not a folder");
        const std::optional<QString> underAFile = WholeFile::write(at(QStringLiteral("plain/sub/x.json")), "{}");
        QVERIFY(underAFile);
        QVERIFY2(underAFile->startsWith(QStringLiteral("Cannot create the folder ")), qPrintable(*underAFile));
        QCOMPARE(contents(at(QStringLiteral("plain"))), QByteArray("a file, not a folder"));

        // The opposite case, a folder where the file should go. The inner folder gives it contents
        // whose survival can be checked; the wording of this reason is not fixed, only that there
        // is one.
        QVERIFY(QDir().mkpath(at(QStringLiteral("taken/inner"))));
        const std::optional<QString> overAFolder = WholeFile::write(at(QStringLiteral("taken")), "{}");
        QVERIFY(overAFolder && !overAFolder->isEmpty());
        QVERIFY(QFileInfo(at(QStringLiteral("taken/inner"))).isDir());
    }
};

VORLUNE_TEST_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
