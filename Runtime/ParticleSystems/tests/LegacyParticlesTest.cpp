// The legacy particle family: emission timing and counts, the ellipsoid and mesh emitters, the
// animator, the world collider (over a floor query), the renderer's frames, bounds and quads on a
// capturing device, the stored forms, and the module's hooks and generators.
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticleSystems/Legacy/LegacyParticlesModule.h"
#include "Runtime/ParticleSystems/Legacy/MeshParticleEmitter.h"
#include "Runtime/ParticleSystems/Legacy/ParticleAnimator.h"
#include "Runtime/ParticleSystems/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystems/Legacy/WorldParticleCollider.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/tests/ParticleRenderTestSupport.h"
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace LegacyTest
{
// The tolerance is absolute, in scene units or units per second. It suits the small coordinates
// used here. Tests of carry, energy or damping pass a tighter 1e-5.
constexpr float kTolerance = 1e-4f;

// Checks each component by itself with a non-fatal EXPECT, so one call can report up to three
// failures and the test goes on. The failures name these lines, not the caller's, so look at the
// printed values to find which call failed.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Value initialisation leaves velocity and rotation at zero, so a test sets just what it needs.
// startEnergy stays 1 whatever energy is passed, which lets energy be read as the share of life
// left: 0.6 means 40 percent is used up.
Particle MakeParticle(const Vector3f& position, float size = 1.0f, float energy = 1.0f)
{
    Particle p{};
    p.position = position;
    p.size = size;
    p.energy = energy;
    p.startEnergy = 1.0f;
    p.color = ColorRGBA32(255, 255, 255, 255);
    return p;
}

// A horizontal floor at y = 0 on layer 0, answering like the physics query; counts its casts.
class FloorRaycast : public IRaycast
{
public:
    // Reports no hits, so the collider tests get their answers through Raycast alone.
    uint32_t CastSegments(const dynamic_array<SegmentCast>&, SegmentCastHit*, uint32_t, bool) override { return 0; }
    bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) override
    {
        // Counted before the early outs, so a cast that misses is counted too. A count of 0
        // therefore proves that no query was made.
        ++casts;
        // Misses when layer 0 is not in the mask, when the ray is level or rising, and when it
        // starts below the floor. The direction test also keeps the division below away from zero.
        if ((layerMask & 1u) == 0 || ray.direction.y >= 0.0f || ray.origin.y < 0.0f)
            return false;
        // Solves origin.y + t * direction.y = 0. From height 0.1 with direction (0, -1, 0), t is
        // 0.1. It is a distance only for a direction of unit length, and it is compared with the
        // distance argument as one.
        const float t = -ray.origin.y / ray.direction.y;
        if (t > distance)
            return false;
        hit.m_Point = ray.origin + ray.direction * t;
        hit.m_Normal = Vector3f(0, 1, 0);
        hit.m_FaceID = -1;
        hit.m_Distance = t;
        hit.m_UV = Vector2f(0, 0);
        // Null unless a test sets the member, so by default a bounce has just the emitter's own
        // object to notify.
        hit.m_Collider = collider;
        return true;
    }
    void RaycastAll(const Ray&, float, uint32_t, dynamic_array<RaycastHit>&) override {}
    // Gives no object, so the floor's message in the two-message test has to find its receiver
    // through m_Collider.
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }

    int casts = 0;
    Collider* collider = nullptr;
};

class LegacyParticlesTest : public ParticleTest::ParticleWorld
{
protected:
    // The world has to exist before the manager is produced and registered. The generators are
    // reset here so that each test draws the same random numbers whichever tests ran before it.
    void SetUp() override
    {
        ParticleWorld::SetUp();
        ResetLegacyParticleGenerators();
        m_Delayed = static_cast<DelayedCallManager*>(
            Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, m_Delayed);
    }
    // The order matters. The physics interface goes first, because it may point at a floor that is
    // a member of the fixture. The world is torn down while the delayed call manager is still
    // registered, and the global pointer is cleared before the manager itself is destroyed.
    void TearDown() override
    {
        SetPhysicsRaycastInterface(nullptr);
        // Meshes are looked up by instance ID, so one that is already gone is skipped instead of
        // being destroyed twice.
        for (int32_t id : m_Meshes)
            if (Object* mesh = LiveObject(id))
            {
                mesh->PrepareForDestroy();
                DestroySingleObject(mesh);
            }
        ParticleWorld::TearDown();
        SetManagerPtrByIndex(kManagerIndexDelayedCallManager, nullptr);
        DestroySingleObject(m_Delayed);
    }

    // An emitter of the class on a new active game object: at rest, no random velocity, world space.
    template <class T> T& MakeEmitter(const char* name = "Legacy", const Vector3f& position = Vector3f(0, 0, 0))
    {
        // The object gets its position and its component before Activate, so the emitter is never
        // active at any other place. Activation is also what puts it in the list that StepAll
        // walks. The world owns the result, and the reference is good while that world runs.
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetComponent<Transform>().SetPosition(position);
        T& emitter = static_cast<T&>(AddComponent(gameObject, T::kClassID));
        gameObject.Activate();
        return emitter;
    }
    ParticleAnimator& AddAnimator(ParticleEmitter& emitter)
    {
        return static_cast<ParticleAnimator&>(AddComponent(emitter.GetGameObject(), ParticleAnimator::kClassID));
    }
    ParticleRenderer& AddRenderer(ParticleEmitter& emitter)
    {
        // Reset runs before the renderer is handed back, so a field that a test sets on the result
        // keeps its value.
        auto& renderer = static_cast<ParticleRenderer&>(AddComponent(emitter.GetGameObject(), ParticleRenderer::kClassID));
        renderer.Reset();
        return renderer;
    }
    // Builds a mesh with one submesh. The indices are passed on unchecked, which the unusable mesh
    // cases rely on when they name a vertex that does not exist. The fixture keeps the instance ID
    // and destroys the mesh in TearDown, so callers must not delete it.
    Mesh& NewMesh(const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& indices,
                  int topology = kPrimitiveTriangles)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
        mesh->SetTrianglesUInt16(0, indices.data(), uint32_t(indices.size()), topology);
        m_Meshes.push_back(mesh->GetInstanceID());
        return *mesh;
    }
    // Equal minimum and maximum take the randomness out of count and lifetime, so tests can expect
    // exact numbers. The rate is particles per second for continuous emission, but the size of the
    // whole burst for a one-shot emitter.
    static void SetEmission(ParticleEmitter& emitter, float rate, float energy = 3.0f)
    {
        emitter.m_MinEmission = emitter.m_MaxEmission = rate;
        emitter.m_MinEnergy = emitter.m_MaxEnergy = energy;
    }

    DelayedCallManager* m_Delayed = nullptr;
    // Instance IDs of the meshes made by NewMesh, kept for TearDown. IDs are held instead of
    // pointers because a mesh may be gone before then.
    std::vector<int32_t> m_Meshes;
};

// --- Emission ---------------------------------------------------------------------------------

TEST_F(LegacyParticlesTest, ContinuousEmissionCarriesTheFraction)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    ParticleEmitter::Step(emitter, 0.016f);
    EXPECT_EQ(emitter.GetParticles().size(), 0u);
    // The default rate here is 50 per second, so 0.016 s yields 0.8 of a particle: nothing is
    // emitted and 0.8 is kept. The second step makes it 1.6, which emits one and keeps 0.6.
    // Dropping the fraction would mean that short frames never emit at all.
    EXPECT_NEAR(emitter.GetEmissionCarry(), 0.8f, 1e-5f);
    ParticleEmitter::Step(emitter, 0.016f);
    EXPECT_EQ(emitter.GetParticles().size(), 1u);
    EXPECT_NEAR(emitter.GetEmissionCarry(), 0.6f, 1e-5f);
    // Whatever the carry was, the whole part has to leave as particles in the same step, so the
    // remainder stays below 1.
    for (int i = 0; i < 20; ++i)
    {
        ParticleEmitter::Step(emitter, 0.016f);
        EXPECT_LT(emitter.GetEmissionCarry(), 1.0f);
    }
}

// One second at 20000 per second asks for more than the limit, so the count stops at 16250 and the
// capacity is one more, 16251. The second step finds the array full and must neither grow it nor
// reserve again.
TEST_F(LegacyParticlesTest, CapacityIsReservedOnceAndTheCountIsLimited)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    SetEmission(emitter, 20000.0f, 1.0f);
    ParticleEmitter::Step(emitter, 1.0f);
    EXPECT_EQ(emitter.GetParticles().capacity(), 16251u);
    EXPECT_EQ(emitter.GetParticles().size(), 16250u);
    ParticleEmitter::Step(emitter, 1.0f);
    EXPECT_EQ(emitter.GetParticles().size(), 16250u);
    EXPECT_EQ(emitter.GetParticles().capacity(), 16251u);
}

// A one-shot emitter takes the rate as a count: 10 particles at once, where a continuous one would
// earn 10 * 0.02 = 0.2. The second step adds nothing because the first burst is still there.
TEST_F(LegacyParticlesTest, OneShotBurstsOnlyWhenEmpty)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    emitter.m_OneShot = true;
    SetEmission(emitter, 10.0f);
    ParticleEmitter::Step(emitter, 0.02f);
    EXPECT_EQ(emitter.GetParticles().size(), 10u);
    ParticleEmitter::Step(emitter, 0.02f);
    EXPECT_EQ(emitter.GetParticles().size(), 10u);
    // Emptying the array by hand stands in for the burst dying out, which is the condition for the
    // next burst.
    emitter.GetParticles().resize_uninitialized(0);
    ParticleEmitter::Step(emitter, 0.02f);
    EXPECT_EQ(emitter.GetParticles().size(), 10u);
}

TEST_F(LegacyParticlesTest, ATinyFrameChangesNothing)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    ParticleEmitter::Step(emitter, 0.016f);
    const float carry = emitter.GetEmissionCarry();
    // Goes through StepAll, since the limit applies to the time manager's frame delta and not to a
    // step length passed in. At 50 per second this frame would add 0.0025 to the carry, so the
    // carry is compared exactly, without a tolerance.
    Frame(0.00005);
    // A fatal check: with a longer delta the expectations after it would no longer be about the
    // skipped frame.
    ASSERT_LT(m_Time->GetDeltaTime(), ParticleEmitter::kMinFrameDelta);
    ParticleEmitter::StepAll();
    EXPECT_EQ(emitter.GetEmissionCarry(), carry);
    EXPECT_EQ(emitter.GetParticles().size(), 0u);
}

TEST_F(LegacyParticlesTest, OnlyWorldSpaceInheritsTheEmitterMotion)
{
    for (bool world : {true, false})
    {
        auto& emitter = MakeEmitter<EllipsoidParticleEmitter>(world ? "World" : "Local");
        emitter.m_UseWorldSpace = world;
        // A zero ellipsoid and a rate of 2 over 0.5 s give exactly one particle per step, at the
        // emitter, with no velocity other than what it inherits.
        emitter.m_Ellipsoid = Vector3f(0, 0, 0);
        emitter.m_EmitterVelocityScale = 0.5f;
        SetEmission(emitter, 2.0f);
        // This step records where the emitter was. The second one measures the move from there, so
        // the particle to look at is index 1, not index 0.
        ParticleEmitter::Step(emitter, 0.5f);
        ASSERT_EQ(emitter.GetParticles().size(), 1u);
        emitter.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(1, 0, 0));
        ParticleEmitter::Step(emitter, 0.5f);
        ASSERT_EQ(emitter.GetParticles().size(), 2u);
        // Displacement 1 over 0.5 s, half of it inherited.
        ExpectNear(emitter.GetParticles()[1].velocity, world ? Vector3f(1, 0, 0) : Vector3f(0, 0, 0));
    }
}

// A version-1 emitter: the inherited share was stored 40 times larger.
struct EmitterVersion1
{
    // The type name has to be that of the current class, so that the reader takes this data as an
    // older layout of the same type.
    static const char* GetTypeString() { return "EllipsoidParticleEmitter"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version number selects the conversion. Without it the stored 2.0 would be read as a
        // current value and kept as it is.
        transfer.SetVersion(1);
        PPtr<GameObject> gameObject;
        transfer.Transfer(gameObject, "m_GameObject");
        float scale = 2.0f;
        transfer.Transfer(scale, "emitterVelocityScale");
        // A field with no conversion. It shows that the division touches the velocity scale alone.
        float range = 0.25f;
        transfer.Transfer(range, "m_MinEmitterRange");
    }
};

// The stored 2.0 becomes 2 / 40 = 0.05, while the range keeps its 0.25. Both come from the same
// old data, so this also shows that fields are matched by name across layouts.
TEST_F(LegacyParticlesTest, VersionOneVelocityScaleIsDividedBy40)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    EmitterVersion1 old;
    SafeReadOlderLayout(old, emitter);
    EXPECT_FLOAT_EQ(emitter.m_EmitterVelocityScale, 0.05f);
    EXPECT_FLOAT_EQ(emitter.m_MinEmitterRange, 0.25f);
}

// Writes and reads in swapped byte order. Floats, a vector and flags are mixed on purpose: if the
// two directions disagreed on order, size or swapping, the fields behind the mismatch would come
// out wrong too.
TEST_F(LegacyParticlesTest, EmitterFieldsRoundTrip)
{
    auto& written = MakeEmitter<MeshParticleEmitter>("A");
    written.m_MinSize = 0.3f;
    written.m_RndVelocity = Vector3f(1, 2, 3);
    written.m_OneShot = true;
    written.m_Systematic = true;
    written.m_MaxNormalVelocity = 4.0f;
    auto& read = MakeEmitter<MeshParticleEmitter>("B");
    StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(written, read);
    EXPECT_FLOAT_EQ(read.m_MinSize, 0.3f);
    ExpectNear(read.m_RndVelocity, Vector3f(1, 2, 3));
    EXPECT_TRUE(read.m_OneShot);
    EXPECT_TRUE(read.m_Systematic);
    EXPECT_FLOAT_EQ(read.m_MaxNormalVelocity, 4.0f);
}

// --- Emitters --------------------------------------------------------------------------------

TEST_F(LegacyParticlesTest, AZeroEllipsoidBurstsStillAtTheEmitter)
{
    // With zero extents the random offset vanishes, so all ten particles must sit exactly on the
    // emitter. The position away from the origin shows that they are placed in world space and not
    // in the emitter's own.
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>("Burst", Vector3f(3, 4, 5));
    emitter.m_Ellipsoid = Vector3f(0, 0, 0);
    emitter.m_OneShot = true;
    SetEmission(emitter, 10.0f);
    ParticleEmitter::Step(emitter, 0.02f);
    ASSERT_EQ(emitter.GetParticles().size(), 10u);
    for (const Particle& p : emitter.GetParticles())
    {
        ExpectNear(p.position, Vector3f(3, 4, 5));
        ExpectNear(p.velocity, Vector3f(0, 0, 0));
        EXPECT_EQ(p.color.a, 255);
    }
}

// The last argument is the inner range as a share of the radius. At 1 just the shell is left, so
// each point has length 1. At 0 the whole ball is allowed and only the upper limit can be checked.
// The fixed seed makes the draws the same on each run, and 1e-5 leaves room for rounding.
TEST_F(LegacyParticlesTest, FullInnerRangePutsPointsOnTheSurface)
{
    ParticleRandom random(3);
    for (int i = 0; i < 200; ++i)
        EXPECT_NEAR(Magnitude(EllipsoidParticleEmitter::RandomPointInEllipsoid(random, Vector3f(1, 1, 1), 1.0f)), 1.0f,
                    1e-5f);
    for (int i = 0; i < 200; ++i)
        EXPECT_LE(Magnitude(EllipsoidParticleEmitter::RandomPointInEllipsoid(random, Vector3f(1, 1, 1), 0.0f)),
                  1.0f + 1e-5f);
}

// An offset parallel to Y is the special direction: the first vector must come out as zero and not
// as NaN, which the comparison would reject. The third has length 1 although the offset has length
// 2.
TEST_F(LegacyParticlesTest, TangentsOfAnOffsetAlongY)
{
    Vector3f a, b, c;
    EllipsoidParticleEmitter::TangentVectors(Vector3f(0, 2, 0), a, b, c);
    ExpectNear(a, Vector3f(0, 0, 0));
    ExpectNear(b, Vector3f(0, 0, -1));
    ExpectNear(c, Vector3f(0, 1, 0));
}

TEST_F(LegacyParticlesTest, SystematicEmissionWalksTheVerticesAndWinsOverInterpolation)
{
    Mesh& mesh = NewMesh({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2});
    for (bool interpolate : {false, true})
    {
        auto& emitter = MakeEmitter<MeshParticleEmitter>(interpolate ? "Both" : "Systematic");
        emitter.m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
        emitter.m_Systematic = true;
        emitter.m_InterpolateTriangles = interpolate;
        SetEmission(emitter, 5.0f);
        ParticleEmitter::Step(emitter, 1.0f);
        ASSERT_EQ(emitter.GetParticles().size(), 5u);
        // Five particles from three vertices wrap round: vertices 0, 1, 2, 0, 1, with x of 1, 2,
        // 3, 1, 2. Asking for interpolation as well must not change that.
        const float expected[] = {1, 2, 3, 1, 2};
        for (size_t i = 0; i < 5; ++i)
            ExpectNear(emitter.GetParticles()[i].position, Vector3f(expected[i], 0, 0));
        ParticleEmitter::Step(emitter, 1.0f);
        ASSERT_EQ(emitter.GetParticles().size(), 10u);
        // The walk goes on where the last step stopped. Vertex 1 was used last, so particle 5
        // starts at vertex 2, where x is 3. The position belongs to the emitter: the second pass
        // of the loop, with a new emitter, starts at vertex 0 again.
        ExpectNear(emitter.GetParticles()[5].position, Vector3f(3, 0, 0));
    }
}

// A mesh without normals gives no direction for the normal speed of 5, so only the world velocity
// remains. Once normals of (0, 0, 1) are set, the same emitter adds 5 along Z and gives (0, 1, 5).
TEST_F(LegacyParticlesTest, NormalSpeedNeedsNormals)
{
    Mesh& mesh = NewMesh({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2});
    auto& emitter = MakeEmitter<MeshParticleEmitter>();
    emitter.m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
    emitter.m_MinNormalVelocity = emitter.m_MaxNormalVelocity = 5.0f;
    emitter.m_WorldVelocity = Vector3f(0, 1, 0);
    SetEmission(emitter, 5.0f);
    ParticleEmitter::Step(emitter, 1.0f);
    ASSERT_EQ(emitter.GetParticles().size(), 5u);
    for (const Particle& p : emitter.GetParticles())
        ExpectNear(p.velocity, Vector3f(0, 1, 0));

    const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
    mesh.SetNormals(normals.data(), 3);
    // Cleared so that slot 0 holds a particle emitted after the normals were set, not one left
    // from the first half.
    emitter.GetParticles().resize_uninitialized(0);
    ParticleEmitter::Step(emitter, 1.0f);
    ASSERT_FALSE(emitter.GetParticles().empty());
    ExpectNear(emitter.GetParticles()[0].velocity, Vector3f(0, 1, 5));
}

// One mesh that offers no usable triangle. The name serves both as the game object's name and as
// the failure message, and the topology tells how the indices are to be read.
struct UnusableMeshCase
{
    const char* name;
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    int topology;
};

TEST_F(LegacyParticlesTest, UnusableMeshesStartParticlesAtTheEmitter)
{
    // Two indices make no triangle in either topology. In the degenerate strip each window of
    // three, 0 0 1, 0 1 1, 1 1 2 and 1 2 2, repeats a vertex. In the last case index 7 lies past
    // three vertices, so following it would read outside the vertex data.
    const UnusableMeshCase cases[] = {
        {"two-index strip", {{1, 0, 0}, {2, 0, 0}}, {0, 1}, kPrimitiveTriangleStrip},
        {"two-index list", {{1, 0, 0}, {2, 0, 0}}, {0, 1}, kPrimitiveTriangles},
        {"degenerate strip", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 0, 1, 1, 2, 2}, kPrimitiveTriangleStrip},
        {"index past the vertices", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 7}, kPrimitiveTriangles},
    };
    for (const UnusableMeshCase& c : cases)
    {
        Mesh& mesh = NewMesh(c.vertices, c.indices, c.topology);
        auto& emitter = MakeEmitter<MeshParticleEmitter>(c.name, Vector3f(0, 5, 0));
        emitter.m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
        emitter.m_InterpolateTriangles = true;
        // A normal speed is set so that a normal taken from bad triangle data would show up as
        // velocity.
        emitter.m_MinNormalVelocity = emitter.m_MaxNormalVelocity = 3.0f;
        SetEmission(emitter, 4.0f);
        ParticleEmitter::Step(emitter, 1.0f);
        // The count must not depend on the mesh: 4 per second for one second gives 4, and each
        // particle needs a full set of start values, hence the energy check below.
        ASSERT_EQ(emitter.GetParticles().size(), 4u) << c.name;
        for (const Particle& p : emitter.GetParticles())
        {
            ExpectNear(p.position, Vector3f(0, 5, 0));
            ExpectNear(p.velocity, Vector3f(0, 0, 0));
            EXPECT_GT(p.energy, 0.0f) << c.name;
        }
    }
}

TEST_F(LegacyParticlesTest, StripEmissionFindsItsTriangles)
{
    // Only the triangle 1, 2, 3 of the strip has an area.
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 0, 1, 1, 2, 3, 3},
                         kPrimitiveTriangleStrip);
    // The windows of the strip are 0 0 1, 0 1 1, 1 1 2, 1 2 3 and 2 3 3, and only the fourth has
    // three different vertices. Vertex 0 lies at the origin, so a point mixed from 0, 1, 2 would
    // have x + y below 1 and fail the first check.
    auto& emitter = MakeEmitter<MeshParticleEmitter>();
    emitter.m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
    emitter.m_InterpolateTriangles = true;
    SetEmission(emitter, 50.0f);
    ParticleEmitter::Step(emitter, 1.0f);
    ASSERT_EQ(emitter.GetParticles().size(), 50u);
    for (const Particle& p : emitter.GetParticles())
    {
        // Inside the triangle (1, 0), (0, 1), (1, 1).
        EXPECT_GE(p.position.x + p.position.y, 1.0f - 1e-4f);
        EXPECT_LE(p.position.x, 1.0f + 1e-4f);
        EXPECT_LE(p.position.y, 1.0f + 1e-4f);
    }
}

TEST_F(LegacyParticlesTest, TheMeshFilterHandsItsMeshToTheEmitter)
{
    // Initialize has to run first, as it connects the mesh filter to the emitter. After that a
    // change of the filter's mesh arrives at the emitter on the same object at once, a null mesh
    // included.
    LegacyParticlesModule::Initialize();
    Mesh& mesh = NewMesh({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2});
    auto& emitter = MakeEmitter<MeshParticleEmitter>();
    auto& filter = static_cast<MeshFilter&>(AddComponent(emitter.GetGameObject(), MeshFilter::kClassID));
    filter.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    EXPECT_EQ(emitter.m_Mesh.GetInstanceID(), mesh.GetInstanceID());
    filter.SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(emitter.m_Mesh.GetInstanceID(), 0);
    // The null mesh was set before this on purpose. After Cleanup the filter gets a real mesh
    // again, and the emitter's ID staying 0 shows that the connection is gone.
    LegacyParticlesModule::Cleanup();
    filter.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    EXPECT_EQ(emitter.m_Mesh.GetInstanceID(), 0);
}

// --- Animator --------------------------------------------------------------------------------

TEST_F(LegacyParticlesTest, AnimatorAgesDampsTurnsAndGrows)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    auto& animator = AddAnimator(emitter);
    ParticleArray& particles = emitter.GetParticles();
    ParticleEmitterInfo& info = emitter.GetInfo();

    // Damping is the share of velocity kept over a whole second, applied as a power of the step:
    // 0.5 to the power 0.02 is 0.98623. The result therefore does not depend on how a second is
    // cut into frames.
    animator.m_Damping = 0.5f;
    Particle p = MakeParticle(Vector3f(0, 0, 0));
    p.velocity = Vector3f(1, 0, 0);
    particles.push_back(p);
    animator.AnimateParticles(particles, info, 0.02f);
    EXPECT_NEAR(particles[0].velocity.x, 0.98623f, 1e-5f);

    animator.m_Damping = 1.0f;
    // Damping of 1 keeps it out of this part. The turn adds axis x velocity * dt: (0, pi, 0) x (1,
    // 0, 0) is (0, 0, -pi), so z becomes -0.0628 while x stays 1. It is a first-order step and not
    // an exact rotation, so the speed grows slightly.
    animator.m_WorldRotationAxis = Vector3f(0, 3.1415927f, 0);
    particles[0].velocity = Vector3f(1, 0, 0);
    animator.AnimateParticles(particles, info, 0.02f);
    ExpectNear(particles[0].velocity, Vector3f(1, 0, -3.1415927f * 0.02f));

    animator.m_WorldRotationAxis = Vector3f(0, 0, 0);
    animator.m_SizeGrow = -0.5f;
    // Energy of 100 keeps the particle alive through all 50 steps. Together they make one second,
    // after which a growth of -0.5 has halved the size.
    particles[0] = MakeParticle(Vector3f(0, 0, 0), 1.0f, 100.0f);
    info.maxStartSize = 1.0f;
    for (int i = 0; i < 50; ++i)
        animator.Step(particles, info, 0.02f);
    EXPECT_NEAR(particles[0].size, 0.5f, 1e-4f);
    // Shrinking must not lower the recorded largest size below the start size. The renderer pads
    // its bounds with this value, and particles that have just started still have their full size.
    EXPECT_EQ(info.maxGrownSize, info.maxStartSize);
}

TEST_F(LegacyParticlesTest, ANewParticleOutlivesItsFirstFrame)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    AddAnimator(emitter).m_DoesAnimateColor = false;
    emitter.m_OneShot = true;
    SetEmission(emitter, 1.0f, 2.0f);
    ParticleEmitter::Step(emitter, 0.02f);
    ASSERT_EQ(emitter.GetParticles().size(), 1u);
    // The frame of birth costs the particle no life: charging it would leave about 1.98. The
    // energy ends slightly above startEnergy, so code that divides the two must cope with a share
    // just over 1.
    EXPECT_NEAR(emitter.GetParticles()[0].energy, 2.001f, 1e-5f);
    EXPECT_EQ(emitter.GetParticles()[0].startEnergy, 2.0f);
    // Colour kept without animation.
    EXPECT_EQ(emitter.GetParticles()[0].color.a, 255);
}

TEST_F(LegacyParticlesTest, ADyingParticleTakesTheLastOne)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    auto& animator = AddAnimator(emitter);
    ParticleArray& particles = emitter.GetParticles();
    // Energy 0.01 is less than the step of 0.02, so this particle dies in the call. Removal moves
    // the last particle into the gap, which means that order is not kept and an index does not
    // stay with its particle from step to step.
    particles.push_back(MakeParticle(Vector3f(1, 0, 0), 1.0f, 0.01f));
    particles.push_back(MakeParticle(Vector3f(2, 0, 0)));
    particles.push_back(MakeParticle(Vector3f(3, 0, 0)));
    // Only the last particle moves, so its y of 1 * 0.02 shows that the refilled slot was
    // processed again and not passed over.
    particles[2].velocity = Vector3f(0, 1, 0);
    animator.AnimateParticles(particles, emitter.GetInfo(), 0.02f);
    ASSERT_EQ(particles.size(), 2u);
    // The third is in slot 0 and moved in the same step.
    ExpectNear(particles[0].position, Vector3f(3, 0.02f, 0));
    ExpectNear(particles[1].position, Vector3f(2, 0, 0));
}

TEST_F(LegacyParticlesTest, ColourKeysFadeOverTheLife)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    auto& animator = AddAnimator(emitter);
    ParticleArray& particles = emitter.GetParticles();
    // With startEnergy 1 and a step of 0.00001 the three are at the start, the middle and the end
    // of life. The last has 0.00002, just enough to survive the step. With less it would be
    // removed, and index 2 would not exist.
    particles.push_back(MakeParticle(Vector3f(0, 0, 0), 1.0f, 1.0f + 1e-6f));
    particles.push_back(MakeParticle(Vector3f(0, 0, 0), 1.0f, 0.50001f));
    particles.push_back(MakeParticle(Vector3f(0, 0, 0), 1.0f, 0.00002f));
    animator.AnimateParticles(particles, emitter.GetInfo(), 0.00001f);
    // The default keys run from alpha 10 through 255 and back to 10.
    EXPECT_EQ(particles[0].color.a, 10);
    EXPECT_EQ(particles[1].color.a, 255);
    EXPECT_EQ(particles[2].color.a, 10);
}

TEST_F(LegacyParticlesTest, AutodestructEndsTheGameObjectAtTheNextDelayedCalls)
{
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    auto& animator = AddAnimator(emitter);
    animator.m_Autodestruct = ParticleAnimator::kAutodestructArmed;
    emitter.m_OneShot = true;
    SetEmission(emitter, 3.0f, 0.05f);
    // The ID is kept because the object will be gone at the end, and a reference to it could not
    // be tested then.
    const int32_t id = emitter.GetGameObject().GetInstanceID();
    ParticleEmitter::Step(emitter, 0.02f);
    EXPECT_EQ(emitter.GetParticles().size(), 3u);
    // Armed turns to running once there are particles. Without that stage, an emitter that has not
    // started yet would look the same as one that has finished.
    EXPECT_EQ(animator.m_Autodestruct, ParticleAnimator::kAutodestructRunning);
    // Bounded, so particles that never expire make the next ASSERT fail and do not hang the test.
    for (int i = 0; i < 10 && !emitter.GetParticles().empty(); ++i)
        ParticleEmitter::Step(emitter, 0.02f);
    ASSERT_TRUE(emitter.GetParticles().empty());
    // The empty step schedules the destruction and starts no new burst.
    ParticleEmitter::Step(emitter, 0.02f);
    EXPECT_TRUE(emitter.GetParticles().empty());
    // The object is still alive after the empty step, so the emitter being stepped does not vanish
    // in the middle of its own update. Only the manager's Update destroys it.
    ASSERT_NE(LiveObject(id), nullptr);
    m_Delayed->Update(67);
    EXPECT_EQ(LiveObject(id), nullptr);
}

TEST_F(LegacyParticlesTest, ReadsClampDampingAndArmAutodestruct)
{
    for (float damping : {-1.0f, 3.0f})
    {
        auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
        auto& written = AddAnimator(emitter);
        // Set directly on the field, so the value is out of range until it has been through the
        // stream. -1 comes back as 0 and 3 comes back as 1.
        written.m_Damping = damping;
        written.m_Autodestruct = ParticleAnimator::kAutodestructRunning;
        written.m_ColorAnimation[2] = ColorRGBA32(1, 2, 3, 4);
        auto& read = AddAnimator(MakeEmitter<EllipsoidParticleEmitter>());
        StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(written, read);
        EXPECT_EQ(read.m_Damping, damping < 0.0f ? 0.0f : 1.0f);
        // A state saved while running comes back as armed, so a loaded animator waits for its
        // first particles and does not destroy its object while the emitter is still empty.
        EXPECT_EQ(read.m_Autodestruct, ParticleAnimator::kAutodestructArmed);
        EXPECT_EQ(read.m_ColorAnimation[2].b, 3);
    }
}

// --- Renderer --------------------------------------------------------------------------------

class LegacyParticleRendererTest : public LegacyParticlesTest
{
protected:
    // The capturing device replaces the current one, if there is one, for the length of a test.
    // The identity view makes view space equal to world space, so expected corners can be written
    // in world coordinates.
    void SetUp() override
    {
        LegacyParticlesTest::SetUp();
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_Device.SetViewMatrix(Matrix4x4f::identity);
        m_Channels.channelMask = kLegacyParticleVertexChannels;
    }
    // The world goes first, while the capturing device is still current. The earlier device is
    // then put back, because m_Device is a member and the global pointer would otherwise outlive
    // it.
    void TearDown() override
    {
        LegacyParticlesTest::TearDown();
        SetGfxDevice(m_PreviousDevice);
    }

    // An emitter that emits nothing, with a renderer, holding the given particles.
    ParticleRenderer& Rendered(const std::vector<Particle>& particles, int32_t mode = ParticleRenderer::kBillboard)
    {
        // Emission is switched off so that the array holds just the given particles. The mode is
        // set after AddRenderer, whose Reset would otherwise come after it.
        auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
        emitter.m_Emit = false;
        for (const Particle& p : particles)
            emitter.GetParticles().push_back(p);
        ParticleRenderer& renderer = AddRenderer(emitter);
        renderer.m_StretchParticles = mode;
        return renderer;
    }
    std::vector<LegacyParticleVertex> Build(ParticleRenderer& renderer,
                                            const LegacyParticleCamera& camera = LegacyParticleCamera())
    {
        ParticleEmitter& emitter = *renderer.GetEmitter();
        // BuildVertices writes four vertices per particle into memory that the caller provides, so
        // the size has to match the emitter's count. In a sorting mode the call also reorders the
        // emitter's particles.
        std::vector<LegacyParticleVertex> out(4 * emitter.GetParticles().size());
        renderer.BuildVertices(emitter, Matrix4x4f::identity, camera, out.data());
        return out;
    }

    ParticleTest::CapturingDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    VertexChannelBindings m_Channels;
};

TEST_F(LegacyParticleRendererTest, SheetFrames)
{
    ParticleRenderer& renderer = Rendered({});
    renderer.m_XTile = 4;
    renderer.m_YTile = 2;
    renderer.BuildUVFrames();
    // Frames run left to right and then down, while v runs upwards. Frame 5 of 4 x 2 is column 1
    // of the lower row: u = 1/4 and v = 0. Frame 0 is in the upper row, so its v is 0.5.
    ASSERT_EQ(renderer.GetFrameCount(), 8);
    const ParticleRenderer::UVFrame f5 = renderer.GetFrames()[5];
    const ParticleRenderer::UVFrame f0 = renderer.GetFrames()[0];
    EXPECT_FLOAT_EQ(f5.u, 0.25f);
    EXPECT_FLOAT_EQ(f5.v, 0.0f);
    EXPECT_FLOAT_EQ(f5.width, 0.25f);
    EXPECT_FLOAT_EQ(f5.height, 0.5f);
    EXPECT_FLOAT_EQ(f0.u, 0.0f);
    EXPECT_FLOAT_EQ(f0.v, 0.5f);

    // A single tile needs no table, so the pointer is null and users of the frames have to handle
    // that by mapping the whole texture. The rebuild also has to drop the eight frames made
    // before.
    renderer.m_XTile = 1;
    renderer.m_YTile = 1;
    renderer.BuildUVFrames();
    EXPECT_EQ(renderer.GetFrameCount(), 0);
    EXPECT_EQ(renderer.GetFrames(), nullptr);

    // A tile count of 0 is raised to 1 and written back to the field, giving 1 x 3 = 3 frames.
    renderer.m_XTile = 0;
    renderer.m_YTile = 3;
    renderer.BuildUVFrames();
    EXPECT_EQ(renderer.m_XTile, 1);
    EXPECT_EQ(renderer.GetFrameCount(), 3);

    // The product is formed in 64 bits: far past the size check, no frames.
    renderer.m_XTile = 100000;
    // The product is 10,000,000,000. Cut to 32 bits it would be 1,410,065,408, a positive number
    // that does not look like an overflow.
    renderer.m_YTile = 100000;
    renderer.BuildUVFrames();
    EXPECT_EQ(renderer.GetFrameCount(), 0);
    EXPECT_EQ(renderer.GetFrames(), nullptr);
}

// An older renderer stored only the column count.
struct RendererVersion1
{
    static const char* GetTypeString() { return "ParticleRenderer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        PPtr<GameObject> gameObject;
        transfer.Transfer(gameObject, "m_GameObject");
        // The single count of the old layout. It becomes the number of columns.
        int32_t count = 4;
        transfer.Transfer(count, "m_AnimatedTextureCount");
    }
};

TEST_F(LegacyParticleRendererTest, OlderDataGivesTheColumnCount)
{
    ParticleRenderer& renderer = Rendered({});
    // Set before reading to show that fields absent from the old data keep the value the object
    // already had.
    renderer.m_YTile = 3;
    renderer.m_Cycles = 2.0f;
    RendererVersion1 old;
    SafeReadOlderLayout(old, renderer);
    EXPECT_EQ(renderer.m_XTile, 4);
    EXPECT_EQ(renderer.m_YTile, 3);
    EXPECT_EQ(renderer.m_Cycles, 2.0f);
}

TEST_F(LegacyParticleRendererTest, WorldBoundsArePaddedByHalfTheDiagonal)
{
    ParticleRenderer& renderer = Rendered({MakeParticle(Vector3f(0, 0, 0))});
    ParticleEmitterInfo& info = renderer.GetEmitter()->GetInfo();
    // The bounds are written by hand in place of a simulation step: points at x = 0 and x = 2 give
    // centre 1 and half width 1.
    info.ResetBounds();
    info.Encapsulate(Vector3f(0, 0, 0));
    info.Encapsulate(Vector3f(2, 0, 0));
    info.maxGrownSize = 1.0f;
    info.useWorldSpace = true;
    // Needed because the info was changed directly; GetTransformInfo then works the box out again.
    renderer.MarkBoundsDirty();
    const TransformInfo& transformInfo = renderer.GetTransformInfo();
    ExpectNear(transformInfo.worldAABB.GetCenter(), Vector3f(1, 0, 0));
    // A square of side 1 can be turned so that a corner reaches half its diagonal, 0.7071, from
    // the centre. That is added on all axes: 1 + 0.7071 along X and 0.7071 along the other two.
    ExpectNear(transformInfo.worldAABB.GetExtent(), Vector3f(1.7071068f, 0.7071068f, 0.7071068f));
}

TEST_F(LegacyParticleRendererTest, SortedBillboardsGoFarToNear)
{
    ParticleRenderer& renderer = Rendered({MakeParticle(Vector3f(0, 0, -1)), MakeParticle(Vector3f(0, 0, -5)),
                                           MakeParticle(Vector3f(0, 0, -3))},
                                          ParticleRenderer::kSortedBillboard);
    // Only the side effect matters here: building sorts the emitter's own array. The view looks
    // down -Z, so z = -5 is farthest and is drawn first, as blending needs.
    Build(renderer);
    const ParticleArray& particles = renderer.GetEmitter()->GetParticles();
    EXPECT_EQ(particles[0].position.z, -5.0f);
    EXPECT_EQ(particles[1].position.z, -3.0f);
    EXPECT_EQ(particles[2].position.z, -1.0f);
}

TEST_F(LegacyParticleRendererTest, SizeIsLimitedByTheViewWidth)
{
    ParticleRenderer& renderer = Rendered({MakeParticle(Vector3f(0, 0, -10))});
    LegacyParticleCamera camera;
    // Marks the camera as usable for the limit. The tests that build with a default camera get
    // their squares at full size.
    camera.valid = true;
    camera.farPlaneWidth = 200.0f;
    camera.farClip = 1000.0f;
    std::vector<LegacyParticleVertex> v = Build(renderer, camera);
    // At depth 10 of 1000 the view is 200 * 10 / 1000 = 2 wide, and the default limit is a quarter
    // of that. The particle of size 1 is therefore cut to 0.5.
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 0.5f, kTolerance);
    // An orthographic view has the same width at any depth. A quarter of 20 is 5, more than the
    // size of 1, so nothing is cut. Scaling by depth here would wrongly shrink it to 0.05.
    camera.orthographic = true;
    camera.farPlaneWidth = 20.0f;
    v = Build(renderer, camera);
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 1.0f, kTolerance);
}

TEST_F(LegacyParticleRendererTest, RotationTurnsTheCorners)
{
    Particle p = MakeParticle(Vector3f(0, 0, -5), 2.0f);
    // A quarter turn. With size 2 the half side is 1, so the expected corners are whole numbers.
    p.rotation = 1.5707964f;
    for (int32_t mode : {ParticleRenderer::kBillboard, ParticleRenderer::kHorizontalBillboard})
    {
        ParticleRenderer& renderer = Rendered({p}, mode);
        const std::vector<LegacyParticleVertex> v = Build(renderer);
        if (mode == ParticleRenderer::kBillboard)
        {
            // Unturned, the corners run top left, top right, bottom right, bottom left. The turn
            // moves each one to the place of the next, clockwise, so corner 0 is now at the top
            // right. The texture coordinates stay with their corners, which is what makes the
            // image turn.
            const Vector3f expected[4] = {{1, 1, -5}, {1, -1, -5}, {-1, -1, -5}, {-1, 1, -5}};
            for (int k = 0; k < 4; ++k)
                ExpectNear(v[k].position, expected[k]);
        }
        else
        {
            // The same turn in the X-Z plane (up is +Z).
            const Vector3f expected[4] = {{1, 0, -4}, {1, 0, -6}, {-1, 0, -6}, {-1, 0, -4}};
            for (int k = 0; k < 4; ++k)
                ExpectNear(v[k].position, expected[k]);
        }
        // Corner 0 maps the top left of the texture.
        EXPECT_EQ(v[0].uv[0], 0.0f);
        EXPECT_EQ(v[0].uv[1], 1.0f);
        EXPECT_EQ(v[0].normal.z, 1.0f);
    }
}

// Gives the corner order before any turn, to compare with the rotation test: half side 1 about z =
// -5, with y left at 0. Corner 0 is at (-1, 0, -4), and the quarter turn takes it to where corner
// 1 is here.
TEST_F(LegacyParticleRendererTest, AnUnturnedFlatSquareIsThePlainSquare)
{
    ParticleRenderer& renderer = Rendered({MakeParticle(Vector3f(0, 0, -5), 2.0f)},
                                          ParticleRenderer::kHorizontalBillboard);
    const std::vector<LegacyParticleVertex> v = Build(renderer);
    const Vector3f expected[4] = {{-1, 0, -4}, {1, 0, -4}, {1, 0, -6}, {-1, 0, -6}};
    for (int k = 0; k < 4; ++k)
        ExpectNear(v[k].position, expected[k]);
}

TEST_F(LegacyParticleRendererTest, SheetFrameFollowsTheLifeLeft)
{
    Particle p = MakeParticle(Vector3f(0, 0, -5));
    // Of a life of 1, 0.4 is used up. Times 4 frames that is 1.6, rounded down to frame 1: right
    // column, upper row.
    p.energy = 0.6f;
    ParticleRenderer& renderer = Rendered({p});
    renderer.m_XTile = 2;
    renderer.m_YTile = 2;
    renderer.BuildUVFrames();
    const std::vector<LegacyParticleVertex> v = Build(renderer);
    // Frame 1: u 0.5, v 0.5, 0.5 x 0.5.
    EXPECT_FLOAT_EQ(v[3].uv[0], 0.5f);
    // Corner 3 is the bottom left and so holds the frame's own u and v, while corner 1 is the top
    // right and holds them plus width and height.
    EXPECT_FLOAT_EQ(v[3].uv[1], 0.5f);
    EXPECT_FLOAT_EQ(v[1].uv[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1].uv[1], 1.0f);
}

TEST_F(LegacyParticleRendererTest, HugeCyclesSaturate)
{
    Particle p = MakeParticle(Vector3f(0, 0, -5));
    p.energy = 0.5f;
    ParticleRenderer& renderer = Rendered({p});
    renderer.m_XTile = 2;
    renderer.m_YTile = 2;
    // About 2e30 frames, far outside the range of an integer. Converting such a float is undefined
    // in C++, so the value has to be limited first. Which frame results is left open: the test
    // only asks for a u that belongs to one of the two columns.
    renderer.m_Cycles = 1e30f;
    renderer.BuildUVFrames();
    const std::vector<LegacyParticleVertex> v = Build(renderer);
    EXPECT_GE(v[3].uv[0], 0.0f);
    EXPECT_LE(v[3].uv[0], 0.5f);
}

// A particle without velocity has no direction to stretch along. Corners 0 and 1 then coincide, as
// do 2 and 3. Dividing by the zero speed would give NaN, and the comparison would fail on it.
TEST_F(LegacyParticleRendererTest, ARestingStretchedQuadHasNoArea)
{
    ParticleRenderer& renderer = Rendered({MakeParticle(Vector3f(0, 0, -5))}, ParticleRenderer::kStretched);
    const std::vector<LegacyParticleVertex> v = Build(renderer);
    ExpectNear(v[0].position, v[1].position);
    ExpectNear(v[2].position, v[3].position);
}

TEST_F(LegacyParticleRendererTest, RenderWritesOneChunkOfQuads)
{
    ParticleRenderer& renderer = Rendered({MakeParticle(Vector3f(0, 0, -5)), MakeParticle(Vector3f(1, 0, -5))});
    Matrix4x4f view;
    // Any view other than identity will do: it shows whether the vertices have been moved into
    // view space.
    view.SetTranslate(Vector3f(0, 0, -1));
    m_Device.SetViewMatrix(view);
    renderer.Render(0, m_Channels);
    ASSERT_EQ(m_Device.chunks.size(), 1u);
    const ParticleTest::CapturedChunk& chunk = m_Device.chunks[0];
    EXPECT_EQ(chunk.type, kPrimitiveQuads);
    EXPECT_EQ(chunk.stride, 36u);
    // Two particles of four vertices each, 36 bytes per vertex.
    ASSERT_EQ(chunk.vertices.size(), 8u * 36u);
    // The vertices are already in view space, so the device must draw them with an identity view
    // or the transform would be applied twice. The view set by the caller has to be back
    // afterwards, compared byte for byte below.
    EXPECT_EQ(std::memcmp(&chunk.view, &Matrix4x4f::identity, sizeof(Matrix4x4f)), 0);
    LegacyParticleVertex first;
    std::memcpy(&first, chunk.vertices.data(), sizeof(first));
    // The particle at z = -5 moves to -6 under the view, and the first corner lies half a unit to
    // the left and half a unit up.
    ExpectNear(first.position, Vector3f(-0.5f, 0.5f, -6));
    EXPECT_EQ(std::memcmp(&m_Device.GetViewMatrix(), &view, sizeof(Matrix4x4f)), 0);

    // A stretch value without a shape draws nothing.
    renderer.m_StretchParticles = 7;
    renderer.Render(0, m_Channels);
    // Still the one chunk from the first call.
    EXPECT_EQ(m_Device.chunks.size(), 1u);
}

TEST_F(LegacyParticleRendererTest, AnEmptyEmitterLeavesTheScene)
{
    ParticleRenderer& renderer = Rendered({MakeParticle(Vector3f(0, 0, -5))});
    renderer.UpdateSceneState();
    EXPECT_TRUE(renderer.IsRenderable());
    renderer.GetEmitter()->GetParticles().resize_uninitialized(0);
    // Emptying the array does not take the renderer out of the scene by itself; the state is
    // brought up to date in this call.
    renderer.UpdateSceneState();
    EXPECT_FALSE(renderer.IsRenderable());
}

// --- World collider ---------------------------------------------------------------------------

class LegacyParticleColliderTest : public LegacyParticlesTest
{
protected:
    // Inside the fixture this name hides the global type, so code here that means the type has to
    // write ::Collider. Reset comes before the return, so settings made by a test remain.
    WorldParticleCollider& Collider(ParticleEmitter& emitter)
    {
        auto& collider = static_cast<WorldParticleCollider&>(
            AddComponent(emitter.GetGameObject(), WorldParticleCollider::kClassID));
        collider.Reset();
        return collider;
    }
    // At 10 units per second a step of 0.02 s covers 0.2. The collider works on positions after
    // the move, so a height of -0.1 means that the particle began the step at 0.1 and crossed the
    // floor halfway.
    Particle Falling(float height = 0.1f)
    {
        Particle p = MakeParticle(Vector3f(0, height, 0), 0.2f, 1.0f);
        p.velocity = Vector3f(0, -10, 0);
        return p;
    }
    // Each test installs it by itself, and the base TearDown removes it from the global interface
    // before the fixture is destroyed.
    FloorRaycast m_Floor;
};

TEST_F(LegacyParticleColliderTest, AFallingParticleBouncesOffTheFloor)
{
    SetPhysicsRaycastInterface(&m_Floor);
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    WorldParticleCollider& collider = Collider(emitter);
    // Where the animator moved it: 0.2 below its start, past the floor.
    Particle p = Falling(-0.1f);
    emitter.GetParticles().push_back(p);
    // The path is rebuilt from the velocity: end -0.1, start 0.1, a downward ray of length 0.2,
    // hit after 0.1. The speed of 10 is reflected and halved by the default bounce, giving 5
    // upwards. The particle is put 0.51 of its size above the floor, 0.102, a little more than
    // half so that it clears the surface.
    collider.CollideParticles(emitter.GetParticles(), emitter.GetInfo(), 0.02f);
    ASSERT_EQ(emitter.GetParticles().size(), 1u);
    ExpectNear(emitter.GetParticles()[0].velocity, Vector3f(0, 5, 0));
    ExpectNear(emitter.GetParticles()[0].position, Vector3f(0, 0.51f * 0.2f, 0));
}

TEST_F(LegacyParticleColliderTest, AStillParticleIsNeverTested)
{
    SetPhysicsRaycastInterface(&m_Floor);
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    WorldParticleCollider& collider = Collider(emitter);
    // Lies below the floor but has no velocity, so there is no path to cast along. It is left
    // alone, whatever its position.
    emitter.GetParticles().push_back(MakeParticle(Vector3f(0, -1, 0)));
    collider.CollideParticles(emitter.GetParticles(), emitter.GetInfo(), 0.02f);
    EXPECT_EQ(m_Floor.casts, 0);
}

TEST_F(LegacyParticleColliderTest, SlowBouncesAreRemoved)
{
    SetPhysicsRaycastInterface(&m_Floor);
    struct Case
    {
        float bounce;
        size_t left;
    };
    // The speed after the bounce is what counts: 10 * 0.5 = 5 is above the limit of 3 and stays,
    // 10 * 0.2 = 2 is below it and is removed.
    for (Case c : {Case{0.5f, 1u}, Case{0.2f, 0u}})
    {
        auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
        WorldParticleCollider& collider = Collider(emitter);
        collider.m_MinKillVelocity = 3.0f;
        collider.m_BounceFactor = c.bounce;
        emitter.GetParticles().push_back(Falling(-0.1f));
        collider.CollideParticles(emitter.GetParticles(), emitter.GetInfo(), 0.02f);
        EXPECT_EQ(emitter.GetParticles().size(), c.left) << c.bounce;
    }
}

TEST_F(LegacyParticleColliderTest, EnergyLossAndAnEmptyMask)
{
    SetPhysicsRaycastInterface(&m_Floor);
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    WorldParticleCollider& collider = Collider(emitter);
    // With no layers selected the particle goes through unchanged, so the same one can be used
    // again for the second half.
    collider.m_CollidesWith = BitField(0);
    emitter.GetParticles().push_back(Falling(-0.1f));
    collider.CollideParticles(emitter.GetParticles(), emitter.GetInfo(), 0.02f);
    ExpectNear(emitter.GetParticles()[0].velocity, Vector3f(0, -10, 0));
    collider.m_CollidesWith = BitField(1);
    // More than the particle's energy of 1, so the first hit uses it up and it is removed in the
    // same call.
    collider.m_CollisionEnergyLoss = 2.0f;
    collider.CollideParticles(emitter.GetParticles(), emitter.GetInfo(), 0.02f);
    EXPECT_TRUE(emitter.GetParticles().empty());
}

TEST_F(LegacyParticleColliderTest, OneBounceSendsBothMessages)
{
    SetPhysicsRaycastInterface(&m_Floor);
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    Component& ownProbe = AddComponent(emitter.GetGameObject(), MessageProbe::kClassID);
    GameObject& floor = MakeGameObject("Floor");
    Component& floorProbe = AddComponent(floor, MessageProbe::kClassID);
    floor.Activate();
    // The floor's hit names a component of the floor game object, as a collider would be.
    m_Floor.collider = reinterpret_cast<::Collider*>(&floorProbe);
    WorldParticleCollider& collider = Collider(emitter);
    collider.m_SendCollisionMessage = true;
    emitter.GetParticles().push_back(Falling(-0.1f));
    // Building the objects may have recorded events of its own, so the list is cleared right
    // before the call under test.
    SceneTest::Events().clear();
    collider.CollideParticles(emitter.GetParticles(), emitter.GetInfo(), 0.02f);
    std::vector<int32_t> receivers;
    for (const SceneTest::Event& e : SceneTest::Events())
        if (e.kind == SceneTest::Event::kMessage && e.value == kOnParticleCollision.messageID)
            receivers.push_back(e.instanceID);
    // Compares order and number as well as receivers: one message to the emitter's object first,
    // then one to the object that was hit.
    EXPECT_EQ(receivers, (std::vector<int32_t>{ownProbe.GetInstanceID(), floorProbe.GetInstanceID()}));
}

// A collision handler that adds particles: earlier removals in the pass must not come back as
// copies, and the added particles must stay, whether the array moved or not.
namespace
{
// The probe callback is a plain function and cannot carry state, so the test and the handler share
// these variables. The pointer is set anew for each pass and is valid only while that pass's array
// exists.
ParticleArray* s_HandlerParticles = nullptr;
int s_HandlerCalls = 0;
bool s_HandlerMovedTheArray = false;
void AddParticlesOnSecondMessage(Component&, int messageIndex, MessageData&)
{
    // Other messages leave before the counter is touched, because the || stops early. Only
    // collision messages are counted, and only the second one adds particles.
    if (messageIndex != kOnParticleCollision.messageID || ++s_HandlerCalls != 2)
        return;
    const Particle* before = s_HandlerParticles->data();
    s_HandlerParticles->push_back(MakeParticle(Vector3f(5, 5, 5)));
    s_HandlerParticles->push_back(MakeParticle(Vector3f(6, 6, 6)));
    // A changed address shows that the array was reallocated, so a pointer the collider took
    // before the message would now be stale.
    s_HandlerMovedTheArray = s_HandlerParticles->data() != before;
}
} // namespace

TEST_F(LegacyParticleColliderTest, AHandlerAddingParticlesKeepsThemAndNoRemovedOneReturns)
{
    SetPhysicsRaycastInterface(&m_Floor);
    for (bool room : {false, true})
    {
        auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
        AddComponent(emitter.GetGameObject(), MessageProbe::kClassID);
        WorldParticleCollider& collider = Collider(emitter);
        collider.m_SendCollisionMessage = true;
        collider.m_CollisionEnergyLoss = 1.0f;
        // A local array in place of the emitter's, so the test decides its capacity.
        ParticleArray particles;
        // The first bounce spends its particle (the still one takes its slot); the second bounce's
        // message adds two, past the capacity without room.
        Particle spent = Falling(-0.1f);
        // Less than the energy loss of 1, so this particle is removed at its first hit, but its
        // message is still sent and counted. The other one goes from 5 to 4 and stays.
        spent.energy = 0.5f;
        Particle bouncing = Falling(-0.1f);
        bouncing.position.x = 1.0f;
        bouncing.energy = 5.0f;
        // Has no velocity, so it sends no message from the slot it is moved into. That keeps the
        // count at two.
        const Particle still = MakeParticle(Vector3f(2, 1, 0));
        particles.reserve(room ? 16 : 3);
        particles.push_back(spent);
        particles.push_back(bouncing);
        particles.push_back(still);
        ASSERT_EQ(particles.capacity(), room ? 16u : 3u);
        s_HandlerParticles = &particles;
        s_HandlerCalls = 0;
        s_HandlerMovedTheArray = false;
        SceneTest::SetProbeCallback(&AddParticlesOnSecondMessage);
        collider.CollideParticles(particles, emitter.GetInfo(), 0.02f);
        // Taken off before the checks: a failing ASSERT leaves the test at once and would leave
        // behind a callback that uses a dead array.
        SceneTest::SetProbeCallback(nullptr);
        ASSERT_EQ(s_HandlerCalls, 2) << "room " << room;
        ASSERT_EQ(s_HandlerMovedTheArray, !room);
        ASSERT_EQ(particles.size(), 4u) << "room " << room;
        // Slot 0 was refilled with the still particle, slot 1 has the one that bounced, and the
        // two added ones follow in the order they were pushed. A particle at x = 0 would be the
        // removed one coming back.
        EXPECT_FLOAT_EQ(particles[0].position.x, 2.0f) << "room " << room;
        EXPECT_FLOAT_EQ(particles[1].position.x, 1.0f) << "room " << room;
        EXPECT_FLOAT_EQ(particles[2].position.x, 5.0f) << "room " << room;
        EXPECT_FLOAT_EQ(particles[3].position.x, 6.0f) << "room " << room;
    }
}

// --- Module and generators ---------------------------------------------------------------------

TEST_F(LegacyParticlesTest, LevelLoadsRestartTheEllipsoidGenerator)
{
    // Twice, with a draw before each load, to show that each load restarts the generator and not
    // just the first. All four state words are compared, as one differing word would change the
    // numbers that follow.
    for (int load = 0; load < 2; ++load)
    {
        LegacyEllipsoidRandom().Next();
        GlobalCallbacks::Get().didIntegrateLoadedScene.Invoke();
        const ParticleRandom& r = LegacyEllipsoidRandom();
        EXPECT_EQ(r.x, 3u);
        EXPECT_EQ(r.y, 0x44169C30u);
        EXPECT_EQ(r.z, 0x7BD14EF1u);
        EXPECT_EQ(r.w, 0xB16A1E16u);
    }
}

TEST_F(LegacyParticlesTest, StepAllRunsThroughThePlayerLoopHook)
{
    LegacyParticlesModule::Initialize();
    ASSERT_NE(PlayerLoopHooks.ParticleModulesPostLateUpdate, nullptr);
    auto& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    SetEmission(emitter, 100.0f);
    EXPECT_EQ(ParticleEmitter::ListedCount(), 1u);
    // Moves the test's own clock forward, then lets the time manager take a new frame from it, so
    // that the hook sees a real delta.
    ParticleTest::WorldClockNow() += 0.1;
    m_Time->Update();
    PlayerLoopHooks.ParticleModulesPostLateUpdate();
    // The expected count uses the delta the manager reports instead of 0.1, and drops the fraction
    // just as the emission does.
    EXPECT_EQ(emitter.GetParticles().size(), size_t(100.0f * m_Time->GetDeltaTime()));
    // Deactivation unlists it.
    emitter.GetGameObject().Deactivate(0);
    EXPECT_EQ(ParticleEmitter::ListedCount(), 0u);
    LegacyParticlesModule::Cleanup();
    EXPECT_EQ(PlayerLoopHooks.ParticleModulesPostLateUpdate, nullptr);
}

// The same small scene run twice from the start-up seeds ends in the same particles.
TEST_F(LegacyParticlesTest, TwoRunsFromTheStartUpSeedsAgree)
{
    std::vector<std::vector<Particle>> runs;
    for (int run = 0; run < 2; ++run)
    {
        if (run == 1)
        {
            // A fresh world for the second run, so that no object or particle of the first can
            // influence it.
            StopWorld();
            StartWorld(0);
        }
        // Done in both runs. Otherwise the second would carry on from the random state where the
        // first ended.
        ResetLegacyParticleGenerators();
        auto& puff = MakeEmitter<EllipsoidParticleEmitter>("Puff", Vector3f(1, 2, 3));
        puff.m_RndVelocity = Vector3f(1, 1, 1);
        puff.m_RndRotation = true;
        auto& animator = AddAnimator(puff);
        animator.m_RndForce = Vector3f(2, 2, 2);
        Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
        auto& burst = MakeEmitter<MeshParticleEmitter>("Burst");
        burst.m_Mesh = PPtr<Mesh>(mesh.GetInstanceID());
        burst.m_InterpolateTriangles = true;
        burst.m_OneShot = true;
        SetEmission(burst, 10.0f, 1.0f);
        AddAnimator(burst);
        // 60 frames are 1.2 s, long enough for the burst's energy of 1 to run out and a new burst
        // to start. The order within a frame is fixed as well, because swapping the two emitters
        // could change which of them gets which random number.
        for (int frame = 0; frame < 60; ++frame)
            ParticleEmitter::Step(puff, 0.02f), ParticleEmitter::Step(burst, 0.02f);
        // Copied, because the emitters are gone once the world is restarted.
        std::vector<Particle> all(puff.GetParticles().begin(), puff.GetParticles().end());
        all.insert(all.end(), burst.GetParticles().begin(), burst.GetParticles().end());
        runs.push_back(all);
    }
    // The sizes must agree before the bytes are compared, or the comparison would read past the
    // shorter run. Two empty runs would agree without proving anything, so that is ruled out too.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_FALSE(runs[0].empty());
    // Compares bit patterns, with no tolerance: even a difference in the last digit of one float
    // fails.
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(Particle)), 0);
}
} // namespace LegacyTest
