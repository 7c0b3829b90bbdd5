/*
 * Turns triangle meshes into cloth fabrics and simulates cloths on them with a position-based
 * solver. A fabric holds distance constraints sorted into phases, plus tethers to pinned points;
 * it is shared and reference-counted, so it outlives its cloths. A cloth keeps current and
 * previous particle positions in its own local frame, and their difference is its velocity. Each
 * step moves the frame to the target pose, then repeats one iteration: integrate, stretch phases,
 * tethers, motion constraints, separation constraints, collision. Later stages override earlier
 * ones, so that order matters. Setters do nothing when Writable refuses.
 */
#include "Platform/PhysicsKit/PxCloth.h"

#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <utility>

namespace
{
float ClothDot(const PxVec3& a, const PxVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

PxVec3 ClothCross(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float ClothLength(const PxVec3& v)
{
    return std::sqrt(ClothDot(v, v));
}

// Equals the inverse only for a unit quaternion, which is how MoveFrame and Step use it; nothing
// here normalises.
PxQuat ClothConjugate(const PxQuat& q)
{
    return PxQuat(-q.x, -q.y, -q.z, q.w);
}

// The product applies b first and then a when it is handed to ClothRotate.
PxQuat ClothMultiply(const PxQuat& a, const PxQuat& b)
{
    return PxQuat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Rotates without building a matrix: t is twice u x v, and the result is v + w*t + u x t. It holds
// for unit quaternions only. getWorldBounds repeats these operations four particles wide, so a
// change here must be made there too.
PxVec3 ClothRotate(const PxQuat& q, const PxVec3& v)
{
    const PxVec3 u(q.x, q.y, q.z);
    const PxVec3 t = ClothCross(u, v) * 2.0f;
    return v + t * q.w + ClothCross(u, t);
}

// Part of the way from the identity to q (share in 0..1), the short way round.
PxQuat ClothScaleRotation(const PxQuat& q, float share)
{
    // A full share hands q back untouched, without the sign flip below.
    if (share >= 1.0f)
        return q;
    // q and -q are the same turn; choosing the one with w >= 0 keeps the angle at 180 degrees or
    // less, so a partial share never goes the long way round.
    PxQuat r = q.w < 0.0f ? PxQuat(-q.x, -q.y, -q.z, -q.w) : q;
    // Rounding can lift w slightly above 1, where acos would give NaN.
    const float w = std::min(1.0f, r.w);
    const float angle = 2.0f * std::acos(w);
    const float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
    // Close to the identity the axis cannot be recovered and the division by s below would blow
    // up.
    if (s < 1e-6f || share <= 0.0f)
        return PxQuat();
    // The vector part is r's axis times sin of the half angle, so it is rescaled by the ratio of
    // the sines. For 90 degrees about Y (y = w = 0.7071) and share 0.5, half is 22.5 degrees, k is
    // 0.5412, and the result is y = 0.3827, w = 0.9239, a turn of 45 degrees.
    const float half = 0.5f * angle * share;
    const float k = std::sin(half) / s;
    return PxQuat(r.x * k, r.y * k, r.z * k, std::cos(half));
}

// Copies bytes instead of casting the pointer, because a caller's stride may leave elements
// unaligned for float access. The caller has checked that the stride covers a whole PxVec3.
PxVec3 ClothReadPoint(const PxBoundedData& data, uint32_t i)
{
    PxVec3 p;
    std::memcpy(&p, static_cast<const uint8_t*>(data.data) + size_t(i) * data.stride, sizeof(PxVec3));
    return p;
}

// Widens 16-bit indices so that the rest of the fabric build works with one index type. The stride
// steps from triangle to triangle; the three corners lie packed inside one element.
uint32_t ClothReadIndex(const PxBoundedData& data, bool shortIndices, uint32_t triangle, uint32_t corner)
{
    const uint8_t* element = static_cast<const uint8_t*>(data.data) + size_t(triangle) * data.stride;
    if (shortIndices)
    {
        uint16_t v;
        std::memcpy(&v, element + corner * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, element + corner * 4, 4);
    return v;
}

// A mesh without inverse masses reads as 1 everywhere, so no point counts as pinned and the fabric
// gets no tethers.
float ClothReadInvMass(const PxClothMeshDesc& desc, uint32_t i)
{
    if (desc.invMasses.count == 0 || desc.invMasses.data == nullptr)
        return 1.0f;
    float w;
    std::memcpy(&w, static_cast<const uint8_t*>(desc.invMasses.data) + size_t(i) * desc.invMasses.stride, 4);
    return w;
}

// Puts the smaller index in the high half, so both directions of an edge share one key: (7, 3) and
// (3, 7) both give 3 above and 7 below. Sorting keys therefore sorts by lower index first, and the
// halves can be taken apart again.
uint64_t ClothEdgeKey(uint32_t a, uint32_t b)
{
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// Lanes of a where mask is set, else of b.
__m128 ClothSelect(__m128 mask, __m128 a, __m128 b)
{
    // The mask has to be all ones or all zeros per lane, as the SSE comparisons produce it; a
    // partial mask would mix bits of both values.
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Four particles' (x, y, z, w) rows from `rows` as lanes of x, y, z and w; and back.
void ClothLoadFour(const float* rows, __m128& x, __m128& y, __m128& z, __m128& w)
{
    x = _mm_loadu_ps(rows);
    y = _mm_loadu_ps(rows + 4);
    z = _mm_loadu_ps(rows + 8);
    w = _mm_loadu_ps(rows + 12);
    _MM_TRANSPOSE4_PS(x, y, z, w);
}
// The inverse of ClothLoadFour. The w lanes go back to memory as well, so callers pass the weights
// they loaded to leave them unchanged.
void ClothStoreFour(float* rows, __m128 x, __m128 y, __m128 z, __m128 w)
{
    _MM_TRANSPOSE4_PS(x, y, z, w);
    _mm_storeu_ps(rows, x);
    _mm_storeu_ps(rows + 4, y);
    _mm_storeu_ps(rows + 8, z);
    _mm_storeu_ps(rows + 12, w);
}

// Pushes p out of the tapered capsule (or sphere when a == b); answers the push, or zero.
PxVec3 ClothPenetration(const PxVec3& p, const PxClothCollisionSphere& a, const PxClothCollisionSphere& b)
{
    // Finds the nearest axis point c, with t clamped to the segment, and blends the radius at the
    // same t. With radius 1 at the origin, radius 2 at x = 4 and p = (2, 1, 0): t = 0.5, c = (2,
    // 0, 0), r = 1.5, and p lies 1 from the axis, so the push is (0, 0.5, 0).
    const PxVec3 ab = b.pos - a.pos;
    const float abab = ClothDot(ab, ab);
    float t = 0.0f;
    // Coinciding centres leave t at 0, so the sphere a alone decides; Collide passes one sphere
    // twice to use this.
    if (abab > 1e-12f)
        t = std::clamp(ClothDot(p - a.pos, ab) / abab, 0.0f, 1.0f);
    const PxVec3 c = a.pos + ab * t;
    const float r = a.radius + (b.radius - a.radius) * t;
    const PxVec3 d = p - c;
    const float dd = ClothDot(d, d);
    // A point exactly on the surface counts as outside, and a radius of zero or less never pushes.
    if (dd >= r * r || r <= 0.0f)
        return PxVec3();
    const float len = std::sqrt(dd);
    // A point on the axis has no outward direction, so it goes up the Y axis by the full radius
    // instead of dividing by almost zero.
    if (len < 1e-9f)
        return PxVec3(0.0f, r, 0.0f);
    return d * ((r - len) / len);
}
} // namespace

// ---- fabric

void PxClothFabric::release()
{
    // Cloths hold a plain pointer to the fabric and read its phases and tethers in every
    // iteration, so deletion is refused until each has dropped its reference in PxCloth::release.
    if (m_References != 0)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxClothFabric::release: %u cloths still use the fabric",
                     m_References);
        return;
    }
    KitDelete(this);
}

// Checks the whole description and every index before allocating the fabric, so these failures
// answer null with nothing to free. The mesh is copied into constraints, and the caller's arrays
// are not referenced afterwards.
PxClothFabric* PxClothFabricCreate(PxPhysics&, const PxClothMeshDesc& desc, const PxVec3& gravity,
                                   bool useGeodesicTether)
{
    const bool shortIndices = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    const uint32_t pointCount = desc.points.count;
    const bool pointsValid = pointCount > 0 && desc.points.data != nullptr && desc.points.stride >= sizeof(PxVec3);
    // One triangle element needs room for three indices: 6 bytes at 16 bits each, 12 bytes at 32
    // bits.
    const bool trianglesValid = desc.triangles.count > 0 && desc.triangles.data != nullptr &&
                                desc.triangles.stride >= (shortIndices ? 6u : 12u);
    // Inverse masses are optional, but if given there must be one for each point.
    const bool massesValid = desc.invMasses.count == 0 ||
                             (desc.invMasses.count == pointCount && desc.invMasses.data != nullptr &&
                              desc.invMasses.stride >= sizeof(float));
    // Quads are not taken. A 16-bit index reaches 65535 at most, so more than 65536 points could
    // not all be addressed.
    if (!pointsValid || !trianglesValid || !massesValid || desc.quads.count != 0 ||
        (shortIndices && pointCount > 65536u))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxClothFabricCreate: the mesh description is not valid");
        return nullptr;
    }
    std::vector<uint32_t> triangles(size_t(desc.triangles.count) * 3);
    for (uint32_t t = 0; t < desc.triangles.count; ++t)
        for (uint32_t c = 0; c < 3; ++c)
        {
            const uint32_t index = ClothReadIndex(desc.triangles, shortIndices, t, c);
            // The loops below index points, neighbours and distances without further checks and
            // rely on this one.
            if (index >= pointCount)
            {
                PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxClothFabricCreate: index %u out of range", index);
                return nullptr;
            }
            triangles[size_t(t) * 3 + c] = index;
        }
    if (KitTestDeviceFails(PxTestDevice::eFABRIC))
        return nullptr;

    std::vector<PxVec3> points(pointCount);
    for (uint32_t i = 0; i < pointCount; ++i)
        points[i] = ClothReadPoint(desc.points, i);

    // Edges, each with the corners opposite it in its triangles; sorted so that the fabric does
    // not depend on the order of the triangle list beyond its content.
    struct EdgeCorner
    {
        uint64_t key;
        uint32_t opposite;
    };
    std::vector<EdgeCorner> corners;
    corners.reserve(triangles.size());
    for (size_t t = 0; t < triangles.size(); t += 3)
        for (uint32_t c = 0; c < 3; ++c)
        {
            // Each corner pairs an edge with the triangle's third point. For triangles (0, 1, 2)
            // and (2, 1, 3), edge 1-2 is recorded twice, with opposites 0 and 3. Edges that join a
            // point to itself are dropped.
            const uint32_t a = triangles[t + c], b = triangles[t + (c + 1) % 3], o = triangles[t + (c + 2) % 3];
            if (a != b)
                corners.push_back({ClothEdgeKey(a, b), o});
        }
    // Brings all records of one edge together, so the scan below can treat each run of equal keys
    // as one edge. Ordering by opposite as well makes the sequence fully determined.
    std::sort(corners.begin(), corners.end(),
              [](const EdgeCorner& l, const EdgeCorner& r) { return l.key != r.key ? l.key < r.key : l.opposite < r.opposite; });

    const float gravityLength = ClothLength(gravity);
    // Without usable gravity, -Y stands in as the direction that sorts edges into phases.
    const PxVec3 down = gravityLength > 1e-6f ? gravity * (1.0f / gravityLength) : PxVec3(0.0f, -1.0f, 0.0f);
    auto* fabric = KitNew<PxClothFabric>("PxClothFabric", pointCount);
    if (fabric == nullptr)
        return nullptr;
    std::vector<uint64_t> bending;
    for (size_t i = 0; i < corners.size();)
    {
        // The run from i to end is one edge, however many triangles share it; it yields a single
        // stretch constraint.
        size_t end = i;
        while (end < corners.size() && corners[end].key == corners[i].key)
            ++end;
        const uint32_t a = uint32_t(corners[i].key >> 32), b = uint32_t(corners[i].key & 0xFFFFFFFFu);
        const PxVec3 d = points[b] - points[a];
        const float length = ClothLength(d);
        // The absolute cosine between the edge and gravity, so the edge's direction does not
        // matter. A zero-length edge gets 0 and lands in the horizontal phase.
        const float along = length > 1e-9f ? std::fabs(ClothDot(d, down)) / length : 0.0f;
        // The limits are the cosines of 30 and 60 degrees. An edge within 30 degrees of gravity is
        // vertical, one more than 60 degrees away is horizontal, and the rest is shearing: a
        // 45-degree diagonal has 0.707 and falls there.
        const uint32_t type = along > 0.866f   ? PxClothFabricPhaseType::eVERTICAL
                              : along < 0.5f   ? PxClothFabricPhaseType::eHORIZONTAL
                                               : PxClothFabricPhaseType::eSHEARING;
        fabric->m_Phases[type].push_back({a, b, length});
        // Every pair of different points across a shared edge becomes a bending constraint, which
        // resists folding along that edge. In the two-triangle example above this links 0 and 3. A
        // border edge has one record and adds none.
        for (size_t j = i; j < end; ++j)
            for (size_t k = j + 1; k < end; ++k)
                if (corners[j].opposite != corners[k].opposite)
                    bending.push_back(ClothEdgeKey(corners[j].opposite, corners[k].opposite));
        i = end;
    }
    std::sort(bending.begin(), bending.end());
    // The same two points can face each other across more than one edge; a duplicate would apply
    // the constraint twice per iteration.
    bending.erase(std::unique(bending.begin(), bending.end()), bending.end());
    for (uint64_t key : bending)
    {
        const uint32_t a = uint32_t(key >> 32), b = uint32_t(key & 0xFFFFFFFFu);
        fabric->m_Phases[PxClothFabricPhaseType::eBENDING].push_back({a, b, ClothLength(points[b] - points[a])});
    }

    // Tethers: each free point to its nearest pinned one.
    std::vector<uint32_t> pinned;
    for (uint32_t i = 0; i < pointCount; ++i)
        if (ClothReadInvMass(desc, i) <= 0.0f)
            pinned.push_back(i);
    // A fabric without pinned points keeps an empty tether list, which SolveIteration recognises
    // by its size differing from the particle count.
    if (pinned.empty())
        return fabric;
    fabric->m_Tethers.resize(pointCount);
    // A tether whose anchor is the point itself means no tether; the solver skips it. Points that
    // no path reaches below stay in this state.
    for (uint32_t i = 0; i < pointCount; ++i)
        fabric->m_Tethers[i] = {i, 0.0f};
    if (useGeodesicTether)
    {
        // Geodesic lengths run along the mesh edges: a shortest-path search started from all
        // pinned points at once. A strip folded back on itself, with pinned 0 joined to 1 and 1 to
        // 2 by edges of length 1, gives point 2 the length 2 even if it lies right beside point 0.
        std::vector<std::vector<std::pair<uint32_t, float>>> neighbours(pointCount);
        for (uint32_t type = 1; type < PxClothFabricPhaseType::eCOUNT; ++type)
        {
            // Bending links jump across triangles instead of following an edge of the mesh, so
            // they would shorten the paths.
            if (type == PxClothFabricPhaseType::eBENDING)
                continue;
            for (const PxClothFabric::Constraint& c : fabric->m_Phases[type])
            {
                neighbours[c.i0].push_back({c.i1, c.restLength});
                neighbours[c.i1].push_back({c.i0, c.restLength});
            }
        }
        std::vector<float> distance(pointCount, std::numeric_limits<float>::infinity());
        using Entry = std::pair<float, uint32_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        for (uint32_t p : pinned)
        {
            distance[p] = 0.0f;
            open.push({0.0f, p});
        }
        while (!open.empty())
        {
            const auto [d, i] = open.top();
            open.pop();
            // A point is queued again whenever its distance shrinks; older entries carry a larger
            // distance and are dropped here.
            if (d > distance[i])
                continue;
            for (const auto& [j, length] : neighbours[i])
            {
                const float nd = d + length;
                // Strictly smaller, so pinned points, at distance 0, keep themselves as anchor and
                // edges of length zero cannot cycle.
                if (nd < distance[j])
                {
                    distance[j] = nd;
                    // The anchor is inherited along the path, so each point ends up with the
                    // pinned point its shortest path started from.
                    fabric->m_Tethers[j].anchor = fabric->m_Tethers[i].anchor;
                    open.push({nd, j});
                }
            }
        }
        for (uint32_t i = 0; i < pointCount; ++i)
            if (std::isfinite(distance[i]))
                fabric->m_Tethers[i].length = distance[i];
    }
    else
    {
        // Straight-line variant: each point is compared with every pinned point, so the cost is
        // their product. On equal distances the pinned point with the lower index wins.
        for (uint32_t i = 0; i < pointCount; ++i)
        {
            float best = std::numeric_limits<float>::infinity();
            for (uint32_t p : pinned)
            {
                const float d = ClothLength(points[i] - points[p]);
                if (d < best)
                {
                    best = d;
                    fabric->m_Tethers[i] = {p, d};
                }
            }
        }
    }
    return fabric;
}

// ---- particle data

void PxClothParticleData::unlock()
{
    if (owner != nullptr)
        owner->Unlock();
}

// ---- cloth

PxCloth* PxPhysics::createCloth(const PxTransform& globalPose, PxClothFabric& fabric, const PxClothParticle* particles,
                                uint32_t flags)
{
    if (particles == nullptr)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createCloth: no particles");
        return nullptr;
    }
    if (KitTestDeviceFails(PxTestDevice::eACTOR))
        return nullptr;
    return KitNew<PxCloth>("PxCloth", *this, globalPose, fabric, particles, flags);
}

// Copies fabric.getNbParticles() entries from particles, so the caller's array must hold that many
// and may go away afterwards. Previous positions start equal to the current ones and the target
// pose equal to the pose, so the cloth begins at rest with no frame motion pending.
PxCloth::PxCloth(PxPhysics& physics, const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles,
                 uint32_t flags)
    : m_Physics(&physics), m_Fabric(&fabric), m_Particles(particles, particles + fabric.getNbParticles()),
      m_Previous(m_Particles), m_Pose(pose), m_TargetPose(pose), m_ClothFlags(flags)
{
    fabric.AddReference();
    m_LockedData.owner = this;
    // Checks that every anchor is its own anchor. The tether pass then never moves an anchor, and
    // that is what permits it to handle four particles at once. The range test comes first because
    // it guards the lookup after it.
    for (const PxClothFabric::Tether& tether : fabric.Tethers())
        if (tether.anchor >= fabric.Tethers().size() ||
            fabric.Tethers()[tether.anchor].anchor != tether.anchor)
            m_AnchorsStayPut = false;
}

PxCloth::~PxCloth() = default;

// The way to end a cloth: it leaves its scene, then gives back the fabric reference taken in the
// constructor, which the destructor does not do. Without that the fabric could never be released.
void PxCloth::release()
{
    if (!Writable("PxCloth::release"))
        return;
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this);
    m_Fabric->RemoveReference();
    KitDelete(this);
}

// A cloth outside any scene can be changed freely; inside one the scene decides and receives the
// operation's name.
bool PxCloth::Writable(const char* operation) const
{
    return m_Scene == nullptr || m_Scene->Writable(operation);
}

// Hands out pointers into the cloth's own arrays, so writes reach the solver without a copy back.
// One lock may be held at a time; a second request answers null until unlock. The arrays are never
// resized after construction, so setParticles does not move them.
PxClothParticleData* PxCloth::lockParticleData()
{
    if (!Writable("PxCloth::lockParticleData"))
        return nullptr;
    if (m_Locked)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "PxCloth::lockParticleData: the data is locked already");
        return nullptr;
    }
    m_Locked = true;
    m_LockedData.particles = m_Particles.data();
    m_LockedData.previousParticles = m_Previous.data();
    return &m_LockedData;
}

void PxCloth::setParticles(const PxClothParticle* currentParticles, const PxClothParticle* previousParticles)
{
    if (!Writable("PxCloth::setParticles"))
        return;
    if (currentParticles != nullptr)
        std::copy(currentParticles, currentParticles + m_Particles.size(), m_Particles.begin());
    // Without previous positions the current ones are used for both, which stops the cloth: zero
    // difference is zero velocity. Passing only previous positions changes the velocity and leaves
    // the particles in place.
    const PxClothParticle* previous = previousParticles != nullptr ? previousParticles : currentParticles;
    if (previous != nullptr)
        std::copy(previous, previous + m_Previous.size(), m_Previous.begin());
}

// Changes the current pose only. The target stays, so the next step still moves the frame from
// here to m_TargetPose; a teleport has to set both.
void PxCloth::setGlobalPose(const PxTransform& pose)
{
    if (Writable("PxCloth::setGlobalPose"))
        m_Pose = pose;
}

void PxCloth::setTargetPose(const PxTransform& pose)
{
    if (!Writable("PxCloth::setTargetPose"))
        return;
    // A sleeping cloth skips its step entirely and would never reach the new target, so a
    // differing pose wakes it.
    if (!(pose == m_Pose))
        wakeUp();
    m_TargetPose = pose;
}

// Jumps to the target without the inertia shift of MoveFrame. Local positions stay as they are, so
// the cloth is carried along rigidly and the next step sees no frame motion.
void PxCloth::clearInterpolation()
{
    if (Writable("PxCloth::clearInterpolation"))
        m_Pose = m_TargetPose;
}

// Expects one constraint per particle, in particle order. Null removes them all; the solver
// applies the stage only when the list is as long as the particle array.
void PxCloth::setMotionConstraints(const PxClothParticleMotionConstraint* constraints)
{
    if (!Writable("PxCloth::setMotionConstraints"))
        return;
    if (constraints == nullptr)
        m_Motion.clear();
    else
        m_Motion.assign(constraints, constraints + m_Particles.size());
}

bool PxCloth::getMotionConstraints(PxClothParticleMotionConstraint* constraintsBuffer) const
{
    if (m_Motion.empty() || constraintsBuffer == nullptr)
        return false;
    std::copy(m_Motion.begin(), m_Motion.end(), constraintsBuffer);
    return true;
}

// Follows the same contract as the motion constraints: one entry per particle, or null to switch
// the stage off.
void PxCloth::setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints)
{
    if (!Writable("PxCloth::setSeparationConstraints"))
        return;
    if (constraints == nullptr)
        m_Separation.clear();
    else
        m_Separation.assign(constraints, constraints + m_Particles.size());
}

bool PxCloth::getSeparationConstraints(PxClothParticleSeparationConstraint* constraintsBuffer) const
{
    if (m_Separation.empty() || constraintsBuffer == nullptr)
        return false;
    std::copy(m_Separation.begin(), m_Separation.end(), constraintsBuffer);
    return true;
}

// Replaces the whole set; a count of 0 clears it and turns collision off, capsules included.
// Capsules are kept, and since they refer to spheres by index they apply to whatever spheres are
// set later.
void PxCloth::setCollisionSpheres(const PxClothCollisionSphere* spheresBuffer, uint32_t count)
{
    if (!Writable("PxCloth::setCollisionSpheres"))
        return;
    if (count > 32 || (count > 0 && spheresBuffer == nullptr))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCloth::setCollisionSpheres: at most 32 spheres");
        return;
    }
    m_Spheres.assign(spheresBuffer, spheresBuffer + count);
}

// Either buffer may be null to skip it. The capsule buffer needs two entries for each capsule.
void PxCloth::getCollisionData(PxClothCollisionSphere* spheresBuffer, uint32_t* capsulesBuffer) const
{
    if (spheresBuffer != nullptr)
        std::copy(m_Spheres.begin(), m_Spheres.end(), spheresBuffer);
    if (capsulesBuffer != nullptr)
        std::copy(m_Capsules.begin(), m_Capsules.end(), capsulesBuffer);
}

// Indices are checked against the limit of 32 and not against the spheres set so far, so capsules
// can be added first. Collide leaves out a capsule while one of its spheres is missing.
void PxCloth::addCollisionCapsule(uint32_t first, uint32_t second)
{
    if (!Writable("PxCloth::addCollisionCapsule"))
        return;
    if (first >= 32 || second >= 32)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCloth::addCollisionCapsule: sphere index out of range");
        return;
    }
    m_Capsules.push_back(first);
    m_Capsules.push_back(second);
}

// Each virtual particle is a row of four numbers: three particle indices and one index into the
// weight table. {4, 5, 9, 1} is the point blended from particles 4, 5 and 9 with weights[1].
// Everything is checked before anything is stored, so a bad row leaves the old set in place, and
// Collide can index without checks.
void PxCloth::setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightTableSize,
                                  const PxVec3* weights)
{
    if (!Writable("PxCloth::setVirtualParticles"))
        return;
    if ((count > 0 && indices == nullptr) || (weightTableSize > 0 && weights == nullptr))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCloth::setVirtualParticles: missing data");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t k = 0; k < 3; ++k)
            if (indices[i * 4 + k] >= m_Particles.size() || indices[i * 4 + 3] >= weightTableSize)
            {
                PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCloth::setVirtualParticles: index out of range");
                return;
            }
    m_VirtualIndices.assign(indices, indices + size_t(count) * 4);
    m_VirtualWeights.assign(weights, weights + weightTableSize);
}

void PxCloth::getVirtualParticles(uint32_t* indicesBuffer) const
{
    std::copy(m_VirtualIndices.begin(), m_VirtualIndices.end(), indicesBuffer);
}

void PxCloth::getVirtualParticleWeights(PxVec3* weightsBuffer) const
{
    std::copy(m_VirtualWeights.begin(), m_VirtualWeights.end(), weightsBuffer);
}

// The type indexes m_Stretch directly; a type outside the phases is ignored without an error.
void PxCloth::setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config)
{
    if (Writable("PxCloth::setStretchConfig") && type > PxClothFabricPhaseType::eINVALID &&
        type < PxClothFabricPhaseType::eCOUNT)
        m_Stretch[type] = config;
}

PxClothStretchConfig PxCloth::getStretchConfig(PxClothFabricPhaseType::Enum type) const
{
    return type < PxClothFabricPhaseType::eCOUNT ? m_Stretch[type] : PxClothStretchConfig();
}

void PxCloth::setTetherConfig(const PxClothTetherConfig& config)
{
    if (Writable("PxCloth::setTetherConfig"))
        m_TetherConfig = config;
}

void PxCloth::setDampingCoefficient(const PxVec3& damping)
{
    if (Writable("PxCloth::setDampingCoefficient"))
        m_Damping = damping;
}

void PxCloth::setFrictionCoefficient(float friction)
{
    if (Writable("PxCloth::setFrictionCoefficient"))
        m_Friction = friction;
}

void PxCloth::setCollisionMassScale(float scale)
{
    if (Writable("PxCloth::setCollisionMassScale"))
        m_CollisionMassScale = scale;
}

void PxCloth::setLinearInertiaScale(const PxVec3& scale)
{
    if (Writable("PxCloth::setLinearInertiaScale"))
        m_LinearInertia = scale;
}

void PxCloth::setAngularInertiaScale(const PxVec3& scale)
{
    if (Writable("PxCloth::setAngularInertiaScale"))
        m_AngularInertia = scale;
}

void PxCloth::setInertiaScale(float scale)
{
    setLinearInertiaScale(PxVec3(scale, scale, scale));
    setAngularInertiaScale(PxVec3(scale, scale, scale));
}

void PxCloth::setSolverFrequency(float frequency)
{
    if (!Writable("PxCloth::setSolverFrequency"))
        return;
    // Written as a negation so that NaN is refused too.
    if (!(frequency >= 1.0f))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCloth::setSolverFrequency: the frequency must be at least 1");
        return;
    }
    m_SolverFrequency = frequency;
}

void PxCloth::setSleepLinearVelocity(float threshold)
{
    if (Writable("PxCloth::setSleepLinearVelocity"))
        m_SleepVelocity = threshold;
}

// Unlike gravity, this acceleration is taken in the cloth's local frame; Step adds it without
// rotating it. Only a changed value wakes the cloth, so repeating the same one every frame does
// not keep it awake.
void PxCloth::setExternalAcceleration(const PxVec3& acceleration)
{
    if (!Writable("PxCloth::setExternalAcceleration"))
        return;
    if (!(acceleration == m_ExternalAcceleration))
        wakeUp();
    m_ExternalAcceleration = acceleration;
}

void PxCloth::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    if (Writable("PxCloth::setActorFlag"))
        m_ActorFlags = value ? uint8_t(m_ActorFlags | flag) : uint8_t(m_ActorFlags & ~flag);
}

void PxCloth::setClothFlag(PxClothFlag::Enum flag, bool value)
{
    if (Writable("PxCloth::setClothFlag"))
        m_ClothFlags = value ? (m_ClothFlags | flag) : (m_ClothFlags & ~uint32_t(flag));
}

void PxCloth::putToSleep()
{
    if (Writable("PxCloth::putToSleep"))
        m_Sleeping = true;
}

void PxCloth::wakeUp()
{
    if (!Writable("PxCloth::wakeUp"))
        return;
    // The timer must restart along with the flag; otherwise time gathered before the sleep would
    // send the cloth back to sleep at its first slow step.
    m_Sleeping = false;
    m_SleepTime = 0.0f;
}

// Takes bounds of the current particles in world space and scales them about their centre; an
// inflation of 1 leaves them as they are. A range of 2 to 4 with inflation 1.5 has centre 3 and
// half width 1.5, giving 1.5 to 4.5. Without particles the result is the single point of the pose.
PxBounds3 PxCloth::getWorldBounds(float inflation) const
{
    PxBounds3 bounds;
    if (m_Particles.empty())
    {
        bounds.minimum = bounds.maximum = m_Pose.p;
        return bounds;
    }
    // The extremes start reversed, so the first finite position replaces them.
    PxVec3 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    PxVec3 hi = lo * -1.0f;
    // Four particles at a time, each moved into the world by the same operations. One particle after
    // another keeps the first of equal values (which tells 0 from -0), so each lane also keeps the
    // index of its value and the lanes meet by value, then by the earlier index.
    {
        const float* rows = reinterpret_cast<const float*>(m_Particles.data());
        const size_t count = m_Particles.size();
        const __m128 ux = _mm_set1_ps(m_Pose.q.x), uy = _mm_set1_ps(m_Pose.q.y), uz = _mm_set1_ps(m_Pose.q.z);
        const __m128 uw = _mm_set1_ps(m_Pose.q.w), two = _mm_set1_ps(2.0f);
        const __m128 ox = _mm_set1_ps(m_Pose.p.x), oy = _mm_set1_ps(m_Pose.p.y), oz = _mm_set1_ps(m_Pose.p.z);
        __m128 bound[6] = {_mm_set1_ps(lo.x), _mm_set1_ps(lo.y), _mm_set1_ps(lo.z),
                           _mm_set1_ps(hi.x), _mm_set1_ps(hi.y), _mm_set1_ps(hi.z)};
        __m128i index[6];
        for (__m128i& at : index)
            at = _mm_set1_epi32(0);
        for (size_t i = 0; i < count; i += 4)
        {
            // The last round may have fewer than four particles left, so its lanes repeat the
            // final one instead of reading past the array: with 5 particles the second round reads
            // 4, 4, 4, 4. Repeats cannot change a minimum or maximum.
            const size_t last = count - 1;
            const size_t k0 = i, k1 = std::min(i + 1, last), k2 = std::min(i + 2, last),
                         k3 = std::min(i + 3, last);
            __m128 vx = _mm_loadu_ps(rows + k0 * 4), vy = _mm_loadu_ps(rows + k1 * 4);
            __m128 vz = _mm_loadu_ps(rows + k2 * 4), vw = _mm_loadu_ps(rows + k3 * 4);
            _MM_TRANSPOSE4_PS(vx, vy, vz, vw);
            const __m128i at = _mm_setr_epi32(int32_t(k0), int32_t(k1), int32_t(k2), int32_t(k3));
            // t = 2 * (u x v), as in ClothRotate; p below adds w * t, u x t and the position.
            const __m128 tx = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(uy, vz), _mm_mul_ps(uz, vy)), two);
            const __m128 ty = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(uz, vx), _mm_mul_ps(ux, vz)), two);
            const __m128 tz = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(ux, vy), _mm_mul_ps(uy, vx)), two);
            const __m128 p[3] = {_mm_add_ps(_mm_add_ps(_mm_add_ps(vx, _mm_mul_ps(tx, uw)),
                                                       _mm_sub_ps(_mm_mul_ps(uy, tz), _mm_mul_ps(uz, ty))),
                                            ox),
                                 _mm_add_ps(_mm_add_ps(_mm_add_ps(vy, _mm_mul_ps(ty, uw)),
                                                       _mm_sub_ps(_mm_mul_ps(uz, tx), _mm_mul_ps(ux, tz))),
                                            oy),
                                 _mm_add_ps(_mm_add_ps(_mm_add_ps(vz, _mm_mul_ps(tz, uw)),
                                                       _mm_sub_ps(_mm_mul_ps(ux, ty), _mm_mul_ps(uy, tx))),
                                            oz)};
            for (int axis = 0; axis < 3; ++axis)
            {
                // A value replaces the bound only when strictly beyond it (never NaN).
                const __m128 lower = _mm_cmplt_ps(p[axis], bound[axis]);
                const __m128 higher = _mm_cmpgt_ps(p[axis], bound[axis + 3]);
                bound[axis] = ClothSelect(lower, p[axis], bound[axis]);
                bound[axis + 3] = ClothSelect(higher, p[axis], bound[axis + 3]);
                index[axis] =
                    _mm_castps_si128(ClothSelect(lower, _mm_castsi128_ps(at), _mm_castsi128_ps(index[axis])));
                index[axis + 3] = _mm_castps_si128(
                    ClothSelect(higher, _mm_castsi128_ps(at), _mm_castsi128_ps(index[axis + 3])));
            }
        }
        float result[6];
        for (int b = 0; b < 6; ++b)
        {
            float values[4];
            int32_t indices[4];
            _mm_storeu_ps(values, bound[b]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(indices), index[b]);
            // Reduces the four lanes to one value; b below 3 is a minimum, the others are maxima.
            int best = 0;
            for (int lane = 1; lane < 4; ++lane)
            {
                const bool beyond = b < 3 ? values[lane] < values[best] : values[lane] > values[best];
                if (beyond || (values[lane] == values[best] && indices[lane] < indices[best]))
                    best = lane;
            }
            result[b] = values[best];
        }
        lo = PxVec3(result[0], result[1], result[2]);
        hi = PxVec3(result[3], result[4], result[5]);
    }
    const PxVec3 centre = (lo + hi) * 0.5f;
    const PxVec3 half = (hi - lo) * (0.5f * inflation);
    bounds.minimum = centre - half;
    bounds.maximum = centre + half;
    return bounds;
}

// ---- the solver

void PxCloth::MoveFrame(float linearShare, float angularShare)
{
    // The frame moves to the target pose; with full inertia the particles keep their place in the
    // world, with none they move with the frame.
    const PxQuat inverseTarget = ClothConjugate(m_TargetPose.q);
    // Old local coordinates become coordinates in the target frame through R = T^-1 * P and s =
    // T^-1 applied to (p - t). Applied in full, these keep every particle where it was in the
    // world.
    const PxQuat fullRotation = ClothMultiply(inverseTarget, m_Pose.q);
    const PxVec3 fullShift = ClothRotate(inverseTarget, m_Pose.p - m_TargetPose.p);
    m_Pose = m_TargetPose;
    if (linearShare <= 0.0f && angularShare <= 0.0f)
        return;
    // The shares blend between the two extremes. If the frame moves 1 along x with linearShare
    // 0.25, the local shift is -0.25: the frame carries the cloth 0.75 and it lags behind by 0.25.
    const PxQuat rotation = ClothScaleRotation(fullRotation, angularShare);
    const PxVec3 shift = fullShift * linearShare;
    if (shift == PxVec3() && rotation == PxQuat())
        return;
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        m_Particles[i].pos = ClothRotate(rotation, m_Particles[i].pos) + shift;
        // Previous positions get the same move, so the change of frame does not itself show up as
        // velocity.
        m_Previous[i].pos = ClothRotate(rotation, m_Previous[i].pos) + shift;
    }
}

// Advances the cloth by dt in equal iterations and then decides about sleep. The negated test also
// rejects a NaN dt. A sleeping cloth does not even follow its target pose, which is why
// setTargetPose wakes it.
void PxCloth::Step(float dt, const PxVec3& gravity, float wakeCounterReset)
{
    if (m_Sleeping || m_Particles.empty() || !(dt > 0.0f))
        return;
    // Must come before gravity is turned into local space, since it replaces m_Pose. The x
    // component of each inertia scale acts for all axes.
    MoveFrame(m_LinearInertia.x, m_AngularInertia.x);
    PxVec3 acceleration = m_ExternalAcceleration;
    if ((m_ActorFlags & PxActorFlag::eDISABLE_GRAVITY) == 0)
        acceleration = acceleration + ClothRotate(ClothConjugate(m_Pose.q), gravity);
    // Rounds up to whole iterations, at least one. 240 per second over 1/60 s gives 4; the small
    // subtraction keeps a rounding error such as 4.0000005 from becoming 5.
    const uint32_t iterations = std::max(1u, uint32_t(std::ceil(m_SolverFrequency * dt - 1e-3f)));
    const float h = dt / float(iterations);
    for (uint32_t i = 0; i < iterations; ++i)
        SolveIteration(dt, h, acceleration);

    // Measures the largest move of the last iteration, collisions and friction included, hence the
    // division by h and not dt.
    float fastest = 0.0f;
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        const PxVec3 v = m_Particles[i].pos - m_Previous[i].pos;
        fastest = std::max(fastest, ClothDot(v, v));
    }
    const float speed = std::sqrt(fastest) / h;
    // Slow time must add up without a break: with wakeCounterReset 0.5 and dt 0.25 the second slow
    // step in a row puts the cloth to sleep, and one fast step starts the count again. With a
    // threshold of 0 it never sleeps by itself.
    if (speed < m_SleepVelocity)
    {
        m_SleepTime += dt;
        if (m_SleepTime >= wakeCounterReset)
            m_Sleeping = true;
    }
    else
        m_SleepTime = 0.0f;
}

void PxCloth::SolveIteration(float, float h, const PxVec3& acceleration)
{
    // Damping is given per 1/60 s; the factor per iteration keeps it independent of the frequency.
    const float rate = h * 60.0f;
    // With damping 0.2 and h = 1/240 the exponent is 0.25 and each iteration keeps 0.9457 of the
    // velocity; four of them keep 0.8, the same as one iteration of 1/60 s. The clamp keeps the
    // base of pow within 0..1.
    const PxVec3 keep(std::pow(std::clamp(1.0f - m_Damping.x, 0.0f, 1.0f), rate),
                      std::pow(std::clamp(1.0f - m_Damping.y, 0.0f, 1.0f), rate),
                      std::pow(std::clamp(1.0f - m_Damping.z, 0.0f, 1.0f), rate));
    // Verlet integration: the new position is x + (x - previous) * keep + a * h * h, so no
    // velocity is stored.
    const PxVec3 push = acceleration * (h * h);
    const size_t count = m_Particles.size();
    float* rows = reinterpret_cast<float*>(m_Particles.data());
    float* previousRows = reinterpret_cast<float*>(m_Previous.data());
    {
        // One particle per register; the weight lane is carried through untouched.
        const __m128 weightLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        const __m128 keepRow = _mm_setr_ps(keep.x, keep.y, keep.z, 0.0f);
        const __m128 pushRow = _mm_setr_ps(push.x, push.y, push.z, 0.0f);
        for (size_t i = 0; i < count; ++i)
        {
            const __m128 current = _mm_loadu_ps(rows + i * 4);
            const __m128 previous = _mm_loadu_ps(previousRows + i * 4);
            const __m128 moved =
                _mm_add_ps(_mm_add_ps(current, _mm_mul_ps(_mm_sub_ps(current, previous), keepRow)), pushRow);
            // Spreads the particle's inverse weight over all lanes. A weight of zero or less gives
            // an empty mask, and the pinned particle stays where it is.
            const __m128 weighted =
                _mm_cmpgt_ps(_mm_shuffle_ps(current, current, _MM_SHUFFLE(3, 3, 3, 3)), _mm_setzero_ps());
            const __m128 take = _mm_andnot_ps(weightLane, weighted);
            // Both stores keep their own w lane. The previous row takes the position from before
            // the move, for pinned particles as well, which leaves them with zero velocity.
            _mm_storeu_ps(rows + i * 4, ClothSelect(take, moved, current));
            _mm_storeu_ps(previousRows + i * 4, ClothSelect(weightLane, previous, current));
        }
    }

    float stiffness[PxClothFabricPhaseType::eCOUNT] = {};
    uint32_t activePhases = 0;
    for (uint32_t type = PxClothFabricPhaseType::eVERTICAL; type < PxClothFabricPhaseType::eCOUNT; ++type)
    {
        // Bit n of activePhases stands for phase type n. A phase with no stiffness is left out, so
        // it costs nothing and takes up no place in the groups.
        stiffness[type] =
            std::clamp(m_Stretch[type].stiffness * m_Stretch[type].stiffnessMultiplier, 0.0f, 1.0f);
        if (!(stiffness[type] <= 0.0f))
            activePhases |= 1u << type;
    }
    SolvePhases(stiffness, activePhases);

    const std::vector<PxClothFabric::Tether>& tethers = m_Fabric->Tethers();
    const float tetherStiffness = std::clamp(m_TetherConfig.stiffness, 0.0f, 1.0f);
    // The list holds either one tether per particle or none, so the size test also covers fabrics
    // without pinned points.
    if (tetherStiffness > 0.0f && tethers.size() == count)
    {
        const float stretchLimit = m_TetherConfig.stretchLimit;
        const auto tetherOne = [&](size_t i)
        {
            const PxClothFabric::Tether& tether = tethers[i];
            // Only the particle gives way, never its anchor, and pinned particles are not pulled.
            if (tether.anchor == i || m_Particles[i].invWeight <= 0.0f)
                return;
            const PxVec3 d = m_Particles[i].pos - m_Particles[tether.anchor].pos;
            const float length = ClothLength(d);
            const float limit = tether.length * stretchLimit;
            // A tether works like a rope: slack does nothing. With length 2 and stretchLimit 1.1
            // the limit is 2.2; a particle 2.5 away at stiffness 1 moves by 0.3 and ends at 2.2.
            if (length > limit && length > 1e-9f)
                m_Particles[i].pos = m_Particles[i].pos - d * (tetherStiffness * (length - limit) / length);
        };
        size_t i = 0;
        // Four at once only while no anchor has a tether of its own: then no tether moves an anchor
        // and every particle reads the anchor the one-at-a-time pass would.
        if (m_AnchorsStayPut)
        {
            const __m128 zero = _mm_setzero_ps();
            const __m128 tiny = _mm_set1_ps(1e-9f);
            const __m128 strength = _mm_set1_ps(tetherStiffness);
            const __m128 limitScale = _mm_set1_ps(stretchLimit);
            for (; i + 4 <= count; i += 4)
            {
                const PxClothFabric::Tether* t = &tethers[i];
                __m128 px, py, pz, pw;
                ClothLoadFour(rows + i * 4, px, py, pz, pw);
                // Each register first holds the complete row of one anchor; the transpose then
                // turns the four rows into lanes of x, y, z and w, as the names say.
                __m128 ax = _mm_loadu_ps(rows + size_t(t[0].anchor) * 4),
                       ay = _mm_loadu_ps(rows + size_t(t[1].anchor) * 4);
                __m128 az = _mm_loadu_ps(rows + size_t(t[2].anchor) * 4),
                       aw = _mm_loadu_ps(rows + size_t(t[3].anchor) * 4);
                _MM_TRANSPOSE4_PS(ax, ay, az, aw);
                // Marks lanes that are their own anchor, the vector form of the first test in
                // tetherOne.
                const __m128i self =
                    _mm_cmpeq_epi32(_mm_setr_epi32(int32_t(t[0].anchor), int32_t(t[1].anchor),
                                                   int32_t(t[2].anchor), int32_t(t[3].anchor)),
                                    _mm_add_epi32(_mm_set1_epi32(int32_t(i)), _mm_setr_epi32(0, 1, 2, 3)));
                const __m128 dx = _mm_sub_ps(px, ax), dy = _mm_sub_ps(py, ay), dz = _mm_sub_ps(pz, az);
                const __m128 length = _mm_sqrt_ps(
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
                const __m128 limit =
                    _mm_mul_ps(_mm_setr_ps(t[0].length, t[1].length, t[2].length, t[3].length), limitScale);
                // A lane moves only if it is neither its own anchor nor pinned, and is stretched
                // beyond its limit with a usable length.
                const __m128 pull =
                    _mm_andnot_ps(_mm_or_ps(_mm_castsi128_ps(self), _mm_cmple_ps(pw, zero)),
                                  _mm_and_ps(_mm_cmpgt_ps(length, limit), _mm_cmpgt_ps(length, tiny)));
                // Lanes of zero length divide by zero here, but the pull mask discards their
                // result.
                const __m128 k = _mm_div_ps(_mm_mul_ps(strength, _mm_sub_ps(length, limit)), length);
                px = ClothSelect(pull, _mm_sub_ps(px, _mm_mul_ps(dx, k)), px);
                py = ClothSelect(pull, _mm_sub_ps(py, _mm_mul_ps(dy, k)), py);
                pz = ClothSelect(pull, _mm_sub_ps(pz, _mm_mul_ps(dz, k)), pz);
                ClothStoreFour(rows + i * 4, px, py, pz, pw);
            }
        }
        // Takes the last one to three particles, or all of them when anchors may move.
        for (; i < count; ++i)
            tetherOne(i);
    }

    // Runs after the stretch and tether stages so that they cannot pull a particle back out of its
    // sphere. Weights are not looked at: a pinned particle is moved too, which lets these
    // constraints drive it.
    if (m_Motion.size() == count)
    {
        const auto* motion = reinterpret_cast<const float*>(m_Motion.data());
        static_assert(sizeof(PxClothParticleMotionConstraint) == 4 * sizeof(float),
                      "a constraint is one 16-byte row");
        size_t i = 0;
        const __m128 zero = _mm_setzero_ps();
        for (; i + 4 <= count; i += 4)
        {
            __m128 px, py, pz, pw, cx, cy, cz, cr;
            ClothLoadFour(rows + i * 4, px, py, pz, pw);
            ClothLoadFour(motion + i * 4, cx, cy, cz, cr);
            // A radius of zero or less fixes the particle to the centre; this choice is outermost
            // in the selects and wins over the distance test.
            const __m128 pinned = _mm_cmple_ps(cr, zero);
            const __m128 dx = _mm_sub_ps(px, cx), dy = _mm_sub_ps(py, cy), dz = _mm_sub_ps(pz, cz);
            const __m128 dd =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
            const __m128 outside = _mm_cmpgt_ps(dd, _mm_mul_ps(cr, cr));
            // Scales the offset back to the radius: radius 0.5 at distance 2 gives 0.25. At
            // distance 0 the quotient is unusable, but such a lane is not outside and keeps its
            // position.
            const __m128 k = _mm_div_ps(cr, _mm_sqrt_ps(dd));
            px = ClothSelect(pinned, cx, ClothSelect(outside, _mm_add_ps(cx, _mm_mul_ps(dx, k)), px));
            py = ClothSelect(pinned, cy, ClothSelect(outside, _mm_add_ps(cy, _mm_mul_ps(dy, k)), py));
            pz = ClothSelect(pinned, cz, ClothSelect(outside, _mm_add_ps(cz, _mm_mul_ps(dz, k)), pz));
            ClothStoreFour(rows + i * 4, px, py, pz, pw);
        }
        for (; i < count; ++i)
        {
            const PxClothParticleMotionConstraint& c = m_Motion[i];
            PxVec3& p = m_Particles[i].pos;
            if (c.radius <= 0.0f)
            {
                p = c.pos;
                continue;
            }
            const PxVec3 d = p - c.pos;
            const float dd = ClothDot(d, d);
            if (dd > c.radius * c.radius)
                p = c.pos + d * (c.radius / std::sqrt(dd));
        }
    }
    if (m_Separation.size() == count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const PxClothParticleSeparationConstraint& c = m_Separation[i];
            PxVec3& p = m_Particles[i].pos;
            const PxVec3 d = p - c.pos;
            const float dd = ClothDot(d, d);
            // The reverse of the motion constraint: a particle inside the sphere is moved out to
            // its surface. One at the very centre has no direction to go and stays.
            if (dd < c.radius * c.radius && dd > 1e-18f)
                p = c.pos + d * (c.radius / std::sqrt(dd));
        }
    }
    // Comes last, so the positions an iteration ends with are those collision has left.
    Collide(std::clamp(m_Friction, 0.0f, 1.0f));
}

// Arranges the active constraints into groups of four that share no particle, while giving the
// same result as solving them one after another. A constraint's level is one past the last level
// that used either of its particles: 0-1, 2-3, 1-2 get levels 0, 0, 1, so the first two go
// together and the third waits for both.
void PxCloth::BuildPhaseGroups(uint32_t activePhases)
{
    // Recorded before anything can return early, so the outcome, fallback included, is kept until
    // the set of active phases changes.
    m_PhaseGroupsFor = activePhases;
    m_PhaseGroups.clear();
    m_PhasesInOrder = false;
    struct Entry
    {
        PxClothFabric::Constraint constraint;
        uint32_t type;
        uint32_t level;
    };
    std::vector<Entry> entries;
    std::vector<uint32_t> nextLevel(m_Particles.size(), 0); // one past the last level touching each particle
    uint32_t levels = 0;
    for (uint32_t type = PxClothFabricPhaseType::eVERTICAL; type < PxClothFabricPhaseType::eCOUNT; ++type)
    {
        if ((activePhases & (1u << type)) == 0)
            continue;
        for (const PxClothFabric::Constraint& c : m_Fabric->Phase(type))
        {
            // A constraint that does not join two different particles of this cloth rules the
            // grouping out; m_PhasesInOrder then makes SolvePhases walk the fabric's own lists.
            if (c.i0 == c.i1 || c.i0 >= m_Particles.size() || c.i1 >= m_Particles.size())
            {
                m_PhasesInOrder = true;
                return;
            }
            const uint32_t level = std::max(nextLevel[c.i0], nextLevel[c.i1]);
            nextLevel[c.i0] = nextLevel[c.i1] = level + 1;
            levels = std::max(levels, level + 1);
            entries.push_back({c, type, level});
        }
    }
    // Counting sort by level, keeping the fabric's order within a level.
    std::vector<uint32_t> start(size_t(levels) + 1, 0);
    // Counts are stored one slot ahead, so the running sum turns them into start positions: levels
    // of 2 and 3 constraints give 0, 2, 5.
    for (const Entry& e : entries)
        ++start[e.level + 1];
    for (uint32_t l = 0; l < levels; ++l)
        start[l + 1] += start[l];
    std::vector<uint32_t> order(entries.size());
    {
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        for (uint32_t k = 0; k < uint32_t(entries.size()); ++k)
            order[at[entries[k].level]++] = k;
    }
    for (uint32_t l = 0; l < levels; ++l)
        for (uint32_t k = start[l]; k < start[l + 1]; k += 4)
        {
            PhaseGroup group;
            for (uint32_t lane = 0; lane < 4; ++lane)
            {
                // A group may not reach into the next level, so its spare lanes repeat its first
                // constraint: 6 constraints fill lanes 0 1 2 3 and then 4 5 4 4. Repeated lanes
                // read and write identical values, so the correction still counts once.
                const Entry& e = entries[order[k + lane < start[l + 1] ? k + lane : k]];
                group.i0[lane] = e.constraint.i0;
                group.i1[lane] = e.constraint.i1;
                group.restLength[lane] = e.constraint.restLength;
                group.type[lane] = e.type;
            }
            // The stiffness lanes are still unset here; SolvePhases fills them.
            m_PhaseGroups.push_back(group);
        }
}

// Moves the two particles of each constraint towards its rest length. Groups are cached per set of
// active phases and stiffness is kept apart from them, so changing only a stiffness costs a refill
// and not a new sort.
void PxCloth::SolvePhases(const float* stiffness, uint32_t activePhases)
{
    if (activePhases == 0)
        return;
    bool refresh = false;
    if (activePhases != m_PhaseGroupsFor)
    {
        BuildPhaseGroups(activePhases);
        refresh = true;
    }
    // Fresh groups have no stiffness yet, so they are filled even if the values equal the
    // remembered ones.
    if (!m_PhasesInOrder &&
        (refresh || std::memcmp(m_PhaseGroupsStiffness, stiffness, sizeof(m_PhaseGroupsStiffness)) != 0))
    {
        std::memcpy(m_PhaseGroupsStiffness, stiffness, sizeof(m_PhaseGroupsStiffness));
        for (PhaseGroup& g : m_PhaseGroups)
            for (uint32_t lane = 0; lane < 4; ++lane)
                g.stiffness[lane] = stiffness[g.type[lane]];
    }
    if (m_PhasesInOrder)
    {
        for (uint32_t type = PxClothFabricPhaseType::eVERTICAL; type < PxClothFabricPhaseType::eCOUNT; ++type)
        {
            if ((activePhases & (1u << type)) == 0)
                continue;
            for (const PxClothFabric::Constraint& c : m_Fabric->Phase(type))
            {
                PxClothParticle& a = m_Particles[c.i0];
                PxClothParticle& b = m_Particles[c.i1];
                // The sum is zero when both ends are pinned; nothing could move and the division
                // below would fail.
                const float w = a.invWeight + b.invWeight;
                if (w <= 0.0f)
                    continue;
                const PxVec3 d = b.pos - a.pos;
                const float length = ClothLength(d);
                if (length < 1e-9f)
                    continue;
                // Shares the error out by inverse weight. For rest length 1, length 1.5, stiffness
                // 1 and weights 1 and 1, the correction is 0.25 and both ends move that far. With
                // a pinned, w is 1 and b moves the whole 0.5.
                const PxVec3 correction = d * (stiffness[type] * (length - c.restLength) / (length * w));
                a.pos = a.pos + correction * a.invWeight;
                b.pos = b.pos - correction * b.invWeight;
            }
        }
        return;
    }
    // Four constraints at once, each lane the same operations in the same order as one constraint
    // alone; a skipped lane (no weight, particles on top of each other) writes back what it read.
    static_assert(sizeof(PxClothParticle) == 4 * sizeof(float), "a particle is one 16-byte row");
    float* particles = reinterpret_cast<float*>(m_Particles.data());
    const __m128 zero = _mm_setzero_ps();
    const __m128 tiny = _mm_set1_ps(1e-9f);
    // Groups must run in stored order: later levels build on positions written by earlier ones.
    for (const PhaseGroup& g : m_PhaseGroups)
    {
        __m128 ax = _mm_loadu_ps(particles + size_t(g.i0[0]) * 4);
        __m128 ay = _mm_loadu_ps(particles + size_t(g.i0[1]) * 4);
        __m128 az = _mm_loadu_ps(particles + size_t(g.i0[2]) * 4);
        __m128 aw = _mm_loadu_ps(particles + size_t(g.i0[3]) * 4);
        __m128 bx = _mm_loadu_ps(particles + size_t(g.i1[0]) * 4);
        __m128 by = _mm_loadu_ps(particles + size_t(g.i1[1]) * 4);
        __m128 bz = _mm_loadu_ps(particles + size_t(g.i1[2]) * 4);
        __m128 bw = _mm_loadu_ps(particles + size_t(g.i1[3]) * 4);
        _MM_TRANSPOSE4_PS(ax, ay, az, aw);
        _MM_TRANSPOSE4_PS(bx, by, bz, bw);
        const __m128 w = _mm_add_ps(aw, bw);
        const __m128 dx = _mm_sub_ps(bx, ax), dy = _mm_sub_ps(by, ay), dz = _mm_sub_ps(bz, az);
        const __m128 length =
            _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
        const __m128 skip = _mm_or_ps(_mm_cmple_ps(w, zero), _mm_cmplt_ps(length, tiny));
        // Skipped lanes may divide by zero here; keep throws their result away.
        const __m128 k =
            _mm_div_ps(_mm_mul_ps(_mm_loadu_ps(g.stiffness), _mm_sub_ps(length, _mm_loadu_ps(g.restLength))),
                       _mm_mul_ps(length, w));
        const __m128 cx = _mm_mul_ps(dx, k), cy = _mm_mul_ps(dy, k), cz = _mm_mul_ps(dz, k);
        const auto keep = [&skip](__m128 before, __m128 after)
        { return _mm_or_ps(_mm_and_ps(skip, before), _mm_andnot_ps(skip, after)); };
        ax = keep(ax, _mm_add_ps(ax, _mm_mul_ps(cx, aw)));
        ay = keep(ay, _mm_add_ps(ay, _mm_mul_ps(cy, aw)));
        az = keep(az, _mm_add_ps(az, _mm_mul_ps(cz, aw)));
        bx = keep(bx, _mm_sub_ps(bx, _mm_mul_ps(cx, bw)));
        by = keep(by, _mm_sub_ps(by, _mm_mul_ps(cy, bw)));
        bz = keep(bz, _mm_sub_ps(bz, _mm_mul_ps(cz, bw)));
        // Back to one row per particle, with the weights in aw and bw unchanged, before the rows
        // are stored.
        _MM_TRANSPOSE4_PS(ax, ay, az, aw);
        _MM_TRANSPOSE4_PS(bx, by, bz, bw);
        // Lane by lane, a before b, as one constraint after another would write them.
        _mm_storeu_ps(particles + size_t(g.i0[0]) * 4, ax);
        _mm_storeu_ps(particles + size_t(g.i1[0]) * 4, bx);
        _mm_storeu_ps(particles + size_t(g.i0[1]) * 4, ay);
        _mm_storeu_ps(particles + size_t(g.i1[1]) * 4, by);
        _mm_storeu_ps(particles + size_t(g.i0[2]) * 4, az);
        _mm_storeu_ps(particles + size_t(g.i1[2]) * 4, bz);
        _mm_storeu_ps(particles + size_t(g.i0[3]) * 4, aw);
        _mm_storeu_ps(particles + size_t(g.i1[3]) * 4, bw);
    }
}

// Pushes particles, then virtual particles, out of the spheres and capsules, and applies friction
// where something was touched. Without spheres there can be no capsules either.
void PxCloth::Collide(float friction)
{
    if (m_Spheres.empty())
        return;
    const size_t count = m_Particles.size();
    // Each shape is tested against the point as already moved by the ones before it, so
    // overlapping shapes do not add their pushes twice. The normal is the direction of the total
    // push, not that of a single shape.
    const auto pushOut = [&](const PxVec3& p, PxVec3& normal) -> PxVec3
    {
        PxVec3 total;
        for (const PxClothCollisionSphere& sphere : m_Spheres)
            total = total + ClothPenetration(p + total, sphere, sphere);
        for (size_t c = 0; c + 1 < m_Capsules.size(); c += 2)
        {
            const uint32_t a = m_Capsules[c], b = m_Capsules[c + 1];
            if (a < m_Spheres.size() && b < m_Spheres.size())
                total = total + ClothPenetration(p + total, m_Spheres[a], m_Spheres[b]);
        }
        const float length = ClothLength(total);
        normal = length > 1e-9f ? total * (1.0f / length) : PxVec3();
        return total;
    };
    // Friction takes the given share of the tangential motion of this iteration away.
    const auto rub = [&](size_t i, const PxVec3& normal)
    {
        // Velocity is changed through the previous position. With v = (3, -1, 0), normal (0, 1, 0)
        // and friction 0.5, the previous position moves 1.5 along x, so half of the sliding
        // remains and the normal part is untouched.
        const PxVec3 v = m_Particles[i].pos - m_Previous[i].pos;
        const PxVec3 tangential = v - normal * ClothDot(normal, v);
        m_Previous[i].pos = m_Previous[i].pos + tangential * friction;
    };
    for (size_t i = 0; i < count; ++i)
    {
        if (m_Particles[i].invWeight <= 0.0f)
            continue;
        PxVec3 normal;
        const PxVec3 push = pushOut(m_Particles[i].pos, normal);
        if (push == PxVec3())
            continue;
        // The position has to change before rub, which measures the motion including the push.
        m_Particles[i].pos = m_Particles[i].pos + push;
        rub(i, normal);
    }
    // Virtual particles let a triangle collide between its corners. They have no state of their
    // own and are blended from the particles as the loop above and earlier virtual particles left
    // them.
    const size_t virtualCount = m_VirtualIndices.size() / 4;
    for (size_t v = 0; v < virtualCount; ++v)
    {
        const uint32_t* q = &m_VirtualIndices[v * 4];
        const PxVec3& w = m_VirtualWeights[q[3]];
        const float weights[3] = {w.x, w.y, w.z};
        PxVec3 p;
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            p = p + m_Particles[q[k]].pos * weights[k];
            // Only free corners count, since only they can carry the push; the squared weights
            // make the shares below add up to exactly one push.
            if (m_Particles[q[k]].invWeight > 0.0f)
                sum += weights[k] * weights[k];
        }
        // With every weighted corner pinned there is nothing to move, and the shares would divide
        // by zero.
        if (sum <= 0.0f)
            continue;
        PxVec3 normal;
        const PxVec3 push = pushOut(p, normal);
        if (push == PxVec3())
            continue;
        for (int k = 0; k < 3; ++k)
            if (m_Particles[q[k]].invWeight > 0.0f)
            {
                // Moving each corner by weight / sum moves the blended point by the whole push.
                // With weights of 1/3 and all corners free, sum is 1/3 and each moves by 1 push;
                // with one pinned, sum is 2/9, the other two move by 1.5, and 2 * 1/3 * 1.5 is
                // again 1.
                m_Particles[q[k]].pos = m_Particles[q[k]].pos + push * (weights[k] / sum);
                rub(q[k], normal);
            }
    }
}
