#pragma once
// The level bar of a sequential upgrade page: a slider whose range is the levels of every chain
// of the category, one marker (cUpgradeLevelProgressItem) per chain along the slider's fill
// area with the current chain's marker highlighted, and an indicator (cUpgradeLevelSelectedItem)
// under the chain on screen. Tapping a marker pages the category. Main thread.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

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
struct Slider;
struct Text;
}
namespace TMPro
{
struct TextMeshProUGUI;
}
struct cScrollBoxSnap;
struct cStoreCategorySequentialUpgrades;
struct cUpgradeLevelProgressItem;
struct cUpgradeLevelSelectedItem;

struct cUpgradeLevelProgress : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::UI::Slider> m_Slider; // none: the first slider on the bar or its children
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Template;
    OrvexEngine::Ref<cScrollBoxSnap> m_ScrollBoxSnap;
    float m_XPadding = 0.0f;
    float m_YOffset = 0.0f;
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_SliderFillAreaTransform;
    OrvexEngine::Ref<OrvexEngine::Transform> m_AddItemsToObject; // none: the bar's own transform
    bool m_LastItemHasNoVisibleSteps = true;
    Managed::List<cUpgradeLevelProgressItem*>* m_UpgradeItems = nullptr; // state: in chain order
    int32_t m_CurrentUpgradeLevel = 0;                                   // state: the value to reach
    bool m_SliderSetup = false;                                          // state
    bool m_SliderMoving = false;                                         // state
    float m_SlideSpeed = 0.3f;
    float m_HackedMinValue = 0.5f;
    OrvexEngine::Ref<cStoreCategorySequentialUpgrades> m_Catagory; // state
    bool m_HighlightCompletedLevels = true;
    OrvexEngine::Ref<cUpgradeLevelSelectedItem> m_SelectedItemIndicator;

    cUpgradeLevelProgress();

    // Engine messages.
    void Start();
    void OnEnable();
    void Update();

    void Refresh();
    void SetupSlider(cStoreCategorySequentialUpgrades* storeUpgrade);
    void RefreshSlider(bool instant);
    void MoveToScreen(int32_t screenNo);
    void AddLevelItem(KestroKit::VirtualGood* lifetimeVG);
    void PositionItems();
    void ButtonPressed(int32_t screenId) { MoveToScreen(screenId); }

    int32_t ItemCount() const;
    cUpgradeLevelProgressItem* Item(int32_t index) const;

    static void RegisterManagedClass();

private:
    bool FindSlider();
};

struct cUpgradeLevelProgressItem : OrvexEngine::MonoBehaviour
{
    KestroKit::VirtualGood* m_VG = nullptr;
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_RectTransform; // state: the marker's own rect
    OrvexEngine::Ref<cUpgradeLevelProgress> m_UpgradeLevelProgressController;
    int32_t m_UpgradeLevel = 0;
    int32_t m_UpgradeSteps = 0;
    int32_t m_ItemNumber = 0; // 1-based
    OrvexEngine::Ref<OrvexEngine::UI::Text> m_OrvexTextDefault;
    OrvexEngine::Ref<OrvexEngine::UI::Text> m_OrvexTextSelected;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TMProTextDefault;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TMProTextSelected;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_DefaultState;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_SelectedState;

    void Awake();
    void Setup(cUpgradeLevelProgress* upgradeLevelController, KestroKit::VirtualGood* vg, int32_t itemNumber);
    void Refresh(bool instant);
    void SetAsCurrentLevel(bool currentLevel);
    void SetAsCompletedLevel(bool completedLevel) { SetAsCurrentLevel(completedLevel); }
    void Position(float xPos, float yPos);
    bool IsFullyUpgraded();
    OrvexEngine::Vector3 GetAnchoredPosition();
    void ButtonPressed();

    int32_t GetUpgradeSteps() const { return m_UpgradeSteps; }
    int32_t GetUpgradeLevel() const { return m_UpgradeLevel; }
    int32_t GetItemNumber() const { return m_ItemNumber; }

    static void RegisterManagedClass();
};

struct cUpgradeLevelSelectedItem : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_RectTransform; // state: its own rect
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_ItemHolderRectTransform;

    void Start();
    void SetAnchoredPosition(OrvexEngine::Vector2 position);

    static void RegisterManagedClass();
};
