#pragma once
// The generating backend: runs a class's transfer to build its TypeTree (one node per field, with
// interned names, byte sizes, indices, byte offsets and the alignment flags).

#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <utility>

class TypeTreeTransfer
{
public:
    // objectAddress/objectSize bound the addresses whose distance becomes a node's byte offset.
    TypeTreeTransfer(TypeTree& tree, UInt32 transferFlags, const void* objectAddress = nullptr, size_t objectSize = 0);
    // A script instance's data range: fields inside it record their distance with the top bit set.
    void SetScriptData(const void* address, size_t size);

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginField(name, SerializeTraits<T>::GetTypeString(&data), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginField(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }

    template <class T> void TransferBasicData(T&) { SetCurrentByteSize(SInt32(sizeof(T))); }

    template <class T> void TransferSTLStyleArray(T&, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typename T::value_type element{};
        SInt32 count = 0;
        BeginArray(CommonString::gLiteral_Array, CommonString::gLiteral_Array, &count, metaFlags);
        Transfer(element, CommonString::gLiteral_data);
        EndArray();
    }
    // Maps: the "Array" element is a pair of the key and value types.
    template <class T> void TransferSTLStyleMap(T&, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        std::pair<typename T::key_type, typename T::mapped_type> element{};
        SInt32 count = 0;
        BeginArray(CommonString::gLiteral_Array, CommonString::gLiteral_Array, &count, metaFlags);
        Transfer(element, CommonString::gLiteral_data);
        EndArray();
    }

    // Adds "m_FileID" ("int") and "m_PathID" ("SInt64") below the current reference node.
    void TransferPPtr(SInt32& instanceID);
    // A "TypelessData" array of bytes; TransferTypelessData then only clears the pending flag.
    void TransferTypeless(UInt32* byteSize, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(UInt32 byteSize, void* data, TransferMetaFlags metaFlags = kNoTransferFlags);

    void BeginField(const char* name, const char* typeName, const void* address, TransferMetaFlags metaFlags);
    void EndField();
    void BeginArray(const char* name, const char* typeName, const void* countAddress, TransferMetaFlags metaFlags);
    void EndArray();
    // Marks the current node's last child 0x4000 and the current node 0x8000.
    void Align();
    void SetVersion(int version);
    void SetCurrentByteSize(SInt32 size);
    void AddCurrentMetaFlag(UInt32 flags);

    bool IsTypelessDataPending() const { return m_TypelessDataPending; }
    TypeTreeIterator CurrentNode() const { return m_ActiveFather; }
    UInt32 GetFlags() const { return m_Flags; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return false; }

private:
    UInt32 m_Flags;
    [[maybe_unused]] SInt32 m_Reserved[2] = {0, 0};
    TypeTree* m_Tree;
    TypeTreeIterator m_ActiveFather;
    const char* m_ObjectAddress;
    size_t m_ObjectSize;
    const char* m_ScriptDataAddress = nullptr;
    size_t m_ScriptDataSize = 0;
    SInt32 m_Index = 0;
    bool m_TypelessDataPending = false;
};

// Empties `tree` and generates the layout of `data` under a root field "Base" of the type's name.
template <class T> void GenerateTypeTree(T& data, TypeTree& tree, UInt32 transferFlags = 0)
{
    tree.Clear();
    TypeTreeTransfer transfer(tree, transferFlags, &data, sizeof(T));
    transfer.Transfer(data, CommonString::gLiteral_Base);
}
