/*
 * Builds the objects the terrain tests work on and records what happens to them. A global test
 * environment registers the classes and installs the recording device, the shader tables and the
 * log callback before the first test. The device, the event list and the log lines are
 * function-local statics, so their contents carry over from one test to the next. The message
 * probe, the physics module and the collider links append to the same event list, which lets a
 * test check their order against each other. The transfer helpers turn terrain data into one byte
 * vector and read it back natively, byte-swapped or through a type tree.
 */
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <algorithm>

namespace TerrainTest
{
namespace
{
void CaptureLog(const std::string& message, const std::string&, int)
{
    LogLines().push_back(message);
}

// A component on the game object with instance ID 12, sent the value 1, yields "message 12 1"; a
// component without a game object is recorded under ID 0.
void RecordTerrainChanged(Object* receiver, int, MessageData& data)
{
    auto* component = static_cast<Component*>(receiver);
    const int32_t id = component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetInstanceID() : 0;
    Events().push_back("message " + std::to_string(id) + " " + std::to_string(data.data));
}

RecordingGfxDevice& TestDevice()
{
    static RecordingGfxDevice s_Device;
    return s_Device;
}

class TerrainEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Classes come first and the device next, so both are in place when the shader hooks and
        // static tables are set up.
        EnsureClasses();
        SetGfxDevice(&TestDevice());
        SetRealGfxDevice(&TestDevice());
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        SetLogCallback(&CaptureLog, true);
    }
    void TearDown() override { SetLogCallback(nullptr, true); }
};

// Registration runs as a static initialiser, before the tests start. GoogleTest takes ownership of
// the environment, so nothing here deletes it; the variable exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const s_TerrainEnvironment =
    ::testing::AddGlobalTestEnvironment(new TerrainEnvironment);

// Joins the writer's fixed-size blocks into one contiguous vector: byte i lies in block i /
// kBlockSize at offset i % kBlockSize. The length comes from FileLength(), so unused space at the
// end of the last block is left out.
std::vector<uint8_t> CollectBlocks(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}
} // namespace

std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

std::vector<std::string>& LogLines()
{
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t CountLog(const std::string& part)
{
    return size_t(std::count_if(LogLines().begin(), LogLines().end(),
                                [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

void ClearLog()
{
    // Only the log is emptied; Events() keeps its entries.
    LogLines().clear();
    // The builder leaves no callback behind when it has run.
    SetLogCallback(&CaptureLog, true);
}

void TerrainUserProbe::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTerrainChanged, &RecordTerrainChanged, kTerrainChanged.parameterClassId);
}

void TerrainUserProbe::RegisterClass()
{
    RegisterClassT<TerrainUserProbe>();
}

Object* TerrainUserProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<TerrainUserProbe>(label, mode);
}

void EnsureClasses()
{
    // The static's initialiser runs the registration once per process, however many callers there
    // are. The environment, TerrainHolder and MakeSolidTexture all call this, so each works
    // whichever comes first.
    static const bool s_Registered = [] {
        ObjectRegistryStaticInitialize();
        RegisterClassRegistration(ClassRegistration{TerrainUserProbe::kClassID, &TerrainUserProbe::RegisterClass,
                                                    &TerrainUserProbe::InitializeClass, nullptr, nullptr});
        EnsureDataBuilderClassesRegistered();
        return true;
    }();
    (void)s_Registered;
}

TerrainHolder::TerrainHolder()
{
    EnsureClasses();
    m_Data = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Data->Reset();
    m_Data->SetName("Fixture Terrain");
}

// The splat database that lists the alphamaps belongs to m_Data, so they are destroyed before it.
// The rfind(..., 0) == 0 test matches the name's start only; a texture a test supplied under
// another name is left to whoever made it.
TerrainHolder::~TerrainHolder()
{
    // The alphamaps the asset made for itself (in the player they are the asset file's).
    for (const PPtr<Texture2D>& alpha : m_Data->GetSplatDatabase().GetAlphaTextureReferences())
        if (Object* texture = PPtrDereference(alpha.GetInstanceID()))
            if (std::string(static_cast<Texture2D*>(texture)->GetName()).rfind("SplatAlpha", 0) == 0)
                DestroySingleObject(texture);
    m_Data->PrepareForDestroy();
    DestroySingleObject(m_Data);
}

void FillFlatHeightmap(Heightmap& map, int levels, int16_t sample, const Vector3f& scale)
{
    // With levels = 2 the side is (16 << 2) + 1 = 65 samples, which gives 65 * 65 = 4225 heights.
    const int side = (16 << levels) + 1;
    map.SetResolution(side, side, levels);
    map.SetScale(scale);
    map.GetHeights().assign(size_t(side) * size_t(side), sample);
    size_t patches = 0;
    // Each level of the pyramid has a quarter of the patches of the one before, down to a single
    // patch: levels = 2 gives 16 + 4 + 1 = 21.
    for (int k = 0; k <= levels; ++k)
        patches += size_t(1) << (2 * (levels - k));
    map.GetPrecomputedError().assign(patches, 0.0f);
    // Two floats per patch, a minimum and a maximum, equal because the terrain is flat. Heights
    // are stored as fractions of 32766, so a sample of 16383 becomes 0.5.
    map.GetMinMaxPatchHeights().assign(2 * patches, float(sample) / 32766.0f);
    map.SetLayoutValid(true);
}

Texture2D* MakeSolidTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool mips)
{
    EnsureClasses();
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->InitTexture(width, height, kTexFormatRGBA32, mips ? kTextureCreateMipMaps : 0, 1, 0);
    ImageReference image;
    if (texture->GetWritableImageReference(&image, 0, 0))
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                // Four bytes per texel: x = 3 starts 12 bytes into the row. Going through
                // GetRowPtr leaves the row stride to the image.
                uint8_t* p = image.GetRowPtr(y) + size_t(x) * 4;
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = a;
            }
    // Only mip 0 was filled above, so the smaller mips are rebuilt after the fill, not before it.
    texture->RebuildMipMap();
    return texture;
}

void DestroyObject(Object* object)
{
    if (object != nullptr)
        DestroySingleObject(object);
}

std::vector<uint8_t> WriteTerrain(TerrainData& data, bool swapped)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        data.Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        data.TransferStreamWrite(transfer);
        // Writing is completed in both branches before the blocks are collected below.
        transfer.CompleteWriting();
    }
    return CollectBlocks(writer);
}

size_t ReadTerrain(TerrainData& data, const std::vector<uint8_t>& bytes, bool swapped)
{
    std::vector<uint8_t> copy(bytes);
    // The whole stream is passed as a single block with one spare byte. The end offset,
    // bytes.size(), therefore still falls inside block 0, and the block pointer is not null even
    // when the stream is empty. The cacher is given the true length separately.
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        data.TransferStreamReadSwapped(transfer);
        return transfer.EndRead();
    }
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    data.TransferStreamRead(transfer);
    return transfer.EndRead();
}

void MakeTypeTree(TerrainData& data, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, &data, sizeof(TerrainData));
    data.TransferTypeTree(transfer);
}

// The tree must describe the layout the bytes were written with, since the read is driven by its
// root. No swap flag is passed, so the bytes are expected in native order.
void SafeReadTerrain(TerrainData& data, const std::vector<uint8_t>& bytes, const TypeTree& tree)
{
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    data.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

void RecordedHeightField::Release()
{
    // Fields must come from new, as CreateHeightField makes them, and must not be touched after
    // this call.
    delete this;
}

// The previous module is saved before this one replaces it. Nested instances must end in reverse
// order, or a destructor would reinstall the wrong module.
RecordingPhysicsModule::RecordingPhysicsModule() : m_Previous(GetPhysicsModule())
{
    SetPhysicsModule(this);
}

RecordingPhysicsModule::~RecordingPhysicsModule()
{
    SetPhysicsModule(m_Previous);
}

PhysicsHeightField* RecordingPhysicsModule::CreateHeightField(const PhysicsHeightFieldDesc& desc)
{
    auto* field = new RecordedHeightField;
    field->desc = desc;
    const auto* samples = static_cast<const uint32_t*>(desc.samples);
    // Copies rows * columns packed 32-bit samples, 33 * 33 = 1089 for example. The stored
    // description's pointer is then cleared, so tests read the samples vector and never the
    // caller's buffer.
    field->samples.assign(samples, samples + size_t(desc.rows) * size_t(desc.columns));
    field->desc.samples = nullptr;
    // The list does not own the field; whoever receives it ends it through Release().
    made.push_back(field);
    Events().push_back("height field");
    return field;
}

void RecordingColliderLink::RebuildShape(int argument)
{
    ++rebuilds;
    Heightmap* map = GetHeightmap();
    // Holds the state at the latest rebuild only, and is taken before any relinking below.
    sawHeightField = map != nullptr && map->GetPhysicsHeightField() != nullptr;
    Events().push_back("rebuild " + m_Name + " " + std::to_string(argument));
    if (relinkWhileRebuilding && map != nullptr)
    {
        // Leaves and rejoins the collider list from inside the callback, so a test can change the
        // list during a rebuild. The map pointer was fetched before Unlink() because it is needed
        // to join again.
        Unlink();
        map->AddCollider(*this);
    }
}
} // namespace TerrainTest
