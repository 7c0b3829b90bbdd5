/*
 * Drives a menu model's animator through four named triggers and reads back the state it is in.
 * AssignAnimationControler has to run first, since it stores both the animator and the hashed
 * trigger ids that the other methods send. From then on StartCharacter, Fidget and ExitCharacter
 * only raise triggers, and the animator's own state machine decides what plays. IsUnloadRunner is
 * the way back: it tells the caller which point that state machine has reached.
 */
#include "Game/StoreFront/CharacterSelectAnimationController.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

void CharacterSelectAnimationController::AssignAnimationControler(OrvexEngine::Ref<OrvexEngine::Animator> animator)
{
    m_CharacterAnimator = animator;
    // An empty reference still replaces the old animator and so detaches the controller. The ids
    // keep their earlier values, which no method sends without an animator.
    if (!m_CharacterAnimator)
        return;
    // These names must match the trigger parameters of the model's animator. Hashing them once
    // lets each later call pass an integer.
    m_ID_TriggerEnter = OrvexEngine::Animator::StringToHash(Managed::StringNew("CS_Enter"));
    m_ID_TriggerExit = OrvexEngine::Animator::StringToHash(Managed::StringNew("CS_Exit"));
    m_ID_TriggerFidget = OrvexEngine::Animator::StringToHash(Managed::StringNew("CS_Fidget"));
    m_ID_TriggerFidget2 = OrvexEngine::Animator::StringToHash(Managed::StringNew("CS_Fidget_2"));
}

void CharacterSelectAnimationController::StartCharacter()
{
    if (m_CharacterAnimator)
        m_CharacterAnimator->SetTrigger(m_ID_TriggerEnter);
}

void CharacterSelectAnimationController::ExitCharacter()
{
    if (m_CharacterAnimator)
        m_CharacterAnimator->SetTrigger(m_ID_TriggerExit);
}

void CharacterSelectAnimationController::Fidget(bool second)
{
    if (m_CharacterAnimator)
        m_CharacterAnimator->SetTrigger(second ? m_ID_TriggerFidget2 : m_ID_TriggerFidget);
}

bool CharacterSelectAnimationController::IsUnloadRunner()
{
    if (!m_CharacterAnimator)
        return false;
    // ExitCharacter only raises a trigger, so this stays false until layer 0 has really moved to
    // the state of that name.
    return GetCurrentAnimStateInfo().IsName(Managed::StringNew("Unload Runner"));
}

OrvexEngine::AnimatorStateInfo CharacterSelectAnimationController::GetCurrentAnimStateInfo()
{
    if (!m_CharacterAnimator)
        return OrvexEngine::AnimatorStateInfo{};
    return m_CharacterAnimator->GetCurrentAnimatorStateInfo(0);
}

void CharacterSelectAnimationController::RegisterManagedClass()
{
    using namespace Managed;
    using C = CharacterSelectAnimationController;
    // None of the fields is serialized: the animator and ids are filled at run time by
    // AssignAnimationControler.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "CharacterSelectAnimationController", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CharacterAnimator", &C::m_CharacterAnimator, state)
        .Field("m_ID_TriggerEnter", &C::m_ID_TriggerEnter, state)
        .Field("m_ID_TriggerExit", &C::m_ID_TriggerExit, state)
        .Field("m_ID_TriggerFidget", &C::m_ID_TriggerFidget, state)
        .Field("m_ID_TriggerFidget2", &C::m_ID_TriggerFidget2, state)
        .Method<&C::AssignAnimationControler>("AssignAnimationControler")
        .Method<&C::StartCharacter>("StartCharacter")
        .Method<&C::ExitCharacter>("ExitCharacter")
        .Method<&C::Fidget>("Fidget")
        .Method<&C::IsUnloadRunner>("IsUnloadRunner")
        .Method<&C::GetCurrentAnimStateInfo>("GetCurrentAnimStateInfo")
        .Done();
}
