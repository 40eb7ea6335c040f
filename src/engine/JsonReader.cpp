/*
 * Fills one record from a JSON object: readObject pulls members from the scanner, find matches
 * each key to a listed field, and that field's own read function writes straight into the record.
 * A failed read can therefore leave a record partly filled, and the caller has to drop it, as
 * decode does. The loose readers fail only on broken JSON, not on a value of another type.
 */
#include "engine/JsonReader.h"

#include <algorithm>

bool JsonReader::readObject(JsonScanner &scanner)
{
    const bool read = scanner.members([&](std::string_view key) {
        Field *field = find(key);
        if (!field)
            return scanner.skipValue();
        field->seen = true;
        return field->read(scanner, field->out);
    });
    if (!read)
        return false;
    // Checked only once the object has ended, since keys may come in any order.
    for (const Field &field : m_fields) {
        if (field.required && !field.seen) {
            if (!field.partComplete)
                return false;
            *field.partComplete = false;
        }
    }
    return true;
}

// The engine sends a record's keys in much the same order every time, so the
// search starts after the field found last and wraps around.
JsonReader::Field *JsonReader::find(std::string_view key)
{
    const qsizetype count = m_fields.size();
    // With three fields and m_next at 2, the order tried is 2, 0, 1. A miss leaves m_next as it
    // was.
    for (qsizetype i = 0, at = m_next; i < count; ++i, ++at) {
        if (at == count)
            at = 0;
        if (m_fields[at].key == key) {
            m_next = at + 1 == count ? 0 : at + 1;
            return &m_fields[at];
        }
    }
    return nullptr;
}

QString JsonReader::keyText(std::string_view key)
{
    const auto size = qsizetype(key.size());
    const bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? QString::fromLatin1(key.data(), size) : QString::fromUtf8(key.data(), size);
}

bool JsonReader::readLooseText(JsonScanner &scanner, void *out)
{
    std::optional<QString> &field = *static_cast<std::optional<QString> *>(out);
    // Emptied first, so a repeated key whose last value is no string leaves nothing behind.
    field.reset();
    if (!scanner.atString())
        return scanner.skipValue();
    return scanner.string(field.emplace());
}

bool JsonReader::readLooseTexts(JsonScanner &scanner, void *out)
{
    std::optional<QList<QString>> &field = *static_cast<std::optional<QList<QString>> *>(out);
    field.reset();
    if (!scanner.atArray())
        return scanner.skipValue();
    // Collected aside: one element of another type empties the whole field, yet the rest must
    // still be scanned.
    QList<QString> texts;
    bool allTexts = true;
    const bool read = scanner.elements([&] {
        if (!scanner.atString()) {
            allTexts = false;
            return scanner.skipValue();
        }
        return scanner.string(texts.emplace_back());
    });
    if (read && allTexts)
        field = std::move(texts);
    return read;
}

bool JsonReader::readValue(JsonScanner &scanner, qint64 &out)
{
    JsonScanner::Number number;
    if (!scanner.number(number) || !number.integral)
        return false;
    out = number.integer;
    return true;
}

bool JsonReader::readValue(JsonScanner &scanner, double &out)
{
    JsonScanner::Number number;
    if (!scanner.number(number))
        return false;
    out = number.value;
    return true;
}
