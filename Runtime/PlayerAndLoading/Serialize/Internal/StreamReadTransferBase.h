#pragma once
// What the native and the byte-swapped stream readers share: each class's values in transfer
// order, straight through the cached reader, without a tree. Derived is the backend type the
// class transfers are instantiated with; kSwap reverses every multi-byte value.

#include "Runtime/PlayerAndLoading/Serialize/CachedReader.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"
#include "Runtime/PlayerAndLoading/Serialize/SwapEndianBytes.h"

#include <type_traits>
#include <utility>

template <class Derived, bool kSwap> class StreamReadTransferBase
{
public:
    explicit StreamReadTransferBase(UInt32 flags, MemLabelIdentifier label) : m_Flags(flags), m_Label(label) {}

    // Reads the range [position, position + size) of the source.
    void SetupRead(CacheReaderBase& cacher, size_t position, size_t size) { m_Cache.InitRead(cacher, position, size); }
    // The position reached; checks it against the range and releases the block.
    size_t EndRead() { return m_Cache.End(); }
    CachedReader& GetCachedReader() { return m_Cache; }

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
        if constexpr (std::is_same_v<T, bool>)
        {
            // Stored bytes other than 0 and 1 must not become an invalid bool.
            UInt8 byte = 0;
            m_Cache.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Cache.Read(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }

    template <class T> void TransferSTLStyleArray(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        using Element = typename T::value_type;
        SInt32 count = ReadArrayCount(SerializeTraits<Element>::kMinStreamSize);
        if (!SerializeResizeSequence(data, size_t(count)))
        {
            m_Cache.ReportOutOfBounds();
            SerializeResizeSequence(data, 0);
            return;
        }
        if constexpr (IsBlockCopyableSequence<T>())
        {
            if (count > 0)
                m_Cache.Read(static_cast<void*>(&data.data()[0]), size_t(count) * sizeof(Element));
            if constexpr (kSwap && sizeof(Element) > 1)
                for (Element& e : data)
                    SwapEndianBytes(e);
        }
        else if constexpr (!kSwap && kIsPlainFloatRecord<Element> && requires(T& s) { s.data(); })
        {
            // Stored as their floats one after another, which is their layout in memory.
            if (count > 0)
                m_Cache.Read(static_cast<void*>(&data.data()[0]), size_t(count) * sizeof(Element));
        }
        else
        {
            for (auto& element : data)
                Transfer(element, CommonString::gLiteral_data);
        }
    }

    template <class T> void TransferSTLStyleMap(T& data, TransferMetaFlags = kNoTransferFlags)
    {
        std::pair<typename T::key_type, typename T::mapped_type> element{};
        const SInt32 count = ReadArrayCount(SerializeTraits<decltype(element)>::kMinStreamSize);
        data.clear();
        for (SInt32 i = 0; i < count; ++i)
        {
            Transfer(element, CommonString::gLiteral_data);
            data.insert(element);
        }
    }

    // m_FileID (int32) and m_PathID (int64), mapped to an instance ID when the data comes from a
    // serialized file; otherwise (object copies) the file ID is the instance ID itself.
    void TransferPPtr(SInt32& instanceID)
    {
        SerializedIdentifier identifier;
        TransferBasicData(identifier.fileID);
        TransferBasicData(identifier.pathID);
        if ((m_Flags & kReadWriteFromSerializedFile) != 0)
            SerializedIdentifierToInstanceID(identifier, instanceID);
        else
            instanceID = identifier.fileID;
    }

    void TransferTypeless(UInt32* byteSize, const char*, TransferMetaFlags = kNoTransferFlags)
    {
        *byteSize = UInt32(ReadArrayCount(1));
    }
    // Reads size bytes into data, or skips them when data is null, then aligns; size 0 does nothing.
    void TransferTypelessData(UInt32 byteSize, void* data, TransferMetaFlags = kNoTransferFlags)
    {
        if (byteSize == 0)
            return;
        if (data == nullptr)
            m_Cache.Skip(byteSize);
        else
            m_Cache.Read(data, byteSize);
        m_Cache.Align();
    }
    // Copies n raw bytes (classes that read whole blocks).
    void ReadDirect(void* destination, size_t n) { m_Cache.Read(destination, n); }

    void BeginField(const char*, const char*, const void*, TransferMetaFlags) {}
    void EndField() {}
    void BeginArray(const char*, const char*, const void*, TransferMetaFlags) {}
    void EndArray() {}
    void Align() { m_Cache.Align(); }
    void SetVersion(int) {}

    // Reads a stored element count. A negative count, or one larger than the bytes left in the
    // range could hold, is corruption: reported once, and the array reads as empty.
    SInt32 ReadArrayCount(size_t minElementStreamSize)
    {
        SInt32 count = 0;
        TransferBasicData(count);
        const size_t unit = minElementStreamSize > 0 ? minElementStreamSize : 1;
        if (count < 0 || size_t(count) > m_Cache.GetBytesLeftInRange() / unit)
        {
            m_Cache.ReportOutOfBounds();
            return 0;
        }
        return count;
    }

    UInt32 GetFlags() const { return m_Flags; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    bool ConvertEndianess() const { return kSwap; }

protected:
    Derived& Self() { return static_cast<Derived&>(*this); }

    UInt32 m_Flags;
    MemLabelIdentifier m_Label;
    CachedReader m_Cache;
};
