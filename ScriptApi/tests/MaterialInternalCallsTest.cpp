/*
 * Drives the Material, Shader and QualitySettings natives against a real material, with a
 * recording device in place of a graphics one. The fixture installs the device, compiles a
 * one-pass shader from text and collects log messages; a test then makes a bound wrapper and calls
 * natives by name, or the script-side members that go through them. Results are read back from the
 * engine object, the log or the device's SetPass count. Device, manager hooks, quality manager and
 * internal-call slot are process-wide state, so whatever replaces one of them puts it back or
 * clears it before the test is over.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/QualitySettingsInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using MaterialWrapper = ScriptingObjectPtr;

// One subshader with one pass, so 0 is the only valid pass index. _Color is the only declared
// property; other names the tests use, such as _Gloss, are set on the material without a
// declaration. The soft vegetation test edits this text by searching for the shader name and for
// the first "Pass {", so both must stay findable.
const char* const kNativeTestShader = R"(Shader "Test/NativeMaterial" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader {
  Pass {
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main() { _glesFragData = _Color; }
#endif
"
      }
    }
  }
}
})";

ScriptingImagePtr g_MaterialEngineImage = nullptr;

// Only Material has a script class here; a Shader's class ID answers null, which is why
// NewMaterial binds its wrapper by hand.
ScriptingClassPtr MaterialClassForClassID(int classID)
{
    return classID == Material::kClassID ? Managed::ClassOf<OrvexEngine::Material>() : nullptr;
}

// Filled by the log callback and cleared by SetUp, and again by a test just before the call whose
// messages it checks.
std::vector<std::string>& MaterialCallErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Keeps the text and drops the log type, so any message that gets here counts, not only errors.
void RecordMaterialCallLog(const std::string& message, const std::string&, int)
{
    MaterialCallErrors().push_back(message);
}

class MaterialInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_MaterialEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        // The engine classes may already be registered by other tests in the same process; they
        // are registered only if Material or Shader is still unknown.
        if (ClassInfoById(Material::kClassID) == nullptr || ClassInfoById(Shader::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        RegisterMaterialInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &MaterialClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_MaterialEngineImage; };
        SetScriptingManagerHooks(&hooks);

        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererGLES30);
        // There may be no device yet, in which case null is remembered and TearDown puts null
        // back.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        // The device is installed before the shader text is set below, so the shader is compiled
        // with the recording device current.
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        Shader::CreateStaticTables();
        m_Shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        m_Shader->SetScriptText(kNativeTestShader);

        // Emptied right before the callback is attached, so messages from building the fixture are
        // not taken for a test's own.
        MaterialCallErrors().clear();
        SetLogCallback(&RecordMaterialCallLog, true);
    }
    void TearDown() override
    {
        // Unwinds in dependency order: logging is detached first, then the materials go before the
        // shader they use, and the device is freed only after both global device pointers have
        // stopped naming it.
        SetLogCallback(nullptr, true);
        for (MaterialWrapper wrapper : m_Wrappers)
            if (Object* material = static_cast<Object*>(GetCachedNativePointer(wrapper)))
                DestroyObjectChecked(material, false);
        DestroySingleObject(m_Shader);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(m_PreviousDevice);
        m_Device.reset();
        SetScriptingManagerHooks(nullptr);
    }

    // Makes a script wrapper and a native material on the fixture's shader and ties them together.
    // The wrapper is listed for TearDown, so tests do not destroy the material themselves.
    MaterialWrapper NewMaterial()
    {
        MaterialWrapper wrapper = ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Material>());
        m_Wrappers.push_back(wrapper);
        // The Shader class's script side is not registered here: the wrapper is bound directly.
        BindScriptingObject(wrapper, Material::CreateMaterial(m_Shader, 0));
        return wrapper;
    }
    // Null as long as no native object is bound to the wrapper, which is what the tests check
    // after creating one.
    static Material* Native(MaterialWrapper wrapper) { return static_cast<Material*>(GetCachedNativePointer(wrapper)); }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    Shader* m_Shader = nullptr;
    std::vector<MaterialWrapper> m_Wrappers;
};

TEST_F(MaterialInternalCallsTest, SetPassOutsideThePassesLogsAndAnswersFalse)
{
    MaterialWrapper wrapper = NewMaterial();
    ASSERT_NE(Native(wrapper), nullptr);
    // The name is part of the expected message, so it is set before the calls.
    Native(wrapper)->SetName("Crate");
    auto passCount = ResolveInternalCall<int32_t(MaterialWrapper)>("OrvexEngine.Material::get_passCount");
    auto setPass = ResolveInternalCall<bool(MaterialWrapper, int32_t)>("OrvexEngine.Material::SetPass");
    ASSERT_EQ(passCount(wrapper), 1);

    const int setPassesBefore = m_Device->GetFrameStats().m_SetPassCalls;
    // The two nearest indices outside the range: with one pass, 1 is just past the end and -1 just
    // before the start.
    for (int32_t pass : {1, -1})
    {
        MaterialCallErrors().clear();
        EXPECT_FALSE(setPass(wrapper, pass));
        // Exactly one message per refused call; the list is cleared at the top of the loop so the
        // second pass is not judged by the first one's message.
        ASSERT_EQ(MaterialCallErrors().size(), 1u);
        EXPECT_EQ(MaterialCallErrors()[0], "Trying to access pass " + std::to_string(pass) +
                                                ", but material 'Crate' subshader (0) has only 1 valid passes.");
    }
    // Nothing reached the device.
    EXPECT_EQ(m_Device->GetFrameStats().m_SetPassCalls, setPassesBefore);
}

TEST_F(MaterialInternalCallsTest, PropertyAndKeywordCallsReachTheMaterial)
{
    MaterialWrapper wrapper = NewMaterial();
    // The natives take a property as its integer index, so the name is turned into one once and
    // reused.
    const int32_t color = FastPropertyName("_Color").index;
    const ColorRGBAf written(0.25f, 0.5f, 0.75f, 1.0f);
    // The colour goes in by const pointer after the instance and the index.
    ResolveInternalCall<void(MaterialWrapper, int32_t, const ColorRGBAf*)>(
        "OrvexEngine.Material::INTERNAL_CALL_SetColor")(wrapper, color, &written);
    ColorRGBAf read;
    // Here the result is written through a pointer that comes before the instance, unlike the
    // setter's argument order.
    ResolveInternalCall<void(ColorRGBAf*, MaterialWrapper, int32_t)>("OrvexEngine.Material::GetColor")(&read, wrapper,
                                                                                                       color);
    // One channel is enough to tell: its 0.5 differs from the shader's default of 1 and from the
    // other channels written.
    EXPECT_FLOAT_EQ(read.g, 0.5f);
    EXPECT_TRUE(ResolveInternalCall<bool(MaterialWrapper, int32_t)>("OrvexEngine.Material::HasProperty")(wrapper, color));

    ResolveInternalCall<void(MaterialWrapper, ScriptingStringPtr)>("OrvexEngine.Material::EnableKeyword")(
        wrapper, ScriptingStringNew("FOG_LINEAR"));
    ScriptingArrayPtr names =
        ResolveInternalCall<ScriptingArrayPtr(MaterialWrapper)>("OrvexEngine.Material::get_shaderKeywords")(wrapper);
    ASSERT_EQ(ScriptingArrayLength(names), 1);
    EXPECT_EQ(ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(names, 0))),
              "FOG_LINEAR");
    // The same keyword seen from the native side, so the array above is not checked only against
    // the call that made it.
    EXPECT_EQ(Native(wrapper)->GetShaderKeywordsString(), "FOG_LINEAR");

    // A copy made through its call takes the values, not the keywords.
    MaterialWrapper copy = ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Material>());
    // Listed before the call that binds it, so TearDown destroys the copy even if a check below
    // ends the test.
    m_Wrappers.push_back(copy);
    ResolveInternalCall<void(MaterialWrapper, MaterialWrapper)>("OrvexEngine.Material::Internal_CreateWithMaterial")(
        copy, wrapper);
    ASSERT_NE(Native(copy), nullptr);
    // The source still has FOG_LINEAR enabled at this point, so an empty string shows that the
    // keyword was left behind, while the shader below is shared with the source.
    EXPECT_EQ(Native(copy)->GetShaderKeywordsString(), "");
    EXPECT_EQ(Native(copy)->GetShaderInstanceID(), m_Shader->GetInstanceID());
    // A null source is refused with a managed exception; CatchRaise turns it into a value the test
    // can look at.
    const Raised raised = CatchRaise([&] {
        ResolveInternalCall<void(MaterialWrapper, MaterialWrapper)>("OrvexEngine.Material::Internal_CreateWithMaterial")(
            ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Material>()), nullptr);
    });
    EXPECT_TRUE(raised.raised);
}
} // namespace

namespace
{
// The quality settings installed as manager 11 for one test, the previous manager and texture
// limits put back afterwards.
struct ScopedNativeQualitySettings
{
    // Reads the present manager and texture limits before anything is replaced, then installs
    // freshly made settings. The saved values have to come first, because applying a quality level
    // changes the texture limits.
    ScopedNativeQualitySettings()
        : previous(ManagerPtrByIndex(kManagerIndexQualitySettings)), anisoMode(Texture::GetAnisoMode()),
          textureLimit(Texture::GetMasterTextureLimit())
    {
        Texture::GetGlobalAnisoLimits(anisoMin, anisoMax);
        settings = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrByIndex(kManagerIndexQualitySettings, settings);
    }
    // The previous manager is put back before the test's settings are destroyed, so the table does
    // not name a dead object. Setting a level also writes the preference, so the key is deleted
    // and no later test finds the level chosen here.
    ~ScopedNativeQualitySettings()
    {
        SetManagerPtrByIndex(kManagerIndexQualitySettings, previous);
        DestroySingleObject(settings);
        GetPreferencesStore().DeleteKey(QualitySettings::kPreferenceKey);
        Texture::SetMasterTextureLimit(textureLimit, false);
        Texture::SetAnisoLimit(anisoMode);
        Texture::SetGlobalAnisoLimits(anisoMin, anisoMax);
    }
    QualitySettings* settings;
    Object* previous;
    int anisoMode, anisoMin = 0, anisoMax = 0, textureLimit;
};
} // namespace

TEST_F(MaterialInternalCallsTest, SetPassOfASoftVegetationPassNeedsALevelWithSoftVegetation)
{
    std::string text = kNativeTestShader;
    // The copy gets a name of its own, so the two shaders are not both called Test/NativeMaterial.
    text.replace(text.find("Test/NativeMaterial"), std::strlen("Test/NativeMaterial"), "Test/Vegetation");
    // The position just after the opening brace of the first pass, so the tag block inserted there
    // becomes the first thing inside it.
    const size_t pass = text.find("Pass {") + std::strlen("Pass {");
    text.insert(pass, " Tags { \"RequireOptions\" = \"SoftVegetation\" }");
    Shader* vegetation = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    vegetation->Reset();
    ASSERT_TRUE(vegetation->SetScriptText(text.c_str()));
    // Makes sure the tag was understood. If it were ignored, the refusal expected below would fail
    // for a reason that has nothing to do with quality levels.
    ASSERT_TRUE(vegetation->GetCompiledShader()->GetActiveSubShader().GetPass(0)->GetSoftVegetation());

    MaterialWrapper wrapper = NewMaterial();
    // The material was made on the fixture's plain shader and is moved to the vegetation one here.
    Native(wrapper)->SetShader(vegetation);
    auto setPass = ResolveInternalCall<bool(MaterialWrapper, int32_t)>("OrvexEngine.Material::SetPass");
    {
        ScopedNativeQualitySettings quality;
        quality.settings->SetQualityLevel(0, false); // Fastest: no soft vegetation
        MaterialCallErrors().clear();
        const int before = m_Device->GetFrameStats().m_SetPassCalls;
        // Pass 0 exists, so unlike an index out of range this refusal is silent: false, no message
        // and nothing sent to the device.
        EXPECT_FALSE(setPass(wrapper, 0));
        EXPECT_TRUE(MaterialCallErrors().empty());
        EXPECT_EQ(m_Device->GetFrameStats().m_SetPassCalls, before);

        quality.settings->SetQualityLevel(3, false); // Good: soft vegetation
        // The same material and pass now succeed, and the count goes up by exactly one, so the
        // level alone made the difference.
        EXPECT_TRUE(setPass(wrapper, 0));
        EXPECT_EQ(m_Device->GetFrameStats().m_SetPassCalls, before + 1);
    }
    // The plain shader's pass draws at any level.
    {
        ScopedNativeQualitySettings quality;
        quality.settings->SetQualityLevel(0, false);
        // Back on the plain shader at the level that refused before. It also means the material no
        // longer uses the vegetation shader when that is destroyed below.
        Native(wrapper)->SetShader(m_Shader);
        EXPECT_TRUE(setPass(wrapper, 0));
    }
    // Made by this test and not known to the fixture, so it has to be destroyed here.
    DestroySingleObject(vegetation);
}

TEST_F(MaterialInternalCallsTest, QualitySettingsCallsReachTheCurrentLevel)
{
    // The fixture registers only the Material calls, so the QualitySettings ones are added before
    // they are resolved.
    RegisterQualitySettingsInternalCalls();
    ScopedNativeQualitySettings quality;
    ScriptingArrayPtr names = ResolveInternalCall<ScriptingArrayPtr()>("OrvexEngine.QualitySettings::get_names")();
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(ScriptingArrayLength(names), 6);
    EXPECT_EQ(ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(names, 3))), "Good");

    // A level beyond the end is clamped to the last one: with six levels, 99 becomes 5, and 5 is
    // also what the preference stores.
    ResolveInternalCall<void(int32_t, bool)>("OrvexEngine.QualitySettings::SetQualityLevel")(99, false);
    EXPECT_EQ(quality.settings->GetCurrentIndex(), 5);
    EXPECT_EQ(GetPreferencesStore().GetInt(QualitySettings::kPreferenceKey, -1), 5);

    // 3 is not kept as given: the level ends up with 2.
    ResolveInternalCall<void(int32_t)>("OrvexEngine.QualitySettings::set_antiAliasing")(3);
    EXPECT_EQ(quality.settings->GetCurrent().antiAliasing, 2);
    ResolveInternalCall<void(int32_t)>("OrvexEngine.QualitySettings::set_masterTextureLimit")(1);
    // The limit is stored in the current level under textureQuality and also applied to textures
    // at once, as the next check shows.
    EXPECT_EQ(quality.settings->GetCurrent().textureQuality, 1);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);

    // Without the manager the calls change nothing and name no level.
    SetManagerPtrByIndex(kManagerIndexQualitySettings, nullptr);
    // With no manager installed the setter has to return quietly and the names come back as an
    // empty array. The scope object puts the previous manager back when the test ends.
    ResolveInternalCall<void(int32_t, bool)>("OrvexEngine.QualitySettings::SetQualityLevel")(0, false);
    EXPECT_EQ(ScriptingArrayLength(ResolveInternalCall<ScriptingArrayPtr()>("OrvexEngine.QualitySettings::get_names")()),
              0);
}

// The script-side Material members on a real material: the conversions, the fixed property names
// and the name overloads' PropertyToID on every call.
namespace
{
// Walks the list of all slots and compares the whole text, parameter list included, so an overload
// is found only by its exact signature; null when none matches.
InternalCallSlotBase* FindMaterialTestSlot(const char* text)
{
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}

int g_PropertyToIDCalls = 0;
int32_t (*g_RealPropertyToID)(ScriptingStringPtr) = nullptr;
// Counts and then forwards to the real function, so callers still get true identifiers and behave
// as usual.
int32_t CountingPropertyToID(ScriptingStringPtr name)
{
    ++g_PropertyToIDCalls;
    return g_RealPropertyToID(name);
}
} // namespace

TEST_F(MaterialInternalCallsTest, WrapperConversionsAndPropertyNamesOnARealMaterial)
{
    // The name overloads go through Shader's PropertyToID, whose native the fixture does not
    // register.
    RegisterShaderInternalCalls();
    auto* material = static_cast<OrvexEngine::Material*>(NewMaterial());
    const int32_t glossID = OrvexEngine::Shader::PropertyToID(Managed::StringNew("_Gloss"));

    struct IntCase
    {
        float stored;
        int32_t read;
    };
    // Reading an int cuts the fraction off toward zero: 2.9 gives 2 and -2.9 gives -2, where
    // rounding down would give -3.
    for (const IntCase& c : {IntCase{2.9f, 2}, IntCase{-2.9f, -2}, IntCase{7.0f, 7}})
    {
        material->SetFloat(glossID, c.stored);
        EXPECT_EQ(material->GetInt(glossID), c.read) << c.stored;
    }
    // Written through the name and read back through the identifier, so both must lead to the same
    // property, and an int must be stored as a float.
    material->SetInt(Managed::StringNew("_Gloss"), 5);
    EXPECT_FLOAT_EQ(material->GetFloat(glossID), 5.0f);

    // A vector is the colour of the same name.
    material->SetVector(Managed::StringNew("_Tint"), OrvexEngine::Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    const int32_t tintID = OrvexEngine::Shader::PropertyToID(Managed::StringNew("_Tint"));
    const OrvexEngine::Color tint = material->GetColor(tintID);
    // x, y, z and w become r, g, b and a in that order. Four different values make a swapped
    // channel visible, and values above 1 show that nothing is clamped on the way.
    EXPECT_EQ((std::vector<float>{tint.r, tint.g, tint.b, tint.a}), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    const OrvexEngine::Vector4 back = material->GetVector(tintID);
    EXPECT_EQ((std::vector<float>{back.x, back.y, back.z, back.w}), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));

    // color is "_Color".
    const int32_t colorID = OrvexEngine::Shader::PropertyToID(Managed::StringNew("_Color"));
    // Written through the property and read by identifier, which proves the fixed name behind it;
    // the write by name afterwards uses another green value, so the second check cannot pass on
    // the first write.
    material->set_color(OrvexEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_FLOAT_EQ(material->GetColor(colorID).g, 0.5f);
    material->SetColor(Managed::StringNew("_Color"), OrvexEngine::Color(0.0f, 0.125f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(material->GetColor(colorID).g, 0.125f);

    // Each name overload asks for the identifier, every time.
    InternalCallSlotBase* slot = FindMaterialTestSlot("OrvexEngine.Shader::PropertyToID(System.String)");
    ASSERT_NE(slot, nullptr);
    g_RealPropertyToID = reinterpret_cast<int32_t (*)(ScriptingStringPtr)>(slot->GetFunction());
    const InternalCallFunction previous = slot->Exchange(reinterpret_cast<InternalCallFunction>(&CountingPropertyToID));
    g_PropertyToIDCalls = 0;
    ScriptingStringPtr gloss = Managed::StringNew("_Gloss");
    // Five calls, five lookups: two for SetFloat although the string object is the same, so
    // nothing is remembered between calls, and one each for HasProperty, GetTexture and
    // set_mainTexture, which passes a fixed name of its own.
    material->SetFloat(gloss, 1.0f);
    material->SetFloat(gloss, 2.0f);
    material->HasProperty(gloss);
    material->GetTexture(gloss);
    material->set_mainTexture(nullptr);
    EXPECT_EQ(g_PropertyToIDCalls, 5);
    // The slot is shared by the whole process, so the real function goes back before other tests
    // use it.
    slot->Exchange(previous);
}
