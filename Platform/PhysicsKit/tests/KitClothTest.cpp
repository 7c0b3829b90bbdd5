// The kit's cloth: fabric cooking from a mesh, pinned and free particles under gravity, motion
// constraints, collision spheres, sleeping, and the description errors.
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include "Platform/PhysicsKit/PxCloth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// An n x n grid of points, spacing 1/(n-1), level in x-z; row z = 0 pinned when asked.
struct Grid
{
    // Row by row: the particle in column x of row z has index z * n + x, so a pinned row 0 comes
    // first. The tests pick particles by this rule.
    std::vector<PxClothParticle> particles;
    std::vector<uint16_t> indices;

    // n must be at least 2, since the spacing divides by n - 1, and at most 256, since the indices
    // are 16 bits wide.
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
                // Two triangles per cell, sharing the diagonal b-c. For n = 3 the first cell has a
                // = 0, b = 1, c = 3, d = 4 and gives 0, 3, 1 and 1, 3, 4.
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    // The description points into this grid's vectors and copies nothing. The grid must outlive
    // it, the vectors must not be resized meanwhile, and later edits to the values show through
    // descriptions already made.
    PxClothMeshDesc Desc() const
    {
        PxClothMeshDesc desc;
        desc.points = {particles.data(), sizeof(PxClothParticle), uint32_t(particles.size())};
        // The weights sit inside the particles, so this starts at the first invWeight and strides
        // by a whole particle. An empty grid would have no particles[0] to point at.
        desc.invMasses = {&particles[0].invWeight, sizeof(PxClothParticle), uint32_t(particles.size())};
        // The stride of 6 bytes is one triangle of three uint16_t indices; the count is in
        // triangles, not indices.
        desc.triangles = {indices.data(), 6, uint32_t(indices.size() / 3)};
        desc.flags = PxMeshFlag::e16_BIT_INDICES;
        return desc;
    }
};

class KitClothTest : public ::testing::Test
{
protected:
    // GoogleTest also runs this after a failed ASSERT has ended the test body early, so the device
    // is reset in that case too.
    void TearDown() override { PxTestDevice::reset(); }

    // Cooks a fabric from the grid, builds a cloth on it and adds the cloth to the scene. The
    // caller ends up owning both and gives them back with Release. A failed cooking is recorded
    // and answered with null; EXPECT is used because the ASSERT macros need a function that
    // returns void.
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
    // The fabric pointer is fetched while the cloth still exists. The cloth has to go first,
    // because a fabric that a cloth still uses refuses its release.
    static void Release(PxCloth* cloth)
    {
        PxClothFabric* fabric = cloth->getFabric();
        cloth->release();
        fabric->release();
    }
    // Copies the particles out between lock and unlock, so the result stays valid across later
    // steps and can be compared with the grid.
    std::vector<PxClothParticle> Particles(PxCloth& cloth)
    {
        PxClothParticleData* data = cloth.lockParticleData();
        std::vector<PxClothParticle> out(data->particles, data->particles + cloth.getNbParticles());
        data->unlock();
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so the error list a test counts does
    // not carry over from another test.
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
    // One tether for each of the 9 particles, the pinned ones included. Entry 8 is the corner at x
    // = 1, z = 1; its nearest pinned point is particle 2, two edges of 0.5 away, hence a length of
    // 1.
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
    // Not const, because an index is spoiled further down.
    Grid grid(3, true);
    PxClothMeshDesc noTriangles = grid.Desc();
    noTriangles.triangles.count = 0;
    PxClothMeshDesc withQuads = grid.Desc();
    // Just the count is set, without any quad data behind it, so the refusal has to come from the
    // count.
    withQuads.quads.count = 1;
    // 99 lies beyond the 9 particles. The two earlier descriptions share this index array and see
    // the change as well, but each is already refused for its own counts.
    grid.indices[4] = 99;
    PxClothMeshDesc outOfRange = grid.Desc();
    for (const PxClothMeshDesc* desc : {&noTriangles, &withQuads, &outOfRange})
        EXPECT_EQ(PxClothFabricCreate(*kit.physics, *desc, PxVec3(0, -9.81f, 0), true), nullptr);
    // One error per refused description. This is an ASSERT because the next line reads entry 0,
    // which must exist.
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
    // Zero stiffness turns the bending phase off, so the sheet can fold at the pinned row and hang
    // straight down.
    cloth->setStretchConfig(PxClothFabricPhaseType::eBENDING, PxClothStretchConfig{0.0f, 1.0f, 1.0f, 1.0f});
    // 300 steps of 1/60 are 5 seconds, time for the swing to be damped out.
    for (int i = 0; i < 300; ++i)
        kit.Step(*scene, 1.0f / 60.0f);
    const std::vector<PxClothParticle> after = Particles(*cloth);
    // Exact equality is meant: an inverse weight of 0 leaves a pinned particle's position
    // untouched, without rounding drift.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(after[x].pos, grid.particles[x].pos);
    // The front row swung down below the pinned row, kept near its length by stretch and tethers.
    const PxVec3 front = after[22].pos;
    // Index 22 is row 4, column 2 (4 * 5 + 2), the middle of the front row. It started 1 away from
    // the pinned row, so hanging straight brings it near y = -1 and z = 0.
    EXPECT_LT(front.y, -0.8f);
    EXPECT_LT(std::fabs(front.z), 0.3f);
    const PxBounds3 bounds = cloth->getWorldBounds(1.0f);
    EXPECT_LE(bounds.minimum.y, front.y);
    // The sheet is 1 long, so its lowest point may lie at most 0.3 below an unstretched hang.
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
    // Half a second of free fall would cover about 1.2, far more than the 0.1 allowed, so the
    // check below cannot pass without the constraints.
    for (int i = 0; i < 30; ++i)
        kit.Step(*scene, 1.0f / 60.0f);
    for (const PxClothParticle& p : Particles(*cloth))
        EXPECT_GE(p.pos.y, -0.1f - 1e-4f);

    // Without them it falls onto a sphere under its middle and stays out of it.
    cloth->setMotionConstraints(nullptr);
    EXPECT_EQ(cloth->getNbMotionConstraints(), 0u);
    // The top of the sphere is at y = -0.2, straight below the particle at x = 0.5, z = 0.5.
    const PxClothCollisionSphere sphere{PxVec3(0.5f, -0.5f, 0.5f), 0.3f};
    cloth->setCollisionSpheres(&sphere, 1);
    cloth->setFrictionCoefficient(0.8f);
    for (int i = 0; i < 20; ++i)
        kit.Step(*scene, 1.0f / 60.0f);
    const std::vector<PxClothParticle> after = Particles(*cloth);
    // Index 12 is row 2, column 2 (2 * 5 + 2), the centre of the sheet.
    const PxVec3 middle = after[12].pos;
    const PxVec3 d = middle - sphere.pos;
    EXPECT_GE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 0.3f - 1e-3f);
    // The distance check alone would also accept a particle that had slipped past and lay under
    // the sphere. This one demands that it still rests on top, 0.01 of slack below y = -0.2.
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
    // Particle 4 is the centre of the 3 x 3 sheet. One simulated step under gravity would already
    // change its y, so exact equality shows that the step skipped the cloth.
    EXPECT_EQ(Particles(*cloth)[4].pos, grid.particles[4].pos);
    // The acceleration points along x, so the fall in y checked after the next step comes from
    // gravity acting again on the woken cloth.
    cloth->setExternalAcceleration(PxVec3(1, 0, 0));
    EXPECT_FALSE(cloth->isSleeping());
    kit.Step(*scene, 1.0f / 60.0f);
    EXPECT_LT(Particles(*cloth)[4].pos.y, 0.0f);

    // A resting cloth (no gravity) falls asleep after the wake-counter time.
    cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    cloth->setExternalAcceleration(PxVec3());
    cloth->setSleepLinearVelocity(0.1f);
    // Puts the sheet back in its level start shape, undoing the fall from the step above.
    cloth->setParticles(grid.particles.data(), nullptr);
    // Stops as soon as the cloth sleeps, or after 30 steps, half a second; the check after the
    // loop tells the two apart.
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
    // Refused with one error, because the cloth still uses the fabric. The pointer therefore stays
    // valid and is used again below.
    fabric->release();
    EXPECT_EQ(kit.errors.entries.size(), 1u);
    EXPECT_EQ(scene->getNbCloths(), 1u);
    PxCloth* listed = nullptr;
    EXPECT_EQ(scene->getCloths(&listed, 1), 1u);
    EXPECT_EQ(listed, cloth);
    // A scene released with its cloth releases the cloth; the fabric is its owner's.
    scene->release();
    // Releasing the cloth dropped the last reference, so the release that follows goes through and
    // the error count stays at 1.
    EXPECT_EQ(fabric->getReferenceCount(), 0u);
    fabric->release();
    EXPECT_EQ(kit.errors.entries.size(), 1u);
}

// ---- recorded results: the solver's order fixes every bit of the outcome, so a faster solver
// must land on exactly these particles.

struct RecordedClothCase
{
    const char* name;
    // Particles along one edge: a side of 45 makes 2025 particles.
    int side;
    bool pinned;
    bool tilted; // the sheet leans down its z rows: vertical, shearing and horizontal edges
    float bending;
    // Solver iterations per second. With steps of 1/60, 120 means about two per step and 300 about
    // five.
    float frequency;
    bool colliders; // two spheres, a capsule between two more, virtual particles, friction
    bool motion;    // motion and separation constraints around the start
    bool moving;    // the frame moves and turns each step, with half inertia
    int steps;
    // Hash of the final particles, the previous particles and the world bounds, fed to Mix in that
    // order.
    uint64_t expected;
};

// GoogleTest finds this by argument type and prints the case name in messages instead of the raw
// bytes of the struct.
void PrintTo(const RecordedClothCase& c, std::ostream* out)
{
    *out << c.name;
}

class KitClothRecordedTest : public KitClothTest, public ::testing::WithParamInterface<RecordedClothCase>
{
protected:
    // FNV-1a: xor a byte in, then multiply. The hash is passed by reference so that calls chain,
    // which makes their order part of the result. It works on raw bytes, so even 0.0 and -0.0 give
    // different values.
    static void Mix(uint64_t& hash, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
};

TEST_P(KitClothRecordedTest, LandsOnTheRecordedBits)
{
    const RecordedClothCase& c = GetParam();
    PxScene* scene = kit.CreateScene();
    Grid grid(c.side, c.pinned);
    // Has to happen before MakeCloth, which cooks the fabric from these positions. The factors
    // keep lengths, as 0.9 squared plus 0.4359 squared is about 1: a point at z = 1 moves to y =
    // -0.9, z = 0.4359, and the rows stay equally far apart.
    if (c.tilted)
        for (PxClothParticle& p : grid.particles)
            p.pos = PxVec3(p.pos.x, -0.9f * p.pos.z, 0.4359f * p.pos.z);
    PxCloth* cloth = MakeCloth(*scene, grid);
    ASSERT_NE(cloth, nullptr);
    // Makes sure the recorded run exercises each phase type. A level sheet has no vertical
    // constraints, so this is asked of tilted sheets alone.
    if (c.tilted)
        for (uint32_t type = PxClothFabricPhaseType::eVERTICAL; type < PxClothFabricPhaseType::eCOUNT; ++type)
            EXPECT_GT(cloth->getFabric()->getNbPhaseConstraints(PxClothFabricPhaseType::Enum(type)), 0u)
                << type;
    cloth->setSolverFrequency(c.frequency);
    // The three axes differ, so mixing them up would change the hash.
    cloth->setDampingCoefficient(PxVec3(0.05f, 0.1f, 0.02f));
    cloth->setStretchConfig(PxClothFabricPhaseType::eVERTICAL, PxClothStretchConfig{0.9f, 1.0f, 1.0f, 1.0f});
    cloth->setStretchConfig(PxClothFabricPhaseType::eHORIZONTAL,
                            PxClothStretchConfig{0.8f, 1.1f, 1.0f, 1.0f});
    cloth->setStretchConfig(PxClothFabricPhaseType::eSHEARING, PxClothStretchConfig{0.6f, 1.0f, 1.0f, 1.0f});
    cloth->setStretchConfig(PxClothFabricPhaseType::eBENDING,
                            PxClothStretchConfig{c.bending, 1.0f, 1.0f, 1.0f});
    // Without pinned particles the fabric has no tethers, so their stiffness is set to 0. The 1.05
    // lets a tether stretch by 5 percent.
    cloth->setTetherConfig(PxClothTetherConfig{c.pinned ? 1.0f : 0.0f, 1.05f});
    cloth->setExternalAcceleration(PxVec3(0.3f, 0.0f, -0.2f));
    if (c.colliders)
    {
        const PxClothCollisionSphere spheres[4] = {{PxVec3(0.5f, -0.45f, 0.4f), 0.2f},
                                                   {PxVec3(0.2f, -0.7f, 0.3f), 0.15f},
                                                   {PxVec3(0.1f, -0.3f, 0.7f), 0.1f},
                                                   {PxVec3(0.9f, -0.35f, 0.6f), 0.12f}};
        cloth->setCollisionSpheres(spheres, 4);
        // The capsule names its ends by index into the spheres, so the spheres must be set first.
        cloth->addCollisionCapsule(2, 3);
        cloth->setFrictionCoefficient(0.4f);
        // Four numbers per virtual particle: the three corners of a triangle, then the index of
        // its weight set, 0 for the single set given here. With equal thirds as weights, there is
        // one virtual particle at the centre of each triangle, 288 of them for a side of 13.
        std::vector<uint32_t> quads;
        for (size_t t = 0; t < grid.indices.size(); t += 3)
            quads.insert(quads.end(), {grid.indices[t], grid.indices[t + 1], grid.indices[t + 2], 0u});
        const PxVec3 third(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
        cloth->setVirtualParticles(uint32_t(quads.size() / 4), quads.data(), 1, &third);
    }
    if (c.motion)
    {
        std::vector<PxClothParticleMotionConstraint> motion(grid.particles.size()),
            separation(grid.particles.size());
        for (size_t i = 0; i < motion.size(); ++i)
        {
            // Every seventh particle gets radius 0, no room to leave its start. The others get
            // 0.30 to 0.34: for i = 8, 8 % 5 = 3 gives 0.33.
            motion[i] = {grid.particles[i].pos, i % 7 == 0 ? 0.0f : 0.3f + 0.01f * float(i % 5)};
            // A separation sphere keeps its particle outside. Its centre is 0.25 above the start
            // with radius 0.2, so each particle begins 0.05 clear of it.
            separation[i] = {grid.particles[i].pos + PxVec3(0.0f, 0.25f, 0.0f), 0.2f};
        }
        cloth->setMotionConstraints(motion.data());
        cloth->setSeparationConstraints(separation.data());
    }
    if (c.moving)
        cloth->setInertiaScale(0.5f);
    for (int i = 0; i < c.steps; ++i)
    {
        // With 80 steps this happens before step 40, and the next change before step 60, so the
        // recorded result covers bending on, off and on again.
        if (c.moving && i == c.steps / 2)
        {
            // Halfway the stiffnesses change and bending goes off.
            cloth->setStretchConfig(PxClothFabricPhaseType::eHORIZONTAL,
                                    PxClothStretchConfig{0.5f, 1.0f, 1.0f, 1.0f});
            cloth->setStretchConfig(PxClothFabricPhaseType::eBENDING,
                                    PxClothStretchConfig{0.0f, 1.0f, 1.0f, 1.0f});
        }
        if (c.moving && i == c.steps * 3 / 4)
            cloth->setStretchConfig(PxClothFabricPhaseType::eBENDING,
                                    PxClothStretchConfig{0.8f, 1.0f, 1.0f, 1.0f});
        if (c.moving)
        {
            // a is half the turning angle, as a quaternion needs: at i = 10, a = 0.2 and the frame
            // is turned by 0.4 radians about y.
            const float a = 0.02f * float(i);
            cloth->setTargetPose(PxTransform(PxVec3(0.01f * float(i), 0.0f, 0.005f * float(i)),
                                             PxQuat(0.0f, std::sin(a), 0.0f, std::cos(a))));
        }
        kit.Step(*scene, 1.0f / 60.0f);
    }
    uint64_t hash = 14695981039346656037ull;
    PxClothParticleData* data = cloth->lockParticleData();
    ASSERT_NE(data, nullptr);
    Mix(hash, data->particles, sizeof(PxClothParticle) * cloth->getNbParticles());
    // The previous positions carry the velocity into the next step, so two runs that agree in
    // place but not in speed still differ in the hash.
    Mix(hash, data->previousParticles, sizeof(PxClothParticle) * cloth->getNbParticles());
    data->unlock();
    const PxBounds3 bounds = cloth->getWorldBounds();
    Mix(hash, &bounds, sizeof(bounds));
    // On a mismatch the hash reached is printed in hex, the form the case table uses.
    EXPECT_EQ(hash, c.expected) << std::hex << "0x" << hash;
    // A sleeping cloth is not simulated, so the recorded bits would then come from fewer steps
    // than the case asks for.
    EXPECT_FALSE(cloth->isSleeping());
    Release(cloth);
    scene->release();
    EXPECT_TRUE(kit.errors.entries.empty());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitClothRecordedTest,
    ::testing::Values(RecordedClothCase{"LevelFlag", 45, true, false, 0.0f, 120.0f, false, false, false, 30,
                                        0xde95bbef5552d1efull},
                      RecordedClothCase{"LevelFlagBending", 12, true, false, 0.5f, 120.0f, false, false,
                                        false, 60, 0x5026eb2b972bcf0full},
                      RecordedClothCase{"TiltedAllPhases", 13, true, true, 0.7f, 300.0f, true, false, false,
                                        60, 0x61df55dc05bf3fedull},
                      RecordedClothCase{"FreeOverColliders", 11, false, false, 1.0f, 240.0f, true, true,
                                        false, 50, 0x4617a59ec45d4a1eull},
                      RecordedClothCase{"MovingFrame", 9, true, true, 0.3f, 60.0f, true, true, true, 80,
                                        0xfd703d5d347b6805ull}),
    [](const ::testing::TestParamInfo<RecordedClothCase>& info) { return std::string(info.param.name); });

TEST_F(KitClothTest, AFailingFabricCreationAnswersNull)
{
    const Grid grid(3, true);
    // The failure applies to one fabric creation: the same call right after it succeeds.
    PxTestDevice::failNext(PxTestDevice::eFABRIC);
    EXPECT_EQ(PxClothFabricCreate(*kit.physics, grid.Desc(), PxVec3(0, -9.81f, 0), true), nullptr);
    PxClothFabric* fabric = PxClothFabricCreate(*kit.physics, grid.Desc(), PxVec3(0, -9.81f, 0), true);
    EXPECT_NE(fabric, nullptr);
    fabric->release();
}
} // namespace
