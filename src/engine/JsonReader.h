#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Reads one JSON object into a record by the engine's rules: a required field
// must be present with its type; an optional one may be missing or null but,
// when present, must have its type; keys a record does not name are ignored.
// Types are strict: a string is only a JSON string, an integer a JSON number
// with an integral value that fits 64 bits, a boolean only true or false.
// The first broken rule anywhere fails the whole document.
//
// A record T is read by its member `void read(JsonReader &r)`, a list of calls
// to required() and optional().
class JsonReader {
public:
    // The record in a JSON document whose top level is an object, or none.
    template <class T>
    static std::optional<T> decode(const QByteArray &json)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        T record;
        if (!readValue(QJsonValue(document.object()), record))
            return std::nullopt;
        return record;
    }

    template <class T, qsizetype N>
    void required(const char (&key)[N], T &out)
    {
        if (!m_ok)
            return;
        m_ok = readValue(m_object.value(QLatin1StringView(key, N - 1)), out);
    }

    template <class T, qsizetype N>
    void optional(const char (&key)[N], std::optional<T> &out)
    {
        if (!m_ok)
            return;
        const QJsonValue value = m_object.value(QLatin1StringView(key, N - 1));
        if (value.isUndefined() || value.isNull()) {
            out.reset();
            return;
        }
        m_ok = readValue(value, out.emplace());
    }

private:
    explicit JsonReader(const QJsonObject &object) : m_object(object) {}

    static bool readValue(const QJsonValue &value, QString &out);
    static bool readValue(const QJsonValue &value, qint64 &out);
    static bool readValue(const QJsonValue &value, double &out);
    static bool readValue(const QJsonValue &value, bool &out);

    template <class T>
    static bool readValue(const QJsonValue &value, QList<T> &out)
    {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        out.clear();
        out.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (!readValue(element, out.emplace_back()))
                return false;
        }
        return true;
    }

    template <class T>
    static bool readValue(const QJsonValue &value, QMap<QString, T> &out)
    {
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        out.clear();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            T element;
            if (!readValue(it.value(), element))
                return false;
            out.insert(it.key(), std::move(element));
        }
        return true;
    }

    template <class T>
        requires requires(T record, JsonReader &reader) { record.read(reader); }
    static bool readValue(const QJsonValue &value, T &out)
    {
        if (!value.isObject())
            return false;
        JsonReader reader(value.toObject());
        out.read(reader);
        return reader.m_ok;
    }

    QJsonObject m_object;
    bool m_ok = true;
};
