/*
 * Exercises shader assets from source text to lookup: parsing and reparsing, the shared error
 * form, pass and subshader tags, fallbacks, and finding shaders by name. The fixture registers the
 * classes, captures console output through a hook, and destroys at the end whatever is still in
 * its object list. Shaders are mostly built from small fixed-function texts. A test that destroys
 * an object itself must take it out of that list first. The mapper tests reuse the same fixture
 * and add a table from names to shaders.
 */
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// At file level because the console hook is a plain function that cannot reach the fixture. SetUp
// empties it, so no test sees another's output.
std::vector<std::string> s_Console;

// Stores one entry per print call, not per line of output, which is why a message printed in two
// calls appears as two entries. Text beyond 1023 characters is cut off.
int CaptureConsole(int, const char* format, va_list args)
{
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, args);
    s_Console.push_back(line);
    return 0;
}

// The body goes inside the SubShader braces and the tail after them, where a Fallback belongs. The
// defaults give a shader with a single empty pass, which parses successfully.
std::string FixedFunctionShader(const std::string& name, const std::string& subShaderBody = "Pass { }",
                                const std::string& tail = "")
{
    return "Shader \"" + name + "\" {\nSubShader { " + subShaderBody + " }\n" + tail + "}\n";
}

class ShaderAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectRegistryStaticInitialize();
        if (ClassInfoById(Shader::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        s_Console.clear();
        SetPrintConsoleHook(&CaptureConsole);
    }
    // The hook goes first, so nothing printed during destruction is captured. Objects are then
    // destroyed in the order they were made.
    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }

    // Every object made here is entered in m_Objects and so destroyed by TearDown. Instance id 0
    // is passed in; tests read the real id back from the object.
    template <class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(object);
        return object;
    }
    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = Make<Shader>();
        shader->SetScriptText(text.c_str());
        return shader;
    }

    ConstructionTestDevice m_Device;
    ConstructionTestCaps m_Caps;
    std::vector<Object*> m_Objects;
};
} // namespace

// Blend without factors is the syntax error. The message still carries the declared name, so a
// failed parse must keep it.
TEST_F(ShaderAssetTest, BadSourcePrintsTheTwoLinesAndIsNotSupported)
{
    Shader* shader = MakeShader("Shader \"Broken/One\" { SubShader { Pass { Blend } } }");
    EXPECT_FALSE(shader->IsSupported());
    // Guards the index size() - 2 below. Parsing may print other lines before these, so the two
    // are counted from the end.
    ASSERT_GE(s_Console.size(), 2u);
    EXPECT_EQ(s_Console[s_Console.size() - 2], "WARNING: Shader ");
    EXPECT_EQ(s_Console.back(), "Unsupported: 'Broken/One' - Setting to default shader.\n");
}

TEST_F(ShaderAssetTest, ParsingTwiceLeavesOneFormAndTheSharedErrorFormSurvives)
{
    Shader* shader = MakeShader(FixedFunctionShader("Test/Twice"));
    ASSERT_TRUE(shader->IsSupported());
    ShaderLab::CompiledShader* first = shader->GetCompiledShader();
    EXPECT_TRUE(shader->SetScriptText(FixedFunctionShader("Test/Twice").c_str()));
    EXPECT_NE(shader->GetCompiledShader(), nullptr);
    EXPECT_EQ(shader->GetParsedName(), "Test/Twice");
    (void)first; // freed by the second parse (AddressSanitizer reports a leak or a double free)

    // A shader on the error form gives it up on a new parse without freeing it.
    Shader* broken = MakeShader("Shader \"Broken/Two\" { SubShader { Pass { Blend } } }");
    // All shaders that fail share this one form. The next parse must replace the pointer without
    // freeing what other shaders may be using.
    EXPECT_EQ(broken->GetCompiledShader(), Shader::GetSharedErrorCompiledShader());
    EXPECT_TRUE(broken->SetScriptText(FixedFunctionShader("Fixed/Two").c_str()));
    EXPECT_TRUE(broken->IsSupported());
}

// The tag value is written in lower case here, and the second pass must still be recognised: pass
// 1, not the untagged pass 0. A shader without such a pass gives null.
TEST_F(ShaderAssetTest, ShadowCasterLightModeMarksThePassInAnyLetterCase)
{
    Shader* shader = MakeShader(FixedFunctionShader(
        "Test/Shadow", "Pass { } Pass { Tags { \"LightMode\" = \"shadowcaster\" } }"));
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    EXPECT_EQ(shader->GetShadowCasterPass(), shader->GetCompiledShader()->GetSubShader(0).GetPass(1));

    Shader* plain = MakeShader(FixedFunctionShader("Test/NoShadow"));
    EXPECT_EQ(plain->GetShadowCasterPass(), nullptr);
}

TEST_F(ShaderAssetTest, FindSubShaderWithTagValueWithoutTheTagIsMinusOne)
{
    Shader* shader = MakeShader(FixedFunctionShader("Test/Tags", "Tags { \"RenderType\" = \"Opaque\" } Pass { }"));
    const int renderType = ShaderLab::InternTagName("RenderType");
    EXPECT_EQ(shader->FindSubShaderWithTagValue(renderType, ShaderLab::InternTagName("Opaque")), 0);
    EXPECT_EQ(shader->FindSubShaderWithTagValue(renderType, ShaderLab::InternTagName("Transparent")), -1);
    // Value 0 is asked for on purpose: a tag the subshader lacks must not be mistaken for one
    // whose value is 0.
    EXPECT_EQ(shader->FindSubShaderWithTagValue(ShaderLab::InternTagName("NoSuchTag"), 0), -1);
}

// LODFading parses to batching mode 2, for which the argument decides: 0 means no fade in progress
// and batching stays on, while 0.5 turns it off.
TEST_F(ShaderAssetTest, BatchingModeTwoIsDisabledOnlyWhileFading)
{
    Shader* shader =
        MakeShader(FixedFunctionShader("Test/Fading", "Tags { \"DisableBatching\" = \"LODFading\" } Pass { }"));
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_EQ(shader->GetCompiledShader()->GetBatchingMode(), 2);
    EXPECT_FALSE(shader->IsBatchingDisabled(0.0f));
    EXPECT_TRUE(shader->IsBatchingDisabled(0.5f));
}

// The dependency list holds one shader under its current name. Both the short old name and the
// full one lead to it; Specular is not in the list, so the result is null.
TEST_F(ShaderAssetTest, ABakedOldBuiltinNameAcceptsItsCurrentName)
{
    Shader* diffuse = MakeShader(FixedFunctionShader("Legacy Shaders/Diffuse"));
    std::vector<PPtr<Shader>> dependencies{PPtr<Shader>(diffuse->GetInstanceID())};
    EXPECT_EQ(Shader::FindDependencyShader("Diffuse", dependencies, true), diffuse);
    EXPECT_EQ(Shader::FindDependencyShader("Legacy Shaders/Diffuse", dependencies, true), diffuse);
    EXPECT_EQ(Shader::FindDependencyShader("Specular", dependencies, true), nullptr);
}

TEST_F(ShaderAssetTest, AFallbackResolvesThroughTheBakedDependencies)
{
    Shader* base = MakeShader(FixedFunctionShader("Test/Base"));
    Shader* user = Make<Shader>();
    // The dependency and the baked flag are set before the text, because SetScriptText resolves
    // the Fallback line while it runs.
    user->GetDependencies().push_back(PPtr<Shader>(base->GetInstanceID()));
    user->SetShaderIsBaked(true);
    EXPECT_TRUE(user->SetScriptText(FixedFunctionShader("Test/User", "Pass { }", "Fallback \"Test/Base\"\n").c_str()));
    // Its own subshader and the fallback's copy.
    EXPECT_EQ(user->GetSubShaderCount(), 2);
}

// Queueing does not keep a shader alive. One destroyed while waiting has to be passed over when
// the queue is processed, and the other ends on the error form although its own text parsed well.
TEST_F(ShaderAssetTest, APendingFallbackTakesTheErrorFormAndADestroyedShaderIsSkipped)
{
    Shader* shader = MakeShader(FixedFunctionShader("Test/Pending"));
    Shader* gone = MakeShader(FixedFunctionShader("Test/Gone"));
    Shader::QueueForFallback(shader);
    Shader::QueueForFallback(gone);
    // The last shader made is the last entry, so this removes exactly the one destroyed next and
    // TearDown does not destroy it again.
    m_Objects.pop_back();
    DestroySingleObject(gone);
    Shader::ProcessPendingShaders();
    EXPECT_FALSE(shader->IsSupported());
}

namespace
{
// A name to look up and the shader it should give, as an index into the array the test builds.
struct MapperCase
{
    const char* name;
    int found; // index into the made shaders, -1 none
};

class ScriptMapperTest : public ShaderAssetTest, public ::testing::WithParamInterface<MapperCase>
{
};
} // namespace

TEST_P(ScriptMapperTest, FindsByDeclaredNameAndOldBuiltinNames)
{
    ScriptMapper* mapper = Make<ScriptMapper>();
    // Installed as the current manager for the length of the test. It is cleared again at the end,
    // before TearDown destroys the mapper, so the slot is not left pointing at a dead object.
    SetManagerPtrByIndex(kManagerIndexScriptMapper, mapper);
    Shader* shaders[] = {MakeShader(FixedFunctionShader("Legacy Shaders/Diffuse")),
                         MakeShader(FixedFunctionShader("Legacy Shaders/Specular"))};
    mapper->AddShader(PPtr<Shader>(shaders[0]->GetInstanceID()), "Legacy Shaders/Diffuse");
    mapper->AddShader(PPtr<Shader>(shaders[1]->GetInstanceID()), "Legacy Shaders/Specular");
    const MapperCase& c = GetParam();
    EXPECT_EQ(mapper->FindShader(c.name), c.found < 0 ? nullptr : shaders[c.found]);
    SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
}

// Old names match exactly. The old name for Specular begins with a space, so " Glossy" finds
// shader 1 while "Glossy" finds nothing, and "diffuse" fails on its letter case.
INSTANTIATE_TEST_SUITE_P(Names, ScriptMapperTest,
                         ::testing::Values(MapperCase{"Diffuse", 0}, MapperCase{" Glossy", 1},
                                           MapperCase{"Glossy", -1}, MapperCase{"diffuse", -1},
                                           MapperCase{"Legacy Shaders/Specular", 1}));

TEST_F(ShaderAssetTest, OfTwoEqualNamesTheLaterWinsUnlessHiddenAndADestroyedOneIsSkipped)
{
    ScriptMapper* mapper = Make<ScriptMapper>();
    Shader* a = MakeShader(FixedFunctionShader("Same"));
    Shader* b = MakeShader(FixedFunctionShader("Same"));
    mapper->AddShader(PPtr<Shader>(a->GetInstanceID()), "Same");
    mapper->AddShader(PPtr<Shader>(b->GetInstanceID()), "Same");
    // The table is kept in instance-ID order: the larger ID comes later.
    Shader* first = a->GetInstanceID() < b->GetInstanceID() ? a : b;
    Shader* later = first == a ? b : a;
    EXPECT_EQ(mapper->FindShader("Same"), later);
    // With these flags the later shader is passed over and the search falls back to the earlier
    // one. Resetting them to 0 below makes it eligible again.
    later->SetHideFlags(61);
    EXPECT_EQ(mapper->FindShader("Same"), first);
    later->SetHideFlags(0);
    // Taken out of the fixture's list before being destroyed. The mapper is not told, so its entry
    // for this shader remains and the lookup has to step past it.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), first));
    DestroySingleObject(first);
    EXPECT_EQ(mapper->FindShader("Same"), later);
}
