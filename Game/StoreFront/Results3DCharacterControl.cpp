/*
 * Prepares the character on the results screen and ties the visibility of its camera layer to this
 * component being enabled. OnEnable finds and places the character once, then applies the equipped
 * one on each showing. Start repeats the lookup and the shadow scale but not the placement.
 * OnDisable hides the layer that OnEnable showed.
 */
#include "Game/StoreFront/Results3DCharacterControl.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterShadows.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

void cResults3DCharacterControl::Start()
{
    m_Character = get_gameObject()->GetComponent<c3DMenuCharacter>();
    if (m_Character && m_Character->m_Shadow)
        m_Character->m_Shadow->SetScale(2.0f);
}

void cResults3DCharacterControl::OnEnable()
{
    // The engine runs OnEnable before Start, so the character is normally still unset on the first
    // enable. The placement depends on that order, as it is skipped once m_Character is set.
    if (!m_Character)
    {
        m_Character = get_gameObject()->GetComponent<c3DMenuCharacter>();
        if (m_Character)
        {
            if (m_Character->m_Shadow)
                m_Character->m_Shadow->SetScale(2.0f);
            OrvexEngine::Ref<OrvexEngine::Transform> self = m_Character->get_transform();
            OrvexEngine::Vector3 position = self->get_localPosition();
            // Only the depth changes: a local position of (10, 20, 0) becomes (10, 20, 900).
            position.z = 900.0f;
            self->set_localPosition(position);
        }
    }
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    // Read on each enable, since the equipped character may have changed between two showings.
    if (m_Character && player != nullptr)
        m_Character->ChangeCharacter(player->GetSaveData()->GetEquippedCharacter(), false);
    if (cUIManager* ui = cUIManager::GetInstance())
        ui->UICameraShowLayer(Managed::StringNew("Results3DObject"));
}

// The layer name must stay the same as in OnEnable, or the layer would remain visible after the
// screen has gone.
void cResults3DCharacterControl::OnDisable()
{
    if (cUIManager* ui = cUIManager::GetInstance())
        ui->UICameraHideLayer(Managed::StringNew("Results3DObject"));
}

void cResults3DCharacterControl::RegisterManagedClass()
{
    using namespace Managed;
    using C = cResults3DCharacterControl;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cResults3DCharacterControl", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Character", &C::m_Character, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::OnDisable>("OnDisable", kMethodPrivate)
        .Done();
}
