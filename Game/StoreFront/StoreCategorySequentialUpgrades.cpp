/*
 * Turns a store category into a pager over a sequence of upgrade cells, with previous and next
 * buttons and an optional progress bar. MakeStoreItemSlot creates cells hidden and raises
 * m_RefreshProgressBar; the next Update then sets up the bar and pages to the first cell that is
 * not fully upgraded. Paging goes through ScrollBoxSnapToScreenSlot, which records the index,
 * shows that cell and moves the bar along. OnDisable hides the cells and raises the flag again, so
 * the next time the category is enabled it starts from the same steps. Two further methods price
 * an item reached ahead of its turn and complete the items before it.
 */
#include "Game/StoreFront/StoreCategorySequentialUpgrades.h"

#include "Game/GameClasses.h"
#include "Game/StoreFront/StoreItem.h"
#include "Game/StoreFront/StoreItemUpgrade.h"
#include "Game/StoreFront/UpgradeLevelProgress.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Mask.h"

namespace
{
// Needed only for the slot this class adds. Paging and cell making are dispatched through the base
// class's records.
const Managed::MethodRecord* s_SequentialRefreshProgressBarSlot = nullptr;
} // namespace

cStoreCategorySequentialUpgrades::cStoreCategorySequentialUpgrades()
    : m_FullyUpgradedText(Managed::StringNew("Fully Upgraded"))
{
}

// Gives null for an index outside the list. Callers that use the result directly, such as the
// OnDisable loop, have to keep the index in range themselves.
cStoreItem* cStoreCategorySequentialUpgrades::Cell(int32_t index) const
{
    if (index < 0 || index >= StoreItemCount())
        return nullptr;
    return *static_cast<cStoreItem**>(Managed::ListElementAddress(m_StoreItems, index));
}

void cStoreCategorySequentialUpgrades::RefreshProgressBar()
{
    KestroKit::Internal::CallVirtual(this, s_SequentialRefreshProgressBarSlot, nullptr);
}

void cStoreCategorySequentialUpgrades::RefreshProgressBarSlot()
{
    if (m_LevelProgressBar)
        m_LevelProgressBar->Refresh();
}

void cStoreCategorySequentialUpgrades::Update()
{
    // The flag makes this a one-time job per fill or per disable, not work for each frame. Without
    // a progress bar the method does nothing, so the automatic paging below does not happen
    // either.
    if (!m_LevelProgressBar || !m_RefreshProgressBar)
        return;
    m_LevelProgressBar->SetupSlider(this);
    m_LevelProgressBar->PositionItems();
    m_LevelProgressBar->Refresh();
    int32_t first = 0;
    // Stops at the first cell with upgrades left: if cells 0 and 1 are finished and 2 is not, the
    // category opens on 2.
    while (first < StoreItemCount() && IsStoreItemFullyUpgraded(first))
        ++first;
    // Every chain finished: the index past the last cell.
    ScrollBoxSnapToScreen(first);
    // Cleared last, so an exception raised on the way leaves the flag set and the next Update
    // starts the setup again.
    m_RefreshProgressBar = false;
}

// UpdateItemVisiblity only ever turns cells on, so cells paged to earlier stay active until this
// loop hides them all.
void cStoreCategorySequentialUpgrades::OnDisable()
{
    m_RefreshProgressBar = true;
    for (int32_t i = 0; i < StoreItemCount(); ++i)
        OrvexEngine::Ref<cStoreItem>(Cell(i))->get_gameObject()->SetActive(false);
}

void cStoreCategorySequentialUpgrades::SetCurrentlyShowingIndex(int32_t index)
{
    m_CurrentlyShowingIndex = index;
    UpdateItemVisiblity();
}

void cStoreCategorySequentialUpgrades::UpdateItemVisiblity()
{
    const int32_t count = StoreItemCount();
    if (count < 1)
        return;
    // An index beyond the count goes back to the first cell: 5 with 3 cells becomes 0.
    if (count < m_CurrentlyShowingIndex)
        m_CurrentlyShowingIndex = 0;
    if (m_CurrentlyShowingIndex >= 0 && m_CurrentlyShowingIndex < count)
        OrvexEngine::Ref<cStoreItem>(Cell(m_CurrentlyShowingIndex))->get_gameObject()->SetActive(true);
    // The mask found is kept for later calls. A category whose object has none looks again each
    // time and skips the toggle.
    if (!m_Mask)
        m_Mask = get_gameObject()->GetComponent<OrvexEngine::UI::Mask>();
    if (m_Mask)
    {
        // Toggled so the newly shown cell is clipped.
        m_Mask->set_enabled(false);
        m_Mask->set_enabled(true);
    }
    // The buttons are handled as a pair; if either one is not assigned, neither is touched.
    if (!m_PrevButton || !m_NextButton)
        return;
    // With 3 cells, index 0 hides the previous button, index 2 hides the next one and index 1
    // shows both.
    if (m_CurrentlyShowingIndex == 0)
    {
        m_PrevButton->SetActive(false);
        m_NextButton->SetActive(true);
    }
    else if (m_CurrentlyShowingIndex == count - 1)
    {
        m_NextButton->SetActive(false);
        m_PrevButton->SetActive(true);
    }
    else
    {
        if (!m_NextButton->get_activeSelf())
            m_NextButton->SetActive(true);
        if (!m_PrevButton->get_activeSelf())
            m_PrevButton->SetActive(true);
    }
}

// An index without a cell gives an empty string instead of null.
Managed::StringObject* cStoreCategorySequentialUpgrades::GetStoreItemId(int32_t index)
{
    cStoreItem* cell = Cell(index);
    return cell != nullptr ? cell->m_KestroItemID : Managed::StringNew("");
}

// Adds up the cost of each cell from index down to 1 whose predecessor is not fully upgraded. For
// index 2, with cell 1 costing 300, cell 2 costing 500 and cells 0 and 1 both unfinished, the
// result is 800; once cell 0 is finished, it is 500. Cell 0 has no predecessor and is never
// charged, so index 0 gives 0.
int32_t cStoreCategorySequentialUpgrades::CalculateAlternatePrice(int32_t index)
{
    const int32_t count = StoreItemCount();
    int32_t sum = 0;
    for (int32_t i = index; i >= 1; --i)
    {
        if (i < count && !IsStoreItemFullyUpgraded(i - 1))
        {
            cStoreItem* cell = Cell(i);
            // Each cost loses its fraction before it is added, so 1.9 and 1.9 make 2, not 3.
            sum += static_cast<int32_t>(OrvexEngine::Ref<cStoreItem>(cell)->GetItemCostAsDouble(cell->m_KestroItemID));
        }
    }
    return sum;
}

// Covers the cells before index but not the one at index: 2 completes cells 0 and 1. An index past
// the end stops at the last cell.
void cStoreCategorySequentialUpgrades::FullyUpgradeAllPreviousItems(int32_t index)
{
    for (int32_t i = 0; i < index && i < StoreItemCount(); ++i)
    {
        cStoreItem* cell = Cell(i);
        // The class must match exactly, so a cell of a class derived from cStoreItemUpgrade is
        // passed over. This test is also what makes the static_cast below valid.
        if (Managed::ObjectGetClass(cell) == Managed::ClassOf<cStoreItemUpgrade>() && !IsStoreItemFullyUpgraded(i))
            OrvexEngine::Ref<cStoreItemUpgrade>(static_cast<cStoreItemUpgrade*>(cell))->FullyUpgradeForFree();
    }
}

// Replaces the base slot, and unlike it does not refresh the cell paged to. The index has to be
// stored before UpdateItemVisiblity, which reads it to choose the cell and the buttons.
void cStoreCategorySequentialUpgrades::ScrollBoxSnapToScreenSlot(int32_t screen)
{
    // A screen below 0 (previous on the first cell) is ignored as a whole.
    if (!m_ScrollBoxSnap || screen < 0)
        return;
    m_ScrollBoxSnap->MoveToScreen(screen, true);
    m_CurrentlyShowingIndex = screen;
    UpdateItemVisiblity();
    if (m_LevelProgressBar)
        m_LevelProgressBar->MoveToScreen(screen);
}

// Follows the base slot's steps without calling it, so a change to how the base makes cells has to
// be repeated here.
void cStoreCategorySequentialUpgrades::MakeStoreItemSlot(KestroKit::VirtualGood* vg)
{
    OrvexEngine::Ref<OrvexEngine::Object> copy =
        OrvexEngine::Object::Instantiate(OrvexEngine::Ref<OrvexEngine::Object>(m_StoreItemTemplate));
    OrvexEngine::Ref<OrvexEngine::GameObject> made = static_cast<OrvexEngine::GameObject*>(
        OrvexEngine::Binding::CastToClass(copy.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
    OrvexEngine::Ref<cStoreItem> cell = made->GetComponent<cStoreItem>();
    made->get_transform()->SetParent(GetItemParent()->get_transform(), false);
    // A template without a cell raises here, as the base does.
    cell->CreateStoreItem(this, vg != nullptr ? vg->get_ItemId() : nullptr, m_NumItems);
    cStoreItem* added = cell.Get();
    Managed::ListAdd(m_StoreItems, &added);
    // The bar gets an entry only for a good that has a first upgrade, so it can hold fewer entries
    // than there are cells.
    if (m_LevelProgressBar && vg != nullptr &&
        KestroKit::StoreInfo::GetFirstUpgradeForVirtualGood(KestroKit::Internal::ToUTF8(vg->get_ItemId())) != nullptr)
        m_LevelProgressBar->AddLevelItem(vg);
    ++m_NumItems;
    Refresh();
    PositionStoreItems();
    // Cells show only once paged to.
    made->SetActive(false);
    // The store fills a category after its first frames: the next Update sets the bar up over the
    // cells made and pages to the first unfinished one.
    m_RefreshProgressBar = true;
}

void cStoreCategorySequentialUpgrades::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStoreCategorySequentialUpgrades;
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    // Naming cStoreCategory as parent and reusing its slot names is what brings base-class calls
    // to the bodies here. RefreshAllItems is not declared again, so the base version serves this
    // class too.
    ClassRecord* record = ClassBuilder<C>(kGameAssemblyFileName, "", "cStoreCategorySequentialUpgrades",
                                          ClassOf<cStoreCategory>())
                              .Field("m_FullyUpgradedText", &C::m_FullyUpgradedText)
                              .Field("m_RefreshProgressBar", &C::m_RefreshProgressBar, state)
                              .Field("m_CurrentlyShowingIndex", &C::m_CurrentlyShowingIndex, state)
                              .Field("m_Mask", &C::m_Mask)
                              .Field("m_PrevButton", &C::m_PrevButton)
                              .Field("m_NextButton", &C::m_NextButton)
                              .Method<&C::Update>("Update", kMethodPrivate)
                              .Method<&C::OnDisable>("OnDisable", kMethodPrivate)
                              .Method<&C::ScrollBoxSnapToScreenSlot>("ScrollBoxSnapToScreen",
                                                                     kMethodPublic | kMethodVirtual)
                              .Method<&C::MakeStoreItemSlot>("MakeStoreItem", kMethodPublic | kMethodVirtual)
                              .Method<&C::RefreshProgressBarSlot>("RefreshProgressBar", kMethodPublic | kMethodVirtual)
                              .Method<&C::NextButtonPressed>("NextButtonPressed")
                              .Method<&C::PrevButtonPressed>("PrevButtonPressed")
                              .Method<&C::SetCurrentlyShowingIndex>("SetCurrentlyShowingIndex")
                              .Method<&C::UpdateItemVisiblity>("UpdateItemVisiblity", kMethodPrivate)
                              .Method<&C::GetNumStoreItems>("GetNumStoreItems")
                              .Method<&C::GetStoreItemId>("GetStoreItemId")
                              .Method<&C::CalculateAlternatePrice>("CalculateAlternatePrice")
                              .Method<&C::FullyUpgradeAllPreviousItems>("FullyUpgradeAllPreviousItems")
                              .Method<&C::GetFullyUpgradedText>("GetFullyUpgradedText")
                              .Done();
    s_SequentialRefreshProgressBarSlot = KestroKit::Internal::DeclaredMethod(record, "RefreshProgressBar");
}
