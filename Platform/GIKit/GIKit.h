#pragma once
// The realtime GI kit: what the engine's GI runtime calls. Memory goes through an installable
// allocator; loaded objects are plain records (fixed part as read, then block records); the
// update manager runs commands on its worker (its own thread, or inline when unthreaded) and keeps
// the systems, probe sets and cube maps added to it by GUID.

#include "Platform/GIKit/GIKitControl.h"
#include "Platform/GIKit/Internal/GIKitFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace Geo
{
// A 16-byte object identity, ordered as two unsigned 64-bit halves, first half first.
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    static GeoGuid Invalid() { return GeoGuid{~0ull, ~0ull}; }
    bool operator==(const GeoGuid& o) const { return A == o.A && B == o.B; }
    bool operator!=(const GeoGuid& o) const { return !(*this == o); }
    bool operator<(const GeoGuid& o) const { return A != o.A ? A < o.A : B < o.B; }
};
static_assert(sizeof(GeoGuid) == 16);

// A byte stream the kit's readers and writers use; counts are whole elements.
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    virtual size_t Write(const void* source, size_t elementSize, size_t count) = 0;
    virtual size_t Read(void* destination, size_t elementSize, size_t count) = 0;
    virtual uint64_t Tell() = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual bool IsAtEnd() const = 0;
    virtual bool IsOk() const = 0;
};

// Every kit allocation goes through the installed allocator; frees accept null.
class IGeoMemoryAllocator
{
public:
    virtual ~IGeoMemoryAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment, const char* label) = 0;
    virtual void Free(void* block, const char* label) = 0;
};

// The C library's aligned allocation.
class AnsiAllocator : public IGeoMemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* label) override;
    void Free(void* block, const char* label) override;
};

// Null uninstalls: the kit then uses its own AnsiAllocator.
void GeoSetMemoryAllocator(IGeoMemoryAllocator* allocator);
IGeoMemoryAllocator* GeoGetMemoryAllocator();
// Null when the allocator gives nothing (or a test control makes it fail).
void* GeoAlignedMalloc(size_t size, size_t alignment, const char* label);
void GeoAlignedFree(void* block, const char* label);
} // namespace Geo

namespace Enlighten
{
// A block record of a loaded object. Pointer first: on 64-bit the record is 16 bytes.
struct DataBlock
{
    void* m_DataStart = nullptr;
    int32_t m_Length = 0;
    uint16_t m_Type = 0;
    uint16_t m_PlatformIndex = 0;
};

struct InputWorkspace
{
    uint8_t m_Fixed[GIKitFormat::kInputWorkspaceFixedSize];
    DataBlock m_Blocks[GIKitFormat::kInputWorkspaceBlocks];
};

struct RadSystemCore
{
    uint8_t m_Fixed[GIKitFormat::kRadSystemCoreFixedSize];
    DataBlock m_Blocks[GIKitFormat::kRadSystemCoreBlocks];
};

struct TextureAlbedoWorkspaceMaterialData
{
    uint8_t m_Fixed[GIKitFormat::kAlbedoMaterialDataFixedSize];
    DataBlock m_Blocks[GIKitFormat::kAlbedoMaterialDataBlocks];
};

struct alignas(16) RadProbeSetCore
{
    uint8_t m_Fixed[GIKitFormat::kRadProbeSetCoreFixedSize];
    DataBlock m_Blocks[GIKitFormat::kRadProbeSetCoreBlocks];
};

struct RadCubeMapCore
{
    uint8_t m_Fixed[GIKitFormat::kRadCubeMapCoreFixedSize];
    DataBlock m_Blocks[GIKitFormat::kRadCubeMapCoreBlocks];
};

// Precomputed visibility is an opaque run of bytes.
struct PrecomputedVisibilityData;

// Constructors run in place before a loaded fixed part is read: every byte zero, GUID invalid.
void ConstructRadSystemCore(RadSystemCore* core);
void ConstructRadProbeSetCore(RadProbeSetCore* core);
void ConstructRadCubeMapCore(RadCubeMapCore* core);

// Byte-order conversion of a loaded object. The kit's data is little-endian as stored, so the
// only mode (kNoConversion) leaves every byte as read.
enum EndianMode : int32_t
{
    kNoConversion = 0,
};
void ConvertEndian(EndianMode mode, InputWorkspace* object);
void ConvertEndian(EndianMode mode, RadSystemCore* object);
void ConvertEndian(EndianMode mode, TextureAlbedoWorkspaceMaterialData* object);
void ConvertEndian(EndianMode mode, RadProbeSetCore* object);
void ConvertEndian(EndianMode mode, PrecomputedVisibilityData* object);

// Fixed-part readers.
Geo::GeoGuid GetSystemGuid(const RadSystemCore& core);
int32_t GetOutputWidth(const RadSystemCore& core);
int32_t GetOutputHeight(const RadSystemCore& core);
int32_t GetEnvironmentResolution(const RadSystemCore& core);
// Half the output width and height, rounded toward zero.
void GetAlbedoSize(const RadSystemCore& core, int32_t& width, int32_t& height);
Geo::GeoGuid GetProbeSetGuid(const RadProbeSetCore& core);
int32_t GetProbeCount(const RadProbeSetCore& core);
int32_t GetEnvironmentResolution(const RadProbeSetCore& core);
Geo::GeoGuid GetCubeMapGuid(const RadCubeMapCore& core);
int32_t GetCubeMapResolution(const RadCubeMapCore& core);
int32_t GetEnvironmentResolution(const RadCubeMapCore& core);
Geo::GeoGuid GetInputWorkspaceGuid(const InputWorkspace& workspace);

// Input samples of a workspace: one per output texel, 4 floats each (position, albedo grey), or
// 8 with the surface normal (GetInputSampleFloats). Null with count 0 when the workspace holds
// no sample block.
const float* GetInputSamples(const InputWorkspace& workspace, int32_t& count);
// Floats per input sample: 8 when the samples carry normals, else 4.
int32_t GetInputSampleFloats(const InputWorkspace& workspace);

// The light fall-off table, constructed in a 64-byte block and filled by the caller.
struct LightFalloffTable
{
    uint32_t m_Words[2];
    float m_Samples[GIKitFormat::kFalloffSamples];
    uint32_t m_Pad;

    // The attenuation at a squared distance normalised by the range (0 at and beyond 1).
    float Sample(float normalizedSquaredDistance) const;
};
static_assert(sizeof(LightFalloffTable) == GIKitFormat::kFalloffTableSize);
void ConstructLightFalloffTable(LightFalloffTable* table);

// The kit's light record (types: 0 spot, 1 point, 2 directional, -1 none).
struct InputLight
{
    int32_t m_Type = -1;
    float m_Position[4] = {};
    float m_Direction[4] = {};
    float m_Colour[4] = {};
    float m_Reserved = 0.0f;
    float m_Range = 0.0f;
    float m_SpotAngle = 0.0f;
    float m_SecondSpotAngle = 0.0f;
    const LightFalloffTable* m_FalloffTable = nullptr;
};

class MultithreadCpuWorker;

// Asked between slices of a task: true stops it.
class ThreadGroupCancel
{
public:
    virtual bool ShouldStop() = 0;

protected:
    ~ThreadGroupCancel() = default;
};

// One worker's share of an Execute: the worker function runs with (worker, argument) until it
// answers that no work remains or the cancellation (may be null) says stop.
struct ThreadGroupTask
{
    MultithreadCpuWorker* m_Worker = nullptr;
    ThreadGroupCancel* m_Cancel = nullptr;
    void* m_Argument = nullptr;
};
// The kit's worker function: one slice of the task's work; true while work remains.
bool RunWorkerFunction(MultithreadCpuWorker* worker, void* argument);

// The caller's worker threads. The update manager starts the group when it is made, and stops
// and destroys it when it is destroyed.
class IThreadGroup
{
public:
    virtual void Destroy() = 0;
    virtual ~IThreadGroup() = default;
    // Starts the threads anew; the thread count.
    virtual int Start() = 0;
    virtual void Stop() = 0;
    virtual int GetThreadCount() const = 0;
    // One task record per thread (GetThreadCount of them); returns once every one has run.
    virtual void Execute(const ThreadGroupTask* tasks) = 0;
};

// The CPU side of a GPU texture the kit fills (dynamic cube maps): six faces of pixel memory.
class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() = default;
    virtual uint8_t* GetFaceData(int face) = 0;
    virtual int32_t GetRowBytes() const = 0;
    virtual int32_t GetSliceBytes() const = 0;
    virtual int32_t GetMipCount() const = 0;
    // Uploads the CPU copy.
    virtual void Commit() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Invalidate() = 0;
    virtual bool HasTextureId(int32_t textureId) const = 0;
};

class IGpuTexture
{
public:
    // Frees the texture (and its updater).
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

// The caller's texture factory; a request it does not serve answers null.
class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() = default;
    virtual IGpuTexture* AllocateTexture2D(int32_t width, int32_t height, int32_t textureId) = 0;
    virtual IGpuTexture* AllocateTexture3D(int32_t width, int32_t height, int32_t depth, int32_t textureId) = 0;
    virtual IGpuTexture* AllocateCubeMap(int32_t size, int32_t textureId) = 0;
    virtual IGpuTexture* AllocateTextureArray(int32_t width, int32_t height, int32_t count, int32_t textureId) = 0;
};

// The four words the albedo set-up hands a system (pointer-sized: words 1 and 2 are the albedo and
// emission buffers).
struct SystemAlbedoData
{
    uintptr_t m_Words[4] = {};
};

class BaseSystem
{
public:
    virtual ~BaseSystem() = default;
    Geo::GeoGuid GetGuid() const { return m_Guid; }
    // Marks the input changed (flag bit 2) when the GUID differs.
    void SetEnvironment(Geo::GeoGuid guid);
    Geo::GeoGuid GetEnvironment() const { return m_Environment; }
    virtual void SetAlbedoData(SystemAlbedoData data);
    // The manager's albedo hand-over: `data` as the engine sent it, with copies of its buffers
    // taken when it was sent (null when there was none), which the system takes over or frees.
    virtual void AdoptAlbedoData(SystemAlbedoData data, uint8_t* albedo, uint8_t* emission);
    const SystemAlbedoData& GetAlbedoData() const { return m_Albedo; }
    uint32_t GetInputFlags() const { return m_InputFlags; }
    void ClearInputFlags() { m_InputFlags = 0; }

protected:
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_Environment;
    SystemAlbedoData m_Albedo;
    uint32_t m_InputFlags = 0;
};

// A system solved on the CPU: its core, workspace and visibility are the caller's.
class CpuSystem : public BaseSystem
{
public:
    CpuSystem(const RadSystemCore* core, const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility);
    const RadSystemCore* GetCore() const { return m_Core; }
    const InputWorkspace* GetWorkspace() const { return m_Workspace; }
    // The last solve's RGBM output (output width x height x 4 bytes); null before the first.
    const uint8_t* GetOutput() const { return m_Output; }
    // The input lighting of the last solve: one RGBA float quad per input sample.
    const float* GetInputLighting(int32_t& count) const;
    ~CpuSystem() override;
    // Copies the albedo and emission buffers (RGBA8, the core's albedo size; word 3 the emission
    // scale as float bits) so that the next solve reflects off them; null words clear the copy.
    void SetAlbedoData(SystemAlbedoData data) override;
    void AdoptAlbedoData(SystemAlbedoData data, uint8_t* albedo, uint8_t* emission) override;
    // The albedo texel the solve uses for an output texel (RGBA8): null before any albedo.
    const uint8_t* GetAlbedoInput() const { return m_AlbedoInput; }
    const uint8_t* GetEmissionInput() const { return m_EmissionInput; }

    // Output kinds: 0 irradiance (RGBM), 1 directionality, up to kOutputKinds - 1.
    static constexpr int kOutputKinds = 5;
    // Where the kit copies a finished solve of the kind (on the thread that calls the manager's
    // Update): the system's first texel; null keeps the result in GetOutput only.
    virtual uint8_t* AcquireOutputTexture(int kind);
    virtual uint8_t* GetOutputTexture(int kind) const;
    virtual int32_t GetOutputRowBytes(int kind) const;
    virtual void SetOutputDirty(int kind, bool dirty);
    // Called after a copy: the dirty kinds were written.
    virtual void CommitOutputs();
    bool IsOutputDirty(int kind) const { return kind >= 0 && kind < kOutputKinds && m_OutputDirty[kind]; }

protected:
    bool m_OutputDirty[kOutputKinds] = {};

private:
    friend class MultithreadCpuWorker;
    friend class MultithreadCpuUpdateManager;
    const RadSystemCore* m_Core;
    const InputWorkspace* m_Workspace;
    const PrecomputedVisibilityData* m_Visibility;
    uint8_t* m_Output = nullptr;
    float* m_InputLighting = nullptr;
    uint8_t* m_AlbedoInput = nullptr;   // own copy of the engine's albedo buffer
    uint8_t* m_EmissionInput = nullptr; // own copy of the engine's emission buffer
    float m_EmissionScale = 0.0f;
    int32_t m_SampleCount = 0;
    bool m_ResultReady = false; // a solve finished that Update has not copied out yet
};

class BaseProbeSet
{
public:
    explicit BaseProbeSet(const RadProbeSetCore* core, float* output);
    virtual ~BaseProbeSet();
    Geo::GeoGuid GetGuid() const { return m_Guid; }
    void SetEnvironment(Geo::GeoGuid guid) { m_Environment = guid; }
    Geo::GeoGuid GetEnvironment() const { return m_Environment; }
    const RadProbeSetCore* GetCore() const { return m_Core; }
    // 12 floats per probe (band 0-1 SH per colour channel), written by the manager's
    // WriteProbeSetOutput from the last solve.
    float* GetOutput() const { return m_Output; }

private:
    friend class MultithreadCpuWorker;
    friend class MultithreadCpuUpdateManager;
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_Environment;
    const RadProbeSetCore* m_Core;
    float* m_Output;
    float* m_Result = nullptr; // the last solve, 12 floats per probe
    int32_t m_ResultCount = 0;
};

class BaseCubeMap
{
public:
    BaseCubeMap(const RadCubeMapCore* core, const float* matrix);
    // Releases the GPU texture.
    virtual ~BaseCubeMap();
    Geo::GeoGuid GetGuid() const { return m_Guid; }
    void SetEnvironment(Geo::GeoGuid guid) { m_Environment = guid; }
    Geo::GeoGuid GetEnvironment() const { return m_Environment; }
    const RadCubeMapCore* GetCore() const { return m_Core; }
    // The texture the allocator gave at allocation; null when it gave none.
    IGpuTexture* GetGpuTexture() const { return m_GpuTexture; }

private:
    friend class MultithreadCpuUpdateManager;
    IGpuTexture* m_GpuTexture = nullptr;
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_Environment;
    const RadCubeMapCore* m_Core;
    float m_Matrix[16];
};

// A command record: run on the worker in the order sent.
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(MultithreadCpuWorker* worker) = 0;
};

// The worker's queue of command records. Reserve gives space for one record that the caller
// constructs in place; Commit hands it to the worker; Signal wakes the worker.
class CommandStream
{
public:
    CommandStream();
    ~CommandStream();
    CommandStream(const CommandStream&) = delete;
    CommandStream& operator=(const CommandStream&) = delete;

    void* Reserve(size_t size);
    void Commit(void* record);
    void Signal();

private:
    friend class MultithreadCpuWorker;
    struct Impl;
    Impl* m_Impl;
};

struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid m_SystemGuid;
    // Receives a buffer (one RGBA float quad per input sample) the caller frees through
    // GeoAlignedFree after a flush; null when the system is absent or the copy fails.
    float** m_Result = nullptr;
};

struct EnvironmentRecord
{
    Geo::GeoGuid m_Guid;
    int32_t m_Resolution = 0;
    // Six faces of resolution^2 RGBA floats, kept valid by the caller.
    const float* m_Faces = nullptr;
    bool m_Committed = false;
};

// The worker: owns the registries and runs commands and solves.
class MultithreadCpuWorker
{
public:
    MultithreadCpuWorker(IThreadGroup* threadGroup, IGpuTextureAllocator* textureAllocator, bool threaded);
    virtual ~MultithreadCpuWorker();
    MultithreadCpuWorker(const MultithreadCpuWorker&) = delete;
    MultithreadCpuWorker& operator=(const MultithreadCpuWorker&) = delete;

    // Whether commands go through the command stream to the worker's thread.
    bool IsCommandThreadEnabled() const { return m_Threaded; }
    CommandStream& GetCommandStream() { return m_Stream; }

    // Lookups of live objects (worker side).
    BaseSystem* FindSystem(Geo::GeoGuid guid);
    BaseProbeSet* FindProbeSet(Geo::GeoGuid guid);
    BaseCubeMap* FindCubeMap(Geo::GeoGuid guid);
    template <typename T> T* Find(Geo::GeoGuid guid);

    virtual void CopyInputLighting(CopyInputLightingBufferInfo info);
    // One slice of work; true while work remains.
    bool DoWork();

    // The kit's own state (registries, lights, environments, the thread).
    struct Impl;
    Impl* m_Impl;

private:
    CommandStream m_Stream;
    bool m_Threaded;
};

template <> inline BaseSystem* MultithreadCpuWorker::Find<BaseSystem>(Geo::GeoGuid guid) { return FindSystem(guid); }
template <> inline BaseProbeSet* MultithreadCpuWorker::Find<BaseProbeSet>(Geo::GeoGuid guid) { return FindProbeSet(guid); }
template <> inline BaseCubeMap* MultithreadCpuWorker::Find<BaseCubeMap>(Geo::GeoGuid guid) { return FindCubeMap(guid); }

// Calls a member operation of the live object with the target GUID, when there is one.
template <typename TObject, typename TParam> class SetParameterCommand : public Command
{
public:
    using Function = void (TObject::*)(TParam);
    SetParameterCommand(Geo::GeoGuid target, TParam parameter, Function function)
        : m_Target(target), m_Parameter(parameter), m_Function(function)
    {
    }
    Geo::GeoGuid GetTarget() const { return m_Target; }
    const TParam& GetParameter() const { return m_Parameter; }
    Function GetFunction() const { return m_Function; }
    void Execute(MultithreadCpuWorker* worker) override
    {
        GIKitControl::Record("SetParameter");
        if (TObject* object = worker->Find<TObject>(m_Target))
            (object->*m_Function)(m_Parameter);
    }

private:
    Geo::GeoGuid m_Target;
    TParam m_Parameter;
    Function m_Function;
};

// Calls a member operation of the worker.
template <typename TParam> class WorkerFunctionParameterCommand : public Command
{
public:
    using Function = void (MultithreadCpuWorker::*)(TParam);
    WorkerFunctionParameterCommand(Function function, TParam parameter) : m_Function(function), m_Parameter(parameter) {}
    void Execute(MultithreadCpuWorker* worker) override { (worker->*m_Function)(m_Parameter); }

private:
    Function m_Function;
    TParam m_Parameter;
};

struct UpdateManagerProperties
{
    IGpuTextureAllocator* m_TextureAllocator = nullptr;
    // The kit's own settings words, passed as given.
    int32_t m_Settings[9] = {0, 6, 6, 1, 1, 4, 0, 0, 0};
    // Started by the manager, stopped and destroyed with it; null solves on the worker alone.
    IThreadGroup* m_ThreadGroup = nullptr;
    int32_t m_Options[5] = {0, 0, -1, -1, 0};
    // False: commands run inline on the sending thread, solves on the caller's Update.
    bool m_Threaded = true;
};

// The worker's settings block. The scales and the coherence threshold are the engine's; the
// other words keep these values and are the kit's own.
struct UpdateManagerWorkerProperties
{
    int32_t m_UpdateBudget = 1;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_Word3 = 0.75f;
    float m_TemporalCoherenceThreshold = 1.0f;
    float m_Word5 = 0.0625f;
    float m_Word6 = 1.0f;
    bool m_Flag0 = false;
    bool m_Flag1 = false;
    bool m_Flag2 = true;
    bool m_Flag3 = true;
    bool m_Flag4 = true;
};
using WorkerProperties = UpdateManagerWorkerProperties;

class MultithreadCpuUpdateManager
{
public:
    // Starts the thread group (when given) and the worker.
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    // Shuts down (when not yet), frees every object, stops and destroys the thread group.
    virtual ~MultithreadCpuUpdateManager();
    MultithreadCpuUpdateManager(const MultithreadCpuUpdateManager&) = delete;
    MultithreadCpuUpdateManager& operator=(const MultithreadCpuUpdateManager&) = delete;

    // A plain manager through the kit's allocator; null when the allocator gives nothing.
    static MultithreadCpuUpdateManager* Create(const UpdateManagerProperties& properties);
    // The two shut-down operations: every queued command runs and the worker thread ends; then
    // the thread group stops.
    void Shutdown();
    void ShutdownThreadGroup();
    // Both shut-downs, the destructor, and the free through the kit's allocator.
    void ShutdownAndDestroy();

    MultithreadCpuWorker* GetWorker() { return m_Worker; }
    // One update: copies every finished solve out to its system's output textures (on this
    // thread), then queues a solve of every system and probe set whose inputs changed.
    void Update();
    // Returns once every command sent before it has run.
    void FlushCommands();
    // Solves everything now (the next Update sees fresh output).
    void ForceUpdate();
    // Forgets every light and environment (objects are removed one by one beforehand).
    void Clear();

    bool IsSystemPresent(Geo::GeoGuid guid);
    bool IsProbeSetPresent(Geo::GeoGuid guid);
    bool IsCubeMapPresent(Geo::GeoGuid guid);

    CpuSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                              const PrecomputedVisibilityData* visibility);
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, float* output);
    // Asks the texture allocator for the cube map's GPU texture (it may give none).
    BaseCubeMap* AllocateCubeMap(const RadCubeMapCore* core, const float* matrix);
    // The manager owns an accepted object; a refused one stays the caller's (FreeObject).
    bool AddSystem(CpuSystem* system);
    bool AddProbeSet(BaseProbeSet* probeSet);
    bool AddCubeMap(BaseCubeMap* cubeMap);
    static void FreeObject(BaseSystem* system);
    static void FreeObject(BaseProbeSet* probeSet);
    static void FreeObject(BaseCubeMap* cubeMap);
    void RemoveSystem(Geo::GeoGuid guid);
    void RemoveProbeSet(Geo::GeoGuid guid);
    void RemoveCubeMap(Geo::GeoGuid guid);
    // Copies the probe set's last solve into its output location (the caller's thread).
    void WriteProbeSetOutput(BaseProbeSet* probeSet);

    void UpdateLight(Geo::GeoGuid guid, const InputLight& light);
    void RemoveLight(Geo::GeoGuid guid);
    void UpdateEnvironment(Geo::GeoGuid guid, int32_t resolution, const float* faces);
    void CommitEnvironment(Geo::GeoGuid guid);
    bool SetWorkerProperties(const UpdateManagerWorkerProperties& properties);

    // Sends a command: through the stream to the worker's thread, or executed at once.
    // Albedo and emission buffers are copied here, on the sending thread, into a record the
    // target system takes over when it runs: the engine may write its buffers again at once.
    void Send(const SetParameterCommand<BaseSystem, SystemAlbedoData>& command);
    template <typename TCommand> void Send(const TCommand& command)
    {
        if (m_Worker->IsCommandThreadEnabled())
        {
            CommandStream& stream = m_Worker->GetCommandStream();
            void* slot = stream.Reserve(sizeof(TCommand));
            new (slot) TCommand(command);
            stream.Commit(slot);
            stream.Signal();
        }
        else
        {
            TCommand copy(command);
            copy.Execute(m_Worker);
        }
    }

protected:
    // The system factory: a plain CpuSystem through the kit's allocator; null when it gives none.
    virtual CpuSystem* CreateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                    const PrecomputedVisibilityData* visibility);

private:
    MultithreadCpuWorker* m_Worker = nullptr;
    IThreadGroup* m_ThreadGroup = nullptr;
    IGpuTextureAllocator* m_TextureAllocator = nullptr;
    int32_t m_NextTextureId = 1;
    bool m_ShutDown = false;
};
} // namespace Enlighten
