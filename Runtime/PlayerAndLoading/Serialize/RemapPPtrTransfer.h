/*
 * Walks an object's fields through the same SerializeTraits calls as the stream backends, but
 * moves no data: basic values, typeless bytes and alignment are empty calls. Types that cannot
 * contain a reference are cut off at compile time, so only branches that may lead to TransferPPtr
 * are entered. Field flags are pushed before descending and popped after, which makes them reach
 * every reference below. The functor must be set before the first reference is met.
 */
#pragma once
// The reference-visiting backend: hands every object reference's instance ID, with the meta flags
// in force around it, to a GenerateIDFunctor, and with write-back on stores what it returns.

#include "Runtime/PlayerAndLoading/Serialize/GenerateIDFunctor.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"

#include <utility>

class RemapPPtrTransfer
{
public:
    RemapPPtrTransfer(UInt32 flags, bool readPPtrs);
    ~RemapPPtrTransfer();
    RemapPPtrTransfer(const RemapPPtrTransfer&) = delete;
    RemapPPtrTransfer& operator=(const RemapPPtrTransfer&) = delete;

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }

    template <class T> void Transfer(T& data, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        // For a type without references the whole body compiles away, so its flags are never
        // pushed either.
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            // The push and the pop test the same condition; if they differed, the flags would leak
            // to the fields that follow.
            if (metaFlags != kNoTransferFlags)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != kNoTransferFlags)
                PopMetaFlag();
        }
    }
    template <class T> void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template <class T> void TransferBasicData(T&) {}

    template <class T> void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<typename T::value_type>::MightContainPPtr())
        {
            if (metaFlags != kNoTransferFlags)
                PushMetaFlag(metaFlags);
            // Elements are visited in place, so with write-back a changed ID lands in the
            // container itself.
            for (auto& element : data)
                Transfer(element, CommonString::gLiteral_data);
            if (metaFlags != kNoTransferFlags)
                PopMetaFlag();
        }
    }
    template <class T> void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        using Key = typename T::key_type;
        using Mapped = typename T::mapped_type;
        // One side that may hold references is enough; Transfer drops the other side by itself.
        if constexpr (SerializeTraits<Key>::MightContainPPtr() || SerializeTraits<Mapped>::MightContainPPtr())
        {
            if (metaFlags != kNoTransferFlags)
                PushMetaFlag(metaFlags);
            for (auto& entry : data)
            {
                // A key's reference is visited but never rewritten in place: that would reorder the map.
                Key key = entry.first;
                Transfer(key, CommonString::gLiteral_first);
                // The mapped value is passed by reference, so unlike the key it does receive the
                // new ID.
                Transfer(entry.second, CommonString::gLiteral_second);
            }
            if (metaFlags != kNoTransferFlags)
                PopMetaFlag();
        }
    }

    void TransferPPtr(SInt32& instanceID);
    void TransferTypeless(UInt32*, const char*, TransferMetaFlags = kNoTransferFlags) {}
    void TransferTypelessData(UInt32, void*, TransferMetaFlags = kNoTransferFlags) {}

    // Pushes flags ORed with the top of the stack and makes them current.
    void PushMetaFlag(UInt32 flags);
    void PopMetaFlag();
    UInt32 GetMetaFlags() const { return m_CurrentMetaFlags; }

    void BeginField(const char*, const char*, const void*, TransferMetaFlags) {}
    void EndField() {}
    void BeginArray(const char*, const char*, const void*, TransferMetaFlags) {}
    void EndArray() {}
    void Align() {}
    void SetVersion(int) {}

    UInt32 GetFlags() const { return m_Flags; }
    // Reading and writing are both false: transfer code that branches on either one takes neither
    // branch here.
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsRemapPPtrTransfer() const { return true; }
    bool IsReadingPPtr() const { return m_ReadPPtrs; }
    bool NeedsInstanceIDRemapping() const { return false; }
    bool ConvertEndianess() const { return false; }

private:
    UInt32 m_Flags;
    // Not owned: the destructor leaves it alone, so it must outlive the transfer.
    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<UInt32> m_MetaFlagStack;
    // Equals the top of m_MetaFlagStack; both start at 0.
    UInt32 m_CurrentMetaFlags = 0;
    bool m_ReadPPtrs;
};
