#pragma once
// A level's precomputed GI files and the store that keeps what was loaded by data hash. Each file
// is "<first two hex digits>/<32 hex digits>.<kind>" under the level's GI folder (platform kinds
// end in ".neo"); a level inside an archive also looks in its "Lightmaps" folder. Main thread.

#include "Platform/GIKit/GIKit.h"
#include "Runtime/GlobalIllumination/GIContainers.h"
#include "Runtime/PlatformServices/Hash128.h"

#include <cstdint>
#include <string>

class FileAccessor;

// The engine's normal texture: one 16-byte-aligned block of the kit's allocator, texels 16 bytes
// from its start.
struct RadiosityNormalTexture
{
    int32_t width;
    int32_t height;
    uint32_t* texels;
};
static_assert(sizeof(RadiosityNormalTexture) == 16);

// The chart map: indices in their own 16-byte-aligned block (GI memory label).
struct GIChartMap
{
    int32_t* indices = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

std::string MakeGIDataFileName(const Hash128& dataHash, const char* kind);
const char* GetGIPlatformSuffix(int index);
// The two parts with exactly one '/' between; resolved through the file-system registry when no
// mounted file system claims the folder.
std::string JoinGIFilePath(const std::string& folder, const std::string& name);
// Logs "Failed opening GI file" (after the archive fallback) and answers false when neither opens.
bool OpenGIFile(FileAccessor& accessor, const std::string& folder, const std::string& name);

bool LoadGIInputWorkspace(Enlighten::InputWorkspace*& out, const std::string& folder, const Hash128& hash, int platform);
bool LoadGIVisibilityData(Enlighten::PrecomputedVisibilityData*& out, const std::string& folder, const Hash128& hash,
                          int platform);
bool LoadGISystemCore(Enlighten::RadSystemCore*& out, const std::string& folder, const Hash128& hash, int platform);
bool LoadGIAlbedoWorkspace(Enlighten::TextureAlbedoWorkspaceMaterialData*& out, const std::string& folder,
                           const Hash128& hash, int platform);
bool LoadGINormalTexture(RadiosityNormalTexture*& out, const std::string& folder, const Hash128& hash, int platform);
bool LoadGIChartMap(GIChartMap*& out, const std::string& folder, const Hash128& hash, int platform);
bool LoadGIProbeSetCore(Enlighten::RadProbeSetCore*& out, const std::string& folder, const Hash128& hash, int platform);

void ReleaseGINormalTexture(RadiosityNormalTexture* texture);
void ReleaseGIChartMap(GIChartMap* map);

// Everything loaded for one GI system; members are null when absent.
struct SystemRadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    Enlighten::PrecomputedVisibilityData* visibilityData = nullptr;
    Enlighten::RadSystemCore* system = nullptr;
    Enlighten::TextureAlbedoWorkspaceMaterialData* materialData = nullptr;
    RadiosityNormalTexture* normalTexture = nullptr;
    GIChartMap* chartMap = nullptr;
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    // Per albedo texel, the instance ID of the renderer whose meta pass covers it (0: none); made
    // when an animated emission colour first needs it, dropped with the buffers and by a new
    // albedo render.
    int32_t* emissionOwners = nullptr;

    // Both buffers are made on first use (null without a core).
    uint8_t* GetAlbedoBuffer();
    uint8_t* GetEmissiveBuffer();
    // The kit's albedo size (half the core's output size); false without a core.
    bool GetAlbedoSize(int32_t& width, int32_t& height) const;
    // Both buffers anew, zero-filled, width x height x 4 bytes.
    bool AllocateTextureBuffers();
    void ReleaseTextureBuffers();
    // A zero-filled owner map of the albedo size in emissionOwners (the old one freed); null
    // without a core or memory.
    int32_t* AllocateEmissionOwners();
    void ReleaseEmissionOwners();
    void Release();
};

// A data hash with a texture instance ID.
struct GIHashWithTexture
{
    Hash128 hash;
    int32_t textureInstanceID = 0;
};

struct GIHashEntry
{
    Hash128 hash;
};

class RadiosityDataStore
{
public:
    RadiosityDataStore();
    ~RadiosityDataStore();
    RadiosityDataStore(const RadiosityDataStore&) = delete;
    RadiosityDataStore& operator=(const RadiosityDataStore&) = delete;

    bool LoadInputWorkspace(const std::string& folder, const Hash128& hash);
    bool LoadVisibilityData(const std::string& folder, const Hash128& hash);
    bool LoadAlbedoWorkspace(const std::string& folder, const Hash128& hash);
    // The core, then its normal texture and chart map; a failure of either frees the whole record.
    bool LoadSystemCore(const std::string& folder, const Hash128& hash);
    bool LoadProbeSet(const std::string& folder, const Hash128& hash);

    SystemRadiosityData* FindSystem(const Hash128& hash);
    const SystemRadiosityData* FindSystem(const Hash128& hash) const;
    Enlighten::RadProbeSetCore** FindProbeSet(const Hash128& hash);
    Enlighten::RadCubeMapCore** FindCubeMap(const Hash128& hash);
    void RemoveSystem(const Hash128& hash);
    void RemoveCubeMap(const Hash128& hash);

    void ClearSystems();
    void ClearProbeSets();
    void ClearCubeMaps();
    void Clear();
    void ReleaseTextureBuffers();
    void CommitProbeSets();

    GISortedSet<GIHashEntry>& GetWantedSystems() { return m_WantedSystems; }
    GISortedSet<GIHashEntry>& GetWantedProbeSets() { return m_WantedProbeSets; }
    GISortedSet<GIHashEntry>& GetNewProbeSets() { return m_NewProbeSets; }
    GISortedSet<GIHashWithTexture>& GetWantedCubeMaps() { return m_WantedCubeMaps; }
    GIGuidMap<Hash128, Enlighten::RadCubeMapCore*>& GetCubeMaps() { return m_CubeMaps; }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }

private:
    SystemRadiosityData& FindOrCreateSystem(const Hash128& hash);

    GISortedSet<GIHashEntry> m_WantedSystems;
    GIGuidMap<Hash128, SystemRadiosityData> m_Systems;
    GISortedSet<GIHashEntry> m_WantedProbeSets;
    GISortedSet<GIHashEntry> m_NewProbeSets;
    GISortedSet<GIHashWithTexture> m_ProbeSetTextures;
    GIGuidMap<Hash128, Enlighten::RadProbeSetCore*> m_ProbeSets;
    GISortedSet<GIHashWithTexture> m_WantedCubeMaps;
    GIGuidMap<Hash128, Enlighten::RadCubeMapCore*> m_CubeMaps;
};
