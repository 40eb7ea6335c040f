#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <string_view>
#include <vector>

// One JSON document (RFC 8259, UTF-8) parsed into a flat list of nodes in
// document order. An integer written plainly (no fraction, no exponent) keeps
// its exact 64-bit value, which a double cannot hold above 2^53.
//
// An array node is followed by its elements, an object node by its members,
// each a string node (the key) followed by the value. Node::end is the index
// just past a node's subtree, so siblings are reached without walking children.
class JsonTree {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Number, String, Array, Object };

    struct Node {
        Kind kind = Kind::Null;
        bool boolean = false; // Boolean: its value
        bool integral = false; // Number: written as a plain integer that fits 64 bits, held in integer (else in number)
        std::uint32_t size = 0; // Array: elements; Object: members; String: bytes
        std::uint32_t end = 0;
        union {
            qint64 integer;
            double number;
            const char *text; // String: UTF-8 text, escapes resolved, not terminated
        };

        std::string_view string() const { return {text, size}; }
        double toDouble() const { return integral ? double(integer) : number; }
    };

    JsonTree() = default;
    JsonTree(const JsonTree &) = delete;
    JsonTree &operator=(const JsonTree &) = delete;

    // Parses a whole document; false when it is not valid JSON (or nests deeper
    // than 256 levels). String nodes may point into json, which must outlive
    // the use of the nodes. A tree can parse again; it keeps its buffers.
    bool parse(const QByteArray &json);

    const Node &node(std::uint32_t index) const { return m_nodes[index]; }
    // Index of the value of the object's member with this key (the last one
    // when a key repeats), or -1 when it has none.
    qint64 member(std::uint32_t object, std::string_view key) const;

private:
    class Parser;

    std::vector<char> m_unescaped; // text of strings that held escapes
    std::vector<Node> m_nodes;
};
