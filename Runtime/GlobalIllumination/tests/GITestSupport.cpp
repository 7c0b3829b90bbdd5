/*
 * Sets up and takes down the surroundings the GI tests need: registered classes, a scene with its
 * own settings managers, a log capture, a counting allocator and a temporary folder of kit files.
 * The scene fixture and the allocator save the global they replace and put it back at the end, so
 * their lifetimes must nest. The log capture installs a callback and clears it again. The written
 * system files share one hash in their names and one guid in their kit objects, and that pair is
 * how a test finds the loaded system again.
 */
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"

#include "Runtime/GlobalIllumination/RadiosityDataStore.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/RenderSettings.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace
{
// The log callback is a plain function without user data, so errors go into this one list. A
// capture empties it at both ends, which means two captures cannot overlap.
std::vector<std::string> s_Errors;

void RecordLog(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError)
        s_Errors.push_back(message);
}
} // namespace

void EnsureGITestClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    ObjectRegistryStaticInitialize();
    // One known class stands for the whole set here: if RenderSettings already has its class info,
    // the build classes are not registered a second time.
    if (ClassInfoById(RenderSettings::kClassID) == nullptr)
        RegisterBuildClasses();
    RegisterAllClassesAndMessages();
}

GILogCapture::GILogCapture()
{
    s_Errors.clear();
    SetLogCallback(&RecordLog, true);
}

GILogCapture::~GILogCapture()
{
    SetLogCallback(nullptr, true);
    s_Errors.clear();
}

const std::vector<std::string>& GILogCapture::Errors() const
{
    return s_Errors;
}

GICountingAllocator::GICountingAllocator() : m_Previous(Geo::GeoGetMemoryAllocator())
{
    // The member initialiser has already read the previous allocator; after this line that pointer
    // could no longer be asked for.
    Geo::GeoSetMemoryAllocator(this);
}

GICountingAllocator::~GICountingAllocator()
{
    Geo::GeoSetMemoryAllocator(m_Previous);
}

void* GICountingAllocator::Allocate(size_t size, size_t alignment, const char* label)
{
    void* block = m_Inner.Allocate(size, alignment, label);
    // A failed allocation is neither counted nor labelled, so the live count matches blocks that
    // can really be freed.
    if (block != nullptr)
    {
        ++m_Live;
        ++m_Allocations;
        allocationLabels.push_back(label);
    }
    return block;
}

void GICountingAllocator::Free(void* block, const char* label)
{
    if (block == nullptr)
        return;
    // Only the live count goes down; the number of allocations is a running total. The block goes
    // to the inner allocator, so it must have come from this object.
    --m_Live;
    freeLabels.push_back(label);
    m_Inner.Free(block, label);
}

void GISceneTest::SetUp()
{
    EnsureGITestClasses();
    m_SavedRender = ManagerPtrByIndex(kManagerIndexRenderSettings);
    m_SavedLightmap = ManagerPtrByIndex(kManagerIndexLightmapSettings);
    m_RenderSettings = static_cast<RenderSettings*>(
        Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_RenderSettings->Reset();
    m_LightmapSettings = static_cast<LightmapSettings*>(
        Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_LightmapSettings->Reset();
    SetManagerPtrByIndex(kManagerIndexRenderSettings, m_RenderSettings);
    SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_LightmapSettings);
    // Flat black ambient: the environment hashes to 0.
    m_RenderSettings->SetAmbientMode(kAmbientFlat);
    m_RenderSettings->SetAmbientSkyColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    m_RenderSettings->SetAmbientIntensity(1.0f);
}

void GISceneTest::TearDown()
{
    // Game objects go while the test's settings are still installed. The saved managers are then
    // put back before the settings are destroyed, so the manager table does not point at dead
    // objects.
    for (GameObject* gameObject : m_GameObjects)
        DestroyObjectChecked(gameObject, false);
    m_GameObjects.clear();
    SetManagerPtrByIndex(kManagerIndexRenderSettings, m_SavedRender);
    SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_SavedLightmap);
    DestroySingleObject(m_RenderSettings);
    DestroySingleObject(m_LightmapSettings);
}

// The returned reference stays good until TearDown, which destroys the owning game object. Apart
// from the type, a new light keeps its defaults, so two lights of one type start with equal
// inputs.
Light& GISceneTest::MakeLight(int type, const char* name)
{
    GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", "Light", nullptr);
    m_GameObjects.push_back(gameObject);
    Light& light = *static_cast<Light*>(gameObject->QueryComponentExactClass(Light::kClassID));
    light.SetType(type);
    return light;
}

Hash128 GITestHash(uint64_t first, uint64_t second)
{
    return Hash128(first, second);
}

GITempFolder::GITempFolder()
{
    std::random_device device;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;)
    {
        const std::filesystem::path candidate = base / ("orvex-gi-" + std::to_string(device()));
        // The call returns false when the folder already exists, and the loop then draws another
        // number. Other failures throw and end the loop.
        if (std::filesystem::create_directory(candidate))
        {
            m_Path = candidate.string();
            break;
        }
    }
}

GITempFolder::~GITempFolder()
{
    std::error_code error;
    // The overload with an error code does not throw, as a destructor must not; a folder that
    // cannot be removed is left behind.
    std::filesystem::remove_all(m_Path, error);
}

void GITempFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    const std::filesystem::path path = std::filesystem::path(m_Path) / relative;
    // An output stream does not create missing folders, so they have to exist before the file is
    // opened.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteGISystemFiles(const GITempFolder& folder, const std::string& relativeFolder, const Hash128& hash,
                        Geo::GeoGuid guid)
{
    // With an empty folder no slash is added: a relative path such as "/name" would count as
    // absolute and replace the temporary folder when the two are joined.
    const std::string prefix = relativeFolder.empty() ? std::string() : relativeFolder + "/";
    GIKitObjectSource iws;
    iws.kind = GIKitObjectKind::InputWorkspace;
    iws.fixedPart = GIKitGuidFixedPart(guid, GIKitFormat::kInputWorkspaceFixedSize);
    // Six block slots are made but only 0 and 3 are filled; the others keep their default
    // contents.
    iws.blocks.resize(6);
    iws.blocks[0] = GIKitBlockSource{GIKitFormat::kTypeInputWorkspacePrecomp, 5, {1, 2, 3, 4}};
    iws.blocks[3].content = GIKitInputSamples({0.0f, 0.0f, 0.0f, 1.0f});
    folder.Write(prefix + MakeGIDataFileName(hash, "iws.neo"), GIKitWriteObject(iws));
    folder.Write(prefix + MakeGIDataFileName(hash, "vis"), GIKitWriteVisibility({9, 9, 9, 9}));
    GIKitObjectSource rsc;
    rsc.kind = GIKitObjectKind::RadSystemCore;
    rsc.fixedPart = GIKitSystemCoreFixedPart(guid, 4, 2, 8);
    rsc.blocks.resize(3);
    rsc.blocks[0] = GIKitBlockSource{GIKitFormat::kTypeRadiosityPrecomp, 5, {7, 7, 7, 7, 7, 7, 7, 7}};
    folder.Write(prefix + MakeGIDataFileName(hash, "rsc.neo"), GIKitWriteObject(rsc));
    GIKitObjectSource taw;
    taw.kind = GIKitObjectKind::AlbedoMaterialData;
    taw.fixedPart = GIKitGuidFixedPart(guid, GIKitFormat::kAlbedoMaterialDataFixedSize);
    taw.blocks = {GIKitBlockSource{GIKitFormat::kTypeMaterialRuns, 0, {1}},
                  GIKitBlockSource{GIKitFormat::kTypeMaterialGuids, 0, {2, 2}}};
    folder.Write(prefix + MakeGIDataFileName(hash, "taw"), GIKitWriteObject(taw));
    // A 2 by 1 image takes two values, here and in the chart map below.
    folder.Write(prefix + MakeGIDataFileName(hash, "rnt"), GIKitWriteNormalTexture(2, 1, {0x11u, 0x22u}));
    folder.Write(prefix + MakeGIDataFileName(hash, "ecm"), GIKitWriteChartMap(2, 1, {0, 1}));
}
