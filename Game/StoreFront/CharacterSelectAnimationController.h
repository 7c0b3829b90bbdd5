#pragma once
// The menu model's animator triggers: entry, exit and the two fidgets, and whether the model's
// animation asks for it to be unloaded. Every call does nothing without an animator.

#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct CharacterSelectAnimationController : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Animator> m_CharacterAnimator;
    int32_t m_ID_TriggerEnter = 0;   // "CS_Enter"
    int32_t m_ID_TriggerExit = 0;    // "CS_Exit"
    int32_t m_ID_TriggerFidget = 0;  // "CS_Fidget"
    int32_t m_ID_TriggerFidget2 = 0; // "CS_Fidget_2"

    void AssignAnimationControler(OrvexEngine::Ref<OrvexEngine::Animator> animator);
    void StartCharacter();
    void ExitCharacter();
    // The second fidget for true, the first for false.
    void Fidget(bool second);
    // The current state of layer 0 is "Unload Runner" (false without an animator).
    bool IsUnloadRunner();
    OrvexEngine::AnimatorStateInfo GetCurrentAnimStateInfo();

    static void RegisterManagedClass();
};
