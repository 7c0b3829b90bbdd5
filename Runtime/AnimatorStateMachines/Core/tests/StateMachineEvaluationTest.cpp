// The state machine's tests of one transition and one condition, and the blend trees' weights:
// exit-time windows across loops, condition modes by parameter kind, the 1D, triangle, gradient
// and direct kinds with their faults mended, the leaf lists a state's trees give, and a humanoid's
// feet pivot.

#include "Runtime/AnimatorStateMachines/Core/BlendTreeEvaluation.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerEvaluation.h"
#include "Runtime/AnimatorStateMachines/Core/StateMachineEvaluation.h"
#include "Runtime/AnimatorStateMachines/Core/tests/CoreTestSupport.h"

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace mecanim;

// Runs the evaluation functions on small hand-built inputs and compares the results with worked
// numbers. Tables of cases drive the suites whose cases differ only in values, while fixtures hold
// the parameters, trees or avatar that several tests share. Records with arrays are built in a
// ChainedAllocator owned by the fixture or the test, which has to outlive them. TreeTest's
// Evaluate also leaves its parameters and clips in the fixture, and the mirrored-state test passes
// these on to GatherStateMotions. In FeetPivotTest the order of Evaluate calls matters, because
// m_Memory carries the pivot from one call to the next.
struct ExitCase
{
    // Times are counted in loops of the state, so 1.75 is three quarters through the second loop.
    // The window runs from previous to time.
    float exitTime, previous, time;
    bool passes;
    // How far time lies past the exit point. It is compared only when the case passes.
    float offset;
};

class ExitTimeTest : public ::testing::TestWithParam<ExitCase>
{
};

TEST_P(ExitTimeTest, TheWindowPassesWithItsOffset)
{
    const ExitCase& c = GetParam();
    TransitionConstant transition;
    transition.m_HasExitTime = true;
    transition.m_ExitTime = c.exitTime;
    ValueArray values;
    // The window's ends go in last, the current time before the previous one, which is the reverse
    // of their order in ExitCase.
    TransitionTimes times{&values, c.time, 1.0f, c.time, c.previous};
    TransitionResult result;
    EvaluateTransition(transition, times, result, nullptr);
    EXPECT_EQ(result.m_Passed, c.passes);
    if (c.passes)
    {
        EXPECT_NEAR(result.m_ExitOffset, c.offset, 1e-5f);
    }
}

// An exit time up to 1 comes round in each loop. With 0.75 and a window from 1.70 to 1.80, the
// exit point is 1.75 and the offset 0.05; with 0.95 and 1.90 to 2.10 it is 1.95, so the offset of
// 0.15 reaches across the loop's end. An exit time above 1 is met once: 1.5 passes between 1.4 and
// 1.6 but not between 2.4 and 2.6. Exactly 1 still repeats, at 4.0 for the window from 3.9 to
// 4.05.
INSTANTIATE_TEST_SUITE_P(Windows, ExitTimeTest,
                         ::testing::Values(ExitCase{0.75f, 1.70f, 1.80f, true, 0.05f},
                                           ExitCase{0.05f, 1.90f, 2.10f, true, 0.05f},
                                           ExitCase{0.95f, 1.90f, 2.10f, true, 0.15f},
                                           ExitCase{0.75f, 1.90f, 2.10f, false, 0.0f},
                                           ExitCase{1.5f, 1.4f, 1.6f, true, 0.1f},
                                           ExitCase{1.5f, 2.4f, 2.6f, false, 0.0f},
                                           ExitCase{1.0f, 0.9f, 1.05f, true, 0.05f},
                                           ExitCase{1.0f, 3.9f, 4.05f, true, 0.05f},
                                           ExitCase{1.0f, 3.5f, 3.6f, false, 0.0f}));

// The transition has no exit time by default, so the first call has nothing that could fire it.
// The second call uses the same times, and its window from 0.7 to 0.8 contains 0.75.
TEST(TransitionTest, NoExitTimeAndNoConditionsNeverFiresAndExitTimeAloneFires)
{
    TransitionConstant transition;
    ValueArray values;
    TransitionTimes times{&values, 0.8f, 1.0f, 0.8f, 0.7f};
    TransitionResult result;
    EvaluateTransition(transition, times, result, nullptr);
    EXPECT_FALSE(result.m_Passed);
    transition.m_HasExitTime = true;
    transition.m_ExitTime = 0.75f;
    EvaluateTransition(transition, times, result, nullptr);
    EXPECT_TRUE(result.m_Passed);
}

// Parameters: int 3 (ID 1), float 3 (ID 2), bool true (ID 3), trigger set (ID 4).
struct ConditionCase
{
    // The mode is a raw number, so the table can also hold modes that never apply to a parameter's
    // kind. The id needn't belong to an existing parameter either.
    uint32_t mode, id;
    float threshold;
    bool holds;
};

// The test framework makes a new fixture for each case, so no case sees values changed by another.
// The allocator owns the constant and the values, and the raw pointers are never deleted.
class ConditionTest : public ::testing::TestWithParam<ConditionCase>
{
protected:
    void SetUp() override
    {
        m_Constant = CoreTest::MakeConstant({kIntType, kFloatType, kBoolType, kTriggerType}, m_Allocator);
        m_Values = CreateValueArray(m_Constant, m_Allocator);
        m_Values->m_IntValues[0] = 3;
        m_Values->m_FloatValues[0] = 3.0f;
        m_Values->m_BoolValues[0] = true;
        // The trigger's slot: MakeConstant numbers bools and triggers together, so the bool has
        // slot 0 and the trigger slot 1.
        m_Values->m_BoolValues[1] = true;
    }
    memory::ChainedAllocator m_Allocator{4096};
    ValueArrayConstant* m_Constant = nullptr;
    ValueArray* m_Values = nullptr;
};

TEST_P(ConditionTest, ModesHoldByTheParametersKind)
{
    const ConditionCase& c = GetParam();
    ConditionConstant condition;
    condition.m_ConditionMode = c.mode;
    condition.m_EventID = c.id;
    condition.m_EventThreshold = c.threshold;
    EXPECT_EQ(EvaluateCondition(condition, m_Constant, *m_Values), c.holds)
        << "mode " << c.mode << " on parameter " << c.id;
}

// The parameter's kind decides along with the mode: mode 6 with threshold 3 holds for the int 3
// but not for the float 3.0. Mode 3 is strict, failing for the int 3 at threshold 3 and holding at
// 2.5. Mode 5 holds for neither the int nor the bool. ID 99 doesn't exist and never holds, and the
// row with threshold -1 shows that the missing parameter isn't read as 0, which would be greater.
INSTANTIATE_TEST_SUITE_P(
    Modes, ConditionTest,
    ::testing::Values(ConditionCase{6, 1, 3.0f, true}, ConditionCase{3, 1, 3.0f, false}, ConditionCase{4, 1, 3.0f, false},
                      ConditionCase{7, 1, 3.0f, false}, ConditionCase{3, 1, 2.5f, true},
                      ConditionCase{6, 2, 3.0f, false}, ConditionCase{3, 2, 2.0f, true},
                      ConditionCase{5, 1, 3.0f, false}, ConditionCase{5, 3, 0.0f, false},
                      ConditionCase{1, 3, 0.0f, true}, ConditionCase{2, 3, 0.0f, false},
                      ConditionCase{1, 4, 0.0f, true}, ConditionCase{1, 99, 0.0f, false},
                      ConditionCase{3, 99, -1.0f, false}));

// Blend node weights --------------------------------------------------------------------------

struct OneDCase
{
    // The thresholds and the expected weights run in parallel and must have equal lengths, because
    // the loop over the children indexes both.
    std::vector<float> thresholds;
    float x;
    std::vector<float> weights;
};

class OneDTest : public ::testing::TestWithParam<OneDCase>
{
};

TEST_P(OneDTest, EachChildPeaksAtItsThreshold)
{
    const OneDCase& c = GetParam();
    // Records live in the allocator: their arrays are reached by 32-bit offsets.
    memory::ChainedAllocator allocator(4096);
    Blend1dDataConstant& data = *allocator.Construct<Blend1dDataConstant>();
    data.m_ChildThresholdArray.Resize(c.thresholds.size(), &allocator);
    for (size_t i = 0; i < c.thresholds.size(); ++i)
        data.m_ChildThresholdArray[i] = c.thresholds[i];
    // Starts at -1, which no case expects, so a child whose weight isn't written fails the
    // comparison.
    std::vector<float> weights(c.thresholds.size(), -1.0f);
    Compute1DWeights(data, weights.data(), c.x);
    for (size_t i = 0; i < weights.size(); ++i)
        EXPECT_NEAR(weights[i], c.weights[i], 1e-6f) << "child " << i << " at " << c.x;
}

// Between two thresholds the weight is split by distance, so 0.5 between 0 and 1 gives both
// children one half. Outside the range the nearest end child takes everything, as at -3 and 5, and
// a child on its own has weight 1 wherever the point lies.
INSTANTIATE_TEST_SUITE_P(Thresholds, OneDTest,
                         ::testing::Values(OneDCase{{0, 1, 2}, 0.5f, {0.5f, 0.5f, 0}},
                                           OneDCase{{0, 1, 2}, -3.0f, {1, 0, 0}},
                                           OneDCase{{0, 1, 2}, 5.0f, {0, 0, 1}},
                                           OneDCase{{0.5f}, 7.0f, {1}},
                                           // A duplicate threshold: the later twin takes the weight.
                                           OneDCase{{0, 1, 1, 2}, 1.0f, {0, 0, 1, 0}}));

// Five children: the origin and the four unit axes, or the axes alone.
struct PlanarData
{
    // The member initialisers have already run when this body starts, so Fill can use both the
    // allocator and the record.
    explicit PlanarData(const std::vector<Vector2f>& positions)
    {
        Fill(positions);
    }
    // Derives the arrays from the positions: magnitudes, neighbour lists and the pair tables. A
    // test can then overwrite single entries to set up a case that positions alone can't give.
    void Fill(const std::vector<Vector2f>& positions)
    {
        const uint32_t n = uint32_t(positions.size());
        data.m_ChildPositionArray.Resize(n, &allocator);
        data.m_ChildMagnitudeArray.Resize(n, &allocator);
        // The pair tables are square, with the pair from i to j at i + j * n. For two children,
        // the vector from child 1 to child 0 is at 1 + 0 * 2 = 1.
        data.m_ChildPairVectorArray.Resize(n * n, &allocator);
        data.m_ChildPairAvgMagInvArray.Resize(n * n, &allocator);
        data.m_ChildNeighborListArray.Resize(n, &allocator);
        for (uint32_t i = 0; i < n; ++i)
        {
            data.m_ChildPositionArray[i] = positions[i];
            data.m_ChildMagnitudeArray[i] = std::sqrt(positions[i].x * positions[i].x + positions[i].y * positions[i].y);
            BlobArray<uint32_t>& neighbors = data.m_ChildNeighborListArray[i].m_NeighborArray;
            neighbors.Resize(n - 1, &allocator);
            // Every other child is listed as a neighbour. k moves on only when an entry is
            // written, so the list has no gap: of three children, child 1 gets 0 and 2.
            for (uint32_t j = 0, k = 0; j < n; ++j)
                if (j != i)
                    neighbors[k++] = j;
            for (uint32_t j = 0; j < n; ++j)
            {
                const Vector2f d(positions[j].x - positions[i].x, positions[j].y - positions[i].y);
                const float squared = d.x * d.x + d.y * d.y;
                data.m_ChildPairVectorArray[i + j * n] = d;
                // Holds one over the squared distance, so two children 2 apart give 0.25. A child
                // paired with itself, or with another at the same place, gets 0 instead of a
                // division by zero.
                data.m_ChildPairAvgMagInvArray[i + j * n] = squared > 0 ? 1.0f / squared : 0.0f;
            }
        }
    }
    // Has to stay declared before data, whose initialiser allocates from it. Members are
    // initialised in the order of their declaration.
    memory::ChainedAllocator allocator{8192};
    Blend2dDataConstant& data = *allocator.Construct<Blend2dDataConstant>();
};

// The order is centre, right, up, left, down, and the expected weights in the cases follow it.
const std::vector<Vector2f> kCross = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};

struct TriangleCase
{
    std::vector<Vector2f> positions;
    float x, y;
    std::vector<float> weights;
};

class TriangleTest : public ::testing::TestWithParam<TriangleCase>
{
};

// Like the 1D test, it fills the weights with -1 first, so even an expected weight of 0 must have
// been written.
TEST_P(TriangleTest, ThePointSplitsAmongItsTwoNeighboursAndTheCentre)
{
    const TriangleCase& c = GetParam();
    PlanarData planar(c.positions);
    std::vector<float> weights(c.positions.size(), -1.0f);
    ComputeTriangle2DWeights(planar.data, weights.data(), c.x, c.y);
    for (size_t i = 0; i < weights.size(); ++i)
        EXPECT_NEAR(weights[i], c.weights[i], 1e-6f) << "child " << i;
}

// The point is written as a sum of its two neighbours, and the centre gets the rest. (0.5, 0.5) is
// half of right and half of up, which leaves the centre 0, while (0.2, 0) leaves it 0.8. Without a
// centre the rest is spread over all children: at (0.5, 0) each gets 0.5 / 4 = 0.125, and the
// right one has 0.5 + 0.125 = 0.625. The last case has two children at the origin and expects 0
// for all three.
INSTANTIATE_TEST_SUITE_P(
    Points, TriangleTest,
    ::testing::Values(TriangleCase{kCross, 0.5f, 0.5f, {0, 0.5f, 0.5f, 0, 0}},
                      TriangleCase{kCross, 0.2f, 0.0f, {0.8f, 0.2f, 0, 0, 0}},
                      TriangleCase{kCross, 0.0f, 0.0f, {1, 0, 0, 0, 0}},
                      // No centre: its 0.5 is shared by all four.
                      TriangleCase{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, 0.5f, 0.0f, {0.625f, 0.125f, 0.125f, 0.125f}},
                      TriangleCase{{{0, 0}, {1, 0}, {0, 0}}, 0.5f, 0.0f, {0, 0, 0}}));

TEST(GradientTest, CartesianWeightsThatAllComeOutZeroAreShared)
{
    // Two children whose bands both end short of the point.
    PlanarData planar({{0, 0}, {1, 0}});
    // Child 1's band points away from the point too, so both fall below 0.
    planar.data.m_ChildPairVectorArray[1 + 0 * 2] = Vector2f(1, 0);
    // The vectors buffer holds two floats per child, here and in the polar test.
    std::vector<float> weights(2, -1.0f), vectors(4, 0.0f);
    // The point lies 5 along the band from child 0, and 4 along the altered band from child 1 at
    // (1, 0). Both bands are only 1 long.
    ComputeCartesianGradient2DWeights(planar.data, weights.data(), nullptr, vectors.data(), 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    // Dividing by a weight sum of 0 would give NaN, and an equal share for each child avoids that.
    EXPECT_TRUE(std::isfinite(weights[0]));
}

// With unaltered pair data, a point a quarter of the way from child 0 to child 1 leaves 1 - 0.25 =
// 0.75 to child 0.
TEST(GradientTest, CartesianBetweenTwoChildrenIsLinear)
{
    PlanarData planar({{0, 0}, {1, 0}});
    std::vector<float> weights(2, -1.0f), vectors(4, 0.0f);
    ComputeCartesianGradient2DWeights(planar.data, weights.data(), nullptr, vectors.data(), 0.25f, 0.0f);
    EXPECT_NEAR(weights[0], 0.75f, 1e-6f);
    EXPECT_NEAR(weights[1], 0.25f, 1e-6f);
}

// The point (0, 1) is a quarter turn away from the only child at (1, 0). Normalising divides the
// child's weight by itself, so the weight alone says little about the angle, and the test also
// reads the angle back from the vectors buffer.
TEST(GradientTest, PolarCapStepsWithTheWholeRadians)
{
    // One child alone: its cap is its weight, normalised to 1.
    PlanarData planar({{1, 0}});
    planar.data.m_ChildNeighborListArray[0].m_NeighborArray.Resize(0, &planar.allocator);
    std::vector<float> weights(1, -1.0f), vectors(2, 0.0f);
    ComputePolarGradient2DWeights(planar.data, weights.data(), nullptr, vectors.data(), 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(weights[0], 1.0f);
    // The angle is pi / 2: trunc gives 1 radian.
    EXPECT_NEAR(vectors[0], 1.5707963f, 1e-5f);
}

// Trees of one root over leaves, evaluated through the workspace ------------------------------

class TreeTest : public ::testing::Test
{
protected:
    // Node 0 is the root and nodes 1 to children are leaves, where node i + 1 plays clip i for 1
    // second. The root gets both 1D thresholds and direct parameter IDs whatever its type, so a
    // test can pass any type, even one that isn't known. It keeps the default clip ID, which is
    // what makes it an inner node.
    BlendTreeConstant* Tree(uint32_t type, uint32_t children)
    {
        BlendTreeConstant* tree = m_Allocator.Construct<BlendTreeConstant>();
        tree->m_NodeArray.Resize(children + 1, &m_Allocator);
        BlendTreeNodeConstant* root = m_Allocator.Construct<BlendTreeNodeConstant>();
        tree->m_NodeArray[0].Set(root);
        root->m_BlendType = type;
        root->m_BlendEventID = 1;
        root->m_ChildIndices.Resize(children, &m_Allocator);
        for (uint32_t i = 0; i < children; ++i)
        {
            root->m_ChildIndices[i] = i + 1;
            BlendTreeNodeConstant* leaf = m_Allocator.Construct<BlendTreeNodeConstant>();
            tree->m_NodeArray[i + 1].Set(leaf);
            leaf->m_ClipID = i;
            leaf->m_Duration = 1.0f;
        }
        root->m_Blend1dData.Set(m_Allocator.Construct<Blend1dDataConstant>());
        root->m_Blend1dData->m_ChildThresholdArray.Resize(children, &m_Allocator);
        // Thresholds 0, 1, 2 and so on, so x = 0.5 falls midway between the first two leaves.
        for (uint32_t i = 0; i < children; ++i)
            root->m_Blend1dData->m_ChildThresholdArray[i] = float(i);
        root->m_BlendDirectData.Set(m_Allocator.Construct<BlendDirectDataConstant>());
        BlendDirectDataConstant& direct = *root->m_BlendDirectData;
        direct.m_ChildBlendEventIDArray.Resize(children, &m_Allocator);
        // Child i reads parameter 2 + i. Evaluate supplies IDs 1 to 3, so a direct tree has values
        // for two children at most.
        for (uint32_t i = 0; i < children; ++i)
            direct.m_ChildBlendEventIDArray[i] = 2 + i;
        return tree;
    }
    // Evaluates with floats x (ID 1), a (ID 2), b (ID 3); clips of length 2 s.
    BlendTreeOutput& Evaluate(const BlendTreeConstant& tree, float x, float a, float b)
    {
        // Each call allocates a new constant, values, output and workspace, and frees none of the
        // earlier ones. A reference returned by an earlier call therefore stays readable until the
        // fixture is destroyed.
        m_Constant = CoreTest::MakeConstant({kFloatType, kFloatType, kFloatType}, m_Allocator);
        m_Values = CreateValueArray(m_Constant, m_Allocator);
        m_Values->m_FloatValues[0] = x;
        m_Values->m_FloatValues[1] = a;
        m_Values->m_FloatValues[2] = b;
        for (ClipMuscleConstant& clip : m_Clips)
        {
            clip.m_StartTime = 0;
            clip.m_StopTime = 2;
        }
        // The leaves' clip IDs index these four entries, so trees built here can have at most four
        // different clips.
        for (uint32_t i = 0; i < 4; ++i)
            m_Entries[i].m_Clip = &m_Clips[i];
        m_ClipSet.m_ClipCount = 4;
        m_ClipSet.m_Clips = m_Entries;
        m_Output = CreateBlendTreeOutput(4, m_Allocator);
        // Sized by the tree's node count, so it is made again for each tree.
        m_Workspace = CreateBlendTreeWorkspace(uint32_t(tree.m_NodeArray.size()), m_Allocator);
        BlendTreeInput input;
        input.m_ValuesConstant = m_Constant;
        input.m_Values = m_Values;
        EvaluateBlendTree(tree, input, *m_Output, *m_Workspace, m_ClipSet, 0);
        return *m_Output;
    }
    memory::ChainedAllocator m_Allocator{1 << 15};
    ValueArrayConstant* m_Constant = nullptr;
    ValueArray* m_Values = nullptr;
    ClipMuscleConstant m_Clips[4];
    // Points into m_Clips, as m_ClipSet points into this array. The three have to stay together in
    // the fixture.
    ControllerClipEntry m_Entries[4];
    ControllerClipSet m_ClipSet;
    BlendTreeOutput* m_Output = nullptr;
    BlendTreeWorkspace* m_Workspace = nullptr;
};

// The values 0.6 and 0.9 add up to 1.5, so normalising gives 0.6 / 1.5 = 0.4 and 0.9 / 1.5 = 0.6.
// With the flag off the same tree passes the values through unchanged.
TEST_F(TreeTest, DirectNormalisesItsValuesAboveOne)
{
    BlendTreeConstant* tree = Tree(kDirect, 2);
    tree->m_NodeArray[0]->m_BlendDirectData->m_NormalizedBlendValues = true;
    BlendTreeOutput& out = Evaluate(*tree, 0, 0.6f, 0.9f);
    EXPECT_NEAR(out.m_Leaves[0].m_Weight, 0.4f, 1e-6f);
    EXPECT_NEAR(out.m_Leaves[1].m_Weight, 0.6f, 1e-6f);
    tree->m_NodeArray[0]->m_BlendDirectData->m_NormalizedBlendValues = false;
    BlendTreeOutput& raw = Evaluate(*tree, 0, 0.6f, 0.9f);
    EXPECT_NEAR(raw.m_Leaves[0].m_Weight, 0.6f, 1e-6f);
    EXPECT_NEAR(raw.m_Leaves[1].m_Weight, 0.9f, 1e-6f);
    // The sum above 1 keeps the weighted length.
    EXPECT_NEAR(raw.m_Duration, 2.0f * 1.5f, 1e-5f);
}

TEST_F(TreeTest, LeafWeightsBelowOneStretchTheLengthAndNoneGivesOne)
{
    BlendTreeConstant* tree = Tree(kDirect, 2);
    BlendTreeOutput& half = Evaluate(*tree, 0, 0.25f, 0.25f);
    EXPECT_NEAR(half.m_Duration, 2.0f, 1e-5f); // (2 x 0.5) / 0.5
    // Neither 0 nor a negative value gives a leaf any weight. The first output entry then keeps
    // the clip ID 0xFFFFFFFF, which marks it as unused, and the duration falls back to 1 instead
    // of dividing by a weight sum of 0.
    BlendTreeOutput& none = Evaluate(*tree, 0, 0.0f, -1.0f);
    EXPECT_EQ(none.m_Leaves[0].m_ClipID, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(none.m_Duration, 1.0f);
}

TEST_F(TreeTest, NodesThatCannotWeighTheirChildrenGiveThemNothing)
{
    // A 1D node over an inner 1D node whose parameter is missing: its leaves get no weight, not
    // the root's leftover child weights.
    BlendTreeConstant* tree = Tree(kSimple1D, 2);
    // Turns leaf 1 into an inner node: the clip ID 0xFFFFFFFF is what tells the two apart.
    BlendTreeNodeConstant* inner = tree->m_NodeArray[1].Get();
    inner->m_ClipID = 0xFFFFFFFFu;
    // Evaluate supplies only parameters 1 to 3, so 77 is missing.
    inner->m_BlendEventID = 77;
    inner->m_ChildIndices.Resize(1, &m_Allocator);
    inner->m_ChildIndices[0] = 2;
    inner->m_Blend1dData.Set(m_Allocator.Construct<Blend1dDataConstant>());
    // At x = 0 the root gives all its weight to node 1 and none to node 2. Node 2 could get weight
    // only through the inner node, so any weight in the output would be a leftover.
    BlendTreeOutput& out = Evaluate(*tree, 0.0f, 0, 0);
    // Node 2 is the only leaf left and its parent could not weigh it.
    EXPECT_EQ(out.m_Leaves[0].m_ClipID, 0xFFFFFFFFu);

    // The root carries usable 1D and direct data and its parameters exist, so the type alone keeps
    // the leaves from getting weight.
    for (uint32_t type : {5u, 9u})
    {
        BlendTreeConstant* unknown = Tree(type, 2);
        EXPECT_EQ(Evaluate(*unknown, 0.5f, 1, 1).m_Leaves[0].m_ClipID, 0xFFFFFFFFu) << type;
    }
    BlendTreeConstant* direct = Tree(kDirect, 2);
    // The root still has two children but no parameter ID for either, so it can't weigh them.
    direct->m_NodeArray[0]->m_BlendDirectData->m_ChildBlendEventIDArray.Resize(0, &m_Allocator);
    EXPECT_EQ(Evaluate(*direct, 0.5f, 1, 1).m_Leaves[0].m_ClipID, 0xFFFFFFFFu);
}

TEST_F(TreeTest, AMirroredStateShiftsHalfACycleAndFlipsEachMirror)
{
    BlendTreeConstant* tree = Tree(kSimple1D, 2);
    tree->m_NodeArray[2]->m_Mirror = true;
    tree->m_NodeArray[2]->m_CycleOffset = 0.1f;
    StateConstant& state = *m_Allocator.Construct<StateConstant>();
    state.m_BlendTreeCount = 1;
    // The index array is reached by a bare link without a length. One int is enough, as the state
    // has a single motion set.
    int32_t& index = *m_Allocator.Construct<int32_t>();
    index = 0;
    state.m_BlendTreeConstantIndexArray.Set(&index);
    LeafInfoConstant& leafInfo = *m_Allocator.Construct<LeafInfoConstant>();
    leafInfo.m_IDArray.Resize(2, &m_Allocator);
    // The leaf IDs are the clip IDs of the tree's leaves, and their order here is the order of the
    // entries checked below.
    leafInfo.m_IDArray[0] = 0;
    leafInfo.m_IDArray[1] = 1;
    state.m_LeafInfoArray.Set(&leafInfo);
    state.m_BlendTreeConstantArray.Resize(1, &m_Allocator);
    state.m_BlendTreeConstantArray[0].Set(tree);
    state.m_Mirror = true;
    state.m_CycleOffset = 0.2f;
    state.m_Speed = -2.0f;
    (void)Evaluate(*tree, 0.5f, 0, 0);

    // Evaluate has run by now for its side effects only: it filled m_Values, m_Constant and
    // m_ClipSet, which the gathering below needs.
    BlendTreeStorage* storage = CreateBlendTreeStorage(1, 3, 4, m_Allocator);
    int32_t clips[4];
    float weights[4], scales[4], offsets[4];
    uint8_t mirrors[4];
    // Borrows the local arrays as output. They have room for four leaves, and m_Count tells how
    // many were filled.
    MotionSetLeaves leaves{0, clips, weights, scales, mirrors, offsets};
    StateBlendInfo info;
    info.m_Leaves = &leaves;
    const float setWeights[1] = {1.0f};
    StateMachineInput input;
    input.m_Values = m_Values;
    input.m_MotionSetWeights = setWeights;
    const float length = GatherStateMotions(state, info, *storage, m_Constant, input, 1.0f, m_ClipSet);
    ASSERT_EQ(leaves.m_Count, 2u);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    // The state's mirror flag flips the leaf's own: leaf 0 goes from off to on, and leaf 1, itself
    // mirrored, ends up off.
    EXPECT_EQ(mirrors[0], 1);
    EXPECT_EQ(mirrors[1], 0);
    // The leaf's offset, the state's 0.2 and the half cycle for mirroring add up, giving 0.7 here
    // and 0.8 for leaf 1.
    EXPECT_NEAR(offsets[0], 0.2f + 0.5f, 1e-6f);
    EXPECT_NEAR(offsets[1], 0.1f + 0.2f + 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(scales[0], -2.0f);
    // The two leaves weigh 0.5 each on clips of 2 seconds, so the length is 2. The state's speed
    // of -2 shows up in the scales, sign included, but not in the length.
    EXPECT_NEAR(length, 2.0f, 1e-6f);
    DestroyBlendTreeStorage(storage, m_Allocator);
}
// State clip values ---------------------------------------------------------------------------

struct ObjectCase
{
    float value;
    // The instance ID expected in the int slot, with 0 for no object.
    int32_t instanceID;
};

class ObjectCurveTest : public ::testing::TestWithParam<ObjectCase>
{
};

TEST_P(ObjectCurveTest, OnlyAWholeIndexInsideTheMappingGivesAnObject)
{
    memory::ChainedAllocator allocator(4096);
    ValueArrayConstant* constant = CoreTest::MakeConstant({kIntType}, allocator);
    ValueArray* values = CreateValueArray(constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(constant, allocator);
    const PPtr<Object> mapping[3] = {PPtr<Object>(11), PPtr<Object>(12), PPtr<Object>(13)};
    int16_t objectCurve[1] = {0};
    ControllerClipEntry entry;
    // The entry only points at the local curve table and mapping, so both have to live until the
    // call is done.
    entry.m_ObjectCurve = objectCurve;
    entry.m_ObjectMapping = mapping;
    entry.m_ObjectMappingCount = 3;
    float sampled[1] = {GetParam().value};
    ClipOutput output{sampled};
    // A value that no case expects, so an expected 0 proves that the slot was written and not just
    // left alone.
    values->m_IntValues[0] = 99;
    animation::ClipOutputToValues(nullptr, entry, output, 1, *values, *mask, false);
    EXPECT_EQ(values->m_IntValues[0], GetParam().instanceID);
    // The slot counts as written even when the index gives no object, so the cleared value takes
    // effect.
    EXPECT_TRUE(mask->m_IntValues[0]);
}

// The values 0, 1 and 2 pick 11, 12 and 13. An index of 3 equals the mapping's size and is the
// first one outside it. A fraction such as 1.5 isn't rounded to a neighbouring entry, and NaN,
// which fails every ordered comparison, must not get through a range check.
INSTANTIATE_TEST_SUITE_P(Values, ObjectCurveTest,
                         ::testing::Values(ObjectCase{1.0f, 12}, ObjectCase{0.0f, 11}, ObjectCase{2.0f, 13},
                                           ObjectCase{7.0f, 0}, ObjectCase{3.0f, 0}, ObjectCase{-1.0f, 0},
                                           ObjectCase{1.5f, 0},
                                           ObjectCase{std::numeric_limits<float>::quiet_NaN(), 0}));

// The feet pivot: the frame's motion is moved so the point between the feet, weighted toward the
// foot that stands still, holds; the first evaluation only keeps the pivot.
using namespace mecanim::animation;

class FeetPivotTest : public ::testing::Test
{
protected:
    // Over a time step of 1 the left foot goes from x = 0 to 1 and the right one stays at 2, so
    // the speeds are 1 and 0. The output and the avatar only point at the fixture's members, which
    // the tests change directly.
    void SetUp() override
    {
        m_Avatar.m_Human.Set(&m_Human);
        m_Human.m_Scale = 2.0f;
        m_Output.m_MotionOutput = &m_Motion;
        m_Output.m_HumanPoseOutput1 = &m_Pose;
        m_Motion.m_DeltaTime = 1.0f;
        m_Motion.m_PivotXZWeight = 1.0f;
        m_Motion.m_PrevLeftFootX.t = CoreTest::F4(0, 0, 0, 0);
        m_Motion.m_PrevRightFootX.t = CoreTest::F4(2, 0, 0, 0);
        // The left foot moved by one, the right one stands.
        m_Pose.m_GoalArray[0].m_X.t = CoreTest::F4(1, 0, 0, 0);
        m_Pose.m_GoalArray[1].m_X.t = CoreTest::F4(2, 0, 0, 0);
    }
    void Evaluate() { EvaluateFeetPivot(m_Avatar, m_Input, m_Output, m_Memory, m_Workspace); }

    Human m_Human;
    AvatarConstant m_Avatar;
    AvatarInput m_Input;
    MotionOutput m_Motion;
    HumanPose m_Pose;
    AvatarOutput m_Output;
    // Keeps the pivot, its weight and the first-evaluation flag between calls, so a second
    // Evaluate in a test starts from what the first one left.
    AvatarMemory m_Memory;
    AvatarWorkspace m_Workspace;
};

// A pivot weight of 1 means the right foot and 0 the left. Only the right foot stands still, so
// the pivot lands on its x of 2, and the 7s stored beforehand are replaced without causing a
// correction.
TEST_F(FeetPivotTest, TheFirstEvaluationKeepsThePivotOnTheStandingFoot)
{
    m_Memory.m_Pivot = CoreTest::F4(7, 0, 7, 0);
    Evaluate();
    EXPECT_FLOAT_EQ(m_Memory.m_PivotWeight, 1.0f);
    EXPECT_FLOAT_EQ(m_Memory.m_Pivot.x, 2.0f);
    EXPECT_FLOAT_EQ(m_Motion.m_Velocity.x, 0.0f) << "no correction";
    EXPECT_FLOAT_EQ(m_Workspace.m_WorkspaceX.t.x, 0.0f);
}

// The motion's weight blends between the middle and the standing foot: 0.5 gives 0.5 + 0.5 x 0.5 =
// 0.75, and 0 gives 0.5. The pivot is then halfway between the feet at 1 and 2, so at 1.5.
TEST_F(FeetPivotTest, ThePivotWeightFollowsTheMotionsPivotWeight)
{
    m_Motion.m_PivotXZWeight = 0.5f;
    Evaluate();
    EXPECT_FLOAT_EQ(m_Memory.m_PivotWeight, 0.75f);
    m_Motion.m_PivotXZWeight = 0.0f;
    Evaluate();
    EXPECT_FLOAT_EQ(m_Memory.m_PivotWeight, 0.5f);
    EXPECT_FLOAT_EQ(m_Memory.m_Pivot.x, 1.5f);
}

// Moving the right foot from 2 to 3 makes both speeds 1, so neither foot is preferred. With a time
// step of 0 no speed can be worked out, and the weight is again 0.5 even though the feet moved by
// different amounts.
TEST_F(FeetPivotTest, EqualSpeedsOrNoTimeGiveTheMiddle)
{
    m_Pose.m_GoalArray[1].m_X.t = CoreTest::F4(3, 0, 0, 0);
    Evaluate();
    EXPECT_FLOAT_EQ(m_Memory.m_PivotWeight, 0.5f);
    m_Motion.m_DeltaTime = 0.0f;
    m_Pose.m_GoalArray[1].m_X.t = CoreTest::F4(2, 0, 0, 0);
    Evaluate();
    EXPECT_FLOAT_EQ(m_Memory.m_PivotWeight, 0.5f);
}

TEST_F(FeetPivotTest, LaterEvaluationsMoveTheMotionBackToThePivot)
{
    // Set by hand so that the call takes the correcting path, with a pivot chosen by the test.
    m_Memory.m_FirstEval = false;
    m_Memory.m_PivotWeight = 0.5f;    // last frame's pivot between the previous feet is (1, 0, 0)
    m_Memory.m_Pivot = CoreTest::F4(0.5f, 3.0f, 0.25f, 0);
    m_Input.m_FeetPivotWeight = 0.5f;
    Evaluate();
    // The stored pivot less last frame's pivot is (0.5 - 1, 3, 0.25). Half of that, by the input's
    // weight of 0.5, is -0.25 in x and 0.125 in z, over a time step of 1. The height difference of
    // 3 is dropped.
    EXPECT_FLOAT_EQ(m_Motion.m_Velocity.x, -0.25f);
    EXPECT_FLOAT_EQ(m_Motion.m_Velocity.y, 0.0f) << "only the ground plane";
    EXPECT_FLOAT_EQ(m_Motion.m_Velocity.z, 0.125f);
    // The avatar's scale of 2 doubles the correction of -0.25 to -0.5, and in z 0.125 to 0.25.
    EXPECT_FLOAT_EQ(m_Workspace.m_WorkspaceX.t.x, -0.5f) << "the avatar's scale on the moved motion";
    EXPECT_FLOAT_EQ(m_Workspace.m_WorkspaceX.t.z, 0.25f);

    m_Motion.m_PivotXZWeight = 0.0f;
    // A known starting velocity shows that the call leaves it alone, whatever pivot the evaluation
    // before has stored.
    m_Motion.m_Velocity = CoreTest::F4(1, 0, 0, 0);
    Evaluate();
    EXPECT_FLOAT_EQ(m_Motion.m_Velocity.x, 1.0f) << "a pivot weight of 0 corrects nothing";
}
} // namespace
