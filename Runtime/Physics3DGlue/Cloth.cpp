/*
 * Simulates a skinned mesh as a kit cloth and writes the result over the renderer's skinned
 * vertices. Create reduces the mesh to particles, cooks a fabric and adds the kit cloth to a
 * scene. LateUpdate sets accelerations and the fade, UpdateConstraints takes skinned vertices as
 * targets and remembers the output buffers, and WriteBack later fills those buffers. The particle
 * is the unit of simulation: m_VertexToParticle leads from mesh vertices to particles, which index
 * m_Coefficients and m_ParticlePositions. Setters store a checked value and forward it when
 * m_KitCloth exists, and ApplySettings replays them after a build.
 */
#include "Runtime/Physics3DGlue/Cloth.h"

#include "Platform/PhysicsKit/PxCloth.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/SphereCollider.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(Cloth)

namespace
{
constexpr float kClothFree = ClothConstrainCoefficients::kFree;

PxVec3 ClothToKit(const Vector3f& v)
{
    return PxVec3(v.x, v.y, v.z);
}

Vector3f ClothFromKit(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The pose carries position and rotation but no scale, so code that hands lengths to the kit has
// to apply the scale itself.
PxTransform ClothPoseOf(Transform& transform)
{
    const Quaternionf q = transform.GetRotation();
    return PxTransform(ClothToKit(transform.GetPosition()), PxQuat(q.x, q.y, q.z, q.w));
}

// Copies bytes instead of casting the pointer, because a vertex stream with a caller-given stride
// is raw memory with no promise of Vector3f alignment.
Vector3f ClothReadVector(const uint8_t* at)
{
    Vector3f v;
    std::memcpy(&v, at, sizeof(Vector3f));
    return v;
}

void ClothWriteVector(uint8_t* at, const Vector3f& v)
{
    std::memcpy(at, &v, sizeof(Vector3f));
}

// Out-of-range input is reported and replaced by the nearer end: 1.5 gives 1 and -0.2 gives 0.
// With zeroExclusive, 0 is reported as well, yet the answer is still 0.
float ClothClamp01(float value, bool zeroExclusive)
{
    if (zeroExclusive ? !(value > 0.0f) : value < 0.0f)
    {
        ErrorString(zeroExclusive ? "value must be greater than 0" : "value must be greater than or equal to 0");
        return 0.0f;
    }
    if (value > 1.0f)
    {
        ErrorString("value must be smaller than or equal to 1");
        return 1.0f;
    }
    return value;
}

float ClothClampNonNegative(float value)
{
    if (value < 0.0f)
    {
        ErrorString("value must be greater than or equal to 0");
        return 0.0f;
    }
    return value;
}

// The single-precision value nearest 1/3.
constexpr float kClothThird = 1.0f / 3.0f;
} // namespace

// ---- serialized form

template <class TransferFunction> void ClothConstrainCoefficients::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxDistance, "maxDistance");
    transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
}

template <class TransferFunction> void ClothSphereColliderPair::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

Cloth::Cloth(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_LateNode(this) {}

Cloth::~Cloth() = default;

// Fields are stored unchecked here; AfterLoad passes them through the setters by way of
// ApplySettings. The order of the calls is the layout of the stream, so a field can't be moved
// without breaking stored data.
template <class TransferFunction> void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The stream keeps stretching before bending.
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_UseTethers, "m_UseTethers");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    // The bools before this take a byte apiece, so the stream is padded before the next float.
    transfer.Align();
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_CollisionMassScale, "m_CollisionMassScale");
    transfer.Transfer(m_UseContinuousCollision, "m_UseContinuousCollision");
    transfer.Transfer(m_UseVirtualParticles, "m_UseVirtualParticles");
    transfer.Align();
    transfer.Transfer(m_SolverFrequency, "m_SolverFrequency");
    transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
    // Holds one entry per particle, not per mesh vertex. Create resizes the array once the
    // particle count is known.
    transfer.Transfer(m_Coefficients, "m_Coefficients");
    transfer.Align();
    transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
    transfer.Transfer(m_SphereColliders, "m_SphereColliders");
}
ORVEX_IMPLEMENT_TRANSFER(Cloth)

void Cloth::Reset()
{
    // Restores the simulation settings but leaves the coefficients and collider lists alone. A kit
    // cloth that exists keeps its old settings until ApplySettings or a setter runs.
    Behaviour::Reset();
    m_StretchingStiffness = 1.0f;
    m_BendingStiffness = 0.0f;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0.0f;
    m_ExternalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0.0f;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_SolverFrequency = 120;
    m_SleepThreshold = 0.1f;
}

// ---- setters

void Cloth::SetBendingStiffness(float value)
{
    m_BendingStiffness = ClothClamp01(value, false);
    if (m_KitCloth == nullptr)
        return;
    // The phase's config is read back first so that its values other than stiffness survive the
    // write.
    PxClothStretchConfig config = m_KitCloth->getStretchConfig(PxClothFabricPhaseType::eBENDING);
    config.stiffness = m_BendingStiffness;
    m_KitCloth->setStretchConfig(PxClothFabricPhaseType::eBENDING, config);
}

void Cloth::SetStretchingStiffness(float value)
{
    // 0 is stored as it came: stored data may hold it.
    m_StretchingStiffness = ClothClamp01(value, true);
    if (m_KitCloth == nullptr)
        return;
    // Stretch resistance is split over two fabric phases, and both get the same stiffness so that
    // the cloth doesn't stretch more in one direction than in the other.
    for (PxClothFabricPhaseType::Enum type : {PxClothFabricPhaseType::eVERTICAL, PxClothFabricPhaseType::eHORIZONTAL})
    {
        PxClothStretchConfig config = m_KitCloth->getStretchConfig(type);
        config.stiffness = m_StretchingStiffness;
        m_KitCloth->setStretchConfig(type, config);
    }
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    if (m_KitCloth == nullptr)
        return;
    PxClothTetherConfig config;
    // Tethers tie free particles to pinned ones, so without a pinned particle the stiffness stays
    // 0 whatever the setting. Create must therefore have filled m_HasPinnedParticles before this
    // runs.
    config.stiffness = value && m_HasPinnedParticles ? 1.0f : 0.0f;
    config.stretchLimit = 1.0f;
    m_KitCloth->setTetherConfig(config);
}

void Cloth::SetDamping(float value)
{
    m_Damping = ClothClamp01(value, false);
    if (m_KitCloth != nullptr)
        m_KitCloth->setDampingCoefficient(PxVec3(m_Damping, m_Damping, m_Damping));
}

void Cloth::SetFriction(float value)
{
    m_Friction = ClothClamp01(value, false);
    if (m_KitCloth != nullptr)
        m_KitCloth->setFrictionCoefficient(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = ClothClampNonNegative(value);
    if (m_KitCloth != nullptr)
        m_KitCloth->setCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (m_KitCloth == nullptr)
        return;
    // With equal weights of a third, the one virtual particle of a triangle sits at its centroid
    // and gives collision an extra sample between the corners.
    const PxVec3 weights(kClothThird, kClothThird, kClothThird);
    std::vector<uint32_t> indices;
    // Switching the option off sends a count of 0, which clears the virtual particles set earlier.
    const size_t triangles = value ? m_ParticleTriangles.size() / 3 : 0;
    indices.reserve(triangles * 4);
    // The kit wants four numbers for a virtual particle: three particle indices and a row in the
    // weight table. There is one row, so the fourth is 0, and 10 triangles give 40 numbers.
    for (size_t t = 0; t < triangles; ++t)
        indices.insert(indices.end(), {uint32_t(m_ParticleTriangles[t * 3]), uint32_t(m_ParticleTriangles[t * 3 + 1]),
                                       uint32_t(m_ParticleTriangles[t * 3 + 2]), 0u});
    m_KitCloth->setVirtualParticles(uint32_t(triangles), indices.data(), 1, &weights);
}

void Cloth::SetSolverFrequency(uint32_t value)
{
    // The value is unsigned, so 0 is the one input this catches; it is raised to 1.
    if (value < 1)
    {
        ErrorString("value must be greater than or equal to 1");
        value = 1;
    }
    m_SolverFrequency = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setSolverFrequency(float(value));
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = ClothClampNonNegative(value);
    if (m_KitCloth != nullptr)
        m_KitCloth->setSleepLinearVelocity(m_SleepThreshold);
}

void Cloth::ApplySettings()
{
    // Passing a stored field to its own setter does two jobs: it corrects values that loading left
    // out of range, and it sends them to the kit cloth if there is one. Gravity, inertia scale and
    // swept contact have no such setter call here and go straight to the kit.
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    if (m_KitCloth != nullptr)
        m_KitCloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
    SetDamping(m_Damping);
    if (m_KitCloth != nullptr)
        m_KitCloth->setInertiaScale(m_WorldAccelerationScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    if (m_KitCloth != nullptr)
        m_KitCloth->setClothFlag(PxClothFlag::eSWEPT_CONTACT, m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

// ---- building

SkinnedMeshRenderer* Cloth::QueryRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
}

// Builds from scratch: whatever exists is destroyed first, and an early return leaves m_KitCloth
// null, which the other methods take as "no cloth". Settings are applied at the end, when there is
// a kit cloth to receive them.
void Cloth::Create()
{
    // What the cloth was built from, before Destroy forgets the counts.
    const int32_t previousMesh = m_CachedMesh;
    const uint32_t previousVertexCount = m_MeshVertexCount;
    Destroy();
    SkinnedMeshRenderer* renderer = QueryRenderer();
    if (renderer == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", GetInstanceID());
        return;
    }
    // The link is set before the mesh is checked, so a build that stops further down still leaves
    // the renderer pointing at this cloth.
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return;
    Transform& root = renderer->GetRootBone();
    m_LastRootPosition = root.GetPosition();
    // Coefficients belong to the particles of one particular mesh, so another mesh or a changed
    // vertex count drops them. On a first build previousMesh is 0 and loaded coefficients are
    // kept. After a plain Destroy the previous count is 0, so the mesh ID alone decides.
    if (previousMesh != 0 && (previousMesh != mesh->GetInstanceID() ||
                              (previousVertexCount != 0 && mesh->GetVertexCount() != previousVertexCount)))
        m_Coefficients.clear();

    m_CachedMesh = mesh->GetInstanceID();
    if (!ExtractCollisionMeshData(*mesh, m_ParticlePositions, m_ParticleTriangles, m_VertexToParticle))
    {
        ErrorStringObject("Cannot initialize Cloth: Unable to extract collision mesh", GetInstanceID());
        return;
    }
    // The triangle list is new, so fans from the previous one must not be reused, even if the
    // particle count happens to match.
    m_FansBuilt = false;
    m_ParticleCount = uint32_t(m_ParticlePositions.size());
    m_MeshVertexCount = mesh->GetVertexCount();
    // Mesh vertices merged into one particle can leave triangles with a repeated corner, which
    // have no area. The last triangle is copied over such a one and the list shrinks by three; t
    // stays put, because the triangle moved in has to be tested too.
    for (size_t t = 0; t + 2 < m_ParticleTriangles.size();)
    {
        uint16_t* tri = &m_ParticleTriangles[t];
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
        {
            const size_t last = m_ParticleTriangles.size() - 3;
            // When the bad triangle is itself the last, source and target are the same memory,
            // which memmove allows.
            std::memmove(tri, &m_ParticleTriangles[last], 3 * sizeof(uint16_t));
            m_ParticleTriangles.resize_uninitialized(last);
            continue;
        }
        t += 3;
    }
    ComputeParticleNormals();

    PxPhysics* physics = GetPhysicsSDK();
    m_ClothScene = physics != nullptr ? GetClothScene() : nullptr;
    if (m_ClothScene == nullptr)
        return;
    // Scene gravity is turned into the root's frame, because the fabric is cooked from particle
    // positions that are not in world space.
    const Vector3f gravity = RotateVectorByQuat(Inverse(root.GetRotation()), ClothFromKit(m_ClothScene->getGravity()));

    // Entries already present keep their values; particles beyond them get default coefficients.
    // From here on there is one coefficient for every particle.
    m_Coefficients.resize_initialized(m_ParticleCount, ClothConstrainCoefficients());
    m_HasPinnedParticles = false;
    Matrix4x4f scale;
    root.GetWorldScaleMatrix4x4(scale);
    std::vector<PxClothParticle> particles(m_ParticleCount);
    bool anyFree = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        // The kit pose has no scale, so the root's world scale is worked into the positions before
        // the fabric takes its rest lengths from them.
        m_ParticlePositions[i] = scale.MultiplyVector3(m_ParticlePositions[i]);
        // A maximum distance of 0 or less pins the particle: its inverse weight is 0, which the
        // solver treats as infinite mass. A distance of 0.1 gives weight 1.
        const bool free = m_Coefficients[i].maxDistance > 0.0f;
        particles[i] = PxClothParticle(ClothToKit(m_ParticlePositions[i]), free ? 1.0f : 0.0f);
        anyFree = anyFree || free;
        m_HasPinnedParticles = m_HasPinnedParticles || !free;
    }
    // With no particle free to move there is nothing to simulate, so the build stops before
    // anything is allocated in the kit.
    if (!anyFree)
    {
        LogMessage("All cloth particles are fixed so the Cloth component is not initialized", 0, __FILE__, __LINE__,
                   kLogPlain, GetInstanceID());
        return;
    }

    PxClothMeshDesc desc;
    desc.points = {particles.data(), sizeof(PxClothParticle), m_ParticleCount};
    // The inverse masses are read out of the particle array itself, stepping one whole particle at
    // a time, so pinned particles are known while the fabric is cooked.
    desc.invMasses = {&particles[0].invWeight, sizeof(PxClothParticle), m_ParticleCount};
    desc.triangles = {m_ParticleTriangles.data(), 3 * sizeof(uint16_t), uint32_t(m_ParticleTriangles.size() / 3)};
    desc.flags = PxMeshFlag::e16_BIT_INDICES;
    PxClothFabric* fabric = PxClothFabricCreate(*physics, desc, ClothToKit(gravity), true);
    if (fabric == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Could not create PhysX PxClothFabric", GetInstanceID());
        return;
    }
    m_KitCloth = physics->createCloth(PxTransform(), *fabric, particles.data(), 0);
    if (m_KitCloth == nullptr)
    {
        // The fabric was created here and no cloth holds it after the failure, so it has to be
        // released on this path.
        fabric->release();
        return;
    }
    SetupCollision();
    m_KitCloth->userData = this;
    // Done after the collision shapes and userData are in place; ReleaseClothsOfScene finds its
    // way back from a kit cloth through userData.
    m_ClothScene->addActor(*m_KitCloth);
    m_OutputVertices = m_OutputNormals = nullptr;
    // The kit cloth starts in the identity frame: its first constraint update puts it on the
    // skinned pose, so that the move to the root's frame is not taken as motion.
    m_ResetParticles = true;
    UpdateBoundsFromKit();
    ApplySettings();
}

void Cloth::Destroy()
{
    if (m_KitCloth != nullptr)
    {
        // The fabric is fetched before the cloth goes, since the cloth can't be asked afterwards,
        // and released after it because the cloth uses it.
        PxClothFabric* fabric = m_KitCloth->getFabric();
        m_KitCloth->release();
        fabric->release();
        m_KitCloth = nullptr;
    }
    // The link is cleared only if it still points here, so another cloth on the same renderer
    // isn't cut off.
    if (SkinnedMeshRenderer* renderer = QueryRenderer())
        if (renderer->GetCloth() == this)
            renderer->SetCloth(nullptr);
    // The counts and output pointers are forgotten, but m_CachedMesh stays: the next Create
    // compares it with the mesh it finds. A second Destroy in a row does no harm.
    m_ParticleCount = 0;
    m_MeshVertexCount = 0;
    m_OutputVertices = m_OutputNormals = nullptr;
}

// Lists for every particle the triangles that touch it, then interleaves the lists of four
// neighbouring particles so that ComputeParticleNormals can add up four at once. Triangles (0,1,2)
// and (0,2,3) give the rows 0,0,0,1 and 1,2,1,2, where 2, the triangle count, is the padding
// index.
void Cloth::BuildTriangleFans()
{
    const size_t particles = m_ParticlePositions.size();
    const size_t triangles = m_ParticleTriangles.size() / 3;
    dynamic_array<uint32_t> start, fans;
    start.resize_initialized(particles + 1, 0u);
    // Counts go one slot late, so that the running sum below turns start[p] into the first entry
    // of particle p and start[p + 1] into its end. The two triangles above give 0,2,3,5,6.
    for (size_t c = 0; c < triangles * 3; ++c)
        ++start[size_t(m_ParticleTriangles[c]) + 1];
    for (size_t p = 0; p < particles; ++p)
        start[p + 1] += start[p];
    fans.resize_uninitialized(triangles * 3);
    {
        dynamic_array<uint32_t> at;
        // The fill positions are a copy because they move on with every entry, while start is
        // still needed for the fan lengths.
        at.assign(start.begin(), start.end() - 1);
        // Corners are visited in list order, so a fan holds its triangles in ascending order. The
        // sums rely on that for the same floating-point rounding as a plain loop over triangles.
        for (size_t c = 0; c < triangles * 3; ++c)
            fans[at[m_ParticleTriangles[c]]++] = uint32_t(c / 3);
    }
    const size_t groups = (particles + 3) / 4;
    m_FanStart.resize_uninitialized(groups + 1);
    m_FanTriangles.clear();
    m_FanStart[0] = 0;
    for (size_t g = 0; g < groups; ++g)
    {
        // The longest of the four fans sets the number of rows; shorter fans, and lanes past the
        // last particle, are filled up with the padding index.
        uint32_t longest = 0;
        for (size_t p = g * 4; p < std::min(particles, g * 4 + 4); ++p)
            longest = std::max(longest, start[p + 1] - start[p]);
        for (uint32_t k = 0; k < longest; ++k)
            for (size_t p = g * 4; p < g * 4 + 4; ++p)
                m_FanTriangles.push_back(p < particles && k < start[p + 1] - start[p] ? fans[start[p] + k]
                                                                                      : uint32_t(triangles));
        m_FanStart[g + 1] = uint32_t(m_FanTriangles.size());
    }
    m_FansBuilt = true;
}

// Works from the current m_ParticlePositions, so WriteBack stores the new positions before calling
// it. The fans depend on the triangle list alone and are kept between calls.
void Cloth::ComputeParticleNormals()
{
    const size_t particles = m_ParticlePositions.size();
    const size_t triangles = m_ParticleTriangles.size() / 3;
    // Rounds up to a multiple of four: 5 particles use 8 lanes, and the last group's stores stay
    // inside the array.
    const size_t lanes = (particles + 3) & ~size_t(3);
    m_ParticleNormals.resize_uninitialized(particles);
    if (!m_FansBuilt || m_FanStart.size() != lanes / 4 + 1)
        BuildTriangleFans();
    // One row more than there are triangles: the extra one is all zero and is what the padding
    // index reads.
    m_TriangleNormals.resize_uninitialized((triangles + 1) * 4);
    float* rows = m_TriangleNormals.data();
    for (size_t t = 0; t < triangles; ++t)
    {
        const uint16_t i0 = m_ParticleTriangles[t * 3], i1 = m_ParticleTriangles[t * 3 + 1],
                       i2 = m_ParticleTriangles[t * 3 + 2];
        const Vector3f& p0 = m_ParticlePositions[i0];
        // The cross product is left at its full length, twice the triangle's area, so larger
        // triangles weigh more in a particle's normal.
        const Vector3f n = Cross(m_ParticlePositions[i1] - p0, m_ParticlePositions[i2] - p0);
        rows[t * 4] = n.x;
        rows[t * 4 + 1] = n.y;
        rows[t * 4 + 2] = n.z;
        rows[t * 4 + 3] = 0.0f;
    }
    std::fill(rows + triangles * 4, rows + triangles * 4 + 4, 0.0f);
    // Each particle adds its triangles' normals to zero in triangle-list order, as adding every
    // triangle into its three corners in list order would; the padding adds +0, which leaves any
    // sum begun at +0 as it is. Four particles at a time, then n / |n| when |n| > 1e-5, else zero.
    m_NormalLanes.resize_uninitialized(lanes * 3);
    float* xs = m_NormalLanes.data();
    float* ys = xs + lanes;
    float* zs = ys + lanes;
    const __m128 tiny = _mm_set1_ps(1e-5f);
    for (size_t g = 0; g < lanes / 4; ++g)
    {
        __m128 x = _mm_setzero_ps(), y = _mm_setzero_ps(), z = _mm_setzero_ps();
        for (uint32_t k = m_FanStart[g]; k < m_FanStart[g + 1]; k += 4)
        {
            const uint32_t* fan = &m_FanTriangles[k];
            __m128 n0 = _mm_loadu_ps(rows + size_t(fan[0]) * 4), n1 = _mm_loadu_ps(rows + size_t(fan[1]) * 4);
            __m128 n2 = _mm_loadu_ps(rows + size_t(fan[2]) * 4), n3 = _mm_loadu_ps(rows + size_t(fan[3]) * 4);
            // Four rows of x, y, z, 0 become one register of x, one of y and one of z, a lane for
            // each particle. The fourth holds zeros and isn't used.
            _MM_TRANSPOSE4_PS(n0, n1, n2, n3);
            x = _mm_add_ps(x, n0);
            y = _mm_add_ps(y, n1);
            z = _mm_add_ps(z, n2);
        }
        const __m128 length =
            _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
        const __m128 keep = _mm_cmpgt_ps(length, tiny);
        // A zero-length sum makes the division yield NaN, but its mask is zero, so the AND turns
        // that lane into 0.
        _mm_storeu_ps(xs + g * 4, _mm_and_ps(keep, _mm_div_ps(x, length)));
        _mm_storeu_ps(ys + g * 4, _mm_and_ps(keep, _mm_div_ps(y, length)));
        _mm_storeu_ps(zs + g * 4, _mm_and_ps(keep, _mm_div_ps(z, length)));
    }
    for (size_t p = 0; p < particles; ++p)
        m_ParticleNormals[p] = Vector3f(xs[p], ys[p], zs[p]);
}

// Fixes which sphere indices form capsules. The numbering must match the order in which
// UpdateCollisionSpheres emits spheres: the listed sphere colliders first, then two ends for each
// live capsule collider. Pairs (A,B) and (B,C) plus one capsule collider give spheres A, B, C and
// two ends, with capsules (0,1), (1,2) and (3,4).
void Cloth::SetupCollision()
{
    if (m_KitCloth == nullptr)
        return;
    m_SphereColliderList.clear();
    m_SphereColliderList.reserve(2 * (m_CapsuleColliders.size() + m_SphereColliders.size()));
    // An ID not yet listed yields the list's size, which is the index it gets when it is pushed
    // next.
    const auto indexOf = [this](int32_t id)
    {
        const auto at = std::find(m_SphereColliderList.begin(), m_SphereColliderList.end(), id);
        return uint32_t(at - m_SphereColliderList.begin());
    };
    std::vector<std::pair<uint32_t, uint32_t>> capsules;
    for (const ClothSphereColliderPair& pair : m_SphereColliders)
    {
        const int32_t id1 = pair.first.GetInstanceID(), id2 = pair.second.GetInstanceID();
        const bool live1 = DereferenceAs<SphereCollider>(id1) != nullptr;
        const uint32_t i1 = indexOf(id1);
        if (live1 && i1 == m_SphereColliderList.size())
            m_SphereColliderList.push_back(id1);
        const bool live2 = DereferenceAs<SphereCollider>(id2) != nullptr;
        const uint32_t i2 = indexOf(id2);
        if (live2 && i2 == m_SphereColliderList.size())
            m_SphereColliderList.push_back(id2);
        // A pair with one live collider still adds that collider as a lone sphere, and a pair
        // naming the same collider twice adds one sphere. Neither makes a capsule.
        if (live1 && live2 && id1 != id2)
            capsules.push_back({i1, i2});
    }
    uint32_t k = uint32_t(m_SphereColliderList.size());
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
    {
        // Dead references are skipped here just as in UpdateCollisionSpheres; skipping in one
        // place alone would shift the indices of later capsules.
        if (DereferenceAs<CapsuleCollider>(capsule.GetInstanceID()) == nullptr)
            continue;
        capsules.push_back({k, k + 1});
        k += 2;
    }
    UpdateCollisionSpheres();
    // The spheres go in before the capsules, because a capsule is nothing but two sphere indices.
    m_KitCloth->setCollisionSpheres(reinterpret_cast<const PxClothCollisionSphere*>(m_CollisionSpheres.data()),
                                    uint32_t(m_CollisionSpheres.size()));
    for (const auto& [first, second] : capsules)
        m_KitCloth->addCollisionCapsule(first, second);
}

void Cloth::UpdateCollisionSpheres()
{
    m_CollisionSpheres.clear();
    SkinnedMeshRenderer* renderer = QueryRenderer();
    if (renderer == nullptr)
        return;
    Matrix4x4f toRoot;
    // Brings world positions into the cloth's frame. The scale is left out because the cloth's own
    // pose has none, so world-size radii can be used as they are.
    renderer->GetRootBone().WorldToLocalMatrixNoScale(toRoot);
    for (int32_t id : m_SphereColliderList)
        if (const SphereCollider* sphere = DereferenceAs<SphereCollider>(id))
            m_CollisionSpheres.push_back({toRoot.MultiplyPoint3(sphere->GetWorldCenter()), sphere->GetScaledRadius()});
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
    {
        const CapsuleCollider* capsule = DereferenceAs<CapsuleCollider>(reference.GetInstanceID());
        if (capsule == nullptr)
            continue;
        const CapsuleCollider::ScaledDimensions size = capsule->GetScaledDimensions();
        Matrix4x4f pose, world;
        capsule->GetWorldPoseMatrix(pose);
        MultiplyMatrices4x4(&toRoot, &pose, &world);
        // The two ends sit half the cylinder length either way along the pose's x axis: a cylinder
        // of 1 puts them at +0.5 and -0.5, both with the capsule's radius.
        m_CollisionSpheres.push_back({world.MultiplyPoint3(Vector3f(size.cylinder * 0.5f, 0.0f, 0.0f)), size.radius});
        m_CollisionSpheres.push_back({world.MultiplyPoint3(Vector3f(-size.cylinder * 0.5f, 0.0f, 0.0f)), size.radius});
    }
}

void Cloth::UpdateBoundsFromKit()
{
    if (m_KitCloth == nullptr)
        return;
    // The factor 1 asks for bounds without enlargement. They come as two corners and are stored as
    // centre and half size: 0 to 2 on an axis gives centre 1, extent 1.
    const PxBounds3 bounds = m_KitCloth->getWorldBounds(1.0f);
    m_Bounds = AABB(ClothFromKit((bounds.minimum + bounds.maximum) * 0.5f), ClothFromKit((bounds.maximum - bounds.minimum) * 0.5f));
}

// ---- the frame

void Cloth::LateUpdate()
{
    TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    SkinnedMeshRenderer* renderer = QueryRenderer();
    if (m_KitCloth != nullptr)
    {
        Vector3f acceleration = m_ExternalAcceleration;
        RandomState& random = GetGlobalRandomState();
        for (int axis = 0; axis < 3; ++axis)
        {
            // The low 23 bits divided by 2^23 give u from 0 up to but not including 1, so the
            // factor below runs from 1 down to just above -1. Three numbers are drawn from the
            // global generator even when the random acceleration is zero.
            const float u = float(random.Get() & 0x7FFFFFu) / 8388608.0f;
            acceleration[axis] += m_RandomAcceleration[axis] * (1.0f - 2.0f * u);
        }
        const Vector3f current = renderer != nullptr ? renderer->GetRootBone().GetPosition() : m_LastRootPosition;
        if (m_HasPinnedParticles)
        {
            const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
            // Points against the root's movement and grows with the square of its speed, like
            // drag. A root moving at 2 along x gives v = (-2,0,0), and with a scale of 0.5 the
            // added acceleration is -2 along x.
            const Vector3f v = (m_LastRootPosition - current) * inverseDelta;
            acceleration += v * Magnitude(v) * m_WorldVelocityScale;
        }
        // Recorded even when no particle is pinned, so the next difference covers a single update.
        m_LastRootPosition = current;
        m_KitCloth->setExternalAcceleration(ClothToKit(acceleration));
    }
    if (m_FadeWeight != m_FadeTarget)
    {
        // A fade time of 0 jumps straight to the target, which also avoids a division by zero.
        if (m_FadeTime == 0.0f)
            m_FadeWeight = m_FadeTarget;
        else
        {
            // A fade time of 0.1 with a frame of 0.02 moves the weight by 0.2. The min and max
            // stop it exactly at the target, so the inequality test above ends the fade.
            const float step = delta / m_FadeTime;
            m_FadeWeight = m_FadeWeight < m_FadeTarget ? std::min(m_FadeTarget, m_FadeWeight + step)
                                                       : std::max(m_FadeTarget, m_FadeWeight - step);
        }
    }
    // The request is used up by this update even if the wake-up is held back because the cloth was
    // put to sleep on purpose.
    if (m_KitCloth != nullptr && m_WakeOnUpdate && !m_PutToSleep)
        m_KitCloth->wakeUp();
    m_WakeOnUpdate = false;
}

// Hands the kit this frame's skinned pose: where the root is, how far particles may stray and
// where the colliders are. The vertices are used directly as positions in the cloth's unscaled
// frame.
void Cloth::UpdateConstraints(void* vertices, void* normals, void*, int32_t stride)
{
    SkinnedMeshRenderer* renderer = QueryRenderer();
    if (renderer == nullptr || vertices == nullptr)
        return;
    Mesh* mesh = renderer->GetMesh();
    const int32_t meshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
    const Mesh* cached = m_CachedMesh != 0 ? DereferenceAs<Mesh>(m_CachedMesh) : nullptr;
    // The renderer's mesh was swapped, or the same mesh changed its vertex count, so the particles
    // no longer fit and the cloth is built again. The checks below then look at the result of that
    // build.
    if (meshID != m_CachedMesh || (cached != nullptr && cached->GetVertexCount() != m_MeshVertexCount))
        Create();
    // The output must be the mesh the particles came from.
    if (m_KitCloth == nullptr || mesh == nullptr || mesh->GetVertexCount() != m_MeshVertexCount ||
        m_VertexToParticle.size() != m_MeshVertexCount)
        return;

    Transform& root = renderer->GetRootBone();
    const PxTransform pose = ClothPoseOf(root);
    // The root moves as a target rather than by a jump, so the cloth feels the movement as
    // inertia.
    m_KitCloth->setTargetPose(pose);
    const auto* out = static_cast<const uint8_t*>(vertices);
    const size_t step = size_t(stride);
    // On a requested reset, and on every update while the world isn't playing, the cloth is put
    // exactly on the skinned pose.
    if (m_ResetParticles || !IsWorldPlaying())
    {
        m_ResetParticles = false;
        PxClothParticleData* data = m_KitCloth->lockParticleData();
        if (data != nullptr)
        {
            // The whole particles are copied so that their inverse weights survive, and the lock
            // is given back before the particles are written.
            std::vector<PxClothParticle> copy(data->particles, data->particles + m_ParticleCount);
            data->unlock();
            for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
                copy[m_VertexToParticle[i]].pos = ClothToKit(ClothReadVector(out + i * step));
            // The same array serves as current and previous positions, so the particles start
            // without velocity.
            m_KitCloth->setParticles(copy.data(), copy.data());
        }
        // Sets the pose outright and drops the pending interpolation, so the jump isn't simulated
        // as motion.
        m_KitCloth->setGlobalPose(pose);
        m_KitCloth->clearInterpolation();
    }

    const Vector3f lossy = root.GetLossyScale();
    // Distances are single numbers, so a non-uniform scale is averaged: (1,2,3) gives 2, and a
    // maximum distance of 0.1 becomes 0.2.
    const float s = (lossy.x + lossy.y + lossy.z) / 3.0f;
    std::vector<PxClothParticleMotionConstraint> constraints(m_ParticleCount);
    bool scaled = false;
    for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
    {
        const uint16_t p = m_VertexToParticle[i];
        const float maxDistance = m_Coefficients[p].maxDistance;
        constraints[p].pos = ClothToKit(ClothReadVector(out + i * step));
        // A free particle keeps its radius unscaled, since a scaled value would no longer be the
        // free marker.
        if (maxDistance < kClothFree)
        {
            constraints[p].radius = maxDistance * s;
            scaled = true;
        }
        else
            constraints[p].radius = maxDistance;
    }
    // While the cloth is fading the constraints are sent even if every particle is free, because
    // WriteBack reads the skinned positions back out of them. They must go now: the separation
    // step below overwrites the same array.
    if (scaled || m_FadeWeight != 1.0f)
        m_KitCloth->setMotionConstraints(constraints.data());
    else if (m_KitCloth->getNbMotionConstraints() != 0)
        m_KitCloth->setMotionConstraints(nullptr);

    bool separationScaled = false;
    if (normals != nullptr)
    {
        const auto* normalOut = static_cast<const uint8_t*>(normals);
        // Caps the sphere radius by the size of the mesh, so a free particle with its huge maximum
        // distance still gets a usable one.
        const float extent = Magnitude(mesh->GetLocalAABB().m_Extent);
        // The spheres reach the kit only when some radius is scaled; without one the centres are
        // never read, so they are not worked out.
        bool anyScaled = false;
        for (uint32_t i = 0; i < m_MeshVertexCount && !anyScaled; ++i)
        {
            const uint16_t p = m_VertexToParticle[i];
            anyScaled = m_Coefficients[p].collisionSphereDistance +
                            std::min(2.0f * m_Coefficients[p].maxDistance, extent) <
                        kClothFree;
        }
        for (uint32_t i = 0; i < m_MeshVertexCount && anyScaled; ++i)
        {
            const uint16_t p = m_VertexToParticle[i];
            // With a maximum distance of 0.1 and a mesh extent of 1 the reach is 0.2; for a free
            // particle it is the extent.
            const float reach = std::min(2.0f * m_Coefficients[p].maxDistance, extent);
            const float depth = m_Coefficients[p].collisionSphereDistance;
            const Vector3f normal = ClothReadVector(normalOut + i * step);
            constraints[p].pos = ClothToKit(ClothFromKit(constraints[p].pos) - normal * (depth + reach));
            if (depth + reach < kClothFree)
            {
                constraints[p].radius = reach * s;
                separationScaled = true;
            }
            else
                constraints[p].radius = reach;
        }
    }
    if (separationScaled)
        m_KitCloth->setSeparationConstraints(constraints.data());
    else if (m_KitCloth->getNbSeparationConstraints() != 0)
        m_KitCloth->setSeparationConstraints(nullptr);

    // Kept for WriteBack, which fills the same buffers. They must stay valid until then.
    m_OutputVertices = static_cast<uint8_t*>(vertices);
    m_OutputNormals = static_cast<uint8_t*>(normals);
    m_OutputStride = stride;

    // Colliders may have moved since the last call, so the sphere positions are refreshed. The
    // capsules are index pairs and stay as SetupCollision made them.
    UpdateCollisionSpheres();
    if (!m_CollisionSpheres.empty())
        m_KitCloth->setCollisionSpheres(reinterpret_cast<const PxClothCollisionSphere*>(m_CollisionSpheres.data()),
                                        uint32_t(m_CollisionSpheres.size()));
}

// Copies simulated particles to the vertices that map to them, so vertices sharing a particle get
// the same position and normal. Without output buffers from UpdateConstraints it does nothing.
void Cloth::WriteBack()
{
    if (m_KitCloth == nullptr || m_OutputVertices == nullptr)
        return;
    PxClothParticleData* data = m_KitCloth->lockParticleData();
    if (data == nullptr)
        return;
    std::vector<PxClothParticleMotionConstraint> motion;
    const float w = m_FadeWeight;
    // At full weight the skinned pose isn't needed. Otherwise it is read back from the motion
    // constraints, and if the kit holds none the simulated positions are written unblended.
    if (w != 1.0f && m_KitCloth->getNbMotionConstraints() != 0)
    {
        motion.resize(m_ParticleCount);
        m_KitCloth->getMotionConstraints(motion.data());
    }
    const size_t step = size_t(m_OutputStride);
    for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
    {
        const uint16_t p = m_VertexToParticle[i];
        Vector3f position = ClothFromKit(data->particles[p].pos);
        // At a weight of 0.25 a vertex lies a quarter of the way from its skinned position to the
        // simulated one.
        if (!motion.empty())
            position = position * w + ClothFromKit(motion[p].pos) * (1.0f - w);
        // Also stored by particle, blend included, so the normals computed below fit the vertices
        // written out.
        m_ParticlePositions[p] = position;
        ClothWriteVector(m_OutputVertices + i * step, position);
    }
    if (m_OutputNormals != nullptr)
    {
        ComputeParticleNormals();
        for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
            ClothWriteVector(m_OutputNormals + i * step, m_ParticleNormals[m_VertexToParticle[i]]);
    }
    // Reached on every path once the lock has been obtained; an early return added above would
    // have to unlock first.
    data->unlock();
    UpdateBoundsFromKit();
    // The output belongs to the renderer, which may replace it before the next frame.
    m_OutputVertices = m_OutputNormals = nullptr;
}

// ---- state

void Cloth::SetEnabled(bool enabled)
{
    // Repeating the current state must do nothing, because SetSuspended counts its calls and would
    // lose its balance.
    if (enabled == GetEnabled())
        return;
    Behaviour::SetEnabled(enabled);
    SetSuspended(!enabled);
    SkinnedMeshRenderer* renderer = QueryRenderer();
    if (enabled)
    {
        SetFade(0.0f, 1.0f, 0.1f);
        // The particles are stale after the time switched off, so the next constraint update puts
        // them back on the skinned pose.
        m_ResetParticles = true;
        if (renderer != nullptr)
        {
            renderer->SetCloth(this);
            // Without this, the distance covered while disabled would count as one frame's
            // movement and give a huge drag in LateUpdate.
            m_LastRootPosition = renderer->GetRootBone().GetPosition();
        }
    }
    else if (renderer != nullptr)
        renderer->SetCloth(nullptr);
}

void Cloth::SetSuspended(bool suspended)
{
    m_SuspendCount += suspended ? 1 : -1;
    if (m_KitCloth == nullptr)
        return;
    if (m_SuspendCount != 0 && !m_KitCloth->isSleeping())
    {
        m_PutToSleep = true;
        m_KitCloth->putToSleep();
    }
    else if (m_PutToSleep)
    {
        m_PutToSleep = false;
        m_KitCloth->wakeUp();
    }
}

void Cloth::AfterLoad(int mode)
{
    Behaviour::AfterLoad(mode);
    // Corrects the loaded values even when no kit cloth exists yet; Create applies them again
    // after building one.
    ApplySettings();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        // A cloth that already exists is kept and woken by the next LateUpdate rather than
        // rebuilt.
        if (m_KitCloth != nullptr)
            m_WakeOnUpdate = true;
        else
            Create();
    }
    else
        Destroy();
    m_SuspendCount = 0;
    if (!GetEnabled())
    {
        SetSuspended(true);
        // A disabled cloth leaves its renderer to the normal skinning pass.
        if (SkinnedMeshRenderer* renderer = QueryRenderer())
            if (renderer->GetCloth() == this)
                renderer->SetCloth(nullptr);
    }
}

void Cloth::Deactivate(int mode)
{
    Behaviour::Deactivate(mode);
    Destroy();
}

void Cloth::PrepareForDestroy()
{
    // The destructor has no release code of its own, so the kit cloth and its fabric are given
    // back here.
    Destroy();
    Behaviour::PrepareForDestroy();
}

void Cloth::AddToManager()
{
    // Registers the node that gets this cloth its late update, which follows the ordinary updates
    // of a frame.
    GetLateBehaviourManager().AddBehaviour(m_LateNode, kSortKey);
}

void Cloth::RemoveFromManager()
{
    m_LateNode.RemoveFromList();
}

void ReleaseClothsOfScene(PxScene& scene)
{
    // The kit cloths are copied to a list first, since Destroy releases them and so changes the
    // scene's own collection during the loop.
    std::vector<PxCloth*> cloths(scene.getNbCloths());
    scene.getCloths(cloths.data(), uint32_t(cloths.size()));
    for (PxCloth* kitCloth : cloths)
        if (auto* cloth = static_cast<Cloth*>(kitCloth->userData))
            cloth->Destroy();
}
