#pragma once
// ReflectionProbes: the one reflection-probe context. It keeps the active probes in activation
// order, a compact copy of what blending needs of every cube probe (bounds and records, rebuilt
// every frame), the default reflection that applies where no probe reaches (the cube map's
// instance ID and intensity the render settings hand over after every load), the realtime render
// jobs and the pool of render-target pairs they draw into. Main thread only; the render loops read
// the arrays, which change only in Update and SetDefaultReflection, outside camera renders.

#include "Runtime/MeshRendering/ReflectionProbeBlendData.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstdint>
#include <deque>
#include <vector>

class LightingCamera;
class ReflectionProbe;
class RenderTexture;
class Texture;
class Transform;

// What blending needs of one cube probe besides its bounds.
struct ReflectionProbeCubeRecord
{
    uint32_t texture = 0; // device texture ID
    float decodeValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector3f probePosition;
    float boxProjection = 0.0f; // 1 on, 0 off
    int32_t importance = 0;
};

// One realtime render step of a probe.
enum ReflectionProbeJobKind : uint32_t
{
    kProbeJobRenderFaces = 0,
    kProbeJobConvolveMip1 = 1,
    kProbeJobConvolveRestAndFinish = 2,
    kProbeJobFullRender = 3,
};

struct ReflectionProbeJob
{
    ReflectionProbe* probe = nullptr;
    uint32_t faceMask = 63; // bit i: cube face i
    uint32_t kind = kProbeJobRenderFaces;
};

// A pool entry: the two render textures a probe renders and convolves into, shared by every probe
// of the same configuration while it is free. Never freed before the context.
struct ReflectionProbeTargetPair
{
    Hash128 key;
    bool free = true;
    RenderTexture* first = nullptr;
    RenderTexture* second = nullptr;
};

class ReflectionProbes
{
public:
    // The context with its initial values (no default reflection, intensity 1), made by the
    // render settings' class initialisation; a second Create keeps the first context.
    static void Create();
    // Frees the context and its pool entries (the render settings' class clean-up); safe without one.
    static void Destroy();

    // Stores both, then rebuilds the probe data. An instance ID of 0 means no cube map (the black
    // one applies).
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    int32_t GetDefaultReflection() const { return m_DefaultReflection; }
    float GetDefaultIntensity() const { return m_DefaultIntensity; }

    // Once per frame from the render manager after the off-screen cameras: requests every-frame
    // probes, rebuilds the probe data and runs the due jobs (none while the quality level has
    // realtime probes off).
    void Update();
    // Rebuilds the cube arrays and the default data from the active probes.
    void UpdateProbeData();
    void GetDefaultProbeData(ReflectionProbeBlendData& out) const { out = m_DefaultProbeData; }
    // Writes the probe's record and bounds at the index (the probe's data index becomes it).
    void SetProbeData(ReflectionProbe& probe, int index);
    // Rewrites only the texture and decode values of a cube probe's record; null gives the black cube.
    void SetProbeTexture(ReflectionProbe& probe, Texture* texture);

    void AddProbe(ReflectionProbe& probe);
    // Out of the list and both job queues; clears the probe's pending flag.
    void RemoveProbe(ReflectionProbe& probe);
    bool HasProbe(const ReflectionProbe& probe) const;

    // Kind 3 goes to the immediate list (once per probe), the rest to the time-sliced queue;
    // nothing for a probe that is not listed.
    void QueueJob(uint32_t kind, ReflectionProbe& probe, uint32_t faceMask);
    void RunJob(const ReflectionProbeJob& job);
    // A free pair of the probe's configuration, or a new one.
    ReflectionProbeTargetPair& AcquireTargetPair(ReflectionProbe& probe);
    // The hidden probe camera, made on first use (through the camera layer's hook).
    LightingCamera* GetProbeCamera();

    // The two best probes for a renderer's bounds, blended by usage (1 and 2 blend, 3 the best alone).
    void BlendProbesForRenderer(const AABB& bounds, Transform* anchor, int32_t usage,
                                ReflectionProbeBlendData& out) const;

    const std::vector<ReflectionProbe*>& GetProbes() const { return m_Probes; }
    const std::vector<AABB>& GetCubeBounds() const { return m_CubeBounds; }
    const std::vector<ReflectionProbeCubeRecord>& GetCubeRecords() const { return m_CubeRecords; }
    const std::vector<ReflectionProbeJob>& GetImmediateJobs() const { return m_ImmediateJobs; }
    const std::deque<ReflectionProbeJob>& GetTimeSlicedJobs() const { return m_TimeSlicedJobs; }
    const std::vector<ReflectionProbeTargetPair*>& GetTargetPool() const { return m_TargetPool; }

private:
    ReflectionProbes();
    ~ReflectionProbes();
    void FinishProbe(ReflectionProbe& probe);
    void RenderProbeFaces(ReflectionProbe& probe, uint32_t faceMask);

    int32_t m_DefaultReflection = 0;
    float m_DefaultIntensity = 1.0f;
    LightingCamera* m_ProbeCamera = nullptr;
    std::vector<ReflectionProbe*> m_Probes;
    std::vector<ReflectionProbeTargetPair*> m_TargetPool;
    std::vector<ReflectionProbeJob> m_ImmediateJobs;
    std::deque<ReflectionProbeJob> m_TimeSlicedJobs;
    std::vector<AABB> m_CubeBounds;
    std::vector<ReflectionProbeCubeRecord> m_CubeRecords;
    ReflectionProbeBlendData m_DefaultProbeData;
};

// The context; it must exist.
ReflectionProbes& GetReflectionProbes();
// The context, or null before Create and after Destroy.
ReflectionProbes* GetReflectionProbesPtr();

// The decode vector of a probe texture; without a texture the plain one (mode 0, no colour space,
// multiplier 1).
Vector4f GetProbeTextureDecodeValues(const Texture* texture, float multiplier);
