#include "core/DiagnosticLog.h"

#include "base/AppPaths.h"
#include "hub/client/HubClient.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QJsonDocument>
#include <QPromise>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {
// Newest first.
const char *const fileNames[] = {"shared.log", "shared.log.1", "shared.log.2", "shared.log.3"};
constexpr qint64 blockBytes = 64 * 1024;
// The most of the files read in all, whatever they hold (lines of other kinds, older entries).
constexpr qint64 scanBytes = 4 * HubClient::logUploadBytes;

// The newest entries that fit in one upload, gathered from the newest line backwards.
class Tail {
public:
    explicit Tail(double cutOff)
        : m_cutOff(cutOff)
    {
    }

    bool full() const { return m_full; }
    QList<QJsonObject> oldestFirst() const { return {m_newestFirst.crbegin(), m_newestFirst.crend()}; }

    void readFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        qint64 position = file.size();
        // The end of a line whose start lies in an earlier block.
        QByteArray partial;
        while (position > 0 && !m_full && m_scanned < scanBytes) {
            const qint64 length = std::min(blockBytes, position);
            position -= length;
            if (!file.seek(position))
                return;
            QByteArray block = file.read(length);
            if (block.size() != length)
                return;
            m_scanned += length;
            block += partial;
            qsizetype end = block.size();
            while (!m_full && end > 0) {
                const qsizetype newline = block.lastIndexOf('\n', end - 1);
                if (newline < 0)
                    break;
                take(QByteArrayView(block).sliced(newline + 1, end - newline - 1));
                end = newline;
            }
            partial = block.first(end);
            // A line longer than an upload can never be sent; the upload stops before it.
            if (partial.size() > HubClient::logUploadBytes)
                m_full = true;
        }
        if (position == 0 && !m_full)
            take(partial);
    }

private:
    void take(QByteArrayView line)
    {
        if (line.isEmpty())
            return;
        // A line that is not valid JSON (a torn write, bytes that are not UTF-8) is skipped on its own.
        const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
        if (!document.isObject())
            return;
        const QJsonObject entry = document.object();
        const QJsonValue t = entry.value(QLatin1String("t"));
        if (!t.isDouble() || !(t.toDouble() > m_cutOff) || !entry.value(QLatin1String("msg")).isString())
            return;
        const qsizetype size = document.toJson(QJsonDocument::Compact).size() + 1;
        if (m_bytes + size > HubClient::logUploadBytes || m_newestFirst.size() >= HubClient::logUploadLines) {
            m_full = true;
            return;
        }
        m_bytes += size;
        m_newestFirst.append(entry);
    }

    const double m_cutOff;
    QList<QJsonObject> m_newestFirst;
    qsizetype m_bytes = 0;
    qint64 m_scanned = 0;
    bool m_full = false;
};
}

QList<QJsonObject> DiagnosticLog::lastDays(double days)
{
    return lastDays(days, QDateTime::currentDateTimeUtc());
}

namespace {
QList<QJsonObject> read(const QString &folder, double cutOff)
{
    Tail tail(cutOff);
    for (const char *name : fileNames) {
        if (tail.full())
            break;
        tail.readFile(folder + QLatin1Char('/') + QLatin1String(name));
    }
    return tail.oldestFirst();
}

double cutOff(double days, const QDateTime &now)
{
    return now.toMSecsSinceEpoch() / 1000.0 - days * 86400.0;
}
}

QList<QJsonObject> DiagnosticLog::lastDays(double days, const QDateTime &now)
{
    return read(AppPaths::logs(), cutOff(days, now));
}

QCoro::Task<QList<QJsonObject>> DiagnosticLog::lastDaysInBackground(double days)
{
    // The folder and the clock are read here; the thread only reads the files. It is deleted once it
    // has finished, also when the task waiting for it is gone.
    const QString folder = AppPaths::logs();
    const double since = cutOff(days, QDateTime::currentDateTimeUtc());
    auto promise = std::make_shared<QPromise<QList<QJsonObject>>>();
    QFuture<QList<QJsonObject>> entries = promise->future();
    promise->start();
    QThread *thread = QThread::create([promise, folder, since] {
        promise->addResult(read(folder, since));
        promise->finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    co_return co_await qCoro(entries).waitForFinished();
}
