#include "engine/JsonReader.h"

bool JsonReader::readValue(const QJsonValue &value, QString &out)
{
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool JsonReader::readValue(const QJsonValue &value, qint64 &out)
{
    if (!value.isDouble())
        return false;
    // toInteger() answers its fallback for a fraction or a value beyond 64 bits;
    // two different fallbacks tell that apart from a real value.
    const qint64 low = value.toInteger(0);
    if (low != value.toInteger(1))
        return false;
    out = low;
    return true;
}

bool JsonReader::readValue(const QJsonValue &value, double &out)
{
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

bool JsonReader::readValue(const QJsonValue &value, bool &out)
{
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}
