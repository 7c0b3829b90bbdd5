/*
 * Shows one character model on the menu: loads it in the background, places it under this object
 * and connects it to the animation, shader, layer, shadow and gun code. ChangeCharacter drops the
 * old model and starts a load; Update builds the new model once that load is done.
 * m_CharacterSelected is the character asked for, while m_Character follows when the model is
 * built, and fidgets wait until the two agree. The animation controller, shadow and gun manager
 * are all optional.
 */
#include "Game/StoreFront/MenuCharacter.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterShadows.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/CharacterSelectAnimationController.h"
#include "Game/StoreFront/CharacterSelectGunManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

#include <string>

using OrvexEngine::Ref;

namespace
{
Ref<OrvexEngine::GameObject> MenuCharacterAsGameObject(Ref<OrvexEngine::Object> object)
{
    // Instantiate gives back a plain Object, so the clone has to be cast before its transform and
    // components can be reached.
    return static_cast<OrvexEngine::GameObject*>(
        OrvexEngine::Binding::CastToClass(object.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
}

void MenuCharacterShowShadow(const Ref<cCharacter2DShadow>& shadow, bool show)
{
    if (shadow)
        shadow->get_gameObject()->SetActive(show);
}
} // namespace

c3DMenuCharacter::c3DMenuCharacter() : m_layerName(Managed::StringNew("MenuScrollCharacter")) {}

void c3DMenuCharacter::Awake()
{
    // Both fields start at the equipped character, but no model is loaded here; that takes a
    // ChangeCharacter call.
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
        m_Character = m_CharacterSelected = player->GetSaveData()->GetEquippedCharacter();
    m_AnimationController = get_gameObject()->GetComponent<CharacterSelectAnimationController>();
    if (m_ShadowPrefab)
    {
        Ref<OrvexEngine::GameObject> shadow =
            MenuCharacterAsGameObject(OrvexEngine::Object::Instantiate(Ref<OrvexEngine::Object>(m_ShadowPrefab)));
        shadow->get_transform()->SetParent(get_transform(), true);
        // Set after the parenting, because a local position is relative to the parent.
        shadow->get_transform()->set_localPosition(OrvexEngine::Vector3{0.0f, 0.0f, 0.0f});
        m_Shadow = shadow->GetComponent<cCharacter2DShadow>();
        // Stays hidden until Update has found a bone for it to follow.
        shadow->SetActive(false);
    }
}

void c3DMenuCharacter::OnEnable()
{
    // Serves a model kept from an earlier enable; a newly loaded one is started by Update when it
    // is built.
    if (m_RunnerObject && m_AnimationController)
        m_AnimationController->StartCharacter();
    if (m_GunManager)
        m_GunManager->SetupGuns();
}

void c3DMenuCharacter::OnDisable()
{
    if (m_GunManager)
        m_GunManager->ResetGuns();
    // Without this flag the model is kept through the disable, and OnEnable restarts its
    // animation.
    if (m_bDestroyOnDisable)
    {
        DropModel();
        OrvexEngine::Resources::UnloadUnusedAssets();
    }
}

void c3DMenuCharacter::DropModel()
{
    if (m_RunnerObject)
        OrvexEngine::Object::Destroy(Ref<OrvexEngine::Object>(m_RunnerObject));
    // An empty reference is what lets Update build again, as its build step runs only when there
    // is no model.
    m_RunnerObject = nullptr;
}

void c3DMenuCharacter::FidgetOnArrival()
{
    // Only records the wish: Update plays the fidget once the chosen character is in place. The
    // first of the two fidgets is picked at even odds, and the next follows after 8 to 12 seconds.
    m_bDoFidget = true;
    m_bFidgetOne = OrvexEngine::Random::get_value() < 0.5f;
    m_fFidgetTimer = OrvexEngine::Random::Range(8.0f, 12.0f);
}

void c3DMenuCharacter::ChangeCharacter(int newCharacter, bool fidgetOnArrival)
{
    // Counts calls, including those that change nothing.
    ++m_ChangeCount;
    // A repeat for the model on show also skips the arrival fidget. While a load is still running
    // there is no model, so a repeat then starts a new load.
    if (m_RunnerObject && newCharacter == m_CharacterSelected)
        return;
    m_CharacterSelected = newCharacter;
    if (fidgetOnArrival)
        FidgetOnArrival();
    // The old model goes before the new one has loaded, so the place stands empty in between.
    DropModel();
    const std::string path = std::string("CharacterSelect/") + GetRunnerName(newCharacter);
    // Replaces the earlier request, so when characters are changed quickly only the latest load is
    // turned into a model.
    m_CharacterResource = OrvexEngine::Resources::LoadAsync(Managed::StringNew(path.c_str()));
}

void c3DMenuCharacter::Update()
{
    if (!m_RunnerObject && m_CharacterResource != nullptr && m_CharacterResource->get_isDone())
    {
        Ref<OrvexEngine::Object> asset = m_CharacterResource->get_asset();
        if (!asset)
            return; // a load without a model cannot be placed
        Ref<OrvexEngine::Transform> self = get_transform();
        m_RunnerObject = MenuCharacterAsGameObject(OrvexEngine::Object::Instantiate(asset, self->get_position(), self->get_rotation()));
        Ref<OrvexEngine::Transform> model = m_RunnerObject->get_transform();
        model->SetParent(self, true);
        // Overrides the position given at creation. An offset of (0, 1, 2) with a z position of 3
        // puts the model at (0, 1, 5) relative to this object.
        model->set_localPosition(m_PositionOffset + OrvexEngine::Vector3{0.0f, 0.0f, m_CharacterZPos});
        model->set_localScale(m_Scale);
        model->set_localEulerAngles(m_Rotation);
        if (m_AnimationController)
        {
            // The new model's animator must be handed over before the start, or the controller
            // would start without it.
            m_AnimationController->AssignAnimationControler(m_RunnerObject->GetComponent<OrvexEngine::Animator>());
            m_AnimationController->StartCharacter();
        }
        // Makes the two character fields agree, so a waiting arrival fidget can play in this same
        // frame.
        m_Character = m_CharacterSelected;
        cGameManager* game = cGameManager::GetInstance();
        if (game != nullptr && game->m_CharacterController)
            game->m_CharacterController->SetCharacterShader(static_cast<eRunner>(m_Character));
        const int32_t layer = OrvexEngine::LayerMask::NameToLayer(m_layerName);
        // A layer belongs to each object and is not inherited, so every part is set, inactive ones
        // included in case they are switched on later.
        Managed::Array<OrvexEngine::Transform*>* parts = m_RunnerObject->GetComponentsInChildren<OrvexEngine::Transform>(true);
        for (int32_t i = 0; i < parts->m_Length; ++i)
            Ref<OrvexEngine::Transform>((*parts)[i])->get_gameObject()->set_layer(layer);
        if (m_Shadow)
        {
            // The first active part (the model included) named after the pelvis bone.
            Managed::Array<OrvexEngine::Transform*>* active = m_RunnerObject->GetComponentsInChildren<OrvexEngine::Transform>(false);
            for (int32_t i = 0; i < active->m_Length; ++i)
            {
                Ref<OrvexEngine::Transform> part((*active)[i]);
                // Matches any name that contains the text, so the order of the parts decides
                // between several. With no match the shadow is left as it was.
                if (Managed::StringToUTF8(part->get_name()).find("Bip01 Pelvis") != std::string::npos)
                {
                    m_Shadow->m_FollowPoint = part;
                    MenuCharacterShowShadow(m_Shadow, true);
                    break;
                }
            }
        }
        // Fetched anew for each model; one without guns leaves this unset, and the enable and
        // disable steps then skip the guns.
        m_GunManager = m_RunnerObject->GetComponent<cCharacterSelectGunManager>();
        if (m_GunManager && m_bSetupGun)
        {
            m_GunManager->SetupGuns();
            m_bSetupGun = false;
        }
    }
    else if (m_AnimationController && m_AnimationController->IsUnloadRunner())
    {
        DropModel();
        MenuCharacterShowShadow(m_Shadow, false);
        // Leaves before the fidget code, as no model remains to play it.
        return;
    }
    // While a different character is loading, the arrival fidget stays pending and the idle timer
    // stands still.
    if (m_Character != m_CharacterSelected)
        return;
    if (m_bDoFidget)
    {
        if (m_AnimationController)
            m_AnimationController->Fidget(m_bFidgetOne);
        m_bDoFidget = false;
    }
    else if (m_fFidgetTimer > 0.0f)
    {
        // Reached only with time left on the timer. At zero no idle fidget comes until
        // FidgetOnArrival sets a new wait.
        m_fFidgetTimer -= OrvexEngine::Time::get_deltaTime();
        if (m_fFidgetTimer <= 0.0f)
        {
            // Idle fidgets alternate: if the arrival played the first kind, the next is the
            // second, then the first again, each after a fresh random wait.
            m_bFidgetOne = !m_bFidgetOne;
            m_fFidgetTimer = OrvexEngine::Random::Range(8.0f, 12.0f);
            if (m_AnimationController)
                m_AnimationController->Fidget(m_bFidgetOne);
        }
    }
}

void c3DMenuCharacter::RegisterManagedClass()
{
    using namespace Managed;
    using C = c3DMenuCharacter;
    // Marks the values the component works out at run time, which are kept private and out of
    // serialization.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "c3DMenuCharacter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RunnerObject", &C::m_RunnerObject, state)
        .Field("m_Character", &C::m_Character, state)
        .Field("m_CharacterSelected", &C::m_CharacterSelected, state)
        .Field("m_CharacterResource", &C::m_CharacterResource, state)
        .Field("m_AnimationController", &C::m_AnimationController, state)
        .Field("m_GunManager", &C::m_GunManager, state)
        .Field("m_Rotation", &C::m_Rotation)
        .Field("m_Scale", &C::m_Scale)
        .Field("m_PositionOffset", &C::m_PositionOffset)
        .Field("m_bDoFidget", &C::m_bDoFidget, state)
        .Field("m_bFidgetOne", &C::m_bFidgetOne, state)
        .Field("m_fFidgetTimer", &C::m_fFidgetTimer, state)
        .Field("m_layerName", &C::m_layerName)
        .Field("m_ShadowPrefab", &C::m_ShadowPrefab)
        .Field("m_Shadow", &C::m_Shadow, state)
        .Field("m_bSetupGun", &C::m_bSetupGun, state)
        .Field("m_bDestroyOnDisable", &C::m_bDestroyOnDisable)
        .Field("m_CharacterZPos", &C::m_CharacterZPos)
        .Field("m_ChangeCount", &C::m_ChangeCount, state)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::ChangeCharacter>("ChangeCharacter")
        .Method<&C::FidgetOnArrival>("FidgetOnArrival")
        .Method<&C::IsCharacterReady>("IsCharacterReady")
        .Done();
}
