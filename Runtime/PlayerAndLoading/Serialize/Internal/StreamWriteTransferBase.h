#pragma once
// What the native and the byte-swapped stream writers share: each class's values in transfer
// order, straight into the cached writer. The swapped writer is the exact mirror of the swapped
// reader: every multi-byte value, counts included, byte-reversed by its width.

#include "Runtime/PlayerAndLoading/Serialize/CachedWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"
#include "Runtime/PlayerAndLoading/Serialize/SwapEndianBytes.h"

#include <cassert>
#include <limits>
#include <type_traits>

template <class Derived, bool kSwap> class StreamWriteTransferBase
{
public:
    StreamWriteTransferBase(UInt32 flags, SInt32 targetPlatform) : m_Flags(flags), m_TargetPlatform(targetPlatform) {}

    void SetupWrite(CacheWriterBase& writer) { m_Cache.InitWrite(writer); }
    // Releases the block and completes the writer with the size written.
    bool CompleteWriting() { return m_Cache.CompleteWriting(); }
    CachedWriter& GetCachedWriter() { return m_Cache; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, Self());
    }
    template <class T> void TransferWithTypeString(T& data, const char*, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, Self());
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (kSwap && sizeof(T) > 1)
        {
            T swapped = data;
            SwapEndianBytes(swapped);
            m_Cache.Write(swapped);
        }
        else
            m_Cache.Write(data);
    }

    template <class T> void TransferSTLStyleArray(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        using Element = typename T::value_type;
        SInt32 count = CountOf(data.size());
        TransferBasicData(count);
        if constexpr (IsBlockCopyableSequence<T>() && !(kSwap && sizeof(Element) > 1))
        {
            if (count > 0)
                m_Cache.Write(static_cast<const void*>(&data.data()[0]), size_t(count) * sizeof(Element));
        }
        else
        {
            for (auto& element : data)
                Transfer(element, CommonString::gLiteral_data);
        }
    }

    template <class T> void TransferSTLStyleMap(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        SInt32 count = CountOf(data.size());
        TransferBasicData(count);
        for (auto& entry : data)
        {
            std::pair<typename T::key_type, typename T::mapped_type> element(entry.first, entry.second);
            Transfer(element, CommonString::gLiteral_data);
        }
    }

    // int32 file ID and int64 path ID: mapped from the instance ID for serialized files, else the
    // instance ID itself and 0 (object copies in memory).
    void TransferPPtr(SInt32& instanceID)
    {
        SerializedIdentifier identifier;
        if ((m_Flags & kReadWriteFromSerializedFile) != 0)
            InstanceIDToSerializedIdentifier(instanceID, identifier);
        else
            identifier.fileID = instanceID;
        TransferBasicData(identifier.fileID);
        TransferBasicData(identifier.pathID);
    }

    void TransferTypeless(UInt32* byteSize, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        SInt32 count = CountOf(*byteSize);
        TransferBasicData(count);
    }
    // Writes size bytes, then pads to 4; size 0 does nothing.
    void TransferTypelessData(UInt32 byteSize, void* data, TransferMetaFlags = kNoTransferFlags)
    {
        if (byteSize == 0)
            return;
        m_Cache.Write(data, byteSize);
        m_Cache.Align();
    }

    void BeginField(const char*, const char*, const void*, TransferMetaFlags) {}
    void EndField() {}
    void BeginArray(const char*, const char*, const void*, TransferMetaFlags) {}
    void EndArray() {}
    void Align() { m_Cache.Align(); }
    void SetVersion(int) {}

    UInt32 GetFlags() const { return m_Flags; }
    SInt32 GetTargetPlatform() const { return m_TargetPlatform; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return kSwap; }

protected:
    Derived& Self() { return static_cast<Derived&>(*this); }
    static SInt32 CountOf(size_t n)
    {
        // The stream form holds int32 counts; a larger container is a broken contract.
        assert(n <= size_t(std::numeric_limits<SInt32>::max()));
        return SInt32(n);
    }

    UInt32 m_Flags;
    SInt32 m_TargetPlatform;
    SInt32 m_Reserved = 0;
    CachedWriter m_Cache;
};
