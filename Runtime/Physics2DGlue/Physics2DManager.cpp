#include "Runtime/Physics2DGlue/Physics2DManager.h"

#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics2DGlue/Collision2DToScript.h"
#include "Runtime/Physics2DGlue/Effector2D.h"
#include "Runtime/Physics2DGlue/Joint2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Internal/CollisionListener2D.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCollider2DClassID = 53;
using Box2DAdapter::kDegreesToRadians;

// Switches one class's "OnTransformChanged" handling; a class without a handler is never
// switched on, so such a class receives nothing.
void SetClassTransformMessageBit(int classID, bool enabled)
{
    MessageHandler* handler = GetMessageHandlerPtr();
    const int message = kTransformChanged.messageID;
    if (handler == nullptr || message < 0 || classID < 0 || classID >= handler->GetClassCount())
        return;
    if (enabled && !MessageHandler::HasMessageCallback(handler->GetClassRecord(classID), kTransformChanged))
        return;
    handler->SetMessageBit(classID, message, enabled);
}

bool IsFiniteValue(float value)
{
    return std::isfinite(value);
}

// The rotation about the world z axis by angle (radians) applied on the left of q.
Quaternionf TwistOnLeft(float halfAngle, const Quaternionf& q)
{
    const float s = std::sin(halfAngle);
    const float c = std::cos(halfAngle);
    return Quaternionf(c * q.x - s * q.y, c * q.y + s * q.x, c * q.z + s * q.w, c * q.w - s * q.z);
}

void WritePose(Rigidbody2D& body, Transform& transform, const Vector3f& position, const Quaternionf& rotation)
{
    body.SetWritingTransform(true);
    transform.SetPositionAndRotation(position, rotation);
    body.GetLastTransformPose() = Pose2D{position, rotation};
    body.SetWritingTransform(false);
}
} // namespace

float InterpolationFraction(float elapsed, float fixedDeltaTime)
{
    const float t = elapsed / fixedDeltaTime;
    return t < 0.0f ? 0.0f : std::min(1.0f, t);
}

Physics2DManager::Physics2DManager()
{
    FindAllDerivedClasses(kCollider2DClassID, m_ColliderClasses, true);
}

Physics2DManager::~Physics2DManager()
{
    // The rigidbodies may outlive the manager; leave none linked into it.
    for (Rigidbody2DListNode& list : m_DepthLists)
        while (list.IsLinked())
            list.next->Unlink();
    while (m_InterpolationList.IsLinked())
        m_InterpolationList.next->Unlink();
}

Managed::ObjectHeader* Physics2DManager::CreateCollision2D(const ContactRecord2D& record)
{
    return ConvertCollision2DToScript(record);
}

void Physics2DManager::SetTransformMessageEnabled(bool enabled)
{
    for (int32_t classID : m_ColliderClasses)
        SetClassTransformMessageBit(classID, enabled);
    m_TransformMessageEnabled = enabled;
}

bool Physics2DManager::AddRigidbody(Rigidbody2D& body)
{
    int depth = 0;
    if (Transform* transform = body.QueryTransform())
        depth = std::min(transform->GetDepth(), kDepthListCount - 1);
    body.GetDepthNode().InsertBefore(m_DepthLists[depth]);
    m_InterpolationListDirty = true;
    return true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& body)
{
    body.GetDepthNode().Unlink();
    body.GetInterpolationNode().Unlink();
    m_InterpolationListDirty = true;
}

void Physics2DManager::InvalidateColliderContacts(Collider2D* collider, int state)
{
    GetCollisionListener2D().InvalidateColliderContacts(collider, state);
}

void Physics2DManager::RemoveColliderContacts(Collider2D* collider)
{
    GetCollisionListener2D().RemoveColliderContacts(collider);
}

void Physics2DManager::RemoveRigidbodyContacts(Rigidbody2D* body)
{
    GetCollisionListener2D().RemoveRigidbodyContacts(body);
}

bool Physics2DManager::IsIgnoringCollision(const Collider2D*, const Collider2D*) const
{
    return false;
}

void Physics2DManager::RemoveIgnoredPairs(Collider2D*) {}

void Physics2DManager::AddSpringJoint(Joint2D& joint)
{
    RemoveSpringJoint(joint);
    m_SpringJoints.push_back(&joint);
}

void Physics2DManager::RemoveSpringJoint(Joint2D& joint)
{
    m_SpringJoints.erase(std::remove(m_SpringJoints.begin(), m_SpringJoints.end(), &joint), m_SpringJoints.end());
}

void Physics2DManager::AddEffector(Effector2D& effector)
{
    RemoveEffector(effector);
    m_Effectors.push_back(&effector);
}

void Physics2DManager::RemoveEffector(Effector2D& effector)
{
    m_Effectors.erase(std::remove(m_Effectors.begin(), m_Effectors.end(), &effector), m_Effectors.end());
}

void Physics2DManager::UpdateEffectorsAndSprings(float dt)
{
    // By index: an effector's work does not change the list, and a copy would cost every step.
    for (size_t i = 0; i < m_Effectors.size(); ++i)
        if (!m_Effectors[i]->GetContacts().empty())
            m_Effectors[i]->UpdateEffector(dt);
    for (size_t i = 0; i < m_SpringJoints.size(); ++i)
        m_SpringJoints[i]->UpdateSpring();
}

void Physics2DManager::FixedStep()
{
    b2World* world = GetWorld();
    TimeManager* time = GetTimeManagerPtr();
    if (world == nullptr || time == nullptr)
        return;
    const float dt = time->GetFixedDeltaTime();
    UpdateEffectorsAndSprings(dt);

    for (Rigidbody2DListNode* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
    {
        Rigidbody2D& body = *node->owner;
        if (!body.IsBodyActive())
            continue;
        if (body.GetInterpolation() == Rigidbody2D::kInterpolateNone)
            body.SetPreviousPoseValid(false);
        else
            body.SavePreviousPose();
    }

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    world->Step(dt, settings != nullptr ? settings->GetVelocityIterations() : 8,
                settings != nullptr ? settings->GetPositionIterations() : 3);

    SetTransformMessageEnabled(false);
    const bool rebuildInterpolation = m_InterpolationListDirty;
    if (rebuildInterpolation)
        while (m_InterpolationList.IsLinked())
            m_InterpolationList.next->Unlink();

    for (Rigidbody2DListNode& list : m_DepthLists)
    {
        for (Rigidbody2DListNode* node = list.next; node != &list;)
        {
            Rigidbody2DListNode* next = node->next;
            Rigidbody2D& body = *node->owner;
            node = next;
            if (!body.IsBodyActive())
                continue;
            body.RestoreAngularMotion();
            if (rebuildInterpolation && body.GetInterpolation() != Rigidbody2D::kInterpolateNone)
                body.GetInterpolationNode().InsertBefore(m_InterpolationList);
            b2Body* simulated = body.GetBody();
            if (simulated == nullptr || body.IsSleeping())
                continue;
            b2Vec2 p = simulated->GetPosition();
            float angle = simulated->GetAngle();
            if (!IsFiniteValue(p.x) || !IsFiniteValue(p.y) || !IsFiniteValue(angle))
            {
                body.ResetBodyPose();
                p = simulated->GetPosition();
                angle = simulated->GetAngle();
            }
            Transform& transform = body.GetTransform();
            Vector3f position;
            Quaternionf rotation;
            transform.GetPositionAndRotation(position, rotation);
            // Tilt about x and y stays; the twist about z becomes the body's angle.
            const float half = angle * 0.5f - std::atan2(rotation.z, rotation.w);
            const Vector3f newPosition(p.x, p.y, position.z);
            const Quaternionf newRotation = TwistOnLeft(half, rotation);
            WritePose(body, transform, newPosition, newRotation);
            body.GetLastSimulatedPose() = Pose2D{newPosition, newRotation};
        }
    }
    m_InterpolationListDirty = false;
    SetTransformMessageEnabled(true);

    // Scripts that destroy objects from contact messages get deferred destruction.
    const bool wasDisallowed = IsDestroyImmediateDisallowed();
    SetDisallowDestroyImmediate(true);
    GetCollisionListener2D().ReportContacts();
    SetDisallowDestroyImmediate(wasDisallowed);
}

void Physics2DManager::InterpolateBodies()
{
    TimeManager* time = GetTimeManagerPtr();
    if (!m_InterpolationList.IsLinked() || time == nullptr)
        return;
    SetTransformMessageEnabled(false);
    SetClassTransformMessageBit(Rigidbody2D::kClassID, false);

    // Each time is made a float before the difference, as the step's clock is read.
    const float elapsed = float(time->GetCurTime()) - float(time->GetFixedTime());
    const float t = InterpolationFraction(elapsed, time->GetFixedDeltaTime());
    for (Rigidbody2DListNode* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
    {
        Rigidbody2D& body = *node->owner;
        if (!body.IsBodyActive() || body.GetInterpolation() == Rigidbody2D::kInterpolateNone ||
            !body.IsPreviousPoseValid() || body.IsSleeping())
            continue;
        const Pose2D& previous = body.GetPreviousPose();
        const Pose2D& simulated = body.GetLastSimulatedPose();
        Vector3f position;
        Quaternionf rotation;
        if (body.GetInterpolation() == Rigidbody2D::kInterpolate)
        {
            position = previous.position * (1.0f - t) + simulated.position * t;
            rotation = Slerp(previous.rotation, simulated.rotation, t);
        }
        else
        {
            const Vector2f velocity = body.GetVelocity();
            position = Vector3f(simulated.position.x + velocity.x * elapsed, simulated.position.y + velocity.y * elapsed,
                                simulated.position.z);
            const float w = body.GetAngularVelocity();
            if (std::fabs(w) <= 1e-5f)
            {
                rotation = simulated.rotation;
            }
            else
            {
                const float half = w * kDegreesToRadians * elapsed * 0.5f;
                const Quaternionf turn = Normalize(Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half)));
                rotation = turn * simulated.rotation;
            }
        }
        WritePose(body, body.GetTransform(), position, rotation);
    }

    SetClassTransformMessageBit(Rigidbody2D::kClassID, true);
    SetTransformMessageEnabled(true);
}
