/*
 * Draws a row of numbered markers, one for each upgradable good, and a slider that runs through
 * their combined upgrade steps. AddLevelItem creates the markers, SetupSlider derives the slider's
 * range from them, and Refresh re-reads the levels from the store, picks the current marker and
 * starts an animation that Update carries out. A press on a marker goes back through the bar to
 * MoveToScreen, which scrolls the store and moves the indicator. Markers should be added before
 * SetupSlider, because the range is fixed once it covers at least one step.
 */
#include "Game/StoreFront/UpgradeLevelProgress.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/StoreFront/StoreCategorySequentialUpgrades.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <algorithm>
#include <string>

namespace
{
std::string UpgradeLevelGoodId(KestroKit::VirtualGood* vg)
{
    // A null good gives an empty id, so callers need no test of their own.
    return vg != nullptr ? KestroKit::Internal::ToUTF8(vg->get_ItemId()) : std::string();
}
} // namespace

// ---- the bar

cUpgradeLevelProgress::cUpgradeLevelProgress()
    : m_UpgradeItems(static_cast<Managed::List<cUpgradeLevelProgressItem*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cUpgradeLevelProgressItem*>>(), 0)))
{
}

int32_t cUpgradeLevelProgress::ItemCount() const
{
    return m_UpgradeItems != nullptr ? m_UpgradeItems->m_Size : 0;
}

cUpgradeLevelProgressItem* cUpgradeLevelProgress::Item(int32_t index) const
{
    // Out-of-range indexes give null; the loops in this class stay below ItemCount and so use the
    // result directly.
    if (index < 0 || index >= ItemCount())
        return nullptr;
    return *static_cast<cUpgradeLevelProgressItem**>(Managed::ListElementAddress(m_UpgradeItems, index));
}

void cUpgradeLevelProgress::Start()
{
    // A parent assigned in the scene wins; otherwise the markers go directly under this object.
    if (!m_AddItemsToObject)
        m_AddItemsToObject = get_transform();
}

void cUpgradeLevelProgress::OnEnable()
{
    PositionItems();
    // Null keeps the category given earlier. Once the slider is set up this call returns early, so
    // enabling the bar again does not restart it.
    SetupSlider(nullptr);
}

bool cUpgradeLevelProgress::FindSlider()
{
    // The search runs only while no slider is held, so one assigned in the scene is never
    // replaced.
    if (!m_Slider)
        m_Slider = get_gameObject()->GetComponentInChildren<OrvexEngine::UI::Slider>();
    return static_cast<bool>(m_Slider);
}

void cUpgradeLevelProgress::AddLevelItem(KestroKit::VirtualGood* lifetimeVG)
{
    OrvexEngine::Ref<OrvexEngine::Object> copy =
        OrvexEngine::Object::Instantiate(OrvexEngine::Ref<OrvexEngine::Object>(m_Template));
    OrvexEngine::Ref<OrvexEngine::GameObject> made = static_cast<OrvexEngine::GameObject*>(
        OrvexEngine::Binding::CastToClass(copy.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
    if (!made)
        return;
    // The fallback is repeated here because markers may be added before Start has chosen a parent.
    OrvexEngine::Ref<OrvexEngine::Transform> parent = m_AddItemsToObject ? m_AddItemsToObject : get_transform();
    made->get_transform()->SetParent(parent, false);
    OrvexEngine::Ref<cUpgradeLevelProgressItem> item = made->GetComponent<cUpgradeLevelProgressItem>();
    if (!item)
    {
        // The copy stays under the parent, without a marker entry.
        OrvexEngine::Debug::LogError(Managed::StringNew("Can not find cUpgradeLevelProgressItem Component"));
        return;
    }
    // The marker is not in the list yet, so the count plus one is its number, starting at 1.
    // ButtonPressed relies on this numbering following the list order.
    item->Setup(this, lifetimeVG, ItemCount() + 1);
    cUpgradeLevelProgressItem* added = item.Get();
    Managed::ListAdd(m_UpgradeItems, &added);
}

void cUpgradeLevelProgress::SetupSlider(cStoreCategorySequentialUpgrades* storeUpgrade)
{
    // The category is stored even if the slider is already set up, since MoveToScreen needs it.
    if (storeUpgrade != nullptr)
        m_Catagory = storeUpgrade;
    // After a successful set-up the range stays as it is, whatever markers are added later.
    if (m_SliderSetup)
        return;
    int32_t total = 0;
    for (int32_t i = 0; i < ItemCount(); ++i)
        total += Item(i)->m_UpgradeSteps;
    // Markers with 5, 5 and 1 steps give a maximum of 11, or 10 when the last one is set to have
    // no visible steps. An empty bar takes 0 here and does not index the list.
    const int32_t last = ItemCount() > 0 ? Item(ItemCount() - 1)->m_UpgradeSteps : 0;
    if (m_LastItemHasNoVisibleSteps)
        total -= last;
    // Leaving here keeps m_SliderSetup false, so a later call tries again.
    if (!FindSlider())
        return;
    m_Slider->set_minValue(0.0f);
    m_Slider->set_maxValue(static_cast<float>(total));
    // A bar without levels yet is tried again on the next set-up.
    m_SliderSetup = total >= 1;
    // The first value is set at once, with no slide up from the start of the range.
    RefreshSlider(true);
}

void cUpgradeLevelProgress::RefreshSlider(bool instant)
{
    if (!m_Slider)
        return;
    // Full markers add all their steps and the first unfinished one adds its level, then counting
    // stops. With 5 steps each and levels 5, 2 and 0 the result is 7. Levels bought beyond an
    // unfinished marker do not count.
    int32_t level = 0;
    for (int32_t i = 0; i < ItemCount(); ++i)
    {
        cUpgradeLevelProgressItem* item = Item(i);
        if (item->IsFullyUpgraded())
            level += item->m_UpgradeSteps;
        else
        {
            level += item->m_UpgradeLevel;
            break;
        }
    }
    // Stored without the minimum, which only limits what the slider displays. With a minimum of
    // 0.5, level 0 is displayed as 0.5 and level 7 as 7.
    m_CurrentUpgradeLevel = level;
    if (instant)
        m_Slider->set_value(std::max(static_cast<float>(level), m_HackedMinValue));
    else
    {
        // The slider is not moved to the level here; Update does that over the following frames.
        // It is only lifted to the minimum first, so the slide never starts below it.
        m_SliderMoving = true;
        if (m_Slider->get_value() < m_HackedMinValue)
            m_Slider->set_value(m_HackedMinValue);
    }
}

void cUpgradeLevelProgress::Update()
{
    if (!m_SliderMoving || !m_Slider)
        return;
    const float start = m_Slider->get_value();
    const float target = static_cast<float>(m_CurrentUpgradeLevel);
    // Each frame covers a fraction of the remaining distance, so the movement slows down towards
    // the target. From 2 to 7 with a fraction of 0.1 the values are 2.5, then 2.95. It would only
    // creep closer, which is why the tests below snap to the target within 0.02.
    m_Slider->set_value(OrvexEngine::Mathf::Lerp(start, target, m_SlideSpeed * OrvexEngine::Time::get_deltaTime()));
    // The slider clamps to its range: a target past the maximum keeps the animation running.
    const float value = m_Slider->get_value();
    // The direction is judged by the value before this frame's step. When rising to 7, the slide
    // ends as soon as the slider reads 6.98 or more.
    if (start <= target)
    {
        if (value >= target - 0.02f)
        {
            m_Slider->set_value(target);
            m_SliderMoving = false;
        }
    }
    else if (value <= target + 0.02f || value < m_HackedMinValue)
    {
        // A falling slide ends no lower than the minimum. With a target of 0 and a minimum of 0.5,
        // the first value below 0.5 stops the slide and the slider is put back at 0.5.
        m_Slider->set_value(std::max(m_HackedMinValue, target));
        m_SliderMoving = false;
    }
}

void cUpgradeLevelProgress::PositionItems()
{
    // Nothing is placed until a slider is held, either from the scene or found by SetupSlider.
    if (!m_Slider)
        return;
    if (!m_SliderFillAreaTransform)
    {
        OrvexEngine::Debug::LogError(Managed::StringNew(
            "The progress slider fill area variable is not set. This should be set as the slider 'Fill Area' "
            "object to aid with automatic positioning of level items"));
        return;
    }
    const float width = m_SliderFillAreaTransform->get_rect().get_width();
    const int32_t count = ItemCount();
    // Positions are measured from the middle of the fill area. A width of 400 with a padding of 20
    // puts three markers at -180, 0 and 180: the first x is -(200 - 20) and the step is 360 / 2.
    float x = -(width / 2.0f - m_XPadding);
    // One marker sits at the start: no step is computed for it.
    const float step = count > 1 ? (width - 2.0f * m_XPadding) / static_cast<float>(count - 1) : 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        Item(i)->Position(x, m_YOffset);
        x += step;
    }
}

void cUpgradeLevelProgress::Refresh()
{
    const int32_t count = ItemCount();
    // All levels are re-read before any is judged, because IsFullyUpgraded compares the stored
    // level and does not ask the store.
    for (int32_t i = 0; i < count; ++i)
        Item(i)->Refresh(false);
    int32_t current = 0;
    // The current marker is the first unfinished one. The search stops at the last marker, so that
    // one stays current when everything is complete: of three markers, index 2 is chosen both when
    // two and when all three are full. With no markers the loops do nothing.
    while (current < count - 1 && Item(current)->IsFullyUpgraded())
        ++current;
    for (int32_t i = 0; i < count; ++i)
    {
        cUpgradeLevelProgressItem* item = Item(i);
        // The current marker is always shown as selected and takes the indicator with it. The
        // others look selected only if they are complete and m_HighlightCompletedLevels is on.
        if (i == current)
        {
            item->SetAsCurrentLevel(true);
            if (m_SelectedItemIndicator)
            {
                const OrvexEngine::Vector3 at = item->GetAnchoredPosition();
                m_SelectedItemIndicator->SetAnchoredPosition(OrvexEngine::Vector2(at.x, at.y));
            }
        }
        else
            item->SetAsCurrentLevel(item->IsFullyUpgraded() && m_HighlightCompletedLevels);
    }
    // Runs last, on the levels just read, and slides to the new value instead of jumping.
    RefreshSlider(false);
}

void cUpgradeLevelProgress::MoveToScreen(int32_t screenNo)
{
    // A screen below 0 is ignored as a whole.
    if (!m_ScrollBoxSnap || screenNo < 0)
        return;
    m_ScrollBoxSnap->MoveToScreen(screenNo, true);
    if (m_Catagory)
    {
        // The index is set before the visibility update, which is given no argument to tell it the
        // new screen.
        m_Catagory->m_CurrentlyShowingIndex = screenNo;
        m_Catagory->UpdateItemVisiblity();
    }
    // A screen without a marker of its own still scrolls, but leaves the indicator where it is.
    if (m_SelectedItemIndicator && screenNo < ItemCount())
    {
        const OrvexEngine::Vector3 at = Item(screenNo)->GetAnchoredPosition();
        m_SelectedItemIndicator->SetAnchoredPosition(OrvexEngine::Vector2(at.x, at.y));
    }
}

void cUpgradeLevelProgress::RegisterManagedClass()
{
    using namespace Managed;
    using C = cUpgradeLevelProgress;
    // Fields with these flags are rebuilt at run time and not serialized; the others registered
    // below hold the scene's settings.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cUpgradeLevelProgress", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Slider", &C::m_Slider)
        .Field("m_Template", &C::m_Template)
        .Field("m_ScrollBoxSnap", &C::m_ScrollBoxSnap)
        .Field("m_XPadding", &C::m_XPadding)
        .Field("m_YOffset", &C::m_YOffset)
        .Field("m_SliderFillAreaTransform", &C::m_SliderFillAreaTransform)
        .Field("m_AddItemsToObject", &C::m_AddItemsToObject)
        .Field("m_LastItemHasNoVisibleSteps", &C::m_LastItemHasNoVisibleSteps)
        .Field("m_UpgradeItems", &C::m_UpgradeItems, state)
        .Field("m_CurrentUpgradeLevel", &C::m_CurrentUpgradeLevel, state)
        .Field("m_SliderSetup", &C::m_SliderSetup, state)
        .Field("m_SliderMoving", &C::m_SliderMoving, state)
        .Field("m_SlideSpeed", &C::m_SlideSpeed)
        .Field("m_HackedMinValue", &C::m_HackedMinValue)
        .Field("m_Catagory", &C::m_Catagory, state)
        .Field("m_HighlightCompletedLevels", &C::m_HighlightCompletedLevels)
        .Field("m_SelectedItemIndicator", &C::m_SelectedItemIndicator)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::Refresh>("Refresh")
        .Method<&C::SetupSlider>("SetupSlider")
        .Method<&C::RefreshSlider>("RefreshSlider")
        .Method<&C::MoveToScreen>("MoveToScreen")
        .Method<&C::AddLevelItem>("AddLevelItem")
        .Method<&C::PositionItems>("PositionItems")
        .Method<&C::ButtonPressed>("ButtonPressed")
        .Done();
}

// ---- one marker

void cUpgradeLevelProgressItem::Awake()
{
    // Fetched on waking, because AddLevelItem sets the marker up right after copying it. Position
    // and GetAnchoredPosition both cope with its absence.
    m_RectTransform = get_gameObject()->GetComponent<OrvexEngine::RectTransform>();
}

void cUpgradeLevelProgressItem::Setup(cUpgradeLevelProgress* upgradeLevelController, KestroKit::VirtualGood* vg,
                                      int32_t itemNumber)
{
    m_UpgradeLevelProgressController = upgradeLevelController;
    m_VG = vg;
    const std::string id = UpgradeLevelGoodId(vg);
    std::shared_ptr<KestroKit::StoreInfo::UpgradeList> upgrades = KestroKit::StoreInfo::GetUpgradesForVirtualGood(id);
    // A good without an upgrade list has no steps and so adds nothing to the slider's range.
    m_UpgradeSteps = upgrades ? static_cast<int32_t>(upgrades->size()) : 0;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    // Without a store or a good the level keeps its earlier value.
    if (store != nullptr && vg != nullptr)
        m_UpgradeLevel = store->GetVirtualGoodUpgradeLevel(vg->get_ItemId());
    m_ItemNumber = itemNumber;
    Managed::StringObject* number = Managed::StringNew(std::to_string(itemNumber).c_str());
    // The number goes to whichever text components are assigned, in either text system. The
    // default and the selected look both get it, because SetAsCurrentLevel swaps between them.
    if (m_OrvexTextDefault)
        m_OrvexTextDefault->set_text(number);
    if (m_OrvexTextSelected)
        m_OrvexTextSelected->set_text(number);
    if (m_TMProTextDefault)
        m_TMProTextDefault->set_text(number);
    if (m_TMProTextSelected)
        m_TMProTextSelected->set_text(number);
    Refresh(false);
}

// Updates only the stored level; the look changes through SetAsCurrentLevel. The parameter has no
// effect.
void cUpgradeLevelProgressItem::Refresh(bool /*instant*/)
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (m_VG != nullptr && store != nullptr)
        m_UpgradeLevel = store->GetVirtualGoodUpgradeLevel(m_VG->get_ItemId());
}

bool cUpgradeLevelProgressItem::IsFullyUpgraded()
{
    if (m_VG == nullptr)
        return false;
    std::shared_ptr<KestroKit::StoreInfo::UpgradeList> upgrades =
        KestroKit::StoreInfo::GetUpgradesForVirtualGood(UpgradeLevelGoodId(m_VG));
    // A good without an upgrade list counts as complete, so the bar passes over it to the next
    // marker. With a list of 5 upgrades, level 5 is complete and level 4 is not.
    return !upgrades || m_UpgradeLevel >= static_cast<int32_t>(upgrades->size());
}

void cUpgradeLevelProgressItem::SetAsCurrentLevel(bool currentLevel)
{
    // Both looks must be assigned, since the swap keeps exactly one of them active.
    if (!m_SelectedState || !m_DefaultState)
        return;
    m_SelectedState->SetActive(currentLevel);
    m_DefaultState->SetActive(!currentLevel);
}

void cUpgradeLevelProgressItem::Position(float xPos, float yPos)
{
    OrvexEngine::Ref<OrvexEngine::Transform> transform = get_transform();
    transform->set_localPosition(OrvexEngine::Vector3(xPos, yPos, 0.0f));
    if (m_RectTransform)
    {
        // The anchored position takes the same x and y as the local position, so
        // GetAnchoredPosition gives the indicator the spot that was set here.
        const OrvexEngine::Vector3 local = transform->get_localPosition();
        m_RectTransform->set_anchoredPosition(OrvexEngine::Vector2(local.x, local.y));
    }
    transform->set_localScale(OrvexEngine::Vector3(1.0f, 1.0f, 1.0f));
    Refresh(false);
}

OrvexEngine::Vector3 cUpgradeLevelProgressItem::GetAnchoredPosition()
{
    // A marker without a rect transform reports the origin; otherwise x and y are the anchored
    // position and z is 0.
    if (!m_RectTransform)
        return OrvexEngine::Vector3(0.0f, 0.0f, 0.0f);
    const OrvexEngine::Vector2 at = m_RectTransform->get_anchoredPosition();
    return OrvexEngine::Vector3(at.x, at.y, 0.0f);
}

void cUpgradeLevelProgressItem::ButtonPressed()
{
    // Marker numbers start at 1 and screens at 0, so marker 3 opens screen 2.
    if (m_UpgradeLevelProgressController)
        m_UpgradeLevelProgressController->MoveToScreen(m_ItemNumber - 1);
}

void cUpgradeLevelProgressItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cUpgradeLevelProgressItem;
    // The good, its level and the marker's number come from Setup at run time and are not
    // serialized, unlike the text and state objects below.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cUpgradeLevelProgressItem", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_VG", &C::m_VG, state)
        .Field("m_RectTransform", &C::m_RectTransform, state)
        .Field("m_UpgradeLevelProgressController", &C::m_UpgradeLevelProgressController, state)
        .Field("m_UpgradeLevel", &C::m_UpgradeLevel, state)
        .Field("m_UpgradeSteps", &C::m_UpgradeSteps, state)
        .Field("m_ItemNumber", &C::m_ItemNumber, state)
        .Field("m_OrvexTextDefault", &C::m_OrvexTextDefault)
        .Field("m_OrvexTextSelected", &C::m_OrvexTextSelected)
        .Field("m_TMProTextDefault", &C::m_TMProTextDefault)
        .Field("m_TMProTextSelected", &C::m_TMProTextSelected)
        .Field("m_DefaultState", &C::m_DefaultState)
        .Field("m_SelectedState", &C::m_SelectedState)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::Setup>("Setup")
        .Method<&C::Refresh>("Refresh")
        .Method<&C::SetAsCurrentLevel>("SetAsCurrentLevel")
        .Method<&C::SetAsCompletedLevel>("SetAsCompletedLevel")
        .Method<&C::Position>("Position")
        .Method<&C::IsFullyUpgraded>("IsFullyUpgraded")
        .Method<&C::GetAnchoredPosition>("GetAnchoredPosition")
        .Method<&C::ButtonPressed>("ButtonPressed")
        .Method<&C::GetUpgradeSteps>("GetUpgradeSteps")
        .Method<&C::GetUpgradeLevel>("GetUpgradeLevel")
        .Method<&C::GetItemNumber>("GetItemNumber")
        .Done();
}

// ---- the indicator

void cUpgradeLevelSelectedItem::Start()
{
    // Until this has run, SetAnchoredPosition returns without moving the indicator.
    m_RectTransform = get_gameObject()->GetComponent<OrvexEngine::RectTransform>();
}

void cUpgradeLevelSelectedItem::SetAnchoredPosition(OrvexEngine::Vector2 position)
{
    if (!m_RectTransform)
        return;
    // Shifts x left by half the holder's width: in a holder 400 wide, a marker at 180 puts the
    // indicator at -20. Without a holder x is used as given. The marker's y is dropped, so the
    // indicator stays at height 0.
    const float half = m_ItemHolderRectTransform ? m_ItemHolderRectTransform->get_rect().get_width() / 2.0f : 0.0f;
    m_RectTransform->set_anchoredPosition(OrvexEngine::Vector2(position.x - half, 0.0f));
}

void cUpgradeLevelSelectedItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cUpgradeLevelSelectedItem;
    // The holder is a scene setting, while the indicator's own rect transform is looked up in
    // Start and not serialized.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cUpgradeLevelSelectedItem", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RectTransform", &C::m_RectTransform, kFieldPrivate | kFieldNotSerialized)
        .Field("m_ItemHolderRectTransform", &C::m_ItemHolderRectTransform)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::SetAnchoredPosition>("SetAnchoredPosition")
        .Done();
}
