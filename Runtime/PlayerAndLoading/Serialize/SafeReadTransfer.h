#pragma once
// The converting read: reads an object stored with another layout of its class (fields added,
// removed, reordered, renamed or retyped) by walking the stored type tree. The class's transfer asks
// for each field by name and type name; the backend finds the field in the stored tree, computes
// where its bytes lie and reads them, converts them, or reports the field absent so that the class
// keeps its default.
//
// Stored counts come from outside data: a count that cannot fit in the bytes left in the object is
// reported as corruption once and read as an empty array.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlayerAndLoading/Serialize/CachedReader.h"
#include "Runtime/PlayerAndLoading/Serialize/Internal/StableStack.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeConverters.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeReadPlan.h"

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <utility>

class FieldRenameRegistry;

class SafeReadTransfer
{
public:
    // BeginField results.
    enum FieldResult : int
    {
        kFieldAbsent = 0,       // nothing opened; do not call EndField
        kFieldMatches = 1,      // open, asked type; read it by its children
        kFieldFastPath = 2,     // open, asked type, fixed size without alignment: one piece
        kFieldNeedsConvert = -1 // open, stored with another type; the converter may be null
    };

    SafeReadTransfer();

    // Sets up the read of one object: the stored root, the object's byte range in the cacher. A plan
    // of the stored root's tree saves working out the tree's links and names for every value; a plan
    // of another tree is not used.
    void SetupReadObject(CacheReaderBase& cacher, const TypeTreeIterator& storedRoot, size_t objectPosition,
                         size_t objectSize, UInt32 transferFlags, MemLabelIdentifier label = kMemBaseObject,
                         const TypeTreeReadPlan* plan = nullptr);
    // Returns the position the reader reached, after checking it against the range.
    size_t EndReadObject() { return m_Cache.End(); }

    int BeginField(const char* name, const char* typeName, TypeConverterFunction* converter,
                   bool acceptAnyType);
    void EndField()
    {
        assert(!m_PositionStack.empty());
        const int64_t end = m_PlanEntries ? KnownEndOf(*m_CurrentStackInfo) : -1;
        m_PositionStack.pop_back();
        m_CurrentStackInfo = m_PositionStack.empty() ? nullptr : &m_PositionStack.back();
        // The next field's search starts past this one without skipping it again (array elements
        // are located by their index instead).
        if (m_PlanEntries && m_CurrentStackInfo && !m_PlanEntries[m_CurrentStackInfo->node.Position()].isArray)
            m_CurrentStackInfo->nextChildEnd = end;
        m_DidReadLastField = true;
    }
    // False when the field is absent (nothing opened); else count is read from the stored "size".
    bool BeginArray(const char* name, const char* typeName, SInt32& count);
    void EndArray();

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool IsVersionAtMost(int version) const;

    // The raw-bytes array: its stored count (0 when absent), then its bytes just after the count.
    void TransferTypeless(UInt32* byteSize, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(UInt32 byteSize, void* destination,
                              TransferMetaFlags metaFlags = kNoTransferFlags);

    // The class-facing transfer (see SerializeTraits.h): one value by name, by the read protocol:
    // absent keeps the default, a match reads, another stored type converts when it can.
    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                TransferMetaFlags = kNoTransferFlags)
    {
        TypeConverterFunction converter = nullptr;
        const int result = BeginField(name, typeName, &converter, !SerializeTraits<T>::kIsBasicType);
        if (result == kFieldAbsent)
            return;
        if (result > 0)
            SerializeTraits<T>::Transfer(data, *this);
        else if (converter)
            converter(&data, *this);
        EndField();
    }
    // A leaf value at the current field's position.
    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any stored byte is a valid bool: loading a byte other than 0 or 1 as bool is not.
            UInt8 byte = 0;
            ReadCurrentBytes(&byte, 1);
            data = byte != 0;
        }
        else
            ReadCurrentValue(&data, sizeof(T));
    }
    template <class Sequence> void TransferSTLStyleArray(Sequence& data, TransferMetaFlags = kNoTransferFlags)
    {
        using Element = typename Sequence::value_type;
        SInt32 count = static_cast<SInt32>(data.size());
        if (!BeginArray(CommonString::gLiteral_Array, CommonString::gLiteral_Array, count))
            return;
        if (count < 0 || !SerializeResizeSequence(data, static_cast<size_t>(count)))
            SerializeResizeSequence(data, 0);
        if constexpr (IsBlockCopyableSequence<Sequence>())
        {
            if (data.size() != 0 && ReadArrayInOnePiece(data.data(), data.size(), sizeof(Element),
                                                        SerializeTraits<Element>::GetTypeString()))
            {
                EndArray();
                return;
            }
        }
        else if constexpr (kIsPlainFloatRecord<Element> && requires(Sequence& s) { s.data(); })
        {
            // Records of floats stored as their type, whole and unaligned, as one record alone is.
            if (data.size() != 0 && ReadArrayInOnePiece(static_cast<void*>(data.data()), data.size(), sizeof(Element),
                                                        SerializeTraits<Element>::GetTypeString(), sizeof(float)))
            {
                EndArray();
                return;
            }
        }
        for (size_t i = 0; i < data.size(); ++i)
        {
            if constexpr (std::is_same_v<Element, bool>)
            {
                bool value = data[i];
                Transfer(value, CommonString::gLiteral_data);
                data[i] = value;
            }
            else
                Transfer(data[i], CommonString::gLiteral_data);
        }
        EndArray();
    }
    // Maps: an "Array" of "pair" elements; the map keeps what it read.
    template <class Map> void TransferSTLStyleMap(Map& data, TransferMetaFlags = kNoTransferFlags)
    {
        SInt32 count = static_cast<SInt32>(data.size());
        if (!BeginArray(CommonString::gLiteral_Array, CommonString::gLiteral_Array, count))
            return;
        data.clear();
        for (SInt32 i = 0; i < count; ++i)
        {
            std::pair<typename Map::key_type, typename Map::mapped_type> element{};
            Transfer(element, CommonString::gLiteral_data);
            data.insert(std::move(element));
        }
        EndArray();
    }
    // "m_FileID" and "m_PathID" (64-bit, or 32-bit in older data), mapped to the instance ID when
    // the data comes from a file (transfer flag 0x1); else the file ID is the instance ID.
    void TransferPPtr(SInt32& instanceID);
    // Nothing: positions come from the stored tree.
    void Align() {}

    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }

    // Renames of the current field's children are looked up under this class name from now on.
    void SetCurrentTypeName(const char* text);
    bool DidReadLastField() const { return m_DidReadLastField; }
    // A second rename registry consulted before the global one (none by default).
    void SetExtraRenames(const FieldRenameRegistry* renames) { m_ExtraRenames = renames; }

    // Reads size bytes at the current field's stored position, byte-reversed when the data is in the
    // other byte order (values of one width only). Used by converters and basic values.
    void ReadCurrentValue(void* destination, size_t size);
    // Reads size bytes at the current field's position as they are (a fixed-size field in one piece).
    void ReadCurrentBytes(void* destination, size_t size)
    {
        // Positions computed from a broken object may lie past the range; the reader reports those.
        const int64_t position = CurrentPosition();
        m_Cache.SetPosition(static_cast<size_t>(position > 0 ? position : 0));
        m_Cache.Read(destination, size);
    }
    // The current field's stored node and stream position.
    const TypeTreeIterator& CurrentNode() const
    {
        assert(m_CurrentStackInfo);
        return m_CurrentStackInfo->node;
    }
    // The current field's stored type name (as CurrentNode().Type(), without its lookup).
    const char* CurrentNodeType() const { return NodeType(CurrentNode()); }
    int64_t CurrentPosition() const
    {
        assert(m_CurrentStackInfo);
        return m_CurrentStackInfo->position;
    }
    // Whether the current field is stored as a plain run of byteSize bytes (fixed size, nothing
    // aligned at or below it) of the given type.
    bool CurrentNodeIsPlain(const char* typeName, SInt32 byteSize) const
    {
        if (!m_PlanEntries)
            return CurrentNodeIsPlainWalked(typeName, byteSize);
        const TypeTreeReadPlan::Entry& entry = m_PlanEntries[CurrentNode().Position()];
        return byteSize >= 0 && entry.plainSize == byteSize &&
               TypeTreeReadPlan::TextEquals(entry.type, entry.typeIsCommon, typeName);
    }
    // Stream position just past a node whose data starts at position (through stored counts).
    int64_t SkipNode(const TypeTreeIterator& node, int64_t position);

    UInt32 GetFlags() const { return m_Flags; }
    bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }
    MemLabelIdentifier GetMemoryLabel() const { return m_MemLabel; }
    CachedReader& GetCachedReader() { return m_Cache; }
    size_t GetPositionStackDepth() const { return m_PositionStack.size(); }
    // How many array elements BeginField has walked over to locate an element (tests check the
    // single-pass promise for variable-size elements).
    uint64_t GetElementWalkCount() const { return m_ElementWalkCount; }

private:
    struct PositionEntry
    {
        TypeTreeIterator node;
        const char* typeName;
        int64_t position;
        int version;
        int64_t nextChildPosition;
        UInt32 nextChild; // where the search for the next field starts (kNoNode: no children)
        // With a plan, where the stored data ends when the read has learnt it (-1: not known):
        // this node's, and the child at nextChild's.
        int64_t end;
        int64_t nextChildEnd;
    };
    // The entry's end when known: set when it opened (fixed size) or by its array count, or its
    // last stored child's end when that child was read.
    int64_t KnownEndOf(const PositionEntry& entry) const
    {
        if (entry.end >= 0 || entry.nextChildEnd < 0)
            return entry.end;
        const TypeTreeReadPlan::Entry& node = m_PlanEntries[entry.node.Position()];
        if (node.isArray || m_PlanEntries[entry.nextChild].nextSibling != kNoNode)
            return -1;
        return node.aligns ? (entry.nextChildEnd + 3) & ~static_cast<int64_t>(3) : entry.nextChildEnd;
    }
    struct ArrayEntry
    {
        SInt32 currentIndex;
        int64_t cachedPosition;
        SInt32 cachedIndex;
    };

    SInt32 ReadStoredInt32(int64_t position)
    {
        SInt32 value = 0;
        m_Cache.SetPosition(static_cast<size_t>(position > 0 ? position : 0));
        m_Cache.Read(value);
        return ConvertEndianess() ? static_cast<SInt32>(__builtin_bswap32(static_cast<UInt32>(value))) : value;
    }
    bool CurrentNodeIsPlainWalked(const char* typeName, SInt32 byteSize) const;
    // Arrays of leaf values stored as exactly such values: one read, then swapped per element
    // (per swapUnit bytes of it, when given: records of floats).
    bool ReadArrayInOnePiece(void* destination, size_t count, size_t elementSize, const char* elementType,
                             size_t swapUnit = 0);
    // Bytes of the object's range from position on (0 past it).
    int64_t BytesLeftFrom(int64_t position) const
    {
        const int64_t end = m_ObjectPosition + m_ObjectSize;
        return position < end ? end - position : 0;
    }
    // The least number of stream bytes one value of the node can take (at least 1).
    int64_t MinimumStreamSize(const TypeTreeIterator& node) const
    {
        return m_Plan ? m_Plan->MinimumStreamSize(node.Position()) : WalkMinimumStreamSize(node);
    }
    int64_t WalkMinimumStreamSize(const TypeTreeIterator& node) const;
    // Whether a stored element count fits in the bytes left; reports corruption when it does not.
    bool CheckStoredCount(SInt32 count, const TypeTreeIterator& element, int64_t dataPosition)
    {
        // count > left / least, without the division: no count fits when count * least overflows.
        int64_t needed = 0;
        if (count == 0 || (!element.IsNull() && count > 0 &&
                           !__builtin_mul_overflow(static_cast<int64_t>(count), MinimumStreamSize(element), &needed) &&
                           needed <= BytesLeftFrom(dataPosition)))
            return true;
        m_Cache.ReportOutOfBounds();
        return false;
    }
    [[gnu::always_inline]] void PushEntry(const TypeTreeIterator& node, const char* typeName, int64_t position);
    // SkipNode through the plan's entries alone.
    int64_t SkipPlannedNode(UInt32 node, int64_t position);
    // The stored tree's names and links, through the plan when there is one. Nodes are named by
    // their position in the stored root's tree; kNoNode is none.
    static constexpr UInt32 kNoNode = TypeTreeReadPlan::kNone;
    TypeTreeIterator NodeAt(UInt32 position) const { return TypeTreeIterator(m_OldBaseType.Tree(), position); }
    static UInt32 PositionOf(const TypeTreeIterator& it) { return it.IsNull() ? kNoNode : static_cast<UInt32>(it.Position()); }
    const char* NodeName(const TypeTreeIterator& it) const { return m_Plan ? m_Plan->Name(it.Position()) : it.Name(); }
    const char* NodeType(const TypeTreeIterator& it) const { return m_Plan ? m_Plan->Type(it.Position()) : it.Type(); }
    bool NodeNameEquals(UInt32 position, const char* name) const
    {
        if (!m_PlanEntries)
            return TypeTreeStringEquals(NodeAt(position).Name(), name);
        const TypeTreeReadPlan::Entry& entry = m_PlanEntries[position];
        return TypeTreeReadPlan::TextEquals(entry.name, entry.nameIsCommon, name);
    }
    bool NodeTypeEquals(UInt32 position, const char* type) const
    {
        if (!m_PlanEntries)
            return TypeTreeStringEquals(NodeAt(position).Type(), type);
        const TypeTreeReadPlan::Entry& entry = m_PlanEntries[position];
        return TypeTreeReadPlan::TextEquals(entry.type, entry.typeIsCommon, type);
    }
    UInt32 FirstChildOf(UInt32 position) const
    {
        return m_PlanEntries ? m_PlanEntries[position].firstChild : PositionOf(NodeAt(position).FirstChild());
    }
    UInt32 NextOf(UInt32 position) const
    {
        return m_PlanEntries ? m_PlanEntries[position].nextSibling : PositionOf(NodeAt(position).NextSibling());
    }
    // SkipNode, with plain runs of bytes stepped over here.
    int64_t SkipStoredChild(UInt32 position, int64_t streamPosition)
    {
        const SInt32 plain = m_PlanEntries ? m_PlanEntries[position].plainSize : -1;
        return plain >= 0 ? streamPosition + plain : SkipNode(NodeAt(position), streamPosition);
    }
    TypeTreeIterator NextNode(const TypeTreeIterator& it) const
    {
        if (!m_Plan)
            return it.NextSibling();
        const UInt32 next = m_Plan->NextSibling(it.Position());
        return next == TypeTreeReadPlan::kNone ? TypeTreeIterator() : TypeTreeIterator(it.Tree(), next);
    }

    UInt32 m_Flags;
    MemLabelIdentifier m_MemLabel;
    CachedReader m_Cache;
    int64_t m_ObjectPosition;
    int64_t m_ObjectSize;
    TypeTreeIterator m_OldBaseType;
    PositionEntry* m_CurrentStackInfo;
    ArrayEntry* m_CurrentArrayPosition;
    // Entries are pointed at (the current field, the current array) while deeper ones come and go.
    StableStack<PositionEntry> m_PositionStack;
    StableStack<ArrayEntry> m_ArrayPositionStack;
    bool m_DidReadLastField;
    const FieldRenameRegistry* m_ExtraRenames;
    uint64_t m_ElementWalkCount;
    const TypeTreeReadPlan* m_Plan;
    const TypeTreeReadPlan::Entry* m_PlanEntries; // m_Plan's, or null without a plan
};
