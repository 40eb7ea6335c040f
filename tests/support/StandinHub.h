#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// One request the stand-in hub received, as it recorded it.
struct StandinRequest {
    QString method;
    QString path;
    QString query;
    QMap<QString, QString> headers; // names in lower case
    QByteArray body;
    QJsonValue json; // the body read as JSON, or null
    double time = 0; // when it arrived, in seconds since 1970

    bool hasHeader(const QString &name) const { return headers.contains(name.toLower()); }
    QString header(const QString &name) const { return headers.value(name.toLower()); }
};

// Starts tests/standin/hub/hub.py on a free loopback port for one test,
// chooses answers per route through its control file and reads what it
// recorded. The process ends with the object.
class StandinHub {
public:
    StandinHub() = default;
    ~StandinHub();
    StandinHub(const StandinHub &) = delete;
    StandinHub &operator=(const StandinHub &) = delete;

    // False (with a warning saying why) when the stand-in did not come up. A seed is deep-merged
    // into the stand-in's state before it answers (objects key by key, other values replace).
    bool start(const QJsonObject &seed = {});
    void stop();

    int port() const { return m_port; }
    QUrl url() const;
    QString stateDir() const;
    // Points the console's "HubURL" preference at this stand-in.
    void useAsHub() const;

    // Replaces the answer of `route` ("POST /api/vl/pair", "* /health"): any of
    // "status" with "json" or "body" (+ "content_type"), "delay" (seconds),
    // "drop" (close without an answer), "redirect" (an address for Location),
    // "hold" (a name: the answer waits until release(name)), "drop_after" (the route runs and
    // keeps its change, then its answer is cut off and the connection closes), "complete_after" (seconds: the payment, card or
    // confirmation page the route answers is completed then, as if visited).
    // With "status", the body may also come from a file prepared with prepareBody() ("body_file"), and be
    // sent without a length ("chunked"), a few bytes at a time ("trickle": {"bytes", "every"}) or over
    // and over without end ("endless").
    // An answer with no "status", "drop" or "redirect" runs the route normally.
    void setAnswer(const QString &route, const QJsonObject &answer);
    // One answer per request to `route`, in order, the last one repeating;
    // takes precedence over setAnswer() and starts afresh on every call.
    void setAnswerSequence(const QString &route, const QJsonArray &answers);
    // Forgets the answers and the sequences.
    void clearAnswers();
    // Writes a file in the stand-in's state folder that an answer can send as its body ("body_file").
    bool prepareBody(const QString &name, const QByteArray &bytes) const;
    // Lets the requests held by an answer {"hold": name} be answered, and any later one it holds.
    bool release(const QString &hold) const;

    QList<StandinRequest> requests() const;
    // The requests to one route ("GET /api/vl/billing").
    QList<StandinRequest> requests(const QString &route) const;
    void clearRequests();

    // The stand-in's whole state (state.json): congregation, codes, outbox, billing, …
    QJsonObject state() const;
    // Merges `patch` into the running stand-in's state, objects key by key
    // ({"billing": {"card_behaviour": "declines"}}); false when it did not answer.
    bool patchState(const QJsonObject &patch) const;
    // Puts the running stand-in back to its seeded state.
    bool resetState() const;
    // What the stand-in answers the seeded computer for a GET of `path` ("/api/vl/billing"), as the
    // console would read it; empty when it did not answer with an object.
    QJsonObject answerToSeeded(const QString &path) const;
    // The latest sign-in code e-mailed to `email`, in display form ("ABCD-EFGH").
    QString mailedCode(const QString &email) const;

    // The token of the seeded computer "Meeting room".
    static QString seededToken() { return QStringLiteral("standin-meeting-room-token"); }
    // Keys the stand-in's vendor check accepts (200) and forbids (403); any other gets 401.
    static QString validKey() { return QStringLiteral("sk-ant-api03-standin-valid-key"); }
    static QString forbiddenKey() { return QStringLiteral("sk-ant-api03-standin-forbidden-key"); }

private:
    void writeControl() const;
    bool control(const QString &path, const QJsonObject &body) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QJsonObject m_answers;
    QJsonObject m_sequences;
    int m_sequenceId = 0;
    int m_port = 0;
};
