#pragma once
// The flat description of one class layout: field nodes in depth-first pre-order (root first), a
// buffer of names that the common-string block lacks, and the recorded byte offsets per node.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlayerAndLoading/Serialize/CommonStrings.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

#include <cassert>
#include <cstddef>
#include <cstring>

// The stored 24-byte node record.
struct TypeTreeNode
{
    static constexpr SInt32 kCommonStringBit = SInt32(0x80000000u);

    SInt16 m_Version;
    UInt8 m_Level;
    UInt8 m_IsArray;
    SInt32 m_TypeStrOffset;
    SInt32 m_NameStrOffset;
    SInt32 m_ByteSize; // -1: variable size
    SInt32 m_Index;    // generation order; -1: none
    UInt32 m_MetaFlag;
};
static_assert(sizeof(TypeTreeNode) == 24, "the node record is stored as it is");

class TypeTreeIterator;

class TypeTree
{
public:
    explicit TypeTree(MemLabelIdentifier label = kMemTypeTree);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Back to a fresh tree holding only its root node.
    void Clear();

    TypeTreeIterator Root() const;
    // Appends a child of `parent` at the end of the node array (depth-first order only).
    TypeTreeIterator AddChildNode(const TypeTreeIterator& parent);

    void SetTypeName(const TypeTreeIterator& it, const char* text);
    void SetName(const TypeTreeIterator& it, const char* text);
    void SetByteOffset(const TypeTreeIterator& it, SInt32 value);
    // The offset of `text` as a node stores it: a common-string offset with the top bit, or an
    // offset into this tree's buffer (appended once).
    SInt32 InternString(const char* text);
    // The text a stored offset names; null when the offset is outside both tables.
    const char* GetString(SInt32 offset) const;
    // Older data spelled some type names differently; maps them to today's spelling.
    static const char* NormalizeOldTypeName(const char* typeName);

    size_t NodeCount() const { return m_Nodes.size(); }
    TypeTreeNode& NodeAt(size_t i) { return m_Nodes[i]; }
    const TypeTreeNode& NodeAt(size_t i) const { return m_Nodes[i]; }

    dynamic_array<TypeTreeNode>& Nodes() { return m_Nodes; }
    const dynamic_array<TypeTreeNode>& Nodes() const { return m_Nodes; }
    dynamic_array<char>& StringBuffer() { return m_StringBuffer; }
    const dynamic_array<char>& StringBuffer() const { return m_StringBuffer; }
    dynamic_array<SInt32>& ByteOffsets() { return m_ByteOffsets; }
    const dynamic_array<SInt32>& ByteOffsets() const { return m_ByteOffsets; }

private:
    void InitRoot();

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<SInt32> m_ByteOffsets;
};

// {tree, node position}; an iterator with a null tree is empty.
class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, size_t position) : m_Tree(tree), m_Position(position) {}

    bool IsNull() const { return m_Tree == nullptr; }
    const TypeTree* Tree() const { return m_Tree; }
    size_t Position() const { return m_Position; }

    // Inline: the converting read asks these for every field it reads.
    const TypeTreeNode& Node() const
    {
        assert(m_Tree != nullptr);
        return m_Tree->NodeAt(m_Position);
    }
    const char* Name() const;
    const char* Type() const;
    TypeTreeIterator FirstChild() const
    {
        assert(m_Tree != nullptr);
        const size_t next = m_Position + 1;
        if (next < m_Tree->NodeCount() && m_Tree->NodeAt(next).m_Level == Node().m_Level + 1)
            return TypeTreeIterator(m_Tree, next);
        return TypeTreeIterator();
    }
    TypeTreeIterator NextSibling() const;
    TypeTreeIterator Father() const;
    TypeTreeIterator LastSibling() const;
    SInt32 ByteOffset() const;

    bool operator==(const TypeTreeIterator& o) const { return m_Tree == o.m_Tree && m_Position == o.m_Position; }
    bool operator!=(const TypeTreeIterator& o) const { return !(*this == o); }

private:
    const TypeTree* m_Tree = nullptr;
    size_t m_Position = 0;
};

// Length of the first dot-separated segment of a path.
size_t PathSegmentLength(const char* path);
// The node below `it` named by a dotted path of field names; empty when none matches.
TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& it, const char* path);
// Byte size, 16-bit version, names, type names and the align bit, recursively over the children.
bool TypeTreesEqual(const TypeTreeIterator& a, const TypeTreeIterator& b);
// Null equals only null; two common-string pointers are equal only when identical; else bytewise.
// Inline: the converting read compares a name for every field it reads.
inline bool TypeTreeStringEquals(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    // Names and type names are short and mostly differ within a few bytes, where a byte loop
    // beats a call; two distinct common strings never hold the same text.
    size_t i = 0;
    while (a[i] == b[i] && a[i] != 0)
        ++i;
    return a[i] == b[i] && !(IsCommonString(a) && IsCommonString(b));
}
