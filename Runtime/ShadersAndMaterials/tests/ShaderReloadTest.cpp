// Shaders after the device was recreated and after a threaded load: ReloadAllShaders rebuilds every
// shader's own form, keeps the error shader's (it is the shared one), leaves broken shaders on it
// and marks the materials' hashes; a loaded shader still on the shared form drops it until it is
// parsed on demand.
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ClearShaderTestSupport.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace
{
// The built-in file's key of the error shader.
constexpr int64_t kReloadTestErrorShaderPathID = 17;

const char* const kReloadTestErrorText = "Shader \"Hidden/InternalErrorShader\" { SubShader { Pass { Color (1, 0, 1, 1) } } }";
const char* const kReloadTestGoodText =
    "Shader \"Test/Reloaded\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";
const char* const kReloadTestBrokenText = "Shader \"Broken/Reloaded\" { SubShader { Pass { Blend } } }";

int SilenceReloadTestConsole(int, const char*, va_list)
{
    return 0;
}

class ShaderReloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectRegistryStaticInitialize();
        if (ClassInfoById(Material::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        SetPrintConsoleHook(&SilenceReloadTestConsole);
        Shader::CreateStaticTables();
        m_Error = MakeShader(kReloadTestErrorText);
        SingleResourceTestFile file(kReloadTestErrorShaderPathID, m_Error->GetInstanceID());
        PersistentManagerInterface* previous = GetPersistentManagerPtr();
        SetPersistentManager(&file);
        GetBuiltinResourceManager().RegisterResources();
        SetPersistentManager(previous);
        ASSERT_EQ(Shader::GetErrorShader(), m_Error);
        ASSERT_EQ(Shader::GetSharedErrorCompiledShader(), m_Error->GetCompiledShader());
    }

    void TearDown() override
    {
        GetBuiltinResourceManager().Clear();
        // Materials before their shaders; the error shader last. Its form, the shared one, stays
        // for the process as the engine keeps it (freed only at shutdown).
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
        SetPrintConsoleHook(nullptr);
    }

    Shader* MakeShader(const char* text)
    {
        auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        if (text != nullptr)
            shader->SetScriptText(text);
        m_Objects.insert(m_Objects.begin() + (m_Objects.empty() ? 0 : 1), shader);
        return shader;
    }

    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material);
        return material;
    }

    ConstructionTestDevice m_Device;
    ConstructionTestCaps m_Caps;
    // The error shader first, materials last: destroyed in reverse.
    std::vector<Object*> m_Objects;
    Shader* m_Error = nullptr;
};
} // namespace

TEST_F(ShaderReloadTest, ReloadRebuildsOwnFormsKeepsTheErrorFormAndMarksMaterials)
{
    Shader* good = MakeShader(kReloadTestGoodText);
    Shader* broken = MakeShader(kReloadTestBrokenText);
    ASSERT_TRUE(good->IsSupported());
    ASSERT_FALSE(broken->IsSupported());
    ShaderLab::CompiledShader* shared = Shader::GetSharedErrorCompiledShader();
    // A mark a rebuilt form does not carry.
    good->GetCompiledShader()->SetMaximumLOD(123);
    Material* material = MakeMaterial(good);
    material->UpdateStateHashes();
    ASSERT_FALSE(material->GetHashesDirty());

    Shader::ReloadAllShaders();

    ASSERT_TRUE(good->IsSupported());
    EXPECT_EQ(good->GetCompiledShader()->GetMaximumLOD(), -1) << "the old form was kept";
    EXPECT_EQ(good->GetCompiledShader()->GetName(), "Test/Reloaded");
    ASSERT_NE(good->GetShadowCasterPass(), nullptr);
    EXPECT_EQ(good->GetShadowCasterPass(), good->GetCompiledShader()->GetSubShader(0).GetPass(1));
    EXPECT_FALSE(good->IsNotParsed());

    EXPECT_EQ(m_Error->GetCompiledShader(), shared);
    EXPECT_EQ(Shader::GetSharedErrorCompiledShader(), shared);
    EXPECT_EQ(broken->GetCompiledShader(), shared);
    EXPECT_FALSE(broken->IsNotParsed());
    EXPECT_TRUE(material->GetHashesDirty());
}

// A reloaded shader that depends on one later in the walk finds it parsed on demand, not on its
// destroyed form.
TEST_F(ShaderReloadTest, ADependencyMarkedNotParsedIsParsedWhenLookedUp)
{
    // Made second, the user gets the lower instance ID: the reload walks IDs in ascending order.
    Shader* base = MakeShader("Shader \"Test/ReloadBase\" { SubShader { Pass { Name \"MAIN\" } } }");
    Shader* user = MakeShader(nullptr);
    ASSERT_TRUE(base->IsSupported());
    user->SetShaderIsBaked(true);
    user->GetDependencies().push_back(PPtr<Shader>(base->GetInstanceID()));
    ASSERT_TRUE(user->SetScriptText("Shader \"Test/ReloadUser\" { SubShader { UsePass \"Test/ReloadBase/MAIN\" } }"));
    ASSERT_LT(user->GetInstanceID(), base->GetInstanceID());

    Shader::ReloadAllShaders();

    ASSERT_TRUE(base->IsSupported());
    EXPECT_FALSE(base->IsNotParsed());
    ASSERT_TRUE(user->IsSupported());
    EXPECT_EQ(user->GetCompiledShader()->GetSubShader(0).GetPassCount(), 1);
}

TEST_F(ShaderReloadTest, ALoadedShaderOnTheErrorFormDropsItUntilParsed)
{
    Shader* loaded = MakeShader(nullptr);
    ASSERT_EQ(loaded->GetCompiledShader(), Shader::GetSharedErrorCompiledShader());
    // The source arrives as the reader stores it: no parse yet.
    loaded->TextAsset::SetScriptText(kReloadTestGoodText, 0);
    loaded->AfterLoadOnLoadingThread();
    EXPECT_EQ(loaded->GetCompiledShader(), nullptr);
    EXPECT_EQ(loaded->GetShadowCasterPass(), nullptr);
    EXPECT_TRUE(loaded->IsNotParsed());
    EXPECT_EQ(Shader::GetSharedErrorCompiledShader(), m_Error->GetCompiledShader()) << "the shared form survives";

    loaded->EnsureParsed();
    EXPECT_FALSE(loaded->IsNotParsed());
    ASSERT_TRUE(loaded->IsSupported());
    EXPECT_NE(loaded->GetShadowCasterPass(), nullptr);

    // A shader with its own form keeps it.
    ShaderLab::CompiledShader* own = loaded->GetCompiledShader();
    loaded->AfterLoadOnLoadingThread();
    EXPECT_EQ(loaded->GetCompiledShader(), own);
    EXPECT_FALSE(loaded->IsNotParsed());
}
