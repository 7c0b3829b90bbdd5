#pragma once
// A serialized reference to a byte range of a file (sound data streamed from disk): the file's
// path, the offset of the range and its size. Serialized as "StreamedResource": "m_Source" (a
// string, the stream aligned after it), "m_Offset" and "m_Size" ("UInt64").

#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

#include <string>

class StreamedResource
{
public:
    StreamedResource() = default;
    StreamedResource(std::string source, UInt64 offset, UInt64 size)
        : m_Source(std::move(source)), m_Offset(offset), m_Size(size)
    {
    }

    static const char* GetTypeString() { return "StreamedResource"; }
    // Defined and instantiated for every backend in StreamedResource.cpp; holds no references.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Equal sources and equal offsets and sizes.
    bool operator==(const StreamedResource& o) const
    {
        return m_Offset == o.m_Offset && m_Size == o.m_Size && m_Source == o.m_Source;
    }
    bool operator!=(const StreamedResource& o) const { return !(*this == o); }

    std::string m_Source;
    UInt64 m_Offset = 0;
    UInt64 m_Size = 0;
};

template <> struct SerializeTraits<StreamedResource> : SerializeTraitsBase<StreamedResource>
{
    static constexpr size_t kMinStreamSize = 20; // empty source, offset, size
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const StreamedResource* = nullptr) { return StreamedResource::GetTypeString(); }
    template <class TransferFunction> static void Transfer(StreamedResource& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};
