/*
 * Builds and lays out the cells of one store category, and answers index-based questions about
 * them. Initialise hands the category to the store manager. After that, each MakeStoreItem call
 * clones the template, adds the cell to m_StoreItems, raises m_NumItems and runs Refresh, which
 * ends in PositionStoreItems. The public RefreshAllItems, ScrollBoxSnapToScreen and MakeStoreItem
 * only dispatch through the method records, so a derived class can replace the matching Slot body.
 * RegisterManagedClass fills those records and has to run before any of the three is called.
 */
#include "Game/StoreFront/StoreCategory.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/StoreFront/StoreItem.h"
#include "Game/StoreFront/UpgradeLevelProgress.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"

namespace
{
// These records name the slots as this class declares them; CallVirtual is given the object along
// with the record, which lets it pick the body for the object's runtime class. They stay null
// until RegisterManagedClass has run.
const Managed::MethodRecord* s_StoreCategoryRefreshAllSlot = nullptr;
const Managed::MethodRecord* s_StoreCategorySnapSlot = nullptr;
const Managed::MethodRecord* s_StoreCategoryMakeStoreItemSlot = nullptr;

void StoreCategoryLogError(const std::string& message)
{
    OrvexEngine::Debug::LogError(Managed::StringNew(message.c_str()));
}

// A null object or a null name both give an empty string, so an error message can be put together
// even when the object it is about is absent.
std::string StoreCategoryObjectName(OrvexEngine::Object* object)
{
    Managed::StringObject* name = object != nullptr ? object->get_name() : nullptr;
    return name != nullptr ? Managed::StringToUTF8(name) : std::string();
}
} // namespace

void RegisterManagedClass(eStoreType*)
{
    Managed::ClassBuilder<eStoreType>(kGameAssemblyFileName, "", "eStoreType").Done();
}

// The list exists from construction with room for 0 cells, so the first MakeStoreItem can add to
// it directly. The italic tags are only defaults: both title fields are registered as ordinary
// fields, without the state flags.
cStoreCategory::cStoreCategory()
    : m_PreFixTitle(Managed::StringNew("<i>")), m_PostFixTitle(Managed::StringNew("</i>")),
      m_StoreItems(static_cast<Managed::List<cStoreItem*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cStoreItem*>>(), 0)))
{
}

std::string cStoreCategory::Name() const
{
    return KestroKit::Internal::ToUTF8(m_StoreCategory);
}

bool cStoreCategory::IsScrollBox() const
{
    return m_StoreType == eStoreType::SCROLL_BOX_VERTICAL || m_StoreType == eStoreType::SCROLL_BOX_HORIZONTAL;
}

// A null list counts as 0. The bounds checks and loops below depend on this to leave the list
// alone when there is none.
int32_t cStoreCategory::StoreItemCount() const
{
    return m_StoreItems != nullptr ? m_StoreItems->m_Size : 0;
}

void cStoreCategory::RefreshAllItems()
{
    KestroKit::Internal::CallVirtual(this, s_StoreCategoryRefreshAllSlot, nullptr);
}

// The argument array holds addresses for plain values and the object pointer itself for managed
// objects: &screen here, but vg in MakeStoreItem. Mixing up the two forms would make the callee
// read the wrong memory.
void cStoreCategory::ScrollBoxSnapToScreen(int32_t screen)
{
    void* args[] = {&screen};
    KestroKit::Internal::CallVirtual(this, s_StoreCategorySnapSlot, args);
}

void cStoreCategory::MakeStoreItem(KestroKit::VirtualGood* vg)
{
    void* args[] = {vg};
    KestroKit::Internal::CallVirtual(this, s_StoreCategoryMakeStoreItemSlot, args);
}

// A missing template or category name is logged, but the rest of the setup still runs and
// m_Initialised is still set. The category is then not registered, and later calls do not try
// again.
void cStoreCategory::Initialise()
{
    if (m_Initialised)
        return;
    if (m_StoreItemTemplate && !KestroKit::Internal::IsNullOrEmpty(m_StoreCategory))
        Quillon::cQuilStoreManager::RegisterStoreCategory(this, true);
    else
        StoreCategoryLogError("Store Category or Item Template for " + StoreCategoryObjectName(get_gameObject().Get()) +
                              " has not been set.");
    SetRectTransform();
    SetScrollRect();
    // The snap is looked for on the scroll view's own object, so SetScrollRect has to come first.
    // With no scroll view the snap stays empty, and paging and its reset are skipped.
    if (m_ScrollRect)
        m_ScrollBoxSnap = m_ScrollRect->GetComponent<cScrollBoxSnap>();
    m_Initialised = true;
}

void cStoreCategory::Refresh()
{
    // 1 is the top of a scroll view's vertical range and 0 the bottom.
    if (m_ScrollRect)
        m_ScrollRect->set_verticalNormalizedPosition(1.0f);
    PositionStoreItems();
}

// Besides returning the parent, this stores its transform in m_AddItemsToObjectTransform, which
// PositionStoreItems reads. The two must stay in step, or cells would be parented under one object
// and laid out under another.
OrvexEngine::Ref<OrvexEngine::GameObject> cStoreCategory::GetItemParent()
{
    if (!m_AddItemsToObject)
    {
        m_AddItemsToObjectTransform = get_transform();
        return get_gameObject();
    }
    m_AddItemsToObjectTransform = m_AddItemsToObject->get_transform();
    return m_AddItemsToObject;
}

void cStoreCategory::SetRectTransform()
{
    OrvexEngine::Ref<OrvexEngine::GameObject> parent = GetItemParent();
    m_RectTransform = parent->GetComponent<OrvexEngine::RectTransform>();
    if (!m_RectTransform)
        StoreCategoryLogError("Can not find Rect Transform on " + StoreCategoryObjectName(parent.Get()));
}

// A scroll view that is already set is kept. The search through the children is for the two scroll
// box types only, so a tile category has one only if it was assigned.
void cStoreCategory::SetScrollRect()
{
    if (IsScrollBox() && !m_ScrollRect)
        m_ScrollRect = GetComponentInChildren<OrvexEngine::UI::ScrollRect>();
}

// With the default tags, the title Boots becomes <i>Boots</i>. A category without a title label
// ignores the call.
void cStoreCategory::SetCategoryTitle(Managed::StringObject* title)
{
    if (!m_CategoryTitle)
        return;
    const std::string text = KestroKit::Internal::ToUTF8(m_PreFixTitle) + KestroKit::Internal::ToUTF8(title) +
                             KestroKit::Internal::ToUTF8(m_PostFixTitle);
    m_CategoryTitle->set_text(Managed::StringNew(text.c_str()));
}

// An index outside the list answers false, the same as a cell that still has upgrades left, so a
// caller cannot tell the two apart.
bool cStoreCategory::IsStoreItemFullyUpgraded(int32_t index)
{
    if (index < 0 || index >= StoreItemCount())
        return false;
    cStoreItem* cell = *static_cast<cStoreItem**>(Managed::ListElementAddress(m_StoreItems, index));
    return OrvexEngine::Ref<cStoreItem>(cell)->IsItemFullyUpgraded();
}

bool cStoreCategory::IsStoreItemBalanceGreaterThanZero(int32_t index)
{
    if (index < 0 || index >= StoreItemCount())
        return false;
    cStoreItem* cell = *static_cast<cStoreItem**>(Managed::ListElementAddress(m_StoreItems, index));
    return OrvexEngine::Ref<cStoreItem>(cell)->GetItemBalance(cell->m_KestroItemID) > 0;
}

// The content size is computed from m_NumItems, but the loops place every child the parent has.
// Anything else put under the cell parent would therefore take up a position as well and shift the
// cells after it.
void cStoreCategory::PositionStoreItems()
{
    if (!IsScrollBox())
        return;
    if (m_ScrollRect && m_GetItemWidthFromScrollRect)
    {
        // Once: a paging scroll box keeps the width it had at the first layout.
        m_ItemWidth = m_ScrollRect->GetComponent<OrvexEngine::RectTransform>()->get_rect().get_width();
        m_GetItemWidthFromScrollRect = false;
    }
    // OnEnable calls Refresh without checking that Initialise has run, so the parent and its rect
    // are looked up here when either is still empty.
    if (!m_AddItemsToObjectTransform || !m_RectTransform)
    {
        GetItemParent();
        SetRectTransform();
    }
    // SetRectTransform has already logged the missing rect, so the layout is just dropped.
    if (!m_RectTransform)
        return;
    OrvexEngine::Transform& parent = *m_AddItemsToObjectTransform;
    const int32_t present = parent.get_childCount();
    const OrvexEngine::Vector2 size = m_RectTransform->get_sizeDelta();
    const OrvexEngine::Vector3 unit{1.0f, 1.0f, 1.0f};
    if (m_StoreType == eStoreType::SCROLL_BOX_HORIZONTAL)
    {
        // Only the width changes. With a width of 100, a first position of 0 and 3 cells, the
        // content is 300 wide and the cells sit at x 0, 100 and 200.
        m_RectTransform->set_sizeDelta(OrvexEngine::Vector2(m_FirstItemPos + m_ItemWidth * static_cast<float>(m_NumItems), size.y));
        float x = 0.0f;
        for (int32_t i = 0; i < present; ++i, x += m_ItemWidth)
        {
            OrvexEngine::Ref<OrvexEngine::Transform> child = parent.GetChild(i);
            child->set_localPosition(OrvexEngine::Vector3{x, 0.0f, 0.0f});
            child->set_localScale(unit);
        }
    }
    else
    {
        m_RectTransform->set_sizeDelta(
            OrvexEngine::Vector2(size.x, m_ItemHeight * static_cast<float>(m_NumItems) + 2.0f * m_FirstItemPos));
        // Cells run downwards, each placed by a point half a height below its top edge. With a
        // height of 100, a first position of 0 and 3 cells, the content is 300 high and y goes
        // -50, -150, -250.
        float y = m_FirstItemPos - m_ItemHeight / 2.0f;
        for (int32_t i = 0; i < present; ++i, y -= m_ItemHeight)
        {
            OrvexEngine::Ref<OrvexEngine::Transform> child = parent.GetChild(i);
            child->set_localPosition(OrvexEngine::Vector3{0.0f, y, 0.0f});
            child->set_localScale(unit);
        }
    }
    // The snap is reset after the cells have been placed, and gets the number of children laid
    // out, not m_NumItems.
    if (m_ScrollBoxSnap)
        m_ScrollBoxSnap->ResetToDefault(present);
}

void cStoreCategory::RefreshAllItemsSlot()
{
    for (int32_t i = 0; i < StoreItemCount(); ++i)
    {
        cStoreItem* cell = *static_cast<cStoreItem**>(Managed::ListElementAddress(m_StoreItems, i));
        OrvexEngine::Ref<cStoreItem>(cell)->Refresh();
    }
}

void cStoreCategory::ScrollBoxSnapToScreenSlot(int32_t screen)
{
    if (!m_ScrollBoxSnap)
        return;
    // The snap gets the screen number unchecked; only the cell refresh below needs an index that
    // is in the list.
    m_ScrollBoxSnap->MoveToScreen(screen, true);
    if (screen >= 0 && screen < StoreItemCount())
    {
        cStoreItem* cell = *static_cast<cStoreItem**>(Managed::ListElementAddress(m_StoreItems, screen));
        OrvexEngine::Ref<cStoreItem>(cell)->Refresh();
    }
}

void cStoreCategory::MakeStoreItemSlot(KestroKit::VirtualGood* vg)
{
    OrvexEngine::Ref<OrvexEngine::Object> copy =
        OrvexEngine::Object::Instantiate(OrvexEngine::Ref<OrvexEngine::Object>(m_StoreItemTemplate));
    OrvexEngine::Ref<OrvexEngine::GameObject> made = static_cast<OrvexEngine::GameObject*>(
        OrvexEngine::Binding::CastToClass(copy.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
    OrvexEngine::Ref<cStoreItem> cell = made->GetComponent<cStoreItem>();
    // Passing false keeps the template's local position, rotation and scale instead of preserving
    // the copy's place in the world.
    made->get_transform()->SetParent(GetItemParent()->get_transform(), false);
    // A template without a cell raises here: the copy stays parented, nothing is counted.
    cell->CreateStoreItem(this, vg != nullptr ? vg->get_ItemId() : nullptr, m_NumItems);
    cStoreItem* added = cell.Get();
    Managed::ListAdd(m_StoreItems, &added);
    // The cell was created with the count before this step, so the first one gets index 0, which
    // is also its place in m_StoreItems. Counting before Refresh makes the new content size
    // include the new cell.
    ++m_NumItems;
    Refresh();
}

void cStoreCategory::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStoreCategory;
    // Marks runtime state: fields with these flags are not serialized, so they start from the
    // constructor's values, while the others can be set up in the scene or prefab.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    ClassRecord* record =
        ClassBuilder<C>(kGameAssemblyFileName, "", "cStoreCategory", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Initialised", &C::m_Initialised, state)
            .Field("m_StoreType", &C::m_StoreType)
            .Field("m_AddItemsToObject", &C::m_AddItemsToObject)
            .Field("m_AddItemsToObjectTransform", &C::m_AddItemsToObjectTransform, state)
            .Field("m_RectTransform", &C::m_RectTransform, state)
            .Field("m_ScrollRect", &C::m_ScrollRect)
            .Field("m_ScrollBoxSnap", &C::m_ScrollBoxSnap, state)
            .Field("m_StoreCategory", &C::m_StoreCategory)
            .Field("m_StoreItemTemplate", &C::m_StoreItemTemplate)
            .Field("m_LevelProgressBar", &C::m_LevelProgressBar)
            .Field("m_ItemHeight", &C::m_ItemHeight)
            .Field("m_GetItemWidthFromScrollRect", &C::m_GetItemWidthFromScrollRect)
            .Field("m_ItemWidth", &C::m_ItemWidth)
            .Field("m_FirstItemPos", &C::m_FirstItemPos)
            .Field("m_CategoryTitle", &C::m_CategoryTitle)
            .Field("m_PreFixTitle", &C::m_PreFixTitle)
            .Field("m_PostFixTitle", &C::m_PostFixTitle)
            .Field("m_NumItems", &C::m_NumItems, state)
            .Field("m_StoreItems", &C::m_StoreItems, state)
            .Method<&C::Start>("Start", kMethodPrivate)
            .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
            .Method<&C::OnDisable>("OnDisable", kMethodPrivate)
            .Method<&C::RefreshAllItemsSlot>("RefreshAllItems", kMethodPublic | kMethodVirtual)
            .Method<&C::ScrollBoxSnapToScreenSlot>("ScrollBoxSnapToScreen", kMethodPublic | kMethodVirtual)
            .Method<&C::MakeStoreItemSlot>("MakeStoreItem", kMethodPublic | kMethodVirtual)
            .Method<&C::GetName>("GetName")
            .Method<&C::IsScrollBox>("IsScrollBox")
            .Method<&C::Initialise>("Initialise")
            .Method<&C::Refresh>("Refresh")
            .Method<&C::GetItemParent>("GetItemParent")
            .Method<&C::SetRectTransform>("SetRectTransform")
            .Method<&C::SetScrollRect>("SetScrollRect")
            .Method<&C::SetCategoryTitle>("SetCategoryTitle")
            .Method<&C::IsStoreItemFullyUpgraded>("IsStoreItemFullyUpgraded")
            .Method<&C::IsStoreItemBalanceGreaterThanZero>("IsStoreItemBalanceGreaterThanZero")
            .Method<&C::PositionStoreItems>("PositionStoreItems")
            .Done();
    // The lookups go by name and must match the strings registered above. Those names are bound to
    // the Slot bodies; binding them to the public methods instead would make each dispatch call
    // itself without end.
    s_StoreCategoryRefreshAllSlot = KestroKit::Internal::DeclaredMethod(record, "RefreshAllItems");
    s_StoreCategorySnapSlot = KestroKit::Internal::DeclaredMethod(record, "ScrollBoxSnapToScreen");
    s_StoreCategoryMakeStoreItemSlot = KestroKit::Internal::DeclaredMethod(record, "MakeStoreItem");
}
