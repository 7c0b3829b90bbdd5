// The global shader state: what its start-up makes, and the player's clean-up of the shader
// layer's statics.
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <gtest/gtest.h>

namespace
{
TEST(GlobalShaderStateTest, StartupMakesTheNamesTheBuiltinKeywordsAndTheState)
{
    EXPECT_TRUE(IsStaticInitializerRegistered(&InitializeShaderPropertyState, &CleanupShaderPropertyState));
    // Clears whatever earlier tests left, so that the start-up below is seen from nothing. The
    // statics go first because their clean-up also empties the state's sheet, which the second
    // call frees.
    CleanupShaderPropertyStatics();
    CleanupShaderPropertyState();
    EXPECT_EQ(GetGlobalShaderStatePtr(), nullptr);
    InitializeShaderPropertyState();
    ASSERT_NE(GetGlobalShaderStatePtr(), nullptr);
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), kBuiltinShaderKeywordCount);
    EXPECT_EQ(GetGlobalShaderState().keywords.wordCount, 1);
    EXPECT_EQ(GetGlobalShaderState().sheet.GetRefCount(), 1);
    EXPECT_EQ(GetGlobalShaderState().sheet.GetOwnerNotification(), nullptr);
    // A built-in environment starts unbound, accepting any dimension.
    EXPECT_EQ(GetBuiltinTexEnv(23).m_PropertyDimension, ShaderLab::kTexEnvDimAny);
    EXPECT_EQ(GetBuiltinTexEnv(23).m_DefaultNameID, -1);
}

TEST(GlobalShaderStateTest, TheStaticsCleanUpEmptiesTheGlobalSheetAndTheRegistries)
{
    // The reference is kept across the clean-up: the state is emptied in place and not freed, so
    // its address must be the same afterwards.
    GlobalShaderState& state = GetGlobalShaderState();
    state.sheet.SetFloat(FastPropertyName("_GlobalValue"), 2.0f);
    ShaderKeyword::Create("A_GLOBAL_KEYWORD");
    state.keywords.keywords.Enable(3);
    CleanupShaderPropertyStatics();
    EXPECT_EQ(GetGlobalShaderStatePtr(), &state);
    EXPECT_TRUE(state.sheet.GetFloatsMap().empty());
    // The count of 0 shows that the built-in keywords are dropped along with the one created here.
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), 0);
    EXPECT_FALSE(state.keywords.keywords.IsEnabled(3));
    // Names start again from 0 after the clean-up.
    EXPECT_EQ(FastPropertyName("_AfterCleanup").index, 0);
    // Puts the built-in keywords back, since the clean-up removed them and later tests in the same
    // process may need them.
    ShaderKeyword::InitBuiltinKeywords();
}
} // namespace
