#pragma once
// What one skin job needs, packed into one self-contained record (SkinMeshInfo), and the CPU
// deformation that runs on it: blend shapes first, then linear-blend skinning with 1, 2 or 4
// bones per vertex. A job reads only its record, so the renderer and the mesh may change while
// it runs.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct BlendShapeData;
class GPUSkinPoseBuffer;
class SharedMeshData;
struct VertexBuffer;

// 64-bit: the pointer fields are pointer-sized; the bone matrices follow the record at the next
// 64-byte boundary, then the blend weights.
struct SkinMeshInfo
{
    void* mappedDestination = nullptr;
    int32_t bonesPerVertex = 0;
    const void* influences = nullptr;
    int32_t boneCount = 0;
    const void* source = nullptr;
    void* destination = nullptr;
    int32_t inStride = 0;
    int32_t outStride = 0;
    int32_t normalOffset = 0;
    int32_t tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int32_t vertexCount = 0;
    Matrix4x4f* boneMatrices = nullptr;
    float* blendWeights = nullptr;
    int32_t blendCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    JobFence poseJobFence; // the Animator pose job that fills boneMatrices; synced before use
    bool gpu = false;
    VertexBuffer* gpuInfluenceBuffer = nullptr;
    SharedMeshData* sharedMeshData = nullptr;
    // Keeps blendShapes alive while the job runs (the mesh's snapshot); empty in hand-made records.
    std::shared_ptr<const BlendShapeData> blendShapesHold;
    // Whether the record carries a matrix although the bone count is 0 (the cloth scale).
    bool hasScaleMatrix = false;
    // The device job entry lives in the record: the device keeps a pointer to it until the job
    // has run, and the job frees the record only after its last use of the entry.
    AsyncCommandArgs asyncArgs;
};

// One aligned block: the record, matrixCount matrices at the next 64-byte boundary, then
// blendCount floats. The header is zeroed.
SkinMeshInfo* AllocateSkinMeshInfo(int matrixCount, int blendCount);
// Waits for the pose job, releases the shared-data reference and frees the block.
void FreeSkinMeshInfo(SkinMeshInfo* info);

// Copies count x stride bytes from source to output, then adds the weighted blend-shape frames
// of the first weightCount channels. normalOffset / tangentOffset < 0: the stream has none.
// Weights above a multi-frame channel's last full weight apply its last frame fully.
void ApplyBlendShapes(const void* source, int vertexCount, int stride, int normalOffset, int tangentOffset,
                      const float* weights, int weightCount, const BlendShapeData& data, void* output);

// The whole deformation of a record on the calling thread.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The packed kernels; false when the record's layout is not the packed one they assume.
bool SkinMeshDispatch(const SkinMeshInfo& info);
// Any stride and channel offsets.
void SkinMeshGeneric(const SkinMeshInfo& info);
// The device's asynchronous job entry: mapped destination, deformation, then the record is freed.
void DeformSkinnedMeshJob(AsyncCommandArgs* args);
// Number of active blend channels: 1 + the last index among the first `count` weights above 1e-4.
int CountActiveBlendShapes(const float* weights, int count);
