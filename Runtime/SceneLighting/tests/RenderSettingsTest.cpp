// The render settings: their stored form and its upgrades, the consistency clamps, what fog and
// ambient light become on the device and in the keyword set, the working ambient probe, the sun,
// and the after-load steps.

#include "Runtime/SceneLighting/RenderSettings.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"
#include "Runtime/SceneLighting/ShadowSettings.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <type_traits>
#include <vector>

namespace
{
// Checks the render settings object from its stored bytes to what it leaves in global state. The
// fixture installs a recording device and a fresh settings object as the manager, tests set fields
// through setters or through a transfer, and results are read from the device's built-in values,
// the fog keyword bits, the global property sheet or the reflection probe context. Those outlive a
// test, so TearDown clears the fog bits and the sheet and puts the previous device and manager
// back. The colour space comes from installable source functions, which a scope object switches to
// linear for as long as it lives.
void EnsureRenderSettingsTestClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(RenderSettings::kClassID) == nullptr)
        RegisterBuildClasses();
    // The class callbacks: the field renames, the light list, the probe context, the handlers.
    RegisterAllClassesAndMessages();
}

// Records what the render settings hand the device beyond its built-in block.
class RenderSettingsRecordingDevice : public GfxDevice
{
public:
    // Appends instead of overwriting, so a test can tell how many times the ambient colour was
    // sent as well as its last value.
    void SetAmbient(const float color[4]) override
    {
        m_Ambient.push_back(ColorRGBAf(color[0], color[1], color[2], color[3]));
    }
    void DisableLights(int32_t startIndex) override { m_DisableLights.push_back(startIndex); }

    // The expectation catches a misspelt name, which would otherwise look up an index that means
    // nothing. Fetch the value after the call under test, since that call is what fills the block.
    const Vector4f& Builtin(const char* name)
    {
        const FastPropertyName property(name);
        EXPECT_TRUE(property.IsBuiltinVector()) << name;
        return GetBuiltinParamValues().GetVector(property.BuiltinIndex());
    }

    std::vector<ColorRGBAf> m_Ambient;
    // Holds the start index of each call; 0 means that lights are switched off from the first one
    // on.
    std::vector<int32_t> m_DisableLights;
};

// Plain functions, because the colour space sources are installed as function pointers.
int RenderSettingsTestLinearSource()
{
    return kLinearColorSpace;
}

bool RenderSettingsTestSRGBSource()
{
    return true;
}

// Linear colour space while alive.
class RenderSettingsLinearScope
{
public:
    // Changes what later conversions return but recomputes nothing: values already sent to the
    // device stay as they are until the settings are applied again.
    RenderSettingsLinearScope()
    {
        SetActiveColorSpaceSource(&RenderSettingsTestLinearSource);
        SetSRGBSupportSource(&RenderSettingsTestSRGBSource);
    }
    // Puts null back, not the sources that were there before, so two scopes must not overlap: the
    // end of the inner one would switch linear space off for the outer.
    ~RenderSettingsLinearScope()
    {
        SetActiveColorSpaceSource(nullptr);
        SetSRGBSupportSource(nullptr);
    }
    // A copy's destructor would end linear space while the first scope is still alive.
    RenderSettingsLinearScope(const RenderSettingsLinearScope&) = delete;
    RenderSettingsLinearScope& operator=(const RenderSettingsLinearScope&) = delete;
};

// Bits 20, 21 and 22 of the first keyword word stand for linear, exponential and squared
// exponential fog. Other keywords in the word are masked away.
uint32_t FogKeywordBits()
{
    return GetGlobalShaderState().keywords.keywords.words[0] & (7u << 20);
}

// Gives each coefficient its own value, start, start + 1 and so on up to start + 26, so a swapped
// or shifted coefficient cannot go unnoticed.
SphericalHarmonicsL2 NumberedProbe(float start)
{
    SphericalHarmonicsL2 probe;
    for (int i = 0; i < SphericalHarmonicsL2::kFloats; ++i)
        probe.sh[i] = start + float(i);
    return probe;
}

// Compares bytes, which is stricter than comparing floats: 0 and -0 count as different. Expected
// probes must therefore be computed by the same float operations as the real ones.
bool SameBits(const SphericalHarmonicsL2& a, const SphericalHarmonicsL2& b)
{
    return std::memcmp(a.sh, b.sh, sizeof(a.sh)) == 0;
}

class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureRenderSettingsTestClasses();
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        // Kept so that the manager slot can be given back as it was found.
        m_SavedManager = ManagerPtrByIndex(kManagerIndexRenderSettings);
        m_Settings = NewSettings();
        // Code that looks the settings up through the manager table now finds the fixture's
        // object.
        SetManagerPtrByIndex(kManagerIndexRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        // Lights go before the settings, and everything goes while the fixture's device is still
        // the current one.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        // The slot is restored before the object is destroyed, so the table does not point at a
        // dead object in between.
        SetManagerPtrByIndex(kManagerIndexRenderSettings, m_SavedManager);
        DestroySingleObject(m_Settings);
        // Global keywords survive the fixture; a fog bit left on would show up in the next test's
        // FogKeywordBits.
        GetGlobalShaderState().keywords.keywords.words[0] &= ~(7u << 20);
        // The sheet's texture entries point into this fixture's device, which goes now.
        GetGlobalShaderState().sheet.Clear();
        // The device is a member and dies with the fixture, so it must stop being current here.
        SetGfxDevice(m_PreviousDevice);
    }

    // The caller owns the result. SetUp's goes in TearDown; tests that make more destroy them
    // themselves.
    static RenderSettings* NewSettings()
    {
        auto* settings = static_cast<RenderSettings*>(
            Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        return settings;
    }

    // Adds the object to m_Objects, and TearDown destroys it, so a test must not destroy it as
    // well.
    template <class T> T* Make()
    {
        Object* object = Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        m_Objects.push_back(object);
        return static_cast<T*>(object);
    }

    Light& MakeLight(const char* name, int type, float intensity, int shadows = 0, int renderMode = 0)
    {
        GameObject* gameObject = CreateGameObject(name, 1, 0, "Transform", "Light", nullptr);
        m_GameObjects.push_back(gameObject);
        Light& light = *static_cast<Light*>(gameObject->QueryComponentExactClass(Light::kClassID));
        light.SetType(type);
        light.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        light.SetIntensity(intensity);
        // Only the shadow type is set; the other shadow fields keep the defaults of a new
        // ShadowSettings.
        ShadowSettings settings;
        settings.m_Type = shadows;
        light.SetShadows(settings);
        light.SetRenderMode(renderMode);
        return light;
    }

    // A member rather than a pointer, so each test starts with empty recordings.
    RenderSettingsRecordingDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    Object* m_SavedManager = nullptr;
    RenderSettings* m_Settings = nullptr;
    // Kept apart from m_Objects because game objects are destroyed through a different call. A
    // test that destroys them early must clear the list, or TearDown would do it a second time.
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

// --- the stored form -----------------------------------------------------------------------------

TEST_F(RenderSettingsTest, TypeTreeListsTheFieldsInOrderWithTheirFlags)
{
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*m_Settings), tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "RenderSettings");
    // The number that upgrade steps compare with: data of version 6 is taken as it is, as
    // OlderVersionsUpgradeStepByStep shows.
    EXPECT_EQ(tree.Root().Node().m_Version, 6);
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t flags;
    };
    // Order matters as much as names and types, since a streamed read has no names to go by and
    // takes the fields one after another.
    const Field fields[] = {
        {"m_Fog", "bool", 0x800 | kAlignBytesFlag},
        {"m_FogColor", "ColorRGBA", 0x800},
        {"m_FogMode", "int", 0x800},
        {"m_FogDensity", "float", 0x800},
        {"m_LinearFogStart", "float", 0x800},
        {"m_LinearFogEnd", "float", 0x800},
        {"m_AmbientSkyColor", "ColorRGBA", 0},
        {"m_AmbientEquatorColor", "ColorRGBA", 0},
        {"m_AmbientGroundColor", "ColorRGBA", 0},
        {"m_AmbientIntensity", "float", 0},
        {"m_AmbientMode", "int", kAlignBytesFlag},
        {"m_SkyboxMaterial", "PPtr<Material>", 0x800},
        {"m_HaloStrength", "float", 0},
        {"m_FlareStrength", "float", 0},
        {"m_FlareFadeSpeed", "float", 0},
        {"m_HaloTexture", "PPtr<Texture2D>", 0},
        {"m_SpotCookie", "PPtr<Texture2D>", 0},
        {"m_DefaultReflectionMode", "int", 0},
        {"m_DefaultReflectionResolution", "int", 0},
        {"m_ReflectionBounces", "int", 0},
        {"m_ReflectionIntensity", "float", 0},
        {"m_CustomReflection", "PPtr<Cubemap>", 0x800},
        {"m_AmbientProbe", "SphericalHarmonicsL2", 0},
        {"m_AmbientProbeInGamma", "SphericalHarmonicsL2", 0},
        {"m_GeneratedSkyboxReflection", "PPtr<Cubemap>", 0x800},
        {"m_Sun", "PPtr<Light>", 0},
    };
    // Starts at the first field of the class itself; what the base classes list before it is not
    // examined.
    TypeTreeIterator field = FindTypeTreeNodeByPath(tree.Root(), "m_Fog");
    for (const Field& expected : fields)
    {
        // Fatal, because the lines below would read from a node that is not there.
        ASSERT_FALSE(field.IsNull()) << expected.name;
        EXPECT_STREQ(field.Name(), expected.name);
        EXPECT_STREQ(field.Type(), expected.type) << expected.name;
        // Only the generator's own marks besides the class's flags.
        EXPECT_EQ(field.Node().m_MetaFlag & ~uint32_t(kAnyChildUsesAlignBytesFlag | kTransferUsingFlowMappingStyle),
                  expected.flags)
            << expected.name;
        field = field.NextSibling();
    }
    // No sibling may follow the last expected field, so a field added to the class fails here
    // until the table has it too.
    EXPECT_TRUE(field.IsNull());
    // A bool takes a single byte in the stream; the align flag on m_Fog is what pads it before the
    // colour that follows.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "m_Fog").Node().m_ByteSize, 1);

    TypeTreeIterator coefficient = FindTypeTreeNodeByPath(tree.Root(), "m_AmbientProbe").FirstChild();
    for (int i = 0; i < SphericalHarmonicsL2::kFloats; ++i)
    {
        ASSERT_FALSE(coefficient.IsNull()) << i;
        // Room for "sh[26]" and its terminator. One-digit indices are padded with a space, so the
        // first name is "sh[ 0]", and stored data is matched by that exact spelling.
        char name[8];
        std::snprintf(name, sizeof(name), "sh[%2d]", i);
        EXPECT_STREQ(coefficient.Name(), name);
        EXPECT_STREQ(coefficient.Type(), "float");
        coefficient = coefficient.NextSibling();
    }
    // The coefficients end where the loop ends; a 28th child would be caught here.
    EXPECT_TRUE(coefficient.IsNull());
}

// Records each reference the visiting backend hands over, with the flags in force around it.
class RenderSettingsReferenceRecorder : public GenerateIDFunctor
{
public:
    // Answers with the ID it was given, so the visit records the references without changing them
    // in the settings.
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags metaFlags) override
    {
        m_Seen.push_back({oldInstanceID, uint32_t(metaFlags)});
        return oldInstanceID;
    }
    std::vector<std::pair<SInt32, uint32_t>> m_Seen;
};

TEST_F(RenderSettingsTest, ReferencesAreVisitedInOrderWithTheirFlags)
{
    EXPECT_STREQ(m_Settings->GetName(), "RenderSettings");
    // The six IDs are just numbers that tell the references apart. The visit passes on stored IDs,
    // so no object has to exist behind them.
    m_Settings->SetSkyboxMaterialID(1);
    m_Settings->SetHaloTextureID(2);
    m_Settings->SetSpotCookieID(3);
    m_Settings->SetCustomReflectionID(4);
    m_Settings->SetGeneratedSkyboxReflectionID(5);
    m_Settings->SetSunID(6);
    RenderSettingsReferenceRecorder recorder;
    RemapPPtrTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&recorder);
    m_Settings->TransferRemapPPtr(transfer);
    // The order is that of the fields in the type tree, and 0x800 appears on the same three
    // references that carry it there.
    const std::vector<std::pair<SInt32, uint32_t>> expected = {{1, 0x800}, {2, 0}, {3, 0},
                                                               {4, 0x800}, {5, 0x800}, {6, 0}};
    EXPECT_EQ(recorder.m_Seen, expected);
}

TEST_F(RenderSettingsTest, StreamedFormRoundTripsInEitherByteOrder)
{
    m_Settings->SetUseFog(true);
    m_Settings->SetFogMode(kFogLinear);
    m_Settings->SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    m_Settings->SetLinearFog(2.0f, 40.0f);
    m_Settings->SetFogDensity(0.25f);
    m_Settings->SetAmbientSkyColor(ColorRGBAf(0.5f, 0.6f, 0.7f, 1.0f));
    m_Settings->SetAmbientMode(kAmbientCustom);
    m_Settings->SetAmbientIntensity(1.5f);
    // The two probes run over 1 to 27 and 100 to 126 without a common value, so reading them in
    // the wrong order would fail.
    m_Settings->SetBakedAmbientProbes(NumberedProbe(1.0f), NumberedProbe(100.0f));
    m_Settings->SetReflectionBounces(3);
    m_Settings->SetReflectionIntensity(0.75f);
    m_Settings->SetDefaultReflectionMode(1);
    for (bool swapped : {false, true})
    {
        // A fresh object at its defaults: fog is off and the ambient mode is skybox, so values the
        // read left out would not match what was set above.
        RenderSettings* read = NewSettings();
        // Writer and reader must be of the same kind; a plain reader would see swapped bytes as
        // other numbers.
        if (swapped)
            StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*m_Settings, *read);
        else
            StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*m_Settings, *read);
        EXPECT_TRUE(read->GetUseFog()) << swapped;
        EXPECT_EQ(read->GetFogMode(), kFogLinear);
        // Exact comparison is right here, since floats travel as their bits and nothing on the way
        // does arithmetic with them.
        EXPECT_EQ(read->GetFogColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        EXPECT_EQ(read->GetLinearFogStart(), 2.0f);
        EXPECT_EQ(read->GetLinearFogEnd(), 40.0f);
        EXPECT_EQ(read->GetFogDensity(), 0.25f);
        EXPECT_EQ(read->GetAmbientSkyColor(), ColorRGBAf(0.5f, 0.6f, 0.7f, 1.0f));
        EXPECT_EQ(read->GetAmbientMode(), kAmbientCustom);
        EXPECT_EQ(read->GetAmbientIntensity(), 1.5f);
        EXPECT_TRUE(SameBits(read->GetBakedAmbientProbe(), NumberedProbe(1.0f)));
        EXPECT_TRUE(SameBits(read->GetBakedAmbientProbeInGamma(), NumberedProbe(100.0f)));
        EXPECT_EQ(read->GetReflectionBounces(), 3);
        EXPECT_EQ(read->GetReflectionIntensity(), 0.75f);
        EXPECT_EQ(read->GetDefaultReflectionMode(), 1);
        DestroySingleObject(read);
    }
}

// Older stored forms: only the fields a version had, under their names then.
struct RenderSettingsOldLayout
{
    // Decides which upgrade steps the reader runs. The other members supply data for it.
    int version = 1;
    // Null leaves the single colour out of the stored form altogether.
    const char* ambientLightName = nullptr; // the one colour of version 1 ("m_AmbientLight", "m_Ambient")
    bool colors = false;                    // the three ambient colours
    ColorRGBAf ambientLight{0.2f, 0.3f, 0.4f, 1.0f};
    ColorRGBAf sky{0.9f, 0.8f, 0.7f, 1.0f};
    ColorRGBAf equator{0.1f, 0.2f, 0.3f, 1.0f};
    ColorRGBAf ground{0.3f, 0.2f, 0.1f, 1.0f};
    // This and the reflection intensity are 0.5, which the gamma conversion turns into about
    // 0.7354, so a converted value cannot be mistaken for an untouched one.
    float ambientIntensity = 0.5f;
    int32_t ambientMode = 3;
    float reflectionIntensity = 0.5f;
    SphericalHarmonicsL2 probe = NumberedProbe(10.0f);

    // The same type name as the real class, so the stored data presents itself as render settings.
    static const char* GetTypeString() { return "RenderSettings"; }
    // Names and order are those of the old data. The gamma probe is not written for any version,
    // so a match with it after the read can only come from the upgrade.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        if (ambientLightName != nullptr)
            transfer.Transfer(ambientLight, ambientLightName);
        if (colors)
        {
            transfer.Transfer(sky, "m_AmbientSkyColor");
            transfer.Transfer(equator, "m_AmbientEquatorColor");
            transfer.Transfer(ground, "m_AmbientGroundColor");
            transfer.Transfer(ambientIntensity, "m_AmbientIntensity");
            transfer.Transfer(ambientMode, "m_AmbientMode");
            transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
            transfer.Transfer(probe, "m_AmbientProbe");
        }
    }
};

TEST_F(RenderSettingsTest, VersionOneAmbientLightBecomesFlatAmbientUnderEitherName)
{
    // The name is the only difference between the two runs; both must end in the same settings.
    for (const char* name : {"m_AmbientLight", "m_Ambient"})
    {
        RenderSettingsOldLayout old;
        old.ambientLightName = name;
        SafeReadOlderLayout(old, *m_Settings);
        // The one old colour goes to sky, equator and ground alike, and the mode becomes flat,
        // whatever the defaults were.
        const ColorRGBAf expected(0.2f, 0.3f, 0.4f, 1.0f);
        EXPECT_EQ(m_Settings->GetAmbientSkyColor(), expected) << name;
        EXPECT_EQ(m_Settings->GetAmbientEquatorColor(), expected) << name;
        EXPECT_EQ(m_Settings->GetAmbientGroundColor(), expected) << name;
        EXPECT_EQ(m_Settings->GetAmbientMode(), kAmbientFlat) << name;
        // Back to the defaults, or the second name would pass on colours left by the first.
        m_Settings->Reset();
    }
}

TEST_F(RenderSettingsTest, OlderVersionsUpgradeStepByStep)
{
    struct Case
    {
        int version;
        int32_t mode;
        // The upgrade looks at the colour space current at the time of the read, so the same data
        // can give two results.
        bool linear;
        bool probeCopied;
        bool equatorToSky;
        float ambientIntensity;
        float reflectionIntensity;
    };
    const float converted = LinearToGammaSpace(0.5f);
    // Version 2 also fills the gamma probe from the plain one, and version 3 in mode 3 takes the
    // equator colour as its sky. Reflection intensity is converted in each row below version 6,
    // and version 6 keeps both intensities even in linear space.
    const Case cases[] = {
        {2, 1, false, true, false, 0.5f, converted},
        {3, 3, false, false, true, 0.5f, converted},
        {4, 0, false, false, false, 0.5f, converted},
        // Version 5: the ambient intensity only in linear space and not in trilight mode.
        {5, 3, false, false, false, 0.5f, converted},
        {5, 3, true, false, false, converted, converted},
        {5, 1, true, false, false, 0.5f, converted},
        {6, 3, true, false, false, 0.5f, 0.5f},
    };
    // Pins the helper's own result, since the table is built from it and would follow an error in
    // it.
    EXPECT_NEAR(converted, 0.7354f, 0.0001f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " mode " << c.mode << " linear " << c.linear);
        // Created before the read and destroyed with the iteration, so the next row begins in
        // gamma space again.
        std::unique_ptr<RenderSettingsLinearScope> linear;
        if (c.linear)
            linear = std::make_unique<RenderSettingsLinearScope>();
        RenderSettings* settings = NewSettings();
        RenderSettingsOldLayout old;
        old.version = c.version;
        old.colors = true;
        old.ambientMode = c.mode;
        // The reader matches fields by name, so those the old layout lacks keep the values
        // NewSettings gave them.
        SafeReadOlderLayout(old, *settings);
        EXPECT_EQ(settings->GetAmbientMode(), c.mode);
        EXPECT_TRUE(SameBits(settings->GetBakedAmbientProbe(), old.probe));
        // Compares two truth values, so rows without the copy also check that the gamma probe was
        // left alone.
        EXPECT_EQ(SameBits(settings->GetBakedAmbientProbeInGamma(), old.probe), c.probeCopied);
        // Sky and equator start out different, 0.9 against 0.1 in red, so the step shows in either
        // direction.
        EXPECT_EQ(settings->GetAmbientSkyColor(), c.equatorToSky ? old.equator : old.sky);
        EXPECT_EQ(settings->GetAmbientEquatorColor(), old.equator);
        EXPECT_FLOAT_EQ(settings->GetAmbientIntensity(), c.ambientIntensity);
        EXPECT_FLOAT_EQ(settings->GetReflectionIntensity(), c.reflectionIntensity);
        DestroySingleObject(settings);
    }
}

// --- consistency ---------------------------------------------------------------------------------

struct RenderSettingsClampCase
{
    // Becomes part of the test's name, where googletest accepts letters, digits and underscores
    // but no spaces.
    const char* name;
    void (*set)(RenderSettings&);
    // Integer fields are cast to float so that one table holds them all; the small whole numbers
    // used here are exact in a float.
    float (*get)(const RenderSettings&);
    float expected;
};

// Fog density is held to 0..1, halo strength to at most 1, bounces to 1..5 and the reflection
// resolution to at least 2. A fog end of 5 before a start of 10 moves to 10.01, just past the
// start, while an end of 30 stays.
const RenderSettingsClampCase kRenderSettingsClampCases[] = {
    {"FogDensityTwo", [](RenderSettings& s) { s.SetFogDensity(2.0f); },
     [](const RenderSettings& s) { return s.GetFogDensity(); }, 1.0f},
    {"FogDensityNegative", [](RenderSettings& s) { s.SetFogDensity(-1.0f); },
     [](const RenderSettings& s) { return s.GetFogDensity(); }, 0.0f},
    {"HaloStrengthThree", [](RenderSettings& s) { s.SetHaloStrength(3.0f); },
     [](const RenderSettings& s) { return s.GetHaloStrength(); }, 1.0f},
    {"BouncesZero", [](RenderSettings& s) { s.SetReflectionBounces(0); },
     [](const RenderSettings& s) { return float(s.GetReflectionBounces()); }, 1.0f},
    {"BouncesNine", [](RenderSettings& s) { s.SetReflectionBounces(9); },
     [](const RenderSettings& s) { return float(s.GetReflectionBounces()); }, 5.0f},
    {"ReflectionResolutionOne", [](RenderSettings& s) { s.SetDefaultReflectionResolution(1); },
     [](const RenderSettings& s) { return float(s.GetDefaultReflectionResolution()); }, 2.0f},
    {"FogEndBeforeStart", [](RenderSettings& s) { s.SetLinearFog(10.0f, 5.0f); },
     [](const RenderSettings& s) { return s.GetLinearFogEnd(); }, 10.01f},
    {"FogEndAfterStartKept", [](RenderSettings& s) { s.SetLinearFog(10.0f, 30.0f); },
     [](const RenderSettings& s) { return s.GetLinearFogEnd(); }, 30.0f},
};

// Adds the parameter to the fixture, which leaves the plain RenderSettingsTest cases free of one.
class RenderSettingsClampTest : public RenderSettingsTest,
                                public ::testing::WithParamInterface<std::tuple<RenderSettingsClampCase, bool>>
{
};

TEST_P(RenderSettingsClampTest, ConsistencyClampsTheField)
{
    const auto& [c, throughAfterLoad] = GetParam();
    c.set(*m_Settings);
    // Both entry points must clamp alike, because AfterLoad is how loaded data gets its check.
    // Mode 1 leaves the lights out of it.
    if (throughAfterLoad)
        m_Settings->AfterLoad(1);
    else
        m_Settings->CheckConsistency();
    EXPECT_FLOAT_EQ(c.get(*m_Settings), c.expected);
}

// Eight cases times two entry points make sixteen tests.
INSTANTIATE_TEST_SUITE_P(Fields, RenderSettingsClampTest,
                         ::testing::Combine(::testing::ValuesIn(kRenderSettingsClampCases), ::testing::Bool()),
                         [](const auto& info) {
                             // The suffix is needed because each case occurs twice and test names
                             // must be unique, as in BouncesNineCheck and BouncesNineAfterLoad.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "AfterLoad" : "Check");
                         });

// --- fog -----------------------------------------------------------------------------------------

TEST_F(RenderSettingsTest, FogOffWritesTheNeutralValuesWhateverModeIsStored)
{
    // Switches on all three fog keywords first, so that turning fog off has something to clear.
    GetGlobalShaderState().keywords.keywords.words[0] |= 7u << 20;
    m_Settings->SetUseFog(false);
    // A stored mode and density stay behind while fog is off; neither may reach the device.
    m_Settings->SetFogMode(kFogExp);
    m_Settings->SetFogDensity(0.3f);
    m_Settings->ApplyFog();
    // Start and end are pushed far out and still differ, while density and parameters are zero.
    EXPECT_EQ(m_Device.Builtin("orvex_FogStart"), Vector4f(10000.0f, 10000.0f, 10000.0f, 10000.0f));
    EXPECT_EQ(m_Device.Builtin("orvex_FogEnd"), Vector4f(20000.0f, 20000.0f, 20000.0f, 20000.0f));
    EXPECT_EQ(m_Device.Builtin("orvex_FogDensity"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Device.Builtin("orvex_FogParams"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // 0 is the current mode without fog; the three real modes report 1, 2 and 3.
    EXPECT_EQ(GetCurrentFogMode(), 0);
    EXPECT_EQ(FogKeywordBits(), 0u);
}

TEST_F(RenderSettingsTest, FogModesGiveTheirParametersAndOneKeyword)
{
    struct Case
    {
        int32_t mode;
        float start, end, density;
        Vector4f params;
        int32_t currentMode;
        uint32_t bits;
    };
    // x and y are the density times 1.2011224 and 1.4426950. For linear fog from 10 to 30, z is -1
    // / 20 = -0.05 and w is 30 / 20 = 1.5, so z x distance + w falls from 1 at distance 10 to 0 at
    // distance 30. The exponential modes leave z and w at 0.
    const Case cases[] = {
        {kFogLinear, 10.0f, 30.0f, 0.5f, Vector4f(0.6005612f, 0.7213475f, -0.05f, 1.5f), 1, 1u << 20},
        // No infinite slope when start and end meet.
        {kFogLinear, 10.0f, 10.0f, 0.5f, Vector4f(0.6005612f, 0.7213475f, 0.0f, 0.0f), 1, 1u << 20},
        {kFogExp, 10.0f, 30.0f, 0.25f, Vector4f(0.25f * 1.2011224f, 0.25f * 1.4426950f, 0.0f, 0.0f), 2, 1u << 21},
        {kFogExp2, 10.0f, 30.0f, 0.25f, Vector4f(0.25f * 1.2011224f, 0.25f * 1.4426950f, 0.0f, 0.0f), 3, 1u << 22},
    };
    // The modes run one after another on the same settings, so each step also checks that the
    // keyword of the mode before was cleared.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " start " << c.start << " end " << c.end);
        m_Settings->SetUseFog(true);
        m_Settings->SetFogMode(c.mode);
        m_Settings->SetLinearFog(c.start, c.end);
        m_Settings->SetFogDensity(c.density);
        // The setters above store values; this call writes them to the device and the keywords.
        m_Settings->ApplyFog();
        const Vector4f& params = m_Device.Builtin("orvex_FogParams");
        EXPECT_FLOAT_EQ(params.x, c.params.x);
        EXPECT_FLOAT_EQ(params.y, c.params.y);
        EXPECT_FLOAT_EQ(params.z, c.params.z);
        EXPECT_FLOAT_EQ(params.w, c.params.w);
        // Scalars fill all four components of their vector, so a shader may read any of them.
        EXPECT_EQ(m_Device.Builtin("orvex_FogStart"), Vector4f(c.start, c.start, c.start, c.start));
        EXPECT_EQ(m_Device.Builtin("orvex_FogEnd"), Vector4f(c.end, c.end, c.end, c.end));
        EXPECT_EQ(m_Device.Builtin("orvex_FogDensity"), Vector4f(c.density, c.density, c.density, c.density));
        EXPECT_EQ(GetCurrentFogMode(), c.currentMode);
        EXPECT_EQ(FogKeywordBits(), c.bits);
    }
}

TEST_F(RenderSettingsTest, AStoredModeOutsideTheThreeCountsAsNoFog)
{
    // Covers a value just below and just above the valid range, a negative one and one further
    // out.
    for (int32_t mode : {0, 4, -1, 7})
    {
        m_Settings->SetUseFog(true);
        // Begins from working fog each time, so the checks below cannot pass merely because
        // nothing was ever switched on.
        m_Settings->SetFogMode(kFogExp2);
        m_Settings->ApplyFog();
        ASSERT_EQ(FogKeywordBits(), 1u << 22);
        // The setter takes the value as it is; it is ApplyFog that treats it as no fog.
        m_Settings->SetFogMode(mode);
        m_Settings->ApplyFog();
        EXPECT_EQ(GetCurrentFogMode(), 0) << mode;
        EXPECT_EQ(FogKeywordBits(), 0u) << mode;
        EXPECT_EQ(m_Device.Builtin("orvex_FogParams"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f)) << mode;
        EXPECT_EQ(m_Device.Builtin("orvex_FogStart").x, 10000.0f) << mode;
    }
}

TEST_F(RenderSettingsTest, FogColourIsLinearInLinearSpaceAndAlphaStays)
{
    m_Settings->SetFogColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    // Fog is still off at this point, yet the colour is written; it does not depend on the fog
    // switch.
    m_Settings->ApplyFog();
    EXPECT_EQ(m_Device.Builtin("orvex_FogColor"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    RenderSettingsLinearScope linear;
    // A second apply is needed, as the change of colour space does not touch what the device
    // already holds.
    m_Settings->ApplyFog();
    const Vector4f& color = m_Device.Builtin("orvex_FogColor");
    // The sRGB curve gives ((0.5 + 0.055) / 1.055)^2.4, about 0.2140. Alpha is not a colour and
    // keeps its 0.5.
    EXPECT_NEAR(color.x, 0.2140f, 0.0001f);
    EXPECT_NEAR(color.z, 0.2140f, 0.0001f);
    EXPECT_EQ(color.w, 0.5f);
}

TEST_F(RenderSettingsTest, SetOptionAndApplyTurnsFogOffAndBackOn)
{
    m_Settings->SetFogMode(kFogExp);
    // Stores the switch and applies the fog in one step, so no ApplyFog call follows.
    m_Settings->SetOptionAndApply(true);
    EXPECT_EQ(FogKeywordBits(), 1u << 21);
    m_Settings->SetOptionAndApply(false);
    EXPECT_EQ(FogKeywordBits(), 0u);
    EXPECT_FALSE(m_Settings->GetUseFog());
    // The mode set at the start was kept while fog was off, and comes back without being set
    // again.
    m_Settings->SetOptionAndApply(true);
    EXPECT_EQ(GetCurrentFogMode(), 2);
}

TEST_F(RenderSettingsTest, FogFactorFollowsTheSquaredExponent)
{
    m_Settings->SetFogDensity(0.1f);
    // Fog is off in fresh settings, so the factor is 0 whatever the density and distance.
    EXPECT_EQ(m_Settings->CalcFogFactor(10.0f), 0.0f);
    m_Settings->SetUseFog(true);
    // Density times distance is 1 and its square is 1, so the factor is 1 - e^-1, about 0.632. At
    // distance 0 the exponent vanishes and with it the fog.
    EXPECT_FLOAT_EQ(m_Settings->CalcFogFactor(10.0f), 1.0f - std::exp(-1.0f));
    EXPECT_EQ(m_Settings->CalcFogFactor(0.0f), 0.0f);
}

// --- ambient -------------------------------------------------------------------------------------

SphericalHarmonicsL2 WorkingProbeOfMode(RenderSettings& settings, int32_t mode)
{
    // Recomputes explicitly after the mode change, so callers need not rely on the setter to do
    // it.
    settings.SetAmbientMode(mode);
    settings.UpdateAmbientProbe();
    // Returned by value, so two modes can be compared in one expression although the settings hold
    // just one working probe.
    return settings.GetAmbientProbe();
}

TEST_F(RenderSettingsTest, AmbientModesWithoutASkyboxShareTheColourPaths)
{
    m_Settings->SetAmbientSkyColor(ColorRGBAf(0.6f, 0.5f, 0.4f, 1.0f));
    m_Settings->SetAmbientEquatorColor(ColorRGBAf(0.2f, 0.3f, 0.1f, 1.0f));
    m_Settings->SetAmbientGroundColor(ColorRGBAf(0.05f, 0.1f, 0.15f, 1.0f));
    m_Settings->SetAmbientIntensity(0.8f);
    // The pairs must agree in both colour spaces, where the colours are converted differently.
    for (bool linear : {false, true})
    {
        std::unique_ptr<RenderSettingsLinearScope> scope;
        if (linear)
            scope = std::make_unique<RenderSettingsLinearScope>();
        // There is no skybox material here, so skybox mode has to fall back to the flat sky
        // colour.
        EXPECT_TRUE(SameBits(WorkingProbeOfMode(*m_Settings, kAmbientSkybox),
                             WorkingProbeOfMode(*m_Settings, kAmbientFlat)))
            << linear;
        EXPECT_TRUE(SameBits(WorkingProbeOfMode(*m_Settings, kAmbientTrilightAlias),
                             WorkingProbeOfMode(*m_Settings, kAmbientTrilight)))
            << linear;
        // Shows that the two paths really differ; without this the matches above could come from a
        // probe that ignores the mode.
        EXPECT_FALSE(SameBits(WorkingProbeOfMode(*m_Settings, kAmbientFlat),
                              WorkingProbeOfMode(*m_Settings, kAmbientTrilight)))
            << linear;
    }
}

TEST_F(RenderSettingsTest, FlatAmbientIsTheSkyColourInTheConstantTermsOnly)
{
    m_Settings->SetAmbientSkyColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    const SphericalHarmonicsL2 probe = WorkingProbeOfMode(*m_Settings, kAmbientFlat);
    for (int i = 0; i < SphericalHarmonicsL2::kFloats; ++i)
    {
        // Nine coefficients per channel: red starts at 0, green at 9 and blue at 18, and the first
        // of each nine is the constant term. A flat colour has no direction, so the other 24 stay
        // 0.
        const float expected = i == 0 ? 0.25f : i == 9 ? 0.5f : i == 18 ? 0.75f : 0.0f;
        EXPECT_FLOAT_EQ(probe.sh[i], expected) << i;
    }
}

TEST_F(RenderSettingsTest, CustomAmbientTakesTheProbeOfTheColourSpace)
{
    // The first probe serves linear space, the second gamma space. Their starts of 1 and 50 show
    // which one was taken.
    m_Settings->SetBakedAmbientProbes(NumberedProbe(1.0f), NumberedProbe(50.0f));
    m_Settings->SetAmbientIntensity(0.5f);
    SphericalHarmonicsL2 expected = NumberedProbe(50.0f);
    // In gamma space the intensity multiplies as it stands, so the first coefficient goes from 50
    // to 25.
    for (float& value : expected.sh)
        value *= 0.5f;
    EXPECT_TRUE(SameBits(WorkingProbeOfMode(*m_Settings, kAmbientCustom), expected));

    RenderSettingsLinearScope linear;
    // In linear space the intensity is itself converted before it multiplies: 0.5 weighs about
    // 0.214.
    const float weight = GammaToLinearSpace(0.5f);
    expected = NumberedProbe(1.0f);
    for (float& value : expected.sh)
        value *= weight;
    EXPECT_TRUE(SameBits(WorkingProbeOfMode(*m_Settings, kAmbientCustom), expected));
}

TEST_F(RenderSettingsTest, SkyboxModeTakesTheProbeOnlyWithALiveSkyboxMaterial)
{
    m_Settings->SetBakedAmbientProbes(NumberedProbe(1.0f), NumberedProbe(50.0f));
    m_Settings->SetAmbientSkyColor(ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
    // A real object is needed, because the mode asks whether the stored ID still leads to a
    // material.
    Material* skybox = Make<Material>();
    m_Settings->SetSkyboxMaterialID(skybox->GetInstanceID());
    // The baked probe is used as it is, which also shows that the default intensity does not scale
    // it. It is the gamma one, as no linear scope is active.
    EXPECT_TRUE(SameBits(WorkingProbeOfMode(*m_Settings, kAmbientSkybox), NumberedProbe(50.0f)));
    // Without a material the same mode gives the flat colour, whose red constant term is 0.25.
    m_Settings->SetSkyboxMaterialID(0);
    EXPECT_FLOAT_EQ(WorkingProbeOfMode(*m_Settings, kAmbientSkybox).sh[0], 0.25f);
}

TEST_F(RenderSettingsTest, ZeroIntensityGivesAnAllZeroProbeOnEveryPath)
{
    m_Settings->SetBakedAmbientProbes(NumberedProbe(1.0f), NumberedProbe(50.0f));
    m_Settings->SetAmbientIntensity(0.0f);
    // Takes in the trilight alias and the baked-probe mode, so the colour path and the
    // stored-probe path are both covered.
    for (int32_t mode : {0, 1, 2, 3, 4})
    {
        const SphericalHarmonicsL2 probe = WorkingProbeOfMode(*m_Settings, mode);
        for (int i = 0; i < SphericalHarmonicsL2::kFloats; ++i)
            EXPECT_EQ(probe.sh[i], 0.0f) << "mode " << mode << " coefficient " << i;
    }
}

TEST_F(RenderSettingsTest, SettingTheSkyColourRecomputesTheProbe)
{
    m_Settings->SetAmbientMode(kAmbientFlat);
    m_Settings->SetAmbientSkyColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    // Index 9 is green's constant term. UpdateAmbientProbe is not called here, so the setter
    // itself must have brought the probe up to date.
    EXPECT_FLOAT_EQ(m_Settings->GetAmbientProbe().sh[9], 0.2f);
    m_Settings->SetAmbientSkyColor(ColorRGBAf(0.4f, 0.2f, 0.3f, 1.0f));
    // Index 0 is red's. A second change shows that the probe follows each new colour and not just
    // the first.
    EXPECT_FLOAT_EQ(m_Settings->GetAmbientProbe().sh[0], 0.4f);
}

TEST_F(RenderSettingsTest, AmbientColoursReachTheDeviceScaledAndInTheColourSpace)
{
    m_Settings->SetAmbientSkyColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    m_Settings->SetAmbientEquatorColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    m_Settings->SetAmbientGroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 0.5f));
    m_Settings->SetAmbientIntensity(0.5f);
    m_Settings->UpdateAmbientColors();
    // The setters alone sent nothing to the device; the explicit update made this single call,
    // which carries the sky colour.
    ASSERT_EQ(m_Device.m_Ambient.size(), 1u);
    // The intensity scales alpha along with the colour: (0.5, 0.25, 1, 1) x 0.5.
    EXPECT_EQ(m_Device.m_Ambient[0], ColorRGBAf(0.25f, 0.125f, 0.5f, 0.5f));
    EXPECT_EQ(m_Device.Builtin("orvex_AmbientSky"), Vector4f(0.25f, 0.125f, 0.5f, 0.5f));
    EXPECT_EQ(m_Device.Builtin("orvex_AmbientEquator"), Vector4f(0.1f, 0.1f, 0.1f, 0.5f));
    // The ground's alpha starts at 0.5 and ends at 0.25, which would reveal an alpha that was
    // skipped or replaced.
    EXPECT_EQ(m_Device.Builtin("orvex_AmbientGround"), Vector4f(0.05f, 0.05f, 0.05f, 0.25f));
    EXPECT_EQ(m_Settings->GetAmbientSkyColorScaled(), ColorRGBAf(0.25f, 0.125f, 0.5f, 0.5f));

    RenderSettingsLinearScope linear;
    m_Settings->UpdateAmbientColors();
    ASSERT_EQ(m_Device.m_Ambient.size(), 2u);
    // Scaling comes before conversion: red is 0.5 x 0.5 = 0.25 and then made linear. Converting
    // first would give another number, because the curve is not a straight line. Alpha is scaled
    // but not converted.
    const ColorRGBAf expected(GammaToLinearSpace(0.25f), GammaToLinearSpace(0.125f), GammaToLinearSpace(0.5f), 0.5f);
    EXPECT_EQ(m_Device.m_Ambient[1], expected);
    EXPECT_EQ(m_Settings->GetLinearAmbientSkyColor(), expected);
    EXPECT_EQ(m_Device.Builtin("orvex_AmbientGround"), Vector4f(GammaToLinearSpace(0.05f), GammaToLinearSpace(0.05f),
                                                               GammaToLinearSpace(0.05f), 0.25f));
    // Scaled only, whatever the colour space.
    EXPECT_EQ(m_Settings->GetAmbientSkyColorScaled(), ColorRGBAf(0.25f, 0.125f, 0.5f, 0.5f));
}

// --- sun -----------------------------------------------------------------------------------------

TEST_F(RenderSettingsTest, TheSunIsTheStoredLightWhenItResolves)
{
    Light& bright = MakeLight("Bright", kLightDirectional, 8.0f);
    // Neither directional nor bright, so it can be the sun only because its ID is stored.
    Light& stored = MakeLight("Stored", kLightPoint, 0.1f);
    m_Settings->SetSunID(stored.GetInstanceID());
    EXPECT_EQ(m_Settings->GetSunLight(), &stored);
    // An ID with no light behind it does not mean no sun; the search for the brightest directional
    // light takes over.
    m_Settings->SetSunID(123456);
    EXPECT_EQ(m_Settings->GetSunLight(), &bright);
}

TEST_F(RenderSettingsTest, WithoutAStoredSunTheBrightestDirectionalLightIsTheSun)
{
    struct Case
    {
        const char* name;
        float firstIntensity;
        float secondIntensity;
        int secondShadows;
        int secondRenderMode;
        // The last row expects the first light at 0.1 over the second at 8, so the not-important
        // mode excludes a light rather than lowering its rank.
        int winner; // 0 first, 1 second, -1 none
    };
    const Case cases[] = {
        // 0.1 x 16 with shadows beats 1 without.
        {"ShadowedWins", 1.0f, 0.1f, ShadowSettings::kShadowHard, 0, 1},
        {"EqualsGiveTheFirst", 0.5f, 0.5f, ShadowSettings::kShadowNone, 0, 0},
        {"NotImportantNeverWins", 0.1f, 8.0f, ShadowSettings::kShadowNone, kLightRenderModeNotImportant, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created before the second light, which is what settles a tie between equals.
        Light& first = MakeLight("First", kLightDirectional, c.firstIntensity);
        Light& second = MakeLight("Second", kLightDirectional, c.secondIntensity, c.secondShadows, c.secondRenderMode);
        // As bright as the brightest case and in the scene each time, yet it may not win, as it is
        // not directional.
        MakeLight("Point", kLightPoint, 8.0f);
        EXPECT_EQ(m_Settings->GetSunLight(), c.winner == 0 ? &first : &second);
        // The next case must see its own lights alone; this also leaves the scene without lights
        // for the null check after the loop.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject, false);
        // Forgets the destroyed pointers, or TearDown would destroy them again.
        m_GameObjects.clear();
    }
    EXPECT_EQ(m_Settings->GetSunLight(), nullptr);
}

// --- after load ----------------------------------------------------------------------------------

TEST_F(RenderSettingsTest, AfterLoadSetsTheTexturesTheFogTheDeviceAndTheDefaultReflection)
{
    Texture2D* halo = Make<Texture2D>();
    // Two cube maps, so the default reflection mode can be seen to pick one or the other.
    Cubemap* generated = Make<Cubemap>();
    Cubemap* custom = Make<Cubemap>();
    m_Settings->SetHaloTextureID(halo->GetInstanceID());
    m_Settings->SetGeneratedSkyboxReflectionID(generated->GetInstanceID());
    m_Settings->SetCustomReflectionID(custom->GetInstanceID());
    m_Settings->SetReflectionIntensity(0.6f);
    m_Settings->SetUseFog(true);
    m_Settings->SetFogMode(kFogExp);
    // Out of range on purpose: whether the device gets 4 or 1 tells if the clamp ran before the
    // fog was applied.
    m_Settings->SetFogDensity(4.0f);
    // Mode 0 runs the complete load step, lights included.
    m_Settings->AfterLoad(0);

    EXPECT_EQ(m_Settings->GetFogDensity(), 1.0f); // consistency first
    EXPECT_EQ(m_Device.Builtin("orvex_FogDensity").x, 1.0f);
    EXPECT_EQ(FogKeywordBits(), 1u << 21);
    ASSERT_EQ(m_Device.m_DisableLights.size(), 1u);
    // Lights are switched off from index 0 on, once per load.
    EXPECT_EQ(m_Device.m_DisableLights[0], 0);
    ShaderLab::PropertySheet& sheet = GetGlobalShaderState().sheet;
    // Looked up by the interned index of the name, the key under which the sheet stores its
    // textures.
    ShaderLab::TexEnv* falloff = sheet.FindTexEnv(FastPropertyName("_HaloFalloff").index);
    ASSERT_NE(falloff, nullptr);
    EXPECT_EQ(falloff->GetTexture(), halo);
    // The spot cookie's property is on the sheet although this test stored no cookie.
    EXPECT_TRUE(sheet.HasProperty(FastPropertyName("_LightTextureB0")));
    ASSERT_NE(GetReflectionProbesPtr(), nullptr);
    // Default reflection mode 0 passes on the generated cube map, with the reflection intensity
    // beside it.
    EXPECT_EQ(GetReflectionProbes().GetDefaultReflection(), generated->GetInstanceID());
    EXPECT_EQ(GetReflectionProbes().GetDefaultIntensity(), 0.6f);

    // Mode 1 passes on the custom cube map instead. The setter alone does not reach the probe
    // context, hence the call after it.
    m_Settings->SetDefaultReflectionMode(1);
    m_Settings->ApplyDefaultReflection();
    EXPECT_EQ(GetReflectionProbes().GetDefaultReflection(), custom->GetInstanceID());
    // A cube map that does not resolve passes none.
    m_Settings->SetCustomReflectionID(halo->GetInstanceID());
    m_Settings->ApplyDefaultReflection();
    EXPECT_EQ(GetReflectionProbes().GetDefaultReflection(), 0);
}

// Counts what lights ask of the halo manager.
class RenderSettingsHaloCounter : public IHaloManager
{
public:
    // Hands out 1, 2, 3 and so on, so a handle is never 0.
    int AddHalo() override { return ++m_Added; }
    void UpdateHalo(int, const Vector3f&, ColorRGBA32, float size, uint32_t) override
    {
        ++m_Updates;
        // Keeps the size of the latest update only; the counters hold how many there were.
        m_LastSize = size;
    }
    void RemoveHalo(int) override { ++m_Removed; }
    int m_Added = 0;
    int m_Updates = 0;
    int m_Removed = 0;
    float m_LastSize = 0.0f;
};

TEST_F(RenderSettingsTest, RefreshLightsCallsTheStepsOfItsMode)
{
    RenderSettingsHaloCounter halos;
    // Points the lights at a local object, so it has to be taken out again before the test
    // returns.
    SetHaloManagerInterface(&halos);
    Light& light = MakeLight("Spot", kLightSpot, 1.0f);
    light.SetDrawHalo(true);
    Texture2D* cookie = Make<Texture2D>();
    m_Settings->SetSpotCookieID(cookie->GetInstanceID());
    struct Case
    {
        int mode;
        int haloUpdates;
        bool texture;
    };
    // The order matters. A cookie stays on the light once mode 0 has set it, so the modes that
    // must not set it, 2 and 1, have to run first.
    for (const Case& c : {Case{2, 0, false}, Case{1, 1, false}, Case{0, 1, true}})
    {
        SCOPED_TRACE(c.mode);
        // Counted as a difference, because setting up the light may already have updated its halo.
        const int updates = halos.m_Updates;
        m_Settings->RefreshLights(c.mode);
        EXPECT_EQ(halos.m_Updates - updates, c.haloUpdates);
        EXPECT_EQ(light.GetLightTextureInstanceID() == cookie->GetInstanceID(), c.texture);
    }
    // Bit 0 of the load mode leaves the lights alone.
    const int updates = halos.m_Updates;
    m_Settings->AfterLoad(1);
    EXPECT_EQ(halos.m_Updates, updates);
    // With bit 0 clear the load does refresh the lights, which adds exactly one halo update.
    m_Settings->AfterLoad(0);
    EXPECT_EQ(halos.m_Updates, updates + 1);
    // Destroyed here and not in TearDown, so that whatever the light asks of the halo manager on
    // its way out still reaches a live object.
    for (GameObject* gameObject : m_GameObjects)
        DestroyObjectChecked(gameObject, false);
    m_GameObjects.clear();
    SetHaloManagerInterface(nullptr);
}

TEST_F(RenderSettingsTest, ResetKeepsTheSceneReferencesAndTheBakedProbes)
{
    // Plain numbers again: Reset works on the stored IDs and needs no objects behind them.
    m_Settings->SetSunID(11);
    m_Settings->SetSkyboxMaterialID(12);
    m_Settings->SetGeneratedSkyboxReflectionID(13);
    m_Settings->SetCustomReflectionID(14);
    m_Settings->SetHaloTextureID(15);
    m_Settings->SetBakedAmbientProbes(NumberedProbe(1.0f), NumberedProbe(2.0f));
    m_Settings->SetAmbientMode(kAmbientCustom);
    m_Settings->SetUseFog(true);
    // Runs a second time, now over changed fields; NewSettings had already run it once.
    m_Settings->Reset();
    EXPECT_EQ(m_Settings->GetSunID(), 11);
    EXPECT_EQ(m_Settings->GetSkyboxMaterialID(), 12);
    EXPECT_EQ(m_Settings->GetGeneratedSkyboxReflectionID(), 13);
    // Not every reference survives: the custom reflection and the halo texture go back to none,
    // while sun, skybox and generated reflection stay.
    EXPECT_EQ(m_Settings->GetCustomReflectionID(), 0);
    EXPECT_EQ(m_Settings->GetHaloTextureID(), 0);
    EXPECT_TRUE(SameBits(m_Settings->GetBakedAmbientProbe(), NumberedProbe(1.0f)));
    // The probes are kept but the mode that used them is not, so after a Reset they have no effect
    // until a mode selects them again.
    EXPECT_EQ(m_Settings->GetAmbientMode(), kAmbientSkybox);
    EXPECT_FALSE(m_Settings->GetUseFog());
    EXPECT_EQ(m_Settings->GetFogMode(), kFogExp2);
    EXPECT_EQ(m_Settings->GetAmbientSkyColor(), ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f));
}

TEST(RenderSettingsNamesTest, LightTextureNamesAreInternedOnTheGlobalSheetNames)
{
    // Fills the names by calling the initialiser directly, so this test needs neither the fixture
    // nor a settings object.
    const LightTexturePropertyNames names = InitLightTexturePropertyNames();
    EXPECT_STREQ(names.lightTextureB0.GetName(), "_LightTextureB0");
    EXPECT_STREQ(names.haloFalloff.GetName(), "_HaloFalloff");
    ShadowSettings shadows;
    // Type and bias are moved off their defaults first, so for these two the checks show that
    // Reset wrote them.
    shadows.m_Type = 2;
    shadows.m_Bias = 3.0f;
    shadows.Reset();
    EXPECT_EQ(shadows.m_Type, 0);
    EXPECT_EQ(shadows.m_Resolution, -1);
    EXPECT_EQ(shadows.m_Strength, 1.0f);
    EXPECT_EQ(shadows.m_Bias, 0.05f);
    EXPECT_EQ(shadows.m_NormalBias, 0.4f);
}
} // namespace

namespace
{
TEST(ReflectionProbesContextTest, StartsWithoutADefaultReflectionAndKeepsWhatItIsGiven)
{
    // Registering the classes can bring a context into being, so it has to happen before the
    // Destroy below.
    EnsureRenderSettingsTestClasses();
    ReflectionProbes::Destroy();
    EXPECT_EQ(GetReflectionProbesPtr(), nullptr);
    ReflectionProbes::Destroy(); // without a context: nothing
    ReflectionProbes::Create();
    ReflectionProbes* probes = GetReflectionProbesPtr();
    // Fatal, as the pointer is used on the next lines.
    ASSERT_NE(probes, nullptr);
    EXPECT_EQ(probes->GetDefaultReflection(), 0);
    // Without a given reflection the intensity starts at 1, the neutral factor.
    EXPECT_EQ(probes->GetDefaultIntensity(), 1.0f);
    probes->SetDefaultReflection(42, 0.25f);
    // A second Create neither replaces the context nor resets it, so pointers to it stay valid and
    // the stored 42 and 0.25 survive.
    ReflectionProbes::Create(); // keeps the first
    EXPECT_EQ(GetReflectionProbesPtr(), probes);
    EXPECT_EQ(GetReflectionProbes().GetDefaultReflection(), 42);
    EXPECT_EQ(GetReflectionProbes().GetDefaultIntensity(), 0.25f);
}
} // namespace
