#pragma once
// Skinning on the GPU with transform feedback (OpenGL ES 3): a generated vertex shader runs over
// the source vertices with rasterisation off and its outputs (position, then normal and tangent
// when the mesh has them) are captured into the destination vertex buffer. Programs are cached by
// {channels, bones per vertex, pose transport, bone count}; jobs are queued and run together at a
// flush, grouped by program. Module state of the GL thread, unlocked.

#include <cstdint>
#include <string>

class TransformFeedbackSkinPoseBuffer;
struct VertexBuffer;

// Mesh channel bits of the source channel mask the skinning reads.
enum : uint32_t
{
    kSkinChannelNormalBit = 1u << 1,
    kSkinChannelTangentBit = 1u << 7,
};

// mask + bonesPerVertex * 2^16 + transport * 2^19 + boneCount * 2^25.
uint64_t SkinningProgramKeyGLES(uint32_t channelMask, int bonesPerVertex, int transportKind, int32_t boneCount);

// The vertex shader text for one key (bones per vertex 1, 2 or 4).
std::string GenerateSkinningVertexShaderGLES(uint32_t channelMask, int bonesPerVertex, int transportKind,
                                             int32_t boneCount);
// The one fragment shader every skinning program links with (it never runs: rasterisation is off).
const char* SkinningFragmentShaderGLES();

// Queues one job; flush runs every queued job. A job whose program cannot be built is dropped with
// its message (the destination keeps its contents) and the build is tried again next time.
void SkinOnGPUGLES(VertexBuffer* sourceVertices, VertexBuffer* sourceSkin, int32_t vertexCount,
                   TransformFeedbackSkinPoseBuffer* poses, VertexBuffer* destination, int32_t sourceStride,
                   int32_t bonesPerVertex, uint32_t channelMask, bool flush);

// Drops queued jobs that use the buffer (it is being deleted).
void ForgetSkinningJobsOfGLES(const void* buffer);

// Deletes every cached program and vertex shader and the shared fragment shader, and empties the
// queue (device release and destruction).
void ReleaseSkinningPrograms();

// For tests.
int SkinningProgramCountGLES();
int SkinningQueueLengthGLES();
// The GL program cached for the key, 0 when none.
uint32_t SkinningProgramGLES(uint64_t key);
