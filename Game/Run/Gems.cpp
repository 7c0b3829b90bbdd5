/*
 * Carries a gem from waking in a section to being collected and back to the pool. Awake takes its
 * pay by colour, becoming visible starts the sparkles, a magnet swaps them for the pull, and
 * CollectGem ends both and pays. CollectGem and EnableMagnet read the renderer's enabled flag as
 * the "not taken yet" mark, and OnDisable sets it again, so hiding the mesh for another reason
 * would also block collection.
 */
#include "Game/Run/Gems.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Magnet.h"
#include "Game/Run/Tweakables.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Ref.h"

// Starts with a list of one empty slot; SetEffectsActive passes over it until the scene's list
// replaces it.
cGems::cGems()
    : m_EffectsList(static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
          Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), 1)))
{
}

void cGems::Awake()
{
    m_GameManager = cGameManager::GetInstance();
    if (!m_GameManager)
        OrvexEngine::Binding::RaiseNullReference();
    // Copied once, so a later change of the manager's setting does not reach a gem already awake.
    m_bLowQuality = m_GameManager->m_bLowQuality;
    // A colour outside the three keeps the scene's values.
    switch (m_Type)
    {
    case eGemType::WHITE:
        m_ScorePerGem = cTweakables::m_WhiteGemsScore;
        m_GemsAmount = cTweakables::m_GemsPerWhiteGem;
        break;
    case eGemType::BLUE:
        m_ScorePerGem = cTweakables::m_BlueGemsScore;
        m_GemsAmount = cTweakables::m_GemsPerBlueGem;
        break;
    case eGemType::RED:
        m_ScorePerGem = cTweakables::m_RedGemsScore;
        m_GemsAmount = cTweakables::m_GemsPerRedGem;
        break;
    default: break;
    }
}

// A missing list and empty slots are both passed over, so a gem without sparkles needs no special
// case.
void cGems::SetEffectsActive(bool active)
{
    if (m_EffectsList == nullptr)
        return;
    for (int32_t i = 0; i < m_EffectsList->m_Length; ++i)
        if (OrvexEngine::Ref<OrvexEngine::GameObject> effect = (*m_EffectsList)[i])
            effect->SetActive(active);
}

void cGems::CollectGem()
{
    // Counted before the taken check: two reports of one contact give two calls but one payment.
    ++m_CollectGemCalls;
    if (!m_Renderer)
        OrvexEngine::Binding::RaiseNullReference();
    // A disabled mesh: this gem was taken already (a second report of the same contact).
    if (!m_Renderer->get_enabled())
        return;
    // The mark is set before anything is paid, so a call that comes back here during the payment
    // returns at the check above.
    m_Renderer->set_enabled(false);
    if (!m_Magnet)
        OrvexEngine::Binding::RaiseNullReference();
    m_Magnet->set_enabled(false);
    SetEffectsActive(false);
    if (!m_GameManager)
        OrvexEngine::Binding::RaiseNullReference();
    m_GameManager->AddScore(static_cast<float>(m_ScorePerGem), true);
    m_GameManager->UpdateGemsCollected(m_GemsAmount, m_Type);
    cCharacterController* controller = m_GameManager->GetCharacterController();
    if (!OrvexEngine::Ref<cCharacterController>(controller))
        OrvexEngine::Binding::RaiseNullReference();
    controller->TriggerGemCollectEffect();
}

void cGems::EnableEffects()
{
    // The quality test sits here and not in SetEffectsActive, so switching off works at either
    // quality.
    if (!m_bLowQuality)
        SetEffectsActive(true);
}

void cGems::EnableMagnet()
{
    if (!m_Magnet)
        OrvexEngine::Binding::RaiseNullReference();
    // A gem taken already (its mesh off) stays where it was: the runner's trigger can report it
    // after the collect, and a pull switched on then would drag an invisible gem along the run.
    if (m_Renderer && !m_Renderer->get_enabled())
        return;
    m_Magnet->set_enabled(true);
    SetEffectsActive(false);
}

// Unlike CollectGem, missing parts are skipped here and raise nothing. The pull goes off too, or a
// gem caught by a magnet but never taken would come back still being pulled.
void cGems::OnDisable()
{
    // Back in the pool: collectable again when its section returns.
    if (m_Renderer)
        m_Renderer->set_enabled(true);
    if (m_Magnet)
        m_Magnet->set_enabled(false);
    SetEffectsActive(false);
}

void cGems::RegisterManagedClass()
{
    using namespace Managed;
    using C = cGems;
    ClassOf<eGemType>();
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cGems", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Renderer", &C::m_Renderer)
        .Field("m_Magnet", &C::m_Magnet)
        .Field("m_EffectsList", &C::m_EffectsList)
        .Field("m_ScorePerGem", &C::m_ScorePerGem)
        .Field("m_GemsAmount", &C::m_GemsAmount)
        .Field("m_GameManager", &C::m_GameManager, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bLowQuality", &C::m_bLowQuality, kFieldPrivate | kFieldNotSerialized)
        .Field("m_Type", &C::m_Type)
        .Field("m_CollectGemCalls", &C::m_CollectGemCalls, state)
        .Method<&C::Awake>("Awake")
        .Method<&C::OnBecameVisible>("OnBecameVisible")
        .Method<&C::OnDisable>("OnDisable")
        .Method<&C::CollectGem>("CollectGem")
        .Method<&C::EnableEffects>("EnableEffects")
        .Method<&C::EnableMagnet>("EnableMagnet")
        .Done();
}
