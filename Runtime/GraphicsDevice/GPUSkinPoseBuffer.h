#pragma once
// The bone matrices of one skinned renderer, as the device keeps them for skinning on the GPU
// (CreateGPUSkinPoseBuffer / UpdateSkinPoseBuffer / SkinOnGPU). Each back end or proxy derives
// its own; the engine only holds the pointer and hands it back to the device.

#include <cstdint>

class GPUSkinPoseBuffer
{
public:
    // The bone count the device stores (the back end may round what it was given).
    virtual int32_t GetBoneCount() const = 0;
    virtual ~GPUSkinPoseBuffer() = default;
};
