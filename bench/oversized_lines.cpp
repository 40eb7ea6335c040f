// What the console pays for the largest lines the operator feed lets through. Each message is
// just under the feed's message limit (InputLimits::feedMessageBytes); its texts are cut to a
// readable length as they are merged, and the transcript and the activity log stay bounded by
// size. The real transcript pane and statistics block are shown offscreen (as in
// transcript_bench); for each kind of message the program prints the main-thread cost of each
// one (decoded and merged, then shown: views refreshed, laid out and painted), the longest
// text and the text memory held at the end, and the resident memory of the process (which the
// kinds run before it count in too).
//
//   oversized_lines [messages]      (default 400 of each kind)

#include "LivePanes.h"
#include "RecordedMeetingData.h"
#include "SimulatedMeeting.h"

#include "base/InputLimits.h"

#include <QApplication>
#include <QJsonArray>
#include <QStyleFactory>

#include <functional>

namespace {
// Words to the given length, so that a pane would wrap them as it wraps speech.
QString longText(qsizetype length)
{
    const QString words = QStringLiteral("Brothers and sisters, let us open our Bibles to the chapter we read this week. ");
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

// The JSON the message needs besides its long texts, and a margin: the message stays under the limit.
constexpr qsizetype framing = 4096;

// A finished line whose heard text alone fills the message.
QByteArray oneLongText(Meeting &meeting, int seq)
{
    QJsonObject line = meeting.line(seq).last();
    line["en"] = longText(InputLimits::feedMessageBytes - framing);
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

// A finished line whose heard text and eight captions share the message.
QByteArray nineLongTexts(Meeting &meeting, int seq)
{
    QJsonObject line = meeting.line(seq).last();
    const qsizetype each = (InputLimits::feedMessageBytes - framing) / (targets.size() + 1);
    line["en"] = longText(each);
    QJsonObject langs = line["langs"].toObject();
    for (const QString &code : targets) {
        QJsonObject out = langs[code].toObject();
        out["text"] = longText(each);
        langs[code] = out;
    }
    line["langs"] = langs;
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

QByteArray ordinaryLine(Meeting &meeting, int seq)
{
    return QJsonDocument(meeting.line(seq).last()).toJson(QJsonDocument::Compact);
}

QByteArray longLogLine(Meeting &, int)
{
    const QJsonObject line{{"type", "log"}, {"level", "warn"}, {"text", longText(InputLimits::feedMessageBytes - framing)}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

qsizetype held(const std::optional<QString> &text)
{
    return text ? text->size() : 0;
}

// The characters the lines and log lines hold, and the longest single text among them.
struct Held {
    qsizetype characters = 0;
    qsizetype longest = 0;

    void add(qsizetype size)
    {
        characters += size;
        longest = std::max(longest, size);
    }
};

Held heldTexts(const MeetingData &data)
{
    Held texts;
    for (const Chunk &chunk : data.chunks()) {
        texts.add(held(chunk.en));
        for (const Chunk::Out &out : chunk.langs)
            texts.add(held(out.text));
    }
    for (const LogLine &line : data.log())
        texts.add(line.text.size());
    return texts;
}

void run(const char *what, const std::function<QByteArray(Meeting &, int)> &message, int count)
{
    RecordedMeetingData data;
    data.setTargets(targets);
    data.feed(QJsonObject{{"type", "meeting"}, {"meeting", meetingID}, {"targets", QJsonArray::fromStringList(targets)}});
    Window window(&data);
    Meeting meeting;
    Figures merged;
    Figures shown;
    Stopwatch clock;
    Stopwatch total;
    double totalMs = 0;
    qsizetype bytes = 0;
    for (int seq = 1; seq <= count; ++seq) {
        const QByteArray json = message(meeting, seq);
        bytes = std::max(bytes, json.size());
        total.start();
        clock.start();
        data.feed(json);
        merged.add(clock);
        clock.start();
        settle();
        shown.add(clock);
        totalMs += total.wallElapsed();
    }
    const Held texts = heldTexts(data);
    std::printf("%s: %d messages of up to %lld bytes in %.0f ms; %lld lines and %lld log lines held, "
                "%lld characters of text (longest %lld); resident memory %ld kB\n",
                what, count, qint64(bytes), totalMs, qint64(data.chunks().size()), qint64(data.log().size()),
                qint64(texts.characters), qint64(texts.longest), residentKilobytes());
    merged.print("  decoded and merged");
    shown.print("  shown");
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 400;

    run("ordinary lines", ordinaryLine, count);
    run("lines with one text filling the message", oneLongText, count);
    run("lines with nine texts sharing the message", nineLongTexts, count);
    run("log lines filling the message", longLogLine, count);
    return 0;
}
