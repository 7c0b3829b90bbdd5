/*
 * Looks after a controller's two user lists and the one pair of binding hooks that all controllers
 * share. UpdateClipDependencies rebuilds the links to the clips, while the object users hear of
 * the controller's destruction. The hooks are static pointers that start as null, so their getters
 * can return null.
 */
#include "Runtime/AnimationData/RuntimeAnimatorController.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/Object.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(RuntimeAnimatorController)

namespace
{
// The lambda runs during static initialisation and hands over the class registration; the bool
// merely gives it something to initialise.
const bool s_ControllerClassesProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(RuntimeAnimatorController));
    return true;
}();

RuntimeAnimatorController::BuildBindingsFunction s_BuildBindings = nullptr;
RuntimeAnimatorController::ReleaseBindingsFunction s_ReleaseBindings = nullptr;
} // namespace

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ObjectUsers(this), m_ClipUsers(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

void RuntimeAnimatorController::PrepareForDestroy()
{
    // Sent before the list is cleared, as afterwards there would be nobody left to tell.
    m_ObjectUsers.SendMessage(kDidModifyAnimatorController);
    m_ObjectUsers.Clear();
    m_ClipUsers.Clear();
    NamedObject::PrepareForDestroy();
}

mecanim::ControllerConstant* RuntimeAnimatorController::BuildControllerForClip(AnimationClip*,
                                                                               mecanim::memory::Allocator&)
{
    return nullptr;
}

void RuntimeAnimatorController::UpdateClipDependencies()
{
    const AnimationClipVector clips = CollectAnimationClips();
    // Emptied first, so that clips no longer in the list lose their link and repeated calls do not
    // pile up entries.
    m_ClipUsers.Clear();
    m_ClipUsers.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
    {
        // A reference that resolves to no clip is skipped, so fewer clips may be linked than were
        // reserved for.
        if (AnimationClip* clip = DereferenceAs<AnimationClip>(reference.GetInstanceID()))
            clip->AddObjectUser(m_ClipUsers);
    }
}

void RuntimeAnimatorController::SetBindingHooks(BuildBindingsFunction build, ReleaseBindingsFunction release)
{
    s_BuildBindings = build;
    s_ReleaseBindings = release;
}

RuntimeAnimatorController::BuildBindingsFunction RuntimeAnimatorController::GetBuildBindingsHook()
{
    return s_BuildBindings;
}

RuntimeAnimatorController::ReleaseBindingsFunction RuntimeAnimatorController::GetReleaseBindingsHook()
{
    return s_ReleaseBindings;
}
