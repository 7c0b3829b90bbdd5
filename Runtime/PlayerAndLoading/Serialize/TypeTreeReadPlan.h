#pragma once
// What the converting read asks of a stored tree for every value, worked out once per tree: each
// node's name and type text, its first child and next sibling, whether its data is a plain run of
// bytes, and the least number of stream bytes one value of it takes. A file builds one per stored
// type and hands it to every read of that type.
//
// The plan describes the tree as it was when built; the owner keeps the tree unchanged while the
// plan is in use (stored trees are not changed once read).

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <cstdint>

class TypeTreeReadPlan
{
public:
    static constexpr UInt32 kNone = 0xFFFFFFFFu;

    explicit TypeTreeReadPlan(const TypeTree& tree);

    const TypeTree* Tree() const { return m_Tree; }
    size_t NodeCount() const { return m_Nodes.size(); }
    // Whether the plan describes the node's tree (iterators of other trees are read without it).
    bool Describes(const TypeTreeIterator& it) const { return it.Tree() == m_Tree && it.Position() < m_Nodes.size(); }

    const char* Name(size_t position) const { return m_Nodes[position].name; }
    const char* Type(size_t position) const { return m_Nodes[position].type; }
    UInt32 NextSibling(size_t position) const { return m_Nodes[position].nextSibling; }
    // Bytes of one value when the node is a plain run of bytes (fixed size, no alignment at or
    // below it); -1 otherwise.
    SInt32 PlainSize(size_t position) const { return m_Nodes[position].plainSize; }
    int64_t MinimumStreamSize(size_t position) const { return m_Nodes[position].minimumStreamSize; }

private:
    struct Entry
    {
        const char* name;
        const char* type;
        UInt32 nextSibling;
        SInt32 plainSize;
        SInt32 fixedSkip; // byte size when fixed with nothing aligning below (the node may align itself)
        int64_t minimumStreamSize;
    };

    const TypeTree* m_Tree;
    dynamic_array<Entry> m_Nodes;
};
