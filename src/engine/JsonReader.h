#pragma once

#include "engine/JsonTree.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

// Reads one JSON object into a record by the engine's rules: a required field
// must be present with its type; an optional one may be missing or null but,
// when present, must have its type; keys a record does not name are ignored.
// Types are strict: a string is only a JSON string, an integer a JSON number
// written as a plain integer (no fraction, no exponent) that fits 64 bits and
// keeps its exact value, a number any JSON number, a boolean only true or false. The first broken rule anywhere fails the whole
// document, so a caller gets a whole record or none.
//
// A record type T reads itself in its member `void read(JsonReader &r)`, a
// list of required() and optional() calls, one per field.
class JsonReader {
public:
    // The record in a JSON document whose top level is an object, or none.
    template <class T>
    static std::optional<T> decode(const QByteArray &json)
    {
        const JsonTree *tree = parse(json);
        if (!tree)
            return std::nullopt;
        std::optional<T> record(std::in_place);
        if (!readValue(*tree, 0, *record))
            return std::nullopt;
        return record;
    }

    template <class T, std::size_t N>
    void required(const char (&key)[N], T &out)
    {
        if (!m_ok)
            return;
        const qint64 index = m_tree.member(m_object, std::string_view(key, N - 1));
        m_ok = index >= 0 && readValue(m_tree, std::uint32_t(index), out);
    }

    template <class T, std::size_t N>
    void optional(const char (&key)[N], std::optional<T> &out)
    {
        if (!m_ok)
            return;
        const qint64 index = m_tree.member(m_object, std::string_view(key, N - 1));
        if (index < 0 || m_tree.node(std::uint32_t(index)).kind == JsonTree::Kind::Null) {
            out.reset();
            return;
        }
        m_ok = readValue(m_tree, std::uint32_t(index), out.emplace());
    }

private:
    JsonReader(const JsonTree &tree, std::uint32_t object) : m_tree(tree), m_object(object) {}

    // The document parsed into this thread's tree, valid until the next parse
    // on this thread, or null when it is not JSON.
    static const JsonTree *parse(const QByteArray &json);

    static bool readValue(const JsonTree &tree, std::uint32_t index, QString &out);
    static bool readValue(const JsonTree &tree, std::uint32_t index, qint64 &out);
    static bool readValue(const JsonTree &tree, std::uint32_t index, double &out);
    static bool readValue(const JsonTree &tree, std::uint32_t index, bool &out);

    template <class T>
    static bool readValue(const JsonTree &tree, std::uint32_t index, QList<T> &out)
    {
        const JsonTree::Node &array = tree.node(index);
        if (array.kind != JsonTree::Kind::Array)
            return false;
        out.clear();
        out.reserve(array.size);
        std::uint32_t element = index + 1;
        for (std::uint32_t i = 0; i < array.size; ++i) {
            if (!readValue(tree, element, out.emplace_back()))
                return false;
            element = tree.node(element).end;
        }
        return true;
    }

    template <class T>
    static bool readValue(const JsonTree &tree, std::uint32_t index, QMap<QString, T> &out)
    {
        const JsonTree::Node &object = tree.node(index);
        if (object.kind != JsonTree::Kind::Object)
            return false;
        out.clear();
        std::uint32_t key = index + 1;
        for (std::uint32_t i = 0; i < object.size; ++i) {
            T value;
            if (!readValue(tree, key + 1, value))
                return false;
            // A repeated key keeps its last value.
            out.insert(QString::fromUtf8(tree.node(key).text, tree.node(key).size), std::move(value));
            key = tree.node(key + 1).end;
        }
        return true;
    }

    template <class T>
        requires requires(T record, JsonReader &reader) { record.read(reader); }
    static bool readValue(const JsonTree &tree, std::uint32_t index, T &out)
    {
        if (tree.node(index).kind != JsonTree::Kind::Object)
            return false;
        JsonReader reader(tree, index);
        out.read(reader);
        return reader.m_ok;
    }

    const JsonTree &m_tree;
    std::uint32_t m_object;
    bool m_ok = true;
};
