#include "Runtime/AnimatorStateMachines/Animator.h"

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimationData/RuntimeAnimatorController.h"
#include "Runtime/AnimatorStateMachines/AnimatorManager.h"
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
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Animator)

namespace
{
constexpr int kAnimatorSerializeVersion = 3;
constexpr int kAnimatorRendererClassID = 25;
constexpr TransferMetaFlags kAnimatorHideInEditorFlag = TransferMetaFlags(0x800000);

const bool s_AnimatorProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{Animator::kClassID, &Animator::RegisterClass,
                                                     &Animator::InitializeClass, nullptr, &Animator::CleanupClass});
    return true;
}();

void HandleAnimatorTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnTransformChanged(int(data.data));
}

void HandleAnimatorModified(Object* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

void HandleAnimatorDidAddComponent(Object* receiver, int, MessageData& data)
{
    auto* component = reinterpret_cast<Object*>(data.data);
    if (component != nullptr && component->IsDerivedFromClassID(kAnimatorRendererClassID))
        static_cast<Animator*>(receiver)->InitializeVisibilityCulling();
}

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
} // namespace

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
    m_SamplingAllocator.ReleaseAll();
}

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAnimatorSerializeVersion);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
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
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleAnimatorTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &HandleAnimatorModified, 0);
    RegisterMessageHandler(kClassID, kDidModifyMotion, &HandleAnimatorModified, 0);
    RegisterMessageHandler(kClassID, kDidModifyAvatar, &HandleAnimatorModified, 0);
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleAnimatorDidAddComponent,
                           kDidAddComponent.parameterClassId);
    CreateAnimatorManager();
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
    m_HasTransformHierarchy = true;
}

void Animator::AfterLoad(int mode)
{
    Behaviour::AfterLoad(mode);
    const bool frameList = m_UpdateMode == kUpdateNormal || m_UpdateMode == kUpdateUnscaledDelta;
    const bool inMatchingList = (frameList && m_UpdateListIndex != -1) ||
                                (m_UpdateMode == kUpdateAnimatePhysics && m_FixedUpdateListIndex != -1);
    if (!inMatchingList)
        RemoveFromManager();
    Rebind();
    InitializeVisibilityCulling();
    UpdateManagerMembership();
}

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
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
}

void Animator::OnTransformChanged(int)
{
    // The root transform copy lives in the avatar memory, which comes with the memories: nothing
    // to refresh until then.
}

bool Animator::IsInitialized() const
{
    // Set only once the memories are built, which no binding does yet.
    return false;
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

Transform* Animator::GetAvatarRoot() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

void Animator::Rebind()
{
    if (!IsAnimatorGameObjectActive(*this))
        return;
    ClearBindings();

    if (Avatar* avatar = GetAvatarObject())
    {
        m_Bindings.m_AvatarConstant = avatar->GetConstant();
        m_AvatarUserNode.SetTarget(avatar->GetUserList());
    }
    // The default avatar constant, the memories and the transform bindings are made here.

    RuntimeAnimatorController* controller = GetControllerObject();
    if (controller == nullptr)
        return;
    m_ControllerUserNode.SetTarget(controller->GetUserList());
    m_Bindings.m_ControllerConstant = controller->GetControllerConstant();
    // Without a binding set the animator stays uninitialised and every pass asks again; the
    // memories are built from it once they exist.
    m_Bindings.m_BindingSet = controller->GetAnimationSetBindings();
}

void Animator::ClearBindings()
{
    m_AnimationClips.clear();
    Object::InvokeEventCallbacks(this, kBindingsClearedEvent);
    m_EvaluationFence.Sync();
    m_Bindings = AnimatorBindings();
    m_ControllerUserNode.Clear();
    m_AvatarUserNode.Clear();
    m_SamplingBindings = AnimatorBindings();
    m_SamplingAllocator.ReleaseAll();
    DestroyBehaviourClones();
}

void Animator::DestroyBehaviourClones()
{
    // Clones are made with the binding; until then the array holds none.
    m_StateMachineBehaviours.clear();
}

bool Animator::EnsureInitialized()
{
    if (!IsInitialized())
        Rebind();
    return IsInitialized();
}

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
    // No controller class builds a single-clip controller: the caller samples the clip.
    return false;
}

void Animator::UpdateManagerMembership()
{
    const bool wanted = HasControllerReference() && IsAddedToManager();
    const bool listed = m_UpdateListIndex != -1 || m_FixedUpdateListIndex != -1;
    if (wanted && !listed)
        AddToManager();
    else if (listed && !wanted)
        RemoveFromManager();
}

void Animator::SetController(PPtr<RuntimeAnimatorController> controller)
{
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    ClearBindings();
    UpdateManagerMembership();
}

void Animator::SetAvatar(PPtr<Avatar> avatar)
{
    if (avatar == m_Avatar)
        return;
    m_Avatar = avatar;
    ClearBindings();
}

void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    InitializeVisibilityCulling();
}

void Animator::ClearRenderers()
{
    for (Renderer* renderer : m_Renderers)
        Object::RemoveEventCallback(renderer, &Animator::OnRendererEvent, this);
    m_Renderers.clear();
}

bool Animator::AnyRendererVisible() const
{
    return std::any_of(m_Renderers.begin(), m_Renderers.end(), [](const Renderer* r) { return r->IsVisible(); });
}

void Animator::InitializeVisibilityCulling()
{
    if (!IsAnimatorGameObjectActive(*this))
        return;
    ClearRenderers();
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
        self->SetVisible(true);
        break;
    case kBecameInvisibleEvent:
        self->SetVisible(self->AnyRendererVisible());
        break;
    case kWillDestroyEvent:
    {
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
    // Turning visible while playing also updates at once; that comes with the memories, which
    // EnsureInitialized needs first.
    m_Visible = visible;
}
