#pragma once
// What an animator plays: a controller answers its compiled constant, the clip bindings built for
// it, its clip list and names. It keeps the objects that use it (animators, override controllers)
// and the clips it uses, so that changes travel both ways.

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/UserList.h"

#include <string>

namespace mecanim
{
struct ControllerConstant;
struct AnimationSetBindings;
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
    virtual mecanim::AnimationSetBindings* GetAnimationSetBindings() = 0;
    virtual const AnimationClipVector& GetAnimationClips() = 0;
    virtual std::string StringFromID(uint32_t id) = 0;
    virtual const dynamic_array<PPtr<Object>>* GetStateMachineBehaviours() = 0;
    virtual const mecanim::StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() = 0;
    virtual int32_t GetAnimatorSetting() = 0;
    virtual int32_t QueryValue(int32_t first, int32_t second);
    // Uses afresh every existing clip of GetClipsForUserList.
    virtual void RegisterClipUsers();
    virtual AnimationClipVector GetClipsForUserList() = 0;

    UserList& GetUserList() { return m_ObjectUsers; }
    UserList& GetClipUserList() { return m_ClipUsers; }
    void NotifyUsers(const MessageIdentifier& message) { m_ObjectUsers.SendMessage(message); }

    // The animator's binding builder and its release; until the animator installs them no
    // bindings are built.
    using BuildBindingsFunction = mecanim::AnimationSetBindings* (*)(const mecanim::ControllerConstant& constant,
                                                                     const AnimationClipVector& clips,
                                                                     mecanim::memory::Allocator& allocator);
    using ReleaseBindingsFunction = void (*)(mecanim::AnimationSetBindings* bindings,
                                             mecanim::memory::Allocator& allocator);
    static void SetBindingHooks(BuildBindingsFunction build, ReleaseBindingsFunction release);
    static BuildBindingsFunction GetBuildBindingsHook();
    static ReleaseBindingsFunction GetReleaseBindingsHook();

private:
    UserList m_ObjectUsers;
    UserList m_ClipUsers;
};

// Stand-in for the state-machine controller until the animator builds it: no constant, no clips.
class AnimatorController : public RuntimeAnimatorController
{
    ORVEX_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController, 91, false)
public:
    AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimatorController() override;

    const mecanim::ControllerConstant* GetControllerConstant() override { return nullptr; }
    mecanim::AnimationSetBindings* GetAnimationSetBindings() override { return nullptr; }
    const AnimationClipVector& GetAnimationClips() override { return m_AnimationClips; }
    std::string StringFromID(uint32_t) override { return std::string(); }
    const dynamic_array<PPtr<Object>>* GetStateMachineBehaviours() override { return nullptr; }
    const mecanim::StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() override
    {
        return nullptr;
    }
    int32_t GetAnimatorSetting() override { return 1; }
    AnimationClipVector GetClipsForUserList() override { return m_AnimationClips; }

    // Filled by the animator's controller (and tests).
    AnimationClipVector m_AnimationClips;
};
