#pragma once
// Animator (class 95): animates its game object's hierarchy from a RuntimeAnimatorController and an
// optional Avatar. It sits in one of the AnimatorManager's two lists while it is enabled, active
// and has a controller reference, culls itself by the renderers below it, and drops its bound data
// set when its controller, avatar or motions change; the manager's passes rebind it.

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/UserList.h"

class Animator;
class AnimationClip;
class Avatar;
class Renderer;
class RuntimeAnimatorController;

namespace mecanim
{
struct AvatarConstant;
struct ControllerConstant;
struct ControllerBindingSet;
struct ControllerClipSet;
struct ValueArray;
struct SkeletonPose;
struct StateMachineBehaviourVectorDescription;
namespace animation
{
struct AvatarInput;
struct AvatarOutput;
struct AvatarMemory;
struct AvatarWorkspace;
struct ControllerMemory;
struct ClipMemorySet;
struct AnimatorCurveBindings;
struct AvatarTransformBindings;
} // namespace animation
} // namespace mecanim

// The bound data set; every record comes from the animator's allocator.
struct AnimatorBindings
{
    const mecanim::AvatarConstant* m_AvatarConstant = nullptr;
    mecanim::animation::AvatarInput* m_AvatarInput = nullptr;
    mecanim::animation::AvatarOutput* m_AvatarOutput = nullptr;
    mecanim::animation::AvatarMemory* m_AvatarMemory = nullptr;
    mecanim::animation::AvatarWorkspace* m_AvatarWorkspace = nullptr;
    const mecanim::ControllerConstant* m_ControllerConstant = nullptr;
    mecanim::animation::ClipMemorySet* m_ClipMemorySet = nullptr;
    mecanim::animation::AnimatorCurveBindings* m_CurveBindings = nullptr;
    mecanim::animation::AvatarTransformBindings* m_TransformBindings = nullptr;
    mecanim::ControllerBindingSet* m_BindingSet = nullptr; // owned by the controller
    // The scene's values at bind time: the curve bindings' (over their value constant), or the
    // animator's own when it has none.
    mecanim::ValueArray* m_DefaultValues = nullptr;
    bool m_OwnsDefaultValues = false;
    bool m_OwnsAvatarConstant = false;
};

// A state as scripts see it; the layout is shared with the script side.
struct AnimatorStateInfo
{
    int32_t m_Name = 0;
    int32_t m_Path = 0;
    int32_t m_FullPath = 0;
    float m_NormalizedTime = 0;
    float m_Length = 0;
    int32_t m_Tag = 0;
    int32_t m_Loop = 0;
};
static_assert(sizeof(AnimatorStateInfo) == 28, "the script side reads 28 bytes");

// Result codes of the parameter operations; scripts never see them.
enum AnimatorParameterResult : int32_t
{
    kParameterDone = 0,
    kParameterTypeMismatch = 1,
    kParameterNotFound = 2,
    kParameterNotInitialized = 3,
    kParameterDrivenByCurve = 4,
};

// How the evaluation and the behaviour messages see an animator.
class IStateMachineBehaviourSender
{
public:
    virtual bool IsInitialized() const = 0;
    virtual const dynamic_array<int32_t>& GetStateMachineBehaviours() const = 0;
    virtual const mecanim::StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() = 0;
    virtual Animator* GetAnimator() = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

class Animator : public Behaviour, public IStateMachineBehaviourSender
{
    ORVEX_OBJECT_CLASS(Animator, Behaviour, 95, false)
    ORVEX_DECLARE_TRANSFER
public:
    enum UpdateMode : int32_t
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledDelta = 2,
    };
    enum CullingMode : int32_t
    {
        kCullNever = 0,
        kCullWrites = 1,
        kCullAll = 2,
    };
    static constexpr size_t kSamplingBlockSize = 0x40000;
    // The event code the animator's own callbacks hear when its data goes away.
    static constexpr int kBindingsClearedEvent = 3;

    Animator(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Animator() override;

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override {}
    void PrepareForDestroy() override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void OnTransformChanged(int mask);

    // IStateMachineBehaviourSender.
    bool IsInitialized() const override;
    const dynamic_array<int32_t>& GetStateMachineBehaviours() const override { return m_StateMachineBehaviours; }
    const mecanim::StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() override;
    Animator* GetAnimator() override { return this; }

    // Rebuilds the bound data set from the avatar and the controller; nothing while inactive.
    void Rebind();
    void ClearBindings();
    // Rebinds when not initialised; whether it is now.
    bool EnsureInitialized();
    const mecanim::AvatarConstant* GetAvatarConstant();
    Avatar* GetAvatarObject() const;
    RuntimeAnimatorController* GetControllerObject() const;
    bool HasControllerReference() const { return m_Controller.GetInstanceID() != 0; }
    bool IsHumanAvatar() const;
    // The transform the avatar's skeleton matches best below, else the game object's own.
    Transform* GetAvatarRoot() const;
    // Single-clip sampling; false makes the caller sample the clip itself.
    bool SampleSingleClip(AnimationClip* clip, float time);

    // Parameters by name ID (AnimatorParameterResult codes).
    int32_t SetFloat(uint32_t id, float value);
    int32_t SetBool(uint32_t id, bool value);
    int32_t SetTrigger(uint32_t id) { return SetBool(id, true); }
    int32_t ResetTrigger(uint32_t id) { return SetBool(id, false); }
    int32_t GetBool(uint32_t id, bool& value) const;
    void SetSpeed(float speed) { m_Speed = speed; }
    // A state request that the next state pass applies; layer -1 finds the first layer with it.
    void GotoState(int32_t layer, uint32_t stateID, float normalizedTime, float transitionDuration,
                   float transitionTime);
    // which: 0 current, 1 next (only in a transition), 2 exit.
    bool GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const;
    // The current, next or exit state of the layer whose full path is fullPathID.
    bool GetStateInfoForLayerAndHash(int32_t layer, uint32_t fullPathID, AnimatorStateInfo& info) const;
    bool ValidateLayerIndex(int32_t layer) const;
    // The name ID of the bytes.
    static int32_t StringToHash(const char* text, size_t length);

    // Frame update steps of the manager's state pass.
    void PrepareFrame(float deltaTime);
    // The evaluation job's body: the state machines when asked, the layers, the root motion.
    void EvaluateFrame(bool withStateMachines);
    // The state machines on the calling (main) thread, with the behaviour messages' sender.
    void EvaluateStateMachinesHere();
    void FireAnimationEvents();
    // The behaviour messages of the current and next states whose flags meet the mask (1 enter,
    // 2 exit, 4 update, 8 move, 16 IK); whether a behaviour received one.
    bool SendBehaviourMessages(uint32_t mask);
    void ApplyRootMotion();
    // The write job's body: the bound transforms' locals, announced later by WriteValuesHere.
    void WriteTransformsJob();
    // The write job without transform hierarchy: the skeleton's global pose.
    void WriteFlattenedPose();
    // Humanoid write pass, on the workers: the output pose onto the human skeleton (with the feet
    // pass), then the avatar job: IK and the human skeleton into the avatar's pose when asked.
    void HumanPoseJob();
    void AvatarJob();
    // Main thread: "OnAnimatorIK" (layer) to the scripts and the IK behaviour messages, both inside
    // the destruction guard.
    void SendIKMessages(int32_t layer);
    // The bound controller's layer count, and whether a layer asks for an IK round.
    uint32_t GetLayerCount() const;
    bool LayerHasIKPass(uint32_t layer) const;
    // Without transform hierarchy: the global pose of this frame's write, computed now when the
    // write did not run (main thread); null without an avatar skeleton pose.
    const mecanim::SkeletonPose* GetGlobalSkeletonPose();
    // The global pose only when this frame's write made it (any thread after the write).
    const mecanim::SkeletonPose* GetReadyGlobalSkeletonPose() const;
    // The bound values over the default pose, rooted at the avatar's frame, made global into
    // `pose` (sized as the avatar skeleton); false when the animator cannot make one.
    bool ComputeFlattenedGlobalPose(mecanim::SkeletonPose& pose) const;
    // Main thread, after the write job: the bound floats and objects, then the transform changes.
    void WriteValuesHere();
    const mecanim::ControllerClipSet* GetClipSet() const;
    const dynamic_array<AnimationClip*>& GetAnimationClips() const { return m_AnimationClips; }

    // Joins or leaves the manager as enable state, activity and the controller reference say.
    void UpdateManagerMembership();
    void InitializeVisibilityCulling();
    void SetVisible(bool visible);

    void SetController(PPtr<RuntimeAnimatorController> controller);
    void SetAvatar(PPtr<Avatar> avatar);
    void SetCullingMode(int32_t mode);

    int32_t GetUpdateListIndex() const { return m_UpdateListIndex; }
    int32_t GetFixedUpdateListIndex() const { return m_FixedUpdateListIndex; }
    bool IsVisible() const { return m_Visible; }
    bool IsMultiThreadedStateMachine() const { return m_MultiThreadedStateMachine; }
    const dynamic_array<Renderer*>& GetRenderers() const { return m_Renderers; }
    const AnimatorBindings& GetBindings() const { return m_Bindings; }
    JobFence& GetEvaluationFence() { return m_EvaluationFence; }
    const UserListNode& GetAvatarUserNode() const { return m_AvatarUserNode; }
    const UserListNode& GetControllerUserNode() const { return m_ControllerUserNode; }
    mecanim::memory::ChainedAllocator& GetSamplingAllocator() { return m_SamplingAllocator; }

    // Serialized.
    int32_t m_CullingMode = kCullNever;
    int32_t m_UpdateMode = kUpdateNormal;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_HasTransformHierarchy = true;

    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Speed = 1.0f; // negative plays backwards

private:
    friend class AnimatorManager;
    static void OnRendererEvent(void* userData, Object* renderer, int eventCode);
    void ClearRenderers();
    bool AnyRendererVisible() const;
    void DestroyBehaviourClones();
    void CloneBehaviours(RuntimeAnimatorController& controller);
    void BindAvatar(AnimatorBindings& bindings, mecanim::memory::Allocator& allocator);
    void BindController(RuntimeAnimatorController& controller);
    void ResolveAnimationClips();
    void BindScene();
    void ApplyBuiltinRootMotion();

    int32_t m_UpdateListIndex = -1;
    int32_t m_FixedUpdateListIndex = -1;
    bool m_Visible = false;
    mecanim::memory::MecanimAllocator m_Allocator;
    AnimatorBindings m_Bindings;
    JobFence m_EvaluationFence;
    mecanim::memory::ChainedAllocator m_SamplingAllocator;
    AnimatorBindings m_SamplingBindings;
    dynamic_array<Renderer*> m_Renderers;
    dynamic_array<int32_t> m_StateMachineBehaviours;
    bool m_MultiThreadedStateMachine = true;
    UserListNode m_AvatarUserNode;
    UserListNode m_ControllerUserNode;
    dynamic_array<AnimationClip*> m_AnimationClips;
};
