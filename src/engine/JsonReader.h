#pragma once

#include "base/InputLimits.h"
#include "engine/JsonScanner.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVarLengthArray>

#include <optional>
#include <string_view>
#include <type_traits>

// Reads one JSON object into a record by the engine's rules: a required field
// must be present with its type; an optional one may be missing or null but,
// when present, must have its type; keys a record does not name are ignored.
// Types are strict: a string is only a JSON string, an integer a JSON number
// written as a plain integer (no fraction, no exponent) that fits 64 bits and
// keeps its exact value, a number any JSON number, a boolean only true or false.
// A list or map holds at most InputLimits::recordEntries entries.
// The first broken rule anywhere, or any fault in the JSON itself, fails the
// whole document, so a caller gets a whole record or none. When a key repeats
// in an object, each of its values must be readable and the last one counts.
//
// A record type T lists its fields in its member `void read(JsonReader &r)`,
// one required() or optional() call per field; the reader then takes the
// object's members in the order they come and reads each into its field.
//
// An enumeration is a JSON string, read by a function `void readWire(const QString &text, E &out)`
// declared beside it, which gives any text it does not know a case of its own.
class JsonReader {
public:
    // The record in a JSON document whose top level is an object, or none.
    template <class T>
    static std::optional<T> decode(const QByteArray &json)
    {
        JsonScanner scanner(json.constData(), json.constData() + json.size());
        std::optional<T> record(std::in_place);
        if (!readValue(scanner, *record) || !scanner.atEnd())
            return std::nullopt;
        return record;
    }

    template <class T, std::size_t N>
    void required(const char (&key)[N], T &out)
    {
        m_fields.append(Field{std::string_view(key, N - 1), &out, &readField<T>, true, m_part});
    }

    template <class T, std::size_t N>
    void optional(const char (&key)[N], std::optional<T> &out)
    {
        m_fields.append(Field{std::string_view(key, N - 1), &out, &readOptional<T>, false});
    }

    // A field taken only when its value has the type; a value of any other type (still well-formed
    // JSON) is passed over and leaves the field empty.
    template <std::size_t N>
    void loose(const char (&key)[N], std::optional<QString> &out)
    {
        m_fields.append(Field{std::string_view(key, N - 1), &out, &readLooseText, false});
    }
    template <std::size_t N>
    void loose(const char (&key)[N], std::optional<QList<QString>> &out)
    {
        m_fields.append(Field{std::string_view(key, N - 1), &out, &readLooseTexts, false});
    }

    // The fields of another record found in the same object. Its required fields missing does not
    // fail the document; complete then turns false. Their types are as strict as ever.
    template <class T>
    void part(T &record, bool &complete)
    {
        complete = true;
        m_part = &complete;
        record.read(*this);
        m_part = nullptr;
    }

private:
    struct Field {
        std::string_view key;
        void *out;
        bool (*read)(JsonScanner &scanner, void *out);
        bool required;
        bool *partComplete = nullptr; // set for a required field of a part
        bool seen = false;
    };

    JsonReader() = default;

    // Reads the object that comes next into the listed fields.
    bool readObject(JsonScanner &scanner);
    Field *find(std::string_view key);

    template <class T>
    static bool readField(JsonScanner &scanner, void *out)
    {
        return readValue(scanner, *static_cast<T *>(out));
    }

    template <class T>
    static bool readOptional(JsonScanner &scanner, void *out)
    {
        std::optional<T> &field = *static_cast<std::optional<T> *>(out);
        if (scanner.null()) {
            field.reset();
            return true;
        }
        // Built from a value rather than emplace(): clang rejects emplace() on a nested
        // record whose members have default initializers.
        field = T();
        return readValue(scanner, *field);
    }

    static QString keyText(std::string_view key);
    static bool readLooseText(JsonScanner &scanner, void *out);
    static bool readLooseTexts(JsonScanner &scanner, void *out);
    static bool readValue(JsonScanner &scanner, QString &out) { return scanner.string(out); }
    static bool readValue(JsonScanner &scanner, bool &out) { return scanner.boolean(out); }
    static bool readValue(JsonScanner &scanner, qint64 &out);
    static bool readValue(JsonScanner &scanner, double &out);

    template <class T>
    static bool readValue(JsonScanner &scanner, QList<T> &out)
    {
        out.clear();
        return scanner.elements(
            [&] { return out.size() < InputLimits::recordEntries && readValue(scanner, out.emplace_back()); });
    }

    template <class T>
    static bool readValue(JsonScanner &scanner, QMap<QString, T> &out)
    {
        out.clear();
        qsizetype entries = 0;
        return scanner.members([&](std::string_view key) {
            if (++entries > InputLimits::recordEntries)
                return false;
            // The key first: reading the value may reuse the text it points into.
            QString name = keyText(key);
            T value;
            if (!readValue(scanner, value))
                return false;
            out.insert(std::move(name), std::move(value));
            return true;
        });
    }

    template <class T>
    requires std::is_enum_v<T>
    static bool readValue(JsonScanner &scanner, T &out)
    {
        QString text;
        if (!scanner.string(text))
            return false;
        readWire(text, out);
        return true;
    }

    template <class T>
    requires requires(T record, JsonReader &reader) { record.read(reader); }
    static bool readValue(JsonScanner &scanner, T &out)
    {
        JsonReader reader;
        out.read(reader);
        return reader.readObject(scanner);
    }

    QVarLengthArray<Field, 24> m_fields;
    qsizetype m_next = 0; // where the next key is looked for first
    bool *m_part = nullptr; // while a part lists its fields
};
