// The canvas batch builder: depths from overlaps and the batches they allow (one table over
// instruction lists), the split into meshes of at most 65535 vertices and the refusal of a larger
// batch, and the tint (canvas alpha, linear colour space, a group alpha above 1).

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"
#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/TextAndCanvas/CanvasBatching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using CanvasTest::CanvasWorld;

namespace
{
// Quads whose positions do not matter to the builder's grouping (the rect is set directly). One
// array that never moves: instructions keep pointers into it.
constexpr size_t kMostTestVertices = 70000;
// Each call writes the alpha of the first min(vertexCount, 4) vertices, with the default 255 too.
// As the array is shared, the change shows in every instruction that already points into it, and
// it stays until the next call.
const std::vector<UIVertex>& WhiteQuads(size_t vertexCount, uint8_t alpha = 255)
{
    static std::vector<UIVertex> s_Vertices = []
    {
        std::vector<UIVertex> vertices(kMostTestVertices);
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            UIVertex& v = vertices[i];
            v = UIVertex{};
            // Four vertices in a row walk round a 10 x 10 square: i = 0 gives (0, 0), 1 gives (0,
            // 10), 2 gives (10, 10), 3 gives (10, 0), and 4 starts again at (0, 0). All quads lie
            // on top of each other.
            v.position = Vector3f(float((i / 2) % 2) * 10.0f, float(((i + 1) / 2) % 2) * 10.0f, 0.0f);
            v.normal = Vector3f(0.0f, 0.0f, -1.0f);
            v.color = ColorRGBA32(255, 255, 255, 255);
            v.tangent[0] = 1.0f;
            v.tangent[3] = -1.0f;
        }
        return vertices;
    }();
    EXPECT_LE(vertexCount, kMostTestVertices);
    // Only the colour tests change the alpha, of the first few vertices, and put it back.
    for (size_t i = 0; i < std::min(vertexCount, size_t(4)); ++i)
        s_Vertices[i].color.a = alpha;
    return s_Vertices;
}

// The rectangle is set apart from the vertices, which stay within 0 to 10 whatever x and y are.
// Zero vertices go with a null pointer. The WhiteQuads call also puts the shared alpha back to
// 255, so a caller that wants another alpha has to ask for it after this.
UIInstruction Element(float x, float y, float w, float h, int32_t material, size_t vertices = 4,
                      int32_t texture = 0)
{
    UIInstruction instruction;
    instruction.rect = Rectf(x, y, w, h);
    instruction.material = material;
    instruction.texture = texture;
    instruction.vertices = vertices != 0 ? WhiteQuads(vertices).data() : nullptr;
    instruction.vertexCount = vertices;
    return instruction;
}

// Stands for a nested canvas. The flag alone makes it count as drawn, though it brings no vertices
// and sets no material.
UIInstruction Placeholder(float x, float y, float w, float h)
{
    UIInstruction instruction;
    instruction.rect = Rectf(x, y, w, h);
    instruction.nested = 1;
    return instruction;
}

// Numbers the elements by their place in the list, which is the order a later element is drawn
// over an earlier one. Tests that build their instructions singly set the index by hand.
std::vector<UIInstruction> WithSortIndices(std::vector<UIInstruction> list)
{
    for (size_t i = 0; i < list.size(); ++i)
        list[i].sortIndex = int32_t(i);
    return list;
}

struct ExpectedSubMesh
{
    int32_t material;
    uint8_t nested;
    // Six per quad of four vertices, so 12 means two quads in one batch; 0 for a placeholder.
    uint32_t indexCount;
};

struct BatchingCase
{
    const char* name;
    std::vector<UIInstruction> instructions;
    // One per instruction in list order, not in the sorted order of the sub-meshes; -1 for one
    // that is not drawn.
    std::vector<int32_t> depths;
    std::vector<ExpectedSubMesh> subMeshes; // of mesh 0, in order
};

// An element takes the highest depth among the earlier drawn ones it overlaps, plus 1 where the
// material or texture differs. Sub-meshes then follow depth first and material second. In the
// first case the third element overlaps only the first, of its own material, so all depths are 0;
// material 10 sorts ahead and the two elements of 20 share a batch of 12 indices.
std::vector<BatchingCase> BatchingCases()
{
    return {
        {"SameMaterialOverlapsShareDepthAndBatchPastAnOtherMaterialBetween",
         {Element(0, 0, 10, 10, 20), Element(100, 100, 10, 10, 10), Element(5, 5, 10, 10, 20)},
         {0, 0, 0},
         {{10, 0, 6}, {20, 0, 12}}},
        {"AnOverlapOfAnotherMaterialDrawsAfterThoughItsMaterialSortsFirst",
         {Element(0, 0, 10, 10, 20), Element(5, 5, 10, 10, 10)},
         {0, 1},
         {{20, 0, 6}, {10, 0, 6}}},
        {"TouchingEdgesOverlap",
         {Element(0, 0, 10, 10, 20), Element(10, 0, 10, 10, 10), Element(0, 10, 10, 10, 10)},
         {0, 1, 1},
         {{20, 0, 6}, {10, 0, 12}}},
        {"ApartByAHairDoesNotOverlap",
         {Element(0, 0, 10, 10, 20), Element(10.01f, 0, 10, 10, 10)},
         {0, 0},
         {{10, 0, 6}, {20, 0, 6}}},
        {"ZeroVerticesOrNoMaterialGiveNoSubMesh",
         {Element(0, 0, 10, 10, 20, 0), Element(0, 0, 10, 10, 0), Element(0, 0, 10, 10, 30)},
         {-1, -1, 0},
         {{30, 0, 6}}},
        {"ATextureSplitsABatchOfOneMaterial",
         {Element(0, 0, 10, 10, 20, 4, 7), Element(50, 0, 10, 10, 20, 4, 8)},
         {0, 0},
         {{20, 0, 6}, {20, 0, 6}}},
        {"ANestedPlaceholderGetsItsOwnSubMeshWithNoIndices",
         {Element(0, 0, 10, 10, 20), Placeholder(0, 0, 10, 10), Element(0, 0, 10, 10, 20)},
         {0, 1, 2},
         {{20, 0, 6}, {0, 1, 0}, {20, 0, 6}}},
        {"ElementsOfALaterGroupSeeTheEarlierGroups",
         []
         {
             // Sixteen apart, then one of another material over the first of them.
             std::vector<UIInstruction> list;
             // 10 wide and 20 apart, so none overlap and all stay at depth 0 in one batch of 16 x
             // 6 = 96 indices. They fill one group of 16 exactly.
             for (int i = 0; i < 16; ++i)
                 list.push_back(Element(float(i) * 20.0f, 0, 10, 10, 20));
             // The seventeenth element opens the next group. It covers 2 to 6, inside the first
             // element's 0 to 10, so its depth of 1 can only come from looking into the earlier
             // group.
             list.push_back(Element(2, 2, 4, 4, 10));
             return list;
         }(),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         {{20, 0, 96}, {10, 0, 6}}},
    };
}

class CanvasBatchingTable : public ::testing::TestWithParam<BatchingCase>
{
};

TEST_P(CanvasBatchingTable, DepthsAndSubMeshes)
{
    CanvasWorld world;
    const BatchingCase& c = GetParam();
    const std::vector<UIInstruction> list = WithSortIndices(c.instructions);

    std::vector<UI::BatchingKey> keys(list.size());
    UI::ComputeBatchDepths(list.data(), list.size(), keys.data());
    std::vector<int32_t> depths;
    for (const UI::BatchingKey& key : keys)
        depths.push_back(key.depth);
    // Not fatal, so a wrong depth still lets the sub-mesh checks below run and show what it did to
    // the batches.
    EXPECT_EQ(depths, c.depths);

    UI::CanvasBatchMap map;
    UI::RebuildCanvasBatches(list.data(), list.size(), 1.0f, map);
    ASSERT_EQ(map.size(), 1u);
    const UI::BatchedMeshData& entry = map[0];
    ASSERT_NE(entry.mesh, nullptr);
    // The entry's lists and the mesh's sub-meshes are parallel: index i means the same batch in
    // both. Both counts are fatal checks because the loop indexes by them.
    ASSERT_EQ(entry.GetSubMeshCount(), c.subMeshes.size());
    ASSERT_EQ(size_t(entry.mesh->GetSubMeshCount()), c.subMeshes.size());
    for (size_t i = 0; i < c.subMeshes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.materials[i], c.subMeshes[i].material);
        EXPECT_EQ(entry.nested[i], c.subMeshes[i].nested);
        EXPECT_EQ(entry.mesh->GetSubMeshFull(uint32_t(i)).indexCount, c.subMeshes[i].indexCount);
        // No texture object behind the IDs: no property block.
        EXPECT_EQ(entry.propertyBlocks[i], nullptr);
    }
    UI::EmptyCanvasBatches(map);
}

// The case's name becomes part of the test's name, so names have to be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, CanvasBatchingTable, ::testing::ValuesIn(BatchingCases()),
                         [](const ::testing::TestParamInfo<BatchingCase>& info) { return info.param.name; });

TEST(CanvasBatchBuilder, QuadIndicesAndVertexRangesFollowTheSortedOrder)
{
    CanvasWorld world;
    // The second element sorts first (material 10): its quads take vertices 0 to 7.
    UIInstruction a = Element(0, 0, 10, 10, 20, 4);
    // Its rectangle starts at 100 and the other ends at 10, so they do not overlap. Both have
    // depth 0, which leaves the order to the material.
    UIInstruction b = Element(100, 0, 10, 10, 10, 8);
    a.sortIndex = 0;
    b.sortIndex = 1;
    a.matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    const std::vector<UIInstruction> list = {a, b};
    UI::CanvasBatchMap map;
    UI::RebuildCanvasBatches(list.data(), list.size(), 1.0f, map);
    Mesh& mesh = *map[0].mesh;
    ASSERT_EQ(mesh.GetVertexCount(), 12u);
    std::vector<uint32_t> first, second;
    ASSERT_TRUE(mesh.GetTriangles(first, 0));
    ASSERT_TRUE(mesh.GetTriangles(second, 1));
    // A quad starting at vertex v gives v, v+1, v+2, v+2, v+3, v. Eight vertices are two quads,
    // the second starting at 4.
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    // Indices count from the start of the mesh, not of the sub-mesh, so this quad begins at 8,
    // after the eight vertices sorted ahead of it.
    EXPECT_EQ(second, (std::vector<uint32_t>{8, 9, 10, 10, 11, 8}));
    EXPECT_EQ(mesh.GetSubMeshFull(1).firstVertex, 8u);
    EXPECT_EQ(mesh.GetSubMeshFull(1).vertexCount, 4u);
    // The translated element's vertices are in canvas space, and the bounds cover both.
    std::vector<Vector3f> positions(12);
    mesh.GetVerticesFloat3(positions.data());
    EXPECT_EQ(positions[8], Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(mesh.GetLocalAABB().GetMin(), Vector3f(0.0f, 0.0f, 0.0f));
    // The moved quad reaches (10 + 1, 10 + 2, 0 + 3), and the minimum comes from the unmoved one.
    // Bounds follow the vertices: the rectangle at x = 100 leaves no trace in them.
    EXPECT_EQ(mesh.GetLocalAABB().GetMax(), Vector3f(11.0f, 12.0f, 3.0f));
    UI::EmptyCanvasBatches(map);
}

TEST(CanvasBatchBuilder, SeventyThousandVerticesInBatchesOfTwentyThousandMakeTwoMeshes)
{
    CanvasWorld world;
    // The first three batches make 60000 vertices. The fourth would bring the mesh to 70000, past
    // 65535, so the split falls between batches and not inside one. Distinct materials keep the
    // four from merging.
    const std::vector<UIInstruction> list =
        WithSortIndices({Element(0, 0, 1, 1, 10, 20000), Element(10, 0, 1, 1, 11, 20000),
                         Element(20, 0, 1, 1, 12, 20000), Element(30, 0, 1, 1, 13, 10000)});
    UI::CanvasBatchMap map;
    UI::RebuildCanvasBatches(list.data(), list.size(), 1.0f, map);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].GetSubMeshCount(), 3u);
    EXPECT_EQ(map[0].mesh->GetVertexCount(), 60000u);
    EXPECT_EQ(map[1].GetSubMeshCount(), 1u);
    EXPECT_EQ(map[1].mesh->GetVertexCount(), 10000u);
    EXPECT_EQ(map[1].materials[0], 13);
    // The fourth batch starts its own mesh at vertex 0.
    EXPECT_EQ(map[1].mesh->GetSubMeshFull(0).firstVertex, 0u);
    // 10000 vertices are 2500 quads of 6 indices each.
    EXPECT_EQ(map[1].mesh->GetSubMeshFull(0).indexCount, 15000u);
    UI::EmptyCanvasBatches(map);
}

TEST(CanvasBatchBuilder, OneBatchOverTheLimitIsRefusedOnceAndTheOthersStillBuild)
{
    CanvasWorld world;
    FontTest::LogRecorder log;
    // The middle element alone is over the limit, so no split between batches can make it fit.
    const std::vector<UIInstruction> list = WithSortIndices(
        {Element(0, 0, 1, 1, 10, 4), Element(10, 0, 1, 1, 11, 70000), Element(20, 0, 1, 1, 12, 4)});
    UI::CanvasBatchMap map;
    UI::RebuildCanvasBatches(list.data(), list.size(), 1.0f, map);
    EXPECT_EQ(log.Count("Canvas element contains more than 65535 vertices. This is not supported"), 1);
    // The refused batch still takes an entry with its material, only with an empty mesh. The third
    // element goes into a new mesh after it instead of joining the first one's.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[0].mesh->GetVertexCount(), 4u);
    EXPECT_EQ(map[1].mesh->GetVertexCount(), 0u);
    EXPECT_EQ(map[1].mesh->GetIndexCount(), 0u);
    EXPECT_EQ(map[1].materials[0], 11);
    EXPECT_EQ(map[2].mesh->GetVertexCount(), 4u);
    EXPECT_EQ(map[2].materials[0], 12);
    UI::EmptyCanvasBatches(map);
}

TEST(CanvasBatchBuilder, ARebuildEmptiesEveryEntryAndMakesNewMeshes)
{
    CanvasWorld world;
    const std::vector<UIInstruction> list = WithSortIndices({Element(0, 0, 1, 1, 10, 4)});
    UI::CanvasBatchMap map;
    UI::RebuildCanvasBatches(list.data(), list.size(), 1.0f, map);
    // The ID is kept rather than the pointer, because the next build destroys this mesh and the
    // lookup by ID is how the test sees that it is gone.
    const int32_t firstMesh = map[0].mesh->GetInstanceID();
    // A count of 0 builds from no instructions at all, yet entry 0 remains, with no sub-meshes, so
    // a map that has been built is not left without entries.
    UI::RebuildCanvasBatches(list.data(), 0, 1.0f, map);
    EXPECT_EQ(FindObjectInMemory(firstMesh), nullptr);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].GetSubMeshCount(), 0u);
    UI::EmptyCanvasBatches(map);
}

// The colour written for one white-ish quad under a canvas alpha and an element colour.
ColorRGBA32 BuiltColour(float canvasAlpha, const ColorRGBAf& elementColour, float elementAlpha,
                        uint8_t vertexAlpha)
{
    UIInstruction instruction = Element(0, 0, 10, 10, 10, 4);
    // Has to come after Element, which has just reset the shared alpha to 255. The build below
    // reads the vertices through this pointer.
    instruction.vertices = WhiteQuads(4, vertexAlpha).data();
    instruction.color = elementColour;
    instruction.alpha = elementAlpha;
    UI::CanvasBatchMap map;
    UI::RebuildCanvasBatches(&instruction, 1, canvasAlpha, map);
    std::vector<ColorRGBA32> colours(4);
    map[0].mesh->GetColors32(colours.data());
    // The colours are already copied out into the local vector, so the mesh can go.
    UI::EmptyCanvasBatches(map);
    // Puts the shared vertices back to opaque for the tests that follow.
    WhiteQuads(4, 255);
    // One vertex speaks for the quad, since all four were given the same colour and alpha.
    return colours[0];
}

TEST(CanvasBatchColours, CanvasAlphaHalfMultipliesVertexAlphaBy128Over255)
{
    CanvasWorld world;
    const ColorRGBA32 c = BuiltColour(0.5f, ColorRGBAf(1, 1, 1, 1), 1.0f, 200);
    // 200 / 255 x 128 / 255 x 255 = 100.39.
    EXPECT_EQ(c.a, 100);
    EXPECT_EQ(c.r, 255);
}

TEST(CanvasBatchColours, ElementAlphaAndColourMultiplyIn)
{
    CanvasWorld world;
    const ColorRGBA32 c = BuiltColour(1.0f, ColorRGBAf(0.5f, 1.0f, 0.0f, 0.5f), 0.5f, 255);
    // 0.5 x 255 = 127.5, truncated. The element's own alpha and its colour's alpha both multiply
    // into the alpha byte checked below.
    EXPECT_EQ(c.r, 127);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 63); // 0.25 x 255 truncated
}

TEST(CanvasBatchColours, AGroupAlphaAboveOneGivesAnOpaqueByteNotAWrappedOne)
{
    CanvasWorld world;
    // The value is clamped before it becomes a byte: 1.5 x 255 = 382.5 would not fit. In between
    // it rounds, 127.5 to 128, unlike the tinted vertex bytes, which are truncated.
    EXPECT_EQ(UI::CanvasAlphaByte(1.5f), 255);
    EXPECT_EQ(UI::CanvasAlphaByte(-0.5f), 0);
    EXPECT_EQ(UI::CanvasAlphaByte(0.5f), 128);
    const ColorRGBA32 c = BuiltColour(1.5f, ColorRGBAf(1, 1, 1, 1), 1.0f, 255);
    EXPECT_EQ(c.a, 255);
}

TEST(CanvasBatchColours, LinearColourSpaceTintsGreyByAboutPoint214AndKeepsAlpha)
{
    CanvasWorld world;
    Object* settingsObject = CreateGameManagerFromCode(PlayerSettings::kClassID);
    ASSERT_NE(settingsObject, nullptr);
    // The settings manager is global to the program, so the one in place is remembered and put
    // back at the end for later tests.
    Object* previous = ManagerPtrByIndex(kManagerIndexPlayerSettings);
    SetManagerPtrByIndex(kManagerIndexPlayerSettings, settingsObject);
    static_cast<PlayerSettings*>(settingsObject)->m_ActiveColorSpace = 1;

    // Three ranges of the conversion: the sRGB curve for 0.5, the straight part near zero (divide
    // by 12.92) for 0.04, and a plain power of 2.2 above 1, where 2 gives about 4.59.
    EXPECT_NEAR(UI::CanvasGammaToLinear(0.5f), 0.214f, 0.001f);
    EXPECT_NEAR(UI::CanvasGammaToLinear(0.04f), 0.04f / 12.92f, 1e-6f);
    EXPECT_NEAR(UI::CanvasGammaToLinear(2.0f), std::pow(2.0f, 2.2f), 1e-4f);
    const ColorRGBA32 c = BuiltColour(1.0f, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 1.0f, 255);
    EXPECT_EQ(c.r, 54); // 0.214 x 255 = 54.6
    EXPECT_EQ(c.g, 54);
    EXPECT_EQ(c.b, 54);
    // Alpha does not go through the conversion: 0.5 x 255 = 127.5, truncated, where the same 0.5
    // in a colour channel gives 54.
    EXPECT_EQ(c.a, 127);

    // Put back before the object is destroyed, so the manager table at no time points to a
    // destroyed object.
    SetManagerPtrByIndex(kManagerIndexPlayerSettings, previous);
    DestroySingleObject(settingsObject);
}
} // namespace

namespace
{
// The groups of 16 only skip comparisons: on a scattered list the depths equal those of comparing
// every earlier drawn instruction.
TEST(CanvasBatchDepths, GroupRectanglesGiveTheDepthsOfComparingEveryPair)
{
    std::vector<UIInstruction> list;
    // A fixed seed makes the list repeatable, so an index that fails can be looked at again in the
    // next run. The unsigned arithmetic wraps by design.
    uint32_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after very few steps, which would show in the
        // small remainders taken below.
        return seed >> 8;
    };
    for (int i = 0; i < 300; ++i)
    {
        const float x = float(next() % 400), y = float(next() % 400);
        // Sides of 5 to 44 on a field of 400 give many overlaps and many gaps. Material 0 and a
        // vertex count of 0 both come up, so elements that are not drawn are mixed in.
        UIInstruction instruction = Element(x, y, float(5 + next() % 40), float(5 + next() % 40),
                                            int32_t(next() % 3), next() % 7 == 0 ? 0 : 4);
        // A few become placeholders, which count as drawn even when they have no vertices or no
        // material.
        instruction.nested = next() % 29 == 0 ? 1 : 0;
        list.push_back(instruction);
    }
    std::vector<UI::BatchingKey> keys(list.size());
    UI::ComputeBatchDepths(list.data(), list.size(), keys.data());
    for (size_t i = 0; i < list.size(); ++i)
    {
        const UIInstruction& instruction = list[i];
        const bool drawn =
            instruction.nested != 0 || (instruction.vertexCount != 0 && instruction.material != 0);
        int32_t depth = drawn ? 0 : -1;
        // Works from the builder's own depths for the earlier entries. That is sound because the
        // check below is fatal: on reaching i, every depth before it has been confirmed. Comparing
        // materials is enough, as no element here has a texture.
        for (size_t j = 0; drawn && j < i; ++j)
            if (keys[j].depth >= 0 && UI::CanvasRectsOverlap(list[j].rect, instruction.rect))
                depth = std::max(depth, keys[j].depth + (list[j].material != instruction.material ? 1 : 0));
        ASSERT_EQ(keys[i].depth, depth) << i;
    }
}
} // namespace
