#pragma once
// The character select's strip: cScrollContentsCreator makes one cell per carousel entry of the
// character manager (from its cell prefab), sizes the strip so that the first and last cells can
// be centred, and each frame draws the cell nearest the centre larger; cScrollCharacter is one
// cell: its entry's main character, the outfit it shows (its picture from the resources), the
// equipped tick, the owned tick, the new-item badge, the good or evil logo and its click.

#include "Game/StoreFront/eRunner.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cCharacterChangeController;
struct cScrollBoxSnap;
namespace OrvexEngine
{
struct RectTransform;
namespace UI
{
struct Image;
struct HorizontalLayoutGroup;
} // namespace UI
} // namespace OrvexEngine

struct cScrollCharacter : OrvexEngine::MonoBehaviour
{
    // Fields in declaration order; the first two are set by the strip.
    OrvexEngine::Ref<cCharacterChangeController> m_CharacterChangeController;
    OrvexEngine::Ref<cScrollBoxSnap> m_ScrollBoxSnap;
    int32_t m_ScrollRunner = Brisko; // eRunner: the entry's main character
    int32_t m_OutfitRunner = Brisko; // eRunner: the outfit on show
    OrvexEngine::Ref<OrvexEngine::Transform> m_Tick;          // child "Tick"
    OrvexEngine::Ref<OrvexEngine::Transform> m_TickPurchased; // child "Tick_Purchased"
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_Image;         // the picture
    float m_YOffset = -69.0f; // the picture's lower edge
    float m_Scale = 0.5f;     // the picture's first scale
    OrvexEngine::Ref<OrvexEngine::Transform> m_NewIcon; // child "NewIcon"
    OrvexEngine::Ref<OrvexEngine::GameObject> m_GoodLogo;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_EvilLogo;
    bool m_bTickVisible = false; // the equipped entry's tick, as last set

    // Finds the ticks and the badge, hides the tick and shows the picture at m_Scale.
    void Init();
    void SetTickVisible(bool visible);
    // The outfit's picture "2D/CharacterSelect/character_" + its name at its native size, and
    // the logo.
    void UpdateCharacterImage();
    // The page shows the outfit on show, and the strip centres this cell, without its event.
    void ItemClicked();
    // The owned tick shows exactly when the entry's main character is owned.
    void UpdateTickPurchasedVisible();
    // Shows the entry's outfit at that index; false (and nothing changes) past the entry's list.
    bool ChangeOutfitCharacter(int index);
    // Shows that outfit when it belongs to this cell's entry.
    void ChangeToOutfitCharacter(eRunner runner);
    // The picture scaled evenly, its lower edge kept at m_YOffset.
    void SetImageScale(float scale);
    // Hides the badge once the entry's main character was seen; never shows it again.
    void UpdateNewIcon();
    OrvexEngine::Ref<OrvexEngine::GameObject> GetNewIcon();

    static void RegisterManagedClass();
};

struct cScrollContentsCreator : OrvexEngine::MonoBehaviour
{
    // Fields in declaration order; set in the scene.
    OrvexEngine::Ref<OrvexEngine::GameObject> m_ScrollItem; // the cell prefab (a cScrollCharacter)
    OrvexEngine::Ref<cScrollBoxSnap> m_ScrollSnap;
    Managed::List<cScrollCharacter*>* m_Items; // index = carousel position
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_RectTransform; // the strip's own, from Start
    OrvexEngine::Ref<OrvexEngine::UI::HorizontalLayoutGroup> m_Layout;
    OrvexEngine::Ref<cCharacterChangeController> m_CharacterChangeController;
    float m_BaseScale = 0.5f;        // a picture away from the centre
    float m_ExtraScale = 0.3f;       // added at the centre
    float m_DistanceForScale = 80.0f; // within this horizontal distance a picture grows

    cScrollContentsCreator();

    // Without a character manager the strip stays empty; otherwise one cell per entry, the
    // equipped character's outfit and tick on its entry, then the page's FirstScroll.
    void Start();
    // Each cell's picture scale by its distance from the centre.
    void Update();
    // Pads the layout by half the view less half a cell on each side and sizes the strip to
    // hold every cell, then resets the snap to the entries.
    void SetupScrollBox();
    // Tick only on that position's cell.
    void SetTick(int scrollIndex);
    void UpdatedPurchasedTicks();
    void UpdateNewIcons();
    // The cell at that position changes to that outfit; false when the index is past the
    // entry's outfits (or there is no cell there).
    bool OutfitButtonClicked(int scrollIndex, int buttonIndex);
    // The cell at the strip's current screen.
    cScrollCharacter* GetCurrentScrollCharacter();
    // Raises System.ArgumentOutOfRangeException outside the strip.
    cScrollCharacter* GetScrollCharacter(int scrollIndex);
    // The picture scale of a cell that far from the centre.
    float ScaleAtDistance(float distance) const;

    int32_t m_PurchasedTicksUpdates = 0;
    int32_t m_NewIconsUpdates = 0;

    static void RegisterManagedClass();
};
