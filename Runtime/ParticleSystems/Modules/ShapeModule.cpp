/*
 * Places new particles on or in a shape and turns their velocity to match. Start samples a point
 * and a direction per particle in the shape's own space, and ApplyToParticle scales the point,
 * moves both through the start matrix and adds them to what InitialModule wrote, so that module
 * has to run first on the same range. The mesh surface type goes through StartOnMesh instead.
 * CalculateProceduralBounds must cover whatever Start can sample, so a change to a shape's
 * sampling needs a matching change there.
 */
#include "Runtime/ParticleSystems/Modules/ShapeModule.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ParticleSystems/Modules/InitialModule.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

namespace
{
constexpr int kShapeModuleVersion = 2;
const float kTwoPi = std::bit_cast<float>(0x40C90FDBu);
const float kPi = 3.1415927f;
const float kOneThird = std::bit_cast<float>(0x3EAAAAABu);
constexpr float kMinDirectionLength = 0.00001f;

// Too short a vector becomes zero instead of being divided by almost nothing; a particle with such
// a direction ends up with zero velocity.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > kMinDirectionLength ? v / length : Vector3f::zero;
}

// (cos phi, sin phi) normalized when longer than 0.00001, else zero; one draw.
void RandomRimPoint(ParticleRandom& random, float& x, float& y)
{
    const float phi = RandomRange(random, 0.0f, kTwoPi);
    x = std::cos(phi);
    y = std::sin(phi);
    const float length = std::sqrt(x * x + y * y);
    if (length > kMinDirectionLength)
    {
        x /= length;
        y /= length;
    }
    else
        x = y = 0.0f;
}
} // namespace

// The factor weights lo, so a draw of 0 returns hi: with lo 0, hi 10 and a draw of 0.25 the result
// is 7.5. Swapping the weights would keep the distribution but change every seeded effect.
float RandomRange(ParticleRandom& random, float lo, float hi)
{
    const float f = random.NextFloat();
    return f * lo + (1.0f - f) * hi;
}

Vector3f RandomUnitVector(ParticleRandom& random)
{
    // An even z together with an even angle covers the sphere evenly, because bands of equal
    // height have equal area. rho is the radius of the circle at that height, for instance 0.8 at
    // z 0.6. This takes two draws, z first.
    const float z = RandomRange(random, -1.0f, 1.0f);
    const float phi = RandomRange(random, 0.0f, kTwoPi);
    const float rho = std::sqrt(1.0f - z * z);
    return Vector3f(rho * std::cos(phi), rho * std::sin(phi), z);
}

void RandomPointInDisc(ParticleRandom& random, float& x, float& y)
{
    const float phi = RandomRange(random, 0.0f, kTwoPi);
    const float u = RandomRange(random, 0.0f, 1.0f);
    // The square root spreads points evenly by area: half the radius encloses a quarter of the
    // disc, and u = 0.25 gives exactly rho 0.5.
    const float rho = std::sqrt(u);
    x = rho * std::cos(phi);
    y = rho * std::sin(phi);
}

float DegreesToRadians(float degrees)
{
    return (degrees / 360.0f + degrees / 360.0f) * kPi;
}

ShapeModule::ShapeModule() : ParticleSystemModule(true) {}

template <class TransferFunction> void ShapeModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.SetVersion(kShapeModuleVersion);
    transfer.Transfer(type, "type");
    transfer.Transfer(radius, "radius");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    transfer.Transfer(arc, "arc");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(randomDirection, "randomDirection");
    transfer.Align();
    // The upgrade depends on the type just read, so it has to come after the fields. It sits in a
    // compile-time branch because only this reader is asked about old versions.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Version 1 always sent cone-base particles in random directions inside the cone.
        if (transfer.IsOldVersion(1) && type == kShapeConeBase)
            randomDirection = true;
    }
    CheckConsistency();
}
INSTANTIATE_TEMPLATE_TRANSFER(ShapeModule)

void ShapeModule::ApplyToParticle(const Matrix4x4f& startMatrix, const Vector3f& emitterScale, ParticleBuffer& store,
                                  size_t i, const Vector3f& point, Vector3f direction, ParticleRandom& random,
                                  bool allowRandom)
{
    // The shape's direction is dropped for one from the whole sphere, at the cost of two more
    // draws from the same generator.
    if (allowRandom)
        direction = RandomUnitVector(random);
    direction = NormalizeOrZero(direction);
    const Vector3f scaled = Scale(point, emitterScale);
    // The position already holds the matrix's origin, so the translation is taken out again;
    // otherwise it would count twice. With origin 5 and an offset of 1 along the same axis this
    // adds 6 - 5 and gives 6.
    store.position[i] += startMatrix.MultiplyPoint3(scaled) - startMatrix.GetPosition();
    // Only the length of the earlier velocity survives, so it must be read before the line below
    // overwrites it.
    const float speed = Magnitude(store.velocity[i]);
    store.velocity[i] = startMatrix.MultiplyVector3(direction * speed);
    if (store.UsesAxisOfRotation())
    {
        // This is Z cross direction, which lies flat and at right angles to the direction. It
        // vanishes for directions close to Z, so below a length of 0.1 the point takes the
        // direction's place, and then plain Y. A box particle heading along Z from (0.3, 0.4, 0)
        // gets (-0.4, 0.3, 0), normalized to (-0.8, 0.6, 0).
        Vector3f axis(-direction.y, direction.x, 0.0f);
        if (double(axis.x) * axis.x + double(axis.y) * axis.y <= 0.01)
        {
            axis = Vector3f(-scaled.y, scaled.x, 0.0f);
            if (double(axis.x) * axis.x + double(axis.y) * axis.y <= 0.01)
                axis = Vector3f(0.0f, 1.0f, 0.0f);
        }
        store.axisOfRotation[i] = axis / Magnitude(axis);
    }
}

void ShapeModule::Start(const ParticleSystemSettings&, const ParticleSystemRuntime& runtime, ParticleBuffer& store,
                        const Matrix4x4f& startMatrix, size_t firstIndex, float)
{
    const float A = DegreesToRadians(angle);
    const float sinA = std::sin(A);
    const float cosA = std::cos(A);
    const Vector3f& scale = runtime.emitterScale;
    if (type == kShapeMeshSurface)
    {
        StartOnMesh(startMatrix, scale, store, firstIndex);
        return;
    }
    const size_t count = store.Count();
    for (size_t i = firstIndex; i < count; ++i)
    {
        Vector3f p;
        Vector3f d;
        // A copy per particle, since the cone bases handle randomDirection themselves and switch
        // it off here.
        bool allowRandom = randomDirection;
        switch (type)
        {
        case kShapeSphereVolume:
        case kShapeHemisphereVolume:
        {
            const Vector3f u = RandomUnitVector(m_Random);
            // The cube root spreads points evenly by volume: half the radius encloses an eighth of
            // the ball, and a draw of 0.125 gives c = 0.5.
            const float c = std::pow(m_Random.NextFloat(), kOneThird);
            p = u * (radius * c);
            // Mirroring the lower half upwards keeps the density even and needs no further draws.
            if (type == kShapeHemisphereVolume)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kShapeSphereSurface:
        case kShapeHemisphereSurface:
            p = RandomUnitVector(m_Random) * radius;
            if (type == kShapeHemisphereSurface)
                p.z = std::fabs(p.z);
            d = p;
            break;
        case kShapeConeBase:
        case kShapeConeBaseRim:
        {
            // The tilt grows with the distance from the axis: at angle 30 a rim point (1, 0) heads
            // along (0.5, 0, 0.866), leaning the full 30 degrees, while the centre goes straight
            // up.
            float qx, qy;
            if (type == kShapeConeBase)
                RandomPointInDisc(m_Random, qx, qy);
            else
                RandomRimPoint(m_Random, qx, qy);
            p = Vector3f(radius * qx, radius * qy, 0.0f);
            float ex = qx, ey = qy;
            // A second disc point makes the direction independent of the position yet keeps it
            // inside the cone.
            if (randomDirection)
                RandomPointInDisc(m_Random, ex, ey);
            d = Vector3f(sinA * ex, sinA * ey, cosA);
            // Without this, ApplyToParticle would replace the cone direction with one from the
            // whole sphere.
            allowRandom = false;
            break;
        }
        case kShapeBoxVolume:
        {
            // Separate statements fix the draw order, which constructor arguments would leave
            // open.
            const float x = RandomRange(m_Random, -boxX * 0.5f, boxX * 0.5f);
            const float y = RandomRange(m_Random, -boxY * 0.5f, boxY * 0.5f);
            const float z = RandomRange(m_Random, -boxZ * 0.5f, boxZ * 0.5f);
            p = Vector3f(x, y, z);
            d = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        case kShapeConeVolume:
        case kShapeConeSurface:
        {
            float qx, qy;
            if (type == kShapeConeVolume)
                RandomPointInDisc(m_Random, qx, qy);
            else
                RandomRimPoint(m_Random, qx, qy);
            d = Vector3f(sinA * qx, sinA * qy, cosA);
            // The unit direction makes l a true distance along the slanted line from the base
            // point. With radius 1, angle 30, length 2, rim point (1, 0) and a draw of 0.5, l is 1
            // and p is (1.5, 0, 0.866).
            const Vector3f n = NormalizeOrZero(d);
            const float l = length * m_Random.NextFloat();
            p = Vector3f(radius * qx + l * n.x, radius * qy + l * n.y, l * n.z);
            break;
        }
        case kShapeArcDisc:
        {
            const float theta = RandomRange(m_Random, 0.0f, DegreesToRadians(arc));
            // The distance is drawn evenly along the radius, not by area as in RandomPointInDisc,
            // so points lie denser towards the centre.
            const float r = RandomRange(m_Random, 0.0f, radius);
            p = Vector3f(r * std::cos(theta), r * std::sin(theta), 0.0f);
            d = p;
            break;
        }
        case kShapeArcRim:
        {
            const float theta = RandomRange(m_Random, 0.0f, DegreesToRadians(arc));
            p = Vector3f(radius * std::cos(theta), radius * std::sin(theta), 0.0f);
            d = p;
            break;
        }
        case kShapeLine:
            p = Vector3f(RandomRange(m_Random, -radius, radius), 0.0f, 0.0f);
            d = Vector3f(0.0f, 1.0f, 0.0f);
            break;
        // The continue belongs to the particle loop, so ApplyToParticle is skipped and the
        // particle keeps its initial position and velocity.
        default:
            // A type past 12 samples nothing.
            continue;
        }
        ApplyToParticle(startMatrix, scale, store, i, p, d, m_Random, allowRandom);
    }
}

// Builds a box of start points (pmin, pmax) and a box of directions (dmin, dmax) for the shape,
// then widens the first by the second times the distances a and b.
void ShapeModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, float a, float b) const
{
    const float r = radius;
    const float sinA = std::sin(DegreesToRadians(angle));
    // The widest reach of a cone, at its far end: radius 1, length 2 and angle 30 give 1 + 2 * 0.5
    // = 2.
    const float R = r + length * sinA;
    Vector3f pmin, pmax, dmin, dmax;
    switch (type)
    {
    case kShapeSphereVolume:
    case kShapeSphereSurface:
        pmin = Vector3f(-r, -r, -r);
        pmax = Vector3f(r, r, r);
        dmin = Vector3f(-1, -1, -1);
        dmax = Vector3f(1, 1, 1);
        break;
    case kShapeHemisphereVolume:
    case kShapeHemisphereSurface:
        pmin = Vector3f(-r, -r, 0);
        pmax = Vector3f(r, r, r);
        dmin = Vector3f(-1, -1, 0);
        dmax = Vector3f(1, 1, 1);
        break;
    case kShapeConeBase:
    case kShapeConeBaseRim:
        pmin = Vector3f(-r, -r, 0);
        pmax = Vector3f(r, r, 0);
        dmin = Vector3f(-sinA, -sinA, 0);
        // Z goes up to 1 rather than cosA because directions are normalized before use, and one on
        // the axis points straight up.
        dmax = Vector3f(sinA, sinA, 1);
        break;
    case kShapeBoxVolume:
        pmin = Vector3f(-boxX * 0.5f, -boxY * 0.5f, -boxZ * 0.5f);
        pmax = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
        dmin = Vector3f(0, 0, 0);
        dmax = Vector3f(0, 0, 1);
        break;
    case kShapeConeVolume:
    case kShapeConeSurface:
        pmin = Vector3f(-R, -R, 0);
        pmax = Vector3f(R, R, length * std::cos(DegreesToRadians(angle)));
        dmin = Vector3f(-sinA, -sinA, 0);
        dmax = Vector3f(sinA, sinA, 1);
        break;
    case kShapeArcDisc:
    case kShapeArcRim:
        // The arc shapes are flat, so the box gets a little thickness in Z.
        pmin = Vector3f(-r, -r, -0.1f);
        pmax = Vector3f(r, r, 0.1f);
        dmin = Vector3f(-1, -1, -1);
        dmax = Vector3f(1, 1, 1);
        break;
    case kShapeLine:
        pmin = Vector3f(-r, -0.1f, -0.1f);
        pmax = Vector3f(r, 0.1f, 0.1f);
        dmin = Vector3f(0, 0, 0);
        dmax = Vector3f(0, 1, 0);
        break;
    case kShapeMeshSurface:
        if (m_MeshReference != nullptr && m_MeshReference->GetSubMeshCount() > 0)
        {
            const AABB& box = m_MeshReference->GetSubMeshFull(0).localAABB;
            pmin = box.GetCenter() - box.GetExtent();
            pmax = box.GetCenter() + box.GetExtent();
        }
        else
            pmin = pmax = Vector3f::zero; // without its mesh: a zero box
        dmin = Vector3f(-1, -1, -1);
        dmax = Vector3f(1, 1, 1);
        break;
    default:
        pmin = pmax = Vector3f::zero;
        dmin = Vector3f(-1, -1, -1);
        dmax = Vector3f(1, 1, 1);
        break;
    }
    // Random directions can point anywhere, so the direction box opens fully and only the size of
    // the distances matters; a negative b would otherwise shrink the box. Cone bases are left out
    // because their random directions stay inside the cone.
    if (randomDirection && type != kShapeConeBase && type != kShapeConeBaseRim)
    {
        dmin = Vector3f(-1, -1, -1);
        dmax = Vector3f(1, 1, 1);
        a = std::fabs(a);
        b = std::fabs(b);
    }
    // Only the points are scaled, as in ApplyToParticle, where the emitter scale does not touch
    // the direction.
    pmin = Scale(pmin, emitterScale);
    pmax = Scale(pmax, emitterScale);
    Vector3f lo, hi;
    for (int k = 0; k < 3; ++k)
    {
        // A negative a turns the direction box around, so both its products enter the minimum and
        // the maximum. For a sphere of radius 1 with a = 0 and b = 5 each axis runs from -1 - 5 =
        // -6 to 6.
        lo[k] = std::min({pmin[k], pmin[k] + b * dmin[k], a * dmin[k], a * dmax[k]});
        hi[k] = std::max({pmax[k], pmax[k] + b * dmax[k], a * dmin[k], a * dmax[k]});
    }
    bounds = MinMaxAABB(lo, hi);
}

// The number of draws per particle depends on type and randomDirection, so changing either also
// shifts the values later particles get from the same seed.
void ShapeModule::ResetSeed(const ParticleSystemSettings& settings)
{
    m_Random.SetSeed(ModuleSeed(settings));
}

void ShapeModule::CheckConsistency()
{
    type = std::clamp<int32_t>(type, 0, kShapeTypeCount - 1);
    placementMode = std::clamp<int32_t>(placementMode, 0, kMeshPlacementCount - 1);
    // Up to 90 degrees a cone opens towards positive Z, which lets its bounds start at z 0.
    angle = angle < 0.0f ? 0.0f : (angle > 90.0f ? 90.0f : angle);
    // Sphere and arc shapes use the point itself as the direction, so a zero radius would leave
    // their particles without one. A NaN fails the comparison and becomes 0.01 too.
    radius = radius > 0.01f ? radius : 0.01f;
    length = length > 0.0f ? length : 0.0f;
    boxX = boxX > 0.0f ? boxX : 0.0f;
    boxY = boxY > 0.0f ? boxY : 0.0f;
    boxZ = boxZ > 0.0f ? boxZ : 0.0f;
    arc = arc < 0.0f ? 0.0f : (arc > 360.0f ? 360.0f : arc);
}
