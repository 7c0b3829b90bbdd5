// The physics side of the player loop: the fixed step, the pose restore before the first fixed
// step of a frame, the interpolation pass after the last one, and the per-frame cloth step.
#include "Runtime/Physics3DGlue/PhysicsManager.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxCloth.h"
#include "Platform/PhysicsKit/PxTask.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/Physics3DGlue/Cloth.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <type_traits>

namespace
{
// Class ID used to mute transform messages for bodies while InterpolatePoses moves them.
constexpr int kRigidbodyClass = 54;
// Game-object message mask bit: a component handles "OnDidVelocityChange".
constexpr int kVelocityChangeMessageBit = 0x20;
// Values compared with Rigidbody::GetInterpolation. A listed body with any other value is passed
// over by the interpolation pass and keeps its simulated pose.
constexpr int kInterpolate = 1;
constexpr int kExtrapolate = 2;
// The list holds the records' first members.
static_assert(std::is_standard_layout_v<RigidbodyInterpolationRecord>);

// Runs last in the kit's step: the main thread waits for it, executing jobs meanwhile. Done is
// signalled from release, which the dispatcher calls after run: the worker still writes the task
// in release, and the next step's Prepare must not overlap that.
class CompletionTask : public PxLightCpuTask
{
public:
    // Nothing to do here: the task only marks the point where the step's work has ended.
    void run() override {}
    void release() override
    {
        // The base release must come first, because once the flag is stored the main thread may go
        // on and prepare this same object again. The release store pairs with the acquire load in
        // IsDone, so writes made by the worker are visible to the waiting thread.
        PxLightCpuTask::release();
        m_Done.store(1, std::memory_order_release);
    }
    const char* getName() const override { return "Completion Task"; }

    // Must run before each simulate call. Without the reset, the wait would see the previous
    // step's flag and end at once. Relaxed order is enough because no worker holds the task yet.
    // Setting the continuation leaves the caller with a reference, which it gives up through
    // removeReference after simulate.
    void Prepare(PxScene& scene)
    {
        m_Scene = &scene;
        m_Done.store(0, std::memory_order_relaxed);
        setContinuation(*scene.getCpuDispatcher(), nullptr);
    }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire) != 0; }

private:
    std::atomic<uint8_t> m_Done{0};
    PxScene* m_Scene = nullptr;
};

// Each scene has its own task, and both are static because the workers use them by address during
// a step.
CompletionTask s_SceneCompletion;
CompletionTask s_ClothSceneCompletion;

Vector3f StepFromKit(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf StepFromKit(const PxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Falls back to the default timestep when there is no time manager, so a step always has a length
// to simulate.
float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : TimeManager::kDefaultFixedTimestep;
}

// The pose loops use this to skip sleeping bodies, whose actors do not move. A true result also
// means GetActor is not null, which those loops rely on when they dereference it.
bool ActorAwake(const Rigidbody& body)
{
    const PxRigidDynamic* actor = body.GetActor();
    return actor != nullptr && !actor->isSleeping();
}

// Does nothing if the handler is missing, the message has a negative ID or the class lies outside
// the handler's table, so callers can pass any class ID.
void SetClassTransformMessages(int classID, bool enabled)
{
    MessageHandler* handler = GetMessageHandlerPtr();
    const int message = kTransformChanged.messageID;
    if (handler == nullptr || message < 0 || classID < 0 || classID >= handler->GetClassCount())
        return;
    handler->SetMessageBit(classID, message, enabled);
}

// The hooks the player loop calls; each fetches the manager, which a level load may replace.
void SimulateHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Simulate();
}

void RestoreSimulatedPosesHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RestoreSimulatedPoses();
}

void InterpolatePosesHook()
{
    // Interpolated poses are written only while the world is playing; otherwise transforms keep
    // the values they have.
    if (!IsWorldPlaying())
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->InterpolatePoses();
}

void TimeStoppedHook()
{
    GetPhysicsManagerPtr();
}

void StepClothHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->StepCloth();
        manager->FinishClothSkinning();
    }
}
} // namespace

void InstallPhysicsPlayerLoopHooks()
{
    PlayerLoopHookTable& hooks = PlayerLoopHooks;
    hooks.PhysicsFixedStep = &SimulateHook;
    hooks.PhysicsFixedStepsBegin = &RestoreSimulatedPosesHook;
    hooks.PhysicsFixedStepsEnd = &InterpolatePosesHook;
    hooks.PhysicsTimeStopped = &TimeStoppedHook;
    hooks.PhysicsPreRender = &StepClothHook;
}

// Fraction of a fixed step that has passed, limited to 0..1: 0.005 s into a 0.02 s step gives
// 0.25, and 0.03 s gives 1 instead of 1.5, so blending never runs past the newest simulated pose.
float PhysicsInterpolationAlpha(float elapsed, float fixedDeltaTime)
{
    float alpha = elapsed / fixedDeltaTime;
    if (alpha < 0.0f)
        alpha = 0.0f;
    if (alpha > 1.0f)
        alpha = 1.0f;
    return alpha;
}

// Muted while physics itself writes transforms, so that colliders do not treat those writes as
// moves made from outside. Each call with false needs a matching call with true, or colliders stop
// following their transforms.
void PhysicsManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    for (int32_t classID : m_ColliderClasses)
        SetClassTransformMessages(classID, enabled);
    m_ColliderTransformMessages = enabled;
}

// Appends to a circular list whose head is a member of the manager. Unlinking first means a
// message queued twice moves to the end instead of breaking the links. The list stores addresses
// only, so the message must stay alive until it is logged or unlinked.
void PhysicsManager::QueueColliderMessage(PendingColliderMessage& message)
{
    message.Unlink();
    message.next = &m_PendingColliderMessages;
    message.prev = m_PendingColliderMessages.prev;
    m_PendingColliderMessages.prev->next = &message;
    m_PendingColliderMessages.prev = &message;
}

void PhysicsManager::Simulate()
{
    const float dt = FixedDeltaTime();

    // Messages queued since the last step are logged once, then dropped.
    while (m_PendingColliderMessages.IsLinked())
    {
        PendingColliderMessage& pending = *m_PendingColliderMessages.next;
        std::string text = pending.message != nullptr ? pending.message : "";
        text += ' ';
        text += GetSceneHierarchyPath(pending.collider);
        // A destroyed mesh leaves only the hierarchy part.
        if (pending.meshInstanceID != 0)
            if (const Mesh* mesh = dynamic_cast<const Mesh*>(PPtrDereference(pending.meshInstanceID)))
                text += MeshDescriptionForMessage(*mesh);
        // Text and ID are collected before the node leaves the list, so the log call works on
        // copies and does not touch the node again. Unlinking on each pass is also what ends the
        // loop.
        const int context = pending.collider != nullptr ? pending.collider->GetInstanceID() : 0;
        pending.Unlink();
        ErrorStringObject(text.c_str(), context);
    }

    // Checked only after the queue is drained, so pending messages are logged even without a
    // scene.
    PxScene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;

    // Stores the pose each interpolated body has before the step. When a frame runs several steps,
    // the last one overwrites the earlier snapshots, so the blend runs between the two newest
    // states. Clearing reset lets InterpolatePoses use the record again, now that its previous
    // pose is valid.
    for (RigidbodyListNode* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
    {
        auto* record = reinterpret_cast<RigidbodyInterpolationRecord*>(node);
        record->reset = 0;
        if (record->body != nullptr && record->body->GetInterpolation() == kInterpolate)
        {
            record->previousPosition = record->body->GetPosition();
            record->previousRotation = record->body->GetRotation();
        }
    }

    // Vehicles go first, so that their effect on the bodies is part of the step simulated below.
    UpdateVehicles(dt);

    s_SceneCompletion.Prepare(*scene);
    // The reference from Prepare is dropped only after simulate has been called; dropping it
    // earlier could let the completion task run before the step's work has been attached to it.
    scene->simulate(dt, &s_SceneCompletion);
    s_SceneCompletion.removeReference();
    while (!s_SceneCompletion.IsDone())
    {
        // The main thread runs queued jobs instead of blocking, and yields when there is no
        // scheduler or no job to take.
        if (!JobSchedulerExists() || GetJobScheduler().ExecuteOne() == 0)
            std::this_thread::yield();
    }
    // Results have to be fetched before the poses and velocities below are read, because the scene
    // makes the new state available only here.
    scene->fetchResults(true);
    // Summed as a double, because adding small float steps to a growing float total would lose
    // precision.
    m_SimulatedTime += double(dt);

    SetColliderTransformMessagesEnabled(false);
    for (RigidbodyListNode& bucket : m_DepthBuckets)
    {
        for (RigidbodyListNode* node = bucket.next; node != &bucket;)
        {
            // A message handler may unlink this body; step past it first.
            RigidbodyListNode* next = node->next;
            Rigidbody* body = node->owner;
            node = next;
            if (body == nullptr || !ActorAwake(*body))
                continue;
            // Runs before the pose is read, so whatever it changes on the actor reaches the
            // transform in this same step.
            if (body->GetConstraints() != 0)
                body->ApplyConstraints();
            // A body with this flag keeps the pose its transform already has; the actor's pose is
            // not written over it.
            if ((body->GetStateFlags() & Rigidbody::kTransformMovedKinematic) != 0)
                continue;
            Transform* transform = body->QueryTransform();
            if (transform == nullptr)
                continue;
            const PxRigidDynamic& actor = *body->GetActor();
            const PxTransform pose = actor.getGlobalPose();
            transform->SetPositionAndRotation(StepFromKit(pose.p), StepFromKit(pose.q));
            GameObject* gameObject = body->GetGameObjectPtr();
            // Checking the object's message mask first spares the velocity read and the send when
            // no component listens.
            if (gameObject != nullptr && (gameObject->GetSupportedMessages() & kVelocityChangeMessageBit) != 0)
            {
                Vector3f velocity = StepFromKit(actor.getLinearVelocity());
                MessageData data;
                data.type = kMessageParameterVelocityChange;
                // The message carries the address of a local variable, so a handler must copy the
                // velocity and not keep the pointer.
                data.data = reinterpret_cast<intptr_t>(&velocity);
                gameObject->SendMessage(kDidVelocityChange, data);
            }
        }
    }
    SetColliderTransformMessagesEnabled(true);

    // Comes last, so code reached from the reports sees transforms at their new poses, with
    // collider messages switched on again.
    ProcessReports();
}

// Undoes what InterpolatePoses wrote for display, so that fixed-step code and the snapshot in
// Simulate start from simulated poses. No notification is sent because the pose comes from the
// actor itself, and physics has nothing to learn from it.
void PhysicsManager::RestoreSimulatedPoses()
{
    if (GetPhysicsSDK() == nullptr)
        return;
    for (RigidbodyListNode* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
    {
        Rigidbody* body = reinterpret_cast<RigidbodyInterpolationRecord*>(node)->body;
        if (body == nullptr || !ActorAwake(*body))
            continue;
        Transform* transform = body->QueryTransform();
        if (transform == nullptr)
            continue;
        const PxTransform pose = body->GetActor()->getGlobalPose();
        transform->SetPositionAndRotationWithoutNotification(StepFromKit(pose.p), StepFromKit(pose.q));
    }
}

void PhysicsManager::InterpolatePoses()
{
    if (!m_RigidbodyClassPresent || GetPhysicsSDK() == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;

    SetColliderTransformMessagesEnabled(false);
    // Bodies ignore their own interpolated moves.
    SetClassTransformMessages(kRigidbodyClass, false);

    // Time between the last fixed step and the current frame. Extrapolation uses it in seconds,
    // interpolation as the clamped fraction below.
    const float elapsed = float(time->GetCurTime()) - float(time->GetFixedTime());
    const float alpha = PhysicsInterpolationAlpha(elapsed, time->GetFixedDeltaTime());

    for (RigidbodyListNode* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
    {
        const auto* record = reinterpret_cast<const RigidbodyInterpolationRecord*>(node);
        Rigidbody* body = record->body;
        // A record still marked reset has had no step since it was marked, so its previous pose
        // cannot be used yet.
        if (record->reset != 0 || body == nullptr || !ActorAwake(*body))
            continue;
        Transform* transform = body->QueryTransform();
        if (transform == nullptr)
            continue;
        const PxRigidDynamic& actor = *body->GetActor();
        const PxTransform pose = actor.getGlobalPose();
        const Vector3f actorPosition = StepFromKit(pose.p);
        const Quaternionf actorRotation = StepFromKit(pose.q);
        Vector3f position;
        Quaternionf rotation;
        if (body->GetInterpolation() == kExtrapolate)
        {
            // Continues in a straight line from the newest pose: at (2, 0, 0) units per second and
            // 0.01 s elapsed, the body is drawn 0.02 units further along x.
            position = actorPosition + StepFromKit(actor.getLinearVelocity()) * elapsed;
            const Vector3f w = StepFromKit(actor.getAngularVelocity());
            const float speed = Magnitude(w);
            // Below this speed the axis w / speed would be unreliable, or a division by zero for a
            // body that does not spin, so the actor's rotation is used unchanged.
            if (speed > 1e-5f)
            {
                // A quaternion stores the sine and cosine of half the angle: 2 rad/s for 0.01 s
                // turns the body by 0.02 rad, so half is 0.01.
                const float half = elapsed * speed * 0.5f;
                const Vector3f axis = w / speed * std::sin(half);
                const Quaternionf q = NormalizeSafe(Quaternionf(axis.x, axis.y, axis.z, std::cos(half)));
                // The extra turn is multiplied on the left because the angular velocity is given
                // in world space.
                rotation = q * actorRotation;
            }
            else
            {
                rotation = actorRotation;
            }
        }
        else if (body->GetInterpolation() == kInterpolate)
        {
            // With alpha 0.25, a previous x of 4 and an actor x of 8 give 5. The drawn pose
            // therefore trails the simulation by up to one fixed step, in exchange for never
            // overshooting it.
            position = record->previousPosition * (1.0f - alpha) + actorPosition * alpha;
            rotation = Slerp(record->previousRotation, actorRotation, alpha);
        }
        else
        {
            continue;
        }
        transform->SetPositionAndRotation(position, rotation);
    }

    // The loop above leaves a body only through continue, so these lines are always reached. An
    // early return added there would leave bodies and colliders deaf to transform changes.
    SetClassTransformMessages(kRigidbodyClass, true);
    SetColliderTransformMessagesEnabled(true);
}

void PhysicsManager::StepCloth()
{
    if (GetPhysicsSDK() == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Running average that gives each new frame one percent weight: 0.020 followed by a 0.030
    // frame becomes 0.0201. A stored zero means there is no average yet, so the first delta is
    // taken whole.
    m_SmoothedFrameTime = m_SmoothedFrameTime == 0.0f ? delta : 0.01f * delta + 0.99f * m_SmoothedFrameTime;
    // Emptied before the early returns, so FinishClothSkinning finds nothing to do in a frame
    // without a cloth scene.
    m_ClothRenderers.clear();
    PxScene* scene = FindClothScene();
    if (scene == nullptr)
        return;
    // Skinning hands each renderer's vertices to its cloth (Cloth::UpdateConstraints).
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &m_ClothRenderers);
    // Looked up again because the skinning pass runs cloth code in between, and the earlier
    // pointer may no longer be current.
    scene = FindClothScene();
    if (scene == nullptr)
        return;
    // A scene with no cloths left is released here instead of being stepped empty every frame.
    if (scene->getNbCloths() != 0)
        SimulateClothScene();
    else
        ReleaseClothScene();
}

void PhysicsManager::SimulateClothScene()
{
    PxScene* scene = FindClothScene();
    if (scene == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // When the world is not playing or no time has passed, only the stepping is skipped; the
    // cloths are still written back below.
    if (IsWorldPlaying() && delta > 0.0f)
    {
        s_ClothSceneCompletion.Prepare(*scene);
        scene->simulate(delta, &s_ClothSceneCompletion);
        s_ClothSceneCompletion.removeReference();
        while (!s_ClothSceneCompletion.IsDone())
        {
            if (!JobSchedulerExists() || GetJobScheduler().ExecuteOne() == 0)
                std::this_thread::yield();
        }
    }
    scene->fetchResults(true);
    std::vector<PxCloth*> cloths(scene->getNbCloths());
    scene->getCloths(cloths.data(), uint32_t(cloths.size()));
    // A kit cloth whose userData is null has no engine object to receive the result and is
    // skipped.
    for (PxCloth* kitCloth : cloths)
        if (auto* cloth = static_cast<Cloth*>(kitCloth->userData))
            cloth->WriteBack();
}

void PhysicsManager::FinishClothSkinning()
{
    if (m_ClothRenderers.empty())
        return;
    // Runs right after StepCloth, in the same hook: the renderers are still those it skinned.
    SkinnedMeshRenderer::ApplyClothResults(m_ClothRenderers);
    // The pointers are valid for this pass only, so they are not kept until the next frame.
    m_ClothRenderers.clear();
}
