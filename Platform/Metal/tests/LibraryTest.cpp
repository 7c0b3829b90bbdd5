// Libraries from shading-language text: shape checks, entries, and what the validation list reads
// of the declarations.

#include "Platform/Metal/tests/MetalFixture.h"

#include <string>

namespace
{
using MetalTest::MetalFixture;

std::string WithHeader(const std::string& body)
{
    return "#include <metal_stdlib>\nusing namespace metal;\n" + body;
}

// The source sets traps for the parser: helper has no stage qualifier and commented sits in a
// comment, so neither may become an entry. Attribute and texture indices are declared out of
// order, 3 before 0 and 1 before 0, and are expected back sorted.
TEST_F(MetalFixture, EntriesAreTheVertexAndFragmentFunctions)
{
    const char* source = R"(#include <metal_stdlib>
using namespace metal;
struct In { float4 p [[attribute(3)]]; float2 uv [[attribute(0)]]; };
struct Out { float4 p [[position]]; };
float4 helper(float4 v) { return v; }
vertex Out first(In i [[stage_in]], constant float4& extra [[buffer(2)]]) { Out o; o.p = helper(i.p); return o; }
fragment half4 second(Out i [[stage_in]], texturecube<float> cube [[texture(1)]], sampler s [[sampler(3)]],
                      texture2d<float> flat [[texture(0)]]) { return half4(1.0); }
// vertex Out commented(In i [[stage_in]]) {}
)";
    Metal::Error* error = nullptr;
    Metal::Library* shader = Metal::NewLibraryWithSource(device, source, &error);
    ASSERT_NE(shader, nullptr) << Metal::GetLocalizedFailureReason(error);
    EXPECT_EQ(error, nullptr);
    ASSERT_EQ(Metal::GetFunctionCount(shader), 2);
    EXPECT_STREQ(Metal::GetFunctionName(shader, 0), "first");
    EXPECT_STREQ(Metal::GetFunctionName(shader, 1), "second");
    EXPECT_STREQ(Metal::GetSource(shader), source);
    // Looking up a name that is not an entry gives null, even where the text does define a
    // function of that name.
    EXPECT_EQ(Metal::NewFunction(shader, "helper"), nullptr);
    EXPECT_EQ(Metal::NewFunction(shader, "commented"), nullptr);

    Metal::Function* first = Metal::NewFunction(shader, "first");
    Metal::Function* second = Metal::NewFunction(shader, "second");
    EXPECT_EQ(Metal::GetFunctionType(first), Metal::FunctionType::Vertex);
    EXPECT_EQ(Metal::GetFunctionType(second), Metal::FunctionType::Fragment);
    const Metal::FunctionInfo* vertex = Metal::GetFunctionInfo(first);
    EXPECT_EQ(vertex->attributes, (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(vertex->buffers, (std::vector<uint32_t>{2}));
    // The one constant argument is a plain float4 at index 2, not a struct: its index is listed,
    // but no block size is reported.
    EXPECT_EQ(vertex->constantBlockSize, 0u);
    const Metal::FunctionInfo* fragment = Metal::GetFunctionInfo(second);
    // The fragment's stage input has a position member but no attribute index, so there is nothing
    // to list.
    EXPECT_TRUE(fragment->attributes.empty());
    EXPECT_EQ(fragment->textures, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(fragment->samplers, (std::vector<uint32_t>{3}));
    Metal::Release(first);
    Metal::Release(second);
    Metal::Release(shader);
}

// One layout to measure: the declarations placed inside struct Block, and the size in bytes
// expected for the whole struct, tail padding included.
struct BlockCase
{
    // Not owned: the text must stay alive until the test has run.
    const char* members;
    size_t size;
};

class ConstantBlockSizeTest : public MetalFixture, public ::testing::WithParamInterface<BlockCase>
{
};

// Wraps the members in struct Block, binds it at buffer 0 of a small vertex function, and reads
// the size and type name back from the function's info.
TEST_P(ConstantBlockSizeTest, FollowsTheLanguagesSizesAndAlignments)
{
    // The explicit std::string makes the first + a string concatenation; two literals or char
    // pointers cannot be added.
    const std::string source = WithHeader(std::string("struct Block\n{\n") + GetParam().members +
                                          "};\nvertex float4 main0(constant Block& b [[buffer(0)]]) { return "
                                          "float4(0.0); }\n");
    Metal::Library* shader = Metal::NewLibraryWithSource(device, source.c_str(), nullptr);
    ASSERT_NE(shader, nullptr);
    Metal::Function* function = Metal::NewFunction(shader, "main0");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(Metal::GetFunctionInfo(function)->constantBlockSize, GetParam().size) << GetParam().members;
    EXPECT_EQ(Metal::GetFunctionInfo(function)->constantBlockType, "Block");
    Metal::Release(function);
    Metal::Release(shader);
}

// Three 64-byte matrices and 45 vectors of 16 bytes: 192 + 720 = 912, the size expected below. The
// tabs between type and name also make the parser cope with whitespace other than blanks.
std::string FixedFunctionVertexMembers()
{
    std::string members = "\tfloat4x4\tmvp;\n\tfloat4x4\tmv;\n\tfloat4x4\tnormalMatrix;\n";
    for (int i = 0; i < 45; ++i)
        members += "\tfloat4\tv" + std::to_string(i) + ";\n";
    return members;
}

// Kept at namespace scope because its BlockCase stores just the c_str() pointer, which would
// dangle if the string were a temporary.
const std::string kFixedFunctionVertexMembers = FixedFunctionVertexMembers();

// Sizes are rounded up to the largest member alignment. In "float a; float3 b;" b is aligned to 16
// and takes 16 bytes, giving 32. "float4x4 m; float f;" is 68, rounded to 80. "float3 a[2]; float
// b;" is 36, rounded to 48. A packed_float3 takes 12 bytes with no padding, so q fits at 12 and
// the total is 16. "half h; short s; bool b;" is 5, rounded to 6.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ConstantBlockSizeTest,
    ::testing::Values(BlockCase{kFixedFunctionVertexMembers.c_str(), 912},
                      BlockCase{"float4 c0; float4 c1; float4 c2; float4 c3; float4 alphaRef;", 80},
                      BlockCase{"float a; float3 b;", 32}, BlockCase{"float4x4 m; float f;", 80},
                      BlockCase{"half2 h; float x;", 8}, BlockCase{"float3 a[2]; float b;", 48},
                      BlockCase{"packed_float3 p; float q;", 16}, BlockCase{"float3x3 m;", 48},
                      BlockCase{"half h; short s; bool b;", 6}, BlockCase{"int2 i; float4 f;", 32}));

// A whole source text with its expected outcome. The reason is compared in full, line number
// included.
struct ShapeCase
{
    // Becomes the end of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    const char* source;
    const char* reason; // null: the text is accepted
};

class LibraryShapeTest : public MetalFixture, public ::testing::WithParamInterface<ShapeCase>
{
};

// Accepted texts must give a library and leave the error null; rejected ones give no library and
// an error whose description is fixed while the reason varies with the fault.
TEST_P(LibraryShapeTest, RejectsBadShapesWithADescriptionAndAReason)
{
    const ShapeCase& c = GetParam();
    Metal::Error* error = nullptr;
    Metal::Library* shader = Metal::NewLibraryWithSource(device, c.source, &error);
    if (c.reason == nullptr)
    {
        EXPECT_NE(shader, nullptr) << Metal::GetLocalizedFailureReason(error);
        EXPECT_EQ(error, nullptr);
    }
    else
    {
        EXPECT_EQ(shader, nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(Metal::GetLocalizedDescription(error), "Compilation failed");
        EXPECT_STREQ(Metal::GetLocalizedFailureReason(error), c.reason);
    }
    // When the checks hold, one of these two is null; releasing null does nothing, so both
    // branches share the cleanup.
    Metal::Release(shader);
    Metal::Release(error);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LibraryShapeTest,
    ::testing::Values(
        ShapeCase{"Balanced", "#include <metal_stdlib>\nvertex float4 v() { return float4(0.0); }\n", nullptr},
        ShapeCase{"BracketsInCommentsAndStrings",
                  "#include <metal_stdlib>\n// ( [ {\n/* } ] ) */\nconstant char t[] = \"(}\";\n", nullptr},
        ShapeCase{"ErrorLineInACommentIsNoError", "#include <metal_stdlib>\n// #error not this\n", nullptr},
        ShapeCase{"NoStandardLibrary", "vertex float4 v() { return float4(0.0); }\n",
                  "line 1: error: the source does not include <metal_stdlib>"},
        ShapeCase{"OtherInclude", "#include <metal_math>\n",
                  "line 1: error: the source does not include <metal_stdlib>"},
        ShapeCase{"ErrorLine", "#include <metal_stdlib>\nusing namespace metal;\n  #  error unsupported stage\n",
                  "line 3: error: unsupported stage"},
        ShapeCase{"UnbalancedClose", "#include <metal_stdlib>\nvoid f()\n{\n}}\n", "line 4: error: unbalanced '}'"},
        ShapeCase{"MismatchedClose", "#include <metal_stdlib>\nvoid f(]\n", "line 2: error: unbalanced ']'"},
        ShapeCase{"NeverClosed", "#include <metal_stdlib>\nvoid f()\n{\n  g(\n}\n", "line 5: error: unbalanced '}'"},
        ShapeCase{"NeverClosedAtTheEnd", "#include <metal_stdlib>\nstruct S\n{\n", "line 3: error: '{' is never closed"}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Callers may pass no error pointer: the null result is then the sole sign of failure. The second
// call also passes a null source, which must be refused like a bad text.
TEST_F(MetalFixture, NoErrorOutParameterIsNeeded)
{
    EXPECT_EQ(Metal::NewLibraryWithSource(device, "#error x\n", nullptr), nullptr);
    EXPECT_EQ(Metal::NewLibraryWithSource(device, nullptr, nullptr), nullptr);
}
} // namespace
