/*
 * Owns the one heap record of process-wide shader state and ties its life to the process: a static
 * object registers the start-up and clean-up pair, and the getter creates the record on demand.
 * The two clean-ups differ: one deletes the record, the other empties it and then drops the
 * registries that its ids refer to.
 */
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <cassert>

namespace
{
GlobalShaderState* s_GlobalShaderState = nullptr;

struct ShaderPropertyStartup
{
    ShaderPropertyStartup() { RegisterStaticInitCleanup(&InitializeShaderPropertyState, &CleanupShaderPropertyState, 0); }
};
ShaderPropertyStartup s_ShaderPropertyStartup;
} // namespace

GlobalShaderState& GetGlobalShaderState()
{
    if (s_GlobalShaderState == nullptr)
    {
        s_GlobalShaderState = new GlobalShaderState;
        // The keyword registry may exist already (a clean-up freed only this record).
        const int registered = ShaderKeyword::GetRegisteredCount();
        // Number of 32-bit words needed, rounded up: 32 registered keywords give 31 / 32 + 1 = 1,
        // 33 give 2. The test keeps zero keywords from counting as one word.
        if (registered > 0)
            s_GlobalShaderState->keywords.wordCount = (registered - 1) / 32 + 1;
    }
    return *s_GlobalShaderState;
}

GlobalShaderState* GetGlobalShaderStatePtr()
{
    return s_GlobalShaderState;
}

ShaderLab::TexEnv& GetBuiltinTexEnv(int index)
{
    assert(index >= 0 && index < kShaderTexEnvCount);
    return GetGlobalShaderState().builtinTexEnvs[index];
}

void InitializeShaderPropertyState()
{
    FastPropertyName::InitializeRegistry();
    GetGlobalShaderState();
    ShaderKeyword::InitBuiltinKeywords();
    ShaderLab::InstallShaderDeviceHooks();
}

void CleanupShaderPropertyState()
{
    delete s_GlobalShaderState;
    s_GlobalShaderState = nullptr;
}

void CleanupShaderPropertyStatics()
{
    // Reads the pointer directly, since the getter would create a record just to empty it.
    if (s_GlobalShaderState != nullptr)
    {
        s_GlobalShaderState->sheet.Clear();
        s_GlobalShaderState->keywords = ShaderKeywordState{};
        for (ShaderLab::TexEnv& env : s_GlobalShaderState->builtinTexEnvs)
            env.Detach();
    }
    ShaderLab::CleanupDefaultTexEnvs();
    ShaderKeyword::Cleanup();
    FastPropertyName::Cleanup();
}
