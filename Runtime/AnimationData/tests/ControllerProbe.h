#pragma once
// A test controller (class 298): a base with a non-null constant and clips set by the test, that
// counts the controller and avatar changes it hears and the binding-set requests. Its answers are
// made up so that forwarding shows.

#include "Runtime/AnimationData/RuntimeAnimatorController.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"

class ControllerProbe : public RuntimeAnimatorController
{
    ORVEX_OBJECT_CLASS(ControllerProbe, RuntimeAnimatorController, 298, false)
public:
    ControllerProbe(MemLabelIdentifier label, ObjectCreationMode mode)
        : RuntimeAnimatorController(label, mode), m_AnimationClips(label)
    {
    }
    ~ControllerProbe() override = default;

    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &CountControllerChange, 0);
        RegisterMessageHandler(kClassID, kDidModifyAvatar, &CountAvatarChange, 0);
    }

    const mecanim::ControllerConstant* GetControllerConstant() override
    {
        return m_HasConstant ? reinterpret_cast<const mecanim::ControllerConstant*>(&m_ConstantBytes) : nullptr;
    }
    // Counted: the animator asks once per rebind.
    mecanim::ControllerBindingSet* GetControllerBindingSet() override
    {
        ++m_BindingSetRequests;
        return m_AnswersBindingSet ? reinterpret_cast<mecanim::ControllerBindingSet*>(&m_ConstantBytes) : nullptr;
    }
    const AnimationClipVector& GetAnimationClips() override { return m_AnimationClips; }
    std::string GetStringForID(uint32_t id) override { return "name " + std::to_string(id); }
    const dynamic_array<PPtr<MonoBehaviour>>* GetStateMachineBehaviours() override { return &m_Behaviours; }
    const mecanim::StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() override
    {
        return nullptr;
    }
    bool IsMultiThreadedStateMachine() override { return m_MultiThreaded; }
    mecanim::ControllerConstant* BuildControllerForClip(AnimationClip* clip, mecanim::memory::Allocator&) override
    {
        m_LastClipAsked = clip;
        return reinterpret_cast<mecanim::ControllerConstant*>(&m_ConstantBytes);
    }
    AnimationClipVector CollectAnimationClips() override { return m_AnimationClips; }

    AnimationClipVector m_AnimationClips;
    dynamic_array<PPtr<MonoBehaviour>> m_Behaviours;
    bool m_MultiThreaded = true;
    AnimationClip* m_LastClipAsked = nullptr;

    bool m_HasConstant = true;
    int m_ControllerChanges = 0;
    int m_AvatarChanges = 0;
    int m_BindingSetRequests = 0;
    bool m_AnswersBindingSet = false;

private:
    static void CountControllerChange(Object* receiver, int, MessageData&)
    {
        ++static_cast<ControllerProbe*>(receiver)->m_ControllerChanges;
    }
    static void CountAvatarChange(Object* receiver, int, MessageData&)
    {
        ++static_cast<ControllerProbe*>(receiver)->m_AvatarChanges;
    }
    // Zeroed stand-ins: an empty constant, and a binding set without a clip set (not ready).
    alignas(16) unsigned char m_ConstantBytes[256] = {};
};

inline void ControllerProbe::RegisterClass()
{
    RegisterClassT<ControllerProbe>();
}
inline Object* ControllerProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<ControllerProbe>(label, mode);
}
