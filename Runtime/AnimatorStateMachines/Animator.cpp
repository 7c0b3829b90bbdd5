/*
 * Binds an avatar and a controller to a game object, evaluates them and writes the result to
 * transforms, component fields and root motion. Rebind fills m_Bindings: the avatar side first,
 * then the scene's curve bindings, whose value layout sizes the controller's memories. The frame
 * steps share that state: PrepareFrame sets the input, EvaluateFrame computes values and advances
 * the stored root transform, and others fire events, apply root motion and write poses.
 * ClearBindings frees it all and can be set off by script callbacks in the middle of a frame, so
 * steps that call out check the bindings again afterwards.
 */
#include "Runtime/AnimatorStateMachines/Animator.h"

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimationData/RuntimeAnimatorController.h"
#include "Runtime/AnimatorStateMachines/AnimatorCurveBindings.h"
#include "Runtime/AnimatorStateMachines/AnimatorManager.h"
#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"
#include "Runtime/AnimatorStateMachines/Core/AvatarPasses.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerEvaluation.h"
#include "Runtime/AnimatorStateMachines/Core/MotionOutputOps.h"
#include "Runtime/AnimatorStateMachines/Core/StateMachineEvaluation.h"
#include "Runtime/AnimatorStateMachines/HierarchyPaths.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"
#include "Runtime/AnimatorStateMachines/StateMachineBehaviourMessages.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ObjectModel/CloneObject.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RootMotionData.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Animator)

namespace
{
// Data of version 2 or lower takes the m_AnimatePhysics path in Transfer.
constexpr int kAnimatorSerializeVersion = 3;
constexpr int kAnimatorRendererClassID = 25;
constexpr TransferMetaFlags kAnimatorHideInEditorFlag = TransferMetaFlags(0x800000);

// The lambda runs during static initialisation for its side effects; the bool only gives it
// something to initialise.
const bool s_AnimatorProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{Animator::kClassID, &Animator::RegisterClass,
                                                     &Animator::InitializeClass, nullptr, &Animator::CleanupClass});
    // Before the classes whose custom bindings register with it initialise.
    RegisterStaticInitCleanup(&mecanim::animation::CurveBindingRegistryInit,
                              &mecanim::animation::CurveBindingRegistryCleanup, 0);
    return true;
}();

// The message's integer is the mask of kChange bits that OnTransformChanged tests.
void HandleAnimatorTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnTransformChanged(int(data.data));
}

// Serves the controller, motion and avatar messages alike. The bindings hold pointers to constants
// of those assets, so they are dropped whole and built again by the next Rebind.
void HandleAnimatorModified(Object* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

// A renderer added after the first scan has to be watched as well. The whole hierarchy is scanned
// again instead of adding the one component.
void HandleAnimatorDidAddComponent(Object* receiver, int, MessageData& data)
{
    auto* component = reinterpret_cast<Object*>(data.data);
    if (component != nullptr && component->IsDerivedFromClassID(kAnimatorRendererClassID))
        static_cast<Animator*>(receiver)->InitializeVisibilityCulling();
}

// Resolves an instance ID, loading the object if needed. ID 0, an object that cannot be found and
// an object of another class all give null, so callers have one result to test.
template <class T> T* LoadAnimatorReference(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* o = PPtrDereferenceOrLoad(instanceID);
    return o != nullptr && o->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(o) : nullptr;
}

bool IsAnimatorGameObjectActive(const Animator& animator)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

constexpr int kCloneHideFlags = 61;
// This bit and the next are tested against GetSupportedMessages before the move and IK messages
// are sent, so an object with no receiver skips the call.
constexpr int kAnimatorMoveMessageBit = 0x40;
constexpr int kAnimatorIKMessageBit = 0x80;

// A behaviour each animator gets its own copy of: a script behaviour whose class is not marked
// as shared between animators.
bool IsPerAnimatorBehaviour(Object* object)
{
    if (object == nullptr || !object->IsDerivedFromClassID(MonoBehaviour::kClassID))
        return false;
    // Without a script cache or class the sharing mark cannot be read. Such a behaviour counts as
    // shared: it is neither cloned nor destroyed by the animator.
    const MonoScriptCache* cache = static_cast<MonoBehaviour*>(object)->GetScriptCache();
    return cache != nullptr && cache->klass != nullptr && !cache->sharedBetweenAnimators;
}

// Takes the world position, rotation and lossy scale in the layout of AvatarMemory::m_AvatarX, the
// root transform that evaluation works from.
mecanim::xform AvatarXOf(const Transform& transform)
{
    mecanim::xform x;
    const Vector3f t = transform.GetPosition();
    const Quaternionf q = transform.GetRotation();
    const Vector3f s = transform.GetLossyScale();
    x.t = {t.x, t.y, t.z, 0.0f};
    x.q = {q.x, q.y, q.z, q.w};
    x.s = {s.x, s.y, s.z, 1.0f};
    return x;
}

Quaternionf NormalizedRotation(const mecanim::float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The comparison is negated so that a NaN length takes the identity path along with a zero
    // length. As an ordinary case, (0, 0, 0, 2) becomes (0, 0, 0, 1).
    if (!(length > 0.0f))
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Null before the avatar is bound and also while only the avatar side is bound. IsInitialized
// tests the same two conditions, so callers that passed it use the result directly.
mecanim::animation::ControllerMemory* ControllerMemoryOf(const AnimatorBindings& bindings)
{
    return bindings.m_AvatarMemory != nullptr ? bindings.m_AvatarMemory->m_ControllerMemory.Get() : nullptr;
}

// Restores the flag however the scope ends.
class AnimatorDestroyGuard
{
public:
    // The earlier setting is saved, not assumed to be false, so guards can nest: an inner guard
    // puts back true and the outer one puts back what was there before.
    AnimatorDestroyGuard() : m_Previous(IsDestroyImmediateDisallowed()) { SetDisallowDestroyImmediate(true); }
    ~AnimatorDestroyGuard() { SetDisallowDestroyImmediate(m_Previous); }
    AnimatorDestroyGuard(const AnimatorDestroyGuard&) = delete;
    AnimatorDestroyGuard& operator=(const AnimatorDestroyGuard&) = delete;

private:
    bool m_Previous;
};
} // namespace

// Nothing is bound yet; that waits for Rebind. Live bindings are built in m_Allocator and freed
// piece by piece, while sampling has its own allocator that is emptied in one call.
Animator::Animator(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Allocator(kMemAnimation), m_SamplingAllocator(kSamplingBlockSize),
      m_Renderers(kMemDynamicArray), m_StateMachineBehaviours(kMemDynamicArray), m_AvatarUserNode(this),
      m_ControllerUserNode(this), m_AnimationClips(kMemDynamicArray)
{
}

Animator::~Animator()
{
    // PrepareForDestroy ran on the main thread; only our own memory is left.
    m_SamplingBindings = AnimatorBindings();
    // The sampling bindings pointed into these blocks, which is why they are emptied before the
    // memory goes.
    m_SamplingAllocator.ReleaseAll();
}

// One body serves the different transfer kinds. The order of the calls is the serialized order,
// and Align follows the runs of small fields, so a moved or inserted line changes the data layout.
template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAnimatorSerializeVersion);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    // Remapping deals only with references to other objects, so for it the transfer ends after the
    // two PPtr fields.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_CullingMode, "m_CullingMode");
        transfer.Transfer(m_UpdateMode, "m_UpdateMode");
        transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorHideInEditorFlag);
        transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorHideInEditorFlag);
        transfer.Align();
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (transfer.IsVersionAtMost(2))
            {
                // Version 2 stored a physics switch where the update mode is now.
                bool animatePhysics = false;
                transfer.Transfer(animatePhysics, "m_AnimatePhysics");
                // Overwrites whatever the m_UpdateMode transfer above left: true becomes
                // kUpdateAnimatePhysics, false becomes kUpdateNormal.
                m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
            }
        transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorHideInEditorFlag);
        transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
        transfer.Align();
    }
}
ORVEX_IMPLEMENT_TRANSFER(Animator)

void Animator::InitializeClass()
{
    // The mask arrives as an integer; the three modification messages below need no parameter
    // because their handler clears everything in any case.
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleAnimatorTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &HandleAnimatorModified, 0);
    RegisterMessageHandler(kClassID, kDidModifyMotion, &HandleAnimatorModified, 0);
    RegisterMessageHandler(kClassID, kDidModifyAvatar, &HandleAnimatorModified, 0);
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleAnimatorDidAddComponent,
                           kDidAddComponent.parameterClassId);
    CreateAnimatorManager();
    mecanim::animation::CurveBindingRegistryInit();
    // Data stored under the first name is read into the field of the second name, so an older
    // m_HumanLayerArray fills m_LayerArray.
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
    // The checksum table is complete before the first name ID (it is built with the process).
    mecanim::InitMecanimNameIDs();
    mecanim::InitMuscleCurveNames();
    mecanim::InitHumanNames();
}

void Animator::CleanupClass()
{
    DestroyAnimatorManager();
    mecanim::ReleaseHumanNames();
}

void Animator::Reset()
{
    Behaviour::Reset();
    m_CullingMode = kCullNever;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateNormal;
    // True means the pose goes to real child transforms. False keeps it in the skeleton, where
    // GetGlobalSkeletonPose hands it out.
    m_HasTransformHierarchy = true;
}

void Animator::AfterLoad(int mode)
{
    Behaviour::AfterLoad(mode);
    // The two frame-driven modes share m_UpdateListIndex and the physics mode uses
    // m_FixedUpdateListIndex; -1 means not listed. An animator in the frame list whose loaded mode
    // is physics is taken out here, and UpdateManagerMembership at the end can add it again under
    // the new mode.
    const bool frameList = m_UpdateMode == kUpdateNormal || m_UpdateMode == kUpdateUnscaledDelta;
    const bool inMatchingList = (frameList && m_UpdateListIndex != -1) ||
                                (m_UpdateMode == kUpdateAnimatePhysics && m_FixedUpdateListIndex != -1);
    if (!inMatchingList)
        RemoveFromManager();
    Rebind();
    InitializeVisibilityCulling();
    UpdateManagerMembership();
}

// An inactive animator keeps no memories, behaviour clones or renderer callbacks. State machine
// progress is lost with them, and a later Rebind starts from fresh memories.
void Animator::Deactivate(int mode)
{
    Behaviour::Deactivate(mode);
    ClearBindings();
    ClearRenderers();
}

void Animator::PrepareForDestroy()
{
    // The lists and the renderers' callbacks belong to the main thread, where this runs.
    RemoveFromManager();
    ClearBindings();
    ClearRenderers();
    m_AvatarUserNode.Clear();
    m_ControllerUserNode.Clear();
    Behaviour::PrepareForDestroy();
}

void Animator::AddToManager()
{
    // Without a manager, joining and leaving the lists do nothing.
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
}

void Animator::OnTransformChanged(int mask)
{
    // A move made by anyone else (a script's teleport or lane change) is where root motion goes on
    // from, and where a flattened hierarchy's root pose sits; without the memory there is no copy.
    if (m_Bindings.m_AvatarMemory == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const Transform* transform = GetGameObjectPtr()->QueryTransform();
    if (transform == nullptr)
        return;
    // Only the parts named in the mask are copied. A change of position alone leaves the stored
    // rotation, which root motion may have turned, as it is.
    mecanim::xform& x = m_Bindings.m_AvatarMemory->m_AvatarX;
    if ((mask & kChangePosition) != 0)
    {
        const Vector3f t = transform->GetPosition();
        x.t = {t.x, t.y, t.z, 0.0f};
    }
    if ((mask & kChangeRotation) != 0)
    {
        const Quaternionf q = transform->GetRotation();
        x.q = {q.x, q.y, q.z, q.w};
    }
    if ((mask & kChangeScale) != 0)
    {
        const Vector3f s = transform->GetLossyScale();
        x.s = {s.x, s.y, s.z, 1.0f};
    }
}

// An animator with an avatar but no usable controller has an avatar memory and still counts as
// uninitialised. BindController sets the controller memory, so a true result means that Rebind got
// past its checks of the controller and the binding set.
bool Animator::IsInitialized() const
{
    return m_Bindings.m_AvatarMemory != nullptr && !m_Bindings.m_AvatarMemory->m_ControllerMemory.IsNull();
}

// May be dereferenced once IsInitialized is true, because Rebind gives up before BindController
// when the binding set has no clip set.
const mecanim::ControllerClipSet* Animator::GetClipSet() const
{
    return m_Bindings.m_BindingSet != nullptr ? m_Bindings.m_BindingSet->m_ClipSet : nullptr;
}

const mecanim::StateMachineBehaviourVectorDescription* Animator::GetStateMachineBehaviourVectorDescription()
{
    RuntimeAnimatorController* controller = GetControllerObject();
    return controller != nullptr ? controller->GetStateMachineBehaviourVectorDescription() : nullptr;
}

Avatar* Animator::GetAvatarObject() const
{
    return LoadAnimatorReference<Avatar>(m_Avatar.GetInstanceID());
}

RuntimeAnimatorController* Animator::GetControllerObject() const
{
    return LoadAnimatorReference<RuntimeAnimatorController>(m_Controller.GetInstanceID());
}

bool Animator::IsHumanAvatar() const
{
    Avatar* avatar = GetAvatarObject();
    return avatar != nullptr && avatar->IsHuman();
}

// Finds the transform at which the avatar's skeleton starts, matching by skeleton when the bones
// exist as transforms and by name when the hierarchy is flattened. The animator's own transform is
// the answer when there is no avatar or no match.
Transform* Animator::GetAvatarRoot() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    Avatar* avatarObject = GetAvatarObject();
    const mecanim::AvatarConstant* avatar = avatarObject != nullptr ? avatarObject->GetConstant() : nullptr;
    if (own == nullptr || avatar == nullptr)
        return own;
    using namespace mecanim::animation;
    Transform* found = FindAvatarRoot(avatar->m_AvatarSkeleton.Get(), avatar->m_SkeletonNameIDArray.data(),
                                      avatar->m_SkeletonNameIDArray.size(), *own,
                                      m_HasTransformHierarchy ? kBindBySkeleton : kBindByName);
    return found != nullptr ? found : own;
}

// On an inactive object this changes nothing. With no controller, or one whose binding set is
// incomplete, only the avatar side is built and IsInitialized stays false. Otherwise the full
// bindings are made.
void Animator::Rebind()
{
    if (!IsAnimatorGameObjectActive(*this))
        return;
    // Everything below overwrites the pointers in m_Bindings, so what they own must be freed
    // first.
    ClearBindings();
    BindAvatar(m_Bindings, m_Allocator);

    RuntimeAnimatorController* controller = GetControllerObject();
    if (controller == nullptr)
        return;
    // Puts this animator on the controller's user list; ClearBindings takes it off again.
    m_ControllerUserNode.SetTarget(controller->GetUserList());
    m_Bindings.m_ControllerConstant = controller->GetControllerConstant();
    // Without a binding set the animator stays uninitialised and every pass asks again.
    mecanim::ControllerBindingSet* set = controller->GetControllerBindingSet();
    if (set == nullptr || set->m_ClipSet == nullptr || m_Bindings.m_ControllerConstant == nullptr)
        return;
    m_Bindings.m_BindingSet = set;
    BindController(*controller);
}

// Takes the bindings and allocator as parameters because live evaluation and clip sampling both
// use it, each with its own pair. The caller must have checked that there is a game object.
void Animator::BindAvatar(AnimatorBindings& bindings, mecanim::memory::Allocator& allocator)
{
    using namespace mecanim::animation;
    if (Avatar* avatar = GetAvatarObject())
    {
        bindings.m_AvatarConstant = avatar->GetConstant();
        m_AvatarUserNode.SetTarget(avatar->GetUserList());
    }
    // No avatar, or an avatar without a constant, gets a default constant from the same allocator,
    // marked as owned so that ClearBindings frees it. A constant that comes from the avatar stays
    // the avatar's.
    if (bindings.m_AvatarConstant == nullptr)
    {
        bindings.m_AvatarConstant = CreateDefaultAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1,
                                                                mecanim::xform(), allocator);
        bindings.m_OwnsAvatarConstant = true;
    }
    const mecanim::AvatarConstant* avatar = bindings.m_AvatarConstant;
    bindings.m_AvatarMemory = CreateAvatarMemory(avatar, allocator);
    bindings.m_AvatarInput = CreateAvatarInput(avatar, allocator);
    bindings.m_AvatarWorkspace = CreateAvatarWorkspace(avatar, allocator);
    bindings.m_AvatarOutput = CreateAvatarOutput(avatar, m_HasTransformHierarchy, allocator);
    // The avatar's transform bindings join here with the scene binding.
    if (const Transform* transform = GetGameObjectPtr()->QueryTransform())
        bindings.m_AvatarMemory->m_AvatarX = AvatarXOf(*transform);
}

// Relies on Rebind for the binding set, its clip set and the controller constant, and on
// BindAvatar for the avatar's memory, input, workspace and output. None of them is tested again
// here.
void Animator::BindController(RuntimeAnimatorController& controller)
{
    using namespace mecanim::animation;
    const mecanim::ControllerConstant& constant = *m_Bindings.m_ControllerConstant;
    const mecanim::ControllerClipSet& clipSet = *m_Bindings.m_BindingSet->m_ClipSet;
    const mecanim::AvatarConstant* avatar = m_Bindings.m_AvatarConstant;
    // The scene binding first: its value constant, without the constant curves the scene already
    // shows, sizes everything the evaluation writes.
    BindScene();
    const AnimatorCurveBindings* curves = m_Bindings.m_CurveBindings;
    // BindScene leaves the curve bindings null when there is no root transform. The clip set's own
    // layout is then used, and the default values are allocated here.
    const bool ownConstant = curves != nullptr && curves->m_Values.m_ValueConstant != nullptr;
    const mecanim::ValueArrayConstant* values = ownConstant ? curves->m_Values.m_ValueConstant
                                                            : clipSet.m_BindingValueConstant;
    // One source is enough: a human, a root motion bone or clips with motion curves. Without a
    // source no motion output is allocated, and EvaluateFrame returns before its root motion part.
    const bool rootMotion = !avatar->m_Human.IsNull() || avatar->m_RootMotionBoneIndex != -1 ||
                            clipSet.m_HasMotionCurves != 0;

    ControllerMemory* memory =
        CreateControllerMemory(constant, avatar, clipSet, values, rootMotion, m_Allocator);
    // IsInitialized is true from this line on, although the workspace and outputs are still to
    // come. Nothing that relies on it may run before they are built.
    m_Bindings.m_AvatarMemory->m_ControllerMemory.Set(memory);
    // Constant curves are sampled unless the scene shows every one of them.
    m_Bindings.m_ClipMemorySet =
        CreateClipMemorySet(clipSet, curves != nullptr && curves->m_AllConstantsSkipped, m_Allocator);
    m_Bindings.m_AvatarWorkspace->m_ControllerWorkspace =
        CreateControllerWorkspace(constant, avatar, clipSet, values, rootMotion, m_Allocator);
    if (rootMotion)
        m_Bindings.m_AvatarOutput->m_MotionOutput = CreateMotionOutput(m_Allocator);
    m_Bindings.m_AvatarOutput->m_ValuesOutput = mecanim::CreateValueArray(values, m_Allocator);
    // Values borrowed from the curve bindings are not marked as owned, so ClearBindings does not
    // free them separately. The array made in the other branch is marked.
    if (ownConstant)
        m_Bindings.m_DefaultValues = curves->m_Values.m_DefaultValues;
    else
    {
        m_Bindings.m_DefaultValues = mecanim::CreateValueArray(values, m_Allocator);
        m_Bindings.m_OwnsDefaultValues = true;
    }
    // The scene's values stand where no clip drives them.
    if (curves != nullptr)
        ReadDefaultValues(*curves, *m_Bindings.m_BindingSet, m_Bindings.m_ControllerConstant,
                          *m_Bindings.m_DefaultValues, avatar);
    // The output starts from the defaults, and each layer's blending values are then seeded from
    // the output. A first blend therefore starts at the scene's values and not at whatever a new
    // array holds.
    mecanim::ValueArrayCopy(m_Bindings.m_DefaultValues, m_Bindings.m_AvatarOutput->m_ValuesOutput);
    const uint32_t layers = constant.m_LayerArray.size();
    // One request slot per layer; GotoState indexes this array by layer number.
    if (layers != 0)
        m_Bindings.m_AvatarInput->m_GotoStateInfo = m_Allocator.Construct<GotoStateInfo>(layers);
    for (uint32_t l = 0; l < layers; ++l)
        mecanim::ValueArrayCopy(m_Bindings.m_AvatarOutput->m_ValuesOutput,
                                memory->m_BlendingStateArray.Get()[l].m_DynamicValuesBlending.Get());

    CloneBehaviours(controller);
    m_MultiThreadedStateMachine = controller.IsMultiThreadedStateMachine();
    ResolveAnimationClips();
}

// Builds the two links to live objects: curve bindings for values and transform bindings for
// bones. With a hierarchy the avatar's bones are bound; without one, only the exposed transforms.
// Both stay null when there is no root, and their users test for that.
void Animator::BindScene()
{
    using namespace mecanim::animation;
    Transform* root = GetAvatarRoot();
    if (root == nullptr)
        return;
    const mecanim::ControllerBindingSet& set = *m_Bindings.m_BindingSet;
    m_Bindings.m_CurveBindings =
        m_HasTransformHierarchy
            ? CreateAnimatorCurveBindings(set, *root, m_Bindings.m_AvatarConstant,
                                          m_AllowConstantClipSamplingOptimization, m_Allocator,
                                          m_Bindings.m_ControllerConstant)
            : CreateAnimatorCurveBindingsOptimized(set, *root, m_Bindings.m_AvatarConstant, m_Allocator,
                                                   m_Bindings.m_ControllerConstant,
                                                   m_AllowConstantClipSamplingOptimization);
    m_Bindings.m_TransformBindings =
        m_HasTransformHierarchy ? CreateAvatarTransformBindings(*root, m_Bindings.m_AvatarConstant, m_Allocator)
                                : CreateExposedTransformBindings(*root, m_Bindings.m_AvatarConstant, m_Allocator);
}

void Animator::WriteTransformsJob()
{
    using namespace mecanim::animation;
    if (!IsInitialized() || m_Bindings.m_AvatarWorkspace->m_ControllerWorkspace == nullptr)
        return;
    ControllerWorkspace& workspace = *m_Bindings.m_AvatarWorkspace->m_ControllerWorkspace;
    if (!workspace.m_WriteSkeletonPose)
        return;
    // The flag is a request that is used up here, so a second call without a new request writes
    // nothing.
    workspace.m_WriteSkeletonPose = false;
    // A flattened animator has no bones to write. The global pose is computed here, and
    // WriteValuesHere copies it to the exposed transforms later.
    if (!m_HasTransformHierarchy)
    {
        WriteFlattenedPose();
        return;
    }
    if (m_Bindings.m_CurveBindings == nullptr)
        return;
    // A humanoid's skeleton pose reaches its bones before the curves' values.
    if (m_Bindings.m_TransformBindings != nullptr && HasHumanSkeleton(m_Bindings.m_AvatarConstant) &&
        m_Bindings.m_AvatarOutput->m_SkeletonPoseOutput != nullptr)
        WriteSkeletonPoseToTransforms(*m_Bindings.m_TransformBindings, *m_Bindings.m_AvatarOutput->m_SkeletonPoseOutput);
    GameObject* gameObject = GetGameObjectPtr();
    WriteTransformValues(*m_Bindings.m_CurveBindings, *m_Bindings.m_AvatarOutput->m_ValuesOutput,
                         gameObject != nullptr ? gameObject->QueryTransform() : nullptr);
}

// Without hierarchy the pose stays in the skeleton: the bound values over the default pose, the
// avatar's frame at the root (generic avatars), then the global pose the skinned meshes read.
bool Animator::ComputeFlattenedGlobalPose(mecanim::SkeletonPose& pose) const
{
    using namespace mecanim::animation;
    const mecanim::AvatarConstant* avatar = m_Bindings.m_AvatarConstant;
    const AvatarMemory* memory = m_Bindings.m_AvatarMemory;
    const AvatarOutput* output = m_Bindings.m_AvatarOutput;
    const AnimatorCurveBindings* bindings = m_Bindings.m_CurveBindings;
    // Each refusal comes before the first write, so the caller's pose is left untouched or filled
    // completely.
    if (m_HasTransformHierarchy || avatar == nullptr || memory == nullptr || memory->m_ControllerMemory.IsNull() ||
        output == nullptr || output->m_ValuesOutput == nullptr || bindings == nullptr || bindings->m_SkeletonValueIndex == nullptr ||
        avatar->m_AvatarSkeleton.IsNull() || avatar->m_AvatarSkeletonPose.IsNull())
        return false;
    const bool humanoid = HasHumanSkeleton(avatar);
    const mecanim::Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    // The value index array is read per skeleton node and the pose is written per node, so sizes
    // that disagree would run past an array. An empty pose is refused because node 0 is written
    // below.
    if (skeleton.m_Node.size() != bindings->m_SkeletonNodeCount || pose.m_X.size() != skeleton.m_Node.size() ||
        pose.m_X.size() == 0)
        return false;
    // A humanoid's human nodes come from the avatar pass (already in `pose` when it is the output
    // pose); the rest from the bound values.
    const int32_t* exclusion = nullptr;
    if (humanoid)
    {
        if (avatar->m_HumanSkeletonReverseIndexArray.size() != skeleton.m_Node.size())
            return false;
        exclusion = avatar->m_HumanSkeletonReverseIndexArray.data();
    }
    WriteDefaultTransforms(skeleton, *avatar->m_AvatarSkeletonPose, *output->m_ValuesOutput,
                           bindings->m_SkeletonValueIndex, pose, exclusion, 0);
    if (!humanoid)
        pose.m_X[0] = memory->m_AvatarX;
    // Works in place: local transforms go in and global ones come out in the same buffer. The
    // ready flag in the avatar memory keeps GetGlobalSkeletonPose from running this again on a
    // pose that is already global.
    mecanim::SkeletonPoseComputeGlobal(skeleton, pose, pose);
    return true;
}

void Animator::WriteFlattenedPose()
{
    mecanim::animation::AvatarOutput* output = m_Bindings.m_AvatarOutput;
    if (output == nullptr || output->m_SkeletonPoseOutput == nullptr)
        return;
    if (ComputeFlattenedGlobalPose(*output->m_SkeletonPoseOutput))
        m_Bindings.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

// Computes the pose on first demand and then returns the same buffer until the ready flag is
// lowered, as SetVisible does. The avatar memory needs no test of its own here, since BindAvatar
// creates it before the output.
const mecanim::SkeletonPose* Animator::GetGlobalSkeletonPose()
{
    mecanim::animation::AvatarOutput* output = m_Bindings.m_AvatarOutput;
    if (m_HasTransformHierarchy || output == nullptr || output->m_SkeletonPoseOutput == nullptr)
        return nullptr;
    if (!m_Bindings.m_AvatarMemory->m_SkeletonPoseOutputReady)
        WriteFlattenedPose();
    return m_Bindings.m_AvatarMemory->m_SkeletonPoseOutputReady ? output->m_SkeletonPoseOutput : nullptr;
}

// Unlike GetGlobalSkeletonPose this never computes: a pose that is not ready gives null, and the
// bindings are only read.
const mecanim::SkeletonPose* Animator::GetReadyGlobalSkeletonPose() const
{
    const mecanim::animation::AvatarOutput* output = m_Bindings.m_AvatarOutput;
    if (m_HasTransformHierarchy || output == nullptr || output->m_SkeletonPoseOutput == nullptr ||
        m_Bindings.m_AvatarMemory == nullptr || !m_Bindings.m_AvatarMemory->m_SkeletonPoseOutputReady)
        return nullptr;
    return output->m_SkeletonPoseOutput;
}

// The human pose buffers are the condition: an avatar bound without them leaves here, as does an
// uninitialised animator.
void Animator::HumanPoseJob()
{
    using namespace mecanim::animation;
    if (!IsInitialized() || m_Bindings.m_AvatarOutput == nullptr || m_Bindings.m_AvatarWorkspace == nullptr ||
        m_Bindings.m_AvatarInput == nullptr || m_Bindings.m_AvatarOutput->m_HumanPoseOutput0 == nullptr ||
        m_Bindings.m_AvatarWorkspace->m_HumanSkeletonPose0 == nullptr)
        return;
    HumanPosePass(m_Bindings.m_AvatarConstant, *m_Bindings.m_AvatarInput, *m_Bindings.m_AvatarOutput,
                  *m_Bindings.m_AvatarMemory, *m_Bindings.m_AvatarWorkspace, m_Bindings.m_ControllerConstant);
}

void Animator::AvatarJob()
{
    using namespace mecanim::animation;
    if (!IsInitialized() || m_Bindings.m_AvatarWorkspace == nullptr ||
        m_Bindings.m_AvatarWorkspace->m_ControllerWorkspace == nullptr || m_Bindings.m_AvatarOutput == nullptr ||
        m_Bindings.m_AvatarOutput->m_HumanPoseOutput1 == nullptr ||
        m_Bindings.m_AvatarWorkspace->m_HumanSkeletonPose0 == nullptr)
        return;
    ControllerWorkspace& workspace = *m_Bindings.m_AvatarWorkspace->m_ControllerWorkspace;
    if (!workspace.m_RunIKPass)
        return;
    // IK corrects the human pose before the next pass carries it over to the avatar's skeleton. In
    // the other order the bones would be written without the correction.
    HumanIKPass(m_Bindings.m_AvatarConstant, *m_Bindings.m_AvatarOutput, *m_Bindings.m_AvatarMemory,
                *m_Bindings.m_AvatarWorkspace, true, workspace.m_BasePass);
    HumanToAvatarSkeletonPass(m_Bindings.m_AvatarConstant, *m_Bindings.m_AvatarOutput, *m_Bindings.m_AvatarMemory,
                              *m_Bindings.m_AvatarWorkspace);
}

void Animator::SendIKMessages(int32_t layer)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Unlike the move message, this one is guarded too: the IK and write jobs that follow walk
    // the object's hierarchy, so an immediate destruction is refused (Destroy stays deferred).
    AnimatorDestroyGuard guard;
    // Only this message carries the layer. The behaviour messages that follow go through the
    // layers by themselves.
    if ((gameObject->GetSupportedMessages() & kAnimatorIKMessageBit) != 0)
    {
        MessageData message;
        message.type = kMessageParameterInt;
        message.data = layer;
        gameObject->SendMessage(kAnimatorIK, message);
    }
    // Asked again because a receiver of the message may have cleared the bindings.
    if (IsInitialized())
        SendBehaviourMessages(kBehaviourStateIK);
}

uint32_t Animator::GetLayerCount() const
{
    return IsInitialized() && m_Bindings.m_ControllerConstant != nullptr
               ? uint32_t(m_Bindings.m_ControllerConstant->m_LayerArray.size())
               : 0u;
}

bool Animator::LayerHasIKPass(uint32_t layer) const
{
    // The count is 0 while uninitialised, so this one range test also covers the pointers that the
    // next line follows.
    if (layer >= GetLayerCount())
        return false;
    const mecanim::LayerConstant* constant = m_Bindings.m_ControllerConstant->m_LayerArray[layer].Get();
    return constant != nullptr && constant->m_IKPass;
}

void Animator::WriteValuesHere()
{
    using namespace mecanim::animation;
    if (!IsInitialized() || !IsAnimatorGameObjectActive(*this) || m_Bindings.m_CurveBindings == nullptr)
        return;
    // A write can run code that destroys this animator. The ID kept on the stack lets the lookups
    // below compare pointers before a member is touched.
    const int32_t id = GetInstanceID();
    const mecanim::ValueArray& values = *m_Bindings.m_AvatarOutput->m_ValuesOutput;
    WriteFloatValues(*m_Bindings.m_CurveBindings, values);
    // A field's AfterLoad may have cleared or rebound this animator.
    if (FindObjectInMemory(id) != this || !IsInitialized() || m_Bindings.m_CurveBindings == nullptr)
        return;
    // The output is fetched from m_Bindings again, because a rebind during the float writes would
    // leave the reference taken above pointing at freed memory.
    WriteObjectValues(*m_Bindings.m_CurveBindings, *m_Bindings.m_AvatarOutput->m_ValuesOutput);
    if (FindObjectInMemory(id) != this || GetGameObjectPtr() == nullptr)
        return;
    // With a hierarchy, WriteTransformsJob has already written the bones and only the change
    // notice remains. Without one, the exposed transforms are filled here from the global pose.
    if (m_HasTransformHierarchy)
    {
        if (Transform* transform = GetGameObjectPtr()->QueryTransform())
            NotifyTransformChanged(*transform);
    }
    else if (m_Bindings.m_TransformBindings != nullptr && m_Bindings.m_AvatarConstant != nullptr)
    {
        if (const mecanim::SkeletonPose* pose = GetGlobalSkeletonPose())
            WriteExposedTransforms(*m_Bindings.m_TransformBindings, *pose);
    }
}

void Animator::ResolveAnimationClips()
{
    m_AnimationClips.clear();
    RuntimeAnimatorController* controller = GetControllerObject();
    if (controller == nullptr)
        return;
    // A clip that cannot be resolved is kept as a null entry, because FireAnimationEvents uses
    // m_ClipIndex as a position in this list. Skipping it would shift the clips behind it.
    for (const PPtr<AnimationClip>& clip : controller->GetAnimationClips())
        m_AnimationClips.push_back(LoadAnimatorReference<AnimationClip>(clip.GetInstanceID()));
}

void Animator::ClearBindings()
{
    using namespace mecanim::animation;
    m_AnimationClips.clear();
    // Listeners hear of the clearing while the bindings still exist. The fence then waits for
    // evaluation in flight, since nothing may be freed while a job reads it.
    Object::InvokeEventCallbacks(this, kBindingsClearedEvent);
    m_EvaluationFence.Sync();

    DestroyClipMemorySet(m_Bindings.m_ClipMemorySet, m_Allocator);
    DestroyAnimatorCurveBindings(m_Bindings.m_CurveBindings, m_Allocator);
    DestroyAvatarTransformBindings(m_Bindings.m_TransformBindings, m_Allocator);
    // The controller workspace is reached through the avatar workspace, so it has to be freed
    // before its holder. The controller memory and the avatar memory below follow the same rule.
    if (m_Bindings.m_AvatarWorkspace != nullptr)
        DestroyControllerWorkspace(m_Bindings.m_AvatarWorkspace->m_ControllerWorkspace, m_Allocator);
    DestroyAvatarOutput(m_Bindings.m_AvatarOutput, m_Allocator);
    if (m_Bindings.m_OwnsDefaultValues)
        mecanim::DestroyValueArray(m_Bindings.m_DefaultValues, m_Allocator);
    DestroyAvatarInput(m_Bindings.m_AvatarInput, m_Allocator);
    if (m_Bindings.m_AvatarMemory != nullptr)
    {
        DestroyControllerMemory(m_Bindings.m_AvatarMemory->m_ControllerMemory.Get(), m_Allocator);
        m_Allocator.Deallocate(m_Bindings.m_AvatarMemory);
    }
    DestroyAvatarWorkspace(m_Bindings.m_AvatarWorkspace, m_Allocator);
    // The cast is confined to the default constant that BindAvatar allocated; an avatar asset's
    // constant never gets here.
    if (m_Bindings.m_OwnsAvatarConstant)
        DestroyDefaultAvatarConstant(const_cast<mecanim::AvatarConstant*>(m_Bindings.m_AvatarConstant), m_Allocator);

    // Drops all pointers and ownership marks at once. IsInitialized turns false, and a further
    // call, as when deactivation is followed by destruction, finds only nulls.
    m_Bindings = AnimatorBindings();
    m_ControllerUserNode.Clear();
    m_AvatarUserNode.Clear();
    m_SamplingBindings = AnimatorBindings();
    m_SamplingAllocator.ReleaseAll();
    // Done after the bindings are empty, so code run by a clone's destruction meets an
    // uninitialised animator and not a half-freed one.
    DestroyBehaviourClones();
}

// The list starts as the controller's own IDs, and entries that need a copy are replaced in place.
// Positions therefore stay those of the controller's list, and shared behaviours keep their own
// ID.
void Animator::CloneBehaviours(RuntimeAnimatorController& controller)
{
    const dynamic_array<PPtr<MonoBehaviour>>* shared = controller.GetStateMachineBehaviours();
    m_StateMachineBehaviours.clear();
    if (shared == nullptr)
        return;
    for (const PPtr<MonoBehaviour>& behaviour : *shared)
        m_StateMachineBehaviours.push_back(behaviour.GetInstanceID());
    for (int32_t& entry : m_StateMachineBehaviours)
    {
        Object* object = PPtrDereferenceOrLoad(entry);
        if (!IsPerAnimatorBehaviour(object))
            continue;
        Object* clone = CloneObject(object);
        if (clone == nullptr || !clone->IsDerivedFromClassID(MonoBehaviour::kClassID))
        {
            // A failed copy is stored as 0 and not as the source's ID. DestroyBehaviourClones
            // destroys each entry of a per-animator class, so the source's ID would make it
            // destroy the controller's behaviour.
            entry = 0;
            continue;
        }
        clone->SetHideFlags(kCloneHideFlags);
        entry = clone->GetInstanceID();
    }
}

void Animator::DestroyBehaviourClones()
{
    for (int32_t entry : m_StateMachineBehaviours)
    {
        // Only looks in memory and loads nothing. A clone that is already gone gives null, which
        // IsPerAnimatorBehaviour turns down.
        Object* object = FindObjectInMemory(entry);
        if (IsPerAnimatorBehaviour(object))
            DestroyObjectChecked(object, false);
    }
    m_StateMachineBehaviours.clear();
}

// The state is read again after Rebind, which can end without a controller side, for instance on
// an inactive object.
bool Animator::EnsureInitialized()
{
    if (!IsInitialized())
        Rebind();
    return IsInitialized();
}

// Tests the avatar memory and not IsInitialized, so an animator with no controller does not rebind
// on each call. The result can still be null when the object is inactive.
const mecanim::AvatarConstant* Animator::GetAvatarConstant()
{
    if (m_Bindings.m_AvatarMemory == nullptr)
        Rebind();
    return m_Bindings.m_AvatarConstant;
}

bool Animator::SampleSingleClip(AnimationClip* clip, float)
{
    if (clip == nullptr || clip->IsLegacy() || GetControllerObject() == nullptr)
        return false;
    m_SamplingBindings = AnimatorBindings();
    m_SamplingAllocator.ReleaseAll();
    if (GetGameObjectPtr() == nullptr)
        return false;
    // The avatar side stays in the sampling set until the next clear.
    BindAvatar(m_SamplingBindings, m_SamplingAllocator);
    // No controller class of this system answers a single-clip constant, and sampling one comes
    // with the clip sampling: the caller samples the clip.
    (void)GetControllerObject()->BuildControllerForClip(clip, m_SamplingAllocator);
    return false;
}

// Compares the wanted state with the actual one and acts only on a difference, so repeated calls
// do no harm. Without a controller reference an animator has no place in the lists.
void Animator::UpdateManagerMembership()
{
    const bool wanted = HasControllerReference() && IsAddedToManager();
    const bool listed = m_UpdateListIndex != -1 || m_FixedUpdateListIndex != -1;
    if (wanted && !listed)
        AddToManager();
    else if (listed && !wanted)
        RemoveFromManager();
}

// Setting the same controller returns early and so keeps the running state. A new one only clears
// the bindings; they are rebuilt when EnsureInitialized is next called.
void Animator::SetController(PPtr<RuntimeAnimatorController> controller)
{
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    ClearBindings();
    UpdateManagerMembership();
}

// List membership does not depend on the avatar, so only the bindings are dropped.
void Animator::SetAvatar(PPtr<Avatar> avatar)
{
    if (avatar == m_Avatar)
        return;
    m_Avatar = avatar;
    ClearBindings();
}

// The scan is repeated because kCullNever needs no renderer callbacks while the other modes do. On
// an inactive object only the mode is stored, and AfterLoad scans later.
void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    InitializeVisibilityCulling();
}

void Animator::ClearRenderers()
{
    // Each callback was registered with this animator as its user data. One left behind would call
    // into the animator after its destruction.
    for (Renderer* renderer : m_Renderers)
        Object::RemoveEventCallback(renderer, &Animator::OnRendererEvent, this);
    m_Renderers.clear();
}

// An empty list gives false, so losing the last watched renderer hides the animator.
bool Animator::AnyRendererVisible() const
{
    return std::any_of(m_Renderers.begin(), m_Renderers.end(), [](const Renderer* r) { return r->IsVisible(); });
}

void Animator::InitializeVisibilityCulling()
{
    if (!IsAnimatorGameObjectActive(*this))
        return;
    // Starting over keeps a renderer from being listed and registered twice when the scan is
    // repeated.
    ClearRenderers();
    // Without culling no renderer is watched. The flag is set directly and not through SetVisible,
    // so no catch-up update is started.
    if (m_CullingMode == kCullNever)
    {
        m_Visible = true;
        return;
    }
    Transform* root = GetGameObjectPtr()->QueryTransform();
    if (root != nullptr)
    {
        // Depth first, a node before its children, children in order.
        dynamic_array<Transform*> pending(kMemDynamicArray);
        pending.push_back(root);
        while (!pending.empty())
        {
            Transform* transform = pending.back();
            pending.pop_back();
            if (GameObject* owner = transform->GetGameObjectPtr())
                if (Component* found = owner->QueryComponentByClassID(kAnimatorRendererClassID))
                {
                    auto* renderer = static_cast<Renderer*>(static_cast<Object*>(found));
                    m_Renderers.push_back(renderer);
                    Object::AddEventCallback(renderer, &Animator::OnRendererEvent, this);
                }
            // The stack returns the last push first, so children go on from last to first: with
            // three, 2, 1 and 0 are pushed and 0 is taken first. Testing before the decrement ends
            // the unsigned count at zero and also covers a node with no children.
            for (size_t i = transform->GetChildrenCount(); i-- > 0;)
                pending.push_back(&transform->GetChild(i));
        }
    }
    // With renderers, their notifications set the state.
    if (m_Renderers.empty())
        m_Visible = false;
}

void Animator::OnRendererEvent(void* userData, Object* renderer, int eventCode)
{
    auto* self = static_cast<Animator*>(userData);
    switch (eventCode)
    {
    case kBecameVisibleEvent:
        // One visible renderer is enough, so the others need not be asked.
        self->SetVisible(true);
        break;
    case kBecameInvisibleEvent:
        // The animator stays visible as long as another watched renderer is: with two of them,
        // hiding one changes nothing.
        self->SetVisible(self->AnyRendererVisible());
        break;
    case kWillDestroyEvent:
    {
        // Found by pointer, then overwritten by the last entry and popped. The order of the list
        // changes, which does not matter to AnyRendererVisible.
        auto found = std::find(self->m_Renderers.begin(), self->m_Renderers.end(), renderer);
        if (found != self->m_Renderers.end())
        {
            *found = self->m_Renderers.back();
            self->m_Renderers.pop_back();
        }
        self->SetVisible(self->AnyRendererVisible());
        break;
    }
    default:
        break;
    }
}

void Animator::SetVisible(bool visible)
{
    // Read before it is overwritten, because only a change from hidden to visible leads to the
    // update below. That update also needs a playing world, a time manager and a place in one of
    // the lists.
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    const TimeManager* time = GetTimeManagerPtr();
    if (wasVisible || !visible || !IsWorldPlaying() || time == nullptr ||
        (m_UpdateListIndex == -1 && m_FixedUpdateListIndex == -1))
        return;
    const float deltaTime = time->GetDeltaTime();
    // A zero delta leaves nothing to catch up. EnsureInitialized is asked last because it may
    // rebind, which is a large amount of work.
    if (deltaTime == 0.0f || !EnsureInitialized())
        return;
    mecanim::animation::AvatarMemory& memory = *m_Bindings.m_AvatarMemory;
    // Kept because the next line overwrites it and the update call still needs the earlier value.
    const bool firstEvalBefore = memory.m_FirstEval;
    memory.m_FirstEval = true;
    // Makes the next request for the global pose compute it again, instead of returning the one
    // from before the animator was hidden.
    memory.m_SkeletonPoseOutputReady = false;
    Animator* self = this;
    // Updates this one animator at once with the current delta, so a renderer coming into view
    // need not wait for the regular update.
    AnimatorManager::UpdateAnimators(&self, 1, deltaTime, m_CullingMode == kCullAll || firstEvalBefore, true, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Parameters, states and the state pass's main-thread steps.

int32_t Animator::SetFloat(uint32_t id, float value)
{
    // Each failure has its own code and leaves the stored value alone. The tests go from the
    // animator to the ID, to a driving curve and last to the type.
    if (!IsInitialized())
        return kParameterNotInitialized;
    const mecanim::ValueArrayConstant* values = m_Bindings.m_ControllerConstant->m_Values.Get();
    const uint32_t index = mecanim::FindValueIndex(values, id);
    if (index == mecanim::kValueIndexNone)
        return kParameterNotFound;
    const mecanim::ControllerClipSet* clipSet = GetClipSet();
    // An entry other than -1 means that a clip's curve supplies this parameter, so a value set
    // from outside is refused. The count is tested first because it bounds the array.
    if (index < clipSet->m_ParameterCount && clipSet->m_ParameterCurve[index] != -1)
        return kParameterDrivenByCurve;
    const mecanim::ValueConstant& constant = values->m_ValueArray[index];
    if (constant.m_Type != mecanim::kFloatType)
        return kParameterTypeMismatch;
    // Two indices are in play: index finds the entry among parameters of all types, while
    // constant.m_Index is the slot in the float array alone.
    ControllerMemoryOf(m_Bindings)->m_Values->m_FloatValues[constant.m_Index] = value;
    return kParameterDone;
}

int32_t Animator::SetBool(uint32_t id, bool value)
{
    if (!IsInitialized())
        return kParameterNotInitialized;
    const mecanim::ValueArrayConstant* values = m_Bindings.m_ControllerConstant->m_Values.Get();
    const uint32_t index = mecanim::FindValueIndex(values, id);
    if (index == mecanim::kValueIndexNone)
        return kParameterNotFound;
    const mecanim::ControllerClipSet* clipSet = GetClipSet();
    if (index < clipSet->m_ParameterCount && clipSet->m_ParameterCurve[index] != -1)
        return kParameterDrivenByCurve;
    const mecanim::ValueConstant& constant = values->m_ValueArray[index];
    // Triggers share the bool array, so SetBool and GetBool accept both types and no others.
    if (constant.m_Type != mecanim::kBoolType && constant.m_Type != mecanim::kTriggerType)
        return kParameterTypeMismatch;
    ControllerMemoryOf(m_Bindings)->m_Values->m_BoolValues[constant.m_Index] = value;
    return kParameterDone;
}

int32_t Animator::GetBool(uint32_t id, bool& value) const
{
    // Written before the first test, so each failure code comes with false.
    value = false;
    if (!IsInitialized())
        return kParameterNotInitialized;
    const mecanim::ValueArrayConstant* values = m_Bindings.m_ControllerConstant->m_Values.Get();
    const uint32_t index = mecanim::FindValueIndex(values, id);
    if (index == mecanim::kValueIndexNone)
        return kParameterNotFound;
    // Reading does not ask about driving curves: a parameter that SetBool refuses for that reason
    // can still be read.
    const mecanim::ValueConstant& constant = values->m_ValueArray[index];
    if (constant.m_Type != mecanim::kBoolType && constant.m_Type != mecanim::kTriggerType)
        return kParameterTypeMismatch;
    value = ControllerMemoryOf(m_Bindings)->m_Values->m_BoolValues[constant.m_Index];
    return kParameterDone;
}

bool Animator::ValidateLayerIndex(int32_t layer) const
{
    if (!IsInitialized())
        return false;
    const mecanim::ControllerConstant& constant = *m_Bindings.m_ControllerConstant;
    // An index out of range logs an error, while an uninitialised animator is refused silently.
    // With no layers, even index 0 is out of range.
    if (layer < 0 || uint32_t(layer) >= constant.m_LayerArray.size())
    {
        ErrorString("Invalid Layer Index");
        return false;
    }
    // A valid index can still name a layer without a state machine, which is refused without an
    // error.
    return constant.m_LayerArray[uint32_t(layer)]->m_StateMachineIndex != mecanim::kValueIndexNone;
}

// The which argument selects the slot: 0 is the current state, 1 the next state of a transition
// and 2 the exit state. Other values are refused.
bool Animator::GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const mecanim::ControllerConstant& constant = *m_Bindings.m_ControllerConstant;
    const uint32_t machineIndex = constant.m_LayerArray[uint32_t(layer)]->m_StateMachineIndex;
    const mecanim::animation::ControllerMemory* memory = ControllerMemoryOf(m_Bindings);
    if (machineIndex >= constant.m_StateMachineArray.size() || machineIndex >= memory->m_StateMachineCount)
        return false;
    const mecanim::StateMachineConstant& machine = *constant.m_StateMachineArray[machineIndex];
    const mecanim::StateMachineMemory& state = *memory->m_StateMachineMemory.Get()[machineIndex];
    int32_t index;
    float time;
    float length;
    switch (which)
    {
    case 0:
        index = state.m_CurrentStateIndex;
        time = state.m_CurrentStatePreviousTime;
        length = state.m_CurrentStateDuration;
        break;
    case 1:
        // Outside a transition there is no next state to report, so the stored index is not used.
        if (!state.m_InTransition)
            return false;
        index = state.m_NextStateIndex;
        time = state.m_NextStatePreviousTime;
        length = state.m_NextStateDuration;
        break;
    case 2:
        index = state.m_ExitStateIndex;
        // The exit state is reported at normalised time 1, the end of one pass.
        time = 1.0f;
        length = state.m_ExitStateDuration;
        break;
    default:
        return false;
    }
    // A negative index means that the slot holds no state. All refusals come before info is
    // written, so the caller's record is then unchanged.
    if (index < 0 || uint32_t(index) >= machine.m_StateConstantArray.size())
        return false;
    const mecanim::StateConstant& found = *machine.m_StateConstantArray[uint32_t(index)];
    info.m_Name = int32_t(found.m_NameID);
    info.m_Path = int32_t(found.m_PathID);
    info.m_FullPath = int32_t(found.m_FullPathID);
    info.m_NormalizedTime = time;
    info.m_Length = length;
    info.m_Tag = int32_t(found.m_TagID);
    info.m_Loop = found.m_Loop ? 1 : 0;
    return true;
}

// Tries the current, next and exit states in that order and takes the first match. In a transition
// from a state to itself the current one is therefore reported, even when the caller had the next
// one in mind.
bool Animator::GetStateInfoForLayerAndHash(int32_t layer, uint32_t fullPathID, AnimatorStateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    for (int32_t which = 0; which < 3; ++which)
    {
        AnimatorStateInfo candidate;
        if (GetAnimatorStateInfo(layer, which, candidate) && uint32_t(candidate.m_FullPath) == fullPathID)
        {
            info = candidate;
            return true;
        }
    }
    return false;
}

// Does not change the state by itself. It fills the layer's request slot and raises
// m_ActiveGotoState on the layer's state machine, so a second call for the same layer before the
// request is taken replaces the first.
void Animator::GotoState(int32_t layer, uint32_t stateID, float normalizedTime, float transitionDuration,
                         float transitionTime)
{
    if (!IsInitialized())
        return;
    const mecanim::ControllerConstant& constant = *m_Bindings.m_ControllerConstant;
    // Layer -1 asks for the first layer whose machine contains the state: one found in layers 1
    // and 2 goes to layer 1. State ID 0 names no state to look for, so it means layer 0.
    if (layer == -1)
    {
        if (stateID == 0)
            layer = 0;
        else
        {
            for (uint32_t l = 0; l < constant.m_LayerArray.size() && layer == -1; ++l)
            {
                const mecanim::LayerConstant& candidate = *constant.m_LayerArray[l];
                // Layers with a nonzero motion set index are refused as targets further down, so
                // the search passes over them.
                if (candidate.m_StateMachineMotionSetIndex != 0 ||
                    candidate.m_StateMachineIndex >= constant.m_StateMachineArray.size())
                    continue;
                const mecanim::StateMachineConstant& machine = *constant.m_StateMachineArray[candidate.m_StateMachineIndex];
                if (mecanim::FindStateIndex(machine.m_StateConstantArray, stateID) != -1)
                    layer = int32_t(l);
            }
            // The layer is still -1 here, so ValidateLayerIndex below ends the call.
            if (layer == -1)
                ErrorString("Animator.GotoState: State could not be found");
        }
    }
    if (!ValidateLayerIndex(layer))
        return;
    const mecanim::LayerConstant& target = *constant.m_LayerArray[uint32_t(layer)];
    if (target.m_StateMachineIndex >= constant.m_StateMachineArray.size())
    {
        ErrorString("Animator.GotoState: Cannot find statemachine");
        return;
    }
    if (target.m_StateMachineMotionSetIndex != 0)
    {
        ErrorString("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    // Negative infinity stands for no time given. If the current state already matches by full
    // path, path or name, it plays on undisturbed; otherwise the target starts at 0. An explicit 0
    // does not take this path and makes a request even for the current state.
    if (normalizedTime == -std::numeric_limits<float>::infinity())
    {
        AnimatorStateInfo current;
        if (GetAnimatorStateInfo(layer, 0, current) &&
            (stateID == uint32_t(current.m_FullPath) || stateID == uint32_t(current.m_Path) ||
             stateID == uint32_t(current.m_Name)))
            return;
        normalizedTime = 0.0f;
    }
    ControllerMemoryOf(m_Bindings)->m_StateMachineMemory.Get()[target.m_StateMachineIndex]->m_ActiveGotoState = true;
    mecanim::animation::GotoStateInfo& request = m_Bindings.m_AvatarInput->m_GotoStateInfo[layer];
    request.m_StateID = stateID;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

// The checksum is unsigned but returned as a signed number, so an ID may be negative. Comparisons
// in this class cast back to uint32_t. Null text gives 0.
int32_t Animator::StringToHash(const char* text, size_t length)
{
    return text != nullptr ? int32_t(mecanim::CRCKey(text, length)) : 0;
}

void Animator::PrepareFrame(float deltaTime)
{
    if (!IsInitialized())
        return;
    mecanim::animation::AvatarInput& input = *m_Bindings.m_AvatarInput;
    // Only the input's delta is scaled by the speed: a speed of 2 and a frame of 0.02 give 0.04.
    input.m_DeltaTime = m_Speed * deltaTime;
    mecanim::animation::ControllerMemory& memory = *ControllerMemoryOf(m_Bindings);
    // Tests the unscaled delta, so a speed of 0 still starts the animator while a frame without
    // time does not. Until the flag is raised, SendBehaviourMessages sends nothing.
    if (memory.m_FirstEval == 0 && deltaTime != 0.0f)
        memory.m_FirstEval = 1;
    input.m_LinearVelocityBlending = m_LinearVelocityBlending;
}

// Returns true when at least one behaviour handled a message; ApplyRootMotion then leaves out the
// built-in motion. The outer loop goes by state machine, so layers that share one get their
// messages together.
bool Animator::SendBehaviourMessages(uint32_t mask)
{
    using namespace mecanim::animation;
    if (m_StateMachineBehaviours.empty() || !IsInitialized() || ControllerMemoryOf(m_Bindings)->m_FirstEval == 0)
        return false;
    StateMachineBehaviourDispatcher dispatcher(*this);
    bool handled = false;
    // Every record is read afresh: a callback may clear or rebind the animator.
    for (uint32_t machine = 0; IsInitialized(); ++machine)
    {
        const mecanim::ControllerConstant& constant = *m_Bindings.m_ControllerConstant;
        const ControllerWorkspace* workspace = m_Bindings.m_AvatarWorkspace->m_ControllerWorkspace;
        if (workspace == nullptr || machine >= constant.m_StateMachineArray.size())
            break;
        for (uint32_t layer = 0; layer < constant.m_LayerArray.size() && IsInitialized(); ++layer)
        {
            if (m_Bindings.m_ControllerConstant->m_LayerArray[layer]->m_StateMachineIndex != machine)
                continue;
            for (int which = 0; which < 2 && IsInitialized(); ++which)
            {
                const mecanim::StateMachineOutput& output =
                    *m_Bindings.m_AvatarWorkspace->m_ControllerWorkspace->m_StateMachineOutput[machine];
                const mecanim::StateBlendInfo& blend = which == 0 ? output.m_CurrentState : output.m_NextState;
                // The mask is the kind of message the caller wants sent, and the state's own flags
                // say what it takes. An empty intersection sends nothing.
                const uint32_t flags = mask & blend.m_MessageFlags;
                AnimatorStateInfo info;
                // The send stands to the left of the or, so it is made even after an earlier one
                // returned true. With the operands swapped, the first handled message would
                // silence the rest.
                if (flags != 0 && GetStateInfoForLayerAndHash(int32_t(layer), blend.m_FullPathID, info))
                    handled = SendStateMessage(dispatcher, info, int32_t(layer), flags) || handled;
            }
        }
    }
    return handled;
}

// Runs the state machines apart from the rest of the evaluation, with a sender through which their
// messages go out during the call. EvaluateFrame(false) can then do the remaining work without
// running them again.
void Animator::EvaluateStateMachinesHere()
{
    if (!IsInitialized())
        return;
    StateMachineBehaviourDispatcher dispatcher(*this);
    mecanim::animation::AvatarInput& input = *m_Bindings.m_AvatarInput;
    // The dispatcher lives in this stack frame, so the pointer must not outlast the call. It is
    // reset at the end, unless the messages left the animator without an input.
    input.m_BehaviourSender = &dispatcher;
    mecanim::EvaluateStateMachines(input, *m_Bindings.m_AvatarMemory, *m_Bindings.m_AvatarWorkspace,
                                   m_Bindings.m_ControllerConstant, *GetClipSet());
    // The messages may have cleared the bindings.
    if (IsInitialized())
        m_Bindings.m_AvatarInput->m_BehaviourSender = nullptr;
}

void Animator::EvaluateFrame(bool withStateMachines)
{
    using namespace mecanim::animation;
    // Zeroed before the first return, so a frame without root motion cannot repeat the step of an
    // earlier one.
    m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    if (!IsInitialized())
        return;
    const AnimatorBindings& b = m_Bindings;
    const mecanim::ControllerClipSet& clipSet = *GetClipSet();
    if (withStateMachines)
        mecanim::EvaluateStateMachines(*b.m_AvatarInput, *b.m_AvatarMemory, *b.m_AvatarWorkspace,
                                       b.m_ControllerConstant, clipSet);
    EvaluationConstants constants;
    // The same choice of layout that BindController made. The memories and outputs were sized with
    // it, so the two must agree.
    constants.m_BindingValues = b.m_CurveBindings != nullptr && b.m_CurveBindings->m_Values.m_ValueConstant != nullptr
                                    ? b.m_CurveBindings->m_Values.m_ValueConstant
                                    : clipSet.m_BindingValueConstant;
    constants.m_DefaultValues = b.m_DefaultValues;
    constants.m_Avatar = b.m_AvatarConstant;
    constants.m_Controller = b.m_ControllerConstant;
    constants.m_ClipSet = &clipSet;
    if (b.m_CurveBindings != nullptr)
    {
        constants.m_SkeletonValueIndex = b.m_CurveBindings->m_SkeletonValueIndex;
        constants.m_SkeletonNodeCount = b.m_CurveBindings->m_SkeletonNodeCount;
    }
    EvaluateController(constants, *b.m_AvatarInput, *b.m_AvatarOutput, *b.m_AvatarMemory, *b.m_AvatarWorkspace,
                       *b.m_ClipMemorySet);

    const mecanim::AvatarConstant* avatar = b.m_AvatarConstant;
    const bool humanoid = HasHumanSkeleton(avatar);
    const bool rootMotion = humanoid || (avatar != nullptr && avatar->m_RootMotionBoneIndex != -1) ||
                            clipSet.m_HasMotionCurves != 0;
    const MotionOutput* motion = b.m_AvatarOutput->m_MotionOutput;
    if (!rootMotion || motion == nullptr)
        return;
    const mecanim::xform& x = b.m_AvatarMemory->m_AvatarX;
    // Taken before ApplyRootMotionToAvatarX turns the stored transform, so the step follows the
    // heading from the start of the frame.
    const Quaternionf q = NormalizedRotation(x.q);
    Vector3f k(x.s.x, x.s.y, x.s.z);
    // A humanoid's motion is also multiplied by its human scale: a lossy scale of 2 and a human
    // scale of 0.5 give a factor of 1.
    if (humanoid)
        k *= avatar->m_Human->m_Scale;
    const mecanim::float4 delta = GetMotionDeltaPosition(*motion);
    // Scaled in the avatar's frame first, then turned into the world. A delta of (0, 0, 1) with
    // factor 2 and a quarter turn about y from z towards x gives (2, 0, 0).
    m_DeltaPosition = RotateVectorByQuat(q, Vector3f(delta.x * k.x, delta.y * k.y, delta.z * k.z));
    // Advances m_AvatarX by this frame's motion. ApplyBuiltinRootMotion later takes it as the
    // target, and ApplyRootMotion sets it back to the transform's real place.
    ApplyRootMotionToAvatarX(avatar, *b.m_AvatarOutput, *b.m_AvatarMemory);
}

void Animator::FireAnimationEvents()
{
    if (!IsInitialized())
        return;
    // The list may be empty although the animator is bound, so it is filled here on demand.
    if (m_AnimationClips.empty())
        ResolveAnimationClips();
    // The events may rebind or clear the animator: every record is read afresh while it stays bound.
    for (uint32_t i = 0; IsInitialized(); ++i)
    {
        const mecanim::animation::ControllerWorkspace* workspace = m_Bindings.m_AvatarWorkspace->m_ControllerWorkspace;
        if (workspace == nullptr || i >= workspace->m_ClipInfoCount)
            break;
        // Copied and not referenced, because the events fired for it may free the workspace that
        // holds it.
        const mecanim::animation::ClipInfo record = workspace->m_ClipInfoArray[i];
        if (record.m_ClipIndex < 0 || size_t(record.m_ClipIndex) >= m_AnimationClips.size())
            continue;
        AnimationClip* clip = m_AnimationClips[size_t(record.m_ClipIndex)];
        if (clip == nullptr || !clip->HasEvents())
            continue;
        AnimatorStateInfo state;
        // The result is not tested: when the state is no longer in one of the three slots, state
        // keeps its initial content and the events still fire.
        GetStateInfoForLayerAndHash(record.m_LayerIndex, record.m_StateFullPathID, state);
        // Seven 32-bit words, one for each of the seven fields that GetAnimatorStateInfo fills.
        // The record travels as raw words, so this count has to follow any change to the struct.
        uint32_t words[7];
        std::memcpy(words, &state, sizeof words);
        const AnimatorClipInfo clipInfo{clip->GetInstanceID(), record.m_Weight};
        // Events are picked from the span between the previous and the present time. The last
        // argument is true when the time scale is negative and the clip runs backwards.
        clip->FireAnimationEvents(record.m_PreviousTime, record.m_Time, *this, words, &clipInfo,
                                  record.m_FirstEval != 0, record.m_TimeScale < 0.0f);
    }
}

// Three takers are asked in turn: scripts with the move message, state machine behaviours and then
// the built-in motion. A script that receives the message rules out the built-in part whatever it
// does; a behaviour rules it out only by handling the message.
void Animator::ApplyRootMotion()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const PPtr<Object> self(GetInstanceID());
    // Read before the message goes out and used again after it, so a receiver that changes the
    // object's components does not alter the decision for this frame.
    const bool hasMoveScript = (gameObject->GetSupportedMessages() & kAnimatorMoveMessageBit) != 0;
    if (hasMoveScript)
    {
        // Inside the guard: a script destroying its object at once is refused, so the transform
        // and the memories below are still there.
        AnimatorDestroyGuard guard;
        gameObject->SendMessage(kAnimatorMove);
    }
    // The guard refuses immediate destruction only while it is alive, and the object may also have
    // lost its parts in other ways. The lookup by ID comes before any member is used.
    if (FindObjectInMemory(self.GetInstanceID()) != this || GetGameObjectPtr() == nullptr)
        return;
    bool handledByBehaviour = false;
    {
        AnimatorDestroyGuard guard;
        handledByBehaviour = SendBehaviourMessages(kBehaviourStateMove);
    }
    if (FindObjectInMemory(self.GetInstanceID()) != this || GetGameObjectPtr() == nullptr)
        return;
    if (!hasMoveScript && !handledByBehaviour)
    {
        const bool applied = m_ApplyRootMotion;
        if (applied)
            ApplyBuiltinRootMotion();
        // The built-in motion sends a message too, so the object and the bindings are looked up
        // again instead of being carried over from above.
        Transform* own = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
        const mecanim::animation::AnimatorCurveBindings* curves = m_Bindings.m_CurveBindings;
        if (own != nullptr && curves != nullptr && m_Bindings.m_AvatarOutput != nullptr &&
            m_Bindings.m_AvatarOutput->m_ValuesOutput != nullptr &&
            mecanim::animation::HasRootTransformCurves(*curves, applied))
            mecanim::animation::WriteRootTransformValues(*curves, *m_Bindings.m_AvatarOutput->m_ValuesOutput, *own,
                                                         m_ApplyRootMotion);
    }
    Transform* transform = GetGameObjectPtr()->QueryTransform();
    if (transform != nullptr && m_Bindings.m_AvatarMemory != nullptr)
    {
        // EvaluateFrame has already advanced this transform. Reading the real place back makes the
        // next frame start there, so motion that was refused or changed by a script does not pile
        // up. If the transform stayed at x = 5 while m_AvatarX reached 5.1, it returns to 5.
        mecanim::xform& x = m_Bindings.m_AvatarMemory->m_AvatarX;
        const Vector3f t = transform->GetPosition();
        const Quaternionf q = transform->GetRotation();
        x.t = {t.x, t.y, t.z, 0.0f};
        x.q = {q.x, q.y, q.z, q.w};
    }
}

// Offers the motion to the object's other components first. One that sets didApply has moved the
// object itself; otherwise the transform is set here.
void Animator::ApplyBuiltinRootMotion()
{
    RootMotionData data;
    data.deltaPosition = m_DeltaPosition;
    if (m_Bindings.m_AvatarMemory != nullptr)
        data.targetRotation = NormalizedRotation(m_Bindings.m_AvatarMemory->m_AvatarX.q);
    const mecanim::animation::MotionOutput* motion =
        m_Bindings.m_AvatarOutput != nullptr ? m_Bindings.m_AvatarOutput->m_MotionOutput : nullptr;
    // Without a motion output the gravity weight is 0.
    data.gravityWeight = motion != nullptr ? motion->m_GravityWeight : 0.0f;
    MessageData message;
    message.type = kMessageParameterAnimatorMoveBuiltin;
    // The receivers get the address of the local record and answer through it, so it is valid only
    // while SendMessage runs.
    message.data = reinterpret_cast<intptr_t>(&data);
    GetGameObjectPtr()->SendMessage(kAnimatorMoveBuiltin, message);
    if (data.didApply != 0)
        return;
    Transform* transform = GetGameObjectPtr()->QueryTransform();
    if (transform == nullptr)
        return;
    Vector3f position(0.0f, 0.0f, 0.0f);
    if (m_Bindings.m_AvatarMemory != nullptr)
    {
        // The stored position already includes this frame's step, so it is used as the absolute
        // target and m_DeltaPosition is not added again.
        const mecanim::float4& t = m_Bindings.m_AvatarMemory->m_AvatarX.t;
        position = Vector3f(t.x, t.y, t.z);
    }
    transform->SetPositionAndRotation(position, data.targetRotation);
}
