/*
 * Fills the character strip and keeps its cells up to date. Start clones the cell prefab once per
 * carousel entry, hands each clone its runner, snap and page controller, and only then calls Init,
 * because Init draws from those fields. The cells land in m_Items, and that index doubles as the
 * carousel position: Update, SetTick, OutfitButtonClicked and the snap's current screen all rely
 * on the two agreeing. A cell keeps two runners, the entry's main one for position, ownership and
 * the seen flag, and the outfit on show for the picture, the logo and the page.
 */
#include "Game/StoreFront/ScrollContentsCreator.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "Game/UI/NewItemNotificationManager.h"
#include "ScriptApi/GUIStyle.h"

#include <string>

using OrvexEngine::Ref;


// Needs m_ScrollRunner and m_OutfitRunner set beforehand, since the picture is chosen from the
// outfit. A child that is not found leaves its reference empty, and the methods that use it test
// for that.
void cScrollCharacter::Init()
{
    Ref<OrvexEngine::Transform> self = get_transform();
    m_Tick = self->FindChild(Managed::StringNew("Tick"));
    m_TickPurchased = self->FindChild(Managed::StringNew("Tick_Purchased"));
    m_NewIcon = self->FindChild(Managed::StringNew("NewIcon"));
    SetTickVisible(false);
    UpdateCharacterImage();
    // Scaling comes after the picture is loaded: the vertical position is worked out from the
    // picture's height, which the native-size step has just changed.
    SetImageScale(m_Scale);
}

void cScrollCharacter::SetTickVisible(bool visible)
{
    // The flag is kept even when the cell has no tick child to switch.
    m_bTickVisible = visible;
    if (m_Tick)
        m_Tick->get_gameObject()->SetActive(visible);
}

void cScrollCharacter::UpdateCharacterImage()
{
    const std::string path = std::string("2D/CharacterSelect/character_") + GetRunnerName(m_OutfitRunner);
    Ref<OrvexEngine::Sprite> sprite = OrvexEngine::Resources::Load<OrvexEngine::Sprite>(Managed::StringNew(path.c_str()));
    if (m_Image)
    {
        m_Image->set_sprite(sprite);
        // This changes the height that SetImageScale positions from, but not the position itself.
        // After an outfit change the strip's next Update places the picture again.
        m_Image->SetNativeSize();
    }
    if (cCharacterManager* characters = cCharacterManager::GetInstance())
    {
        // The logo follows the outfit on show, not the entry's main character, so it can change
        // with the outfit. Without a character manager both logos stay as they were.
        const bool evil = characters->IsEvil(static_cast<eRunner>(m_OutfitRunner));
        if (m_EvilLogo)
            m_EvilLogo->SetActive(evil);
        if (m_GoodLogo)
            m_GoodLogo->SetActive(!evil);
    }
}

void cScrollCharacter::UpdateTickPurchasedVisible()
{
    if (!m_TickPurchased)
        return;
    cCharacterManager* characters = cCharacterManager::GetInstance();
    // With no character manager the tick is hidden instead of left as it was. Ownership is asked
    // for the main character, so switching outfits does not affect this tick.
    m_TickPurchased->get_gameObject()->SetActive(characters != nullptr &&
                                                 characters->IsCharacterOwned(static_cast<eRunner>(m_ScrollRunner)));
}

bool cScrollCharacter::ChangeOutfitCharacter(int index)
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    const CharacterForScrollBox* entry = Ref<cCharacterManager>(characters)->GetScrollEntry(static_cast<eRunner>(m_ScrollRunner));
    // With three outfits, 0 to 2 are accepted; 3 or -1 returns here before the outfit or the
    // picture is touched.
    if (index < 0 || index >= entry->OutfitCount())
        return false;
    m_OutfitRunner = entry->GetOutfit(index).m_Outfit;
    UpdateCharacterImage();
    return true;
}

void cScrollCharacter::ChangeToOutfitCharacter(eRunner runner)
{
    cCharacterManager& characters = *Ref<cCharacterManager>(cCharacterManager::GetInstance());
    // Two runners belong to the same entry when the manager gives them the same carousel position.
    // A runner of another entry leaves this cell unchanged.
    if (characters.GetScrollIndex(runner) == characters.GetScrollIndex(static_cast<eRunner>(m_ScrollRunner)))
    {
        m_OutfitRunner = runner;
        UpdateCharacterImage();
    }
}

void cScrollCharacter::SetImageScale(float scale)
{
    if (!m_Image)
        return;
    Ref<OrvexEngine::RectTransform> picture = m_Image->get_rectTransform();
    picture->set_localScale(OrvexEngine::Vector3{scale, scale, scale});
    OrvexEngine::Vector3 position = picture->get_localPosition();
    // Scaling works about the pivot, so for a centred pivot the middle must rise by half the
    // scaled height to keep the lower edge still. With a height of 200 and an offset of -69, scale
    // 0.5 gives y = 50 - 69 = -19 and scale 0.8 gives y = 80 - 69 = 11; the lower edge is at -69
    // both times.
    position.y = picture->get_sizeDelta().y * 0.5f * scale + m_YOffset;
    picture->set_localPosition(position);
}

void cScrollCharacter::UpdateNewIcon()
{
    // A badge that is already off ends the call here, before the save data is consulted.
    if (!m_NewIcon || !m_NewIcon->get_gameObject()->get_activeSelf())
        return;
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    if (player != nullptr && player->GetSaveData()->GetCharacterSeen(static_cast<eRunner>(m_ScrollRunner)))
        m_NewIcon->get_gameObject()->SetActive(false);
}

// Gives an empty reference when the cell has no badge child, so a caller needs no access to
// m_NewIcon to find that out.
Ref<OrvexEngine::GameObject> cScrollCharacter::GetNewIcon()
{
    return m_NewIcon ? m_NewIcon->get_gameObject() : Ref<OrvexEngine::GameObject>();
}

void cScrollCharacter::ItemClicked()
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    // Without a manager or a snap the click does nothing at all, so the page never changes while
    // the strip stays put. The page controller is optional and is tested on its own.
    if (characters == nullptr || !m_ScrollBoxSnap)
        return;
    if (m_CharacterChangeController)
        m_CharacterChangeController->ChangeCharacter(m_OutfitRunner);
    // The position is looked up from the main character, while the page above was given the
    // outfit.
    m_ScrollBoxSnap->MoveToScreen(characters->GetScrollIndex(static_cast<eRunner>(m_ScrollRunner)), false);
}

void cScrollCharacter::RegisterManagedClass()
{
    using namespace Managed;
    using T = cScrollCharacter;
    // Fields are listed in the order the struct declares them. The tick flag is marked as not
    // serialized, as Init sets it afresh.
    ClassBuilder<T>(kGameAssemblyFileName, "", "cScrollCharacter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CharacterChangeController", &T::m_CharacterChangeController)
        .Field("m_ScrollBoxSnap", &T::m_ScrollBoxSnap)
        .Field("m_ScrollRunner", &T::m_ScrollRunner)
        .Field("m_OutfitRunner", &T::m_OutfitRunner)
        .Field("m_Tick", &T::m_Tick)
        .Field("m_TickPurchased", &T::m_TickPurchased)
        .Field("m_Image", &T::m_Image)
        .Field("m_YOffset", &T::m_YOffset)
        .Field("m_Scale", &T::m_Scale)
        .Field("m_NewIcon", &T::m_NewIcon)
        .Field("m_GoodLogo", &T::m_GoodLogo)
        .Field("m_EvilLogo", &T::m_EvilLogo)
        .Field("m_bTickVisible", &T::m_bTickVisible, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::Init>("Init")
        .Method<&T::SetTickVisible>("SetTickVisible")
        .Method<&T::UpdateCharacterImage>("UpdateCharacterImage")
        .Method<&T::UpdateTickPurchasedVisible>("UpdateTickPurchasedVisible")
        .Method<&T::ChangeOutfitCharacter>("ChangeOutfitCharacter")
        .Method<&T::ChangeToOutfitCharacter>("ChangeToOutfitCharacter")
        .Method<&T::SetImageScale>("SetImageScale")
        .Method<&T::UpdateNewIcon>("UpdateNewIcon")
        .Method<&T::GetNewIcon>("GetNewIcon")
        .Method<&T::ItemClicked>("ItemClicked")
        .Done();
}

// The list exists from construction, which is why the loops below read its size without a null
// test.
cScrollContentsCreator::cScrollContentsCreator()
    : m_Items(static_cast<Managed::List<cScrollCharacter*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cScrollCharacter*>>(), 16)))
{
}

void cScrollContentsCreator::Start()
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    if (characters == nullptr)
        return;
    Ref<OrvexEngine::Transform> strip = get_transform();
    // Must be fetched before SetupScrollBox, which writes the strip's width through it and skips
    // that step when it is empty.
    m_RectTransform = get_gameObject()->GetComponent<OrvexEngine::RectTransform>();
    SetupScrollBox();
    for (int i = 0; i < characters->GetScrollCharactersCount(); ++i)
    {
        // Leaving the loop instead of the method lets the equipped and owned ticks below still
        // reach the cells already in the list.
        if (!m_ScrollItem)
            break; // no cell prefab: the scene lists its cells itself
        Ref<OrvexEngine::Object> copy = OrvexEngine::Object::Instantiate(Ref<OrvexEngine::Object>(m_ScrollItem),
                                                                        strip->get_position(), strip->get_rotation());
        Ref<OrvexEngine::GameObject> made = static_cast<OrvexEngine::GameObject*>(
            OrvexEngine::Binding::CastToClass(copy.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
        made->get_transform()->SetParent(strip, true);
        // Set after parenting, because a move that keeps the world transform may rewrite the local
        // scale.
        made->get_transform()->set_localScale(OrvexEngine::Vector3{1.0f, 1.0f, 1.0f});
        Ref<cScrollCharacter> cell = made->GetComponent<cScrollCharacter>();
        if (!cell)
            continue; // an empty cell: later positions shift
        const eRunner main = characters->GetScrollCharacterFromIndex(i);
        // The cell starts on the entry's main character; the equipped outfit is applied after the
        // loop. These four fields must be filled before Init and before a click can arrive.
        cell->m_ScrollRunner = cell->m_OutfitRunner = main;
        cell->m_ScrollBoxSnap = m_ScrollSnap;
        cell->m_CharacterChangeController = m_CharacterChangeController;
        cell->Init();
        // ListAdd takes the address of the element, so the pointer needs a local variable to live
        // in.
        cScrollCharacter* added = cell.Get();
        Managed::ListAdd(m_Items, &added);
        cell->UpdateNewIcon();
        cNewItemNotificationManager* badges = cNewItemNotificationManager::GetInstance();
        // The badge array is indexed by the runner's value, not by the strip position, hence the
        // test at both ends. The badge is stored even if UpdateNewIcon has just hidden it.
        if (badges != nullptr && badges->m_CharactersItemsIcons != nullptr && main >= 0 &&
            main < badges->m_CharactersItemsIcons->m_Length)
            (*badges->m_CharactersItemsIcons)[main] = cell->GetNewIcon().Get();
    }
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
    {
        const eRunner equipped = player->GetSaveData()->GetEquippedCharacter();
        // The equipped character may be an outfit of an entry, so its position comes from the
        // manager. The range test matters because m_Items can hold fewer cells than the carousel
        // has entries, and GetScrollCharacter raises outside the list.
        const int index = characters->GetScrollIndex(equipped);
        if (index >= 0 && index < m_Items->m_Size)
        {
            GetScrollCharacter(index)->ChangeToOutfitCharacter(equipped);
            GetScrollCharacter(index)->SetTickVisible(true);
        }
    }
    UpdatedPurchasedTicks();
    // Comes last, so the page's first scroll finds the cells, the equipped outfit and the ticks in
    // place.
    if (m_CharacterChangeController)
        m_CharacterChangeController->FirstScroll();
}

// Works from the prefab's width and the entry count, so it can run before any cell exists. For a
// view of 800, cells of 200, spacing 10 and 5 entries, the padding is 400 - 100 = 300 and the
// strip is 600 + 1000 + 40 = 1640 wide. The first cell's middle then lies at 300 + 100 = 400, half
// the view.
void cScrollContentsCreator::SetupScrollBox()
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    if (characters == nullptr || !m_ScrollItem || !m_ScrollSnap)
        return;
    const int count = characters->GetScrollCharactersCount();
    Ref<OrvexEngine::RectTransform> cellRect = m_ScrollItem->GetComponent<OrvexEngine::RectTransform>();
    Ref<OrvexEngine::RectTransform> viewRect = m_ScrollSnap->get_gameObject()->GetComponent<OrvexEngine::RectTransform>();
    const float cellWidth = cellRect ? cellRect->get_rect().get_width() : 0.0f;
    const float viewWidth = viewRect ? viewRect->get_rect().get_width() : 0.0f;
    // The fraction is dropped here, and the strip's width below uses the same whole number, so the
    // layout and the width agree.
    const int padding = static_cast<int>(viewWidth * 0.5f - cellWidth * 0.5f);
    const float spacing = m_Layout ? m_Layout->get_spacing() : 0.0f;
    if (m_Layout)
    {
        m_Layout->get_padding()->set_left(padding);
        m_Layout->get_padding()->set_right(padding);
    }
    if (m_RectTransform)
    {
        OrvexEngine::Vector2 size = m_RectTransform->get_sizeDelta();
        size.x = static_cast<float>(2 * padding) + static_cast<float>(count) * cellWidth +
                 static_cast<float>(count - 1) * spacing;
        m_RectTransform->set_sizeDelta(size);
    }
    // The snap is started once the strip has its final width, and then reset with the manager's
    // count, as the cells are yet to be made.
    m_ScrollSnap->Start();
    m_ScrollSnap->ResetToDefault(count);
}

float cScrollContentsCreator::ScaleAtDistance(float distance) const
{
    float scale = m_BaseScale;
    // The growth is linear. With the default values, distance 0 gives 0.5 + 0.3 = 0.8, distance 40
    // gives 0.5 + 0.15 = 0.65, and 80 or more gives 0.5. For distances of zero and up, the test
    // also keeps a zero m_DistanceForScale out of the division.
    if (m_DistanceForScale > distance)
        scale += (1.0f - distance / m_DistanceForScale) * m_ExtraScale;
    return scale;
}

// Runs over the whole strip each frame, which also puts a picture back in place after its outfit
// and size have changed.
void cScrollContentsCreator::Update()
{
    if (!m_ScrollSnap)
        return;
    for (int i = 0; i < m_Items->m_Size; ++i)
        GetScrollCharacter(i)->SetImageScale(ScaleAtDistance(m_ScrollSnap->GetItemXDistance(i)));
}

// Update does not look at ownership, so this has to be called again after a character is bought
// for its tick to appear.
void cScrollContentsCreator::UpdatedPurchasedTicks()
{
    ++m_PurchasedTicksUpdates;
    for (int i = 0; i < m_Items->m_Size; ++i)
        GetScrollCharacter(i)->UpdateTickPurchasedVisible();
}

void cScrollContentsCreator::UpdateNewIcons()
{
    ++m_NewIconsUpdates;
    for (int i = 0; i < m_Items->m_Size; ++i)
        GetScrollCharacter(i)->UpdateNewIcon();
}

void cScrollContentsCreator::SetTick(int scrollIndex)
{
    // A position outside the strip, such as -1, matches no cell and so clears all the ticks.
    for (int i = 0; i < m_Items->m_Size; ++i)
        GetScrollCharacter(i)->SetTickVisible(i == scrollIndex);
}

bool cScrollContentsCreator::OutfitButtonClicked(int scrollIndex, int buttonIndex)
{
    // Tested here so that a bad position answers false, where GetScrollCharacter would raise.
    if (scrollIndex < 0 || scrollIndex >= m_Items->m_Size)
        return false;
    return GetScrollCharacter(scrollIndex)->ChangeOutfitCharacter(buttonIndex);
}

// The snap's screen number passes through the range check, so an empty strip raises instead of
// returning null.
cScrollCharacter* cScrollContentsCreator::GetCurrentScrollCharacter()
{
    return GetScrollCharacter(m_ScrollSnap->GetCurrentScreen());
}

cScrollCharacter* cScrollContentsCreator::GetScrollCharacter(int scrollIndex)
{
    if (scrollIndex < 0 || scrollIndex >= m_Items->m_Size)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentOutOfRangeException,
                                             "Index was out of range. Must be non-negative and less than the size of the collection."));
    // The list hands out the address of the slot, not the cell, hence the extra dereference.
    return *static_cast<cScrollCharacter**>(Managed::ListElementAddress(m_Items, scrollIndex));
}

void cScrollContentsCreator::RegisterManagedClass()
{
    using namespace Managed;
    using T = cScrollContentsCreator;
    // The strip's own transform is not serialized because Start fetches it again, and neither are
    // the two update counters.
    ClassBuilder<T>(kGameAssemblyFileName, "", "cScrollContentsCreator", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ScrollItem", &T::m_ScrollItem)
        .Field("m_ScrollSnap", &T::m_ScrollSnap)
        .Field("m_Items", &T::m_Items)
        .Field("m_RectTransform", &T::m_RectTransform, kFieldPrivate | kFieldNotSerialized)
        .Field("m_Layout", &T::m_Layout)
        .Field("m_CharacterChangeController", &T::m_CharacterChangeController)
        .Field("m_BaseScale", &T::m_BaseScale)
        .Field("m_ExtraScale", &T::m_ExtraScale)
        .Field("m_DistanceForScale", &T::m_DistanceForScale)
        .Field("m_PurchasedTicksUpdates", &T::m_PurchasedTicksUpdates, kFieldPrivate | kFieldNotSerialized)
        .Field("m_NewIconsUpdates", &T::m_NewIconsUpdates, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::SetupScrollBox>("SetupScrollBox")
        .Method<&T::SetTick>("SetTick")
        .Method<&T::OutfitButtonClicked>("OutfitButtonClicked")
        .Method<&T::GetCurrentScrollCharacter>("GetCurrentScrollCharacter")
        .Method<&T::GetScrollCharacter>("GetScrollCharacter")
        .Method<&T::UpdatedPurchasedTicks>("UpdatedPurchasedTicks")
        .Method<&T::UpdateNewIcons>("UpdateNewIcons")
        .Done();
}
