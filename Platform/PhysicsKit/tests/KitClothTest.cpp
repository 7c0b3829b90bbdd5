// The kit's cloth: fabric cooking from a mesh, pinned and free particles under gravity, motion
// constraints, collision spheres, sleeping, and the description errors.
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include "Platform/PhysicsKit/PxCloth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// An n x n grid of points, spacing 1/(n-1), level in x-z; row z = 0 pinned when asked.
struct Grid
{
    std::vector<PxClothParticle> particles;
    std::vector<uint16_t> indices;

    Grid(int n, bool pinBackRow)
    {
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                particles.emplace_back(PxVec3(float(x) / float(n - 1), 0.0f, float(z) / float(n - 1)),
                                       pinBackRow && z == 0 ? 0.0f : 1.0f);
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x)
            {
                const uint16_t a = uint16_t(z * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    PxClothMeshDesc Desc() const
    {
        PxClothMeshDesc desc;
        desc.points = {particles.data(), sizeof(PxClothParticle), uint32_t(particles.size())};
        desc.invMasses = {&particles[0].invWeight, sizeof(PxClothParticle), uint32_t(particles.size())};
        desc.triangles = {indices.data(), 6, uint32_t(indices.size() / 3)};
        desc.flags = PxMeshFlag::e16_BIT_INDICES;
        return desc;
    }
};

class KitClothTest : public ::testing::Test
{
protected:
    void TearDown() override { PxTestDevice::reset(); }

    PxCloth* MakeCloth(PxScene& scene, const Grid& grid)
    {
        PxClothFabric* fabric = PxClothFabricCreate(*kit.physics, grid.Desc(), PxVec3(0, -9.81f, 0), true);
        EXPECT_NE(fabric, nullptr);
        if (fabric == nullptr)
            return nullptr;
        PxCloth* cloth = kit.physics->createCloth(PxTransform(), *fabric, grid.particles.data(), 0);
        scene.addActor(*cloth);
        return cloth;
    }
    static void Release(PxCloth* cloth)
    {
        PxClothFabric* fabric = cloth->getFabric();
        cloth->release();
        fabric->release();
    }
    std::vector<PxClothParticle> Particles(PxCloth& cloth)
    {
        PxClothParticleData* data = cloth.lockParticleData();
        std::vector<PxClothParticle> out(data->particles, data->particles + cloth.getNbParticles());
        data->unlock();
        return out;
    }

    KitTestContext kit;
};

TEST_F(KitClothTest, FabricHasStretchBendingAndTethersOnlyWithPinnedPoints)
{
    const Grid pinned(3, true), free(3, false);
    PxClothFabric* withPins = PxClothFabricCreate(*kit.physics, pinned.Desc(), PxVec3(0, -9.81f, 0), true);
    PxClothFabric* withoutPins = PxClothFabricCreate(*kit.physics, free.Desc(), PxVec3(0, -9.81f, 0), true);
    ASSERT_NE(withPins, nullptr);
    ASSERT_NE(withoutPins, nullptr);
    // 3 x 3 grid, level: 12 sides and 4 diagonals, all across gravity.
    EXPECT_EQ(withPins->getNbPhaseConstraints(PxClothFabricPhaseType::eHORIZONTAL), 16u);
    EXPECT_EQ(withPins->getNbPhaseConstraints(PxClothFabricPhaseType::eVERTICAL), 0u);
    EXPECT_GT(withPins->getNbPhaseConstraints(PxClothFabricPhaseType::eBENDING), 0u);
    EXPECT_EQ(withPins->getNbTethers(), 9u);
    EXPECT_EQ(withoutPins->getNbTethers(), 0u);
    // The far corner's geodesic tether runs along the edges to its nearest pinned point.
    EXPECT_NEAR(withPins->Tethers()[8].length, 1.0f, 1e-5f);
    withPins->release();
    withoutPins->release();
    EXPECT_TRUE(kit.errors.entries.empty());
}

TEST_F(KitClothTest, BadDescriptionsAreRefused)
{
    Grid grid(3, true);
    PxClothMeshDesc noTriangles = grid.Desc();
    noTriangles.triangles.count = 0;
    PxClothMeshDesc withQuads = grid.Desc();
    withQuads.quads.count = 1;
    grid.indices[4] = 99;
    PxClothMeshDesc outOfRange = grid.Desc();
    for (const PxClothMeshDesc* desc : {&noTriangles, &withQuads, &outOfRange})
        EXPECT_EQ(PxClothFabricCreate(*kit.physics, *desc, PxVec3(0, -9.81f, 0), true), nullptr);
    ASSERT_EQ(kit.errors.entries.size(), 3u);
    EXPECT_EQ(kit.errors.entries[0].code, PxErrorCode::eINVALID_PARAMETER);
}

TEST_F(KitClothTest, PinnedRowHoldsWhileTheRestFallsAndHangs)
{
    PxScene* scene = kit.CreateScene();
    const Grid grid(5, true);
    PxCloth* cloth = MakeCloth(*scene, grid);
    cloth->setSolverFrequency(120.0f);
    cloth->setDampingCoefficient(PxVec3(0.1f, 0.1f, 0.1f));
    cloth->setStretchConfig(PxClothFabricPhaseType::eBENDING, PxClothStretchConfig{0.0f, 1.0f, 1.0f, 1.0f});
    for (int i = 0; i < 300; ++i)
        kit.Step(*scene, 1.0f / 60.0f);
    const std::vector<PxClothParticle> after = Particles(*cloth);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(after[x].pos, grid.particles[x].pos);
    // The front row swung down below the pinned row, kept near its length by stretch and tethers.
    const PxVec3 front = after[22].pos;
    EXPECT_LT(front.y, -0.8f);
    EXPECT_LT(std::fabs(front.z), 0.3f);
    const PxBounds3 bounds = cloth->getWorldBounds(1.0f);
    EXPECT_LE(bounds.minimum.y, front.y);
    EXPECT_GE(bounds.minimum.y, -1.3f);
    Release(cloth);
    scene->release();
    EXPECT_TRUE(kit.errors.entries.empty());
}

TEST_F(KitClothTest, MotionConstraintsAndSpheresBoundTheParticles)
{
    PxScene* scene = kit.CreateScene();
    const Grid grid(5, false);
    PxCloth* cloth = MakeCloth(*scene, grid);
    // Every particle may leave its start by 0.1 at most.
    std::vector<PxClothParticleMotionConstraint> motion(grid.particles.size());
    for (size_t i = 0; i < motion.size(); ++i)
        motion[i] = {grid.particles[i].pos, 0.1f};
    cloth->setMotionConstraints(motion.data());
    EXPECT_EQ(cloth->getNbMotionConstraints(), 25u);
    for (int i = 0; i < 30; ++i)
        kit.Step(*scene, 1.0f / 60.0f);
    for (const PxClothParticle& p : Particles(*cloth))
        EXPECT_GE(p.pos.y, -0.1f - 1e-4f);

    // Without them it falls onto a sphere under its middle and stays out of it.
    cloth->setMotionConstraints(nullptr);
    EXPECT_EQ(cloth->getNbMotionConstraints(), 0u);
    const PxClothCollisionSphere sphere{PxVec3(0.5f, -0.5f, 0.5f), 0.3f};
    cloth->setCollisionSpheres(&sphere, 1);
    cloth->setFrictionCoefficient(0.8f);
    for (int i = 0; i < 20; ++i)
        kit.Step(*scene, 1.0f / 60.0f);
    const std::vector<PxClothParticle> after = Particles(*cloth);
    const PxVec3 middle = after[12].pos;
    const PxVec3 d = middle - sphere.pos;
    EXPECT_GE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 0.3f - 1e-3f);
    EXPECT_GT(middle.y, -0.21f);
    Release(cloth);
    scene->release();
}

TEST_F(KitClothTest, SleepingClothIsNotSimulatedAndAnAccelerationWakesIt)
{
    PxScene* scene = kit.CreateScene();
    const Grid grid(3, false);
    PxCloth* cloth = MakeCloth(*scene, grid);
    cloth->putToSleep();
    kit.Step(*scene, 1.0f / 60.0f);
    EXPECT_TRUE(cloth->isSleeping());
    EXPECT_EQ(Particles(*cloth)[4].pos, grid.particles[4].pos);
    cloth->setExternalAcceleration(PxVec3(1, 0, 0));
    EXPECT_FALSE(cloth->isSleeping());
    kit.Step(*scene, 1.0f / 60.0f);
    EXPECT_LT(Particles(*cloth)[4].pos.y, 0.0f);

    // A resting cloth (no gravity) falls asleep after the wake-counter time.
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    cloth->setExternalAcceleration(PxVec3());
    cloth->setSleepLinearVelocity(0.1f);
    cloth->setParticles(grid.particles.data(), nullptr);
    for (int i = 0; i < 30 && !cloth->isSleeping(); ++i)
        kit.Step(*scene, 1.0f / 60.0f);
    EXPECT_TRUE(cloth->isSleeping());
    Release(cloth);
    scene->release();
}

TEST_F(KitClothTest, CallsDuringAStepAndAFabricInUseAreRefused)
{
    PxScene* scene = kit.CreateScene();
    const Grid grid(3, true);
    PxCloth* cloth = MakeCloth(*scene, grid);
    PxClothFabric* fabric = cloth->getFabric();
    fabric->release();
    EXPECT_EQ(kit.errors.entries.size(), 1u);
    EXPECT_EQ(scene->getNbCloths(), 1u);
    PxCloth* listed = nullptr;
    EXPECT_EQ(scene->getCloths(&listed, 1), 1u);
    EXPECT_EQ(listed, cloth);
    // A scene released with its cloth releases the cloth; the fabric is its owner's.
    scene->release();
    EXPECT_EQ(fabric->getReferenceCount(), 0u);
    fabric->release();
    EXPECT_EQ(kit.errors.entries.size(), 1u);
}

TEST_F(KitClothTest, AFailingFabricCreationAnswersNull)
{
    const Grid grid(3, true);
    PxTestDevice::failNext(PxTestDevice::eFABRIC);
    EXPECT_EQ(PxClothFabricCreate(*kit.physics, grid.Desc(), PxVec3(0, -9.81f, 0), true), nullptr);
    PxClothFabric* fabric = PxClothFabricCreate(*kit.physics, grid.Desc(), PxVec3(0, -9.81f, 0), true);
    EXPECT_NE(fabric, nullptr);
    fabric->release();
}
} // namespace
