#include "Runtime/AnimationData/Mecanim/BlobTransfers.h"

#include "Runtime/PlayerAndLoading/Serialize/BlobWriter.h"

namespace mecanim
{
void Float4Transfer(const float4& value, BlobWriter& writer)
{
    for (const float* component : {&value.x, &value.y, &value.z, &value.w})
    {
        const bool pushed = writer.AllocateNext();
        if (pushed)
            writer.Push(4, component, 4);
        writer.TransferBasicData(*component);
        if (pushed)
            writer.Pop();
    }
}

void XFormTransfer(const xform& value, BlobWriter& writer)
{
    for (const float4* part : {&value.t, &value.q, &value.s})
    {
        const bool pushed = writer.AllocateNext();
        if (pushed)
            writer.Push(16, part, 16);
        writer.AlignFrame(16);
        Float4Transfer(*part, writer);
        if (pushed)
            writer.Pop();
    }
}

void UInt32ArrayTransfer(const BlobArray<uint32_t>& values, BlobWriter& writer)
{
    if (values.empty())
        return;
    const uint32_t* data = values.data();
    writer.Push(size_t(values.size()) * 4, data, 4);
    for (uint32_t i = 0; i < values.size(); ++i)
        writer.TransferBasicData(data[i]);
    writer.Pop();
}
} // namespace mecanim
