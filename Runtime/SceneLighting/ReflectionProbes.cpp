/*
 * Keeps the list of active reflection probes, the compact arrays that blending reads, and the
 * realtime render jobs with their pooled targets. Once per frame Update lets every-frame probes
 * ask for a render, rebuilds the arrays and then runs jobs. A job draws into a target pair that
 * stays attached to its probe across steps until the finish step copies the result out, refreshes
 * the probe's record and frees the pair. Probes and queued jobs are held as raw pointers, so a
 * probe has to be removed here before it is destroyed.
 */
#include "Runtime/SceneLighting/ReflectionProbes.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/GraphicsResources/TextureDecodeValues.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/SceneLighting/CubemapConvolution.h"
#include "Runtime/SceneLighting/ReflectionProbe.h"
#include "Runtime/SceneLighting/ReflectionProbeRendering.h"
#include "Runtime/SceneLighting/RenderSettings.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace
{
// Owned by Create and Destroy; null outside that span, which callers of GetReflectionProbesPtr
// have to test for.
ReflectionProbes* s_ReflectionProbes = nullptr;

// Without player settings the answer is -1, which counts as not linear and also goes into the
// target pool key.
int ProbeColorSpaceValue()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->m_ActiveColorSpace : -1;
}

bool ProbeProjectIsLinear()
{
    return ProbeColorSpaceValue() == 1;
}

// Without render settings the count is 1: a full render makes one pass, and its faces show no
// probe reflections.
int32_t ReflectionBouncesNow()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetReflectionBounces() : 1;
}

// Infinite extents make the default box reach everywhere, and box projection stays off because
// such a box has no walls to project onto.
void FillDefaultEntry(ReflectionProbeBlendEntry& entry, uint32_t texture, const Vector4f& decode)
{
    const float infinity = std::numeric_limits<float>::infinity();
    entry.boxCenter = Vector3f(0.0f, 0.0f, 0.0f);
    entry.boxExtents = Vector3f(infinity, infinity, infinity);
    entry.texture = texture;
    for (int i = 0; i < 4; ++i)
        entry.decodeValues[i] = decode[i];
    entry.probePosition = Vector3f(0.0f, 0.0f, 0.0f);
    entry.boxProjection = 0.0f;
}
} // namespace

// Outside a linear project the texture's stored colour space is passed as 0. The multiplier counts
// only when there is a texture.
Vector4f GetProbeTextureDecodeValues(const Texture* texture, float multiplier)
{
    Vector4f out;
    if (texture != nullptr)
        GetTextureHDRDecodeValues(out, texture->GetUsageMode(),
                                  ProbeProjectIsLinear() ? texture->GetStoredColorSpace() : 0, multiplier);
    else
        GetTextureHDRDecodeValues(out, 0, 0, 1.0f);
    return out;
}

ReflectionProbes::ReflectionProbes()
{
    m_DefaultProbeData.Clear();
}

ReflectionProbes::~ReflectionProbes()
{
    // The pool's render textures and the probe camera's game object are engine objects the
    // object registry frees; only the entries are ours.
    for (ReflectionProbeTargetPair* pair : m_TargetPool)
        delete pair;
}

void ReflectionProbes::Create()
{
    if (s_ReflectionProbes == nullptr)
        s_ReflectionProbes = new ReflectionProbes();
}

void ReflectionProbes::Destroy()
{
    delete s_ReflectionProbes;
    s_ReflectionProbes = nullptr;
}

void ReflectionProbes::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultReflection = textureInstanceID;
    m_DefaultIntensity = intensity;
    UpdateProbeData();
}

// Rebuilds both arrays from nothing, in list order, so bounds and record of one probe share an
// index. A list of cube, card, cube gets the data indices 0, -1, 1. Indices are therefore valid
// only until the next rebuild.
void ReflectionProbes::UpdateProbeData()
{
    m_CubeBounds.clear();
    m_CubeRecords.clear();
    m_CubeBounds.reserve(m_Probes.size());
    m_CubeRecords.reserve(m_Probes.size());

    // The default reflection is looked up by ID on every rebuild, so an ID that no longer resolves
    // falls back to the black cube.
    Texture* reflection = m_DefaultReflection != 0 ? DereferenceAs<Texture>(m_DefaultReflection) : nullptr;
    const uint32_t texture = reflection != nullptr ? reflection->GetTextureID() : GetBlackCubeTextureID();
    const Vector4f decode = GetProbeTextureDecodeValues(reflection, m_DefaultIntensity);
    m_DefaultProbeData.Clear();
    FillDefaultEntry(m_DefaultProbeData.probes[0], texture, decode);
    FillDefaultEntry(m_DefaultProbeData.probes[1], texture, decode);

    for (ReflectionProbe* probe : m_Probes)
    {
        if (probe->GetType() != kReflectionProbeCube)
        {
            probe->SetDataIndex(-1);
            continue;
        }
        const int index = int(m_CubeBounds.size());
        // The empty slots have to exist first: SetProbeData ignores an index beyond the end of the
        // records.
        m_CubeBounds.emplace_back(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        m_CubeRecords.emplace_back();
        SetProbeData(*probe, index);
    }
}

void ReflectionProbes::SetProbeData(ReflectionProbe& probe, int index)
{
    // The index is stored before the checks, so it sticks even when nothing is written, as with -1
    // for a probe that has no record.
    probe.SetDataIndex(index);
    if (index < 0 || size_t(index) >= m_CubeRecords.size() || probe.GetType() != kReflectionProbeCube)
        return;
    m_CubeBounds[size_t(index)] = AABB(probe.GetBoxCenter(), probe.GetBoxExtents());
    ReflectionProbeCubeRecord& record = m_CubeRecords[size_t(index)];
    Texture* texture = probe.GetTexture();
    record.texture = texture != nullptr ? texture->GetTextureID() : GetBlackCubeTextureID();
    const Vector4f decode = GetProbeTextureDecodeValues(texture, probe.GetIntensityMultiplier());
    for (int i = 0; i < 4; ++i)
        record.decodeValues[i] = decode[i];
    Transform* transform = probe.GetGameObjectPtr() != nullptr ? probe.QueryComponent<Transform>() : nullptr;
    record.probePosition = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    record.boxProjection = probe.GetBoxProjection() ? 1.0f : 0.0f;
    record.importance = probe.GetImportance();
}

// Bounds, position, importance and box projection stay as they are, which makes this cheap enough
// to swap every probe to black and back around a render.
void ReflectionProbes::SetProbeTexture(ReflectionProbe& probe, Texture* texture)
{
    const int index = probe.GetDataIndex();
    if (probe.GetType() != kReflectionProbeCube || index < 0 || size_t(index) >= m_CubeRecords.size())
        return;
    ReflectionProbeCubeRecord& record = m_CubeRecords[size_t(index)];
    record.texture = texture != nullptr ? texture->GetTextureID() : GetBlackCubeTextureID();
    const Vector4f decode = GetProbeTextureDecodeValues(texture, probe.GetIntensityMultiplier());
    for (int i = 0; i < 4; ++i)
        record.decodeValues[i] = decode[i];
}

void ReflectionProbes::AddProbe(ReflectionProbe& probe)
{
    // A second add changes nothing. A new probe gets its record at the next UpdateProbeData, not
    // here.
    if (!HasProbe(probe))
        m_Probes.push_back(&probe);
}

bool ReflectionProbes::HasProbe(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

void ReflectionProbes::RemoveProbe(ReflectionProbe& probe)
{
    // The cube arrays are left alone, so the indices of the other probes still match their records
    // until the next rebuild.
    probe.SetDataIndex(-1);
    auto found = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (found != m_Probes.end())
    {
        *found = m_Probes.back();
        m_Probes.pop_back();
    }
    // Jobs point straight at the probe, so both queues must drop them or RunJob would follow a
    // dead pointer. The remaining jobs keep their order.
    const auto ofProbe = [&probe](const ReflectionProbeJob& job) { return job.probe == &probe; };
    m_ImmediateJobs.erase(std::remove_if(m_ImmediateJobs.begin(), m_ImmediateJobs.end(), ofProbe),
                          m_ImmediateJobs.end());
    m_TimeSlicedJobs.erase(std::remove_if(m_TimeSlicedJobs.begin(), m_TimeSlicedJobs.end(), ofProbe),
                           m_TimeSlicedJobs.end());
    probe.SetRenderPending(false);
}

void ReflectionProbes::QueueJob(uint32_t kind, ReflectionProbe& probe, uint32_t faceMask)
{
    if (!HasProbe(probe))
        return;
    if (kind == kProbeJobFullRender)
    {
        // A repeated full render is dropped while one is still listed. Its face mask does not
        // matter, since RunJob draws all six faces for this kind.
        for (const ReflectionProbeJob& job : m_ImmediateJobs)
        {
            if (job.probe == &probe && job.kind == kProbeJobFullRender)
                return;
        }
        m_ImmediateJobs.push_back({&probe, faceMask, kind});
        probe.SetRenderPending(true);
        return;
    }
    // Steps of this kind are not checked for duplicates; they run in the order in which they were
    // queued.
    m_TimeSlicedJobs.push_back({&probe, faceMask, kind});
}

void ReflectionProbes::Update()
{
    // The requests come before the job loops below, so a full render queued here can still run in
    // this same update.
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        ReflectionProbe* probe = m_Probes[i];
        if (probe->GetMode() == kReflectionProbeRealtime && probe->GetRefreshMode() == 1)
            probe->RequestRender(probe->GetTimeSlicingMode());
    }
    // Runs before the quality test, so blending gets fresh bounds and records even while realtime
    // probes are off. Jobs stay queued in that case.
    UpdateProbeData();

    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || !quality->GetCurrent().realtimeReflectionProbes)
        return;
    // Jobs appended while the list runs run too.
    for (size_t i = 0; i < m_ImmediateJobs.size(); ++i)
    {
        // The job is copied because an append during RunJob may reallocate the vector; the index
        // loop survives that for the same reason.
        const ReflectionProbeJob job = m_ImmediateJobs[i];
        RunJob(job);
    }
    // Swapping with an empty vector also gives back the memory, which clear would keep.
    std::vector<ReflectionProbeJob>().swap(m_ImmediateJobs);
    // At most one time-sliced step runs per update, so a probe with three queued steps needs at
    // least three updates. The job leaves the queue before it runs.
    if (!m_TimeSlicedJobs.empty())
    {
        const ReflectionProbeJob job = m_TimeSlicedJobs.front();
        m_TimeSlicedJobs.pop_front();
        RunJob(job);
    }
}

// Draws into the first texture of the probe's pair, taking a pair if it has none. The pair stays
// with the probe afterwards, because the convolution steps, perhaps frames later, must find the
// same faces.
void ReflectionProbes::RenderProbeFaces(ReflectionProbe& probe, uint32_t faceMask)
{
    const bool noBounce = ReflectionBouncesNow() == 1;
    if (noBounce)
    {
        // The faces must not show any probe's reflection.
        for (ReflectionProbe* other : m_Probes)
            SetProbeTexture(*other, nullptr);
    }
    if (probe.GetTargetPair() == nullptr)
        probe.SetTargetPair(&AcquireTargetPair(probe));
    RenderTexture* target = probe.GetTargetPair()->first;
    if (target != nullptr)
    {
        if (probe.GetType() == kReflectionProbeCube)
            RenderProbeCubeFaces(probe, *target, faceMask, probe.GetUseOcclusionCulling());
        else if (probe.GetType() == kReflectionProbeCard)
            RenderProbeCard(probe, *target, probe.GetUseOcclusionCulling());
    }
    // Rebuilding puts back the textures and decode values that were blacked out above.
    if (noBounce)
        UpdateProbeData();
}

// Publishes the result and gives the pair back. The valid flag is set before SetProbeData, which
// asks the probe for its texture again. If the copy fails, the flag keeps its old value, but the
// pending state and the pair are still released.
void ReflectionProbes::FinishProbe(ReflectionProbe& probe)
{
    if (probe.GetTargetPair() == nullptr)
        probe.SetTargetPair(&AcquireTargetPair(probe));
    ReflectionProbeTargetPair& pair = *probe.GetTargetPair();
    // Only a copy that drew marks the texture valid: renderers must never sample faces nobody wrote.
    if (probe.CopyResultToTexture(pair))
        probe.SetRealtimeTextureValid(true);
    probe.SetRenderPending(false);
    SetProbeData(probe, probe.GetDataIndex());
    pair.free = true;
    probe.SetTargetPair(nullptr);
}

// The convolution is split at mip 1: one step makes that mip alone, the next makes mip 2 and up
// and then finishes. The time-sliced kinds do one part each, while the full render does all of
// them in a row.
void ReflectionProbes::RunJob(const ReflectionProbeJob& job)
{
    ReflectionProbe& probe = *job.probe;
    switch (job.kind)
    {
    case kProbeJobRenderFaces:
        RenderProbeFaces(probe, job.faceMask);
        break;
    case kProbeJobConvolveMip1:
        if (probe.GetTargetPair() == nullptr)
            probe.SetTargetPair(&AcquireTargetPair(probe));
        ConvolveProbeTargets(*probe.GetTargetPair(), 1, 1, false);
        break;
    case kProbeJobConvolveRestAndFinish:
        if (probe.GetTargetPair() == nullptr)
            probe.SetTargetPair(&AcquireTargetPair(probe));
        ConvolveProbeTargets(*probe.GetTargetPair(), 2, kCubeConvolveNoLimit, true);
        FinishProbe(probe);
        break;
    case kProbeJobFullRender:
    {
        const int32_t bounces = ReflectionBouncesNow();
        // FinishProbe updates the probe's record at the end of each pass, so the next pass can
        // reflect the previous one. Three bounces on a cube probe draw 18 faces.
        for (int32_t bounce = 0; bounce < bounces; ++bounce)
        {
            RenderProbeFaces(probe, 63);
            // FinishProbe detached the pair in the previous pass, so each pass takes one from the
            // pool again.
            if (probe.GetTargetPair() == nullptr)
                probe.SetTargetPair(&AcquireTargetPair(probe));
            ConvolveProbeTargets(*probe.GetTargetPair(), 1, 1, false);
            if (probe.GetTargetPair() == nullptr)
                probe.SetTargetPair(&AcquireTargetPair(probe));
            ConvolveProbeTargets(*probe.GetTargetPair(), 2, kCubeConvolveNoLimit, true);
            FinishProbe(probe);
        }
        break;
    }
    default:
        break;
    }
}

// Everything that shapes the textures goes into the key, field by field, so no struct padding gets
// hashed. The sizes given must match the variable types, and a new texture setting has to be added
// here or probes would share unsuitable targets.
ReflectionProbeTargetPair& ReflectionProbes::AcquireTargetPair(ReflectionProbe& probe)
{
    Hash128 key;
    // The base device reports 0; a back end that keeps several kinds of target reports its own.
    const uint32_t deviceTarget = 0;
    const int32_t type = probe.GetType();
    const int32_t resolution = probe.GetResolution();
    const uint8_t hdr = probe.GetHDR() ? 1 : 0;
    const int32_t colorSpace = ProbeColorSpaceValue();
    const uint8_t linearPlain = colorSpace == 1 && !probe.GetHDR() ? 1 : 0;
    HashBytesInto(&deviceTarget, 4, key);
    HashBytesInto(&type, 4, key);
    HashBytesInto(&resolution, 4, key);
    HashBytesInto(&hdr, 1, key);
    HashBytesInto(&colorSpace, 4, key);
    HashBytesInto(&linearPlain, 1, key);

    for (ReflectionProbeTargetPair* pair : m_TargetPool)
    {
        if (pair->free && pair->key == key)
        {
            pair->free = false;
            return *pair;
        }
    }
    // No free match: two probes of equal configuration in progress at once need two entries. Later
    // renders reuse them, so the pool grows only to the peak demand per configuration.
    auto* pair = new ReflectionProbeTargetPair();
    pair->key = key;
    pair->free = false;
    pair->first = probe.CreateRealtimeTexture();
    pair->second = probe.CreateRealtimeTexture();
    m_TargetPool.push_back(pair);
    return *pair;
}

LightingCamera* ReflectionProbes::GetProbeCamera()
{
    // A null result is not remembered as final: the hook is asked again on the next call, so it
    // may be installed late.
    if (m_ProbeCamera == nullptr && GetReflectionProbeRenderHooks().createProbeCamera != nullptr)
        m_ProbeCamera = GetReflectionProbeRenderHooks().createProbeCamera();
    return m_ProbeCamera;
}

ReflectionProbes& GetReflectionProbes()
{
    // The assert is gone in release builds, so callers must be sure that Create has run; others
    // use the pointer form.
    assert(s_ReflectionProbes != nullptr);
    return *s_ReflectionProbes;
}

ReflectionProbes* GetReflectionProbesPtr()
{
    return s_ReflectionProbes;
}
