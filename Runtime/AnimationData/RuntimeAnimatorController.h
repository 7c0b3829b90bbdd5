#pragma once
// What an animator plays: a controller answers its compiled constant, the clip bindings built for
// it, its clip list and names. It keeps the objects that use it (animators, override controllers)
// and the clips it uses, so that changes travel both ways.

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/UserList.h"

#include <string>

namespace mecanim
{
struct ControllerConstant;
struct ControllerBindingSet;
struct StateMachineBehaviourVectorDescription;
namespace memory
{
class Allocator;
}
} // namespace mecanim

using AnimationClipVector = dynamic_array<PPtr<AnimationClip>>;

class RuntimeAnimatorController : public NamedObject
{
    ORVEX_OBJECT_CLASS(RuntimeAnimatorController, NamedObject, 93, true)
public:
    RuntimeAnimatorController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    // Tells the users "OnDidModifyAnimatorController", then empties both lists.
    void PrepareForDestroy() override;

    virtual const mecanim::ControllerConstant* GetControllerConstant() = 0;
    virtual mecanim::ControllerBindingSet* GetControllerBindingSet() = 0;
    virtual const AnimationClipVector& GetAnimationClips() = 0;
    // The text a name ID was made from; empty when the controller has none for it.
    virtual std::string GetStringForID(uint32_t id) = 0;
    virtual const dynamic_array<PPtr<MonoBehaviour>>* GetStateMachineBehaviours() = 0;
    virtual const mecanim::StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() = 0;
    // Whether the state machines may be updated inside the evaluation jobs.
    virtual bool IsMultiThreadedStateMachine() = 0;
    // A constant that plays one clip; no controller class makes one, so null.
    virtual mecanim::ControllerConstant* BuildControllerForClip(AnimationClip* clip,
                                                                mecanim::memory::Allocator& allocator);
    // Uses afresh every existing clip of CollectAnimationClips.
    virtual void UpdateClipDependencies();
    // A copy of the clip list, for the caller.
    virtual AnimationClipVector CollectAnimationClips() = 0;

    UserList& GetUserList() { return m_ObjectUsers; }
    UserList& GetClipUserList() { return m_ClipUsers; }
    void NotifyUsers(const MessageIdentifier& message) { m_ObjectUsers.SendMessage(message); }

    // The animator's binding builder and its release; until the animator installs them no
    // bindings are built.
    using BuildBindingsFunction = mecanim::ControllerBindingSet* (*)(const mecanim::ControllerConstant& constant,
                                                                     const AnimationClipVector& clips,
                                                                     mecanim::memory::Allocator& allocator);
    using ReleaseBindingsFunction = void (*)(mecanim::ControllerBindingSet* bindings,
                                             mecanim::memory::Allocator& allocator);
    static void SetBindingHooks(BuildBindingsFunction build, ReleaseBindingsFunction release);
    static BuildBindingsFunction GetBuildBindingsHook();
    static ReleaseBindingsFunction GetReleaseBindingsHook();

private:
    UserList m_ObjectUsers;
    UserList m_ClipUsers;
};
