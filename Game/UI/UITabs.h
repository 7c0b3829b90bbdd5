#pragma once
// The menus' two small controls. cUITabManager is a tab strip: each cUITab opens its page through
// the UI manager, becomes the strip's one selected tab, sets the strip's title, stores the page
// under the strip's preference key and raises cUITab::OnTabPressed; a group opening on a page
// selects its tabs itself (SelectTabForPage). cUISlideToggle makes a slider a switch with a fixed
// number of rest positions: let go, the handle glides to the nearest one. cUISettingsSwitch puts a
// two-step slide toggle at the side of its setting (music or sound) each time it is switched on.

#include "Game/StaticEvent.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}
namespace OrvexEngine
{
namespace UI
{
struct Slider;
}
} // namespace OrvexEngine
namespace TMPro
{
struct TextMeshProUGUI;
}

struct cUIPage;
struct cUITabManager;
enum class eButton : int32_t;

enum eTabState : int32_t
{
    STATE_NORMAL = 0,
    STATE_SELECTED = 1,
};
void RegisterManagedClass(eTabState*);

struct cUITab : OrvexEngine::MonoBehaviour
{
    eTabState m_TabState = STATE_NORMAL;
    OrvexEngine::Ref<cUITabManager> m_TabManager; // set by the strip's Start
    // Set in the scene (each optional).
    OrvexEngine::Ref<OrvexEngine::GameObject> m_UnselectedState;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_SelectedState;
    OrvexEngine::Ref<OrvexEngine::Animator> m_ButtonAnimator;
    Managed::StringObject* m_PageToShow = nullptr; // "" once constructed
    Managed::StringObject* m_PageTitle = nullptr;  // "" once constructed
    // Set by an unselect; the next Update snaps the button's animator to the end of "Normal".
    bool m_bUnselectedResetting = false;

    // Raised after every accepted press.
    static inline cStaticEvent<> OnTabPressed;

    cUITab();

    void Update();
    // The tab button's click handler.
    void ButtonPressed();
    // `force` applies the look even when the state does not change.
    void SetSelected(bool selected, bool force);
    bool IsSelected() const { return m_TabState == STATE_SELECTED; }
    void RegisterTabManager(cUITabManager* tabManager);
    Managed::StringObject* GetPageName() const { return m_PageToShow; }
    Managed::StringObject* GetPageTitle() const { return m_PageTitle; }
    // The press two frames later, dropped when pages are still opening then.
    Managed::Enumerator ButtonPressed_Delay();

    static void RegisterManagedClass();

private:
    void ApplyPress();
};

struct cUITabManager : OrvexEngine::MonoBehaviour
{
    // Set in the scene.
    Managed::List<cUITab*>* m_Tabs = nullptr;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_PageTitle;
    Managed::StringObject* m_SaveLastTabOpenedToPrefKey = nullptr; // "": not stored
    bool m_TabPressedDelay = false;                                // presses act two frames later

    cUITabManager();

    void Start();
    // Selects, in order, every unselected tab that opens this page, and shows its title.
    void SelectTabForPage(cUIPage* page);
    void UnselectAllTabs();
    void UnselectAllTabsWithException(cUITab* exception);
    void ChangeDisplayTitle(Managed::StringObject* displayTitle);
    void UpdateLastOpenedTab(Managed::StringObject* pageOpened);

    static void RegisterManagedClass();
};

struct cUISlideToggle : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::UI::Slider> m_Slider; // the object's own, taken at Start
    int32_t m_NumberOfSteps = 3;                        // scene
    float m_TimeToTravel = 0.5f;                        // scene: seconds of the glide
    float m_Timer = 0.0f;                               // glide progress 0 -> 1
    Managed::List<float>* m_StepValues = nullptr;       // rest positions, ascending
    bool m_Moving = false;
    float m_MoveTo = 0.0f;

    void Start();
    void Update();
    // Drag handlers: only the end of a drag acts.
    void OnDragStart() {}
    void OnDragEnded();
    // The nearest rest position; the lower one on a tie.
    float GetClosestValue(float sliderValue) const;
    void BuildStepValues();

    static void RegisterManagedClass();
};

// On a settings switch: whenever it is switched on (its page shows) the knob rests at the side of
// the game's setting, at the slider's top while it is on, with no glide and the setting untouched.
struct cUISettingsSwitch : OrvexEngine::MonoBehaviour
{
    eButton m_Setting{};                                // scene: TOGGLE_MUSIC or TOGGLE_SOUND
    OrvexEngine::Ref<OrvexEngine::UI::Slider> m_Slider; // scene
    OrvexEngine::Ref<cUISlideToggle> m_SlideToggle;     // scene

    void OnEnable();

    static void RegisterManagedClass();
};
