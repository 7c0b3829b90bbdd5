/*
 * Checks how shader text becomes a GpuProgram and how that program's parameters are laid out,
 * filled and patched. Table-driven tests feed tagged texts to the creation code, with fake
 * factories and log hooks noting into file-level variables what reached them. The parameter tests
 * install engine hooks that read from a map instead of real property sheets, then compare the
 * bytes written by PrepareValues and the entries in the patch table. Since the fakes communicate
 * through file-level variables, each fixture resets the ones it uses in SetUp and unhooks its
 * callbacks in TearDown.
 */
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstring>
#include <map>
#include <string>

namespace
{
// Gives the index used both as the key of s_Values and as the name in parameter lookups, so a
// value stored under a name is found by the hooks.
int32_t ID(const char* name)
{
    return FastPropertyName(name).index;
}

// ---- kinds ----

std::string s_FactoryText;
// Stays -1 until a fake factory runs, which lets a row prove that no factory was called.
int s_FactoryKind = -1;

class FakeProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// Notes the text it was handed and returns a heap object that the calling test has to delete.
GpuProgram* MakeGLSL(const std::string& text, GpuProgramParameters&)
{
    s_FactoryText = text;
    s_FactoryKind = kGpuProgramFactoryGLSL;
    return new FakeProgram();
}

GpuProgram* MakeMetal(const std::string& text, GpuProgramParameters&)
{
    s_FactoryText = text;
    s_FactoryKind = kGpuProgramFactoryMetal;
    return new FakeProgram();
}

std::string s_ProgramLog;
std::string s_ProgramConsole;

// Appends rather than assigns, so a later message cannot wipe out the one a test looks for.
void CaptureProgramLog(const std::string& message, const std::string&, int)
{
    s_ProgramLog += message;
}

int CaptureProgramConsole(int, const char* format, va_list args)
{
    char line[1024];
    // Output is cut to 1023 characters plus the terminator, so an expected console text has to lie
    // within that length of its message.
    std::vsnprintf(line, sizeof(line), format, args);
    s_ProgramConsole += line;
    return 0;
}

struct KindRow
{
    const char* text;
    int renderer;
    bool skip;
    int factory;             // -1: no program
    const char* handedText;  // what the factory got
};

// Registers both fakes before each row and clears what they noted, because the variables outlive a
// single test. Passing nullptr in TearDown takes the fakes out again, so later tests do not reach
// them.
class GpuProgramKindTest : public ::testing::TestWithParam<KindRow>
{
protected:
    void SetUp() override
    {
        RegisterGpuProgramFactory(kGpuProgramFactoryGLSL, &MakeGLSL);
        RegisterGpuProgramFactory(kGpuProgramFactoryMetal, &MakeMetal);
        s_FactoryKind = -1;
        s_FactoryText.clear();
    }
    void TearDown() override
    {
        RegisterGpuProgramFactory(kGpuProgramFactoryGLSL, nullptr);
        RegisterGpuProgramFactory(kGpuProgramFactoryMetal, nullptr);
    }
};

TEST_P(GpuProgramKindTest, SkipsAndCreatesByTagAndRenderer)
{
    const KindRow& row = GetParam();
    // Skipping and creating are checked separately because they can differ: renderer 4 does not
    // skip the text, yet no program comes out of it.
    EXPECT_EQ(ShouldSkipGpuProgram(row.text, row.renderer), row.skip);
    GpuProgramParameters params;
    GpuProgram* program = CreateGpuProgramForRenderer(row.text, params, row.renderer);
    // One field covers two results: a factory of -1 expects a null program and also that
    // s_FactoryKind was left untouched.
    EXPECT_EQ(program != nullptr, row.factory >= 0);
    EXPECT_EQ(s_FactoryKind, row.factory);
    if (row.handedText)
    {
        EXPECT_EQ(s_FactoryText, row.handedText);
    }
    // Rows that expect no program pass null here, which delete accepts.
    delete program;
}

// The same tag passes or fails depending on the renderer: "!!GLES3 void" is skipped on 8 but
// accepted on 11, and "!!GLES void" the other way round. An accepted GLES text reaches the factory
// without its tag but with the space after it, as " void", while a Metal text arrives whole,
// prefix included.
INSTANTIATE_TEST_SUITE_P(
    Tags, GpuProgramKindTest,
    ::testing::Values(KindRow{"!!GLES3 void", 8, true, -1, nullptr}, KindRow{"!!GLES void", 11, true, -1, nullptr},
                      KindRow{"!!GLES3 void", 11, false, kGpuProgramFactoryGLSL, " void"},
                      KindRow{"!!GLES void", 8, false, kGpuProgramFactoryGLSL, " void"},
                      KindRow{"!!GLSL void", 11, true, -1, nullptr}, KindRow{"vs_3_0 x", 8, true, -1, nullptr},
                      KindRow{"!!ARBfp1.0", 8, true, -1, nullptr},
                      KindRow{"metal_fs x", 16, false, kGpuProgramFactoryMetal, "metal_fs x"},
                      KindRow{"metal_vs x", 11, true, -1, nullptr},
                      // no real device: nothing is skipped, and nothing is made
                      KindRow{"!!GLES3 void", 4, false, -1, nullptr}));

// Both expectations are searched for as substrings, so a prefix or further output around them does
// not fail a row.
struct MessageRow
{
    const char* text;
    const char* log;
    const char* console;
};

class GpuProgramMessageTest : public ::testing::TestWithParam<MessageRow>
{
protected:
    void SetUp() override
    {
        s_ProgramLog.clear();
        s_ProgramConsole.clear();
        SetLogCallback(CaptureProgramLog, true);
        SetPrintConsoleHook(CaptureProgramConsole);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, true);
        SetPrintConsoleHook(nullptr);
    }
};

// A text that cannot be used must give a null program as well as a message; renderer 11 is used
// for each row.
TEST_P(GpuProgramMessageTest, BadTextsSayWhy)
{
    const MessageRow& row = GetParam();
    GpuProgramParameters params;
    EXPECT_EQ(CreateGpuProgramForRenderer(row.text, params, 11), nullptr);
    EXPECT_NE(s_ProgramLog.find(row.log), std::string::npos) << s_ProgramLog;
    EXPECT_NE(s_ProgramConsole.find(row.console), std::string::npos) << s_ProgramConsole;
}

// The last row pins how the message quotes its input: of "vs_9_9 text" only the first ten
// characters, "vs_9_9 tex", appear between the quotes.
INSTANTIATE_TEST_SUITE_P(
    Texts, GpuProgramMessageTest,
    ::testing::Values(MessageRow{"!!error", "", "Shader had programs with errors, disabling subshader\n"},
                      MessageRow{"", "GpuProgram creation error: empty shader string", ""},
                      MessageRow{"vs_9_9 text",
                                 "Failed to create a shader variant (starts with 'vs_9_9 tex'). You probably have "
                                 "precompiled shader asset from an old Orvex version.",
                                 ""}));

// ---- define blocks ----

struct BlockRow
{
    const char* source;
    const char* result;
    const char* remainder;
};

class ExtractDefineBlockTest : public ::testing::TestWithParam<BlockRow>
{
};

TEST_P(ExtractDefineBlockTest, SplitsBlocksFromTheRest)
{
    const BlockRow& row = GetParam();
    // Starting from "stale" proves that both strings are replaced, not appended to, even when no
    // block is found.
    std::string result = "stale", remainder = "stale";
    ExtractDefineBlock(result, "VERTEX", row.source, &remainder);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(remainder, row.remainder);
    // The remainder is optional: with nullptr the extracted text has to be the same as before.
    std::string alone;
    ExtractDefineBlock(alone, "VERTEX", row.source, nullptr);
    EXPECT_EQ(alone, row.result);
}

// In the first row the newline before the closing #endif stays in the result, while the one after
// it is the skipped character, so the outside text joins up as "A\nB". Text from several blocks is
// concatenated: the two blocks in the "pre" row hold one newline each and give "\n\n".
INSTANTIATE_TEST_SUITE_P(
    Sources, ExtractDefineBlockTest,
    ::testing::Values(
        // a nested conditional comes whole
        BlockRow{"A\n#ifdef VERTEX\nv1\n#if X\nx\n#endif\nv2\n#endif\nB", "\nv1\n#if X\nx\n#endif\nv2\n", "A\nB"},
        // VERTEXDATA is no VERTEX block
        BlockRow{"#ifdef VERTEXDATA\nq\n#endif\n", "", "#ifdef VERTEXDATA\nq\n#endif\n"},
        // the one character after #endif is skipped
        BlockRow{"S#ifdef VERTEX v #endif!T", " v ", "ST"},
        // blocks with nothing inside leave the outside text once
        BlockRow{"pre\n#ifdef VERTEX\n#endif\nmid\n#ifdef VERTEX\n#endif\npost", "\n\n", "pre\nmid\npost"},
        // an open block ends the extraction
        BlockRow{"a\n#ifdef VERTEX\nv\n", "", "a\n#ifdef VERTEX\nv\n"},
        BlockRow{"no blocks", "", "no blocks"}));

TEST(IsArrayUniformNameTest, TrailingZeroIndexOrSizeMakesAnArray)
{
    bool isArray = false;
    EXPECT_TRUE(IsArrayUniformName("foo[0]", 6, 1, isArray));
    EXPECT_TRUE(isArray);
    // An index with no name in front of it is rejected. The flag is still true from the call
    // above, so this also shows that a rejecting call resets it.
    EXPECT_FALSE(IsArrayUniformName("[0]", 3, 1, isArray));
    EXPECT_FALSE(isArray);
    // The return value and the flag answer different questions: size 2 alone makes the call return
    // true, but without a trailing "[0]" the flag is false.
    EXPECT_TRUE(IsArrayUniformName("foo", 3, 2, isArray));
    EXPECT_FALSE(isArray);
}

// ---- parameters ----

// A property layer over maps: each name has a source kind and sixteen floats.
struct FakeValue
{
    // Returned through the hooks' source argument; it decides whether a patch entry is recorded.
    int32_t source;
    std::array<float, 16> data;
};
std::map<int32_t, FakeValue> s_Values;
intptr_t s_BufferHandle = 0x1234;
int s_EnvStandIn = 0;

// Writes *source on both paths, so a caller gets kPropertySourceDefault together with the null
// result for an absent name.
const FakeValue* FindFake(int32_t nameID, int32_t* source)
{
    auto it = s_Values.find(nameID);
    if (it == s_Values.end())
    {
        *source = kPropertySourceDefault;
        return nullptr;
    }
    *source = it->second.source;
    return &it->second;
}

// Sixteen zeros, enough for a matrix, so the float, vector and matrix fakes can return a readable
// pointer for an absent name.
const float kFakeZero[16] = {};

// Serves as both the float and the vector hook. The pointer leads into the map entry itself, so it
// is valid only until that entry is erased.
const float* FakeVector(PropertyBlockPtr, PropertySheetPtr, int32_t nameID, int32_t* source)
{
    const FakeValue* value = FindFake(nameID, source);
    return value ? value->data.data() : kFakeZero;
}

// The cast relies on Matrix4x4f being laid out as sixteen consecutive floats.
const Matrix4x4f* FakeMatrix(PropertyBlockPtr, PropertySheetPtr, int32_t nameID, int32_t* source)
{
    const FakeValue* value = FindFake(nameID, source);
    return reinterpret_cast<const Matrix4x4f*>(value ? value->data.data() : kFakeZero);
}

// Unlike the numeric fakes, this one returns null for an absent name, which is how the
// missing-texture case is produced. The address returned otherwise is only a non-null marker:
// FakeBinding ignores its first argument, and nothing here reads a TexEnv through it.
const ShaderLab::TexEnv* FakeTexEnv(PropertyBlockPtr, PropertySheetPtr, int32_t nameID, int32_t* source)
{
    const FakeValue* value = FindFake(nameID, source);
    return value ? reinterpret_cast<const ShaderLab::TexEnv*>(&s_EnvStandIn) : nullptr;
}

void FakeBinding(const ShaderLab::TexEnv&, TexEnvBindingData* out)
{
    out->textureID = 77;
    out->mipBias = 0.5f;
    out->dimension = kTexDim2D;
}

// The lookup is made only for its source. The handle is returned even for an absent name, so a
// default source still comes with a known value.
const intptr_t* FakeBuffer(PropertyBlockPtr, PropertySheetPtr, int32_t nameID, int32_t* source)
{
    FindFake(nameID, source);
    return &s_BufferHandle;
}

class GpuProgramParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GfxDeviceEngineHooks hooks;
        hooks.GetFloatValueProp = &FakeVector;
        hooks.GetVectorValueProp = &FakeVector;
        hooks.GetMatrixValueProp = &FakeMatrix;
        hooks.GetTexEnvValueProp = &FakeTexEnv;
        hooks.GetTexEnvBinding = &FakeBinding;
        hooks.GetBufferValueProp = &FakeBuffer;
        SetGfxDeviceEngineHooks(&hooks);
        s_Values.clear();
    }
    void TearDown() override { SetGfxDeviceEngineHooks(nullptr); }

    // Stores a rising sequence so that a misplaced component shows up: a first value of 10 gives
    // 10, 11, 12, 13 and so on up to 25.
    static void Set(const char* name, int32_t source, float first)
    {
        FakeValue value{source, {}};
        for (int i = 0; i < 16; ++i)
            value.data[size_t(i)] = first + float(i);
        s_Values[ID(name)] = value;
    }

    // Copies the bytes out, so reading a T at some offset of a byte buffer breaks no alignment or
    // aliasing rule.
    template <class T>
    static T At(const uint8_t* buffer, size_t offset)
    {
        T value;
        std::memcpy(&value, buffer + offset, sizeof(T));
        return value;
    }
};

TEST_F(GpuProgramParametersTest, ValuesLieAtTheirOffsetsAndSourcesDecidePatches)
{
    GpuProgramParameters params;
    GpuProgramUsedProperties used;
    params.AddVectorParam(0, kShaderParamFloat, 1, "_PFloat", -1, &used);
    params.AddVectorParam(1, kShaderParamFloat, 4, "_PVector", -1, &used);
    params.AddMatrixParam(2, kShaderParamFloat, "_PMatrix", 4, 4, -1, &used);
    params.AddTextureParam(0, -1, "_PTexture", kTexDim2D, &used);
    params.AddBufferParam(0, "_PBuffer", &used);
    // The float has bytes 0 to 15 and the vector 16 to 31. An int32 of 16 lies at 32, followed by
    // 64 bytes of matrix from 36 to 99. Texture data starts at 100, and the 8-byte handle at 112
    // ends the block at 120.
    EXPECT_EQ(params.GetValuesSize(), 120);
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kChanged);
    EXPECT_EQ(used.names.size(), 5u);
    EXPECT_EQ(used.valueBytes, 120);

    Set("_PFloat", kPropertySourceBlock, 1.0f);
    Set("_PVector", kPropertySourceSheet, 10.0f);
    Set("_PMatrix", kPropertySourceBuiltin, 100.0f);
    Set("_PTexture", kPropertySourceSheet, 0.0f);
    // _PBuffer is not found: a default, still patchable

    // the ids are sequential, so the names sort in the order they were added
    uint8_t buffer[160] = {};
    PatchTable patches;
    bool missing = false;
    // Returns the end of what was written, which has to agree with GetValuesSize. The call also
    // takes the parameters from kChanged to kFinalized without a separate MakeReady.
    uint8_t* end = params.PrepareValues(nullptr, nullptr, buffer, buffer, &patches, &missing);
    EXPECT_EQ(end - buffer, 120);
    EXPECT_EQ(params.GetState(), GpuProgramParameters::kFinalized);
    EXPECT_FALSE(missing);

    EXPECT_EQ(At<float>(buffer, 0), 1.0f);
    // The stored sequence has 2.0 as its second float, so a zero here shows that a one-component
    // parameter copies just its first value.
    EXPECT_EQ(At<float>(buffer, 4), 0.0f);
    EXPECT_EQ(At<float>(buffer, 16), 10.0f);
    EXPECT_EQ(At<float>(buffer, 28), 13.0f);
    EXPECT_EQ(At<int32_t>(buffer, 32), 16);
    EXPECT_EQ(At<float>(buffer, 36), 100.0f);
    // The last matrix element: (96 - 36) / 4 is 15, and 100 + 15 gives 115.
    EXPECT_EQ(At<float>(buffer, 96), 115.0f);
    EXPECT_EQ(At<uint32_t>(buffer, 100), 77u);
    EXPECT_EQ(At<float>(buffer, 104), 0.5f);
    EXPECT_EQ(At<intptr_t>(buffer, 112), s_BufferHandle);

    // the block's float gets no entry; sheet, built-in and default values do
    EXPECT_TRUE(patches.floats.empty());
    ASSERT_EQ(patches.vectors.size(), 1u);
    EXPECT_EQ(patches.vectors[0].offset, 16u);
    ASSERT_EQ(patches.matrices.size(), 1u);
    EXPECT_EQ(patches.matrices[0].offset, 36u);
    ASSERT_EQ(patches.texEnvs.size(), 1u);
    EXPECT_EQ(patches.texEnvs[0].offset, 100u);
    ASSERT_EQ(patches.buffers.size(), 1u);
    EXPECT_EQ(patches.buffers[0].source, nullptr);
    EXPECT_EQ(patches.buffers[0].offset, 112u);

    // With the entry gone, FakeTexEnv returns null and the missing flag turns true. This call
    // passes no patch table, so recording is optional.
    s_Values.erase(ID("_PTexture"));
    params.PrepareValues(nullptr, nullptr, buffer, buffer, nullptr, &missing);
    EXPECT_TRUE(missing);
}

// Per-object matrices are kept out of the ordinary parameters: they land in fixed slots, 0 for
// glstate_matrix_mvp and 2 for _Object2World, leaving the block's list empty and the value size at
// 0.
TEST_F(GpuProgramParametersTest, PerObjectMatrixInABlockGoesToTheBindingsWithTheBlockWord)
{
    GpuProgramParameters params;
    const int32_t block = ID("_PBlockX");
    params.AddConstantBuffer(block, 64, 0);
    params.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, 0, nullptr);
    params.AddMatrixParam(7, kShaderParamFloat, "_Object2World", 4, 4, -1, nullptr);
    const BuiltinObjectMatrixSlot* slots = params.GetObjectMatrixBindings();
    EXPECT_EQ(slots[0].index, 0);
    // The word packs the block's name index with its size of 64 shifted up by 16 bits. A matrix
    // outside any block has the word 0, and an unused slot has index -1.
    EXPECT_EQ(uint32_t(slots[0].constantBufferWord), uint32_t(block) | (64u << 16));
    EXPECT_EQ(slots[2].index, 7);
    EXPECT_EQ(slots[2].constantBufferWord, 0);
    EXPECT_EQ(slots[1].index, -1);
    EXPECT_TRUE(params.GetConstantBuffers()[0].params.empty());
    EXPECT_EQ(params.GetValuesSize(), 0);
}

TEST_F(GpuProgramParametersTest, FindsByNameAcrossBlocksAfterFinalizing)
{
    GpuProgramParameters params;
    params.AddConstantBuffer(ID("_PBlockY"), 32, 0);
    params.AddVectorParam(16, kShaderParamFloat, 4, "_PInBlock", 0, nullptr);
    params.AddVectorParam(3, kShaderParamInt, 2, "_PTop", -1, nullptr);
    params.MakeReady();
    // Starts at a value that is no valid answer, so the -1 expected for a parameter outside any
    // block must have been written by FindParam.
    int32_t constantBuffer = 99;
    const GpuProgramValueParam* top = params.FindParam(ID("_PTop"), &constantBuffer);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->index, 3);
    EXPECT_EQ(constantBuffer, -1);
    const GpuProgramValueParam* inBlock = params.FindParam(ID("_PInBlock"), &constantBuffer);
    ASSERT_NE(inBlock, nullptr);
    EXPECT_EQ(inBlock->index, 16);
    EXPECT_EQ(constantBuffer, 0);
    EXPECT_EQ(params.FindParam(ID("_PNotThere"), &constantBuffer), nullptr);

    // Added after MakeReady and still found without calling it again. The lookup matches name and
    // dimension together, so the 2D request for this cube texture fails.
    params.AddTextureParam(2, -1, "_PTex", kTexDimCUBE, nullptr);
    EXPECT_NE(params.FindTextureParam(ID("_PTex"), kTexDimCUBE), nullptr);
    EXPECT_EQ(params.FindTextureParam(ID("_PTex"), kTexDim2D), nullptr);
}

TEST(PatchRecordingTest, OnlySheetBuiltinAndDefaultSourcesArePatched)
{
    PatchTable table;
    const float value[4] = {1, 2, 3, 4};
    // Each source writes its own offset, 0, 4, 8, 12 or 16, so an entry tells which source made
    // it. A first entry at 4 means source 0 was left out.
    for (int32_t source = 0; source <= 4; ++source)
        RecordFloatValue(table, 5, source, value, uint32_t(source) * 4);
    ASSERT_EQ(table.floats.size(), 3u);
    EXPECT_EQ(table.floats[0].offset, 4u);
    EXPECT_EQ(table.floats[2].source, nullptr); // not found: fetched again, from nowhere

    table.Clear();
    const int32_t components[4] = {1, 2, 3, 4};
    // With a component list the vector is recorded as separate floats instead of one vector entry:
    // four of them from offset 32, the last at 32 + 3 * 4 = 44.
    RecordVectorValue(table, -1, kPropertySourceSheet, value, 32, components);
    ASSERT_EQ(table.floats.size(), 4u);
    EXPECT_EQ(table.floats[3].offset, 44u);
    EXPECT_TRUE(table.vectors.empty());
}
} // namespace
