// Graphics settings: the custom render path material and its pass check, the stored form (mode
// before shader, modes other than 1 kept), the context reset and the preload of collections.

#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderVariantCollection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The two parts of a log call that the tests compare: the text and the ID of the object it was
// logged against.
struct SettingsLogEntry
{
    std::string message;
    int instanceID;
};
// The log hook is a plain function and cannot see the fixture, so this points at the running
// test's m_Log. It is null outside SetUp and TearDown, and the hook then drops the message.
std::vector<SettingsLogEntry>* g_SettingsLog = nullptr;

void RecordSettingsLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int,
                       int instanceID)
{
    if (g_SettingsLog != nullptr)
        g_SettingsLog->push_back({message, instanceID});
}

// Returns without printing, so messages that a test provokes on purpose stay out of the console.
int QuietSettingsConsole(int, const char*, va_list)
{
    return 0;
}

// Fixed-function passes build on an OpenGL ES 3 device with these capabilities (no draws here).
class SettingsTestDevice : public GfxDevice
{
public:
    // The previous device is read in the initializer list, before the body installs this one. Read
    // any later, m_Previous would be this device itself.
    SettingsTestDevice() : m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
    {
        m_Renderer = kGfxRendererGLES30;
        SetGfxDevice(this);
        // The reset comes before the flags are set, since a reset after them would undo them.
        ResetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasFixedFunction = true;
        caps.hasBlendColorFactors = true;
        caps.hasSeparateAlphaBlend = true;
        caps.hasBlendSubtract = true;
        caps.hasRenderToTexture = true;
    }
    ~SettingsTestDevice() override
    {
        // Drops the capabilities claimed above, so that they do not carry over to tests on the
        // previous device.
        ResetGraphicsCaps();
        SetGfxDevice(m_Previous);
    }
    // Every fixed-function pass has its combiners.
    TextureCombinersHandle CreateTextureCombiners(int32_t, const FixedFunctionStageBinding[],
                                                  const ShaderLab::PropertySheet*, uint32_t) override
    {
        // The handle only has to be non-null, so it borrows the address of a member. Nothing is
        // allocated, which is why deleting the combiners just clears the handle.
        TextureCombinersHandle handle;
        handle.object = &m_CombinerToken;
        return handle;
    }
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override { handle.object = nullptr; }

private:
    GfxDevice* m_Previous;
    int m_CombinerToken = 0;
};

// Instance ID n is stored as {file 0, path n}; the mapping is its own inverse.
class SettingsRemapHook : public InstanceIDRemapHook
{
public:
    // The hook lives exactly as long as this object, so one must be in scope around both writing
    // and reading. The destructor sets the hook to null and does not bring back an earlier one.
    SettingsRemapHook() { SetInstanceIDRemapHook(this); }
    ~SettingsRemapHook() override { SetInstanceIDRemapHook(nullptr); }
    SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier& id) override
    {
        // A file ID other than 0 gives instance ID 0, the null reference. The 64-bit path ID is
        // narrowed to 32 bits, which loses nothing for IDs written by the function below.
        return id.fileID == 0 ? SInt32(id.pathID) : 0;
    }
    SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) override
    {
        SerializedIdentifier id;
        id.pathID = instanceID;
        return id;
    }
};

// Builds a one-subshader source with the given number of empty passes. For name A and 2 passes the
// text is: Shader "A" { SubShader { Pass { } Pass { } } }
std::string PassesShaderText(const char* name, int passes)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { }";
    return text + " } }\n";
}

// Owns the objects a test makes and records what is logged meanwhile. Objects from Make go into
// m_Objects, and the material that SetupCustomRenderPathMaterial puts in m_Cache is found through
// its ID; TearDown destroys both kinds. A test that uses another cache has to destroy that
// material itself.
class GraphicsSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectRegistryStaticInitialize();
        // SetUp runs for every test but classes are registered once per process, so a class that
        // is already known skips the registration.
        if (ClassInfoById(GraphicsSettings::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        g_SettingsLog = &m_Log;
        SetLogMessageHook(&RecordSettingsLog);
        SetPrintConsoleHook(&QuietSettingsConsole);
    }
    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        // The hook is removed before its target pointer is cleared, the reverse of SetUp.
        SetLogMessageHook(nullptr);
        g_SettingsLog = nullptr;
        // This material did not come from Make, so m_Objects does not list it. It goes first,
        // before the shaders it uses, and the lookup gives null when the test never filled the
        // cache.
        if (Material* material = DereferenceAs<Material>(m_Cache.GetInstanceID()))
            DestroySingleObject(material);
        // Newest first, so an object goes before the older ones it may refer to.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
    }

    // The fixture keeps ownership of the result. A test must not destroy it, or TearDown would
    // destroy it a second time.
    template <class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(object);
        return object;
    }
    // Parses a generated shader and checks its pass count, because the tests below depend on that
    // exact number. A parse failure shows the last logged message. These are EXPECT checks, so the
    // shader is returned even when one fails.
    Shader* MakeShader(const char* name, int passes)
    {
        Shader* shader = Make<Shader>();
        EXPECT_TRUE(shader->SetScriptText(PassesShaderText(name, passes).c_str()))
            << name << (m_Log.empty() ? std::string() : ": " + m_Log.back().message);
        EXPECT_EQ(shader->GetPassCount(shader->GetActiveSubShaderIndex()), passes) << name;
        return shader;
    }
    // A null shader becomes instance ID 0, the null reference.
    static PPtr<Shader> Ref(const Shader* shader) { return PPtr<Shader>(shader != nullptr ? shader->GetInstanceID() : 0); }
    // Looks the material up again on each call, so a test sees what the cache refers to now, and
    // null if that is nothing.
    Material* Cached() const { return DereferenceAs<Material>(m_Cache.GetInstanceID()); }

    // Serializes the settings into memory and returns the bytes as one flat array. References go
    // through the installed remap hook, so a test needs a SettingsRemapHook alive during the call.
    std::vector<uint8_t> Write(GraphicsSettings& settings)
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer transfer(kReadWriteFromSerializedFile);
        transfer.SetupWrite(writer);
        settings.TransferStreamWrite(transfer);
        // The length and the blocks are read only after the transfer has been completed.
        transfer.CompleteWriting();
        std::vector<uint8_t> bytes(writer.FileLength());
        // The writer stores its data in fixed-size blocks: byte i lies in block i / kBlockSize at
        // position i % kBlockSize. The byte at index kBlockSize is therefore the first one of
        // block 1.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }
    void Read(GraphicsSettings& settings, const std::vector<uint8_t>& bytes)
    {
        // The cacher takes a pointer to writable blocks, so it gets a copy. Passing the whole
        // length as the block size presents the stream as a single block, and the copy has to
        // outlive the transfer.
        std::vector<uint8_t> copy(bytes);
        uint8_t* block = copy.data();
        MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
        StreamReadTransfer transfer(kReadWriteFromSerializedFile);
        transfer.SetupRead(cacher, 0, bytes.size());
        settings.TransferStreamRead(transfer);
        // The read has to end exactly at the last byte; stopping short or running past it means
        // that the reader and writer disagree about the layout.
        EXPECT_EQ(transfer.EndRead(), bytes.size());
    }

    // Declared first, so it is built before the other members and destroyed after them. It is also
    // still the current device while TearDown destroys the shaders and materials.
    SettingsTestDevice m_Device;
    std::vector<Object*> m_Objects;
    std::vector<SettingsLogEntry> m_Log;
    PPtr<Material> m_Cache;
};

// Every reference the remapping pass visits, in order.
class CollectSettingsReferences : public GenerateIDFunctor
{
public:
    // Returning the ID unchanged leaves the settings as they were, so the pass only records the
    // order of its visits.
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        m_Visited.push_back(oldInstanceID);
        return oldInstanceID;
    }
    std::vector<SInt32> m_Visited;
};

// Copies the bytes instead of casting the pointer, because a value may sit at an unaligned offset:
// the 64-bit path ID read at offset 68 is not on a multiple of 8. The caller must keep offset +
// sizeof(T) within the array, as nothing is checked here.
template <class T> T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
} // namespace

TEST_F(GraphicsSettingsTest, AnotherTwoPassShaderKeepsTheCachedMaterialAndGivesItTheShader)
{
    Shader* first = MakeShader("Test/DeferredA", 2);
    // Three passes, so this also shows that the 2 passed below is a minimum and not an exact
    // count.
    Shader* second = MakeShader("Test/DeferredB", 3);

    SetupCustomRenderPathMaterial(Ref(first), m_Cache, 2);
    Material* material = Cached();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetOwnShader(), first);
    EXPECT_EQ(material->GetHideFlags(), 61);

    // Asking again with the same shader must reuse the material, not make a second one.
    SetupCustomRenderPathMaterial(Ref(first), m_Cache, 2);
    EXPECT_EQ(Cached(), material);
    SetupCustomRenderPathMaterial(Ref(second), m_Cache, 2);
    EXPECT_EQ(Cached(), material);
    EXPECT_EQ(material->GetOwnShader(), second);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(GraphicsSettingsTest, TooFewPassesLogWithTheShaderAndKeepTheOldMaterial)
{
    Shader* valid = MakeShader("Test/DeferredValid", 2);
    Shader* onePass = MakeShader("Test/DeferredOnePass", 1);
    SetupCustomRenderPathMaterial(Ref(valid), m_Cache, 2);
    Material* material = Cached();
    ASSERT_NE(material, nullptr);

    // Every check logs again (once per camera render of the path).
    SetupCustomRenderPathMaterial(Ref(onePass), m_Cache, 2);
    SetupCustomRenderPathMaterial(Ref(onePass), m_Cache, 2);
    // Checked with ASSERT, so the loop below cannot pass on an empty log.
    ASSERT_EQ(m_Log.size(), 2u);
    for (const SettingsLogEntry& entry : m_Log)
    {
        // The 2 in the message is the minimum handed in as the last argument.
        EXPECT_EQ(entry.message, "This custom render path shader needs to have at least 2 passes.");
        EXPECT_EQ(entry.instanceID, onePass->GetInstanceID());
    }
    // A rejected shader changes neither the cached reference nor the shader of the material behind
    // it.
    EXPECT_EQ(Cached(), material);
    EXPECT_EQ(material->GetOwnShader(), valid);

    // With an empty cache nothing is made.
    PPtr<Material> empty;
    SetupCustomRenderPathMaterial(Ref(onePass), empty, 2);
    EXPECT_EQ(empty.GetInstanceID(), 0);
}

TEST_F(GraphicsSettingsTest, AShaderThatDoesNotResolveKeepsTheCacheSilently)
{
    Shader* valid = MakeShader("Test/DeferredKept", 2);
    SetupCustomRenderPathMaterial(Ref(valid), m_Cache, 2);
    const int32_t cached = m_Cache.GetInstanceID();
    // The ID must not be zero, since the wrong-type case below reuses it as a shader reference.
    // With zero it would only repeat the null case.
    ASSERT_NE(cached, 0);

    SetupCustomRenderPathMaterial(PPtr<Shader>(), m_Cache, 2);
    // A reference to an object that is not a shader resolves to none too.
    SetupCustomRenderPathMaterial(PPtr<Shader>(cached), m_Cache, 2);
    EXPECT_EQ(m_Cache.GetInstanceID(), cached);
    EXPECT_EQ(Cached()->GetOwnShader(), valid);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(GraphicsSettingsTest, StoredFormHoldsModeBeforeShaderAndKeepsEveryMode)
{
    // Has to exist before the first Write, because it turns each instance ID into the path ID that
    // the checks below expect.
    SettingsRemapHook remap;
    Shader* deferred = MakeShader("Test/StoredDeferred", 2);
    Shader* legacy = MakeShader("Test/StoredLegacy", 2);
    Shader* included = MakeShader("Test/StoredIncluded", 1);
    ShaderVariantCollection* collection = Make<ShaderVariantCollection>();

    struct ModeCase
    {
        int32_t deferredMode, legacyMode;
    };
    // The first two pairs mirror each other, so mixing up the two settings would show. The last
    // pair holds the default mode.
    for (const ModeCase& c : {ModeCase{0, 2}, ModeCase{2, 0}, ModeCase{1, 1}})
    {
        GraphicsSettings* settings = Make<GraphicsSettings>();
        settings->GetDeferred() = BuiltinShaderSettings{Ref(deferred), c.deferredMode};
        settings->GetLegacyDeferred() = BuiltinShaderSettings{Ref(legacy), c.legacyMode};
        settings->GetAlwaysIncludedShaders() = {Ref(included), Ref(deferred)};
        settings->GetPreloadedShaders() = {PPtr<ShaderVariantCollection>(collection->GetInstanceID())};

        const std::vector<uint8_t> bytes = Write(*settings);
        // Each setting: mode, file ID, 64-bit path ID; each list: a count and its references.
        ASSERT_EQ(bytes.size(), size_t(2 * 16 + 4 + 2 * 12 + 4 + 12));
        // The 76 bytes are packed without padding. The deferred setting takes 0 to 15 and the
        // legacy one 16 to 31. The first list has its count at 32 and two 12-byte references from
        // 36 to 59. The second has its count at 60, then a file ID at 64 and a path ID at 68.
        EXPECT_EQ(ReadAt<int32_t>(bytes, 0), c.deferredMode);
        EXPECT_EQ(ReadAt<int32_t>(bytes, 4), 0);
        EXPECT_EQ(ReadAt<int64_t>(bytes, 8), deferred->GetInstanceID());
        EXPECT_EQ(ReadAt<int32_t>(bytes, 16), c.legacyMode);
        EXPECT_EQ(ReadAt<int64_t>(bytes, 24), legacy->GetInstanceID());
        EXPECT_EQ(ReadAt<int32_t>(bytes, 32), 2);
        EXPECT_EQ(ReadAt<int32_t>(bytes, 60), 1);
        EXPECT_EQ(ReadAt<int64_t>(bytes, 68), collection->GetInstanceID());

        GraphicsSettings* loaded = Make<GraphicsSettings>();
        Read(*loaded, bytes);
        EXPECT_EQ(loaded->GetDeferred().m_Mode, c.deferredMode);
        EXPECT_EQ(loaded->GetLegacyDeferred().m_Mode, c.legacyMode);
        EXPECT_EQ(loaded->GetDeferred().m_Shader, Ref(deferred));
        EXPECT_EQ(loaded->GetLegacyDeferred().m_Shader, Ref(legacy));
        EXPECT_EQ(loaded->GetAlwaysIncludedShaders(), settings->GetAlwaysIncludedShaders());
        EXPECT_EQ(loaded->GetPreloadedShaders(), settings->GetPreloadedShaders());
        // Writing the loaded copy again must give the same bytes, which also covers anything the
        // getters above do not compare.
        EXPECT_EQ(Write(*loaded), bytes);

        // The mode is never read: the shader serves whatever the mode says.
        PPtr<Material> cache;
        SetupCustomRenderPathMaterial(loaded->GetDeferred().m_Shader, cache, 2);
        Material* material = DereferenceAs<Material>(cache.GetInstanceID());
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetOwnShader(), deferred);
        // The cache is local to this pass of the loop and TearDown only knows m_Cache, so the
        // material is destroyed here.
        DestroySingleObject(material);
    }
}

TEST_F(GraphicsSettingsTest, TypeTreeNamesTheFieldsInStreamOrder)
{
    GraphicsSettings* settings = Make<GraphicsSettings>();
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*settings), tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "GraphicsSettings");
    EXPECT_EQ(root.Node().m_Version, 3);

    std::vector<std::string> fields;
    // Walks only the direct children of the root, so the list holds the four top-level fields and
    // nothing nested in them.
    for (TypeTreeIterator it = root.FirstChild(); !it.IsNull(); it = it.NextSibling())
        fields.push_back(std::string(it.Name()) + ":" + it.Type());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Deferred:BuiltinShaderSettings",
                                                "m_LegacyDeferred:BuiltinShaderSettings",
                                                "m_AlwaysIncludedShaders:vector", "m_PreloadedShaders:vector"}));
    for (const char* setting : {"m_Deferred", "m_LegacyDeferred"})
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(root, setting);
        ASSERT_FALSE(node.IsNull());
        // The mode comes first and the shader second, the same order that the byte offsets show in
        // the stored form test.
        const TypeTreeIterator mode = node.FirstChild();
        ASSERT_FALSE(mode.IsNull());
        EXPECT_STREQ(mode.Name(), "m_Mode");
        EXPECT_STREQ(mode.Type(), "int");
        const TypeTreeIterator shader = mode.NextSibling();
        ASSERT_FALSE(shader.IsNull());
        EXPECT_STREQ(shader.Name(), "m_Shader");
        EXPECT_STREQ(shader.Type(), "PPtr<Shader>");
        EXPECT_EQ(node.Node().m_MetaFlag, 0u);
    }
    // A vector node holds an Array node whose data child describes one element, so this path leads
    // to the element type.
    EXPECT_STREQ(FindTypeTreeNodeByPath(root, "m_AlwaysIncludedShaders.Array.data").Type(), "PPtr<Shader>");
    EXPECT_STREQ(FindTypeTreeNodeByPath(root, "m_PreloadedShaders.Array.data").Type(),
                 "PPtr<ShaderVariantCollection>");
}

TEST_F(GraphicsSettingsTest, ContextResetPutsBothModesBackAndKeepsTheReferences)
{
    Shader* shader = MakeShader("Test/ResetDeferred", 2);
    GraphicsSettings* settings = Make<GraphicsSettings>();
    // Before any reset, a newly made object already has mode 1 and a null shader in its settings.
    EXPECT_EQ(settings->GetDeferred().m_Mode, 1);
    EXPECT_EQ(settings->GetLegacyDeferred().m_Mode, 1);
    EXPECT_EQ(settings->GetDeferred().m_Shader.GetInstanceID(), 0);

    // Modes 0 and 2 both differ from the default, so the reset has something to change in each
    // setting.
    settings->GetDeferred() = BuiltinShaderSettings{Ref(shader), 0};
    settings->GetLegacyDeferred() = BuiltinShaderSettings{Ref(shader), 2};
    settings->GetAlwaysIncludedShaders() = {Ref(shader)};
    settings->ResetWithContext();
    EXPECT_EQ(settings->GetDeferred().m_Mode, 1);
    EXPECT_EQ(settings->GetLegacyDeferred().m_Mode, 1);
    EXPECT_EQ(settings->GetDeferred().m_Shader, Ref(shader));
    EXPECT_EQ(settings->GetLegacyDeferred().m_Shader, Ref(shader));
    EXPECT_EQ(settings->GetAlwaysIncludedShaders().size(), 1u);
}

TEST_F(GraphicsSettingsTest, PreloadWarmsUpEveryCollectionThatResolves)
{
    ShaderVariantCollection* first = Make<ShaderVariantCollection>();
    ShaderVariantCollection* second = Make<ShaderVariantCollection>();
    GraphicsSettings* settings = Make<GraphicsSettings>();
    // A dangling reference between them is skipped.
    settings->GetPreloadedShaders() = {PPtr<ShaderVariantCollection>(first->GetInstanceID()),
                                       PPtr<ShaderVariantCollection>(987654),
                                       PPtr<ShaderVariantCollection>(second->GetInstanceID())};

    // The slot is global, so its content is kept and put back before TearDown destroys the
    // settings made here.
    Object* saved = ManagerPtrByIndex(kManagerIndexGraphicsSettings);
    SetManagerPtrByIndex(kManagerIndexGraphicsSettings, nullptr);
    EXPECT_EQ(GetGraphicsSettingsPtr(), nullptr);
    // With no manager in the slot the preload must do nothing and not fail, so the first
    // collection stays cold.
    PreloadGraphicsSettingsShaders();
    EXPECT_FALSE(first->IsWarmedUp());

    SetManagerPtrByIndex(kManagerIndexGraphicsSettings, settings);
    EXPECT_EQ(GetGraphicsSettingsPtr(), settings);
    EXPECT_EQ(&GetGraphicsSettings(), settings);
    PreloadGraphicsSettingsShaders();
    SetManagerPtrByIndex(kManagerIndexGraphicsSettings, saved);
    // Both ends of the list are checked: the second collection comes after the dangling reference,
    // so it is warm only if the loop carried on past it.
    EXPECT_TRUE(first->IsWarmedUp());
    EXPECT_TRUE(second->IsWarmedUp());
    // The dangling reference is passed over without a message.
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(GraphicsSettingsTest, ClassCallbacksMakeAndFreeTheRenderManagerKeepingTheWindow)
{
    // Copied by value, because CleanupClass destroys the manager that holds it.
    const Rectf saved = GetRenderManager().GetWindowRect();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 240));
    GraphicsSettings::CleanupClass();
    EXPECT_EQ(GetRenderManagerPtr(), nullptr);
    GraphicsSettings::InitializeClass();
    ASSERT_NE(GetRenderManagerPtr(), nullptr);
    // The rectangle set before the cleanup reappears in the new manager, so it is carried across
    // the gap in which no manager exists.
    EXPECT_EQ(GetRenderManagerPtr()->GetWindowRect(), Rectf(0, 0, 320, 240));
    EXPECT_EQ(GetRenderManagerPtr()->GetAllCamerasCount(), 0);
    // The manager is fetched again, because the one used at the start of the test is gone.
    GetRenderManager().SetWindowRect(saved);
}

TEST_F(GraphicsSettingsTest, RemappingVisitsBothShadersAndEveryListedReference)
{
    GraphicsSettings* settings = Make<GraphicsSettings>();
    // IDs 11 to 15 need no real objects, since the pass hands over the plain IDs. As they rise in
    // the expected order, a skipped or swapped field shows at once.
    settings->GetDeferred().m_Shader = PPtr<Shader>(11);
    settings->GetLegacyDeferred().m_Shader = PPtr<Shader>(12);
    settings->GetAlwaysIncludedShaders() = {PPtr<Shader>(13), PPtr<Shader>(14)};
    settings->GetPreloadedShaders() = {PPtr<ShaderVariantCollection>(15)};
    CollectSettingsReferences collect;
    RemapPPtrTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&collect);
    settings->TransferRemapPPtr(transfer);
    // The order is that of the stored form: the deferred shader, the legacy one, then the two
    // lists.
    EXPECT_EQ(collect.m_Visited, (std::vector<SInt32>{11, 12, 13, 14, 15}));
}
