#pragma once
// A persistent reference to an engine object, held as its instance ID (0: no object). Every
// backend transfers it: the generator as "PPtr<Class>" with "m_FileID" and "m_PathID", the stream
// backends as int32 file ID and int64 path ID mapped through the instance-ID hook, the
// reference-visiting backend by handing the ID to its functor.

#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"

#include <string>

class Object;

// The class name inside "PPtr<...>": T::GetClassStringStatic() for complete classes.
template <class T> struct PPtrClassName
{
    static const char* Get() { return T::GetClassStringStatic(); }
};
template <> struct PPtrClassName<Object>
{
    static const char* Get() { return "Object"; }
};

template <class T> class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(SInt32 instanceID) : m_InstanceID(instanceID) {}

    SInt32 GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(SInt32 instanceID) { m_InstanceID = instanceID; }
    SInt32& InstanceIDRef() { return m_InstanceID; }

    bool operator==(const PPtr& o) const { return m_InstanceID == o.m_InstanceID; }
    bool operator!=(const PPtr& o) const { return m_InstanceID != o.m_InstanceID; }

    static const char* GetTypeString()
    {
        static const std::string name = std::string("PPtr<") + PPtrClassName<T>::Get() + ">";
        return name.c_str();
    }

private:
    SInt32 m_InstanceID = 0;
};

template <class T> struct SerializeTraits<PPtr<T>> : SerializeTraitsBase<PPtr<T>>
{
    static constexpr size_t kMinStreamSize = 12;
    static const char* GetTypeString(const PPtr<T>* = nullptr) { return PPtr<T>::GetTypeString(); }
    template <class TransferFunction> static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data.InstanceIDRef());
    }
};
