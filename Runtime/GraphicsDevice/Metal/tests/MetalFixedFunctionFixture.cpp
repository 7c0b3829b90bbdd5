/*
 * Supplies two fixed function configurations, each as a state, its channel bindings and the key
 * built from both, and a compiler that stands in for the real one. The compiler logs each request
 * and hands back empty programs, so cache behaviour can be tested without a device.
 */
#include "Runtime/GraphicsDevice/Metal/tests/MetalFixedFunctionFixture.h"

#include "Runtime/GraphicsDevice/GpuProgram.h"

namespace
{
// Does nothing when applied; the cache tests only compare program pointers.
class FakeMetalFFProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};
} // namespace

MetalFixedFunctionState LitSpotPointFogState()
{
    MetalFixedFunctionState state;
    state.SetLighting(true, true, 0);
    state.lightCount = 2;
    // Light type 0 is a spot light and 2 a point light; type 1, directional, is not used here.
    state.SetLightType(0, 0);
    state.SetLightType(1, 2);
    FixedFunctionStageValues stages[2];
    // Texture (source 1) times previous (source 0), with the last argument doubling the result.
    stages[0].combinerColor = stages[0].combinerAlpha = MtlCombiner(1, 1, 0, 0, 0, 2);
    stages[0].dimension = kTexDim2D;
    stages[1].combinerColor = kMtlModulateTexturePrevious;
    stages[1].combinerAlpha = MtlCombiner(0, 0, 1, 0, 0, 1);
    stages[1].dimension = kTexDimCUBE;
    state.SetTextureUnits(2, stages, 16);
    state.vertexColorUnbound = true;
    return state;
}

VertexChannelBindings LitBindings()
{
    VertexChannelBindings bindings;
    // Colour is left unbound, matching vertexColorUnbound in the state; the two have to agree.
    bindings.Bind(kShaderChannelVertex, 0);
    bindings.Bind(kShaderChannelNormal, 2);
    bindings.Bind(kShaderChannelTexCoord0, 4);
    bindings.Bind(kShaderChannelTexCoord1, 5);
    return bindings;
}

MetalFixedFunctionKey LitSpotPointFogKey()
{
    return BuildFixedFunctionKey(LitSpotPointFogState(), 1, kFuncDisabled, LitBindings());
}

MetalFixedFunctionState UnlitAlphaTestState()
{
    MetalFixedFunctionState state;
    FixedFunctionStageValues stage;
    // Source 2 is the unit's constant colour.
    stage.combinerColor = stage.combinerAlpha = MtlCombiner(1, 1, 0, 2, 0, 1);
    stage.dimension = kTexDim2D;
    state.SetTextureUnits(1, &stage, 16);
    state.vertexColorUnbound = false;
    return state;
}

VertexChannelBindings UnlitBindings()
{
    VertexChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    bindings.Bind(kShaderChannelColor, 1);
    bindings.Bind(kShaderChannelTexCoord0, 4);
    return bindings;
}

MetalFixedFunctionKey UnlitAlphaTestKey()
{
    return BuildFixedFunctionKey(UnlitAlphaTestState(), 0, kFuncGreater, UnlitBindings());
}

void RecordingMetalFFCompiler::CompileFixedFunctionPrograms(const std::string& source, const char* vertexEntry,
                                                            const char* fragmentEntry, GpuProgram** vertex,
                                                            GpuProgram** fragment)
{
    // Logged before the failure flags are looked at, so failed compilations count too. A null
    // entry becomes "" because a std::string cannot be built from null.
    compiles.push_back({source, vertexEntry ? vertexEntry : "", fragmentEntry ? fragmentEntry : ""});
    // An output that was not asked for, or is set to fail, is left as the caller passed it.
    if (vertexEntry && !failVertex)
        *vertex = new FakeMetalFFProgram;
    if (fragmentEntry && !failFragment)
        *fragment = new FakeMetalFFProgram;
}
