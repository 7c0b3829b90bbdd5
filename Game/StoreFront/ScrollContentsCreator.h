#pragma once
// The character select's strip in its least form so far: cScrollContentsCreator makes one cell per
// carousel entry of the character manager (from its cell prefab), shows the equipped outfit on its
// entry's cell, answers the cell in view and switches a cell's outfit; cScrollCharacter is one
// cell: its entry's main character, the outfit it shows, and its click. The cells' pictures,
// ticks, badges, logos and the centre scaling come with the store front.

#include "Game/StoreFront/eRunner.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cCharacterChangeController;
struct cScrollBoxSnap;

struct cScrollCharacter : OrvexEngine::MonoBehaviour
{
    // Fields in declaration order; the first two are set by the strip.
    OrvexEngine::Ref<cCharacterChangeController> m_CharacterChangeController;
    OrvexEngine::Ref<cScrollBoxSnap> m_ScrollBoxSnap;
    int32_t m_ScrollRunner = Brisko; // eRunner: the entry's main character
    int32_t m_OutfitRunner = Brisko; // eRunner: the outfit on show
    bool m_bTickVisible = false;     // the equipped entry's tick

    void Init();
    void SetTickVisible(bool visible) { m_bTickVisible = visible; }
    // Shows the entry's outfit at that index; false (and nothing changes) past the entry's list.
    bool ChangeOutfitCharacter(int index);
    // Shows that outfit when it belongs to this cell's entry.
    void ChangeToOutfitCharacter(eRunner runner);
    // The page shows the outfit on show, and the strip centres this cell, without its event.
    void ItemClicked();

    static void RegisterManagedClass();
};

struct cScrollContentsCreator : OrvexEngine::MonoBehaviour
{
    // Fields in declaration order; set in the scene.
    OrvexEngine::Ref<OrvexEngine::GameObject> m_ScrollItem; // the cell prefab (a cScrollCharacter)
    OrvexEngine::Ref<cScrollBoxSnap> m_ScrollSnap;
    Managed::List<cScrollCharacter*>* m_Items; // index = carousel position
    OrvexEngine::Ref<cCharacterChangeController> m_CharacterChangeController;

    cScrollContentsCreator();

    // Without a character manager the strip stays empty; otherwise one cell per entry, the
    // equipped character's outfit and tick on its entry, then the page's FirstScroll.
    void Start();
    // Tick only on that position's cell.
    void SetTick(int scrollIndex);
    // The cell at that position changes to that outfit; false when the index is past the
    // entry's outfits (or there is no cell there).
    bool OutfitButtonClicked(int scrollIndex, int buttonIndex);
    // The cell at the strip's current screen.
    cScrollCharacter* GetCurrentScrollCharacter();
    // Raises System.ArgumentOutOfRangeException outside the strip.
    cScrollCharacter* GetScrollCharacter(int scrollIndex);
    // Counted here until the cells' ticks and badges come with the store front.
    void UpdatedPurchasedTicks() { ++m_PurchasedTicksUpdates; }
    void UpdateNewIcons() { ++m_NewIconsUpdates; }

    int32_t m_PurchasedTicksUpdates = 0;
    int32_t m_NewIconsUpdates = 0;

    static void RegisterManagedClass();
};
