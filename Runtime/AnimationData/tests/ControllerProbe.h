#pragma once
// A test controller (class 298): a base with a non-null constant and clips set by the test, that
// counts the controller and avatar changes it hears and the binding-set requests.

#include "Runtime/AnimationData/RuntimeAnimatorController.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"

class ControllerProbe : public AnimatorController
{
    ORVEX_OBJECT_CLASS(ControllerProbe, AnimatorController, 298, false)
public:
    ControllerProbe(MemLabelIdentifier label, ObjectCreationMode mode) : AnimatorController(label, mode) {}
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
    mecanim::AnimationSetBindings* GetAnimationSetBindings() override
    {
        ++m_BindingSetRequests;
        return m_AnswersBindingSet ? reinterpret_cast<mecanim::AnimationSetBindings*>(&m_ConstantBytes) : nullptr;
    }
    std::string StringFromID(uint32_t id) override { return "name " + std::to_string(id); }
    int32_t QueryValue(int32_t first, int32_t second) override { return first + second; }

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
    int m_ConstantBytes = 0;
};

inline void ControllerProbe::RegisterClass()
{
    RegisterClassT<ControllerProbe>();
}
inline Object* ControllerProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<ControllerProbe>(label, mode);
}
