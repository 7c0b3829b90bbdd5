/*
 * Runs one showing of a drawn prize, from the locked briefcase to the revealed model, with m_State
 * deciding what input does. UpdateContentsOverride reads the manager's current prize, prepares its
 * model and text hidden, and enters STATE_LOCKED, so the manager must have worked out that prize
 * before the contents are built. Taps and the back button meet in ProcessInput, which starts the
 * opening and later closes the popup. The step from opening to open comes from RevealPrize
 * instead, which reports to the manager through PopupFinished. CleanupOverride undoes the setup
 * and reports through PopupHidden.
 */
#include "Game/StoreFront/PopupMysteryBox.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/MysteryBox3DObject.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

#include <string>

namespace
{
// Gives null when the game manager or its audio manager is missing; callers test the result and
// then go on without sound.
cAudioManager* MysteryPopupAudio()
{
    cGameManager* game = cGameManager::GetInstance();
    return game != nullptr ? game->m_AudioManager : nullptr;
}
} // namespace

void RegisterManagedClass(eMysteryState*)
{
    Managed::ClassBuilder<eMysteryState>(kGameAssemblyFileName, "", "eMysteryState").Done();
}

cPopupMysteryBox::cPopupMysteryBox() : m_BackgroundTexture(Managed::StringNew("2D/Loading Screen/loading_screen")) {}

// Answers true in every case, also when the manager is missing or the prize has no model.
bool cPopupMysteryBox::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

// The range tests rely on each prize family having consecutive enum values, with the names used
// here as its first and last. A value placed inside a range takes that family's model without a
// change here; one placed outside needs its own case, or it gets null and the reveal shows text
// only.
OrvexEngine::Ref<OrvexEngine::GameObject> cPopupMysteryBox::PrizeModel(int32_t prize) const
{
    if (prize >= PRIZE_TIER1_GEMS_CURRENCY && prize <= PRIZE_TIER7_GEMS_CURRENCY)
        return m_PrefabGem;
    if (prize >= PRIZE_SMALL_MICROFILMS_CURRENCY && prize <= PRIZE_LARGE_MICROFILMS_CURRENCY)
        return m_PrefabMicrofilm;
    if (prize >= PRIZE_SMALL_BLOCKYBRISKO_CURRENCY && prize <= PRIZE_LARGE_BLOCKYBRISKO_CURRENCY)
        return m_PrefabBriskoBlock;
    if (prize >= PRIZE_SMALL_BLOCKYRILEY_CURRENCY && prize <= PRIZE_LARGE_BLOCKYRILEY_CURRENCY)
        return m_PrefabRezurBlock;
    if (prize >= PRIZE_SMALL_SWIMSUIT_BRISKO_CURRENCY && prize <= PRIZE_LARGE_SWIMSUIT_BRISKO_CURRENCY)
        return m_PrefabBriskoBucketCurrency;
    if (prize >= PRIZE_SMALL_SWIMSUIT_RADIRIZ_CURRENCY && prize <= PRIZE_LARGE_SWIMSUIT_RADIRIZ_CURRENCY)
        return m_PrefabRadirizBucketCurrency;
    switch (prize)
    {
    case PRIZE_5X_MULTIPLIERS: return m_Prefab5XMultiplier;
    case PRIZE_AIRDROPS: return m_PrefabAirdrop;
    case PRIZE_STANDARD_DRONE: return m_PrefabStandardDrone;
    default: return nullptr;
    }
}

void cPopupMysteryBox::UpdateContentsOverride()
{
    if (cAudioManager* audio = MysteryPopupAudio())
        audio->FadeMusic(false, 0.5f);

    // The texture is loaded by its path at each contents update, because CleanupOverride unloads
    // it and clears it from the material.
    if (m_BackgroundQuad && !Managed::IsNullOrEmpty(m_BackgroundTexture))
        if (OrvexEngine::Material* material = m_BackgroundQuad->get_material())
            material->set_mainTexture(OrvexEngine::Resources::Load<OrvexEngine::Texture>(m_BackgroundTexture).Get());

    if (m_3DBriefcase)
        m_3DBriefcase->m_Popup = this;

    cMysteryBoxManager* manager = cMysteryBoxManager::GetInstance();
    // An existing model is kept, so a second contents update in the same showing makes no second
    // copy. CleanupOverride resets m_PrizeObject, which lets the next showing build the model of
    // its own prize.
    if (!m_PrizeObject && manager != nullptr)
        if (OrvexEngine::Ref<OrvexEngine::GameObject> model = PrizeModel(manager->m_CurrentMysteryPrize))
        {
            OrvexEngine::Ref<OrvexEngine::Object> copy = Instantiate(OrvexEngine::Ref<OrvexEngine::Object>(model));
            m_PrizeObject = static_cast<OrvexEngine::GameObject*>(
                OrvexEngine::Binding::CastToClass(copy.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
        }
    if (m_PrizeObject && m_PrizeParent)
    {
        OrvexEngine::Ref<OrvexEngine::Transform> prize = m_PrizeObject->get_transform();
        // The local values are written after the parent is set because they are measured against
        // it: the model sits at the parent's origin, unrotated, with a local scale of 150 on each
        // axis.
        prize->set_parent(m_PrizeParent->get_transform());
        prize->set_localPosition(OrvexEngine::Vector3{0.0f, 0.0f, 0.0f});
        prize->set_localEulerAngles(OrvexEngine::Vector3{0.0f, 0.0f, 0.0f});
        prize->set_localScale(OrvexEngine::Vector3{150.0f, 150.0f, 150.0f});
        // The copy and its children take the popup's own layer in place of the one the prefab was
        // saved with.
        SetLayerRecursively(m_PrizeObject.Get(), get_gameObject()->get_layer());
        // Hidden until RevealPrize, so that the model does not give the prize away while the
        // briefcase is closed.
        m_PrizeObject->SetActive(false);
    }

    if (manager != nullptr && m_MessageText)
    {
        // The text is composed now, while the manager's current values belong to this prize, and
        // stays hidden until RevealPrize.
        PrizeTextSetup();
        m_MessageText->get_gameObject()->SetActive(false);
    }
    // Comes last, and puts a popup object that was used before back to the locked state with its
    // first prompt.
    SetState(STATE_LOCKED);
}

void cPopupMysteryBox::PrizeTextSetup()
{
    cMysteryBoxManager* manager = cMysteryBoxManager::GetInstance();
    if (manager == nullptr || !m_MessageText)
        return;
    const int32_t amount = manager->m_CurrentPrizeAmount;
    KestroKit::VirtualItem* item =
        KestroKit::StoreInfo::GetItemByItemId(Managed::StringToUTF8(manager->m_CurrentPrizeKestroID));
    std::string name = item->Name != nullptr ? Managed::StringToUTF8(item->Name) : std::string();
    // An amount of 1 with a name such as "Gems" gives "1 Gem", while 5 gives "5 Gems". An amount
    // of 0 is treated like 1. The empty test must come before back(), which needs at least one
    // character.
    if (amount <= 1 && !name.empty() && name.back() == 's')
        name.pop_back();
    m_MessageText->set_text(Managed::StringNew((std::to_string(amount) + " " + name).c_str()));
}

// Stores the state and applies the prompt and sound of entering it. The previous state is not
// checked, so the order locked, opening, open is kept by the callers: UpdateContentsOverride,
// ProcessInput and RevealPrize.
void cPopupMysteryBox::SetState(eMysteryState state)
{
    m_State = state;
    switch (state)
    {
    case STATE_LOCKED:
        if (m_TapToContinueText)
        {
            m_TapToContinueText->set_text(Managed::StringNew("Tap to open!"));
            m_TapToContinueText->get_gameObject()->SetActive(true);
        }
        break;
    case STATE_OPENING:
        // The prompt is hidden because taps have no effect in this state.
        if (m_TapToContinueText)
            m_TapToContinueText->get_gameObject()->SetActive(false);
        if (cAudioManager* audio = MysteryPopupAudio())
            audio->TryPlaySound(UI_WEEKLY_TOURNAMENT_WIN, cAudioManager::kNoDelay, true);
        break;
    case STATE_OPEN:
        if (m_TapToContinueText)
        {
            m_TapToContinueText->get_gameObject()->SetActive(true);
            m_TapToContinueText->set_text(Managed::StringNew("Tap to continue!"));
        }
        break;
    }
}

// Reached from UpdatePopupOverride. Only the first touch counts, and only in its Began phase, so a
// finger held down does not open the briefcase and then close the popup as well. The count is
// tested first because GetTouch(0) needs a touch to exist.
void cPopupMysteryBox::ProcessTouchInput()
{
    if (OrvexEngine::Input::get_touchCount() > 0)
    {
        const OrvexEngine::Touch touch = OrvexEngine::Input::GetTouch(0);
        if (touch.get_phase() == OrvexEngine::TouchPhase::Began)
            ProcessInput(touch.get_position());
    }
}

// Feeds the same ProcessInput as the touch path, so both kinds of input step through the same
// states.
void cPopupMysteryBox::ProcessMouseInput()
{
    if (OrvexEngine::Input::GetMouseButtonDown(0))
    {
        const OrvexEngine::Vector3 mouse = OrvexEngine::Input::get_mousePosition();
        ProcessInput(OrvexEngine::Vector2(mouse.x, mouse.y));
    }
}

// The position is not read. That lets BackButtonPressedOverride pass (0, 0) and have the back
// button act exactly like a tap: it opens a locked briefcase, does nothing during the opening and
// closes an open popup.
void cPopupMysteryBox::ProcessInput(OrvexEngine::Vector2)
{
    switch (m_State)
    {
    case STATE_LOCKED:
        if (m_3DBriefcase)
            m_3DBriefcase->OpenBriefcase();
        // Leaving STATE_LOCKED at once sends further taps to the empty case below, so
        // OpenBriefcase is called once per showing.
        SetState(STATE_OPENING);
        break;
    case STATE_OPENING:
        break;
    case STATE_OPEN:
    {
        CloseUnlockedMessagePopup();
        // A missing manager counts as no prize waiting, so the music comes back in that case too.
        cMysteryBoxManager* manager = cMysteryBoxManager::GetInstance();
        // The next waiting prize's popup keeps the music down.
        if (manager == nullptr || manager->GetCurrentBoxCount() <= 0)
            if (cAudioManager* audio = MysteryPopupAudio())
                audio->FadeMusic(true, 2.0f);
        break;
    }
    }
}

// The prize is handed over here through PopupFinished, neither at the tap nor at the close. Text
// and model were prepared in UpdateContentsOverride, so they keep showing this prize whatever
// PopupFinished does to the manager's current values.
void cPopupMysteryBox::RevealPrize()
{
    SetState(STATE_OPEN);
    if (cMysteryBoxManager* manager = cMysteryBoxManager::GetInstance())
        manager->PopupFinished();
    if (m_MessageText)
        m_MessageText->get_gameObject()->SetActive(true);
    if (m_PrizeObject)
        m_PrizeObject->SetActive(true);
    if (m_PrizeAnimation)
    {
        m_PrizeAnimation->Play(Managed::StringNew("MysteryBriefcaseIntroAnim"));
        // Queued behind the intro with CompleteOthers, so the loop starts when the intro has ended
        // rather than cutting it off.
        m_PrizeAnimation->PlayQueued(Managed::StringNew("MysteryBriefcaseLoopAnimation"), OrvexEngine::QueueMode::CompleteOthers);
    }
}

void cPopupMysteryBox::CleanupOverride()
{
    if (m_BackgroundQuad && !Managed::IsNullOrEmpty(m_BackgroundTexture))
        if (OrvexEngine::Material* material = m_BackgroundQuad->get_material())
        {
            // The texture is fetched from the material before the material is cleared, as this is
            // the only place the popup can get it from; it keeps just the path.
            if (OrvexEngine::Texture* texture = material->get_mainTexture())
                OrvexEngine::Resources::UnloadAsset(OrvexEngine::Ref<OrvexEngine::Object>(texture));
            material->set_mainTexture(nullptr);
            OrvexEngine::Resources::UnloadUnusedAssets();
        }
    if (m_PrizeObject)
        Destroy(OrvexEngine::Ref<OrvexEngine::Object>(m_PrizeObject));
    // Cleared before PopupHidden is called: if the manager starts another showing from there,
    // UpdateContentsOverride must find no model, or it would keep the old one.
    m_PrizeObject = nullptr;
    if (cMysteryBoxManager* manager = cMysteryBoxManager::GetInstance())
        manager->PopupHidden();
}

void cPopupMysteryBox::SetLayerRecursively(OrvexEngine::GameObject* object, int32_t layer)
{
    cMysteryBox3DObject::SetLayerRecursively(object, layer);
}

void cPopupMysteryBox::RegisterManagedClass()
{
    using namespace Managed;
    using C = cPopupMysteryBox;
    // Marks m_PrizeObject and m_State as run-time values that are not serialized; the prefabs,
    // texts and other references below are registered without it.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    // The result is dropped; the call is made for its effect on the enum's class, ahead of the
    // m_State field that has this type.
    ClassOf<eMysteryState>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cPopupMysteryBox", cPopupBase::Class())
        .Field("m_MessageText", &C::m_MessageText)
        .Field("m_TapToContinueText", &C::m_TapToContinueText)
        .Field("m_BackgroundQuad", &C::m_BackgroundQuad)
        .Field("m_BackgroundTexture", &C::m_BackgroundTexture)
        .Field("m_3DBriefcase", &C::m_3DBriefcase)
        .Field("m_PrefabGem", &C::m_PrefabGem)
        .Field("m_PrefabMicrofilm", &C::m_PrefabMicrofilm)
        .Field("m_PrefabAirdrop", &C::m_PrefabAirdrop)
        .Field("m_PrefabBriskoBlock", &C::m_PrefabBriskoBlock)
        .Field("m_PrefabRezurBlock", &C::m_PrefabRezurBlock)
        .Field("m_PrefabBriskoBucketCurrency", &C::m_PrefabBriskoBucketCurrency)
        .Field("m_PrefabRadirizBucketCurrency", &C::m_PrefabRadirizBucketCurrency)
        .Field("m_Prefab5XMultiplier", &C::m_Prefab5XMultiplier)
        .Field("m_PrefabStandardDrone", &C::m_PrefabStandardDrone)
        .Field("m_PrizeObject", &C::m_PrizeObject, state)
        .Field("m_PrizeParent", &C::m_PrizeParent)
        .Field("m_PrizeAnimation", &C::m_PrizeAnimation)
        .Field("m_State", &C::m_State, state)
        .Method<&C::UpdatePopupOverride>("UpdatePopup", cPopupBase::kPopupVirtual)
        .Method<&C::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&C::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&C::CleanupOverride>("Cleanup", cPopupBase::kPopupVirtual)
        .Method<&C::BackButtonPressedOverride>("BackButtonPressed", cPopupBase::kPopupVirtual)
        .Method<&C::PrizeTextSetup>("PrizeTextSetup")
        .Method<&C::RevealPrize>("RevealPrize")
        .Method<&C::SetState>("SetState")
        .Method<&C::ProcessTouchInput>("ProcessTouchInput")
        .Method<&C::ProcessMouseInput>("ProcessMouseInput")
        .Method<&C::ProcessInput>("ProcessInput")
        .Method<&C::CloseUnlockedMessagePopup>("CloseUnlockedMessagePopup")
        .Method<&C::SetLayerRecursively>("SetLayerRecursively")
        .Done();
}
