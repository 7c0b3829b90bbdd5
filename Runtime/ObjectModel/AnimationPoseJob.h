#pragma once
// The pose job through which skinned meshes under an Animator without transform hierarchy get
// their bone matrices: the record the renderer makes and the job function the animation module
// installs (null while the module is absent).

#include <cstdint>

class Matrix4x4f;
class Object;
class SharedMeshData;

// The bone matrices of a skinned mesh under an Animator without transform hierarchy, made by the
// renderer (temporary-job label, alignment 16) and freed by the pose job that fills them.
struct SkeletonPoseJob
{
    Object* animator = nullptr;
    const uint16_t* boneIndices = nullptr; // skeleton node per bone
    int32_t rootIndex = 0;
    int32_t boneCount = 0;
    // With it each matrix becomes inverse root x bone x bind pose; the job releases the reference.
    SharedMeshData* sharedMeshData = nullptr;
    Matrix4x4f* outMatrices = nullptr;
};

// The pose job function the animation module installs (null while it is absent); it runs as a
// job (data: the SkeletonPoseJob, index unused) or synchronously.
using SkeletonPoseJobFunction = void (*)(void* job, uint32_t index);
SkeletonPoseJobFunction GetSkeletonPoseJobFunction();
void SetSkeletonPoseJobFunction(SkeletonPoseJobFunction function);
