/*
 * Builds the JSON for one transcript line at successive stages of its life, so that a benchmark
 * can feed those stages to a console in turn. line() starts with every output pending, then
 * changes one langs object batch by batch and copies it into the chunk after each batch. A message
 * therefore carries the whole line as it stands, not just what changed. The texts come from
 * sentence(), and the random generator is the only state kept between calls, so the delays depend
 * on how many lines a Meeting has already made.
 */
#pragma once

// The meeting the benchmarks simulate: eight target languages, and each line as the eight
// operator-feed messages the engine sends for it.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace {
// The order matters, because line() cuts this list by position: captions go fr es ru, then pt uk
// fa, then vi zh. The voices cover four pairs, so a ninth code would be captioned but never aired.
const QStringList targets{"fr", "es", "ru", "pt", "uk", "fa", "vi", "zh"};
const QString meetingID = QStringLiteral("m-bench");

QString sentence(const QString &code, int seq)
{
    // Built on the first call and then kept. A code with no entry here yields an empty sentence,
    // so a new target needs a text too.
    static const QMap<QString, QString> text{
        {"en", "Brothers and sisters, let us open our Bibles to the chapter we are reading this week, verse %1."},
        {"fr", "Frères et sœurs, ouvrons nos Bibles au chapitre que nous lisons cette semaine, verset %1."},
        {"es", "Hermanos y hermanas, abramos nuestras Biblias en el capítulo que leemos esta semana, versículo %1."},
        {"ru", "Братья и сёстры, откроем Библию на главе, которую мы читаем на этой неделе, стих %1."},
        {"pt", "Irmãos e irmãs, vamos abrir a Bíblia no capítulo que estamos lendo esta semana, versículo %1."},
        {"uk", "Брати й сестри, відкриймо Біблію на розділі, який ми читаємо цього тижня, вірш %1."},
        {"fa",
         "برادران و خواهران، کتاب مقدس را به فصلی که این هفته می‌خوانیم باز کنیم، آیه %1."},
        {"vi", "Thưa các anh chị em, chúng ta hãy mở Kinh Thánh đến chương tuần này, câu %1."},
        {"zh", "弟兄姊妹们，让我们打开圣经，翻到本周阅读的章节，第%1节。"}};
    return text.value(code).arg(seq);
}

class Meeting {
public:
    // The messages of one line, in the order the engine sends them: the heard line with every
    // output pending, then captions and voices as they are made, eight messages in all.
    QList<QJsonObject> line(int seq)
    {
        QList<QJsonObject> messages;
        QJsonObject langs;
        for (const QString &code : targets)
            langs.insert(code, QJsonObject{{"text", ""}, {"status", "pending"}});
        QJsonObject chunk{{"type", "chunk"},
                          {"seq", seq},
                          {"meeting", meetingID},
                          {"en", sentence("en", seq)},
                          {"src", "en"},
                          {"status", "translating"},
                          {"wall_time", 1767261600.0 + seq * 4},
                          {"audio_dur_s", 3.4},
                          {"stt_ms", 310.0},
                          {"cut_reason", "pause"},
                          {"langs", langs}};
        // The list keeps its own value of the chunk, so the later changes leave the messages
        // already added as they were.
        messages << chunk;
        // Captions in three batches, then voices in four.
        const QList<QStringList> captions{targets.mid(0, 3), targets.mid(3, 3), targets.mid(6)};
        for (const QStringList &batch : captions) {
            for (const QString &code : batch) {
                // bounded(40) gives 0 to 39, so the lag runs from 1.0 to 4.9.
                langs[code] = QJsonObject{{"text", sentence(code, seq)},
                                          {"status", "captioned"},
                                          {"caption_lag", 1.0 + m_random.bounded(40) / 10.0},
                                          {"engine", "claude"},
                                          {"mt_ms", 900.0}};
            }
            chunk["langs"] = langs;
            messages << chunk;
        }
        for (int batch = 0; batch < 4; ++batch) {
            for (const QString &code : targets.mid(batch * 2, 2)) {
                // Starts from the captioned output, so its text and caption_lag stay in the aired
                // one; a lag of 2.3 gives an air_lag of 3.8.
                QJsonObject out = langs[code].toObject();
                // In lines whose number divides by 11, such as 22, the last pair (vi and zh) is
                // dropped; the other six are aired.
                out["status"] = seq % 11 == 0 && batch == 3 ? "dropped" : "aired";
                out["air_lag"] = out["caption_lag"].toDouble() + 1.5;
                out["tts_ms"] = 240.0;
                out["speed"] = 1.0;
                langs[code] = out;
            }
            chunk["langs"] = langs;
            if (batch == 3)
                chunk["status"] = "done";
            messages << chunk;
        }
        return messages;
    }

private:
    // The fixed seed gives the same sequence of lags in every run, which keeps runs comparable.
    QRandomGenerator m_random{7};
};

}
