// The curved-world controller's frame: Update with nothing changed (the comparisons only) against
// the twelve pushes it makes when everything changes, issued straight to the shader globals
// (SetGlobalFloat, SetGlobalColor, SetGlobalTexture). The first should cost a small part of the
// second.

#include "Game/UI/bench/UIScriptWorldBenchSupport.h"
#include "Game/World/CurvedWorldGlobalController.h"

#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ShaderInternalCalls.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
struct CurvedWorldBenchWorld : UIScriptWorldBench::ScriptWorld
{
    CurvedWorld_GlobalController* m_Controller = nullptr;
    std::array<int32_t, 12> m_IDs{};

    CurvedWorldBenchWorld()
    {
        RegisterShaderInternalCalls();
        m_Controller = Add<CurvedWorld_GlobalController>(Made("Curved World", nullptr));
        m_Controller->enableFog = true;
        m_Controller->enableIBL = true;
        m_Controller->Update();
        const char* const names[12] = {"_V_CW_X_Bend_Size_GLOBAL",       "_V_CW_Y_Bend_Size_GLOBAL",
                                       "_V_CW_Z_Bend_Size_GLOBAL",       "_V_CW_Z_Bend_Bias_GLOBAL",
                                       "_V_CW_Camera_Bend_Offset_GLOBAL", "_V_CW_IBL_Intensity_GLOBAL",
                                       "_V_CW_IBL_Contrast_GLOBAL",      "_V_CW_IBL_Cube_GLOBAL",
                                       "_V_CW_Fog_Color_GLOBAL",         "_V_CW_Fog_Density_GLOBAL",
                                       "_V_CW_Fog_Start_GLOBAL",         "_V_CW_Fog_End_GLOBAL"};
        for (size_t i = 0; i < m_IDs.size(); ++i)
            m_IDs[i] = OrvexEngine::Shader::PropertyToID(Managed::StringNew(names[i]));
    }
};

CurvedWorldBenchWorld& CurvedWorldBench()
{
    static CurvedWorldBenchWorld* s_World = new CurvedWorldBenchWorld();
    return *s_World;
}

void BM_CurvedWorldUpdateNothingChanged(benchmark::State& state)
{
    CurvedWorld_GlobalController* controller = CurvedWorldBench().m_Controller;
    for (auto _ : state)
    {
        controller->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CurvedWorldUpdateNothingChanged);

// The baseline: the twelve pushes of a frame in which every value changed.
void BM_CurvedWorldTwelveDirectPushes(benchmark::State& state)
{
    const std::array<int32_t, 12>& ids = CurvedWorldBench().m_IDs;
    float value = 0.0f;
    for (auto _ : state)
    {
        value += 0.001f;
        using OrvexEngine::Shader;
        for (size_t i = 0; i < 7; ++i)
            Shader::SetGlobalFloat(ids[i], value);
        Shader::SetGlobalTexture(ids[7], nullptr);
        Shader::SetGlobalColor(ids[8], OrvexEngine::Color{value, 0.5f, 0.5f, 1.0f});
        for (size_t i = 9; i < 12; ++i)
            Shader::SetGlobalFloat(ids[i], value);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CurvedWorldTwelveDirectPushes);
} // namespace
