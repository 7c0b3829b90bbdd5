/*
 * Opens and closes a set of named pages as one unit. Start files the pages by object name and
 * registers them with the manager, so lookups by name succeed only after it. ShowPage opens the
 * group if needed, starts the page, records it in the history and has the manager show the
 * companion pages; HidePage can close the group and those companions again. Update watches for the
 * opening page to become visible and then reports the group as shown. Back-button presses are
 * turned into clicks on a close button, through a call that lets a subclass override it.
 */
#include "Game/UI/UIPageGroup.h"

#include "Game/GameClasses.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/UI/UITabs.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include <string>

using OrvexEngine::Ref;

namespace
{
// Gives history lookups that are out of range a shared empty string to return, so their callers
// need no null check.
Managed::StringObject* EmptyString()
{
    static Managed::StringObject* const s_Empty = [] {
        Managed::StringObject* empty = Managed::StringNew("");
        Managed::GCHandleNew(empty); // kept for the process
        return empty;
    }();
    return s_Empty;
}

Managed::ListObject* NewStringList()
{
    return Managed::ListNew(Managed::ClassOf<Managed::List<Managed::StringObject*>>(), 4);
}

// The list stores references, so the element address points to a pointer and is read through once.
// Callers check the index against m_Size first.
Managed::StringObject* StringAt(Managed::ListObject* list, int32_t index)
{
    return *static_cast<Managed::StringObject**>(Managed::ListElementAddress(list, index));
}

// Filled at the end of cUIPageGroup::RegisterManagedClass and read by CallBackButtonPressed.
const Managed::MethodRecord* s_BackButtonPressed = nullptr;
} // namespace

void RegisterManagedClass(eGroupType*)
{
    Managed::ClassBuilder<eGroupType>(kGameAssemblyFileName, "", "eGroupType").Done();
}

void RegisterManagedClass(ePageGroupState*)
{
    Managed::ClassBuilder<ePageGroupState>(kGameAssemblyFileName, "", "ePageGroupState").Done();
}

// Lists, dictionary and events are created here because the methods use them without null checks.
// m_PageList, m_AlsoShow and m_InitialiseAtStartup may stay null and are tested where they are
// read.
cUIPageGroup::cUIPageGroup()
    : m_AnimateInName(Managed::StringNew("")), m_AnimateOutName(Managed::StringNew("")),
      m_OnGroupPageShowStart(OrvexEngine::Events::OrvexEvent::New()),
      m_OnGroupPageShownFinished(OrvexEngine::Events::OrvexEvent::New()),
      m_OnGroupHideStart(OrvexEngine::Events::OrvexEvent::New()),
      m_AdditionalActivatedPages(static_cast<Managed::List<Managed::StringObject*>*>(NewStringList())),
      m_Pages(Managed::DictionaryNew()), m_WaitingForPage(Managed::StringNew("")),
      m_PageHistory(static_cast<Managed::List<Managed::StringObject*>*>(NewStringList()))
{
}

// Builds the name table from the scene's page list. Pages come out of it registered and switched
// off, which agrees with their initial hidden state.
void cUIPageGroup::Start()
{
    if (m_PageList == nullptr)
        return;
    for (int32_t i = 0; i < m_PageList->m_Length; ++i)
    {
        cUIPage* page = (*m_PageList)[i];
        if (!Ref<cUIPage>(page))
            continue;
        Managed::StringObject* name = page->get_gameObject()->get_name();
        Managed::ObjectHeader* existing = nullptr;
        // The first page with a name keeps it. A later one is logged and skipped: it gets no
        // group, is not registered with the manager and is not switched off here.
        if (Managed::DictionaryTryGetValue(m_Pages, name, &existing))
        {
            const std::string message = "There is already a page called " + Managed::StringToUTF8(name) +
                                        ". Each page should have a unique name.";
            OrvexEngine::Debug::LogError(Managed::StringNew(message.c_str()));
            continue;
        }
        get_gameObject()->SetActive(true);
        Managed::DictionarySet(m_Pages, name, page);
        // The page takes its resting position and size here, before it is switched off below and
        // before any clip can move it.
        page->RegisterPageGroup(this);
        if (cUIManager* manager = cUIManager::GetInstance())
            manager->RegisterUIPage(page, this);
        page->get_gameObject()->SetActive(false);
    }
}

void cUIPageGroup::Update()
{
    // The flag turns true after the first Update, so the start-up pages are handled once, after
    // Start has filled m_Pages. Names that match no page are passed over.
    if (!m_FirstFrame)
    {
        // Pages listed here run their own start-up once and are off again a frame later.
        if (m_InitialiseAtStartup != nullptr)
            for (int32_t i = 0; i < m_InitialiseAtStartup->m_Length; ++i)
            {
                cUIPage* page = GetPage((*m_InitialiseAtStartup)[i]);
                if (page == nullptr)
                    continue;
                Ref<OrvexEngine::GameObject> object = page->get_gameObject();
                if (!object->get_activeSelf())
                    object->SetActive(true);
                StartCoroutine(DisableObjectNextFrame(object));
            }
        m_FirstFrame = true;
    }
    // Polls the page state because the page does not call its group back. The flag is cleared
    // before the event, so a handler that asks sees the group as no longer waiting.
    if (m_WaitingForPageToShow)
    {
        cUIPage* page = GetPage(m_WaitingForPage);
        if (page != nullptr && page->IsPageVisible())
        {
            m_WaitingForPageToShow = false;
            m_OnGroupPageShownFinished->Invoke();
        }
    }
}

// The first page shown opens the group and always asks for its in-clip. Later pages ask for it
// only with m_AnimateBetweenGroupPages: with that off, showing page A and then page B animates A
// and brings B in at once.
bool cUIPageGroup::ShowPage(Managed::StringObject* pageName)
{
    cUIPage* page = GetPage(pageName);
    if (page == nullptr)
        return false;
    ShowCanvas();
    // Remembered before the state changes below, since the rest of the method still needs to know
    // whether this call opened the group.
    const bool opening = m_PageGroupState == PAGE_GROUP_HIDDEN;
    if (opening)
    {
        // History and companion list cover one opening only; entries left from the last one would
        // mix old pages into GetPreviousPage.
        Managed::ListClear(m_PageHistory);
        Managed::ListClear(m_AdditionalActivatedPages);
        m_PageGroupState = PAGE_GROUP_SHOWING;
    }
    // The object has to be on before the page's ShowPage, which may start a coroutine on it and
    // relies on the page's Update to finish the transition.
    page->get_gameObject()->SetActive(true);
    // A page hidden through its canvas renderer keeps its object on: its renderer comes back here.
    if (page->m_TryAndHideCanvas)
        page->ActivatePage(true);
    // Refused when the page is not fully hidden. The history then gets no second entry and no wait
    // starts, but the companion pages are still brought up.
    if (!page->ShowPage(!opening && !m_AnimateBetweenGroupPages))
    {
        PutPageInFocus();
        return false;
    }
    Managed::ListAdd(m_PageHistory, &pageName);
    if (opening)
    {
        // Tabs are aligned only when the group opens; switching pages within an open group leaves
        // the tab selection to others.
        if (m_TabManager)
            m_TabManager->SelectTabForPage(page);
        // Set even if the page became visible at once, so the finished event still comes from
        // Update and after the start event.
        m_WaitingForPageToShow = true;
        m_WaitingForPage = pageName;
        m_OnGroupPageShowStart->Invoke();
    }
    PutPageInFocus();
    return true;
}

// Asks the manager, not this group, for the companions, so they may belong to other groups.
void cUIPageGroup::PutPageInFocus()
{
    if (m_AlsoShow == nullptr)
        return;
    cUIManager* manager = cUIManager::GetInstance();
    if (manager == nullptr)
        return;
    for (int32_t i = 0; i < m_AlsoShow->m_Length; ++i)
    {
        Managed::StringObject* name = (*m_AlsoShow)[i];
        // Only pages that this call really showed are recorded. One that was already up is not
        // added, so closing this group does not take it away on that account.
        if (manager->TryShowPage(name, false))
            Managed::ListAdd(m_AdditionalActivatedPages, &name);
    }
}

// With hideGroup and an open group this closes the whole group; in other cases it hides just the
// page. An unknown name returns false and changes nothing.
bool cUIPageGroup::HidePage(Managed::StringObject* pageName, bool hideGroup)
{
    cUIPage* page = GetPage(pageName);
    if (page == nullptr)
        return false;
    // The page waited for, hidden before the group saw it visible (in the frame it came to show),
    // ends the wait: the group would otherwise wait for it for ever and every button that waits
    // for the pages (the hub's Play among them) would stay dead.
    if (m_WaitingForPageToShow && GetPage(m_WaitingForPage) == page && page->IsPageVisible())
        m_WaitingForPageToShow = false;
    if (hideGroup && m_PageGroupState == PAGE_GROUP_SHOWING)
    {
        m_OnGroupHideStart->Invoke();
        // Hidden even when the page refuses.
        m_PageGroupState = PAGE_GROUP_HIDDEN;
        // Closing the group asks for the out-clip whatever m_AnimateBetweenGroupPages says; that
        // setting governs only the single-page hide at the end.
        const bool result = page->HidePage(false, false);
        if (result)
        {
            // Companions follow only when the page accepted the hide. Each goes through the
            // manager with hideGroup set, so its own group closes too. The list is not emptied
            // here but at the next opening.
            cUIManager* manager = cUIManager::GetInstance();
            for (int32_t i = 0; manager != nullptr && i < m_AdditionalActivatedPages->m_Size; ++i)
                manager->HidePage(StringAt(m_AdditionalActivatedPages, i), true);
        }
        return result;
    }
    return page->HidePage(!m_AnimateBetweenGroupPages, false);
}

// Walks m_PageList instead of the name table, so it also reaches pages that were never filed by
// name.
void cUIPageGroup::ForceHideGroup()
{
    if (m_PageList != nullptr)
        for (int32_t i = 0; i < m_PageList->m_Length; ++i)
        {
            Ref<cUIPage> page = (*m_PageList)[i];
            if (!page)
                continue;
            page->ForceHide();
            Ref<OrvexEngine::GameObject> object = page->get_gameObject();
            // ForceHide leaves the object of a canvas-hidden page on, so it is switched off here
            // explicitly.
            if (object->get_activeSelf())
                object->SetActive(false);
        }
    // No page is coming any more, so the wait is dropped without raising the finished event.
    m_WaitingForPageToShow = false;
}

void cUIPageGroup::ShowCanvas()
{
    get_gameObject()->SetActive(true);
}

// The null test comes first so that a null name never reaches the dictionary. Everything here that
// takes a page name relies on getting null for an unknown one.
cUIPage* cUIPageGroup::GetPage(Managed::StringObject* name) const
{
    Managed::ObjectHeader* page = nullptr;
    if (name == nullptr || !Managed::DictionaryTryGetValue(m_Pages, name, &page))
        return nullptr;
    return static_cast<cUIPage*>(page);
}

Managed::StringObject* cUIPageGroup::GetCurrentPage() const
{
    return GetPreviousPage(0);
}

// Counts back from the newest entry. With history A, B, C, offset 0 gives index 2 (C), offset 2
// gives index 0 (A), and offset 3 gives -1 and so the empty string. A negative offset would point
// past the end and is refused as well.
Managed::StringObject* cUIPageGroup::GetPreviousPage(int32_t offset) const
{
    const int32_t index = m_PageHistory->m_Size - 1 - offset;
    if (offset < 0 || index < 0)
        return EmptyString();
    return StringAt(m_PageHistory, index);
}

// Counts from the oldest entry, so 0 is the first page shown since the group opened.
Managed::StringObject* cUIPageGroup::GetPageHistory(int32_t index) const
{
    if (index < 0 || index >= m_PageHistory->m_Size)
        return EmptyString();
    return StringAt(m_PageHistory, index);
}

bool cUIPageGroup::IsPageVisible(Managed::StringObject* pageName) const
{
    const cUIPage* page = GetPage(pageName);
    return page != nullptr && page->IsPageVisible();
}

bool cUIPageGroup::IsPageBecomingVisible(Managed::StringObject* pageName) const
{
    const cUIPage* page = GetPage(pageName);
    return page != nullptr && page->IsPageBecommingVisible();
}

bool cUIPageGroup::IsPageVisibleOrBecomingVisible(Managed::StringObject* pageName) const
{
    const cUIPage* page = GetPage(pageName);
    return page != nullptr && page->IsPageVisibleOrBecomingVisible();
}

// False for a page this group does not know, so a false answer does not prove that the page is on
// screen. The other state queries treat unknown names the same way.
bool cUIPageGroup::IsPageHidden(Managed::StringObject* pageName) const
{
    const cUIPage* page = GetPage(pageName);
    return page != nullptr && page->IsPageHidden();
}

bool cUIPageGroup::IsPageBecomingHidden(Managed::StringObject* pageName) const
{
    const cUIPage* page = GetPage(pageName);
    return page != nullptr && page->IsPageBecomingHidden();
}

bool cUIPageGroup::IsPageHiddenOrBecomingHidden(Managed::StringObject* pageName) const
{
    const cUIPage* page = GetPage(pageName);
    return page != nullptr && page->IsPageHidingOrBecomingHidden();
}

// Sends a pointer click to the button's object, so the back button runs the same handlers as a
// click on it. The button must not be null; both callers test it first.
void cUIPageGroup::PressButton(OrvexEngine::UI::Button* button)
{
    using namespace OrvexEngine::EventSystems;
    ExecuteEvents::Execute(button->get_gameObject(), PointerEventData::New(EventSystem::get_current()),
                           ExecuteEvents::get_pointerClickHandler());
}

// The result tells the caller whether a button was pressed; false means the group has no close
// button set.
bool cUIPageGroup::BackButtonPressed()
{
    if (!m_CloseButton)
        return false;
    PressButton(m_CloseButton.Get());
    return true;
}

// Calls through the registered method record instead of directly, so an override in a managed
// subclass is found.
bool cUIPageGroup::CallBackButtonPressed(cUIPageGroup* group)
{
    if (group == nullptr)
        return false;
    // The class has to be registered before the next line, since registration is what sets
    // s_BackButtonPressed.
    Managed::ClassOf<cUIPageGroup>();
    Managed::ObjectHeader* boxed = OrvexEngine::UI::CallOverrideOrRaise(group, s_BackButtonPressed, nullptr);
    // The result comes back boxed; no box counts as not handled.
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

// Replaces the single close button with a list and presses the first one active in the hierarchy.
// With X inactive and Y and Z active, Y is pressed and Z is left alone. The base class's
// m_CloseButton is not used.
bool cUIPageGroup_MultiClose::BackButtonPressed()
{
    if (m_MultiCloseButton == nullptr)
        return false;
    for (int32_t i = 0; i < m_MultiCloseButton->m_Size; ++i)
    {
        Ref<OrvexEngine::UI::Button> button =
            *static_cast<OrvexEngine::UI::Button**>(Managed::ListElementAddress(m_MultiCloseButton, i));
        if (button && button->get_gameObject()->get_activeInHierarchy())
        {
            PressButton(button.Get());
            return true;
        }
    }
    return false;
}

Managed::Enumerator cUIPageGroup::DisableObjectNextFrame(Ref<OrvexEngine::GameObject> obj)
{
    co_yield nullptr;
    // Tested after the wait, because the object may have been destroyed during that frame.
    if (obj)
        obj->SetActive(false);
}

Managed::Enumerator cUIPageGroup::DisablePageNextFrame(Ref<cUIPage> obj)
{
    co_yield nullptr;
    if (obj)
        obj->ActivatePage(false);
}

void cUIPageGroup::RegisterManagedClass()
{
    using namespace Managed;
    using G = cUIPageGroup;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    // The virtual flag goes with the override lookup in CallBackButtonPressed; the subclass
    // registers its method under the same name and flags.
    const uint16_t overridable = kMethodPublic | kMethodVirtual;
    ClassOf<OrvexEngine::Events::OrvexEvent>();
    ClassRecord* record =
        ClassBuilder<G>(kGameAssemblyFileName, "", "cUIPageGroup", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_GroupType", &G::m_GroupType)
            .Field("m_PageList", &G::m_PageList)
            .Field("m_AlsoShow", &G::m_AlsoShow)
            .Field("m_AdditionalActivatedPages", &G::m_AdditionalActivatedPages, state)
            .Field("m_InitialiseAtStartup", &G::m_InitialiseAtStartup)
            .Field("m_Pages", &G::m_Pages, state)
            .Field("m_PageGroupState", &G::m_PageGroupState, state)
            .Field("m_AnimateInName", &G::m_AnimateInName)
            .Field("m_AnimateOutName", &G::m_AnimateOutName)
            .Field("m_AnimateBetweenGroupPages", &G::m_AnimateBetweenGroupPages)
            .Field("m_WaitingForPageToShow", &G::m_WaitingForPageToShow, state)
            .Field("m_WaitingForPage", &G::m_WaitingForPage, state)
            .Field("m_CloseButton", &G::m_CloseButton)
            .Field("m_TabManager", &G::m_TabManager)
            .Field("m_OnGroupPageShowStart", &G::m_OnGroupPageShowStart)
            .Field("m_OnGroupPageShownFinished", &G::m_OnGroupPageShownFinished)
            .Field("m_OnGroupHideStart", &G::m_OnGroupHideStart)
            .Field("m_PageHistory", &G::m_PageHistory, state)
            .Field("m_FirstFrame", &G::m_FirstFrame, state)
            .Method<&G::Start>("Start", kMethodPrivate)
            .Method<&G::Update>("Update", kMethodPrivate)
            .Method<&G::ShowPage>("ShowPage")
            .Method<&G::HidePage>("HidePage")
            .Method<&G::ForceHideGroup>("ForceHideGroup")
            .Method<&G::PutPageInFocus>("PutPageInFocus")
            .Method<&G::ShowCanvas>("ShowCanvas")
            .Method<&G::GetPage>("GetPage")
            .Method<&G::GetCurrentPage>("GetCurrentPage")
            .Method<&G::GetPreviousPage>("GetPreviousPage")
            .Method<&G::GetPageHistory>("GetPageHistory")
            .Method<&G::GetGroupType>("GetGroupType")
            .Method<&G::GetAnimationInName>("GetAnimationInName")
            .Method<&G::GetAnimationOutName>("GetAnimationOutName")
            .Method<&G::IsWaitingForPageToShow>("IsWaitingForPageToShow")
            .Method<&G::IsPageVisible>("IsPageVisible")
            .Method<&G::IsPageBecomingVisible>("IsPageBecomingVisible")
            .Method<&G::IsPageVisibleOrBecomingVisible>("IsPageVisibleOrBecomingVisible")
            .Method<&G::IsPageHidden>("IsPageHidden")
            .Method<&G::IsPageBecomingHidden>("IsPageBecomingHidden")
            .Method<&G::IsPageHiddenOrBecomingHidden>("IsPageHiddenOrBecomingHidden")
            .Method<&G::BackButtonPressed>("BackButtonPressed", overridable)
            .Done();
    // Taken from the finished record, so it has to follow Done, once the method is in the class.
    s_BackButtonPressed = OrvexEngine::UI::DeclaredMethod(record, "BackButtonPressed");
}

void cUIPageGroup_MultiClose::RegisterManagedClass()
{
    using namespace Managed;
    using M = cUIPageGroup_MultiClose;
    // Naming cUIPageGroup as the parent gives this class the inherited fields and methods, so only
    // the list and the override are added.
    ClassBuilder<M>(kGameAssemblyFileName, "", "cUIPageGroup_MultiClose", ClassOf<cUIPageGroup>())
        .Field("m_MultiCloseButton", &M::m_MultiCloseButton)
        .Method<&M::BackButtonPressed>("BackButtonPressed", kMethodPublic | kMethodVirtual)
        .Done();
}
