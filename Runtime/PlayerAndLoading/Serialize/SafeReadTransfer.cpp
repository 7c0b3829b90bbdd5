/*
 * Reads an object by its stored type tree, so fields may have been added, removed, reordered,
 * renamed or retyped since it was written. SetupReadObject sets the root; each BeginField then
 * finds a child of the current node by name, works out where its bytes start and pushes an entry,
 * which EndField closes. Arrays keep a second stack that counts the elements opened so far.
 * Positions come from skipping over stored siblings, either with the facts precomputed in a read
 * plan or, without one, by walking the tree. Both ways must arrive at the same positions.
 */
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"

#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
constexpr UInt32 kAlignFlag = kAlignBytesFlag;
constexpr UInt32 kChildAlignFlag = kAnyChildUsesAlignBytesFlag;

bool NamesEqual(const char* a, const char* b)
{
    return TypeTreeStringEquals(a, b);
}

bool SetHolds(const FieldRenameRegistry::OldNames* names, const char* name)
{
    // A null set or a null name holds nothing, so callers can pass a failed lookup straight in.
    return names && name && names->find(name) != names->end();
}

// A node whose data is not a plain run of byteSize bytes: variable, aligned, or aligning below.
bool IsVariableOrAligned(const TypeTreeNode& node)
{
    return node.m_ByteSize < 0 || (node.m_MetaFlag & (kAlignFlag | kChildAlignFlag)) != 0;
}

void ReverseBytes(void* data, size_t size)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    std::reverse(bytes, bytes + size);
}
} // namespace

SafeReadTransfer::SafeReadTransfer()
    : m_Flags(0), m_MemLabel(kMemBaseObject), m_ObjectPosition(0), m_ObjectSize(0),
      m_CurrentStackInfo(nullptr), m_CurrentArrayPosition(nullptr), m_DidReadLastField(false),
      m_ExtraRenames(nullptr), m_ElementWalkCount(0), m_Plan(nullptr), m_PlanEntries(nullptr)
{
}

void SafeReadTransfer::SetupReadObject(CacheReaderBase& cacher, const TypeTreeIterator& storedRoot,
                                       size_t objectPosition, size_t objectSize, UInt32 transferFlags,
                                       MemLabelIdentifier label, const TypeTreeReadPlan* plan)
{
    // Every node the read reaches lies in the stored root's tree, so one check covers them all.
    m_Plan = plan && !storedRoot.IsNull() && plan->Describes(storedRoot) &&
                     plan->NodeCount() == storedRoot.Tree()->NodeCount()
                 ? plan
                 : nullptr;
    // Some paths test m_Plan and others m_PlanEntries, so the two are set together.
    m_PlanEntries = m_Plan ? m_Plan->Entries() : nullptr;
    m_Flags = transferFlags;
    m_MemLabel = label;
    m_OldBaseType = storedRoot;
    m_ObjectPosition = static_cast<int64_t>(objectPosition);
    m_ObjectSize = static_cast<int64_t>(objectSize);
    m_PositionStack.clear();
    m_ArrayPositionStack.clear();
    m_CurrentStackInfo = nullptr;
    m_CurrentArrayPosition = nullptr;
    m_DidReadLastField = false;
    m_ExtraRenames = nullptr;
    m_ElementWalkCount = 0;
    m_Cache.InitRead(cacher, objectPosition, objectSize);
}

[[gnu::always_inline]] inline void SafeReadTransfer::PushEntry(const TypeTreeIterator& node, const char* typeName, int64_t position)
{
    // An end of -1 means that it is not known yet; BeginArray may fill it in once it has the
    // count.
    int64_t end = -1;
    if (m_PlanEntries)
    {
        // A fixed-size node ends where skipping it would.
        const TypeTreeReadPlan::Entry& planned = m_PlanEntries[node.Position()];
        if (planned.fixedSkip >= 0)
        {
            end = position + planned.fixedSkip;
            // Rounds up to a multiple of 4: position 8 with a fixed skip of 5 gives 13, which
            // becomes 16, while 16 would stay 16.
            if (planned.aligns)
                end = (end + 3) & ~static_cast<int64_t>(3);
        }
    }
    // The version starts at 1 until SetVersion changes it, and the child search starts at the
    // first child, whose bytes begin where the node's own do.
    m_PositionStack.push_back(PositionEntry{node, typeName, position, 1, position,
                                            FirstChildOf(static_cast<UInt32>(node.Position())), end, -1});
    m_CurrentStackInfo = &m_PositionStack.back();
}

// On kFieldAbsent nothing has been pushed and EndField must not be called. Every other result
// leaves the field as the current entry, even kFieldNeedsConvert without a converter, and needs
// its EndField.
int SafeReadTransfer::BeginField(const char* name, const char* typeName, TypeConverterFunction* converter,
                                 bool acceptAnyType)
{
    // Cleared up front, so that no return path leaves the caller with a stale converter.
    if (converter)
        *converter = nullptr;
    m_DidReadLastField = false;

    // No current entry means this is the object's root. A differing name is reported, the read
    // goes on with the stored root, and its type is not compared.
    if (m_CurrentStackInfo == nullptr)
    {
        if (!NamesEqual(name, m_OldBaseType.Name()))
            ErrorString("name != m_OldBaseType.Name ()");
        PushEntry(m_OldBaseType, typeName, m_ObjectPosition);
        return kFieldMatches;
    }

    PositionEntry& parent = *m_CurrentStackInfo;

    // Fields asked for in stored order are found here without rescanning.
    UInt32 match = kNoNode;
    // This is where the child matched last starts, not where it ends, because the search below
    // begins at that child again.
    int64_t position = parent.nextChildPosition;
    if (const TypeTreeReadPlan::Entry* nodes = m_PlanEntries)
    {
        // The field read last (where the search starts) has its end known once it was read.
        const int64_t readEnd = parent.nextChildEnd;
        // In stored order the field asked for is the next one: when its name is another text than
        // the field read last, that one cannot match and the search would step past it.
        const UInt32 next = readEnd >= 0 && parent.nextChild != kNoNode ? nodes[parent.nextChild].nextSibling : kNoNode;
        // With children a, b and c, once a has been read up to position 20, asking for b matches
        // here at 20 without looking at a again.
        if (next != kNoNode && nodes[next].nameDiffersFromPrevious &&
            TypeTreeReadPlan::TextEquals(nodes[next].name, nodes[next].nameIsCommon, name))
        {
            match = next;
            position = readEnd;
        }
        // Starting at the last match rather than behind it lets the same name be found again.
        // Array elements depend on this: each of them is the same stored node, asked for
        // repeatedly.
        for (UInt32 it = match == kNoNode ? parent.nextChild : kNoNode; it != kNoNode; it = nodes[it].nextSibling)
        {
            const TypeTreeReadPlan::Entry& node = nodes[it];
            if (TypeTreeReadPlan::TextEquals(node.name, node.nameIsCommon, name))
            {
                match = it;
                break;
            }
            // The known end spares skipping the field just read, which for a variable-size one
            // would mean reading its counts again.
            if (readEnd >= 0 && it == parent.nextChild)
                position = readEnd;
            else
                position = node.plainSize >= 0 ? position + node.plainSize : SkipPlannedNode(it, position);
        }
    }
    else
    {
        for (UInt32 it = parent.nextChild; it != kNoNode; it = NextOf(it))
        {
            if (NodeNameEquals(it, name))
            {
                match = it;
                break;
            }
            position = SkipStoredChild(it, position);
        }
    }

    const UInt32 parentPosition = static_cast<UInt32>(parent.node.Position());
    // The forward search found nothing, so the field was asked for out of stored order, was
    // renamed or is not stored. The second search covers all children from the parent's start.
    if (match == kNoNode)
    {
        // Old names are looked up under the type name the parent was requested with, not the
        // stored one; SetCurrentTypeName can change that key.
        const FieldRenameRegistry::OldNames* extra =
            m_ExtraRenames ? m_ExtraRenames->FindOldNames(parent.typeName, name) : nullptr;
        const FieldRenameRegistry::OldNames* global =
            GetFieldRenameRegistry().FindOldNames(parent.typeName, name);
        position = parent.position;
        for (UInt32 it = FirstChildOf(parentPosition); it != kNoNode; it = NextOf(it))
        {
            if (NodeNameEquals(it, name))
            {
                match = it;
                break;
            }
            // The first child in stored order that carries the name or one of its old names wins.
            const char* storedName = NodeName(NodeAt(it));
            if (SetHolds(extra, storedName) || SetHolds(global, storedName))
            {
                match = it;
                break;
            }
            position = SkipStoredChild(it, position);
        }
        if (match == kNoNode)
            return kFieldAbsent;
    }

    // Saved on the parent before PushEntry makes the child current. The position is kept without
    // the element offset added below, so for an array it remains the start of element 0.
    parent.nextChild = match;
    parent.nextChildPosition = position;
    parent.nextChildEnd = -1;

    // The element of an array: its data lies count-many element sizes on. A parent with a child
    // has it right after itself, so any child but that one is the element.
    const bool parentIsArray =
        m_PlanEntries ? m_PlanEntries[parentPosition].isArray : parent.node.Node().m_IsArray != 0;
    // The count field has to be excluded: BeginArray opens it before pushing its own array entry,
    // so m_CurrentArrayPosition may still belong to an enclosing array, whose index would advance
    // by mistake.
    if (parentIsArray && m_CurrentArrayPosition && match != parentPosition + 1)
    {
        ArrayEntry& array = *m_CurrentArrayPosition;
        const SInt32 index = array.currentIndex;
        const TypeTreeNode& element = NodeAt(match).Node();
        // Elements that vary in size or are padded have no common stride, so the position is found
        // by skipping the elements before this one.
        if (m_PlanEntries ? m_PlanEntries[match].plainSize < 0 : IsVariableOrAligned(element))
        {
            const TypeTreeIterator matchNode = NodeAt(match);
            int64_t walked = position;
            SInt32 walkedIndex = 0;
            // Resumes from the element located last: with index 2 cached, opening index 3 skips
            // one element instead of three. Without this, reading an array in order would take
            // quadratic time.
            if (array.cachedIndex <= index)
            {
                walked = array.cachedPosition;
                walkedIndex = array.cachedIndex;
            }
            for (; walkedIndex < index; ++walkedIndex)
            {
                walked = SkipNode(matchNode, walked);
                ++m_ElementWalkCount;
            }
            array.cachedIndex = index;
            array.cachedPosition = walked;
            position = walked;
        }
        else
            position += static_cast<int64_t>(index) * element.m_ByteSize;
        array.currentIndex++;
    }

    PushEntry(NodeAt(match), typeName, position);

    if (!acceptAnyType && !NodeTypeEquals(match, typeName))
    {
        // Callers have to test the converter for null before using it, as BeginArray does.
        if (converter)
            *converter = FindTypeConverter(NodeType(NodeAt(match)), typeName);
        return kFieldNeedsConvert;
    }
    // The fast path is reported only for a matching type of fixed size with no alignment on the
    // node or below it.
    const bool plain =
        m_PlanEntries ? m_PlanEntries[match].plainSize >= 0 : !IsVariableOrAligned(NodeAt(match).Node());
    return plain ? kFieldFastPath : kFieldMatches;
}

// Returns false only when the field is absent; a stored type other than typeName is still opened
// as an array. After true the caller owes an EndArray.
bool SafeReadTransfer::BeginArray(const char* name, const char* typeName, SInt32& count)
{
    if (BeginField(name, typeName, nullptr, false) == kFieldAbsent)
        return false;

    const UInt32 arrayNode = static_cast<UInt32>(CurrentNode().Position());
    if (m_Plan && m_Plan->CountIsPlainInt(arrayNode))
    {
        // What opening the "size" field, reading it and closing it would do, without the field:
        // the array's entry already starts its search at that field.
        const int64_t countPosition = CurrentPosition();
        const SInt32 storedCount = ReadStoredInt32(countPosition);
        m_DidReadLastField = true;
        const UInt32 element = m_Plan->NextSibling(m_Plan->FirstChild(arrayNode));
        // A count that fails the check reads as an empty array.
        count = CheckStoredCount(storedCount, element == kNoNode ? TypeTreeIterator() : NodeAt(element),
                                 countPosition + 4)
                    ? storedCount
                    : 0;
        // Where skipping the array would end: past the count and, for plain elements, all of them.
        const SInt32 plain = element == kNoNode ? -1 : m_Plan->PlainSize(element);
        // A fixed-size array already got its end from PushEntry. With variable elements the end
        // stays unknown, unless there are no elements at all.
        if (m_Plan->IsArray(arrayNode) && m_Plan->FixedSkip(arrayNode) < 0 && (count == 0 || plain >= 0))
        {
            // With the count at 100 and five 3-byte elements the end is 104 + 15 = 119, or 120
            // when the array aligns. For an empty array plain may be -1, so it must not enter the
            // sum.
            int64_t end = countPosition + 4 + static_cast<int64_t>(count) * (count > 0 ? plain : 0);
            if (m_Plan->Aligns(arrayNode))
                end = (end + 3) & ~static_cast<int64_t>(3);
            m_CurrentStackInfo->end = end;
        }
        // The cached index starts at the largest SInt32, so for the first element looked up the
        // cache does not apply and the walk starts at element 0.
        m_ArrayPositionStack.push_back(ArrayEntry{0, -1, 0x7FFFFFFF});
        m_CurrentArrayPosition = &m_ArrayPositionStack.back();
        return true;
    }

    TypeConverterFunction converter = nullptr;
    int sizeResult = BeginField("size", "int", &converter, false);
    if (sizeResult != kFieldAbsent)
    {
        bool stored = false;
        SInt32 storedCount = count;
        // Positive results mean that the stored type matches, so the value can be read as it is;
        // otherwise only a converter can supply the count.
        if (sizeResult > 0)
        {
            ReadCurrentValue(&storedCount, sizeof(storedCount));
            stored = true;
        }
        else if (converter)
        {
            converter(&storedCount, *this);
            stored = true;
        }
        // Taken before EndField, while the size field is still current. The max keeps a variable
        // size of -1 from moving the position backwards.
        int64_t dataPosition = CurrentPosition() + std::max<SInt32>(CurrentNode().Node().m_ByteSize, 0);
        EndField();
        // If no count could be read, count keeps the value the caller passed in.
        if (stored)
        {
            // The element is the array node's second child; an array without one is corrupt.
            TypeTreeIterator first = CurrentNode().FirstChild();
            TypeTreeIterator element = first.IsNull() ? TypeTreeIterator() : NextNode(first);
            count = CheckStoredCount(storedCount, element, dataPosition) ? storedCount : 0;
        }
    }

    m_ArrayPositionStack.push_back(ArrayEntry{0, -1, 0x7FFFFFFF});
    m_CurrentArrayPosition = &m_ArrayPositionStack.back();
    return true;
}

// Restores the enclosing array, so that its next element continues at its own index, then closes
// the field that BeginArray opened.
void SafeReadTransfer::EndArray()
{
    assert(!m_ArrayPositionStack.empty());
    m_ArrayPositionStack.pop_back();
    m_CurrentArrayPosition = m_ArrayPositionStack.empty() ? nullptr : &m_ArrayPositionStack.back();
    EndField();
}

void SafeReadTransfer::SetVersion(int version)
{
    assert(m_CurrentStackInfo);
    m_CurrentStackInfo->version = version;
}

// Compares with the version given to SetVersion for this same field, so that call must come first.
// After SetVersion(3) on data stored as version 2 this is false, while IsOldVersion(2) and
// IsVersionAtMost(2) are true.
bool SafeReadTransfer::IsCurrentVersion() const
{
    return m_CurrentStackInfo->node.Node().m_Version == m_CurrentStackInfo->version;
}

bool SafeReadTransfer::IsOldVersion(int version) const
{
    return m_CurrentStackInfo->node.Node().m_Version == version;
}

bool SafeReadTransfer::IsVersionAtMost(int version) const
{
    return m_CurrentStackInfo->node.Node().m_Version <= version;
}

void SafeReadTransfer::TransferTypeless(UInt32* byteSize, const char* name, TransferMetaFlags)
{
    SInt32 stored = 0;
    // The array is opened and closed only to obtain its count; the bytes are left for
    // TransferTypelessData.
    if (BeginArray(name, CommonString::gLiteral_TypelessData, stored))
        EndArray();
    else
        stored = 0;
    *byteSize = static_cast<UInt32>(stored);
}

void SafeReadTransfer::TransferTypelessData(UInt32 byteSize, void* destination, TransferMetaFlags)
{
    // Sets no position of its own: the bytes come from where the cache stands, so no other read
    // may come between TransferTypeless and this call. A null destination reads nothing.
    if (byteSize != 0 && destination != nullptr)
        m_Cache.Read(destination, byteSize);
}

void SafeReadTransfer::TransferPPtr(SInt32& instanceID)
{
    SerializedIdentifier identifier;
    Transfer(identifier.fileID, "m_FileID");
    TypeConverterFunction converter = nullptr;
    const int result = BeginField("m_PathID", CommonString::gLiteral_SInt64, &converter, false);
    if (result != kFieldAbsent)
    {
        if (result > 0)
            ReadCurrentValue(&identifier.pathID, sizeof(identifier.pathID));
        else if (TypeTreeStringEquals(CurrentNode().Type(), CommonString::gLiteral_int))
        {
            // Older files stored 32-bit path IDs.
            SInt32 pathID = 0;
            // Reads exactly the 4 stored bytes; a read of 8 would take in bytes of whatever
            // follows. The assignment extends the sign, so -5 stays -5.
            ReadCurrentValue(&pathID, sizeof(pathID));
            identifier.pathID = pathID;
        }
        else if (converter)
            converter(&identifier.pathID, *this);
        EndField();
    }
    if (NeedsInstanceIDRemapping())
        SerializedIdentifierToInstanceID(identifier, instanceID);
    else
        instanceID = identifier.fileID;
}

// Copies all elements of the current array with a single read. Every false return comes before the
// cache is moved or the destination written, so the caller can still read element by element.
// elementSize must not be 0, as it is used as a divisor.
bool SafeReadTransfer::ReadArrayInOnePiece(void* destination, size_t count, size_t elementSize,
                                           const char* elementType, size_t swapUnit)
{
    const TypeTreeIterator& array = CurrentNode();
    if (m_Plan)
    {
        const UInt32 element = m_Plan->PlainArrayElement(array.Position());
        if (element == kNoNode || static_cast<size_t>(m_Plan->PlainSize(element)) != elementSize ||
            !m_Plan->TypeEquals(element, elementType))
            return false;
    }
    else
    {
        // Only a plain 4-byte count in front guarantees that the elements start exactly 4 bytes
        // into the array.
        TypeTreeIterator size = array.FirstChild();
        if (size.IsNull() || !NamesEqual(NodeName(size), CommonString::gLiteral_size) ||
            size.Node().m_ByteSize != 4 || IsVariableOrAligned(size.Node()))
            return false;
        TypeTreeIterator element = NextNode(size);
        if (element.IsNull() || IsVariableOrAligned(element.Node()) ||
            static_cast<size_t>(element.Node().m_ByteSize) != elementSize ||
            !TypeTreeStringEquals(NodeType(element), elementType))
            return false;
    }
    const int64_t position = CurrentPosition() + 4;
    // Dividing the bytes left, rather than multiplying the count, keeps a huge count from
    // overflowing the comparison.
    if (static_cast<uint64_t>(count) > static_cast<uint64_t>(BytesLeftFrom(position)) / elementSize)
        return false;
    m_Cache.SetPosition(static_cast<size_t>(position));
    m_Cache.Read(destination, count * elementSize);
    // Elements made of several values need a unit smaller than themselves: two 12-byte elements
    // with a unit of 4 are reversed as six separate values, not as two 12-byte runs.
    const size_t unit = swapUnit != 0 ? swapUnit : elementSize;
    if (ConvertEndianess() && unit > 1)
    {
        uint8_t* bytes = static_cast<uint8_t*>(destination);
        for (size_t i = 0; i < count * elementSize / unit; ++i)
            ReverseBytes(bytes + i * unit, unit);
    }
    return true;
}

void SafeReadTransfer::SetCurrentTypeName(const char* text)
{
    assert(m_CurrentStackInfo);
    m_CurrentStackInfo->typeName = text;
}

bool SafeReadTransfer::CurrentNodeIsPlainWalked(const char* typeName, SInt32 byteSize) const
{
    const TypeTreeIterator& node = CurrentNode();
    const TypeTreeNode& stored = node.Node();
    return stored.m_ByteSize == byteSize && (stored.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0 &&
           TypeTreeStringEquals(node.Type(), typeName);
}

void SafeReadTransfer::ReadCurrentValue(void* destination, size_t size)
{
    ReadCurrentBytes(destination, size);
    // Reverses the whole size at once, so the destination must be one single value and not a
    // record of several.
    if (ConvertEndianess())
        ReverseBytes(destination, size);
}

int64_t SafeReadTransfer::WalkMinimumStreamSize(const TypeTreeIterator& node) const
{
    const TypeTreeNode& record = node.Node();
    int64_t size = 0;
    // The byte size is usable only if nothing below the node aligns; otherwise the children are
    // added up.
    if (record.m_ByteSize >= 0 && (record.m_MetaFlag & kChildAlignFlag) == 0)
        size = record.m_ByteSize;
    else if (record.m_IsArray)
        size = 4;
    else
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = NextNode(child))
            size += MinimumStreamSize(child);
    }
    // Never below 1, which makes the result usable as a divisor.
    return std::max<int64_t>(size, 1);
}

// Returns the position just after the node, its own padding included. Only array counts are read
// from the data; everything else follows from the plan.
int64_t SafeReadTransfer::SkipPlannedNode(UInt32 node, int64_t position)
{
    const SInt32 fixed = m_Plan->FixedSkip(node);
    if (fixed >= 0)
        position += fixed;
    else if (m_Plan->IsArray(node))
    {
        SInt32 count = ReadStoredInt32(position);
        position += 4;
        const UInt32 first = m_Plan->FirstChild(node);
        const UInt32 element = first == kNoNode ? kNoNode : m_Plan->NextSibling(first);
        // A count that fails the check is treated as 0, so a corrupt value cannot drive the loop
        // below.
        if (!CheckStoredCount(count, element == kNoNode ? TypeTreeIterator() : NodeAt(element), position))
            count = 0;
        if (count > 0)
        {
            const SInt32 plain = m_Plan->PlainSize(element);
            // A thousand plain 4-byte elements are passed by adding 4000; other elements are
            // visited one by one, since each may hold its own counts or padding.
            if (plain >= 0)
                position += static_cast<int64_t>(count) * plain;
            else
            {
                for (SInt32 i = 0; i < count; ++i)
                    position = SkipPlannedNode(element, position);
            }
        }
    }
    else
    {
        for (UInt32 child = m_Plan->FirstChild(node); child != kNoNode; child = m_Plan->NextSibling(child))
            position = SkipPlannedNode(child, position);
    }
    // Applied after the contents in all three cases, because the padding depends on the position
    // actually reached.
    if (m_Plan->Aligns(node))
        position = (position + 3) & ~static_cast<int64_t>(3);
    return position;
}

// The tree-walking counterpart of SkipPlannedNode; a change to the skipping rules has to be made
// in both.
int64_t SafeReadTransfer::SkipNode(const TypeTreeIterator& node, int64_t position)
{
    if (m_Plan)
        return SkipPlannedNode(static_cast<UInt32>(node.Position()), position);
    const TypeTreeNode& record = node.Node();
    // Negative sizes other than -1 come only from broken trees: treat them as variable too.
    if (record.m_ByteSize >= 0 && (record.m_MetaFlag & kChildAlignFlag) == 0)
        position += record.m_ByteSize;
    else if (record.m_IsArray)
    {
        SInt32 count = ReadStoredInt32(position);
        position += 4;
        TypeTreeIterator first = node.FirstChild();
        TypeTreeIterator element = first.IsNull() ? TypeTreeIterator() : NextNode(first);
        if (!CheckStoredCount(count, element, position))
            count = 0;
        if (count > 0)
        {
            const TypeTreeNode& elementRecord = element.Node();
            // Here the element's own align flag matters too: aligned 3-byte elements that start at
            // a multiple of 4 take up 4 bytes each, so multiplying by 3 would fall short.
            if (!IsVariableOrAligned(elementRecord))
                position += static_cast<int64_t>(count) * elementRecord.m_ByteSize;
            else
            {
                for (SInt32 i = 0; i < count; ++i)
                    position = SkipNode(element, position);
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = NextNode(child))
            position = SkipNode(child, position);
    }
    if (record.m_MetaFlag & kAlignFlag)
        position = (position + 3) & ~static_cast<int64_t>(3);
    return position;
}
