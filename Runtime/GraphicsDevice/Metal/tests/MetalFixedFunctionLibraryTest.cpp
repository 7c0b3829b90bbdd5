// The generated texts against the Metal layer's library reader: their shape passes, they expose
// the two entries, and what the entries declare is what the device binds (the attributes the
// pipeline describes, the constant block sizes it reserves, one texture and sampler per unit).

#include "Platform/Metal/Device.h"
#include "Platform/Metal/Object.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunction.h"
#include "Runtime/GraphicsDevice/Metal/MetalFixedFunctionGenerator.h"
#include "Runtime/GraphicsDevice/Metal/tests/MetalFixedFunctionFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Streaming a null char pointer is undefined, and a missing error gives no description to print.
const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

// Sequence(3) is {0, 1, 2} and Sequence(0) is empty; used for the slot numbers a function should
// declare.
std::vector<uint32_t> Sequence(int count)
{
    std::vector<uint32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(uint32_t(i));
    return values;
}

struct LibraryKeyCase
{
    const char* name;
    MetalFixedFunctionKey key;
};

std::vector<LibraryKeyCase> LibraryKeyCases()
{
    std::vector<LibraryKeyCase> cases;
    cases.push_back({"lit, spot and point light, linear fog, 2D and cube unit", LitSpotPointFogKey()});
    cases.push_back({"unlit, one unit, alpha function 5", UnlitAlphaTestKey()});

    // Starts from the lit state and changes what matters, so anything not set below is carried
    // over, also into the last case.
    MetalFixedFunctionState state = LitSpotPointFogState();
    state.SetLighting(true, false, 2);
    state.lightCount = 8;
    // Types run 0, 1, 2, 0, 1, 2, 0, 1, so spot, directional and point lights all occur among the
    // eight.
    for (int i = 0; i < 8; ++i)
        state.SetLightType(i, i % 3);
    state.vertexColorUnbound = false;
    FixedFunctionStageValues stages[4];
    for (int i = 0; i < 4; ++i)
    {
        // The colour combiner reads inverted inputs where the other cases read them plain.
        stages[i].combinerColor = MtlCombiner(kCombinerAdd, 1, 2, 2, 1, 1);
        stages[i].combinerAlpha = 0x01048A01u; // interpolate by the constant's one-minus alpha
        // Units 0 and 2 are 2D, units 1 and 3 are cubes.
        stages[i].dimension = i % 2 ? kTexDimCUBE : kTexDim2D;
    }
    // unit 2 samples nothing
    stages[2].combinerColor = stages[2].combinerAlpha = MtlCombiner(kCombinerReplace, 3, 0, 0, 0, 1);
    state.SetTextureUnits(4, stages, 16);
    // Each fog mode is paired with a different alpha function, counting up from Never, so four
    // cases cover both ranges.
    for (int fog = 0; fog <= 3; ++fog)
        cases.push_back({"eight lights, colour material 2, four units, each fog mode",
                         BuildFixedFunctionKey(state, fog, uint8_t(kFuncNever + fog), LitBindings())});

    state.SetLighting(true, true, 1);
    state.vertexColorUnbound = true;
    // A count of zero drops the four units although the stages are still passed.
    state.SetTextureUnits(0, stages, 16);
    // The empty bindings leave lighting on with no normal to read, and the vertex colour has to
    // come from the constant.
    cases.push_back({"colour material 1 from the constant colour, no units, normals unbound",
                     BuildFixedFunctionKey(state, 0, kFuncGEqual, VertexChannelBindings())});
    return cases;
}

class MetalFixedFunctionLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { device = Metal::CreateSystemDefaultDevice(); }
    void TearDown() override { Metal::Release(device); }

    // The entry's declaration, or null when the text has no such entry (reported).
    Metal::Function* Entry(Metal::Library* library, const char* name, Metal::FunctionType type)
    {
        Metal::Function* function = Metal::NewFunction(library, name);
        // EXPECT is used because ASSERT cannot return from a function with a result. A null
        // function is passed on, and the Check methods stop at their own assertion.
        EXPECT_NE(function, nullptr) << name;
        EXPECT_EQ(Metal::GetFunctionType(function), type) << name;
        return function;
    }

    // Attributes have to be numbered without gaps, whichever channels are in use. For
    // LitSpotPointFogKey the inputs are 0, 2, 4 and 5, so the text must declare attributes 0 to 3.
    void CheckVertex(Metal::Function* function, const MetalFixedFunctionKey& key)
    {
        const Metal::FunctionInfo* info = Metal::GetFunctionInfo(function);
        ASSERT_NE(info, nullptr);
        int inputs[12];
        EXPECT_EQ(info->attributes, Sequence(FixedFunctionAttributeInputs(key, inputs)));
        EXPECT_EQ(info->constantBlockSize, size_t(kMetalFFVertexConstantsSize));
        EXPECT_EQ(info->constantBlockType, "ffpMtlVProgUniform");
        // Buffer slot 0, the constant block, is the only buffer the entry may declare.
        EXPECT_EQ(info->buffers, Sequence(1));
    }

    // Textures and samplers are declared for each unit up to unitCount, even for one that samples
    // nothing, such as unit 2 in the four-unit cases.
    void CheckFragment(Metal::Function* function, const MetalFixedFunctionKey& key)
    {
        const Metal::FunctionInfo* info = Metal::GetFunctionInfo(function);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->constantBlockSize, size_t(kMetalFFFragmentConstantsSize));
        EXPECT_EQ(info->constantBlockType, "ffpMtlFShaderUniform");
        EXPECT_EQ(info->textures, Sequence(key.unitCount));
        EXPECT_EQ(info->samplers, Sequence(key.unitCount));
    }

    Metal::Device* device = nullptr;
};

TEST_F(MetalFixedFunctionLibraryTest, GeneratedTextsPassTheShapeCheckAndExposeTheEntries)
{
    for (const LibraryKeyCase& c : LibraryKeyCases())
    {
        SCOPED_TRACE(c.name);
        // The flags say which entries a text should hold, and they also select the checks made
        // below.
        const struct
        {
            std::string text;
            bool vertex;
            bool fragment;
        } texts[] = {
            {GenerateFixedFunctionMetalShader(c.key), true, true},
            {GenerateFixedFunctionVertexSource(c.key), true, false},
            {GenerateFixedFunctionFragmentSource(c.key), false, true},
        };
        for (const auto& t : texts)
        {
            Metal::Error* error = nullptr;
            Metal::Library* library = Metal::NewLibraryWithSource(device, t.text.c_str(), &error);
            // Prints the reader's complaint together with the whole text, since a generated text
            // has no file to look it up in.
            EXPECT_EQ(error, nullptr) << OrEmpty(Metal::GetLocalizedDescription(error)) << "\n"
                                      << OrEmpty(Metal::GetLocalizedFailureReason(error)) << "\n"
                                      << t.text;
            // Comes ahead of the assertion, so the error is released even when there is no
            // library.
            Metal::Release(error);
            // Ends the whole test here, because the remaining steps use the library.
            ASSERT_NE(library, nullptr);
            // 2 for the combined text and 1 for a single-program text, so a stray extra entry
            // fails as well.
            EXPECT_EQ(Metal::GetFunctionCount(library), int(t.vertex) + int(t.fragment));
            if (t.vertex)
            {
                Metal::Function* vertex = Entry(library, kMetalFFVertexEntry, Metal::FunctionType::Vertex);
                CheckVertex(vertex, c.key);
                Metal::Release(vertex);
            }
            if (t.fragment)
            {
                Metal::Function* fragment = Entry(library, kMetalFFFragmentEntry, Metal::FunctionType::Fragment);
                CheckFragment(fragment, c.key);
                Metal::Release(fragment);
            }
            Metal::Release(library);
        }
    }
}
} // namespace
