/*
 * Builds a type tree while a class's transfer runs, recording the layout of each field instead of
 * moving its data. BeginField opens a node below the active one and EndField closes it, folding
 * its byte size and alignment flag into the father, so the calls must nest exactly. Sizes,
 * versions and extra flags go to whichever node is open at the time. Arrays and typeless data are
 * put together from the same two calls.
 */
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <cassert>

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, UInt32 transferFlags, const void* objectAddress, size_t objectSize)
    : m_Flags(transferFlags), m_Tree(&tree), m_ObjectAddress(static_cast<const char*>(objectAddress)),
      m_ObjectSize(objectSize)
{
}

void TypeTreeTransfer::SetScriptData(const void* address, size_t size)
{
    m_ScriptDataAddress = static_cast<const char*>(address);
    m_ScriptDataSize = size;
}

void TypeTreeTransfer::BeginField(const char* name, const char* typeName, const void* address, TransferMetaFlags metaFlags)
{
    TypeTreeIterator node;
    UInt32 flags = metaFlags;
    if (m_ActiveFather.IsNull())
        node = m_Tree->Root();
    else
    {
        // A child inherits the father's flags, so a style set before the fields reaches them too.
        // The any-child-aligns flag speaks of the father's own children and must not leak down.
        flags = (flags | m_ActiveFather.Node().m_MetaFlag) & ~UInt32(kAnyChildUsesAlignBytesFlag);
        node = m_Tree->AddChildNode(m_ActiveFather);
    }
    m_Tree->SetTypeName(node, typeName);
    m_Tree->SetName(node, name);

    TypeTreeNode& record = m_Tree->NodeAt(node.Position());
    record.m_MetaFlag = flags;
    record.m_ByteSize = 0;
    // An omitted node uses up no number: with the second of three nodes omitted, the indices are
    // 0, -1, 1.
    if ((flags & kNoIndexMask) != 0 && (m_Flags & kOmitFlaggedIndices) != 0)
        record.m_Index = -1;
    else
        record.m_Index = m_Index++;

    const char* at = static_cast<const char*>(address);
    if (at != nullptr && m_ObjectAddress != nullptr)
    {
        // Compared as integers: the address may belong to another object altogether.
        const uintptr_t a = reinterpret_cast<uintptr_t>(at);
        const uintptr_t object = reinterpret_cast<uintptr_t>(m_ObjectAddress);
        const uintptr_t script = reinterpret_cast<uintptr_t>(m_ScriptDataAddress);
        // A field 16 bytes into the object records 16; one 16 bytes into the script data records
        // 0x80000010. An address in neither range, such as a local's, sets no offset.
        if (a >= object && a < object + m_ObjectSize)
            m_Tree->SetByteOffset(node, SInt32(a - object));
        else if (m_ScriptDataAddress != nullptr && a >= script && a < script + m_ScriptDataSize)
            m_Tree->SetByteOffset(node, SInt32(UInt32(a - script) | 0x80000000u));
    }
    m_ActiveFather = node;
}

void TypeTreeTransfer::EndField()
{
    assert(!m_ActiveFather.IsNull());
    const TypeTreeIterator closed = m_ActiveFather;
    const TypeTreeIterator father = closed.Father();
    m_ActiveFather = father;
    if (father.IsNull())
        return;
    const TypeTreeNode& c = m_Tree->NodeAt(closed.Position());
    TypeTreeNode& f = m_Tree->NodeAt(father.Position());
    // -1 means no fixed size and it sticks: children of 4 and 8 bytes give 12, but a single child
    // at -1 leaves the father at -1.
    if (c.m_ByteSize != -1 && f.m_ByteSize != -1)
        f.m_ByteSize += c.m_ByteSize;
    else
        f.m_ByteSize = -1;
    if ((c.m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
        f.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::BeginArray(const char* name, const char* typeName, const void* countAddress, TransferMetaFlags metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    m_Tree->NodeAt(m_ActiveFather.Position()).m_IsArray = 1;
    BeginField(CommonString::gLiteral_size, CommonString::gLiteral_int, countAddress, kNoTransferFlags);
    SetCurrentByteSize(4);
    EndField();
}

void TypeTreeTransfer::EndArray()
{
    // Replaces the sum of the count and one element before EndField hands the size to the father.
    SetCurrentByteSize(-1);
    EndField();
}

void TypeTreeTransfer::Align()
{
    assert(!m_ActiveFather.IsNull());
    const TypeTreeIterator child = m_ActiveFather.FirstChild();
    if (child.IsNull())
        return;
    // The flag goes on a child that is already closed, so Align has to come after the field it is
    // meant to follow.
    m_Tree->NodeAt(child.LastSibling().Position()).m_MetaFlag |= kAlignBytesFlag;
    m_Tree->NodeAt(m_ActiveFather.Position()).m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::SetVersion(int version)
{
    m_Tree->NodeAt(m_ActiveFather.Position()).m_Version = SInt16(version);
}

void TypeTreeTransfer::SetCurrentByteSize(SInt32 size)
{
    m_Tree->NodeAt(m_ActiveFather.Position()).m_ByteSize = size;
}

void TypeTreeTransfer::AddCurrentMetaFlag(UInt32 flags)
{
    m_Tree->NodeAt(m_ActiveFather.Position()).m_MetaFlag |= flags;
}

void TypeTreeTransfer::TransferPPtr(SInt32&)
{
    SInt32 fileID = 0;
    SInt64 pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
}

void TypeTreeTransfer::TransferTypeless(UInt32* byteSize, const char* name, TransferMetaFlags metaFlags)
{
    BeginArray(name, CommonString::gLiteral_TypelessData, byteSize, metaFlags);
    BeginField(CommonString::gLiteral_data, CommonString::gLiteral_UInt8, nullptr, kNoTransferFlags);
    SetCurrentByteSize(1);
    EndField();
    m_TypelessDataPending = true;
    SetCurrentByteSize(-1);
    EndField();
    // The array is closed by now, so it is itself the last child that gets flagged.
    Align();
}

void TypeTreeTransfer::TransferTypelessData(UInt32, void*, TransferMetaFlags)
{
    m_TypelessDataPending = false;
}
