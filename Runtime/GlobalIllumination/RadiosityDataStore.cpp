/*
 * Loads precomputed GI data from files named by hash and keeps it in maps that own it. Each loader
 * goes through LoadGIFile, which builds the name, opens the file, runs a reader over an
 * OrvexGeoStream and hands back the object or null. The store then releases what the hash held
 * before and takes over the new object. System cores and probe sets also have their hashes put on
 * lists, probe sets first on a list of new ones that CommitProbeSets moves to the wanted list.
 * Texture buffers are not loaded but allocated from the albedo size of a loaded system core.
 */
#include "Runtime/GlobalIllumination/RadiosityDataStore.h"

#include "Runtime/GlobalIllumination/GIDataReaders.h"
#include "Runtime/GlobalIllumination/OrvexGeoStream.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

using namespace Enlighten;

namespace
{
constexpr uint32_t kFileBehaviour = 3;
// GetGIPlatformSuffix turns -1 into "neo", so the store reads files such as "iws.neo" and
// "rsc.neo".
constexpr int kLoaderPlatform = -1;

// The largest width x height a file may claim: the product fits 32 bits and the file holds it.
bool IsTexelCountReadable(int32_t width, int32_t height, OrvexGeoStream& stream, int64_t& count)
{
    // Multiplied in 64 bits: 65536 x 65536 gives 4294967296 and is refused, where 32 bits would
    // wrap to 0. Each texel takes 4 bytes, so a count of 1000 needs 4000 bytes left in the file.
    // Checking this first keeps a damaged header from causing a huge allocation.
    count = int64_t(width) * int64_t(height);
    if (count < 0 || count > INT32_MAX)
        return false;
    return uint64_t(count) * 4 <= stream.BytesLeft();
}

// Opens the kind's file, reads it with `read`, logs and answers false on failure.
template <typename T, typename Read>
bool LoadGIFile(T*& out, const std::string& folder, const Hash128& hash, const std::string& kind, Read read)
{
    out = nullptr;
    const std::string name = MakeGIDataFileName(hash, kind.c_str());
    FileAccessor accessor;
    if (!OpenGIFile(accessor, folder, name))
        return false;
    T* result = nullptr;
    {
        // The inner scope ends the stream before the accessor is closed, because the stream's
        // destructor flushes and may still use the accessor.
        OrvexGeoStream stream(&accessor);
        result = read(stream);
    }
    accessor.Close();
    if (result == nullptr)
    {
        LogMessage(FormatString("Failed reading from: '%s'.\n", name.c_str()).c_str(), 0, __FILE__, __LINE__,
                   kLogError, 0);
        return false;
    }
    out = result;
    return true;
}

// Joins kind and platform with a dot: "rsc" and -1 give "rsc.neo". Kinds that pass through here
// have a file per platform; the others use their bare kind and ignore the platform argument.
std::string PlatformKind(const char* kind, int platform)
{
    return std::string(kind) + "." + GetGIPlatformSuffix(platform);
}

RadiosityNormalTexture* ReadNormalTexture(OrvexGeoStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return nullptr;
    int64_t count = 0;
    if (!IsTexelCountReadable(width, height, stream, count))
        return nullptr;
    // Header and texels share one block, so a single free releases both. A 4 x 2 texture asks for
    // the header size plus 32 bytes.
    void* block = Geo::GeoAlignedMalloc(sizeof(RadiosityNormalTexture) + size_t(count) * 4, 16, "RadiosityNormalTexture");
    if (block == nullptr)
        return nullptr;
    RadiosityNormalTexture* texture = static_cast<RadiosityNormalTexture*>(block);
    texture->width = width;
    texture->height = height;
    // The texels begin right behind the header. With a count of 0 the pointer is at the end of the
    // block and must not be read.
    texture->texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block) + sizeof(RadiosityNormalTexture));
    if (count > 0 && stream.Read(texture->texels, 4, size_t(count)) != size_t(count))
    {
        Geo::GeoAlignedFree(block, "RadiosityNormalTexture");
        return nullptr;
    }
    return texture;
}

GIChartMap* ReadChartMap(OrvexGeoStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return nullptr;
    // Two negative sizes multiply to a positive count: not a map.
    if (width < 0 && height < 0)
        return nullptr;
    void* memory = MallocWithLabel(sizeof(GIChartMap), 16, kMemGI, 0, __FILE__, __LINE__);
    GIChartMap* map = new (memory) GIChartMap();
    const int64_t product = int64_t(width) * int64_t(height);
    // A zero size, or one negative size, gives an empty map and counts as a successful load, so
    // LoadSystemCore keeps a system whose chart map is empty. Only a null result is a failure.
    if (product <= 0)
        return map;
    int64_t count = 0;
    if (!IsTexelCountReadable(width, height, stream, count))
    {
        ReleaseGIChartMap(map);
        return nullptr;
    }
    map->indices = static_cast<int32_t*>(MallocWithLabel(size_t(count) * 4, 16, kMemGI, 0, __FILE__, __LINE__));
    map->width = width;
    map->height = height;
    // The map already owns the indices here, so releasing the map on a short read frees both
    // allocations.
    if (stream.Read(map->indices, 4, size_t(count)) != size_t(count))
    {
        ReleaseGIChartMap(map);
        return nullptr;
    }
    return map;
}
} // namespace

// The first two characters of the hash text name a subfolder: a text starting with "ab12" gives
// "ab/ab12", then the rest of the text, a dot and the kind.
std::string MakeGIDataFileName(const Hash128& dataHash, const char* kind)
{
    const std::string text = Hash128ToString(dataHash);
    return text.substr(0, 2) + "/" + text + "." + kind;
}

const char* GetGIPlatformSuffix(int index)
{
    if (index == -1)
        return "neo";
    return GetGIPlatformName(index);
}

// Leaves exactly one slash at the joint: "data//" and "/ab/x.vis" give "data/ab/x.vis". An empty
// folder gives a path that starts with a slash.
std::string JoinGIFilePath(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    size_t start = 0;
    while (start < name.size() && name[start] == '/')
        ++start;
    path += "/";
    path.append(name, start, std::string::npos);
    // The registry is asked about the folder as it was passed in, not the joined path. Only when
    // it does not contain that folder is the path made absolute.
    if (FileSystemRegistry* registry = GetFileSystem())
        if (registry->Contains(folder.c_str()) == nullptr)
            path = registry->ToAbsolutePath(path.c_str());
    return path;
}

// Tries the given folder first. For an archive folder it then tries a "Lightmaps" folder beside
// the parent: "archive:/a/b/c" becomes "archive:/a", and the name is looked up under
// "archive:/a/Lightmaps". The error is logged only after the last try, so callers need not log a
// failed open.
bool OpenGIFile(FileAccessor& accessor, const std::string& folder, const std::string& name)
{
    if (accessor.Open(JoinGIFilePath(folder, name), kFilePermissionRead, kFileBehaviour))
        return true;
    static constexpr const char kArchivePrefix[] = "archive:/";
    if (folder.compare(0, sizeof(kArchivePrefix) - 1, kArchivePrefix) == 0)
    {
        std::string parent = folder;
        while (!parent.empty() && parent.back() == '/')
            parent.pop_back();
        for (int level = 0; level < 2; ++level)
        {
            const size_t slash = parent.find_last_of('/');
            // The prefix has 9 characters and its slash is at index 8, so the cut may remove that
            // slash but nothing before it: "archive:/a" becomes "archive:", and the join puts the
            // slash back. With no slash left the climb ends early.
            if (slash == std::string::npos || slash < sizeof(kArchivePrefix) - 2)
                break;
            parent.erase(slash);
        }
        accessor.Close();
        if (accessor.Open(JoinGIFilePath(JoinGIFilePath(parent, "Lightmaps"), name), kFilePermissionRead, kFileBehaviour))
            return true;
    }
    LogMessage(FormatString("Failed opening GI file: '%s'.\n", name.c_str()).c_str(), 0, __FILE__, __LINE__, kLogError, 0);
    return false;
}

bool LoadGIInputWorkspace(InputWorkspace*& out, const std::string& folder, const Hash128& hash, int platform)
{
    return LoadGIFile(out, folder, hash, PlatformKind("iws", platform),
                      [](OrvexGeoStream& stream) { return ReadInputWorkspace(stream, 4); });
}

bool LoadGIVisibilityData(PrecomputedVisibilityData*& out, const std::string& folder, const Hash128& hash, int)
{
    return LoadGIFile(out, folder, hash, "vis",
                      [](OrvexGeoStream& stream) { return ReadPrecomputedVisibilityData(stream); });
}

bool LoadGISystemCore(RadSystemCore*& out, const std::string& folder, const Hash128& hash, int platform)
{
    return LoadGIFile(out, folder, hash, PlatformKind("rsc", platform),
                      [](OrvexGeoStream& stream) { return ReadRadSystemCore(stream, 0); });
}

bool LoadGIAlbedoWorkspace(TextureAlbedoWorkspaceMaterialData*& out, const std::string& folder, const Hash128& hash,
                           int)
{
    return LoadGIFile(out, folder, hash, "taw",
                      [](OrvexGeoStream& stream) { return ReadTextureAlbedoWorkspaceMaterialData(stream, 1); });
}

bool LoadGINormalTexture(RadiosityNormalTexture*& out, const std::string& folder, const Hash128& hash, int)
{
    return LoadGIFile(out, folder, hash, "rnt", &ReadNormalTexture);
}

bool LoadGIChartMap(GIChartMap*& out, const std::string& folder, const Hash128& hash, int)
{
    return LoadGIFile(out, folder, hash, "ecm", &ReadChartMap);
}

bool LoadGIProbeSetCore(RadProbeSetCore*& out, const std::string& folder, const Hash128& hash, int platform)
{
    return LoadGIFile(out, folder, hash, PlatformKind("rpc", platform),
                      [](OrvexGeoStream& stream) { return ReadRadProbeSetCore(stream, 0xFFFFFFFFu); });
}

void ReleaseGINormalTexture(RadiosityNormalTexture* texture)
{
    Geo::GeoAlignedFree(texture, "RadiosityNormalTexture");
}

// Accepts null and a map without indices, which is what an empty map or a read that failed early
// leaves. The destructor runs by hand because the map was built in labelled memory.
void ReleaseGIChartMap(GIChartMap* map)
{
    if (map == nullptr)
        return;
    if (map->indices != nullptr)
        FreeWithLabel(map->indices, kMemGI);
    map->~GIChartMap();
    FreeWithLabel(map, kMemGI);
}

// ---- System record ------------------------------------------------------------------------------

bool SystemRadiosityData::GetAlbedoSize(int32_t& width, int32_t& height) const
{
    if (system == nullptr)
        return false;
    // The qualifier is needed: inside this class the plain name finds the member function, which
    // hides the kit's function.
    Enlighten::GetAlbedoSize(*system, width, height);
    return true;
}

// Both buffers are replaced together and start zeroed, at 4 bytes per texel: 64 x 32 gives 8192
// bytes each. Without a system core it answers false and leaves the existing buffers alone. On
// success, pointers handed out earlier are dead, and the emission owners are gone too, because
// ReleaseTextureBuffers frees them.
bool SystemRadiosityData::AllocateTextureBuffers()
{
    int32_t width = 0;
    int32_t height = 0;
    if (!GetAlbedoSize(width, height))
        return false;
    ReleaseTextureBuffers();
    // Negative sizes are taken as 0, since converting them to size_t would give a huge number.
    const size_t bytes = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4;
    albedoTextureData = static_cast<uint8_t*>(Geo::GeoAlignedMalloc(bytes, 16, "albedoTextureData"));
    emissiveTextureData = static_cast<uint8_t*>(Geo::GeoAlignedMalloc(bytes, 16, "emissiveTextureData"));
    if (albedoTextureData != nullptr)
        std::memset(albedoTextureData, 0, bytes);
    if (emissiveTextureData != nullptr)
        std::memset(emissiveTextureData, 0, bytes);
    return albedoTextureData != nullptr && emissiveTextureData != nullptr;
}

// Allocates on first use. If either buffer is missing both are made anew, so asking for albedo and
// then emissive normally allocates once. Null means there is no system core or the memory ran out.
uint8_t* SystemRadiosityData::GetAlbedoBuffer()
{
    if (albedoTextureData == nullptr || emissiveTextureData == nullptr)
        AllocateTextureBuffers();
    return albedoTextureData;
}

uint8_t* SystemRadiosityData::GetEmissiveBuffer()
{
    if (albedoTextureData == nullptr || emissiveTextureData == nullptr)
        AllocateTextureBuffers();
    return emissiveTextureData;
}

// Makes a new zeroed array on every call, one int32_t per albedo texel, so a pointer from an
// earlier call is no longer valid. Null means no system core, an empty size or a failed
// allocation; the old array is gone in each case.
int32_t* SystemRadiosityData::AllocateEmissionOwners()
{
    ReleaseEmissionOwners();
    int32_t width = 0;
    int32_t height = 0;
    if (!GetAlbedoSize(width, height) || width <= 0 || height <= 0)
        return nullptr;
    const size_t bytes = size_t(width) * size_t(height) * sizeof(int32_t);
    emissionOwners = static_cast<int32_t*>(Geo::GeoAlignedMalloc(bytes, 16, "emissionOwners"));
    if (emissionOwners != nullptr)
        std::memset(emissionOwners, 0, bytes);
    return emissionOwners;
}

void SystemRadiosityData::ReleaseEmissionOwners()
{
    Geo::GeoAlignedFree(emissionOwners, "emissionOwners");
    emissionOwners = nullptr;
}

// Emission owners go as well: they are sized from the same albedo dimensions as the two buffers.
// The pointers are nulled so that the getters allocate again.
void SystemRadiosityData::ReleaseTextureBuffers()
{
    ReleaseEmissionOwners();
    Geo::GeoAlignedFree(albedoTextureData, "albedoTextureData");
    Geo::GeoAlignedFree(emissiveTextureData, "emissiveTextureData");
    albedoTextureData = nullptr;
    emissiveTextureData = nullptr;
}

// Frees all the record owns and nulls each pointer, so the record can be filled again or released
// twice without freeing an object twice.
void SystemRadiosityData::Release()
{
    ReleaseGIInputWorkspace(inputWorkspace);
    ReleaseGIVisibilityData(visibilityData);
    ReleaseGISystemCore(system);
    ReleaseGIAlbedoWorkspace(materialData);
    ReleaseGINormalTexture(normalTexture);
    ReleaseGIChartMap(chartMap);
    ReleaseTextureBuffers();
    inputWorkspace = nullptr;
    visibilityData = nullptr;
    system = nullptr;
    materialData = nullptr;
    normalTexture = nullptr;
    chartMap = nullptr;
}

// ---- Store --------------------------------------------------------------------------------------

RadiosityDataStore::RadiosityDataStore() = default;

RadiosityDataStore::~RadiosityDataStore()
{
    Clear();
}

// Adds an empty record for an unknown hash. The loaders call this before opening the file, so a
// record found by FindSystem does not prove that a load succeeded; its pointers must be checked.
SystemRadiosityData& RadiosityDataStore::FindOrCreateSystem(const Hash128& hash)
{
    return m_Systems[hash];
}

bool RadiosityDataStore::LoadInputWorkspace(const std::string& folder, const Hash128& hash)
{
    SystemRadiosityData& record = FindOrCreateSystem(hash);
    InputWorkspace* loaded = nullptr;
    if (!LoadGIInputWorkspace(loaded, folder, hash, kLoaderPlatform))
        return false;
    // The old workspace is released only after the new one has loaded, so a failed reload keeps
    // the earlier data. The visibility and albedo loaders follow the same order.
    ReleaseGIInputWorkspace(record.inputWorkspace);
    record.inputWorkspace = loaded;
    return true;
}

bool RadiosityDataStore::LoadVisibilityData(const std::string& folder, const Hash128& hash)
{
    SystemRadiosityData& record = FindOrCreateSystem(hash);
    PrecomputedVisibilityData* loaded = nullptr;
    if (!LoadGIVisibilityData(loaded, folder, hash, kLoaderPlatform))
        return false;
    ReleaseGIVisibilityData(record.visibilityData);
    record.visibilityData = loaded;
    return true;
}

bool RadiosityDataStore::LoadAlbedoWorkspace(const std::string& folder, const Hash128& hash)
{
    SystemRadiosityData& record = FindOrCreateSystem(hash);
    TextureAlbedoWorkspaceMaterialData* loaded = nullptr;
    if (!LoadGIAlbedoWorkspace(loaded, folder, hash, kLoaderPlatform))
        return false;
    ReleaseGIAlbedoWorkspace(record.materialData);
    record.materialData = loaded;
    return true;
}

// A system is complete only with its core, normal texture and chart map. If the core fails to
// load, the record stays as it was. If the core loads but one of the other two fails, the whole
// record is removed, including an input workspace, visibility data or albedo data loaded earlier
// for this hash.
bool RadiosityDataStore::LoadSystemCore(const std::string& folder, const Hash128& hash)
{
    SystemRadiosityData& record = FindOrCreateSystem(hash);
    RadSystemCore* core = nullptr;
    if (!LoadGISystemCore(core, folder, hash, kLoaderPlatform))
        return false;
    // A reload replaces what an earlier load left, so nothing leaks.
    ReleaseGISystemCore(record.system);
    record.system = core;
    ReleaseGINormalTexture(record.normalTexture);
    record.normalTexture = nullptr;
    ReleaseGIChartMap(record.chartMap);
    // Must be null before the loads below: when the normal texture fails, the chart map loader is
    // skipped, and RemoveSystem would otherwise release the old map a second time.
    record.chartMap = nullptr;
    if (LoadGINormalTexture(record.normalTexture, folder, hash, kLoaderPlatform) &&
        LoadGIChartMap(record.chartMap, folder, hash, kLoaderPlatform))
    {
        m_WantedSystems.Append(GIHashEntry{hash});
        return true;
    }
    RemoveSystem(hash);
    return false;
}

// The slot is touched only after a successful load, so a failure neither adds an entry nor
// disturbs an earlier core. The hash waits in m_NewProbeSets until CommitProbeSets.
bool RadiosityDataStore::LoadProbeSet(const std::string& folder, const Hash128& hash)
{
    RadProbeSetCore* core = nullptr;
    if (!LoadGIProbeSetCore(core, folder, hash, kLoaderPlatform))
        return false;
    RadProbeSetCore*& slot = m_ProbeSets[hash];
    ReleaseGIProbeSetCore(slot);
    slot = core;
    m_NewProbeSets.Append(GIHashEntry{hash});
    return true;
}

SystemRadiosityData* RadiosityDataStore::FindSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    return found != m_Systems.end() ? &found->second : nullptr;
}

const SystemRadiosityData* RadiosityDataStore::FindSystem(const Hash128& hash) const
{
    auto found = m_Systems.find(hash);
    return found != m_Systems.end() ? &found->second : nullptr;
}

// Returns the address of the map's slot, not the core, so the caller can also change what the
// store holds. Null means the hash is not in the map; the core in a found slot is a separate
// question. The address is dead once the entry is erased. FindCubeMap works the same way.
RadProbeSetCore** RadiosityDataStore::FindProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    return found != m_ProbeSets.end() ? &found->second : nullptr;
}

RadCubeMapCore** RadiosityDataStore::FindCubeMap(const Hash128& hash)
{
    auto found = m_CubeMaps.find(hash);
    return found != m_CubeMaps.end() ? &found->second : nullptr;
}

void RadiosityDataStore::RemoveSystem(const Hash128& hash)
{
    auto found = m_Systems.find(hash);
    if (found == m_Systems.end())
        return;
    // Release comes before erase, while the record can still be reached to free what its pointers
    // own.
    found->second.Release();
    m_Systems.erase(found);
}

void RadiosityDataStore::RemoveCubeMap(const Hash128& hash)
{
    auto found = m_CubeMaps.find(hash);
    if (found == m_CubeMaps.end())
        return;
    ReleaseGICubeMapCore(found->second);
    m_CubeMaps.erase(found);
}

void RadiosityDataStore::ClearSystems()
{
    // Bound by reference so that Release works on the stored records and not on copies.
    for (auto& [hash, record] : m_Systems)
        record.Release();
    m_Systems.clear();
    m_WantedSystems.Clear();
}

void RadiosityDataStore::ClearProbeSets()
{
    for (auto& [hash, core] : m_ProbeSets)
        ReleaseGIProbeSetCore(core);
    m_ProbeSets.clear();
    m_WantedProbeSets.Clear();
    // Uncommitted hashes are dropped too, or a later CommitProbeSets would list probe sets whose
    // cores are already released.
    m_NewProbeSets.Clear();
    m_ProbeSetTextures.Clear();
}

void RadiosityDataStore::ClearCubeMaps()
{
    for (auto& [hash, core] : m_CubeMaps)
        ReleaseGICubeMapCore(core);
    m_CubeMaps.clear();
    m_WantedCubeMaps.Clear();
}

void RadiosityDataStore::Clear()
{
    ClearSystems();
    ClearProbeSets();
    ClearCubeMaps();
}

// Frees only the working buffers and keeps all loaded data. The next GetAlbedoBuffer or
// GetEmissiveBuffer on a record allocates them again, zeroed, so their contents are lost.
void RadiosityDataStore::ReleaseTextureBuffers()
{
    for (auto& [hash, record] : m_Systems)
        record.ReleaseTextureBuffers();
}

// Moves the hashes gathered by LoadProbeSet since the last commit to the end of the wanted list.
// The new list is emptied at the end, so a second call without loads in between appends nothing.
void RadiosityDataStore::CommitProbeSets()
{
    m_NewProbeSets.Normalize();
    for (const GIHashEntry& entry : m_NewProbeSets)
        m_WantedProbeSets.Append(entry);
    m_NewProbeSets.Clear();
}
