#pragma once
// cUIPageGroup: owns a fixed set of pages, registers them with the UI manager at Start, shows one
// at a time with the group's in and out clips, keeps the history of pages shown since it opened,
// opens the m_AlsoShow pages with each of its own and closes them with the group. The UI manager
// decides which groups open and close (by eGroupType); the group carries it out.
// cUIPageGroup_MultiClose: the back button presses the first active one of several close buttons.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject;
struct StringObject;
} // namespace Managed

namespace OrvexEngine
{
struct GameObject;
namespace Events
{
struct OrvexEvent;
}
namespace UI
{
struct Button;
}
} // namespace OrvexEngine

struct cUIPage;
struct cUITabManager;

// How the UI manager treats the groups on screen when one of this group's pages is shown.
enum eGroupType : int32_t
{
    GROUP_TYPE_ROOT_LEVEL = 0,
    GROUP_TYPE_OVERLAY = 1,
    GROUP_TYPE_TOP_BAR = 2,
    GROUP_TYPE_BACKGROUND = 3,
    GROUP_TYPE_ADDITIONAL_PANEL = 4,
};
void RegisterManagedClass(eGroupType*);

enum ePageGroupState : int32_t
{
    PAGE_GROUP_HIDDEN = 0,
    PAGE_GROUP_SHOWING = 1,
};
void RegisterManagedClass(ePageGroupState*);

struct cUIPageGroup : OrvexEngine::MonoBehaviour
{
    // Set in the scene.
    eGroupType m_GroupType = GROUP_TYPE_ROOT_LEVEL;
    Managed::Array<cUIPage*>* m_PageList = nullptr;
    Managed::Array<Managed::StringObject*>* m_AlsoShow = nullptr;
    Managed::Array<Managed::StringObject*>* m_InitialiseAtStartup = nullptr;
    Managed::StringObject* m_AnimateInName;  // empty: no in-clip
    Managed::StringObject* m_AnimateOutName; // empty: no out-clip
    bool m_AnimateBetweenGroupPages = false;
    OrvexEngine::Ref<OrvexEngine::UI::Button> m_CloseButton;
    OrvexEngine::Ref<cUITabManager> m_TabManager; // optional: its tab for the page is selected on opening
    OrvexEngine::Events::OrvexEvent* m_OnGroupPageShowStart;
    OrvexEngine::Events::OrvexEvent* m_OnGroupPageShownFinished;
    OrvexEngine::Events::OrvexEvent* m_OnGroupHideStart;

    // Run-time state.
    Managed::List<Managed::StringObject*>* m_AdditionalActivatedPages;
    Managed::DictionaryObject* m_Pages; // page object name -> cUIPage
    ePageGroupState m_PageGroupState = PAGE_GROUP_HIDDEN;
    bool m_WaitingForPageToShow = false;
    Managed::StringObject* m_WaitingForPage;
    Managed::List<Managed::StringObject*>* m_PageHistory; // oldest first; the last is the current page
    bool m_FirstFrame = false;

    cUIPageGroup();

    void Start();
    void Update();

    // Shows one of the group's pages, opening the group when it is hidden.
    bool ShowPage(Managed::StringObject* pageName);
    // Hides the page; with hideGroup on an open group the group closes with it.
    bool HidePage(Managed::StringObject* pageName, bool hideGroup);
    // Every page hidden at once, without animation or group events.
    void ForceHideGroup();
    void PutPageInFocus();
    void ShowCanvas();
    cUIPage* GetPage(Managed::StringObject* name) const;
    Managed::StringObject* GetCurrentPage() const;
    // The history entry offset places before the last (0: the current page), or "".
    Managed::StringObject* GetPreviousPage(int32_t offset) const;
    // The history entry counted from the oldest, or "".
    Managed::StringObject* GetPageHistory(int32_t index) const;
    eGroupType GetGroupType() const { return m_GroupType; }
    Managed::StringObject* GetAnimationInName() const { return m_AnimateInName; }
    Managed::StringObject* GetAnimationOutName() const { return m_AnimateOutName; }
    bool IsWaitingForPageToShow() const { return m_WaitingForPageToShow; }

    bool IsPageVisible(Managed::StringObject* pageName) const;
    bool IsPageBecomingVisible(Managed::StringObject* pageName) const;
    bool IsPageVisibleOrBecomingVisible(Managed::StringObject* pageName) const;
    bool IsPageHidden(Managed::StringObject* pageName) const;
    bool IsPageBecomingHidden(Managed::StringObject* pageName) const;
    bool IsPageHiddenOrBecomingHidden(Managed::StringObject* pageName) const;

    // Presses the close button; true when one was pressed. Virtual: the multi-close override.
    bool BackButtonPressed();
    static bool CallBackButtonPressed(cUIPageGroup* group);

    Managed::Enumerator DisableObjectNextFrame(OrvexEngine::Ref<OrvexEngine::GameObject> obj);
    Managed::Enumerator DisablePageNextFrame(OrvexEngine::Ref<cUIPage> obj);

    static void RegisterManagedClass();

protected:
    // Sends a pointer click of the current event system to the button's object.
    static void PressButton(OrvexEngine::UI::Button* button);
};

struct cUIPageGroup_MultiClose : cUIPageGroup
{
    Managed::List<OrvexEngine::UI::Button*>* m_MultiCloseButton = nullptr; // set in the scene

    bool BackButtonPressed();

    static void RegisterManagedClass();
};
