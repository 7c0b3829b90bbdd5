// Cloth: building from the renderer's mesh and its failures, collision spheres from the collider
// references, the setters' clamps, the constraints handed to the kit, the write-back and fading,
// enabling and disabling, and the cloth scene's lifetime.
#include "Runtime/Physics3DGlue/tests/ClothTestSupport.h"

#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Builds small flags on square grids, steps them with ClothFrame and compares three views of the
// same cloth: the component's own state, the kit cloth behind it, and the vertices written to the
// renderer. Most tests let MakeFlag activate the flag at once; those that need colliders, a scale
// or a disabled cloth in place at build time ask for an inactive one and activate it themselves.
// Tables of cases cover building, collision spheres and clamps, while single tests follow a cloth
// over several frames. Grid vertices run row by row from the pinned back row at z = 0, so the last
// vertex is a free corner.
constexpr float kFree = ClothConstrainCoefficients::kFree;
// For values that went through arithmetic; values that should be stored or passed on untouched are
// compared exactly.
constexpr float kTolerance = 1e-5f;

class ClothTest : public ClothFixture
{
protected:
    // The kit fills a caller's array, so it is sized to the particle count first. The cloth must
    // have been built, as the kit pointer is not checked.
    std::vector<PxClothParticleMotionConstraint> Motion(const Cloth& cloth)
    {
        std::vector<PxClothParticleMotionConstraint> out(cloth.GetKitCloth()->getNbParticles());
        cloth.GetKitCloth()->getMotionConstraints(out.data());
        return out;
    }
    // Copies the particles while the data is locked and unlocks before returning, so a test can
    // keep the result across later frames and compare it with newer ones.
    std::vector<PxClothParticle> Particles(const Cloth& cloth)
    {
        PxClothParticleData* data = cloth.GetKitCloth()->lockParticleData();
        std::vector<PxClothParticle> out(data->particles, data->particles + cloth.GetKitCloth()->getNbParticles());
        data->unlock();
        return out;
    }
    // Returns the collider so that a test can take its instance ID for a cloth's
    // m_SphereColliders.
    SphereCollider& MakeSphere(const char* name, const Vector3f& position, float radius)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        SphereCollider& sphere = AddTo<SphereCollider>(gameObject);
        sphere.SetRadius(radius);
        return sphere;
    }
};

// ---- building

struct BuildCase
{
    const char* name;
    bool renderer;
    bool mesh;
    // Gives all 100 particles of the 10 x 10 grid a maxDistance of 0, which leaves nothing to
    // simulate.
    bool allPinned;
    bool built;
    const char* message; // logged once, or null for none
};

// Adds the parameter to ClothTest, so the table-driven tests use the same helpers as the plain
// ones.
class ClothBuildTest : public ClothTest, public ::testing::WithParamInterface<BuildCase>
{
};

TEST_P(ClothBuildTest, BuildsOrSaysWhyNot)
{
    const BuildCase& c = GetParam();
    // A null mesh still gives a flag, only with nothing to build from; that case is expected to
    // stay silent.
    Mesh* mesh = c.mesh ? &MakeGrid(10) : nullptr;
    std::vector<ClothConstrainCoefficients> coefficients;
    if (c.allPinned)
        coefficients.assign(100, ClothConstrainCoefficients{0.0f, kFree});
    const Flag flag = MakeFlag(mesh, coefficients, true, c.renderer);
    EXPECT_EQ(flag.cloth->GetKitCloth() != nullptr, c.built);
    // Each text is counted in every case: once if it is the expected one, otherwise zero times. A
    // wrong extra message therefore fails as well as a missing one.
    for (const char* text : {"Cannot initialize Cloth: Missing SkinnedMeshRenderer component",
                             "All cloth particles are fixed so the Cloth component is not initialized"})
        EXPECT_EQ(CountLogged(text), c.message != nullptr && std::strcmp(c.message, text) == 0 ? 1 : 0) << text;
    if (c.built)
    {
        // A fresh cloth: one free coefficient per particle, nothing pinned.
        ASSERT_EQ(flag.cloth->m_Coefficients.size(), 100u);
        for (const ClothConstrainCoefficients& k : flag.cloth->m_Coefficients)
            EXPECT_EQ(k.maxDistance, kFree);
        EXPECT_FALSE(flag.cloth->HasPinnedParticles());
        for (const PxClothParticle& p : Particles(*flag.cloth))
            EXPECT_EQ(p.invWeight, 1.0f);
        EXPECT_EQ(flag.renderer->GetCloth(), flag.cloth);
    }
    // Without a renderer or mesh the build stops before a cloth scene is made. The all-pinned case
    // is left out of this check.
    if (!c.renderer || !c.mesh)
    {
        EXPECT_EQ(FindClothScene(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClothBuildTest,
    ::testing::Values(BuildCase{"Fresh", true, true, false, true, nullptr},
                      BuildCase{"AllPinned", true, true, true, false,
                                "All cloth particles are fixed so the Cloth component is not initialized"},
                      BuildCase{"NoRenderer", false, true, false, false,
                                "Cannot initialize Cloth: Missing SkinnedMeshRenderer component"},
                      BuildCase{"NoMesh", true, false, false, false, nullptr}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

// The message must carry the cloth's own instance ID, so that the log leads to the right
// component. Entries with the same text but another ID are not counted.
TEST_F(ClothTest, InitialisationMessagesNameTheCloth)
{
    const Flag flag =
        MakeFlag(&MakeGrid(3), std::vector<ClothConstrainCoefficients>(9, ClothConstrainCoefficients{0.0f, kFree}));
    int named = 0;
    for (const SceneTest::LoggedEntry& entry : SceneTest::Logged())
        if (entry.message == "All cloth particles are fixed so the Cloth component is not initialized")
            named += entry.instanceID == flag.cloth->GetInstanceID() ? 1 : 0;
    EXPECT_EQ(named, 1);
}

TEST_F(ClothTest, AFabricThatCannotBeMadeIsReported)
{
    // Has to come before MakeFlag, because activating the flag already builds the fabric.
    PxTestDevice::failNext(PxTestDevice::eFABRIC);
    const Flag flag = MakeFlag(&MakeGrid(3));
    EXPECT_EQ(flag.cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(CountLogged("Cannot initialize Cloth: Could not create PhysX PxClothFabric"), 1);
}

// The seamed grid stores column 5 twice, so each row has 11 vertices and the mesh 110, while the
// cloth should end up with 10 x 10 particles.
TEST_F(ClothTest, SeamsWeldIntoOneParticleAndDegenerateTrianglesGo)
{
    Mesh& mesh = MakeGrid(10, true);
    ASSERT_EQ(mesh.GetVertexCount(), 110u);
    // One more triangle over the two copies of a seam vertex: degenerate once welded.
    std::vector<uint16_t> indices;
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 9; ++x)
        {
            // Index of a grid corner in the seamed mesh. Columns past the seam move up by one, and
            // column 5 itself has two copies: in row 0, at(5, 0, false) is 5 and at(5, 0, true) is
            // 6.
            const auto at = [](int vx, int vz, bool rightSide)
            { return uint16_t(vz * 11 + vx + (vx > 5 || (vx == 5 && rightSide) ? 1 : 0)); };
            // Quads from column 5 on use the right copy and the others the left, so the two halves
            // share no vertex and are joined only by welding.
            const bool right = x >= 5;
            indices.insert(indices.end(), {at(x, z, right), at(x, z + 1, right), at(x + 1, z, right), at(x + 1, z, right),
                                           at(x, z + 1, right), at(x + 1, z + 1, right)});
        }
    indices.insert(indices.end(), {5, 6, 0});
    mesh.SetIndices(0, indices.data(), uint32_t(indices.size()), kPrimitiveTriangles, kMeshIndices16Bit);
    const Flag flag = MakeFlag(&mesh);
    ASSERT_NE(flag.cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(flag.cloth->GetParticleCount(), 100u);
    // 9 x 9 quads with two triangles each make 162; the added triangle 5, 6, 0 has two equal
    // corners after welding and must not be among them.
    EXPECT_EQ(flag.cloth->GetParticleTriangles().size(), 162u * 3);
    EXPECT_EQ(flag.cloth->GetVertexToParticle()[5], flag.cloth->GetVertexToParticle()[6]);
    const dynamic_array<uint16_t>& triangles = flag.cloth->GetParticleTriangles();
    // Checks every triangle left, since the count alone would not show a degenerate one that took
    // the place of a good one.
    for (size_t t = 0; t < triangles.size(); t += 3)
        EXPECT_TRUE(triangles[t] != triangles[t + 1] && triangles[t + 1] != triangles[t + 2] &&
                    triangles[t] != triangles[t + 2]);
}

TEST_F(ClothTest, ANewMeshOrVertexCountClearsTheCoefficientsAndRebuilds)
{
    Mesh& first = MakeGrid(4);
    Flag flag = MakeFlag(&first, PinnedBackRow(4));
    ClothFrame();
    PxCloth* kitCloth = flag.cloth->GetKitCloth();
    ASSERT_NE(kitCloth, nullptr);
    EXPECT_TRUE(flag.cloth->HasPinnedParticles());

    // Another mesh: the next constraint update builds from it with every particle free.
    Mesh& second = MakeGrid(5);
    // Only the renderer's reference changes here; the cloth notices at the next frame, not at this
    // call.
    flag.renderer->SetMesh(PPtr<Mesh>(second.GetInstanceID()));
    ClothFrame();
    ASSERT_NE(flag.cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(flag.cloth->GetParticleCount(), 25u);
    // Had the old coefficients been kept there would be 16 of them, with the first row pinned;
    // instead there is a free one for each of the 25 new particles.
    ASSERT_EQ(flag.cloth->m_Coefficients.size(), 25u);
    EXPECT_EQ(flag.cloth->m_Coefficients[0].maxDistance, kFree);
    EXPECT_FALSE(flag.cloth->HasPinnedParticles());

    // The same mesh with another vertex count: cleared again.
    flag.cloth->m_Coefficients[0].maxDistance = 0.0f;
    const Vector3f points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const uint16_t triangle[3] = {0, 1, 2};
    // The indices shrink to 0..2 first, so that none points past the end when the vertex count
    // drops from 25 to 3.
    second.SetIndices(0, triangle, 3, kPrimitiveTriangles, kMeshIndices16Bit);
    second.SetVertices(points, 3);
    second.SetIndices(0, triangle, 3, kPrimitiveTriangles, kMeshIndices16Bit);
    ClothFrame();
    ASSERT_NE(flag.cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(flag.cloth->GetParticleCount(), 3u);
    // The coefficient set to 0 above must be gone: a changed vertex count clears the list even
    // though the renderer still refers to the same mesh.
    ASSERT_EQ(flag.cloth->m_Coefficients.size(), 3u);
    EXPECT_EQ(flag.cloth->m_Coefficients[0].maxDistance, kFree);
}

// ---- collision spheres

struct SphereCase
{
    const char* name;
    // Pairs over spheres 0..2 (-1: a reference to nothing), then capsule references (false: gone).
    std::vector<std::pair<int, int>> pairs;
    std::vector<bool> capsules;
    // Spheres expected in the kit. One used by several pairs counts once, and each live capsule
    // adds two: in the last case 2 + 2 x 2 = 6.
    size_t spheres;
    std::vector<uint32_t> capsuleIndices;
};

class ClothSphereTest : public ClothTest, public ::testing::WithParamInterface<SphereCase>
{
};

// A pair of two different live spheres becomes a kit capsule, given as two sphere indices. A pair
// naming one sphere twice, or with a missing second, leaves a single sphere and no capsule.
TEST_P(ClothSphereTest, SpheresAndCapsulesFromTheReferences)
{
    const SphereCase& c = GetParam();
    SphereCollider* spheres[3] = {&MakeSphere("A", Vector3f(0, -1, 0), 0.5f), &MakeSphere("B", Vector3f(1, -1, 0), 0.25f),
                                  &MakeSphere("C", Vector3f(2, -1, 0), 0.125f)};
    // Made inactive, so that the collider references below are in place when activation builds the
    // cloth.
    Flag flag = MakeFlag(&MakeGrid(3), {}, false);
    // A negative number becomes an ID that none of the test's objects is expected to have, so the
    // reference resolves to nothing.
    const auto ref = [&](int i) { return PPtr<SphereCollider>(i < 0 ? 987654 : spheres[i]->GetInstanceID()); };
    for (const auto& [a, b] : c.pairs)
        flag.cloth->m_SphereColliders.push_back({ref(a), ref(b)});
    for (bool live : c.capsules)
    {
        if (!live)
        {
            // A dead reference keeps its place in the list, so the capsules after it show whether
            // their sphere indices close the gap.
            flag.cloth->m_CapsuleColliders.push_back(PPtr<CapsuleCollider>(987655));
            continue;
        }
        GameObject& holder = MakeGameObject("Capsule");
        holder.GetTransform().SetPosition(Vector3f(0, -2, 0));
        CapsuleCollider& capsule = AddTo<CapsuleCollider>(holder);
        flag.cloth->m_CapsuleColliders.push_back(PPtr<CapsuleCollider>(capsule.GetInstanceID()));
    }
    ActivateObject(*flag.gameObject);
    PxCloth* kit = flag.cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(flag.cloth->GetCollisionSpheres().size(), c.spheres);
    EXPECT_EQ(kit->getNbCollisionSpheres(), c.spheres);
    std::vector<PxClothCollisionSphere> kitSpheres(kit->getNbCollisionSpheres());
    // Two sphere indices for each capsule.
    std::vector<uint32_t> capsuleIndices(kit->getNbCollisionCapsules() * 2);
    kit->getCollisionData(kitSpheres.data(), capsuleIndices.data());
    EXPECT_EQ(capsuleIndices, c.capsuleIndices);
    // Sphere A comes first in every pair list that starts with 0, so its height and radius must be
    // found at kit index 0.
    if (!c.pairs.empty() && c.pairs[0].first == 0)
    {
        EXPECT_NEAR(kitSpheres[0].pos.y, -1.0f, kTolerance);
        EXPECT_NEAR(kitSpheres[0].radius, 0.5f, kTolerance);
    }
}

// SharedSphere gives indices 0, 1, 1, 2: the sphere in both pairs is stored once and used by two
// capsules. In the last case the gone capsule uses up no indices, so the two live ones get 2, 3
// and 4, 5 after the pair's 0, 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClothSphereTest,
    ::testing::Values(SphereCase{"SameSphereTwice", {{0, 0}}, {}, 1, {}},
                      SphereCase{"MissingSecond", {{0, -1}}, {}, 1, {}},
                      SphereCase{"SharedSphere", {{0, 1}, {1, 2}}, {}, 3, {0, 1, 1, 2}},
                      SphereCase{"GoneCapsuleMovesTheRestUp", {{0, 1}}, {false, true, true}, 6, {0, 1, 2, 3, 4, 5}}),
    [](const ::testing::TestParamInfo<SphereCase>& info) { return std::string(info.param.name); });

// ---- setters

struct SetterCase
{
    const char* name;
    // Member pointers let one test body drive setters that differ only in name and range.
    void (Cloth::*set)(float);
    float (Cloth::*get)() const;
    float value;
    // What the getter must return afterwards: the nearest end of the range, not the previous
    // value.
    float stored;
    const char* message;
};

class ClothSetterTest : public ClothTest, public ::testing::WithParamInterface<SetterCase>
{
};

TEST_P(ClothSetterTest, ClampsWithItsText)
{
    const SetterCase& c = GetParam();
    Flag flag = MakeFlag(&MakeGrid(3));
    (flag.cloth->*c.set)(c.value);
    // Compared exactly, since a clamped value is the bound itself. The message must appear once,
    // so a setter that reports the same value twice fails.
    EXPECT_EQ((flag.cloth->*c.get)(), c.stored);
    EXPECT_EQ(CountLogged(c.message), 1);
}

// StretchingZero tests a strict lower bound: 0 is reported, yet 0 is also what is stored. The mass
// scale and the sleep threshold are tested at their lower end only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClothSetterTest,
    ::testing::Values(
        SetterCase{"BendingLow", &Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, -0.5f, 0.0f,
                   "value must be greater than or equal to 0"},
        SetterCase{"BendingHigh", &Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, 1.5f, 1.0f,
                   "value must be smaller than or equal to 1"},
        SetterCase{"DampingLow", &Cloth::SetDamping, &Cloth::GetDamping, -0.5f, 0.0f,
                   "value must be greater than or equal to 0"},
        SetterCase{"DampingHigh", &Cloth::SetDamping, &Cloth::GetDamping, 1.5f, 1.0f,
                   "value must be smaller than or equal to 1"},
        SetterCase{"FrictionLow", &Cloth::SetFriction, &Cloth::GetFriction, -0.5f, 0.0f,
                   "value must be greater than or equal to 0"},
        SetterCase{"FrictionHigh", &Cloth::SetFriction, &Cloth::GetFriction, 1.5f, 1.0f,
                   "value must be smaller than or equal to 1"},
        SetterCase{"StretchingZero", &Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 0.0f, 0.0f,
                   "value must be greater than 0"},
        SetterCase{"StretchingHigh", &Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 1.5f, 1.0f,
                   "value must be smaller than or equal to 1"},
        SetterCase{"CollisionMassScaleLow", &Cloth::SetCollisionMassScale, &Cloth::GetCollisionMassScale, -1.0f, 0.0f,
                   "value must be greater than or equal to 0"},
        SetterCase{"SleepThresholdLow", &Cloth::SetSleepThreshold, &Cloth::GetSleepThreshold, -1.0f, 0.0f,
                   "value must be greater than or equal to 0"}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

// Uses one live cloth, so each setter has to pass its value on to the existing kit cloth at once;
// no frame is run in between.
TEST_F(ClothTest, SettersReachTheKitCloth)
{
    Flag flag = MakeFlag(&MakeGrid(3));
    PxCloth& kit = *flag.cloth->GetKitCloth();
    // Zero is raised to 1 and reported, and the kit gets the raised value, not the one passed in.
    flag.cloth->SetSolverFrequency(0);
    EXPECT_EQ(flag.cloth->GetSolverFrequency(), 1u);
    EXPECT_EQ(CountLogged("value must be greater than or equal to 1"), 1);
    EXPECT_EQ(kit.getSolverFrequency(), 1.0f);
    // The kit has to receive the clamped 1.0 as well, not just the component's own field.
    flag.cloth->SetFriction(1.5f);
    EXPECT_EQ(kit.getFrictionCoefficient(), 1.0f);
    flag.cloth->SetBendingStiffness(0.25f);
    EXPECT_EQ(kit.getStretchConfig(PxClothFabricPhaseType::eBENDING).stiffness, 0.25f);
    flag.cloth->SetStretchingStiffness(0.5f);
    // One stretching value drives both the vertical and the horizontal phase; bending has its own.
    EXPECT_EQ(kit.getStretchConfig(PxClothFabricPhaseType::eVERTICAL).stiffness, 0.5f);
    EXPECT_EQ(kit.getStretchConfig(PxClothFabricPhaseType::eHORIZONTAL).stiffness, 0.5f);
    flag.cloth->SetDamping(0.3f);
    // The single damping number is given to all three axes.
    EXPECT_EQ(kit.getDampingCoefficient(), PxVec3(0.3f, 0.3f, 0.3f));

    // Virtual particles: one per triangle, one weight of a third each.
    EXPECT_EQ(kit.getNbVirtualParticles(), 8u);
    ASSERT_EQ(kit.getNbVirtualParticleWeights(), 1u);
    PxVec3 weight;
    kit.getVirtualParticleWeights(&weight);
    EXPECT_EQ(weight, PxVec3(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f));
    flag.cloth->SetUseVirtualParticles(false);
    EXPECT_EQ(kit.getNbVirtualParticles(), 0u);
    // Switching virtual particles off removes the particles but leaves their weight entry in the
    // kit.
    EXPECT_EQ(kit.getNbVirtualParticleWeights(), 1u);
}

// Tethers hold free particles to pinned ones, so on a cloth with nothing pinned the kit's
// stiffness stays 0 even though they were asked for. With a pinned row the switch gives 1, and 0
// again when turned off.
TEST_F(ClothTest, TethersNeedAPinnedParticle)
{
    Flag free = MakeFlag(&MakeGrid(3));
    free.cloth->SetUseTethers(true);
    EXPECT_EQ(free.cloth->GetKitCloth()->getTetherConfig().stiffness, 0.0f);
    Flag pinned = MakeFlag(&MakeGrid(3), PinnedBackRow(3));
    pinned.cloth->SetUseTethers(true);
    EXPECT_EQ(pinned.cloth->GetKitCloth()->getTetherConfig().stiffness, 1.0f);
    pinned.cloth->SetUseTethers(false);
    EXPECT_EQ(pinned.cloth->GetKitCloth()->getTetherConfig().stiffness, 0.0f);
}

// ---- constraints

TEST_F(ClothTest, RootScaleScalesRadiiButNotFreeOnes)
{
    Mesh& mesh = MakeGrid(3);
    // Default coefficients are free; only particle 4, the middle of the 3 x 3 grid, gets a limit.
    std::vector<ClothConstrainCoefficients> coefficients(9);
    coefficients[4].maxDistance = 0.1f;
    GameObject& gameObject = MakeGameObject("Flag");
    // The scale is set before activation, so the flag is put together by hand here instead of
    // through MakeFlag.
    gameObject.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    SkinnedMeshRenderer& renderer = AddTo<SkinnedMeshRenderer>(gameObject);
    renderer.SetMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    Cloth& cloth = AddTo<Cloth>(gameObject);
    cloth.m_Coefficients.assign(coefficients.data(), coefficients.data() + 9);
    ActivateObject(gameObject);
    renderer.OnBecameVisible();
    ClothFrame();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const std::vector<PxClothParticleMotionConstraint> motion = Motion(cloth);
    ASSERT_EQ(motion.size(), 9u);
    // 0.1 times the root's scale of 2. The free radius on the next line is a marker for no limit
    // and must come through without being multiplied.
    EXPECT_NEAR(motion[4].radius, 0.2f, kTolerance);
    EXPECT_EQ(motion[0].radius, kFree);
    // The skinned output carries the scale: the far corner sits at (2, 0, 2).
    EXPECT_NEAR(motion[8].pos.x, 2.0f, kTolerance);
    // No separation distance set: no separation constraints.
    EXPECT_EQ(cloth.GetKitCloth()->getNbSeparationConstraints(), 0u);
}

TEST_F(ClothTest, SeamSeparationCentreMovesBackAlongBothNormals)
{
    Mesh& mesh = MakeGrid(3, true);
    Flag flag = MakeFlag(&mesh);
    ASSERT_NE(flag.cloth->GetKitCloth(), nullptr);
    // Coefficients are kept per particle, not per vertex. The seamed 3 x 3 grid has 12 vertices
    // and 9 particles, so the seam vertex has to be looked up in this map first.
    const dynamic_array<uint16_t>& map = flag.cloth->GetVertexToParticle();
    // Vertices 1 and 2 are the seam copies of the back row's middle.
    ASSERT_EQ(map[1], map[2]);
    const uint16_t p = map[1];
    // Changed after the cloth was built; the UpdateConstraints call below is what carries it to
    // the kit.
    flag.cloth->m_Coefficients[p] = ClothConstrainCoefficients{0.05f, 0.1f};

    // Position and normal lie side by side, so the call below has to step by the whole struct and
    // not by a single vector.
    struct Vertex
    {
        Vector3f position, normal;
    };
    std::vector<Vertex> out(mesh.GetVertexCount());
    for (Vertex& v : out)
        v = {Vector3f(0, 0, 0), Vector3f(0, 1, 0)};
    // The two copies get different positions and normals at right angles, so the result shows
    // which position was used and that both normals took part.
    out[1] = {Vector3f(0.5f, 0.0f, 0.0f), Vector3f(1, 0, 0)};
    out[2] = {Vector3f(0.5f, 0.1f, 0.0f), Vector3f(0, 0, 1)};
    flag.cloth->UpdateConstraints(&out[0].position, &out[0].normal, nullptr, int32_t(sizeof(Vertex)));
    PxCloth& kit = *flag.cloth->GetKitCloth();
    // A separation value on one particle is enough for the kit to get a constraint for every
    // particle.
    ASSERT_EQ(kit.getNbSeparationConstraints(), kit.getNbParticles());
    std::vector<PxClothParticleSeparationConstraint> separation(kit.getNbParticles());
    kit.getSeparationConstraints(separation.data());
    // R = min(2 x 0.05, extent) = 0.1; back by d + R = 0.2 along each normal, from vertex 2.
    EXPECT_NEAR(separation[p].pos.x, 0.5f - 0.2f, kTolerance);
    // The height is that of vertex 2 (0.1) and not of vertex 1 (0), as neither normal has a y part
    // that could change it.
    EXPECT_NEAR(separation[p].pos.y, 0.1f, kTolerance);
    EXPECT_NEAR(separation[p].pos.z, -0.2f, kTolerance);
    EXPECT_NEAR(separation[p].radius, 0.1f, kTolerance);
}

TEST_F(ClothTest, HalfFadeWritesHalfwayToTheConstraintCentre)
{
    Mesh& mesh = MakeGrid(4);
    Flag flag = MakeFlag(&mesh, PinnedBackRow(4));
    for (int i = 0; i < 10; ++i)
        ClothFrame();
    // Holds the blend at one half; the frame after it writes the vertices with that weight.
    flag.cloth->SetFade(0.5f, 0.5f, 0.0f);
    ClothFrame();
    const std::vector<PxClothParticle> simulated = Particles(*flag.cloth);
    const std::vector<PxClothParticleMotionConstraint> motion = Motion(*flag.cloth);
    // The simulated position and the constraint centre are kept per particle, the written one per
    // vertex, so corner vertex 15 is mapped before they are compared.
    const uint16_t p = flag.cloth->GetVertexToParticle()[15];
    const Vector3f written = ClothVertex(*flag.renderer, mesh, 15);
    EXPECT_NEAR(written.y, 0.5f * simulated[p].pos.y + 0.5f * motion[p].pos.y, kTolerance);
    EXPECT_NEAR(written.z, 0.5f * simulated[p].pos.z + 0.5f * motion[p].pos.z, kTolerance);
    // Guards the checks above: if the corner had not fallen, the simulated position and the centre
    // would be the same and any weight would pass. A corner at -0.06 with its centre at 0 is
    // written at -0.03.
    EXPECT_LT(simulated[p].pos.y, -0.05f);
}

// ---- the frame

TEST_F(ClothTest, PinnedRowHoldsAndTheRestHangsOverTheSphere)
{
    Mesh& mesh = MakeGrid(10);
    MakeSphere("Ball", Vector3f(0.5f, -0.6f, 0.5f), 0.2f);
    Flag flag = MakeFlag(&mesh, PinnedBackRow(10));
    flag.cloth->SetDamping(0.2f);
    for (int i = 0; i < 90; ++i)
        ClothFrame();
    // Vertices 0 to 9 are the pinned row, which began at height 0 and must still be there after 90
    // frames.
    for (uint32_t x = 0; x < 10; ++x)
        EXPECT_NEAR(ClothVertex(*flag.renderer, mesh, x).y, 0.0f, kTolerance);
    const Vector3f corner = ClothVertex(*flag.renderer, mesh, 99);
    // The corner began at (1, 0, 1). It must have dropped by more than half the cloth's length and
    // swung in towards the pinned row at z = 0.
    EXPECT_LT(corner.y, -0.5f);
    EXPECT_LT(corner.z, 0.6f);
    // The renderer's bounds follow the cloth.
    const AABB bounds = flag.cloth->GetBounds();
    // Centre minus half size is the box's lowest point, which has to reach down to where the
    // corner hangs.
    EXPECT_LT(bounds.m_Center.y - bounds.m_Extent.y, -0.5f);
}

// Under a moved, scaled root the renderer's world box is the cloth's own: the box goes into the
// root's space through its whole matrix, scale included, and comes back out through the same.
TEST_F(ClothTest, AScaledRootsRendererBoundsAreTheClothsWorldBounds)
{
    Mesh& mesh = MakeGrid(4);
    Flag flag = MakeFlag(&mesh, PinnedBackRow(4), false);
    // A move and an uneven scale, set before the build, so that a conversion that leaves out
    // either one, or treats the axes alike, gives a different box.
    flag.gameObject->GetTransform().SetLocalPosition(Vector3f(3, 1, -2));
    flag.gameObject->GetTransform().SetLocalScale(Vector3f(2, 3, 2));
    ActivateObject(*flag.gameObject);
    flag.renderer->OnBecameVisible();
    for (int i = 0; i < 10; ++i)
        ClothFrame();
    ASSERT_NE(flag.cloth->GetKitCloth(), nullptr);
    const AABB cloth = flag.cloth->GetBounds();
    // The flag is 1 wide and scaled by 2 in x, so half its width is about 1. An empty box, which
    // could match the renderer's by accident, stops the test here.
    ASSERT_GT(cloth.m_Extent.x, 0.5f);
    AABB world;
    flag.renderer->GetWorldAABB(world);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Looser than kTolerance, because the box goes through the root's matrix and back and each
        // way rounds.
        EXPECT_NEAR(world.m_Center[axis], cloth.m_Center[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(world.m_Extent[axis], cloth.m_Extent[axis], 1e-4f) << "axis " << axis;
    }
}

// Follows one cloth through running, disabled and enabled again, so each part depends on the state
// the part before it left behind.
TEST_F(ClothTest, DisabledClothGetsNoWriteBackAndFadesInWhenEnabled)
{
    Mesh& mesh = MakeGrid(4);
    Flag flag = MakeFlag(&mesh, PinnedBackRow(4));
    for (int i = 0; i < 10; ++i)
        ClothFrame();
    // The corner has to hang already, or the unchanged values checked while disabled would prove
    // nothing.
    ASSERT_LT(ClothVertex(*flag.renderer, mesh, 15).y, -0.05f);

    flag.cloth->SetEnabled(false);
    // Disabling detaches the cloth from its renderer and puts the kit cloth to sleep, but keeps
    // it, so its particles can still be read.
    EXPECT_EQ(flag.renderer->GetCloth(), nullptr);
    EXPECT_TRUE(flag.cloth->GetKitCloth()->isSleeping());
    const std::vector<PxClothParticle> before = Particles(*flag.cloth);
    const std::vector<uint8_t> copy = flag.renderer->GetClothVertices();
    for (int i = 0; i < 3; ++i)
        ClothFrame();
    // Compared as raw bytes: three frames must not touch any written vertex, and the sleeping
    // particles must not move either.
    EXPECT_EQ(flag.renderer->GetClothVertices(), copy);
    EXPECT_EQ(Particles(*flag.cloth)[15].pos, before[15].pos);

    // Enabling starts again from the skinned pose and fades in over 0.1 s.
    flag.cloth->SetEnabled(true);
    EXPECT_EQ(flag.renderer->GetCloth(), flag.cloth);
    // The weight starts at 0, so the first picture after enabling matches the skinned pose and
    // does not jump.
    EXPECT_EQ(flag.cloth->GetFadeWeight(), 0.0f);
    ClothFrame(0.02);
    // One frame of 0.02 s out of a 0.1 s fade gives 0.2.
    EXPECT_NEAR(flag.cloth->GetFadeWeight(), 0.2f, kTolerance);
    // At weight 0.2 the written vertex stays near the skinned pose (0 in y).
    EXPECT_GT(ClothVertex(*flag.renderer, mesh, 15).y, -0.01f);
    // Three more frames reach 0.08 s, a weight of 0.8 and still short of 1; the fifth frame
    // completes the 0.1 s.
    for (int i = 0; i < 3; ++i)
        ClothFrame(0.02);
    EXPECT_LT(flag.cloth->GetFadeWeight(), 1.0f);
    ClothFrame(0.02);
    EXPECT_NEAR(flag.cloth->GetFadeWeight(), 1.0f, kTolerance);
}

TEST_F(ClothTest, AClothDisabledAtLoadLeavesItsRendererToNormalSkinning)
{
    Mesh& mesh = MakeGrid(4);
    Flag flag = MakeFlag(&mesh, PinnedBackRow(4), false);
    // Disabled before activation, so the cloth never has an enabled moment in which it could
    // attach to the renderer.
    flag.cloth->SetEnabled(false);
    ActivateObject(*flag.gameObject);
    flag.renderer->OnBecameVisible();
    // The kit cloth is built all the same, only asleep and unattached, so that enabling it later
    // needs no new build.
    ASSERT_NE(flag.cloth->GetKitCloth(), nullptr);
    EXPECT_TRUE(flag.cloth->GetKitCloth()->isSleeping());
    EXPECT_EQ(flag.renderer->GetCloth(), nullptr);
    ClothFrame();
    // Empty, not merely unchanged: a cloth that never ran has made the renderer create no vertex
    // copy.
    EXPECT_TRUE(flag.renderer->GetClothVertices().empty());
    flag.cloth->SetEnabled(true);
    EXPECT_EQ(flag.renderer->GetCloth(), flag.cloth);
    EXPECT_FALSE(flag.cloth->GetKitCloth()->isSleeping());
    // After being enabled late it must fall like any other cloth, which shows that both the
    // attachment and the waking took effect.
    for (int i = 0; i < 10; ++i)
        ClothFrame();
    EXPECT_LT(ClothVertex(*flag.renderer, mesh, 15).y, -0.05f);
}

// The written vertices, normals and bounds of a seamed flag over a sphere after 60 frames, bit for
// bit: the write-back, the particle normals and the bounds keep their order of additions.
TEST_F(ClothTest, WrittenVerticesNormalsAndBoundsLandOnTheRecordedBits)
{
    // Seeded first, since the random acceleration set below feeds into every frame and the
    // recorded bits hold for this one sequence only.
    SeedGlobalRandom(1234);
    Mesh& mesh = MakeGrid(16, true);
    SphereCollider& ball = MakeSphere("Ball", Vector3f(0.4f, -0.5f, 0.6f), 0.25f);
    Flag flag = MakeFlag(&mesh, {}, false);
    // Sized by particles (256), not by the seamed mesh's 272 vertices. The first 16 are the back
    // row, pinned in the loop below.
    flag.cloth->m_Coefficients.resize_initialized(size_t(16 * 16), ClothConstrainCoefficients());
    for (uint32_t x = 0; x < 16; ++x)
        flag.cloth->m_Coefficients[x].maxDistance = 0.0f;
    flag.cloth->m_SphereColliders.push_back(
        {PPtr<SphereCollider>(ball.GetInstanceID()), PPtr<SphereCollider>()});
    flag.cloth->m_RandomAcceleration = Vector3f(0.5f, 0.2f, 0.5f);
    ActivateObject(*flag.gameObject);
    flag.renderer->OnBecameVisible();
    flag.cloth->SetBendingStiffness(0.3f);
    flag.cloth->SetDamping(0.1f);
    for (int i = 0; i < 60; ++i)
        ClothFrame();
    ASSERT_NE(flag.cloth->GetKitCloth(), nullptr);
    // A 64-bit FNV-1a hash: each byte is xored in before the multiplication, so the result depends
    // on every bit and on the order of the bytes.
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    };
    // The vertices go in first, then the box's centre and extent. The recorded number holds for
    // exactly this order.
    mix(flag.renderer->GetClothVertices().data(), flag.renderer->GetClothVertices().size());
    const AABB bounds = flag.cloth->GetBounds();
    mix(&bounds.m_Center, sizeof(Vector3f));
    mix(&bounds.m_Extent, sizeof(Vector3f));
    // Floating-point addition is not associative, so merely regrouping a sum in the write-back,
    // the normals or the bounds can change the number. A failure prints the new hash in hex.
    EXPECT_EQ(hash, 0x23440f1dfda3396aull) << std::hex << "0x" << hash;
    // The flag hangs: its front row is well below the pinned one.
    EXPECT_LT(ClothVertex(*flag.renderer, mesh, mesh.GetVertexCount() - 1).y, -0.3f);
}

TEST_F(ClothTest, AWriteBackWithoutThisFramesConstraintsWritesNothing)
{
    Mesh& mesh = MakeGrid(3);
    Flag flag = MakeFlag(&mesh, PinnedBackRow(3));
    std::vector<Vector3f> out(mesh.GetVertexCount(), Vector3f(0, 0, 0));
    // Gives the cloth this array to write to. The normals are left out, and the step is one
    // Vector3f because the positions are tightly packed.
    flag.cloth->UpdateConstraints(out.data(), nullptr, nullptr, int32_t(sizeof(Vector3f)));
    flag.cloth->WriteBack();
    // Written once; the output is not the cloth's any more.
    const Vector3f marker(7, 7, 7);
    // Refilled between the two calls, so that anything the second one writes shows up as a value
    // other than the marker.
    std::fill(out.begin(), out.end(), marker);
    flag.cloth->WriteBack();
    for (const Vector3f& v : out)
        EXPECT_EQ(v, marker);
}

TEST_F(ClothTest, TheLastClothGoingReleasesTheClothSceneAtTheNextStep)
{
    Flag flag = MakeFlag(&MakeGrid(3));
    ClothFrame();
    ASSERT_NE(FindClothScene(), nullptr);
    flag.gameObject->Deactivate(0);
    // The cloth itself goes at once, while its scene stays until the next step finds it empty.
    EXPECT_EQ(flag.cloth->GetKitCloth(), nullptr);
    EXPECT_NE(FindClothScene(), nullptr);
    ClothFrame();
    EXPECT_EQ(FindClothScene(), nullptr);
    // The renderer must not keep a pointer to the deactivated cloth.
    EXPECT_EQ(flag.renderer->GetCloth(), nullptr);
}

TEST_F(ClothTest, ARecreatedSceneBuildsItsClothsAgain)
{
    Mesh& mesh = MakeGrid(4);
    Flag flag = MakeFlag(&mesh, PinnedBackRow(4));
    ClothFrame();
    ASSERT_NE(FindClothScene(), nullptr);
    // A level unload that left the main scene empty makes both scenes anew.
    PhysicsManager::RecreateSceneIfEmpty();
    ASSERT_NE(flag.cloth->GetKitCloth(), nullptr);
    // The cloth must belong to the scene that exists now; the old scene's cloth cannot be carried
    // over, so it has to be built anew.
    EXPECT_EQ(flag.cloth->GetKitCloth()->getScene(), FindClothScene());
    EXPECT_EQ(flag.renderer->GetCloth(), flag.cloth);
    // A rebuild for the same mesh keeps the coefficients, unlike one for a new mesh, so the back
    // row is still pinned.
    EXPECT_EQ(flag.cloth->m_Coefficients[0].maxDistance, 0.0f);
    ClothFrame();
    // A further step must not release the new scene, since it holds a cloth.
    EXPECT_NE(FindClothScene(), nullptr);
}
} // namespace
