#pragma once
// cStoreCategory: a store page's category. It registers with the store manager at Start, which
// later hands it its catalogue category's goods one by one; it makes one cell (cStoreItem) per
// good from its template under the cell parent and lays the cells out as a vertical or
// horizontal scroll box (the tile types leave the layout to the page). RefreshAllItems,
// ScrollBoxSnapToScreen and MakeStoreItem are virtual slots resolved per runtime class. Main
// thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>

namespace KestroKit
{
struct VirtualGood;
}
namespace Managed
{
template <typename T>
struct List;
}
namespace OrvexEngine::UI
{
struct ScrollRect;
}
namespace TMPro
{
struct TextMeshProUGUI;
}
struct cScrollBoxSnap;
struct cStoreItem;
struct cUpgradeLevelProgress;

enum class eStoreType : int32_t
{
    SCROLL_BOX_VERTICAL = 0,
    SCROLL_BOX_HORIZONTAL = 1,
    TILE_VERTICAL = 2,
    TILE_HORIZONTAL = 3,
};
void RegisterManagedClass(eStoreType*);

struct cStoreCategory : OrvexEngine::MonoBehaviour
{
    bool m_Initialised = false; // state
    eStoreType m_StoreType = eStoreType::SCROLL_BOX_VERTICAL;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_AddItemsToObject; // none: the category's own object
    OrvexEngine::Ref<OrvexEngine::Transform> m_AddItemsToObjectTransform; // state
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_RectTransform;         // state
    OrvexEngine::Ref<OrvexEngine::UI::ScrollRect> m_ScrollRect;
    OrvexEngine::Ref<cScrollBoxSnap> m_ScrollBoxSnap; // state
    Managed::StringObject* m_StoreCategory = nullptr; // the catalogue category's name
    OrvexEngine::Ref<OrvexEngine::GameObject> m_StoreItemTemplate;
    OrvexEngine::Ref<cUpgradeLevelProgress> m_LevelProgressBar;
    float m_ItemHeight = 100.0f;
    bool m_GetItemWidthFromScrollRect = false;
    float m_ItemWidth = 100.0f;
    float m_FirstItemPos = 0.0f;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_CategoryTitle;
    Managed::StringObject* m_PreFixTitle = nullptr;  // "<i>"
    Managed::StringObject* m_PostFixTitle = nullptr; // "</i>"
    int32_t m_NumItems = 0;                           // state: the cells made, the next index
    Managed::List<cStoreItem*>* m_StoreItems = nullptr; // state: in the order made

    cStoreCategory();

    // Engine messages.
    void Start() { Initialise(); }
    void OnEnable() { Refresh(); }
    void OnDisable() {}

    Managed::StringObject* GetName() { return m_StoreCategory; }
    std::string Name() const;
    bool IsScrollBox() const;

    // The runtime class's operations (slot order).
    void RefreshAllItems();
    void ScrollBoxSnapToScreen(int32_t screen);
    void MakeStoreItem(KestroKit::VirtualGood* vg);

    // Scrolls to the top, then lays the cells out.
    void Refresh();
    OrvexEngine::Ref<OrvexEngine::GameObject> GetItemParent();
    void SetRectTransform();
    void SetScrollRect();
    void SetCategoryTitle(Managed::StringObject* title);
    bool IsStoreItemFullyUpgraded(int32_t index);
    bool IsStoreItemBalanceGreaterThanZero(int32_t index);
    void PositionStoreItems();
    int32_t StoreItemCount() const;

    static void RegisterManagedClass();

protected:
    // Once: registers (or logs why not) and finds the rect, scroll view and snap.
    void Initialise();
    void RefreshAllItemsSlot();
    void ScrollBoxSnapToScreenSlot(int32_t screen);
    void MakeStoreItemSlot(KestroKit::VirtualGood* vg);
};
