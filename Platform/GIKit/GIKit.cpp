/*
 * Runs a light solver behind a manager that turns calls into commands. With a command thread, the
 * worker takes them from a queue in order; without one, they run at once on the caller's thread.
 * Solves read lights and environments kept by GUID and write into private result buffers, which
 * Update copies to the output textures before it orders the next solve, so a result shows up in a
 * later Update. registryMutex guards the object maps and the results, and FlushCommands is the
 * barrier to use before touching worker state directly.
 */
#include "Platform/GIKit/GIKit.h"

#include "Platform/GIKit/GIKitControl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Geo
{
namespace
{
AnsiAllocator s_DefaultAllocator;
// Null stands for the default allocator, which GeoGetMemoryAllocator then returns.
IGeoMemoryAllocator* s_Allocator = nullptr;
} // namespace

// std::aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
// 20 bytes at alignment 16 become 32. A size of 0 takes one full alignment unit, so the caller
// still gets a real block. The alignment must be a power of two.
void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*)
{
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* block = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    // Only blocks that were really obtained are counted, which keeps the count in step with Free,
    // where null is not counted either.
    if (block != nullptr)
        GIKitControl::CountBlock(1);
    return block;
}

void AnsiAllocator::Free(void* block, const char*)
{
    if (block == nullptr)
        return;
    GIKitControl::CountBlock(-1);
    std::free(block);
}

// GeoAlignedFree uses the allocator that is set at the time of the free. Blocks still alive at a
// switch would go to an allocator that did not create them, so switch only when none are left.
void GeoSetMemoryAllocator(IGeoMemoryAllocator* allocator)
{
    s_Allocator = allocator;
}

IGeoMemoryAllocator* GeoGetMemoryAllocator()
{
    return s_Allocator != nullptr ? s_Allocator : &s_DefaultAllocator;
}

void* GeoAlignedMalloc(size_t size, size_t alignment, const char* label)
{
    // A failure can be forced here, so callers have to handle null even when memory is plentiful.
    if (GIKitControl::ShouldFail(GIKitControl::kAllocation))
        return nullptr;
    return GeoGetMemoryAllocator()->Allocate(size, alignment, label);
}

void GeoAlignedFree(void* block, const char* label)
{
    if (block != nullptr)
        GeoGetMemoryAllocator()->Free(block, label);
}
} // namespace Geo

namespace Enlighten
{
namespace
{
// Copies the bytes out instead of casting the pointer, because an offset into a byte block need
// not be aligned for T.
template <typename T> T ReadField(const uint8_t* fixed, size_t offset)
{
    T value;
    std::memcpy(&value, fixed + offset, sizeof(T));
    return value;
}

Geo::GeoGuid ReadGuid(const uint8_t* fixed, size_t offset)
{
    Geo::GeoGuid guid;
    std::memcpy(&guid, fixed + offset, sizeof(guid));
    return guid;
}

// Writes at the very start of the block, so it relies on the GUID being the first field there.
void WriteInvalidGuid(uint8_t* fixed)
{
    std::memset(fixed, 0xFF, sizeof(Geo::GeoGuid));
}
} // namespace

// The clear comes first, since it would wipe the GUID bytes written after it. The other two
// constructors keep the same order.
void ConstructRadSystemCore(RadSystemCore* core)
{
    std::memset(static_cast<void*>(core), 0, sizeof(*core));
    WriteInvalidGuid(core->m_Fixed);
}

void ConstructRadProbeSetCore(RadProbeSetCore* core)
{
    std::memset(static_cast<void*>(core), 0, sizeof(*core));
    WriteInvalidGuid(core->m_Fixed);
}

void ConstructRadCubeMapCore(RadCubeMapCore* core)
{
    std::memset(static_cast<void*>(core), 0, sizeof(*core));
    WriteInvalidGuid(core->m_Fixed);
}

// The conversions do nothing: ReadField takes the bytes in the order in which they lie in memory.
void ConvertEndian(EndianMode, InputWorkspace*) {}
void ConvertEndian(EndianMode, RadSystemCore*) {}
void ConvertEndian(EndianMode, TextureAlbedoWorkspaceMaterialData*) {}
void ConvertEndian(EndianMode, RadProbeSetCore*) {}
void ConvertEndian(EndianMode, PrecomputedVisibilityData*) {}

Geo::GeoGuid GetSystemGuid(const RadSystemCore& core)
{
    return ReadGuid(core.m_Fixed, GIKitFormat::kCoreGuidOffset);
}

int32_t GetOutputWidth(const RadSystemCore& core)
{
    return ReadField<int32_t>(core.m_Fixed, GIKitFormat::kCoreOutputWidthOffset);
}

int32_t GetOutputHeight(const RadSystemCore& core)
{
    return ReadField<int32_t>(core.m_Fixed, GIKitFormat::kCoreOutputHeightOffset);
}

int32_t GetEnvironmentResolution(const RadSystemCore& core)
{
    return ReadField<int32_t>(core.m_Fixed, GIKitFormat::kCoreEnvironmentResolutionOffset);
}

// Half the output size, rounded down: a width of 5 gives 2 and a width of 1 gives 0, in which case
// no albedo buffer is used.
void GetAlbedoSize(const RadSystemCore& core, int32_t& width, int32_t& height)
{
    width = GetOutputWidth(core) / 2;
    height = GetOutputHeight(core) / 2;
}

Geo::GeoGuid GetProbeSetGuid(const RadProbeSetCore& core)
{
    return ReadGuid(core.m_Fixed, GIKitFormat::kProbeSetGuidOffset);
}

int32_t GetProbeCount(const RadProbeSetCore& core)
{
    return ReadField<int32_t>(core.m_Fixed, GIKitFormat::kProbeSetProbeCountOffset);
}

int32_t GetEnvironmentResolution(const RadProbeSetCore& core)
{
    return ReadField<int32_t>(core.m_Fixed, GIKitFormat::kProbeSetEnvironmentResolutionOffset);
}

Geo::GeoGuid GetCubeMapGuid(const RadCubeMapCore& core)
{
    return ReadGuid(core.m_Fixed, GIKitFormat::kCubeMapGuidOffset);
}

int32_t GetCubeMapResolution(const RadCubeMapCore& core)
{
    return ReadField<int32_t>(core.m_Fixed, GIKitFormat::kCubeMapResolutionOffset);
}

int32_t GetEnvironmentResolution(const RadCubeMapCore& core)
{
    return ReadField<int32_t>(core.m_Fixed, GIKitFormat::kCubeMapEnvironmentResolutionOffset);
}

Geo::GeoGuid GetInputWorkspaceGuid(const InputWorkspace& workspace)
{
    return ReadGuid(workspace.m_Fixed, 0);
}

// The type of block 3 decides the sample layout; GetInputSamples takes its stride from here, so
// both agree on the sample size.
int32_t GetInputSampleFloats(const InputWorkspace& workspace)
{
    return workspace.m_Blocks[3].m_Type == GIKitFormat::kTypeSurfaceSamples ? GIKitFormat::kSurfaceSampleFloats
                                                                             : GIKitFormat::kInputSampleFloats;
}

// Returns a pointer into the workspace, not a copy. Bytes after the last whole sample are ignored,
// so with a stride of 32 bytes a block of 100 holds 3 samples. A missing or too short block gives
// null and a count of 0.
const float* GetInputSamples(const InputWorkspace& workspace, int32_t& count)
{
    const DataBlock& block = workspace.m_Blocks[3];
    const int32_t stride = int32_t(GetInputSampleFloats(workspace) * int32_t(sizeof(float)));
    if (block.m_DataStart == nullptr || block.m_Length < stride)
    {
        count = 0;
        return nullptr;
    }
    count = block.m_Length / stride;
    return static_cast<const float*>(block.m_DataStart);
}

// Interpolates linearly between neighbouring samples: position 2.25 gives three quarters of sample
// 2 and one quarter of sample 3.
float LightFalloffTable::Sample(float normalizedSquaredDistance) const
{
    // Written as a negated comparison so that NaN also returns 0 and never reaches the conversion
    // to an index.
    if (!(normalizedSquaredDistance < 1.0f))
        return 0.0f;
    if (normalizedSquaredDistance < 0.0f)
        normalizedSquaredDistance = 0.0f;
    const float position = normalizedSquaredDistance * float(GIKitFormat::kFalloffSamples - 1);
    // The cap keeps index + 1 inside the table when rounding pushes the position up to the last
    // sample.
    const int index = std::min(int(position), GIKitFormat::kFalloffSamples - 2);
    const float t = position - float(index);
    return m_Samples[index] + (m_Samples[index + 1] - m_Samples[index]) * t;
}

// With all samples at zero, a light that uses the table gives nothing until it is filled.
void ConstructLightFalloffTable(LightFalloffTable* table)
{
    std::memset(static_cast<void*>(table), 0, sizeof(*table));
}

// The flag makes the next Solve pick this system up; setting the same GUID again costs no solve.
void BaseSystem::SetEnvironment(Geo::GeoGuid guid)
{
    if (guid != m_Environment)
        m_InputFlags |= 2u;
    m_Environment = guid;
}

void BaseSystem::SetAlbedoData(SystemAlbedoData data)
{
    m_Albedo = data;
    m_InputFlags |= 2u;
}

// The base class has no place for the two buffers but still receives ownership, so it frees them.
// The qualified call stays with the base version whatever a derived class defines.
void BaseSystem::AdoptAlbedoData(SystemAlbedoData data, uint8_t* albedo, uint8_t* emission)
{
    Geo::GeoAlignedFree(albedo, "CpuSystem albedo");
    Geo::GeoAlignedFree(emission, "CpuSystem emission");
    BaseSystem::SetAlbedoData(data);
}

// Core, workspace and visibility are kept as pointers and not freed by the destructor, so they
// must outlive the system.
CpuSystem::CpuSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                     const PrecomputedVisibilityData* visibility)
    : m_Core(core), m_Workspace(workspace), m_Visibility(visibility)
{
    m_Guid = GetSystemGuid(*core);
    // Starts with a changed input, so the first Solve takes the system even if the lighting has
    // not changed.
    m_InputFlags = 2u;
}

CpuSystem::~CpuSystem()
{
    Geo::GeoAlignedFree(m_Output, "CpuSystem output");
    Geo::GeoAlignedFree(m_InputLighting, "CpuSystem input lighting");
    Geo::GeoAlignedFree(m_AlbedoInput, "CpuSystem albedo");
    Geo::GeoAlignedFree(m_EmissionInput, "CpuSystem emission");
}

namespace
{
// The bytes of one albedo or emission buffer of the core (RGBA8 at the albedo size).
size_t AlbedoBufferBytes(const RadSystemCore& core)
{
    int32_t width = 0, height = 0;
    GetAlbedoSize(core, width, height);
    // An output of 64 x 32 has an albedo of 32 x 16 texels, which is 2048 bytes. A size of 0 makes
    // CopyAlbedoBuffer return null.
    return width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
}

// A new copy of `bytes` of `source`; null when the source is null or allocation fails.
uint8_t* CopyAlbedoBuffer(uintptr_t source, size_t bytes, const char* label)
{
    if (source == 0 || bytes == 0)
        return nullptr;
    uint8_t* copy = static_cast<uint8_t*>(Geo::GeoAlignedMalloc(bytes, 16, label));
    if (copy != nullptr)
        std::memcpy(copy, reinterpret_cast<const uint8_t*>(source), bytes);
    return copy;
}

// Takes ownership of incoming, and null simply drops the held buffer. The old buffer is freed
// first, so incoming must not be the held one.
void ReplaceAlbedoBuffer(uint8_t*& held, uint8_t* incoming, const char* label)
{
    Geo::GeoAlignedFree(held, label);
    held = incoming;
}
} // namespace

// Words 1 and 2 carry the addresses of the albedo and emission pixels. They are copied before this
// returns, so the sender's buffers are not needed afterwards.
void CpuSystem::SetAlbedoData(SystemAlbedoData data)
{
    const size_t bytes = AlbedoBufferBytes(*m_Core);
    AdoptAlbedoData(data, CopyAlbedoBuffer(data.m_Words[1], bytes, "CpuSystem albedo"),
                    CopyAlbedoBuffer(data.m_Words[2], bytes, "CpuSystem emission"));
}

// Takes over both buffers, including null ones, which remove what was held before.
void CpuSystem::AdoptAlbedoData(SystemAlbedoData data, uint8_t* albedo, uint8_t* emission)
{
    BaseSystem::SetAlbedoData(data);
    ReplaceAlbedoBuffer(m_AlbedoInput, albedo, "CpuSystem albedo");
    ReplaceAlbedoBuffer(m_EmissionInput, emission, "CpuSystem emission");
    // The low 32 bits of word 3 are the bit pattern of a float, not an integer to convert.
    const uint32_t bits = uint32_t(data.m_Words[3]);
    float scale = 0.0f;
    std::memcpy(&scale, &bits, sizeof(scale));
    // NaN, infinity, zero and negative scales all become 0, which turns emission off.
    m_EmissionScale = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

// The count is 0 while no lighting buffer exists. The buffer holds four floats per sample and
// still belongs to the system.
const float* CpuSystem::GetInputLighting(int32_t& count) const
{
    count = m_InputLighting != nullptr ? m_SampleCount : 0;
    return m_InputLighting;
}

// This class has no texture of its own; with null from here and from GetOutputTexture, Update
// skips the pixel copy.
uint8_t* CpuSystem::AcquireOutputTexture(int)
{
    return nullptr;
}

uint8_t* CpuSystem::GetOutputTexture(int) const
{
    return nullptr;
}

int32_t CpuSystem::GetOutputRowBytes(int) const
{
    return 0;
}

// Kinds outside the array are ignored instead of written.
void CpuSystem::SetOutputDirty(int kind, bool dirty)
{
    if (kind >= 0 && kind < kOutputKinds)
        m_OutputDirty[kind] = dirty;
}

void CpuSystem::CommitOutputs() {}

BaseProbeSet::BaseProbeSet(const RadProbeSetCore* core, float* output)
    : m_Guid(GetProbeSetGuid(*core)), m_Core(core), m_Output(output)
{
}

// Frees only the solver's own result; the output array was passed in and stays with its provider.
BaseProbeSet::~BaseProbeSet()
{
    Geo::GeoAlignedFree(m_Result, "BaseProbeSet result");
}

// Gives up the texture through Release instead of deleting it.
BaseCubeMap::~BaseCubeMap()
{
    if (m_GpuTexture != nullptr)
        m_GpuTexture->Release();
}

BaseCubeMap::BaseCubeMap(const RadCubeMapCore* core, const float* matrix)
    : m_Guid(GetCubeMapGuid(*core)), m_Core(core)
{
    // Without a matrix the identity is used: the indexes divisible by 5 are 0, 5, 10 and 15, the
    // diagonal of a 4 x 4 matrix.
    for (int i = 0; i < 16; ++i)
        m_Matrix[i] = matrix != nullptr ? matrix[i] : (i % 5 == 0 ? 1.0f : 0.0f);
}

// ---- Command stream -------------------------------------------------------------------------------

struct CommandStream::Impl
{
    // Guards the queue, both counters and the stop flag.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    // Records wait here in the order of Commit. The queue owns them until the worker takes them
    // out.
    std::deque<Command*> queue;
    uint64_t committed = 0;
    uint64_t executed = 0;
    // A request to stop, not an immediate end: the thread still empties the queue first.
    bool stopping = false;
};

CommandStream::CommandStream() : m_Impl(new Impl) {}

// Records left in the queue are destroyed without being executed. Their memory comes from
// aligned_alloc in Reserve, so the destructor is called by hand and std::free follows.
CommandStream::~CommandStream()
{
    for (Command* command : m_Impl->queue)
    {
        command->~Command();
        std::free(command);
    }
    delete m_Impl;
}

// Returns raw memory, rounded up to a multiple of 16: 40 bytes become 48. The caller must
// construct a command in it before Commit.
void* CommandStream::Reserve(size_t size)
{
    // Records are small fixed-size objects; each lives in its own slot until it has run.
    void* slot = std::aligned_alloc(alignof(std::max_align_t), (size + 15) / 16 * 16);
    // Callers construct into the slot without a check, so running out of memory ends the process
    // here.
    if (slot == nullptr)
        std::abort();
    return slot;
}

// The cast from void* requires the Command part to lie at the start of the record.
void CommandStream::Commit(void* record)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->queue.push_back(static_cast<Command*>(record));
    ++m_Impl->committed;
}

// Belongs after Commit: a worker woken before the record is queued would find nothing and go back
// to waiting.
void CommandStream::Signal()
{
    m_Impl->wake.notify_one();
}

// ---- Worker -------------------------------------------------------------------------------------

namespace
{
struct LightEntry
{
    InputLight light;
};

// Faces are borrowed and read only at the commit, which reduces them to the mean; solves use just
// that mean.
struct EnvironmentEntry
{
    int32_t resolution = 0;
    const float* faces = nullptr;
    // While false, solves treat the environment as absent.
    bool committed = false;
    float mean[3] = {};
};

uint32_t EncodeRGBM(float r, float g, float b)
{
    constexpr float kRange = 5.0f;
    r = std::clamp(r / kRange, 0.0f, 1.0f);
    g = std::clamp(g / kRange, 0.0f, 1.0f);
    b = std::clamp(b / kRange, 0.0f, 1.0f);
    // The small floor keeps black from dividing by zero; it ends up with the lowest multiplier,
    // 1/255.
    float m = std::max(std::max(r, g), std::max(b, 1e-6f));
    // Rounded up to a byte step, so that the channels divided by it stay at or below 1.
    m = std::ceil(m * 255.0f) / 255.0f;
    const auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(r / m) | (byte(g / m) << 8) | (byte(b / m) << 16) | (byte(m) << 24);
}
} // namespace

struct MultithreadCpuWorker::Impl
{
    MultithreadCpuWorker* owner = nullptr;
    IThreadGroup* threadGroup = nullptr;
    IGpuTextureAllocator* textureAllocator = nullptr;
    // The worker owns the objects in these three maps; they are freed on removal or in its
    // destructor.
    std::map<Geo::GeoGuid, CpuSystem*> systems;
    std::map<Geo::GeoGuid, BaseProbeSet*> probeSets;
    std::map<Geo::GeoGuid, BaseCubeMap*> cubeMaps;
    // Lights and environments are changed by commands alone, so they need no lock against the
    // solve, which is itself run by a command.
    std::map<Geo::GeoGuid, InputLight> lights;
    std::map<Geo::GeoGuid, EnvironmentEntry> environments;
    std::mutex registryMutex; // presence queries come from the main thread
    std::thread thread;
    // Set at the start, so the first solve covers all systems.
    bool lightingChanged = true;
    WorkerProperties properties;

    void Solve();
    void SolveSystem(CpuSystem& system);
    void SolveProbeSet(BaseProbeSet& probeSet);
    // A null normal: the sample takes every light whole, whatever its direction.
    void LightAt(const float* position, const float* normal, float out[3]) const;
    // Returns null both for an unknown GUID and for one without a commit since its last update.
    // The pointer refers into the map and must not be kept after the solve.
    const EnvironmentEntry* Environment(Geo::GeoGuid guid) const
    {
        auto found = environments.find(guid);
        return found != environments.end() && found->second.committed ? &found->second : nullptr;
    }
};

// Adds to out without clearing it, so the environment light already in there is kept. Reads shared
// state only, which lets several solving threads call it together.
void MultithreadCpuWorker::Impl::LightAt(const float* position, const float* normal, float out[3]) const
{
    for (const auto& [guid, light] : lights)
    {
        float weight = 1.0f;
        // Towards the light: against a directional light's direction, else to its position.
        float toLight[3] = {-light.m_Direction[0], -light.m_Direction[1], -light.m_Direction[2]};
        // Type 2 is the directional light: it has no position or range here and keeps the full
        // weight of 1.
        if (light.m_Type != 2)
        {
            const float dx = position[0] - light.m_Position[0];
            const float dy = position[1] - light.m_Position[1];
            const float dz = position[2] - light.m_Position[2];
            const float range = light.m_Range > 0.0f ? light.m_Range : 1.0f;
            // Distance and range stay squared, which saves a root: a distance of 2 at range 4
            // gives 4 / 16 = 0.25, the form LightFalloffTable::Sample expects.
            const float d2 = (dx * dx + dy * dy + dz * dz) / (range * range);
            // Without a table the light has a hard edge: full strength inside the range, nothing
            // from the range outwards.
            weight = light.m_FalloffTable != nullptr ? light.m_FalloffTable->Sample(d2) : (d2 < 1.0f ? 1.0f : 0.0f);
            toLight[0] = -dx;
            toLight[1] = -dy;
            toLight[2] = -dz;
        }
        if (normal != nullptr)
        {
            // The normals are loaded data: taken as directions whatever their length.
            const float lengths =
                std::sqrt((toLight[0] * toLight[0] + toLight[1] * toLight[1] + toLight[2] * toLight[2]) *
                          (normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]));
            // The cosine of the angle between normal and light. A zero length, as for a sample
            // exactly at the light's position, counts as fully facing and avoids the division.
            const float facing =
                lengths > 0.0f ? (normal[0] * toLight[0] + normal[1] * toLight[1] + normal[2] * toLight[2]) / lengths
                               : 1.0f;
            // Not a number (a broken normal) faces nothing.
            weight *= facing > 0.0f ? facing : 0.0f;
        }
        out[0] += light.m_Colour[0] * weight;
        out[1] += light.m_Colour[1] * weight;
        out[2] += light.m_Colour[2] * weight;
    }
}

// Computes one packed colour per output texel into a local vector and takes the lock only to
// publish it. It touches no other system, so different systems can be solved on different threads.
void MultithreadCpuWorker::Impl::SolveSystem(CpuSystem& system)
{
    const int32_t width = GetOutputWidth(*system.m_Core);
    const int32_t height = GetOutputHeight(*system.m_Core);
    // The product is formed in 64 bits, so huge sizes cannot overflow before the limit of 2^24
    // texels rejects them. After this check the int32_t product below fits.
    if (width <= 0 || height <= 0 || int64_t(width) * height > (1 << 24))
        return;
    const int32_t texels = width * height;
    int32_t sampleCount = 0;
    const float* samples = system.m_Workspace != nullptr ? GetInputSamples(*system.m_Workspace, sampleCount) : nullptr;
    const int32_t sampleFloats = system.m_Workspace != nullptr ? GetInputSampleFloats(*system.m_Workspace) : 0;
    const bool hasNormals = sampleFloats == GIKitFormat::kSurfaceSampleFloats;
    // Allocated once, at four floats (16 bytes) per sample, and then reused. If it fails, the
    // texels are still solved and only the input lighting is not stored.
    if (system.m_InputLighting == nullptr && sampleCount > 0)
        system.m_InputLighting =
            static_cast<float*>(Geo::GeoAlignedMalloc(size_t(sampleCount) * 16, 16, "CpuSystem input lighting"));
    system.m_SampleCount = sampleCount;
    // Solved aside: the caller's Update copies the output while the next solve may run.
    std::vector<uint32_t> result(size_t(texels), 0u);
    const EnvironmentEntry* environment = Environment(system.GetEnvironment());
    const float scale = properties.m_IndirectOutputScale;
    int32_t albedoWidth = 0, albedoHeight = 0;
    GetAlbedoSize(*system.m_Core, albedoWidth, albedoHeight);
    const bool hasAlbedo = system.m_AlbedoInput != nullptr && albedoWidth > 0 && albedoHeight > 0;
    for (int32_t i = 0; i < texels; ++i)
    {
        float light[3] = {0.0f, 0.0f, 0.0f};
        float albedo = 1.0f;
        // The albedo texel under the output texel (the albedo is half the output's size).
        const uint8_t* albedoTexel = nullptr;
        const uint8_t* emissionTexel = nullptr;
        if (hasAlbedo)
        {
            // Two output texels share one albedo texel in each direction. The cap matters for odd
            // sizes: at width 5 the albedo is 2 wide, and x = 4 would otherwise select column 2.
            const int32_t ax = std::min((i % width) / 2, albedoWidth - 1);
            const int32_t ay = std::min((i / width) / 2, albedoHeight - 1);
            const size_t at = (size_t(ay) * size_t(albedoWidth) + size_t(ax)) * 4;
            // An alpha of 0 marks a texel without albedo; the sample's own value is used instead.
            // Emission is taken whatever this alpha says.
            if (system.m_AlbedoInput[at + 3] != 0)
                albedoTexel = system.m_AlbedoInput + at;
            if (system.m_EmissionInput != nullptr)
                emissionTexel = system.m_EmissionInput + at;
        }
        if (environment != nullptr)
        {
            light[0] = environment->mean[0];
            light[1] = environment->mean[1];
            light[2] = environment->mean[2];
        }
        // Sample i lights texel i. Texels beyond the last sample get only the environment, with an
        // albedo of 1.
        if (i < sampleCount)
        {
            // A sample starts with its position, followed by the albedo at index 3 and, in the
            // longer layout, the normal from index 4.
            const float* sample = samples + size_t(i) * size_t(sampleFloats);
            LightAt(sample, hasNormals ? sample + 4 : nullptr, light);
            albedo = sample[3];
            if (system.m_InputLighting != nullptr)
            {
                // Stores the incoming light, environment included, before albedo and emission are
                // applied.
                float* out = system.m_InputLighting + size_t(i) * 4;
                out[0] = light[0];
                out[1] = light[1];
                out[2] = light[2];
                out[3] = 1.0f;
            }
        }
        float reflected[3] = {albedo * light[0], albedo * light[1], albedo * light[2]};
        // The texel's colour replaces the sample's single albedo value; the two are not
        // multiplied.
        if (albedoTexel != nullptr)
            for (int c = 0; c < 3; ++c)
                reflected[c] = float(albedoTexel[c]) / 255.0f * light[c];
        // Emission is added after the reflection, so it shows even where no light arrives.
        if (emissionTexel != nullptr)
            for (int c = 0; c < 3; ++c)
                reflected[c] += float(emissionTexel[c]) / 255.0f * system.m_EmissionScale;
        result[size_t(i)] = EncodeRGBM(scale * reflected[0], scale * reflected[1], scale * reflected[2]);
    }
    // Held only for the copy, so Update on another thread does not wait for the whole solve.
    std::lock_guard<std::mutex> lock(registryMutex);
    if (system.m_Output == nullptr)
        system.m_Output = static_cast<uint8_t*>(Geo::GeoAlignedMalloc(size_t(texels) * 4, 16, "CpuSystem output"));
    // Without an output buffer the input flags stay as they are and no result is announced.
    if (system.m_Output == nullptr)
        return;
    std::memcpy(system.m_Output, result.data(), size_t(texels) * 4);
    // Set after the copy and under the same lock, so Update cannot see the mark before the pixels
    // are complete.
    system.m_ResultReady = true;
    system.ClearInputFlags();
}

// Gives all probes of the set the same coefficients, built from the environment's mean and the
// directional lights. The result goes to m_Result; the caller's output array is filled later by
// WriteProbeSetOutput.
void MultithreadCpuWorker::Impl::SolveProbeSet(BaseProbeSet& probeSet)
{
    float* output = probeSet.GetOutput();
    const int32_t count = GetProbeCount(*probeSet.GetCore());
    if (output == nullptr || count <= 0)
        return;
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    if (const EnvironmentEntry* environment = Environment(probeSet.GetEnvironment()))
    {
        ambient[0] = environment->mean[0];
        ambient[1] = environment->mean[1];
        ambient[2] = environment->mean[2];
    }
    // Band 0 carries the uniform terms: the environment's mean and the directional lights.
    float uniform[3] = {ambient[0], ambient[1], ambient[2]};
    float band1[3][3] = {};
    for (const auto& [guid, light] : lights)
    {
        // Lights with a position are skipped, as no probe position is read here.
        if (light.m_Type != 2)
            continue;
        for (int c = 0; c < 3; ++c)
        {
            uniform[c] += light.m_Colour[c];
            // Subtracted because m_Direction points away from the light: a light shining down (0,
            // -1, 0) gives a positive y term.
            for (int axis = 0; axis < 3; ++axis)
                band1[c][axis] -= light.m_Colour[c] * light.m_Direction[axis];
        }
    }
    constexpr float kBand0 = 0.886226925f; // sqrt(pi) / 2
    constexpr float kBand1 = 1.023326708f; // sqrt(pi / 3)
    std::lock_guard<std::mutex> lock(registryMutex);
    // The buffer is kept between solves and replaced only when the probe count differs.
    if (probeSet.m_Result == nullptr || probeSet.m_ResultCount != count)
    {
        Geo::GeoAlignedFree(probeSet.m_Result, "BaseProbeSet result");
        // Reset before the allocation, so a failure leaves a null buffer together with a count of
        // 0.
        probeSet.m_ResultCount = 0;
        probeSet.m_Result =
            static_cast<float*>(Geo::GeoAlignedMalloc(size_t(count) * 12 * sizeof(float), 16, "BaseProbeSet result"));
        if (probeSet.m_Result == nullptr)
            return;
        probeSet.m_ResultCount = count;
    }
    for (int32_t probe = 0; probe < count; ++probe)
    {
        // Twelve floats per probe, four for each colour channel: the green constant term of probe
        // 2 lies at 2 x 12 + 4 = 28.
        float* sh = probeSet.m_Result + size_t(probe) * 12;
        for (int c = 0; c < 3; ++c)
        {
            // The constant term, then the x, y and z terms.
            sh[c * 4 + 0] = uniform[c] * kBand0;
            sh[c * 4 + 1] = band1[c][0] * kBand1;
            sh[c * 4 + 2] = band1[c][1] * kBand1;
            sh[c * 4 + 3] = band1[c][2] * kBand1;
        }
    }
}

namespace
{
// What the worker function of one solve shares: the systems and the next one to take.
struct SolveContext
{
    MultithreadCpuWorker::Impl* impl;
    std::vector<CpuSystem*>* systems;
    // Shared by all solving threads; each increment hands out an index that no other thread gets.
    std::atomic<size_t> next{0};
};
} // namespace

// Solves at most one system and says whether more may be left, so callers repeat it until false.
// With 3 systems, indexes 0 and 1 return true and index 2 returns false; later calls find an index
// past the end and do nothing.
bool RunWorkerFunction(MultithreadCpuWorker*, void* argument)
{
    SolveContext* context = static_cast<SolveContext*>(argument);
    // Relaxed order is enough because only the uniqueness of the index matters; the counter
    // publishes no other data.
    const size_t index = context->next.fetch_add(1, std::memory_order_relaxed);
    if (index >= context->systems->size())
        return false;
    context->impl->SolveSystem(*(*context->systems)[index]);
    return index + 1 < context->systems->size();
}

// Collects the work under the lock, solves systems on the thread group and the calling thread,
// then does the probe sets one after another.
void MultithreadCpuWorker::Impl::Solve()
{
    // Only the worker removes objects; adds from the main thread take the lock.
    std::vector<CpuSystem*> dirty;
    std::vector<BaseProbeSet*> probes;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        // A lighting change affects all systems; otherwise only those with input flags are solved
        // again. Probe sets are solved each time.
        for (auto& [guid, system] : systems)
            if (lightingChanged || system->GetInputFlags() != 0)
                dirty.push_back(system);
        for (auto& [guid, probeSet] : probeSets)
            probes.push_back(probeSet);
    }
    // Lives on this stack frame, so Execute must not return while a task still uses it.
    SolveContext context{this, &dirty};
    const int threads = threadGroup != nullptr ? threadGroup->GetThreadCount() : 0;
    if (threads > 0 && !dirty.empty())
    {
        std::vector<ThreadGroupTask> tasks(static_cast<size_t>(threads));
        for (ThreadGroupTask& task : tasks)
        {
            task.m_Worker = owner;
            task.m_Argument = &context;
        }
        threadGroup->Execute(tasks.data());
    }
    // Whatever the group left (none, or a worker that did not run) is solved here.
    while (RunWorkerFunction(owner, &context))
    {
    }
    for (BaseProbeSet* probeSet : probes)
        SolveProbeSet(*probeSet);
    // Cleared only after the systems were chosen by it; earlier, a lighting change would be lost
    // for systems without input flags.
    lightingChanged = false;
}

// With threaded off no thread is started and commands run on the sender's thread.
MultithreadCpuWorker::MultithreadCpuWorker(IThreadGroup* threadGroup, IGpuTextureAllocator* textureAllocator,
                                           bool threaded)
    : m_Impl(new Impl), m_Threaded(threaded)
{
    // The Impl fields are filled before the thread starts, because its commands use them.
    m_Impl->owner = this;
    m_Impl->threadGroup = threadGroup;
    m_Impl->textureAllocator = textureAllocator;
    if (!m_Threaded)
        return;
    m_Impl->thread = std::thread([this] {
        CommandStream::Impl& stream = *m_Stream.m_Impl;
        std::unique_lock<std::mutex> lock(stream.mutex);
        for (;;)
        {
            stream.wake.wait(lock, [&] { return stream.stopping || !stream.queue.empty(); });
            // Leaves only when the queue is empty too, so commands committed before the stop are
            // still executed.
            if (stream.queue.empty() && stream.stopping)
                break;
            Command* command = stream.queue.front();
            stream.queue.pop_front();
            // Released during the command, so other threads can queue more work while a long solve
            // runs.
            lock.unlock();
            command->Execute(this);
            command->~Command();
            std::free(command);
            lock.lock();
            ++stream.executed;
            stream.done.notify_all();
        }
    });
}

// The thread must end before the objects are freed, since a running command could still use them.
MultithreadCpuWorker::~MultithreadCpuWorker()
{
    if (m_Impl->thread.joinable())
    {
        {
            // Set under the mutex, so the thread cannot check the flag, miss the change and then
            // sleep through the notification.
            std::lock_guard<std::mutex> lock(m_Stream.m_Impl->mutex);
            m_Stream.m_Impl->stopping = true;
        }
        m_Stream.m_Impl->wake.notify_one();
        m_Impl->thread.join();
    }
    for (auto& [guid, system] : m_Impl->systems)
        MultithreadCpuUpdateManager::FreeObject(system);
    for (auto& [guid, probeSet] : m_Impl->probeSets)
        MultithreadCpuUpdateManager::FreeObject(probeSet);
    for (auto& [guid, cubeMap] : m_Impl->cubeMaps)
        MultithreadCpuUpdateManager::FreeObject(cubeMap);
    delete m_Impl;
}

// The lock covers the lookup alone. The pointer is good only until a remove command for this GUID
// runs.
BaseSystem* MultithreadCpuWorker::FindSystem(Geo::GeoGuid guid)
{
    std::lock_guard<std::mutex> lock(m_Impl->registryMutex);
    auto found = m_Impl->systems.find(guid);
    return found != m_Impl->systems.end() ? found->second : nullptr;
}

BaseProbeSet* MultithreadCpuWorker::FindProbeSet(Geo::GeoGuid guid)
{
    std::lock_guard<std::mutex> lock(m_Impl->registryMutex);
    auto found = m_Impl->probeSets.find(guid);
    return found != m_Impl->probeSets.end() ? found->second : nullptr;
}

BaseCubeMap* MultithreadCpuWorker::FindCubeMap(Geo::GeoGuid guid)
{
    std::lock_guard<std::mutex> lock(m_Impl->registryMutex);
    auto found = m_Impl->cubeMaps.find(guid);
    return found != m_Impl->cubeMaps.end() ? found->second : nullptr;
}

// Hands back a copy that the receiver must release with GeoAlignedFree. The result stays null if
// the system is unknown or memory runs out.
void MultithreadCpuWorker::CopyInputLighting(CopyInputLightingBufferInfo info)
{
    GIKitControl::Record("CopyInputLighting");
    if (info.m_Result == nullptr)
        return;
    *info.m_Result = nullptr;
    if (GIKitControl::ShouldFail(GIKitControl::kCopyInputLighting))
        return;
    BaseSystem* base = FindSystem(info.m_SystemGuid);
    if (base == nullptr)
        return;
    CpuSystem* system = static_cast<CpuSystem*>(base);
    int32_t count = 0;
    const float* lighting = system->GetInputLighting(count);
    // Without samples one zeroed entry is still returned, so a non-null result means that the
    // system was found.
    const size_t bytes = size_t(count > 0 ? count : 1) * 16;
    float* copy = static_cast<float*>(Geo::GeoAlignedMalloc(bytes, 16, "CopyInputLighting"));
    if (copy == nullptr)
        return;
    std::memset(copy, 0, bytes);
    if (lighting != nullptr)
        std::memcpy(copy, lighting, size_t(count) * 16);
    *info.m_Result = copy;
}

// The whole solve is done in this call, hence false for no work left.
bool MultithreadCpuWorker::DoWork()
{
    m_Impl->Solve();
    return false;
}

// ---- Update manager -----------------------------------------------------------------------------

namespace
{
// A command running a function object on the worker (the manager's own operations).
template <typename F> class CallCommand : public Command
{
public:
    // Holds its own copy of the function, so captured values live until the command has run.
    // Captured pointers must stay valid that long.
    explicit CallCommand(F function) : m_Function(function) {}
    void Execute(MultithreadCpuWorker* worker) override { m_Function(worker); }

private:
    F m_Function;
};

template <typename F> void SendCall(MultithreadCpuUpdateManager& manager, F function)
{
    manager.Send(CallCommand<F>(function));
}

// Albedo sent with copies of its buffers, taken on the sending thread; the target system takes
// them over, or they are freed with the record.
class AlbedoHandoverCommand : public Command
{
public:
    using Sent = SetParameterCommand<BaseSystem, SystemAlbedoData>;
    AlbedoHandoverCommand(const Sent& sent, uint8_t* albedo, uint8_t* emission)
        : m_Target(sent.GetTarget()), m_Data(sent.GetParameter()), m_Function(sent.GetFunction()), m_Albedo(albedo),
          m_Emission(emission)
    {
    }
    // Two copies would both free the same buffers, so copying is ruled out.
    AlbedoHandoverCommand(const AlbedoHandoverCommand&) = delete;
    AlbedoHandoverCommand& operator=(const AlbedoHandoverCommand&) = delete;
    ~AlbedoHandoverCommand() override
    {
        Geo::GeoAlignedFree(m_Albedo, "CpuSystem albedo");
        Geo::GeoAlignedFree(m_Emission, "CpuSystem emission");
    }
    void Execute(MultithreadCpuWorker* worker) override
    {
        GIKitControl::Record("SetParameter");
        BaseSystem* system = worker->Find<BaseSystem>(m_Target);
        // If the system was removed in the meantime, the buffers are still held here and the
        // destructor frees them.
        if (system == nullptr || m_Function == nullptr)
            return;
        if (m_Function == &BaseSystem::SetAlbedoData)
        {
            // The members are set to null as ownership moves to the system, which leaves the
            // destructor nothing to free.
            system->AdoptAlbedoData(m_Data, std::exchange(m_Albedo, nullptr), std::exchange(m_Emission, nullptr));
            return;
        }
        // another operation of this form reads the copies, never the sender's buffers
        SystemAlbedoData copied = m_Data;
        // Words 1 and 2 now point to the copies, which live only until this record is destroyed;
        // the called operation must not keep the addresses.
        copied.m_Words[1] = reinterpret_cast<uintptr_t>(m_Albedo);
        copied.m_Words[2] = reinterpret_cast<uintptr_t>(m_Emission);
        (system->*m_Function)(copied);
    }

private:
    Geo::GeoGuid m_Target;
    SystemAlbedoData m_Data;
    Sent::Function m_Function;
    uint8_t* m_Albedo;
    uint8_t* m_Emission;
};

// Lives on the stack of the thread waiting in FlushCommands; the flag is needed because the
// command may run before the wait begins.
struct FlushState
{
    std::mutex mutex;
    std::condition_variable done;
    bool reached = false;
};
} // namespace

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_ThreadGroup(properties.m_ThreadGroup), m_TextureAllocator(properties.m_TextureAllocator)
{
    // The group starts before the worker is created, so it is running when the first solve uses
    // it.
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Start();
    m_Worker = new MultithreadCpuWorker(properties.m_ThreadGroup, properties.m_TextureAllocator, properties.m_Threaded);
    GIKitControl::Record("Create");
}

// The worker goes first, as commands still in its queue may run solves on the thread group. Stop
// may already have been called by ShutdownThreadGroup, so the group has to accept it twice.
MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    delete m_Worker;
    m_Worker = nullptr;
    if (m_ThreadGroup != nullptr)
    {
        m_ThreadGroup->Stop();
        m_ThreadGroup->Destroy();
        m_ThreadGroup = nullptr;
    }
}

// The object is built in memory from the Geo allocator, so it must end through ShutdownAndDestroy
// and not through delete. Returns null when the memory cannot be had.
MultithreadCpuUpdateManager* MultithreadCpuUpdateManager::Create(const UpdateManagerProperties& properties)
{
    void* block = Geo::GeoAlignedMalloc(sizeof(MultithreadCpuUpdateManager), 16, "MultithreadCpuUpdateManager");
    if (block == nullptr)
        return nullptr;
    return new (block) MultithreadCpuUpdateManager(properties);
}

// Copies the pixels on the calling thread, so the sender may release its buffers as soon as this
// returns. For a GUID not yet added the size stays 0 and no pixels are copied, so add the system
// first.
void MultithreadCpuUpdateManager::Send(const SetParameterCommand<BaseSystem, SystemAlbedoData>& command)
{
    // The target's size, read under the registry lock: a system is freed only under it.
    size_t bytes = 0;
    {
        MultithreadCpuWorker::Impl& impl = *m_Worker->m_Impl;
        std::lock_guard<std::mutex> lock(impl.registryMutex);
        const auto found = impl.systems.find(command.GetTarget());
        if (found != impl.systems.end())
            bytes = AlbedoBufferBytes(*found->second->GetCore());
    }
    const SystemAlbedoData& data = command.GetParameter();
    uint8_t* albedo = CopyAlbedoBuffer(data.m_Words[1], bytes, "CpuSystem albedo");
    uint8_t* emission = CopyAlbedoBuffer(data.m_Words[2], bytes, "CpuSystem emission");
    if (m_Worker->IsCommandThreadEnabled())
    {
        CommandStream& stream = m_Worker->GetCommandStream();
        void* slot = stream.Reserve(sizeof(AlbedoHandoverCommand));
        new (slot) AlbedoHandoverCommand(command, albedo, emission);
        stream.Commit(slot);
        stream.Signal();
    }
    else
    {
        // Runs at once as a local object, whose destructor frees whatever the target did not take.
        AlbedoHandoverCommand now(command, albedo, emission);
        now.Execute(m_Worker);
    }
}

// Only the first call has an effect; it waits until the commands sent so far have run.
void MultithreadCpuUpdateManager::Shutdown()
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;
    GIKitControl::Record("Shutdown");
    FlushCommands();
}

void MultithreadCpuUpdateManager::ShutdownThreadGroup()
{
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Stop();
}

// The order matters: finish the queue, stop the group, run the destructor, then return the memory.
// The pointer is dead afterwards.
void MultithreadCpuUpdateManager::ShutdownAndDestroy()
{
    Shutdown();
    ShutdownThreadGroup();
    this->~MultithreadCpuUpdateManager();
    Geo::GeoAlignedFree(this, "MultithreadCpuUpdateManager");
}

// First delivers the results of earlier solves, then orders the next one. With a command thread it
// does not wait for that solve.
void MultithreadCpuUpdateManager::Update()
{
    GIKitControl::Record("Update");
    {
        MultithreadCpuWorker::Impl& impl = *m_Worker->m_Impl;
        std::lock_guard<std::mutex> lock(impl.registryMutex);
        for (auto& [guid, system] : impl.systems)
        {
            if (!system->m_ResultReady || system->m_Output == nullptr)
                continue;
            // Cleared before the target is checked, so a result without a usable target is dropped
            // and not tried again at the next Update.
            system->m_ResultReady = false;
            uint8_t* target = system->GetOutputTexture(0);
            if (target == nullptr)
                target = system->AcquireOutputTexture(0);
            const int32_t width = GetOutputWidth(*system->m_Core);
            const int32_t height = GetOutputHeight(*system->m_Core);
            const int32_t rowBytes = system->GetOutputRowBytes(0);
            if (target == nullptr || rowBytes < width * 4)
                continue;
            // Copied row by row because the target's rows may be longer: at width 100 and 512
            // bytes per row, 400 bytes are written and 112 left alone.
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(target + size_t(y) * size_t(rowBytes), system->m_Output + size_t(y) * size_t(width) * 4,
                            size_t(width) * 4);
            system->SetOutputDirty(0, true);
            system->CommitOutputs();
        }
    }
    SendCall(*this, [](MultithreadCpuWorker* worker) { worker->DoWork(); });
}

// Removes lights and environments only; systems, probe sets and cube maps stay. Marking the
// lighting as changed lets the next solve drop their contribution.
void MultithreadCpuUpdateManager::Clear()
{
    GIKitControl::Record("Clear");
    SendCall(*this, [](MultithreadCpuWorker* worker) {
        worker->m_Impl->lights.clear();
        worker->m_Impl->environments.clear();
        worker->m_Impl->lightingChanged = true;
    });
}

// Copies under the lock because the solver writes the same result. Before the first solve the
// output is left untouched; it must have room for 12 floats per probe.
void MultithreadCpuUpdateManager::WriteProbeSetOutput(BaseProbeSet* probeSet)
{
    if (probeSet == nullptr || probeSet->m_Output == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Worker->m_Impl->registryMutex);
    if (probeSet->m_Result != nullptr)
        std::memcpy(probeSet->m_Output, probeSet->m_Result, size_t(probeSet->m_ResultCount) * 12 * sizeof(float));
}

// Solves all systems even if nothing changed. The pixels still reach the textures only through a
// later Update.
void MultithreadCpuUpdateManager::ForceUpdate()
{
    GIKitControl::Record("ForceUpdate");
    SendCall(*this, [](MultithreadCpuWorker* worker) {
        worker->m_Impl->lightingChanged = true;
        worker->DoWork();
    });
}

// Sends a marker command and waits for it; as the queue keeps its order, everything this thread
// sent before is then done. Must not be called on the command thread, which would wait for itself.
void MultithreadCpuUpdateManager::FlushCommands()
{
    if (!m_Worker->IsCommandThreadEnabled())
        return;
    FlushState state;
    FlushState* pointer = &state;
    SendCall(*this, [pointer](MultithreadCpuWorker*) {
        // Notifies while holding the mutex: the waiting thread cannot return and destroy the state
        // until this block has let go of it.
        std::lock_guard<std::mutex> lock(pointer->mutex);
        pointer->reached = true;
        pointer->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(state.mutex);
    state.done.wait(lock, [&] { return state.reached; });
}

// Tells what is registered now; a removal that is still queued does not count yet.
bool MultithreadCpuUpdateManager::IsSystemPresent(Geo::GeoGuid guid)
{
    return m_Worker->FindSystem(guid) != nullptr;
}

bool MultithreadCpuUpdateManager::IsProbeSetPresent(Geo::GeoGuid guid)
{
    return m_Worker->FindProbeSet(guid) != nullptr;
}

bool MultithreadCpuUpdateManager::IsCubeMapPresent(Geo::GeoGuid guid)
{
    return m_Worker->FindCubeMap(guid) != nullptr;
}

CpuSystem* MultithreadCpuUpdateManager::CreateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                                     const PrecomputedVisibilityData* visibility)
{
    void* block = Geo::GeoAlignedMalloc(sizeof(CpuSystem), 16, "CpuSystem");
    return block != nullptr ? new (block) CpuSystem(core, workspace, visibility) : nullptr;
}

// Nothing is registered here: the system belongs to the caller until AddSystem accepts it.
CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                                       const PrecomputedVisibilityData* visibility)
{
    if (core == nullptr || GIKitControl::ShouldFail(GIKitControl::kAllocateSystem))
        return nullptr;
    return CreateSystem(core, workspace, visibility);
}

BaseProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, float* output)
{
    if (core == nullptr || GIKitControl::ShouldFail(GIKitControl::kAllocateProbeSet))
        return nullptr;
    void* block = Geo::GeoAlignedMalloc(sizeof(BaseProbeSet), 16, "BaseProbeSet");
    return block != nullptr ? new (block) BaseProbeSet(core, output) : nullptr;
}

BaseCubeMap* MultithreadCpuUpdateManager::AllocateCubeMap(const RadCubeMapCore* core, const float* matrix)
{
    if (core == nullptr || GIKitControl::ShouldFail(GIKitControl::kAllocateCubeMap))
        return nullptr;
    void* block = Geo::GeoAlignedMalloc(sizeof(BaseCubeMap), 16, "BaseCubeMap");
    if (block == nullptr)
        return nullptr;
    BaseCubeMap* cubeMap = new (block) BaseCubeMap(core, matrix);
    // Without a texture allocator no texture is requested; with one, each request gets the next
    // id.
    if (m_TextureAllocator != nullptr)
        cubeMap->m_GpuTexture = m_TextureAllocator->AllocateCubeMap(GetCubeMapResolution(*core), m_NextTextureId++);
    return cubeMap;
}

// Counterpart of CreateSystem: destructor first, then the memory under the same label. The pointer
// must be the start of the allocated block.
void MultithreadCpuUpdateManager::FreeObject(BaseSystem* system)
{
    if (system == nullptr)
        return;
    system->~BaseSystem();
    Geo::GeoAlignedFree(system, "CpuSystem");
}

void MultithreadCpuUpdateManager::FreeObject(BaseProbeSet* probeSet)
{
    if (probeSet == nullptr)
        return;
    probeSet->~BaseProbeSet();
    Geo::GeoAlignedFree(probeSet, "BaseProbeSet");
}

void MultithreadCpuUpdateManager::FreeObject(BaseCubeMap* cubeMap)
{
    if (cubeMap == nullptr)
        return;
    cubeMap->~BaseCubeMap();
    Geo::GeoAlignedFree(cubeMap, "BaseCubeMap");
}

namespace
{
// Adds under the registry lock; a GUID already present is refused.
template <typename T, typename Map> bool AddTo(MultithreadCpuWorker::Impl& impl, Map& map, T* object)
{
    // The null check comes first, so null is refused before GetGuid is called on it.
    if (object == nullptr || GIKitControl::ShouldFail(GIKitControl::kAdd))
        return false;
    std::lock_guard<std::mutex> lock(impl.registryMutex);
    // emplace does not replace an existing entry. After false the object still belongs to the
    // caller; after true the worker frees it.
    return map.emplace(object->GetGuid(), object).second;
}
} // namespace

// Runs the registration on the caller's thread. The flush first lets a queued removal of the same
// GUID finish, as the add would otherwise be refused as a duplicate.
bool MultithreadCpuUpdateManager::AddSystem(CpuSystem* system)
{
    GIKitControl::Record("AddSystem");
    FlushCommands();
    const bool added = AddTo(*m_Worker->m_Impl, m_Worker->m_Impl->systems, system);
    if (added)
    {
        // Written directly, without a command, after the flush has emptied what this thread had
        // queued.
        m_Worker->m_Impl->lightingChanged = true;
        // The output exists from the add on, on the caller's thread, so the caller can hand it
        // out before the first result.
        if (system->GetOutputTexture(0) == nullptr)
            system->AcquireOutputTexture(0);
    }
    return added;
}

bool MultithreadCpuUpdateManager::AddProbeSet(BaseProbeSet* probeSet)
{
    GIKitControl::Record("AddProbeSet");
    FlushCommands();
    return AddTo(*m_Worker->m_Impl, m_Worker->m_Impl->probeSets, probeSet);
}

bool MultithreadCpuUpdateManager::AddCubeMap(BaseCubeMap* cubeMap)
{
    GIKitControl::Record("AddCubeMap");
    FlushCommands();
    return AddTo(*m_Worker->m_Impl, m_Worker->m_Impl->cubeMaps, cubeMap);
}

namespace
{
// Frees the object while holding the lock, since Update and Send read objects from these maps
// under it. An unknown GUID changes nothing.
template <typename Map> void EraseFrom(MultithreadCpuWorker::Impl& impl, Map& map, Geo::GeoGuid guid)
{
    std::lock_guard<std::mutex> lock(impl.registryMutex);
    auto found = map.find(guid);
    if (found == map.end())
        return;
    MultithreadCpuUpdateManager::FreeObject(found->second);
    map.erase(found);
}
} // namespace

// Only queues the removal, so with a command thread the system stays registered until the worker
// gets there; FlushCommands waits for that.
void MultithreadCpuUpdateManager::RemoveSystem(Geo::GeoGuid guid)
{
    GIKitControl::Record("RemoveSystem");
    SendCall(*this, [guid](MultithreadCpuWorker* worker) { EraseFrom(*worker->m_Impl, worker->m_Impl->systems, guid); });
}

void MultithreadCpuUpdateManager::RemoveProbeSet(Geo::GeoGuid guid)
{
    GIKitControl::Record("RemoveProbeSet");
    SendCall(*this,
             [guid](MultithreadCpuWorker* worker) { EraseFrom(*worker->m_Impl, worker->m_Impl->probeSets, guid); });
}

void MultithreadCpuUpdateManager::RemoveCubeMap(Geo::GeoGuid guid)
{
    GIKitControl::Record("RemoveCubeMap");
    SendCall(*this, [guid](MultithreadCpuWorker* worker) { EraseFrom(*worker->m_Impl, worker->m_Impl->cubeMaps, guid); });
}

// Adds the light or replaces the one with this GUID. The light is copied, but its falloff table is
// only pointed to and must stay valid while the light is registered.
void MultithreadCpuUpdateManager::UpdateLight(Geo::GeoGuid guid, const InputLight& light)
{
    GIKitControl::Record("UpdateLight");
    SendCall(*this, [guid, light](MultithreadCpuWorker* worker) {
        worker->m_Impl->lights[guid] = light;
        worker->m_Impl->lightingChanged = true;
    });
}

void MultithreadCpuUpdateManager::RemoveLight(Geo::GeoGuid guid)
{
    GIKitControl::Record("RemoveLight");
    SendCall(*this, [guid](MultithreadCpuWorker* worker) {
        // erase returns the number of lights removed, so an unknown GUID causes no new solve,
        // while a change already noted is kept.
        worker->m_Impl->lightingChanged |= worker->m_Impl->lights.erase(guid) != 0;
    });
}

// Stores the address of the faces without reading them, so the data must stay valid until the
// commit command has run. From here to that commit, solves see no environment under this GUID.
void MultithreadCpuUpdateManager::UpdateEnvironment(Geo::GeoGuid guid, int32_t resolution, const float* faces)
{
    GIKitControl::Record("UpdateEnvironment");
    SendCall(*this, [guid, resolution, faces](MultithreadCpuWorker* worker) {
        EnvironmentEntry& entry = worker->m_Impl->environments[guid];
        entry.resolution = resolution;
        entry.faces = faces;
        entry.committed = false;
    });
}

// Reduces the six faces to one mean colour. Texels have four floats, of which the first three are
// summed; a resolution of 16 means 16 x 16 x 6 = 1536 texels.
void MultithreadCpuUpdateManager::CommitEnvironment(Geo::GeoGuid guid)
{
    GIKitControl::Record("CommitEnvironment");
    SendCall(*this, [guid](MultithreadCpuWorker* worker) {
        auto found = worker->m_Impl->environments.find(guid);
        if (found == worker->m_Impl->environments.end())
            return;
        EnvironmentEntry& entry = found->second;
        // Summed in double, as adding many small values to a large float sum would lose precision.
        double sum[3] = {0.0, 0.0, 0.0};
        const int64_t texels = int64_t(entry.resolution) * entry.resolution * 6;
        if (entry.faces != nullptr && entry.resolution > 0)
        {
            for (int64_t i = 0; i < texels; ++i)
                for (int c = 0; c < 3; ++c)
                    sum[c] += entry.faces[i * 4 + c];
            for (int c = 0; c < 3; ++c)
                entry.mean[c] = float(sum[c] / double(texels));
        }
        else
        {
            // No faces: the environment is cleared.
            entry.mean[0] = entry.mean[1] = entry.mean[2] = 0.0f;
        }
        entry.committed = true;
        worker->m_Impl->lightingChanged = true;
    });
}

bool MultithreadCpuUpdateManager::SetWorkerProperties(const WorkerProperties& properties)
{
    GIKitControl::Record("SetWorkerProperties");
    if (GIKitControl::ShouldFail(GIKitControl::kSetWorkerProperties))
        return false;
    // Waits so that no solve ordered earlier by this thread reads the properties during the
    // assignment. Nothing is marked as changed, so a system shows the new scale only when it is
    // next solved.
    FlushCommands();
    m_Worker->m_Impl->properties = properties;
    return true;
}
} // namespace Enlighten
