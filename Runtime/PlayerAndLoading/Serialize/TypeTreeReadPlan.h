#pragma once
// What the converting read asks of a stored tree for every value, worked out once per tree: each
// node's name and type text, its first child and next sibling, whether its data is a plain run of
// bytes, and the least number of stream bytes one value of it takes. A file builds one per stored
// type and hands it to every read of that type. The converting read then steps through the plan's
// entries alone, without the tree's nodes or string table.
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

    // TypeTreeStringEquals with the stored side's common-string test worked out once.
    // Inlined: the converting read makes one or two of these per field.
    [[gnu::always_inline]] static bool TextEquals(const char* stored, bool storedIsCommon, const char* text)
    {
        if (stored == text)
            return true;
        if (stored == nullptr || text == nullptr)
            return false;
        size_t i = 0;
        while (stored[i] == text[i] && stored[i] != 0)
            ++i;
        return stored[i] == text[i] && !(storedIsCommon && IsCommonString(text));
    }

    // One node's answers; Entries() lists them by node position.
    struct Entry
    {
        const char* name;
        const char* type;
        UInt32 nextSibling;
        UInt32 firstChild;
        UInt32 plainArrayElement;
        SInt32 plainSize;
        SInt32 fixedSkip; // byte size when fixed with nothing aligning below (the node may align itself)
        int64_t minimumStreamSize;
        bool isArray;
        bool countIsPlainInt;
        bool aligns;
        bool nameIsCommon;
        bool typeIsCommon;
        bool nameDiffersFromPrevious; // a previous sibling exists and its name is another text
    };

    explicit TypeTreeReadPlan(const TypeTree& tree);

    const TypeTree* Tree() const { return m_Tree; }
    size_t NodeCount() const { return m_Nodes.size(); }
    const Entry* Entries() const { return m_Nodes.data(); }
    // Whether the plan describes the node's tree (iterators of other trees are read without it).
    bool Describes(const TypeTreeIterator& it) const { return it.Tree() == m_Tree && it.Position() < m_Nodes.size(); }

    const char* Name(size_t position) const { return m_Nodes[position].name; }
    const char* Type(size_t position) const { return m_Nodes[position].type; }
    UInt32 NextSibling(size_t position) const { return m_Nodes[position].nextSibling; }
    UInt32 FirstChild(size_t position) const { return m_Nodes[position].firstChild; }
    bool IsArray(size_t position) const { return m_Nodes[position].isArray; }
    // An array's element (its second child) when the first is a plain 4-byte "size" and the
    // element a plain run of bytes: such arrays can be read in one piece. kNone otherwise.
    UInt32 PlainArrayElement(size_t position) const { return m_Nodes[position].plainArrayElement; }
    // Whether an array's first child is a plain 4-byte "size" of type "int", as the count is
    // asked for.
    bool CountIsPlainInt(size_t position) const { return m_Nodes[position].countIsPlainInt; }
    // Whether a stored name or type text is requested text, as TypeTreeStringEquals answers.
    bool NameEquals(size_t position, const char* text) const
    {
        const Entry& entry = m_Nodes[position];
        return TextEquals(entry.name, entry.nameIsCommon, text);
    }
    bool TypeEquals(size_t position, const char* text) const
    {
        const Entry& entry = m_Nodes[position];
        return TextEquals(entry.type, entry.typeIsCommon, text);
    }
    // Bytes of one value when the node is a plain run of bytes (fixed size, no alignment at or
    // below it); -1 otherwise.
    SInt32 PlainSize(size_t position) const { return m_Nodes[position].plainSize; }
    int64_t MinimumStreamSize(size_t position) const { return m_Nodes[position].minimumStreamSize; }
    // Byte size when fixed with nothing aligning below (the node may still align itself); -1
    // otherwise.
    SInt32 FixedSkip(size_t position) const { return m_Nodes[position].fixedSkip; }
    // Whether the stream is aligned to 4 bytes after the node's data.
    bool Aligns(size_t position) const { return m_Nodes[position].aligns; }

private:
    const TypeTree* m_Tree;
    dynamic_array<Entry> m_Nodes;
};
