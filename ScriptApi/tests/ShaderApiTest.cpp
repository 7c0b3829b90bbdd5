/*
 * Calls the shader natives directly as C++ functions and reads their effect back from the global
 * shader state. Names arrive as managed strings, and the tests turn the same names into property
 * or keyword indices on the native side to find what was set. That state is shared by the whole
 * process, so the keyword and texture tests use names of their own and undo what they set.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "ScriptApi/ShaderInternalCalls.h"

#include <gtest/gtest.h>

namespace
{
class ShaderApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::EnsureLoadedManager();
        RegisterShaderInternalCalls();
    }
};
} // namespace

TEST_F(ShaderApiTest, PropertyToIDOfNullIsMinusOneAndOfANameItsID)
{
    EXPECT_EQ(Shader_PropertyToID(nullptr), -1);
    EXPECT_EQ(Shader_PropertyToID(Managed::StringNew("_Color")), FastPropertyName("_Color").index);
}

TEST_F(ShaderApiTest, EnableKeywordOfANewNameSetsItsBitAndDisableClearsIt)
{
    const char* name = "SHADER_API_TEST_NEW_KEYWORD";
    Shader_EnableKeyword(Managed::StringNew(name));
    // Asked for after the enable call, so the native had to create the keyword itself. Creating
    // the same name again yields the index whose bit was set.
    const int index = ShaderKeyword::Create(name);
    EXPECT_TRUE(GetGlobalShaderState().keywords.keywords.IsEnabled(index));
    Shader_DisableKeyword(Managed::StringNew(name));
    EXPECT_FALSE(GetGlobalShaderState().keywords.keywords.IsEnabled(index));
}

TEST_F(ShaderApiTest, SetGlobalTextureWithNullClearsTheGlobalTexture)
{
    const int32_t id = FastPropertyName("_ShaderApiTestTex").index;
    Texture2D* texture =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Shader_SetGlobalTexture(id, ScriptingWrapperFor(texture));
    const ShaderLab::TexEnv* set = GetGlobalShaderState().sheet.FindTexEnv(id);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetTexture(), texture);
    // Also drops the global reference before the texture is destroyed at the end of the test.
    Shader_SetGlobalTexture(id, nullptr);
    const ShaderLab::TexEnv* cleared = GetGlobalShaderState().sheet.FindTexEnv(id);
    // Clearing may remove the entry or leave it with no texture, and both count as cleared.
    EXPECT_TRUE(cleared == nullptr || cleared->GetTexture() == nullptr);
    DestroySingleObject(texture);
}
