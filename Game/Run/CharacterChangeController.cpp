/*
 * Keeps the store's current item, the 3D preview, the carousel and the outfit buttons in step.
 * Carousel steps, carousel callbacks and outfit clicks end in ChangeCharacter, which updates the
 * preview and the store item and then rebuilds the buttons. The chosen index is not kept here: it
 * is read back from the store item manager whenever it is needed, so that manager must be updated
 * before anything that reads it. Update runs two countdowns, one that delays OnEnter after
 * enabling and one that delays placing the highlight.
 */
#include "Game/Run/CharacterChangeController.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/UI/UIManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

using OrvexEngine::Ref;

void RegisterManagedClass(cCharacterChangeController::eDirection*)
{
    Managed::ClassBuilder<cCharacterChangeController::eDirection>(kGameAssemblyFileName, "",
                                                                  "cCharacterChangeController/eDirection", nullptr,
                                                                  Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

namespace
{
// Gives native code the managed indexing rules: a null array or a bad index raises instead of
// reading stray memory. With a length of 3, indexes 0 to 2 pass and 3 raises. The lines after each
// check rely on Raise not returning.
template <typename T> T* CharacterChangeElement(Managed::Array<T*>* array, int index)
{
    if (array == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    if (index < 0 || index >= array->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    return (*array)[index];
}

// Looks the manager up afresh on each call, so no pointer to it is held between frames.
cCharacterManager& CharacterChangeCharacters()
{
    return *Ref<cCharacterManager>(cCharacterManager::GetInstance());
}
} // namespace

// Fills the page even when OnEnable left early because the store was not ready. When it was ready,
// OnEnter runs again once the short delay is over, which m_bFirstTimeOnly allows for.
void cCharacterChangeController::Start()
{
    OnEnter();
}

void cCharacterChangeController::OnEnable()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr || !store->HasKestroBeenInitialised())
        return;
    EnableCamera();
    if (m_ScrollSnap)
        m_ScrollSnap->get_gameObject()->SetActive(true);
    // At 60 frames a second a frame lasts about 0.017 s, longer than this 0.01 s, so OnEnter
    // normally runs in the next Update.
    m_OnEnterDelay = kOnEnterDelay;
}

// Runs without asking the store, so it also follows an OnEnable that returned early. The
// countdowns keep their values.
void cCharacterChangeController::OnDisable()
{
    if (m_ScrollSnap)
        m_ScrollSnap->get_gameObject()->SetActive(false);
    DisableCamera();
}

// Both timers are idle at zero and count down while above it; the inner test sits inside the
// running branch, so each one fires once per arming.
void cCharacterChangeController::Update()
{
    const float dt = OrvexEngine::Time::get_deltaTime();
    if (m_OnEnterDelay > 0.0f)
    {
        m_OnEnterDelay -= dt;
        if (m_OnEnterDelay <= 0.0f)
        {
            m_OnEnterDelay = 0.0f;
            OnEnter();
        }
    }
    // OnEnter just above may have set this to 0.1 in the same frame, in which case this frame's
    // time is already taken off it.
    if (m_bOutfitHighlightPositioning > 0.0f)
    {
        m_bOutfitHighlightPositioning -= dt;
        if (m_bOutfitHighlightPositioning <= 0.0f)
        {
            const int outfit = CharacterChangeCharacters().GetOutfitIndex(
                static_cast<eRunner>(m_StoreItemManager->GetCurrentItemIndex()));
            if (outfit >= 0)
            {
                Ref<OrvexEngine::UI::Button> button = CharacterChangeElement(m_OutfitButtons, outfit);
                // The position is read now, not when the buttons were switched on, so a button
                // moved in the meantime still gets the highlight on top of it.
                m_OutfitHighlight->get_transform()->set_position(button->get_transform()->get_position());
                m_OutfitHighlight->SetActive(true);
            }
            else
                m_OutfitHighlight->SetActive(false);
            m_bOutfitHighlightPositioning = 0.0f;
        }
    }
}

void cCharacterChangeController::OnEnter()
{
    if (cGameManager::GetInstance() == nullptr)
        return;
    if (m_bFirstTimeOnly)
    {
        // Has to come before the current index is read below, so that a starting character chosen
        // here is the one shown. Nothing in this class sets the flag again.
        m_StoreItemManager->WorkOutStartingCharacter();
        m_bFirstTimeOnly = false;
    }
    m_StoreItemManager->RefreshPurchaseButton(false);
    const int current = m_StoreItemManager->GetCurrentItemIndex();
    // Goes straight to the preview because ChangeCharacter returns at once when asked for the
    // current index, which is exactly the case here.
    m_3DMenuCharacter->ChangeCharacter(current, true);
    if (m_ScrollSnap && m_ScrollSnap->m_NumScreens >= 1)
        m_ScrollSnap->MoveToScreen(CharacterChangeCharacters().GetScrollIndex(static_cast<eRunner>(current)), false);
    UpdateOutfitButtons();
}

// Works in carousel positions, not runner values: the current runner is turned into a position,
// stepped, and the entry found there gives the new runner.
void cCharacterChangeController::TryMove(eDirection direction)
{
    cCharacterManager& characters = CharacterChangeCharacters();
    const int last = characters.GetScrollCharactersCount() - 1;
    int scroll = characters.GetScrollIndex(static_cast<eRunner>(m_StoreItemManager->GetCurrentItemIndex()));
    // Right lowers the position and left raises it. With five entries, right from 0 wraps to 4 and
    // left from 4 wraps to 0.
    if (direction == DIRECTION_RIGHT)
        scroll = scroll == 0 ? last : scroll - 1;
    else if (direction == DIRECTION_LEFT)
        scroll = scroll == last ? 0 : scroll + 1;
    // An empty list fails this test whatever scroll holds, so the element read below always has a
    // valid index.
    if (characters.Characters == nullptr || scroll < 0 || scroll >= characters.Characters->m_Size)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentOutOfRangeException,
                                             "Index was out of range. Must be non-negative and less than the size of the collection."));
    const CharacterForScrollBox* entry =
        *static_cast<CharacterForScrollBox**>(Managed::ListElementAddress(characters.Characters, scroll));
    // A step selects the entry's m_Type, while ChangedScrollCharacter selects its m_OutfitRunner.
    ChangeCharacter(entry->m_Type);
    if (m_ScrollSnap)
        m_ScrollSnap->MoveToScreen(scroll, false);
}

void cCharacterChangeController::ChangeCharacter(int character)
{
    if (character == m_StoreItemManager->GetCurrentItemIndex())
        return;
    m_3DMenuCharacter->ChangeCharacter(character, true);
    // Must precede UpdateOutfitButtons, which reads the current index back from this manager and
    // would otherwise build the old character's buttons.
    m_StoreItemManager->SetCurrentItem(character);
    UpdateOutfitButtons();
}

void cCharacterChangeController::UpdateOutfitButtons()
{
    cCharacterManager& characters = CharacterChangeCharacters();
    const eRunner current = static_cast<eRunner>(m_StoreItemManager->GetCurrentItemIndex());
    const CharacterForScrollBox* entry = characters.GetScrollEntry(current);
    const int outfits = characters.GetOutfitCount(current);
    // A null array counts as no buttons, so both loops below do nothing.
    const int buttons = OutfitButtonObjects != nullptr ? OutfitButtonObjects->m_Length : 0;
    // With fewer than two outfits there is nothing to choose between, so the row and the highlight
    // are hidden.
    if (outfits < 2)
    {
        for (int i = 0; i < buttons; ++i)
            Ref<OrvexEngine::GameObject>((*OutfitButtonObjects)[i])->SetActive(false);
        m_OutfitHighlight->SetActive(false);
        return;
    }
    // The button count sets the limit. With four buttons, three outfits show buttons 0 to 2 and
    // hide button 3, while six outfits show just the first four.
    for (int i = 0; i < buttons; ++i)
    {
        if (i < outfits)
        {
            const sOutfit& outfit = entry->GetOutfit(i);
            const OrvexEngine::Color primary = outfit.m_PrimaryColour;
            Ref<OrvexEngine::UI::Button> button = CharacterChangeElement(m_OutfitButtons, i);
            // This is a local copy; the button changes when set_colors hands it back.
            OrvexEngine::UI::ColorBlock colours = button->get_colors();
            colours.set_normalColor(primary);
            colours.set_highlightedColor(primary);
            // Pressed is the primary colour at half brightness, so a channel of 0.8 becomes 0.4,
            // with alpha fixed at 1.
            colours.set_pressedColor(OrvexEngine::Color(primary.r * 0.5f, primary.g * 0.5f, primary.b * 0.5f, 1.0f));
            colours.set_colorMultiplier(1.0f);
            button->set_colors(colours);
            Ref<OrvexEngine::UI::Image>(CharacterChangeElement(m_OutfitButtonForegrounds, i))->set_color(outfit.m_SecondaryColour);
        }
        Ref<OrvexEngine::GameObject>((*OutfitButtonObjects)[i])->SetActive(i < outfits);
    }
    // Hidden until the countdown in Update has placed it, so it is not seen over the previous
    // character's outfit.
    m_OutfitHighlight->SetActive(false);
    m_bOutfitHighlightPositioning = kHighlightDelay;
}

void cCharacterChangeController::EnableCamera()
{
    if (cUIManager* ui = cUIManager::GetInstance())
        ui->UICameraShowLayer(Managed::StringNew(kCharacterLayer));
}

void cCharacterChangeController::DisableCamera()
{
    if (cUIManager* ui = cUIManager::GetInstance())
        ui->UICameraHideLayer(Managed::StringNew(kCharacterLayer));
}

void cCharacterChangeController::FirstScroll()
{
    // Follows the preview's own selection instead of the store item, and moves the carousel
    // without changing either.
    if (m_ScrollSnap)
        m_ScrollSnap->MoveToScreen(
            CharacterChangeCharacters().GetScrollIndex(static_cast<eRunner>(m_3DMenuCharacter->m_CharacterSelected)), false);
}

void cCharacterChangeController::ChangedScrollCharacter()
{
    if (m_ScrollSnap)
        ChangeCharacter(m_ScrollcontentsCreator->GetCurrentScrollCharacter()->m_OutfitRunner);
}

void cCharacterChangeController::OnOutfitButtonClicked(int buttonIndex)
{
    const int screen = m_ScrollSnap->GetCurrentScreen();
    // A refused click changes nothing and makes no sound. The outfit runner is read after this
    // call, so one stored by the click is picked up.
    if (!m_ScrollcontentsCreator->OutfitButtonClicked(screen, buttonIndex))
        return;
    ChangeCharacter(m_ScrollcontentsCreator->GetCurrentScrollCharacter()->m_OutfitRunner);
    Ref<cAudioManager>(Ref<cGameManager>(cGameManager::GetInstance())->m_AudioManager)
        ->TryPlaySound(UI_BUTTON_PRESS, cAudioManager::kNoDelay, true);
}

void cCharacterChangeController::RegisterManagedClass()
{
    using namespace Managed;
    using T = cCharacterChangeController;
    // The strings are the names registered for the managed side, separate from the C++
    // identifiers, so renaming a member does not rename its entry here.
    ClassBuilder<T>(kGameAssemblyFileName, "", "cCharacterChangeController", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("UICamera", &T::UICamera)
        .Field("m_ScrollSnap", &T::m_ScrollSnap)
        .Field("m_StoreItemManager", &T::m_StoreItemManager)
        .Field("m_3DMenuCharacter", &T::m_3DMenuCharacter)
        .Field("m_ScrollcontentsCreator", &T::m_ScrollcontentsCreator)
        .Field("OutfitButtonObjects", &T::OutfitButtonObjects)
        .Field("m_OutfitButtons", &T::m_OutfitButtons)
        .Field("m_OutfitButtonForegrounds", &T::m_OutfitButtonForegrounds)
        .Field("m_OutfitHighlight", &T::m_OutfitHighlight)
        .Field("m_bOutfitHighlightPositioning", &T::m_bOutfitHighlightPositioning, kFieldPrivate)
        .Field("m_OnEnterDelay", &T::m_OnEnterDelay, kFieldPrivate)
        .Field("m_bFirstTimeOnly", &T::m_bFirstTimeOnly, kFieldPrivate)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&T::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::OnEnter>("OnEnter")
        .Method<&T::TryMove>("TryMove")
        .Method<&T::ChangeCharacter>("ChangeCharacter")
        .Method<&T::UpdateOutfitButtons>("UpdateOutfitButtons")
        .Method<&T::EnableCamera>("EnableCamera")
        .Method<&T::DisableCamera>("DisableCamera")
        .Method<&T::FirstScroll>("FirstScroll")
        .Method<&T::ChangedScrollCharacter>("ChangedScrollCharacter")
        .Method<&T::OnOutfitButtonClicked>("OnOutfitButtonClicked")
        .Done();
}
