/*
 * Bounces an emitter's particles off the physics scene. For each particle, CollideParticles casts
 * a ray along the current step, reflects and moves the particle on a hit, optionally sends a
 * collision message to both game objects, then takes energy and may remove the particle. The cast
 * and the reflection work in world space, and results go back to simulation space. Message
 * handlers may alter the particle array, which ends the pass early.
 */
#include "Runtime/ParticleSystems/Legacy/WorldParticleCollider.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(WorldParticleCollider)

namespace
{
const bool s_WorldParticleColliderProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{WorldParticleCollider::kClassID,
                                                     &WorldParticleCollider::RegisterClass,
                                                     &WorldParticleCollider::InitializeClass, nullptr,
                                                     &WorldParticleCollider::CleanupClass});
    return true;
}();

constexpr float kMinTravel = 0.00001f;
constexpr float kSurfaceOffset = 0.51f;

// The hit collider's game object. Collider derives from Component alone, so the pointer is one.
GameObject* GameObjectOfCollider(Collider* collider)
{
    return collider != nullptr ? reinterpret_cast<Component*>(collider)->GetGameObjectPtr() : nullptr;
}

void SendCollision(GameObject& receiver, GameObject* other)
{
    MessageData data;
    // The type tells the receiver that the data is a game object pointer; it is zero when there is
    // no other object.
    data.type = GameObject::kClassID;
    data.data = reinterpret_cast<intptr_t>(other);
    receiver.SendMessage(kOnParticleCollision, data);
}
} // namespace

WorldParticleCollider::WorldParticleCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode)
{
}

WorldParticleCollider::~WorldParticleCollider() = default;

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_MinKillVelocity = 0.0f;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    // All 32 bits set, so the mask passed to the raycast excludes nothing.
    m_CollidesWith = BitField(0xFFFFFFFFu);
    m_SendCollisionMessage = false;
}

template <class TransferFunction> void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_BounceFactor, "m_BounceFactor");
        transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
        transfer.Transfer(m_CollidesWith, "m_CollidesWith");
        transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
        // Pads after the one-byte flag so that the following float starts aligned; moving either
        // changes the stored layout.
        transfer.Align();
        transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
    }
}

ORVEX_IMPLEMENT_TRANSFER(WorldParticleCollider)

void WorldParticleCollider::CollideParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    IRaycast* raycast = GetPhysicsRaycastInterface();
    if (raycast == nullptr || particles.empty())
        return;
    const bool local = !info.useWorldSpace;
    // Both stay identity for world-space particles, and also when a local emitter has no
    // transform.
    Matrix4x4f toWorld;
    Matrix4x4f toLocal;
    toWorld.SetIdentity();
    toLocal.SetIdentity();
    if (local)
        if (Transform* transform = QueryTransform())
        {
            transform->LocalToWorldMatrixNoScale(toWorld);
            toLocal = toWorld;
            toLocal.Invert_Full();
        }

    size_t count = particles.size();
    Particle* p = particles.data();
    for (size_t i = 0; i < count;)
    {
        Particle& particle = p[i];
        const Vector3f position = local ? toWorld.MultiplyPoint3(particle.position) : particle.position;
        const Vector3f velocity = local ? toWorld.MultiplyVector3(particle.velocity) : particle.velocity;
        const Vector3f d = velocity * dt;
        const float length = Magnitude(d);
        // Too short a step has no usable direction, and d / length could divide by zero.
        if (length < kMinTravel)
        {
            ++i;
            continue;
        }
        Ray ray;
        // Starts one step back and reaches half a size past the present position. Velocity 10, dt
        // 0.02 and size 0.2 give a step of 0.2 and a ray of 0.3.
        ray.origin = position - d;
        ray.direction = d / length;
        RaycastHit hit;
        if (!raycast->Raycast(ray, length + particle.size * 0.5f, m_CollidesWith.m_Bits, hit))
        {
            ++i;
            continue;
        }
        const Vector3f w = velocity * m_BounceFactor;
        // Mirrors the scaled velocity about the surface. Velocity (2, -4, 0), normal (0, 1, 0) and
        // factor 0.5 give w = (1, -2, 0) and bounced = (1, 2, 0).
        const Vector3f bounced = w - hit.m_Normal * (2.0f * Dot(w, hit.m_Normal));
        // Slightly more than half a size from the surface, so the particle's edge does not rest on
        // it.
        const Vector3f placed = hit.m_Point + hit.m_Normal * (kSurfaceOffset * particle.size);
        particle.velocity = local ? toLocal.MultiplyVector3(bounced) : bounced;
        particle.position = local ? toLocal.MultiplyPoint3(placed) : placed;
        if (m_SendCollisionMessage)
        {
            // The handlers see the array as it stands: the slots of particles removed earlier in
            // this pass go first, so nothing they add is cut off and no removed one comes back.
            particles.resize_uninitialized(count);
            GameObject* own = GetGameObjectPtr();
            GameObject* other = GameObjectOfCollider(hit.m_Collider);
            if (own != nullptr)
                SendCollision(*own, other);
            if (other != nullptr)
                SendCollision(*other, own);
            // A handler changed the array: what it left stands, and the pass ends here.
            if (particles.data() != p || particles.size() != count)
                return;
        }
        // Comes after the messages, so handlers see the new position and velocity but the energy
        // before this loss.
        particle.energy -= m_CollisionEnergyLoss;
        // Uses the world-space velocity after the bounce. The test is strict, so a minimum of 0
        // removes nothing for its speed.
        if (particle.energy <= 0.0f || SqrMagnitude(bounced) < m_MinKillVelocity * m_MinKillVelocity)
        {
            // The last particle fills the gap and i stays, so the moved one is tested next. Order
            // is not kept.
            particle = p[count - 1];
            --count;
            continue;
        }
        // A hit has moved the particle, perhaps outside the box, so the bounds grow to take it in.
        info.Encapsulate(particle.position);
        ++i;
    }
    // Cuts off the slots freed by removals, which until now only count had left out.
    particles.resize_uninitialized(count);
}
