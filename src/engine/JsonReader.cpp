#include "engine/JsonReader.h"

const JsonTree *JsonReader::parse(const QByteArray &json)
{
    // One tree per thread, so its buffers are allocated once and reused.
    thread_local JsonTree tree;
    return tree.parse(json) ? &tree : nullptr;
}

bool JsonReader::readValue(const JsonTree &tree, std::uint32_t index, QString &out)
{
    const JsonTree::Node &node = tree.node(index);
    if (node.kind != JsonTree::Kind::String)
        return false;
    out = QString::fromUtf8(node.text, node.size);
    return true;
}

bool JsonReader::readValue(const JsonTree &tree, std::uint32_t index, qint64 &out)
{
    const JsonTree::Node &node = tree.node(index);
    if (node.kind != JsonTree::Kind::Number || !node.integral)
        return false;
    out = node.integer;
    return true;
}

bool JsonReader::readValue(const JsonTree &tree, std::uint32_t index, double &out)
{
    const JsonTree::Node &node = tree.node(index);
    if (node.kind != JsonTree::Kind::Number)
        return false;
    out = node.toDouble();
    return true;
}

bool JsonReader::readValue(const JsonTree &tree, std::uint32_t index, bool &out)
{
    const JsonTree::Node &node = tree.node(index);
    if (node.kind != JsonTree::Kind::Boolean)
        return false;
    out = node.boolean;
    return true;
}
