#include "engine/client/Engine.h"

#include "base/WholeFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 trimAbove = 2'500'000;
constexpr qint64 trimTo = 2'000'000;
}

// Keeps the log's newest 2,000,000 bytes once it grows past 2,500,000; the cut
// may fall inside a line. Any failure leaves the file as it was.
void Engine::trimLog(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    if (size <= trimAbove)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(size - trimTo))
        return;
    const QByteArray tail = file.readAll();
    file.close();
    WholeFile::write(path, tail);
}
