// Light probes: the cell walk (inner tetrahedra, outer cells, ties and hints), the blend of baked
// and realtime coefficients, the checks of a stored tessellation, the stored form, light probe
// groups and which renderers are lit by probes.

#include "Runtime/SceneLighting/LightProbes.h"

#include "PlayerData/Builder/LightProbeCells/LightProbeCells.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/ForwardLights.h"
#include "Runtime/SceneLighting/Internal/LightProbeFlags.h"
#include "Runtime/SceneLighting/LightProbeGroup.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/RendererLightProbes.h"
#include "Runtime/SceneLighting/tests/LightTestSupport.h"
#include "Runtime/SceneLighting/tests/ObjectLightsTestSupport.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace
{
// Coefficient i is start + 0.01 * i, so a record starting at 2 runs from 2.00 to 2.26. Records
// whose starts are one apart share no value, and one coefficient is enough to tell which probe a
// result came from.
SphericalHarmonicsL2 ProbeTestRecord(float start)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < SphericalHarmonicsL2::kFloats; ++i)
        sh.sh[i] = start + 0.01f * float(i);
    return sh;
}

// A regular tetrahedron of probes around the origin, hull rays pointing away from its centre.
LightProbeSource RegularProbeSource()
{
    LightProbeSource source;
    source.positions = {Vector3f(1, 1, 1), Vector3f(1, -1, -1), Vector3f(-1, 1, -1), Vector3f(-1, -1, 1)};
    source.tetrahedra = {{0, 1, 2, 3}};
    // Scaling each position to length one gives a ray from the origin through its probe.
    for (const Vector3f& p : source.positions)
        source.hullRays.push_back(p * (1.0f / Magnitude(p)));
    return source;
}

// Corners at the unit axes and the origin, so the weights of cell 0 are (x, y, z, 1 - x - y - z);
// cells 1-4 have zero matrices and accept every position. Their neighbours are all cell 0.
LightProbeData UnitProbeCells()
{
    LightProbeData data;
    data.m_Positions.push_back(Vector3f(1, 0, 0));
    data.m_Positions.push_back(Vector3f(0, 1, 0));
    data.m_Positions.push_back(Vector3f(0, 0, 1));
    data.m_Positions.push_back(Vector3f(0, 0, 0));
    // Value initialisation leaves the matrix's fourth column at zero. That is right here because
    // corner 3 sits at the origin, so no offset has to be taken off a position.
    Tetrahedron cell{};
    for (int k = 0; k < 4; ++k)
    {
        cell.indices[k] = k;
        cell.neighbors[k] = k + 1;
    }
    // The matrix yields the first three weights and the fourth is the remainder: (0.1, 0.2, 0.3)
    // gives 0.1, 0.2, 0.3 and 0.4.
    cell.matrix.e[0][0] = cell.matrix.e[1][1] = cell.matrix.e[2][2] = 1.0f;
    data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    // A zero matrix gives the weights (0, 0, 0, 1) everywhere. None is negative, so a walk that
    // enters such a cell stops there, which lets a test read off the face that was crossed.
    Tetrahedron accepting{};
    // The fourth index must not be negative, because a negative one marks an outer cell. Without
    // outer cells the data needs no hull rays.
    for (int k = 0; k < 4; ++k)
        accepting.indices[k] = k;
    for (int i = 0; i < 4; ++i)
        data.m_Tetrahedralization.m_Tetrahedra.push_back(accepting);
    return data;
}

// Probe i gets the record that starts at i + 1. No record starts at zero, so a zeroed result
// cannot be mistaken for that of probe 0.
dynamic_array<SphericalHarmonicsL2> ProbeTestRecords(int count)
{
    dynamic_array<SphericalHarmonicsL2> records;
    for (int i = 0; i < count; ++i)
        records.push_back(ProbeTestRecord(float(i + 1)));
    return records;
}

// Stands in as the active colour space source, for the test that needs gamma space.
int ProbeTestGammaSource()
{
    return kGammaColorSpace;
}

// Opens the probe mode to the tests. In the cases below, mode 0 takes no probes, mode 1 blends
// within a cell and mode 2 takes one probe by index.
class ProbeTestRenderer : public ObjectLightsTestRenderer
{
public:
    void SetProbeMode(int mode) { m_UseLightProbes = mode; }
};

class LightProbesTest : public LightTestBase
{
protected:
    void TearDown() override
    {
        // The colour space source outlives a test, so it is cleared here; otherwise later tests
        // would run in gamma space.
        SetActiveColorSpaceSource(nullptr);
        LightTestBase::TearDown();
    }

    LightProbes* MakeProbes(const LightProbeData& data, const dynamic_array<SphericalHarmonicsL2>& records)
    {
        auto* probes = static_cast<LightProbes*>(
            Object::Produce(LightProbes::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Named before the data is set, so that an error about the data can carry the name; the
        // fault tests look for 'TestProbes' in the log.
        probes->SetName("TestProbes");
        probes->SetData(data, records);
        // The object goes into the fixture's list, and the tests do not destroy it themselves.
        m_Objects.push_back(probes);
        return probes;
    }

    LightProbes* MakeRegularProbes()
    {
        LightProbeData data;
        std::string error;
        // EXPECT is used because a gtest ASSERT returns without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(BuildLightProbeCells(RegularProbeSource(), data, error)) << error;
        return MakeProbes(data, ProbeTestRecords(4));
    }

    // The outer cell built on the hull face opposite probe `opposite` of the regular tetrahedron.
    static int OuterCellOpposite(const LightProbes& probes, int opposite)
    {
        // Cell 0 is the one inner cell, and its neighbour k lies across the face that leaves out
        // corner k.
        return probes.GetData().m_Tetrahedralization.m_Tetrahedra[0].neighbors[opposite];
    }
};

Vector3f ProbeTestBlend(const LightProbes& probes, const Tetrahedron& cell, const float weights[4])
{
    Vector3f p(0, 0, 0);
    // In an outer cell indices[3] holds the kind of cell, a negative number, and not a probe.
    // Reading it as a position index would run outside the array.
    for (int k = 0; k < (cell.IsOuterCell() ? 3 : 4); ++k)
        p += probes.GetData().m_Positions[size_t(cell.indices[k])] * weights[k];
    return p;
}

// --- the builder's cells -------------------------------------------------------------------------

TEST_F(LightProbesTest, BuiltCellsCloseTheHullAroundOneTetrahedron)
{
    LightProbes* probes = MakeRegularProbes();
    const dynamic_array<Tetrahedron>& cells = probes->GetData().m_Tetrahedralization.m_Tetrahedra;
    // One inner cell and one outer cell for each of its four faces.
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_TRUE(probes->IsTessellationValid());
    for (int k = 0; k < 4; ++k)
    {
        const Tetrahedron& outer = cells[size_t(cells[0].neighbors[k])];
        EXPECT_TRUE(outer.IsOuterCell());
        // The fourth neighbour of an outer cell leads back inwards, to the tetrahedron its hull
        // triangle belongs to.
        EXPECT_EQ(outer.neighbors[3], 0);
        // The hull triangle faces away from the probe it leaves out.
        const Vector3f* p = probes->GetData().m_Positions.data();
        // The order of the corners fixes the side the triangle faces. Swapping two of them would
        // turn the normal round and make the hull's outside look like its inside.
        const Vector3f normal =
            Cross(p[outer.indices[2]] - p[outer.indices[0]], p[outer.indices[1]] - p[outer.indices[0]]);
        // Probe k is the corner that cell 0's neighbour k leaves out, so it must lie behind the
        // triangle.
        EXPECT_LT(Dot(normal, p[k] - p[outer.indices[0]]), 0.0f);
    }
}

// --- the walk ------------------------------------------------------------------------------------

TEST_F(LightProbesTest, AtAProbeTheWeightIsOneAndTheRecordIsTheProbes)
{
    LightProbes* probes = MakeRegularProbes();
    for (int probe = 0; probe < 4; ++probe)
    {
        // A hint of -1 names no cell, so the walk starts at cell 0.
        int32_t cell = -1;
        float weights[4];
        SphericalHarmonicsL2 sh;
        probes->GetInterpolatedProbe(probes->GetData().m_Positions[size_t(probe)], 1.0f, cell, weights, sh);
        EXPECT_EQ(cell, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(weights[k], k == probe ? 1.0f : 0.0f, 1e-5f) << probe << " " << k;
        // At a probe the other three weights are close to zero, so the blend must come back as
        // that probe's own record: probe 2 gives the record starting at 3.
        const SphericalHarmonicsL2 expected = ProbeTestRecord(float(probe + 1));
        for (int i = 0; i < SphericalHarmonicsL2::kFloats; ++i)
            EXPECT_NEAR(sh.sh[i], expected.sh[i], 1e-4f);
    }
}

TEST_F(LightProbesTest, PositionsOutsideTheHullLandInAnOuterCellThatHoldsThem)
{
    LightProbes* probes = MakeRegularProbes();
    const Vector3f positions[] = {Vector3f(3, 0.2f, 0.1f), Vector3f(-2, -2.5f, 0.3f),
                                  Vector3f(0.1f, 0.2f, -4), Vector3f(5, 5, -5)};
    for (const Vector3f& position : positions)
    {
        // Starting in the inner cell makes the walk cross a hull face to reach the answer.
        int32_t cell = 0;
        float weights[4];
        probes->FindCell(position, cell, weights);
        ASSERT_GE(cell, 1);
        const Tetrahedron& found = probes->GetData().m_Tetrahedralization.m_Tetrahedra[size_t(cell)];
        EXPECT_TRUE(found.IsOuterCell());
        // An accepted outer cell blends three probes and leaves the fourth weight at exactly zero.
        EXPECT_EQ(weights[3], 0.0f);
        EXPECT_NEAR(weights[0] + weights[1] + weights[2], 1.0f, 1e-4f);
        // Rounding can push a weight slightly below zero on a border between two outer cells,
        // hence the small tolerance.
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(weights[k], -1e-5f) << position.x;
    }
}

// Outside the hull a position lies on the hull triangle moved out along the rays: p - sum(w P) runs
// along sum(w R). Radial rays give cubic cells; rays all pointing up give quadratic (here linear)
// ones, which hold the positions above the two upward hull faces.
TEST_F(LightProbesTest, OuterCellWeightsPlaceThePositionOnTheMovedTriangle)
{
    // Centres of the hull faces opposite probes 1 and 3, which face upwards.
    const Vector3f upFace1 = (Vector3f(1, 1, 1) + Vector3f(-1, 1, -1) + Vector3f(-1, -1, 1)) * (1.0f / 3.0f);
    // These centres work out to (-1/3, 1/3, 1/3) and (1/3, 1/3, -1/3). The parallel case starts
    // from them and goes up, so its positions lie over a face that looks upwards.
    const Vector3f upFace3 = (Vector3f(1, 1, 1) + Vector3f(1, -1, -1) + Vector3f(-1, 1, -1)) * (1.0f / 3.0f);
    // The expected kind is the value of indices[3] in each outer cell: -1 for the cubic form and
    // -2 for the quadratic one.
    struct RayCase
    {
        const char* name;
        bool parallel;
        int32_t kind;
        std::vector<Vector3f> positions;
    };
    const RayCase cases[] = {
        {"radial",
         false,
         -1,
         {Vector3f(2, 1.5f, 0.5f), Vector3f(0.3f, 3, -0.2f), Vector3f(-0.5f, 2.5f, 1.5f)}},
        {"parallel", true, -2, {upFace1 + Vector3f(0, 2, 0), upFace3 + Vector3f(0.1f, 1.5f, -0.1f)}}};
    for (const RayCase& c : cases)
    {
        LightProbeSource source = RegularProbeSource();
        // The rays are replaced before the build, because the builder derives the kind and matrix
        // of the outer cells from them.
        if (c.parallel)
            for (Vector3f& ray : source.hullRays)
                ray = Vector3f(0.0f, 1.0f, 0.0f);
        LightProbeData data;
        std::string error;
        ASSERT_TRUE(BuildLightProbeCells(source, data, error)) << error;
        LightProbes* probes = MakeProbes(data, ProbeTestRecords(4));
        const dynamic_array<Tetrahedron>& cells = probes->GetData().m_Tetrahedralization.m_Tetrahedra;
        // Cell 0 is the inner tetrahedron, so the check of the kind starts at cell 1.
        for (size_t i = 1; i < cells.size(); ++i)
            EXPECT_EQ(cells[i].indices[3], c.kind) << c.name;
        for (const Vector3f& position : c.positions)
        {
            int32_t cell = 0;
            float weights[4];
            probes->FindCell(position, cell, weights);
            const Tetrahedron& found = cells[size_t(cell)];
            ASSERT_TRUE(found.IsOuterCell()) << c.name;
            // The same weights blend the three corners and their three rays. The first sum is a
            // point on the hull triangle, the second the direction in which that point moves
            // outwards.
            Vector3f base(0, 0, 0), ray(0, 0, 0);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_GE(weights[k], -1e-4f) << c.name;
                base += probes->GetData().m_Positions[size_t(found.indices[k])] * weights[k];
                ray +=
                    probes->GetData().m_Tetrahedralization.m_HullRays[size_t(found.indices[k])] * weights[k];
            }
            EXPECT_NEAR(weights[0] + weights[1] + weights[2], 1.0f, 1e-4f);
            // The cross product vanishes when the step from the hull point to the position runs
            // along the blended ray, whatever the distance travelled.
            const Vector3f off = Cross(position - base, ray);
            // A cross product grows with both lengths. Scaling the bound by them limits the sine
            // of the angle to about 0.001, and the added constant covers very short steps.
            EXPECT_NEAR(Magnitude(off), 0.0f, 1e-3f * Magnitude(position - base) * Magnitude(ray) + 1e-4f)
                << c.name << " " << position.x;
        }
    }
}

TEST_F(LightProbesTest, APositionOnASharedFaceIsAcceptedByTheFirstCell)
{
    LightProbes* probes = MakeProbes(UnitProbeCells(), ProbeTestRecords(4));
    // On cell 0's face opposite corner 0 (x = 0), which it shares with cell 1.
    const Vector3f onFace(0.0f, 0.3f, 0.2f);
    // The weights in cell 0 are (0, 0.3, 0.2, 0.5), and a zero weight still counts as inside. Both
    // cells therefore accept the position, and the walk stays where its hint put it.
    for (int32_t start : {0, 1})
    {
        int32_t cell = start;
        float weights[4];
        probes->FindCell(onFace, cell, weights);
        EXPECT_EQ(cell, start);
    }
    int32_t cell = 0;
    float weights[4];
    probes->FindCell(onFace, cell, weights);
    // An exact comparison is fine: the x coordinate is zero and passes through a unit matrix.
    EXPECT_EQ(weights[0], 0.0f);
    // The remainder is 1 - 0 - 0.3 - 0.2 = 0.5.
    EXPECT_FLOAT_EQ(weights[3], 0.5f);
}

TEST_F(LightProbesTest, TiesCrossTheFaceOfTheLaterCorner)
{
    LightProbes* probes = MakeProbes(UnitProbeCells(), ProbeTestRecords(4));
    struct TieCase
    {
        Vector3f position;
        int32_t expectedCell;
    };
    // Cell 0's weights are (x, y, z, 1 - x - y - z); neighbour k of cell 0 is cell k + 1.
    const TieCase cases[] = {
        {Vector3f(-0.5f, -0.5f, 1.0f), 2}, // w0 = w1: corner 1
        {Vector3f(-0.5f, 1.0f, -0.5f), 3}, // w0 = w2: corner 2
        {Vector3f(1.0f, -0.5f, -0.5f), 3}, // w1 = w2: corner 2
        {Vector3f(1.0f, 1.0f, 1.5f), 4},   // w3 = -2.5 alone: corner 3
        {Vector3f(-1.0f, 1.0f, 1.0f), 1},  // w0 alone
    };
    for (const TieCase& c : cases)
    {
        // Cell 0 has to be the start, since from another cell the position would be accepted at
        // once.
        int32_t cell = -1;
        float weights[4];
        probes->FindCell(c.position, cell, weights);
        EXPECT_EQ(cell, c.expectedCell) << c.position.x << " " << c.position.y << " " << c.position.z;
    }
}

TEST_F(LightProbesTest, HintsOutsideTheCellsStartAtCellZero)
{
    LightProbes* probes = MakeProbes(UnitProbeCells(), ProbeTestRecords(4));
    const Vector3f inside(0.1f, 0.2f, 0.3f);
    struct HintCase
    {
        int32_t hint;
        int32_t expected;
    };
    // There are five cells, so 5 is the first hint past the end. Hints 3 and 4 are valid and come
    // back unchanged because those cells accept every position.
    const HintCase cases[] = {{-1, 0}, {5, 0}, {99, 0}, {-7, 0}, {3, 3}, {4, 4}};
    for (const HintCase& c : cases)
    {
        int32_t cell = c.hint;
        float weights[4];
        probes->FindCell(inside, cell, weights);
        EXPECT_EQ(cell, c.expected) << c.hint;
    }
}

TEST_F(LightProbesTest, BehindAHullTriangleTheWalkStepsInward)
{
    LightProbes* probes = MakeRegularProbes();
    // The walk is to start outside the hull while the position lies inside, the reverse of the
    // usual way.
    const int outerIndex = OuterCellOpposite(*probes, 0);
    const Tetrahedron& outer = probes->GetData().m_Tetrahedralization.m_Tetrahedra[size_t(outerIndex)];
    const Vector3f* p = probes->GetData().m_Positions.data();
    const Vector3f inside(0.1f, 0.05f, -0.1f);
    float weights[4];
    // The corners are passed in the order of the cell's own indices, since that order decides
    // which side of the triangle counts as outside.
    probes->GetOuterCellWeights(outer, p[outer.indices[0]], p[outer.indices[1]], p[outer.indices[2]], inside,
                                weights);
    EXPECT_EQ(weights[0], 0.0f);
    EXPECT_EQ(weights[1], 0.0f);
    EXPECT_EQ(weights[2], 0.0f);
    // A position behind the triangle has no outer weights. The -1 in the fourth place reports this
    // and matches neighbour 3, the way back inside.
    EXPECT_EQ(weights[3], -1.0f);

    int32_t cell = outerIndex;
    probes->FindCell(inside, cell, weights);
    EXPECT_EQ(cell, 0);
    // Blending the corner positions with the weights must give the position back, which shows that
    // the weights belong to cell 0 and not to the outer cell the walk began in.
    const Vector3f blended =
        ProbeTestBlend(*probes, probes->GetData().m_Tetrahedralization.m_Tetrahedra[0], weights);
    EXPECT_NEAR(blended.x, inside.x, 1e-5f);
    EXPECT_NEAR(blended.y, inside.y, 1e-5f);
    EXPECT_NEAR(blended.z, inside.z, 1e-5f);
}

// An outer cell over the triangle (0,0,0), (0,1,0), (1,0,0) (facing +z) with rays that spread,
// and constant polynomial coefficients a, b, c.
struct OuterCellCase
{
    const char* name;
    int32_t kind; // indices[3]
    // Put in the fourth column of the cell's matrix, where they do not depend on the position.
    float a, b, c;
    bool onTriangle; // t = 0: the position's own barycentric coordinates in the hull triangle
};

class LightProbesOuterCellTest : public LightProbesTest, public ::testing::WithParamInterface<OuterCellCase>
{
};

TEST_P(LightProbesOuterCellTest, RootOfTheRayPolynomial)
{
    const OuterCellCase& c = GetParam();
    LightProbeData data = UnitProbeCells();
    const Vector3f centre(1.0f / 3.0f, 1.0f / 3.0f, 0.0f);
    // Hull rays are looked up by probe index, so all four probes get one, including the probe that
    // is not a corner of the triangle.
    for (const Vector3f& p : data.m_Positions)
        data.m_Tetrahedralization.m_HullRays.push_back(p - centre);
    LightProbes* probes = MakeProbes(data, ProbeTestRecords(4));
    // The rest of the matrix stays zero, so the position adds nothing to the polynomial and each
    // case controls its coefficients completely.
    Tetrahedron outer{};
    outer.indices[0] = 3; // (0,0,0)
    outer.indices[1] = 1; // (0,1,0)
    outer.indices[2] = 0; // (1,0,0)
    outer.indices[3] = c.kind;
    outer.matrix.e[0][3] = c.a;
    outer.matrix.e[1][3] = c.b;
    outer.matrix.e[2][3] = c.c;
    // Taken from the asset, but only for the corner positions: the outer cell itself is local and
    // is never stored in the asset.
    const Vector3f* p = probes->GetData().m_Positions.data();
    // Above probe 3 (the origin): barycentric (1, 0, 0) in the hull triangle.
    const Vector3f position(0.0f, 0.0f, 0.5f);
    float weights[4];
    // With this order of corners the triangle's normal is (1,0,0) x (0,1,0) = +z. The position at
    // z = 0.5 is in front of it and is not turned away as lying behind.
    probes->GetOuterCellWeights(outer, p[3], p[1], p[0], position, weights);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(std::isfinite(weights[k]));
    EXPECT_NEAR(weights[0] + weights[1] + weights[2], 1.0f, 1e-5f);
    // The fourth weight would be -1 if the position had been taken as behind the triangle.
    EXPECT_EQ(weights[3], 0.0f);
    // With t = 0 the triangle does not move, and the position lies straight above its first
    // corner, which then has the whole weight.
    if (c.onTriangle)
    {
        EXPECT_NEAR(weights[0], 1.0f, 1e-6f);
        EXPECT_NEAR(weights[1], 0.0f, 1e-6f);
        EXPECT_NEAR(weights[2], 0.0f, 1e-6f);
    }
    else
        EXPECT_GT(std::fabs(weights[0] - 1.0f), 0.01f);
}

// For a = 0, b = 1, c = -2 the quadratic shrinks to t - 2 with root 2. The triangle then grows
// threefold about its centre, and the first weight drops from 1 to 1/3 + (2/3)/3 = 5/9. For a = 1,
// b = 0, c = 1 the discriminant is -4, so there is no real root and t = 0 is used. The cubic with
// b = -1 has the roots -1, 0 and 1, and the expected result rules out 0.
INSTANTIATE_TEST_SUITE_P(
    Roots, LightProbesOuterCellTest,
    ::testing::Values(OuterCellCase{"QuadraticNegativeDiscriminant", -2, 1.0f, 0.0f, 1.0f, true},
                      OuterCellCase{"QuadraticVanishingTerms", -2, 0.000001f, -0.000001f, 5.0f, true},
                      OuterCellCase{"QuadraticLinearRoot", -2, 0.0f, 1.0f, -2.0f, false},
                      OuterCellCase{"CubicAllZero", -1, 0.0f, 0.0f, 0.0f, true},
                      OuterCellCase{"CubicWithZeroQAndPositiveR", -1, 0.0f, 0.0f, 2.0f, false},
                      OuterCellCase{"CubicThreeRealRoots", -1, 0.0f, -1.0f, 0.0f, false}),
    [](const ::testing::TestParamInfo<OuterCellCase>& info) { return std::string(info.param.name); });

TEST_F(LightProbesTest, WithoutTetrahedraTheResultIsZeroAndNoCell)
{
    LightProbeData data;
    data.m_Positions.push_back(Vector3f(0, 0, 0));
    LightProbes* probes = MakeProbes(data, ProbeTestRecords(1));
    // The cell, weights and coefficients start with values that cannot be the result, so the
    // checks show that each output is written even when there is no tessellation.
    int32_t cell = 3;
    float weights[4] = {9, 9, 9, 9};
    SphericalHarmonicsL2 sh = ProbeTestRecord(7.0f);
    probes->GetInterpolatedProbe(Vector3f(1, 2, 3), 1.0f, cell, weights, sh);
    EXPECT_EQ(cell, -1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(weights[k], 0.0f);
    for (float f : sh.sh)
        EXPECT_EQ(f, 0.0f);
}

// --- the blend -----------------------------------------------------------------------------------

TEST_F(LightProbesTest, RealtimeOutputGoesToTheFirstOrderCoefficientsWithItsWeight)
{
    LightProbes* probes = MakeRegularProbes();
    // Indexed by probe, colour channel and coefficient. Only probe 1 is filled, so reading another
    // probe's record would add nothing and fail the comparison.
    float records[4][3][4] = {};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k)
            records[1][c][k] = float(10 * (c + 1) + k);
    const RealtimeProbeBuffer buffer{4, records};
    probes->AttachRealtimeProbeBuffer(&buffer);
    // The asset keeps the address of the buffer it is given, so the buffer and its records must
    // live as long as they are attached.
    ASSERT_EQ(probes->GetRealtimeProbeBuffer(), &buffer);

    SphericalHarmonicsL2 sh;
    probes->GetProbeSH(1, 0.5f, sh);
    const SphericalHarmonicsL2 baked = ProbeTestRecord(2.0f);
    // Entry k names the baked coefficient that realtime value k is added to, so values 1, 2 and 3
    // go to coefficients 3, 1 and 2.
    const int targets[4] = {0, 3, 1, 2};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 9; ++i)
        {
            // For channel 1, value 1 is 21. Half of it, 10.5, is added to sh[12], turning 2.12
            // into 12.62. Coefficients 4 to 8 of a channel get nothing and stay as baked.
            float added = 0.0f;
            for (int k = 0; k < 4; ++k)
                if (targets[k] == i)
                    added = 0.5f * records[1][c][k];
            EXPECT_FLOAT_EQ(sh.sh[9 * c + i], baked.sh[9 * c + i] + added) << c << " " << i;
        }
}

TEST_F(LightProbesTest, OnlyABufferOfTheProbeCountIsAttachedAndNullDetaches)
{
    LightProbes* probes = MakeRegularProbes();
    float records[5][3][4] = {};
    const RealtimeProbeBuffer right{4, records};
    const RealtimeProbeBuffer wrong{5, records};
    probes->AttachRealtimeProbeBuffer(&right);
    // The asset has four probes, so a buffer of five is refused, and the one attached before stays
    // in place.
    probes->AttachRealtimeProbeBuffer(&wrong);
    EXPECT_EQ(probes->GetRealtimeProbeBuffer(), &right);
    probes->AttachRealtimeProbeBuffer(nullptr);
    EXPECT_EQ(probes->GetRealtimeProbeBuffer(), nullptr);
}

TEST_F(LightProbesTest, ProbesPastTheBakedRecordsGiveZero)
{
    LightProbeData data;
    std::string error;
    ASSERT_TRUE(BuildLightProbeCells(RegularProbeSource(), data, error)) << error;
    // Only two records are given for the four probes, so probes 2 and 3 exist but have no
    // coefficients.
    LightProbes* probes = MakeProbes(data, ProbeTestRecords(2));
    // The negative and the far index are not probes at all, and they must give the same zero
    // result without reading outside the records.
    for (int32_t probe : {2, 3, -1, 1000})
    {
        SphericalHarmonicsL2 sh = ProbeTestRecord(5.0f);
        probes->GetProbeSH(probe, 1.0f, sh);
        for (float f : sh.sh)
            EXPECT_EQ(f, 0.0f) << probe;
    }
    // Probe 1 is the last one with a record and shows that the limit does not cut off a valid
    // index.
    SphericalHarmonicsL2 sh;
    probes->GetProbeSH(1, 1.0f, sh);
    EXPECT_EQ(sh.sh[0], ProbeTestRecord(2.0f).sh[0]);
}

TEST_F(LightProbesTest, GammaSpaceCorrectsOnceAfterBlending)
{
    LightProbes* probes = MakeRegularProbes();
    const Vector3f position(0.2f, -0.1f, 0.05f);
    int32_t cell = -1;
    float weights[4];
    SphericalHarmonicsL2 linear;
    // Taken while the colour space is still linear, as the base for the expected value. The
    // weights it leaves behind are replaced by the next call.
    probes->GetInterpolatedProbe(position, 1.0f, cell, weights, linear);

    SetActiveColorSpaceSource(&ProbeTestGammaSource);
    SphericalHarmonicsL2 gamma;
    probes->GetInterpolatedProbe(position, 1.0f, cell, weights, gamma);
    // The expected value converts the finished blend, so a conversion done twice or not at all
    // would show up.
    SphericalHarmonicsL2 expected = linear;
    expected.ConvertLinearToGamma();
    for (int i = 0; i < SphericalHarmonicsL2::kFloats; ++i)
        EXPECT_FLOAT_EQ(gamma.sh[i], expected.sh[i]) << i;

    // Per corner it would differ.
    SphericalHarmonicsL2 perCorner;
    // Builds the result of the other order, converting each corner before weighting it.
    perCorner.SetZero();
    for (int k = 0; k < 4; ++k)
    {
        SphericalHarmonicsL2 corner = ProbeTestRecord(float(k + 1));
        corner.ConvertLinearToGamma();
        perCorner.AddWeighted(corner, weights[k]);
    }
    // The conversion is not linear, so the two orders give different numbers. Without this check
    // the position could be one where they happen to agree, and the test would prove nothing.
    EXPECT_GT(std::fabs(perCorner.sh[0] - gamma.sh[0]), 1e-3f);

    SphericalHarmonicsL2 single;
    // The lookup of one probe has no blend, but it must convert its result as well.
    probes->GetSingleProbeSH(2, 1.0f, single);
    SphericalHarmonicsL2 singleExpected = ProbeTestRecord(3.0f);
    singleExpected.ConvertLinearToGamma();
    EXPECT_FLOAT_EQ(single.sh[4], singleExpected.sh[4]);
}

TEST_F(LightProbesTest, RenderersWithALightmapAreNotLitByProbes)
{
    struct LitCase
    {
        int mode;
        int staticIndex;
        int dynamicIndex;
        bool tetrahedra;
        bool probes;
        bool lit;
    };
    // Indices 0xFFFF and 0xFFFE count as having no lightmap, while 0xFFFD already counts as one.
    // Mode 1 depends on the tetrahedra flag alone and mode 2 on the probes flag alone; a lightmap
    // in either slot rules probes out in mode 1.
    const LitCase cases[] = {
        {1, 0xFFFF, 0xFFFF, true, false, true},  {1, 0xFFFE, 0xFFFF, true, true, true},
        {1, 0xFFFD, 0xFFFF, true, true, false},  {1, 0xFFFF, 3, true, true, false},
        {1, 0xFFFF, 0xFFFF, false, true, false}, {2, 0xFFFF, 0xFFFF, false, true, true},
        {2, 0xFFFF, 0xFFFF, true, false, false}, {0, 0xFFFF, 0xFFFF, true, true, false},
    };
    for (const LitCase& c : cases)
    {
        ProbeTestRenderer renderer;
        renderer.SetProbeMode(c.mode);
        // Slot 0 holds the static lightmap index and slot 1 the dynamic one.
        renderer.SetLightmapIndex(0, c.staticIndex);
        renderer.SetLightmapIndex(1, c.dynamicIndex);
        EXPECT_EQ(renderer.IsLitByLightProbes(c.tetrahedra, c.probes), c.lit)
            << c.mode << " " << c.staticIndex << " " << c.dynamicIndex;
    }
}

// --- faults of stored data -----------------------------------------------------------------------

struct TessellationFaultCase
{
    const char* name;
    void (*spoil)(LightProbeData& data);
    // A part of the expected message that names the offending value, so that a case cannot pass on
    // the error of a different check.
    const char* messagePart;
};

class LightProbesFaultTest : public LightProbesTest,
                             public ::testing::WithParamInterface<TessellationFaultCase>
{
};

TEST_P(LightProbesFaultTest, ABadTessellationCountsAsNoneWithAnError)
{
    const TessellationFaultCase& c = GetParam();
    LightProbeData data;
    std::string error;
    ASSERT_TRUE(BuildLightProbeCells(RegularProbeSource(), data, error)) << error;
    // The damage is done after the build, because the builder's own output passes the checks.
    c.spoil(data);
    LightProbes* probes = MakeProbes(data, ProbeTestRecords(4));
    EXPECT_FALSE(probes->IsTessellationValid());
    // Callers that ask for the number of cells see none, although the damaged cells were handed
    // over.
    EXPECT_EQ(probes->GetTetrahedraCount(), 0u);
    // One fault must give one message, not one for each cell or lookup.
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_NE(LoggedErrors()[0].find("'TestProbes'"), std::string::npos) << LoggedErrors()[0];
    EXPECT_NE(LoggedErrors()[0].find(c.messagePart), std::string::npos) << LoggedErrors()[0];

    // Cell 2 would be a usable hint in an intact set of five cells, so the -1 expected below comes
    // from the rejected tessellation and not from the hint.
    int32_t cell = 2;
    float weights[4];
    SphericalHarmonicsL2 sh;
    probes->GetInterpolatedProbe(Vector3f(0, 0, 0), 1.0f, cell, weights, sh);
    EXPECT_EQ(cell, -1);
    EXPECT_EQ(sh.sh[0], 0.0f);
    // The probes themselves still light by index.
    EXPECT_TRUE(probes->GetSingleProbeSH(1, 1.0f, sh));
    // Looking up a probe by index uses no cells, so it keeps working when the tessellation is
    // rejected.
    EXPECT_EQ(sh.sh[0], ProbeTestRecord(2.0f).sh[0]);
}

// The regular set has four probes and five cells, so probe 4 and neighbour 5 are the first values
// out of range. Two hull rays are too few for outer cells that refer to four probes.
INSTANTIATE_TEST_SUITE_P(
    Stored, LightProbesFaultTest,
    ::testing::Values(TessellationFaultCase{"CornerAtTheProbeCount",
                                            [](LightProbeData& d)
                                            { d.m_Tetrahedralization.m_Tetrahedra[0].indices[2] = 4; },
                                            "names probe 4 of 4"},
                      TessellationFaultCase{"NegativeNeighbour",
                                            [](LightProbeData& d)
                                            { d.m_Tetrahedralization.m_Tetrahedra[3].neighbors[1] = -5; },
                                            "names neighbour -5 of 5"},
                      TessellationFaultCase{"NeighbourPastTheCells",
                                            [](LightProbeData& d)
                                            { d.m_Tetrahedralization.m_Tetrahedra[0].neighbors[0] = 5; },
                                            "names neighbour 5 of 5"},
                      TessellationFaultCase{"ShortHullRays",
                                            [](LightProbeData& d)
                                            { d.m_Tetrahedralization.m_HullRays.resize_uninitialized(2); },
                                            "hull ray"}),
    [](const ::testing::TestParamInfo<TessellationFaultCase>& info) { return std::string(info.param.name); });

TEST(LightProbesBarycentric, DegenerateTrianglesGiveFiniteWeightsSummingToOne)
{
    // All three corners in one point, three corners on a line, and two corners in one point. Each
    // has no area, so a plain division by the area would give infinities or NaN.
    const Vector3f triangles[][3] = {
        {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)},
        {Vector3f(1, 2, 3), Vector3f(1, 2, 3), Vector3f(4, 0, 1)},
    };
    for (const auto& t : triangles)
    {
        float w[3];
        GetTriangleBarycentric(t[0], t[1], t[2], Vector3f(0.5f, 0.25f, 2.0f), w);
        for (float f : w)
            EXPECT_TRUE(std::isfinite(f));
        EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-6f);
    }
    // The ordinary case: x and y are the weights of the second and third corner, and the first
    // gets 1 - 0.25 - 0.5 = 0.25. The height of 7 above the plane plays no part.
    float w[3];
    GetTriangleBarycentric(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                           Vector3f(0.25f, 0.5f, 7.0f), w);
    EXPECT_FLOAT_EQ(w[0], 0.25f);
    EXPECT_FLOAT_EQ(w[1], 0.25f);
    EXPECT_FLOAT_EQ(w[2], 0.5f);
}

// --- probe sets and the stored form --------------------------------------------------------------

TEST_F(LightProbesTest, ProbeSetsAreFoundByHash)
{
    LightProbeData data = UnitProbeCells();
    // The sets are deliberately not in order of their hashes, so the lookups may not rely on
    // sorted data. Each set is a hash, a first probe and a count.
    data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(5, 0), 0, 2});
    data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(1, 9), 2, 2});
    // The map's value is an index into the sets, not a probe: 1 stands for the second set, whose
    // range is (2, 2).
    data.m_NonTetrahedralizedProbeSetIndexMap.insert({Hash128(1, 9), 1});
    data.m_NonTetrahedralizedProbeSetIndexMap.insert({Hash128(3, 0), 7}); // past the sets
    LightProbes* probes = MakeProbes(data, ProbeTestRecords(4));
    // The ranges come from the loaded sets, before and without the map the realtime GI builds.
    EXPECT_EQ(probes->GetProbeSetRange(Hash128(1, 9)), std::make_pair(2, 2));
    EXPECT_EQ(probes->GetProbeSetRange(Hash128(5, 0)), std::make_pair(0, 2));
    // This hash differs from a stored one only in its second half, so both halves must be
    // compared. An unknown hash gives offset -1 and count 0.
    EXPECT_EQ(probes->GetProbeSetRange(Hash128(1, 8)), std::make_pair(-1, 0));
    // GetProbeSetOffset is asked only after this call, whereas the ranges above are found without
    // it.
    probes->RebuildProbeSetMap();
    EXPECT_EQ(probes->GetProbeSetOffset(Hash128(5, 0)), 0);
    EXPECT_EQ(probes->GetProbeSetOffset(Hash128(1, 9)), 2);
    EXPECT_EQ(probes->GetProbeSetOffset(Hash128(1, 8)), -1);
    EXPECT_EQ(probes->GetNonTetrahedralizedProbeSet(Hash128(1, 9)), std::make_pair(2, 2));
    EXPECT_EQ(probes->GetNonTetrahedralizedProbeSet(Hash128(2, 0)), std::make_pair(-1, 0));
    // The hash is in the map, but it names set 7 of two. The result must be the same as for an
    // unknown hash, not a read past the sets.
    EXPECT_EQ(probes->GetNonTetrahedralizedProbeSet(Hash128(3, 0)), std::make_pair(-1, 0));
}

TEST_F(LightProbesTest, StoredFormRoundTripsInEitherByteOrderAndIsCheckedOnRead)
{
    LightProbeData data;
    std::string error;
    ASSERT_TRUE(BuildLightProbeCells(RegularProbeSource(), data, error)) << error;
    // Eight different bytes in the first half of the hash make a byte order mistake visible, which
    // equal or zero bytes would hide.
    data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(0x0102030405060708ull, 9), 1, 3});
    data.m_NonTetrahedralizedProbeSetIndexMap.insert({Hash128(4, 4), 0});
    LightProbes* source = MakeProbes(data, ProbeTestRecords(4));
    for (bool swapped : {false, true})
    {
        // The target starts empty, so whatever is found in it afterwards came from the stream.
        LightProbes* read = MakeProbes(LightProbeData(), dynamic_array<SphericalHarmonicsL2>());
        if (swapped)
            StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*source, *read);
        else
            StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*source, *read);
        const LightProbeData& got = read->GetData();
        ASSERT_EQ(got.m_Tetrahedralization.m_Tetrahedra.size(), 5u);
        // A bitwise comparison covers indices, neighbours and matrices at once, and shows that
        // reading swapped data restores the native byte order.
        EXPECT_EQ(std::memcmp(got.m_Tetrahedralization.m_Tetrahedra.data(),
                              data.m_Tetrahedralization.m_Tetrahedra.data(), 5 * sizeof(Tetrahedron)),
                  0);
        ASSERT_EQ(got.m_Positions.size(), 4u);
        EXPECT_EQ(got.m_Positions[3].z, 1.0f);
        ASSERT_EQ(got.m_ProbeSets.size(), 1u);
        EXPECT_EQ(got.m_ProbeSets[0].m_Hash, Hash128(0x0102030405060708ull, 9));
        EXPECT_EQ(got.m_ProbeSets[0].m_Size, 3);
        // The map leads to set 0, whose range is (1, 3), so both the map and the set must have
        // survived the round trip.
        EXPECT_EQ(read->GetNonTetrahedralizedProbeSet(Hash128(4, 4)), std::make_pair(1, 3));
        ASSERT_EQ(read->GetBakedCoefficients().size(), 4u);
        // The last float of the last record, 4.26, shows that the array was read to its end.
        EXPECT_EQ(read->GetBakedCoefficients()[3].sh[26], ProbeTestRecord(4.0f).sh[26]);
        EXPECT_TRUE(read->IsTessellationValid());
    }

    // A stored neighbour outside the cells is caught by the reader.
    data.m_Tetrahedralization.m_Tetrahedra[2].neighbors[0] = 40;
    LightProbes* bad = MakeProbes(data, ProbeTestRecords(4));
    // The check is made on a second object, since the first was already checked when its data was
    // set.
    LightProbes* read = MakeProbes(LightProbeData(), dynamic_array<SphericalHarmonicsL2>());
    StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*bad, *read);
    EXPECT_FALSE(read->IsTessellationValid());
    EXPECT_EQ(read->GetTetrahedraCount(), 0u);
}

// The type-tree checked reader checks the cells too.
TEST_F(LightProbesTest, SafeReadChecksTheStoredCells)
{
    LightProbeData data;
    std::string error;
    ASSERT_TRUE(BuildLightProbeCells(RegularProbeSource(), data, error)) << error;
    // The valid pass shows that the reader accepts good cells; without it, a reader that rejected
    // everything would pass too.
    for (bool spoil : {false, true})
    {
        if (spoil)
            data.m_Tetrahedralization.m_Tetrahedra[1].indices[1] = -2;
        LightProbes* source = MakeProbes(data, ProbeTestRecords(4));
        TypeTree tree;
        // The tree describes the layout of the stored bytes, and the reader below is guided by it
        // instead of by a fixed layout.
        GenerateTypeTree(static_cast<Object&>(*source), tree, 0);
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer write(0);
        write.SetupWrite(writer);
        source->Transfer(write);
        write.CompleteWriting();
        // The buffer has one byte more than the stream. The reader gets the true length as the end
        // of the data and the larger size as the size of the block.
        std::vector<uint8_t> bytes(writer.FileLength() + 1);
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize]
                                         [i % BlockMemoryCacheWriter::kBlockSize];
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
        SafeReadTransfer read;
        read.SetupReadObject(cacher, tree.Root(), 0, bytes.size() - 1, 0u);
        LightProbes* got = MakeProbes(LightProbeData(), dynamic_array<SphericalHarmonicsL2>());
        got->TransferSafeRead(read);
        read.EndReadObject();
        // The damaged cells are still held after the read. Validity and the count from
        // GetTetrahedraCount are what keep them out of use.
        EXPECT_EQ(got->GetData().m_Tetrahedralization.m_Tetrahedra.size(), 5u);
        EXPECT_EQ(got->IsTessellationValid(), !spoil);
        EXPECT_EQ(got->GetTetrahedraCount(), spoil ? 0u : 5u);
    }
}

TEST_F(LightProbesTest, TypeTreeNamesTheFieldsInOrder)
{
    LightProbes* probes = MakeRegularProbes();
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*probes), tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "LightProbes");
    // In these paths "Array.data" stands for one element of the array, so the node found describes
    // a single cell.
    const TypeTreeIterator tetrahedron =
        FindTypeTreeNodeByPath(tree.Root(), "m_Data.m_Tetrahedralization.m_Tetrahedra.Array.data");
    EXPECT_STREQ(tetrahedron.Type(), "Tetrahedron");
    // The last neighbour and the last matrix entry are looked up to show that the whole cell is
    // described, not just its beginning.
    EXPECT_STREQ(FindTypeTreeNodeByPath(tetrahedron, "neighbors[3]").Type(), "int");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tetrahedron, "matrix.e23").Type(), "float");
    const TypeTreeIterator ray =
        FindTypeTreeNodeByPath(tree.Root(), "m_Data.m_Tetrahedralization.m_HullRays.Array.data");
    EXPECT_STREQ(ray.Type(), "Vector3f");
    EXPECT_NE(ray.Node().m_MetaFlag & 0x200000u, 0u);
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_Data.m_ProbeSets.Array.data.m_Hash").Type(),
                 "Hash128");
    const TypeTreeIterator map =
        FindTypeTreeNodeByPath(tree.Root(), "m_Data.m_NonTetrahedralizedProbeSetIndexMap");
    EXPECT_STREQ(map.Type(), "map");
    // Each map element is a pair, and its second part is the index of a probe set.
    EXPECT_STREQ(FindTypeTreeNodeByPath(map, "Array.data.second").Type(), "int");
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_BakedCoefficients.Array.data").Type(),
                 "SphericalHarmonicsL2");
}

// The cells stored in the file's resource image as (count, offset): a view of the image when it
// is there, nothing (and the reader's report) when the offset points past it.
TEST_F(LightProbesTest, CellsFromTheResourceImageAreAViewOrEmptyWhenOutOfRange)
{
    LightProbeData data;
    std::string error;
    ASSERT_TRUE(BuildLightProbeCells(RegularProbeSource(), data, error)) << error;
    // The image: 16 bytes of padding, then the cells.
    std::vector<uint8_t> image(16, 0xEE);
    // Points into data, which must stay unchanged to the end of the test, as the cells read back
    // are compared with it.
    const uint8_t* cellBytes =
        reinterpret_cast<const uint8_t*>(data.m_Tetrahedralization.m_Tetrahedra.data());
    image.insert(image.end(), cellBytes, cellBytes + 5 * sizeof(Tetrahedron));
    char pattern[] = "/tmp/orvex-probe-image-XXXXXX";
    // mkstemp creates the file to claim a unique name. The descriptor is closed at once because
    // the contents are written by name further down.
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    // The registry may already exist when other tests ran first, so it is destroyed at the end
    // only if it was created here.
    const bool ownRegistry = GetFileSystem() == nullptr;
    if (ownRegistry)
        CreateFileSystemRegistry();
    ASSERT_TRUE(WriteBytesToFile(image.data(), image.size(), pattern));

    // The stream of an asset without cells, its cell count replaced by (count, offset).
    LightProbeData withoutCells = data;
    withoutCells.m_Tetrahedralization.m_Tetrahedra.clear();
    LightProbes* source = MakeProbes(withoutCells, ProbeTestRecords(4));
    // The string is stored as a 4-byte length and one character, padded to four bytes, which makes
    // the 8.
    source->SetName("P"); // the name takes 8 bytes: the cell count is at 8
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write(0);
    write.SetupWrite(writer);
    source->Transfer(write);
    write.CompleteWriting();
    std::vector<uint8_t> stream(writer.FileLength());
    for (size_t i = 0; i < stream.size(); ++i)
        stream[i] =
            writer
                .GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    // Confirms both that the count sits at byte 8 and that it is zero, before those four bytes are
    // cut out.
    ASSERT_EQ(stream[8] | stream[9] | stream[10] | stream[11], 0);

    struct ImageCase
    {
        SInt32 offset;
        bool found;
    };
    // Offset 16 skips the padding. The second offset starts inside the image but leaves only 8
    // bytes for five cells, and the third is negative.
    const ImageCase cases[] = {{16, true}, {int32_t(image.size()) - 8, false}, {-4, false}};
    ResourceImage resources(pattern, false);
    ASSERT_EQ(resources.GetSize(), image.size());
    for (const ImageCase& c : cases)
    {
        std::vector<uint8_t> bytes(stream.begin(), stream.begin() + 8);
        // Eight bytes take the place of the 4-byte count, so the copy continues at byte 12 of the
        // stream and ends up four bytes longer.
        const SInt32 words[2] = {5, c.offset};
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(words),
                     reinterpret_cast<const uint8_t*>(words) + 8);
        bytes.insert(bytes.end(), stream.begin() + 12, stream.end());
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, bytes.size(), bytes.size());
        StreamReadTransfer read(0);
        read.SetupRead(cacher, 0, bytes.size());
        // Set after SetupRead and before the transfer, so that the first array of the asset, the
        // cells, is the one taken from the image.
        read.GetCachedReader().SetActiveResourceImage(&resources);
        LightProbes* got = MakeProbes(LightProbeData(), dynamic_array<SphericalHarmonicsL2>());
        got->TransferStreamRead(read);
        // The reader must reach the exact end of the stream even when the range is refused;
        // otherwise the positions and records after the cells would be read from the wrong place.
        EXPECT_EQ(read.EndRead(), bytes.size()) << c.offset;
        // Only the next array comes from the image.
        EXPECT_EQ(read.GetCachedReader().GetActiveResourceImage(), nullptr);
        const dynamic_array<Tetrahedron>& cells = got->GetData().m_Tetrahedralization.m_Tetrahedra;
        EXPECT_EQ(got->GetData().m_Positions.size(), 4u) << c.offset;
        if (c.found)
        {
            ASSERT_EQ(cells.size(), 5u);
            // The array borrows the image's memory instead of copying it, so its contents depend
            // on the image staying alive.
            EXPECT_FALSE(cells.owns_data());
            EXPECT_EQ(std::memcmp(cells.data(), cellBytes, 5 * sizeof(Tetrahedron)), 0);
            EXPECT_EQ(got->GetTetrahedraCount(), 5u);
        }
        else
        {
            EXPECT_TRUE(cells.empty()) << c.offset;
            EXPECT_EQ(got->GetTetrahedraCount(), 0u);
        }
    }
    if (ownRegistry)
        DestroyFileSystemRegistry();
    std::remove(pattern);
}

// --- groups --------------------------------------------------------------------------------------

TEST_F(LightProbesTest, GroupsJoinAtTheFrontOnceAndLeaveCleanly)
{
    auto make = [this]()
    {
        auto* group = static_cast<LightProbeGroup*>(
            Object::Produce(LightProbeGroup::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(group);
        return group;
    };
    // The head is a sentinel in a circular list: an empty list is a head that points to itself,
    // which the test requires before it starts.
    LightProbeGroupNode& head = GetLightProbeGroupList();
    ASSERT_EQ(head.next, &head);
    LightProbeGroup* a = make();
    LightProbeGroup* b = make();
    EXPECT_EQ(a->GetListNode().owner, a);
    // Making a group does not enter it in the list; only AddToManager does.
    EXPECT_FALSE(a->GetListNode().IsListed());
    a->AddToManager();
    b->AddToManager();
    EXPECT_EQ(head.next->owner, b);
    // The group is already listed, so it moves from the back to the front. The length check below
    // would fail if it were entered a second time.
    a->AddToManager();
    EXPECT_EQ(head.next->owner, a);
    EXPECT_EQ(head.next->next->owner, b);
    EXPECT_EQ(head.next->next->next, &head);
    // The backward links are checked as well, since an error there would not show when walking
    // forwards.
    EXPECT_EQ(head.previous->owner, b);

    b->RemoveFromManager();
    b->RemoveFromManager(); // not listed: nothing changes
    EXPECT_EQ(head.next->owner, a);
    EXPECT_EQ(head.next->next, &head);
    EXPECT_EQ(head.previous->owner, a);
    a->RemoveFromManager();
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.previous, &head);
    EXPECT_FALSE(a->GetListNode().IsListed());
}
} // namespace

// --- renderers' probe data through the lightmap settings -----------------------------------------

namespace
{
class LightProbesRendererTest : public LightProbesTest
{
protected:
    void SetUp() override
    {
        LightProbesTest::SetUp();
        // The slot is shared beyond this fixture, so its earlier value is kept and put back in
        // TearDown.
        m_SavedManager = ManagerPtrByIndex(kManagerIndexLightmapSettings);
        m_Settings = static_cast<LightmapSettings*>(
            Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_Settings);
    }
    void TearDown() override
    {
        // Restored before the settings are destroyed, so that the slot never holds a dead object.
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_SavedManager);
        DestroySingleObject(m_Settings);
        LightProbesTest::TearDown();
    }

    Object* m_SavedManager = nullptr;
    LightmapSettings* m_Settings = nullptr;
};

TEST_F(LightProbesRendererTest, FlagsFollowTheSettingsAsset)
{
    EXPECT_FALSE(GetLightProbeFlags().hasProbes);
    LightProbeData positionsOnly;
    // One position and no cells: the asset counts as having probes but no tetrahedra.
    positionsOnly.m_Positions.push_back(Vector3f(0, 0, 0));
    // The settings refer to the asset by instance ID, not by pointer.
    m_Settings->SetLightProbesID(MakeProbes(positionsOnly, ProbeTestRecords(1))->GetInstanceID());
    EXPECT_TRUE(GetLightProbeFlags().hasProbes);
    EXPECT_FALSE(GetLightProbeFlags().hasTetrahedra);

    m_Settings->SetLightProbesID(MakeRegularProbes()->GetInstanceID());
    EXPECT_TRUE(GetLightProbeFlags().hasTetrahedra);
    EXPECT_EQ(GetCurrentLightProbes()->GetInstanceID(), m_Settings->GetLightProbesID());

    LightProbeData broken = UnitProbeCells();
    // Neighbour 9 does not exist among five cells. The flags must treat the rejected tessellation
    // like a missing one, while the probes still count.
    broken.m_Tetrahedralization.m_Tetrahedra[1].neighbors[2] = 9;
    m_Settings->SetLightProbesID(MakeProbes(broken, ProbeTestRecords(4))->GetInstanceID());
    EXPECT_TRUE(GetLightProbeFlags().hasProbes);
    EXPECT_FALSE(GetLightProbeFlags().hasTetrahedra);
    EXPECT_FALSE(GetLightProbeFlags().dualLightmaps);
}

TEST_F(LightProbesRendererTest, RenderersGetTheirProbesByModeOrTheAmbient)
{
    LightProbes* probes = MakeRegularProbes();
    m_Settings->SetLightProbesID(probes->GetInstanceID());
    // Set to 1 because the checks below compare with the stored records unscaled.
    m_Settings->GetGISettings().m_IndirectOutputScale = 1.0f;
    // Starts at 50, far above the probes' values of 1 to 4.26, so a result shows clearly which
    // source it came from.
    const SphericalHarmonicsL2 ambient = ProbeTestRecord(50.0f);

    ProbeTestRenderer renderer;
    VisibleNode node{};
    node.renderer = &renderer;
    node.worldAABB = AABB(Vector3f(1, -1, -1), Vector3f(0.5f, 0.5f, 0.5f)); // centred on probe 1

    SphericalHarmonicsL2 out;
    renderer.SetProbeMode(1);
    GetRendererLightProbeSH(node, ambient, 1, out);
    EXPECT_NEAR(out.sh[0], ProbeTestRecord(2.0f).sh[0], 1e-4f);
    // The cell found by the walk is written back to the renderer, where the next lookup can start
    // from it.
    EXPECT_EQ(renderer.GetLightProbeHint(), 0);

    // With 0 as the third argument the ambient is used even though the renderer asks for probes.
    GetRendererLightProbeSH(node, ambient, 0, out);
    EXPECT_EQ(out.sh[0], ambient.sh[0]);

    renderer.SetProbeMode(2);
    // In mode 2 the hint is the index of the probe itself. The box is still centred on probe 1,
    // yet the result is the record of probe 3, so the position plays no part.
    renderer.SetLightProbeHint(3);
    GetRendererLightProbeSH(node, ambient, 1, out);
    EXPECT_EQ(out.sh[0], ProbeTestRecord(4.0f).sh[0]);

    renderer.SetProbeMode(0);
    GetRendererLightProbeSH(node, ambient, 1, out);
    EXPECT_EQ(out.sh[0], ambient.sh[0]);
}
TEST_F(LightProbesRendererTest, ForwardBlocksOfProbeLitRenderersTakeTheProbesInsteadOfTheAmbient)
{
    LightProbes* probes = MakeRegularProbes();
    m_Settings->SetLightProbesID(probes->GetInstanceID());
    ForwardLightSettings settings;
    settings.maxPixelLights = 2;
    settings.ambientSH = ProbeTestRecord(50.0f);
    // Left empty, so the coefficients in the block can come only from the probes or the ambient.
    ActiveLights lights;
    struct BlockCase
    {
        int mode;
        int staticLightmap;
        bool probeLit;
    };
    // Lightmap index 0 is a real lightmap, so the second renderer falls back to the ambient
    // although its mode asks for probes.
    const BlockCase cases[] = {{1, 0xFFFF, true}, {1, 0, false}, {0, 0xFFFF, false}};
    for (const BlockCase& c : cases)
    {
        // A new renderer for each case starts with the hint -1, which the last check relies on.
        ProbeTestRenderer renderer;
        renderer.SetProbeMode(c.mode);
        renderer.SetLightmapIndex(0, c.staticLightmap);
        VisibleNode node{};
        node.renderer = &renderer;
        node.worldAABB = AABB(Vector3f(-1, -1, 1), Vector3f(0.5f, 0.5f, 0.5f)); // centred on probe 3
        ForwardLightsBuffer buffer{kMemTempAlloc};
        const size_t offset = SetupObjectForwardLights(buffer, nullptr, 0, lights, node, settings);
        // The setup returns a byte offset into the buffer. The block is read in place, so the
        // buffer must not be changed while the reference is in use.
        const ForwardLightsBlock& block =
            *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
        const float expected = c.probeLit ? ProbeTestRecord(4.0f).sh[0] : settings.ambientSH.sh[0];
        EXPECT_NEAR(block.sh.sh[0], expected, 1e-4f) << c.mode << " " << c.staticLightmap;
        // A hint of 0 is the cell the walk ended in; -1 shows that no walk took place for a
        // renderer that uses the ambient.
        EXPECT_EQ(renderer.GetLightProbeHint(), c.probeLit ? 0 : -1);
    }
}
} // namespace
