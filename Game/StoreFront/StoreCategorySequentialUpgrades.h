#pragma once
// cStoreCategorySequentialUpgrades: a category that pages its cells one at a time (one upgrade
// chain per cell) with previous and next buttons over the level bar (cUpgradeLevelProgress).
// Every show rebuilds the bar and jumps to the first unfinished chain; cells are hidden until
// paged to. Main thread.

#include "Game/StoreFront/StoreCategory.h"

namespace OrvexEngine::UI
{
struct Mask;
}

struct cStoreCategorySequentialUpgrades : cStoreCategory
{
    Managed::StringObject* m_FullyUpgradedText = nullptr; // "Fully Upgraded"
    bool m_RefreshProgressBar = true;                      // state: set the bar up on the next frame
    int32_t m_CurrentlyShowingIndex = 0;                   // state: the cell on screen
    OrvexEngine::Ref<OrvexEngine::UI::Mask> m_Mask;        // none: the category's own
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PrevButton;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_NextButton;

    cStoreCategorySequentialUpgrades();

    // Engine messages.
    void Update();
    void OnDisable();

    void NextButtonPressed() { ScrollBoxSnapToScreen(m_CurrentlyShowingIndex + 1); }
    void PrevButtonPressed() { ScrollBoxSnapToScreen(m_CurrentlyShowingIndex - 1); }
    void SetCurrentlyShowingIndex(int32_t index);
    void UpdateItemVisiblity();
    int32_t GetNumStoreItems() const { return StoreItemCount(); }
    Managed::StringObject* GetStoreItemId(int32_t index);
    int32_t CalculateAlternatePrice(int32_t index);
    void FullyUpgradeAllPreviousItems(int32_t index);
    Managed::StringObject* GetFullyUpgradedText() { return m_FullyUpgradedText; }

    // The runtime class's added slot.
    void RefreshProgressBar();

    static void RegisterManagedClass();

protected:
    void ScrollBoxSnapToScreenSlot(int32_t screen);
    void MakeStoreItemSlot(KestroKit::VirtualGood* vg);
    void RefreshProgressBarSlot();

private:
    cStoreItem* Cell(int32_t index) const;
};
