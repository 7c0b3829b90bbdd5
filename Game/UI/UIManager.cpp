/*
 * Shows and hides UI pages by name, through the group that owns each page. Pages register into a
 * name-to-group dictionary, and showing one looks up its group, hides what the group's type
 * requires and then asks the group to show it. Groups on show are kept in m_ActivePageGroup, a
 * list used as a stack whose last entry is the top-most group. At start-up one coroutine activates
 * the scene's objects and groups over several frames while another opens the default page shortly
 * after Start. Groups can be destroyed with their level while still listed, so entries are wrapped
 * in a Ref to test them before use.
 */
#include "Game/UI/UIManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameInit.h"
#include "Game/UI/UICameraManager.h"
#include "Game/UI/UIPage.h"
#include "Game/World/CameraBlurControl.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

#include <string>

using OrvexEngine::Ref;

namespace
{
// The slot holds a group pointer, hence the double indirection. Callers pass an index from 0 to
// m_Size - 1.
cUIPageGroup* GroupAt(Managed::ListObject* list, int32_t index)
{
    return *static_cast<cUIPageGroup**>(Managed::ListElementAddress(list, index));
}

// The list must not be empty. The size drops first, so it then indexes the removed slot: with
// three entries it becomes 2, and slot 2 is cleared.
void RemoveLast(Managed::ListObject* list)
{
    // The removed slot is cleared so the collector does not keep the group through it.
    --list->m_Size;
    *static_cast<cUIPageGroup**>(Managed::ListElementAddress(list, list->m_Size)) = nullptr;
    // Managed enumerators compare this version to notice that the list changed under them.
    ++list->m_Version;
}

// Folds ASCII and Latin-1 capitals only, so 0xC9 becomes 0xE9. Letters of other scripts come back
// unchanged and must match in case.
char16_t FoldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + (u'a' - u'A'));
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower-case form.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 0x20);
    return c;
}

bool EqualsIgnoringCase(const Managed::StringObject* a, const Managed::StringObject* b)
{
    // Two nulls are equal; null and a string, even an empty one, are not.
    if (a == nullptr || b == nullptr)
        return a == b;
    // Folding maps one code unit to one code unit, so strings of different length can never match.
    if (a->m_Length != b->m_Length)
        return false;
    const char16_t* x = a->Chars();
    const char16_t* y = b->Chars();
    for (int32_t i = 0; i < a->m_Length; ++i)
        if (FoldCase(x[i]) != FoldCase(y[i]))
            return false;
    return true;
}

} // namespace

// Goes through the Ref's test, so an instance that has been destroyed is reported as null and a
// new manager can take its place in Awake.
cUIManager* cUIManager::GetInstance()
{
    return m_Instance ? m_Instance.Get() : nullptr;
}

// The dictionary and the active list are created here, before Awake, so the other methods use them
// without null checks.
cUIManager::cUIManager()
    : m_DefaultPage(Managed::StringNew("HUB")), m_PageGroups(Managed::DictionaryNew()),
      m_ActivePageGroup(static_cast<Managed::List<cUIPageGroup*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cUIPageGroup*>>(), 8)))
{
}

void cUIManager::Awake()
{
    if (GetInstance() == nullptr)
    {
        // Set before the coroutine starts, so code run by the objects that Setup activates can
        // already find the manager.
        m_Instance = this;
        DontDestroyOnLoad(get_gameObject());
        StartCoroutine(Setup());
        return;
    }
    DestroyImmediate(get_gameObject());
}

void cUIManager::Start()
{
    // A camera set in the scene wins; the camera manager is asked only when there is none.
    if (!m_UICamera)
        if (cUICameraManager* cameras = cUICameraManager::GetInstance())
            m_UICamera = cameras->GetCamera();
    // Without a camera the blur control stays unset, and StartBlur and EndBlur then do nothing.
    if (m_UICamera)
        m_CameraBlurControl = m_UICamera->GetComponent<cCameraBlurControl>();
    StartCoroutine(ShowPageNextFrame(m_DefaultPage));
}

// Activates the start-up objects, then the page groups, one per frame so that their enabling work
// is spread out. Each non-empty list adds 5 units of loading progress in total.
Managed::Enumerator cUIManager::Setup()
{
    // Gives the game's initialiser one frame to appear. This is a single wait and not a loop, so
    // set-up goes on either way.
    if (cGameInit::GetInstance() == nullptr)
        co_yield nullptr;
    if (m_EnableAtStartup != nullptr && m_EnableAtStartup->m_Length > 0)
    {
        // Four entries add 1.25 each. The length check above rules out dividing by zero, and the
        // cast keeps the fraction.
        const float step = 5.0f / static_cast<float>(m_EnableAtStartup->m_Length);
        for (int32_t i = 0; i < m_EnableAtStartup->m_Length; ++i)
        {
            // An empty entry adds its step without a frame, as the groups' do.
            Ref<OrvexEngine::GameObject> object = (*m_EnableAtStartup)[i];
            if (object)
                object->SetActive(true);
            cGameInit::UpdateLoadingProgress(step);
            if (object)
                co_yield nullptr;
        }
    }
    if (m_UIPageGroups != nullptr && m_UIPageGroups->m_Length > 0)
    {
        const float step = 5.0f / static_cast<float>(m_UIPageGroups->m_Length);
        for (int32_t i = 0; i < m_UIPageGroups->m_Length; ++i)
        {
            Ref<cUIPageGroup> group = (*m_UIPageGroups)[i];
            if (group)
            {
                group->get_gameObject()->SetActive(true);
                co_yield nullptr;
            }
            // Reported after the group's frame, whereas the objects above report before theirs.
            cGameInit::UpdateLoadingProgress(step);
        }
    }
    // Set only once both lists are done; ShowPageNextFrame reads it to choose how long to wait.
    m_bLoaded = true;
    co_yield nullptr;
}

Managed::Enumerator cUIManager::ShowPageNextFrame(Managed::StringObject* pageName)
{
    // Sampled before the first wait: one frame passes when set-up was already complete, two when
    // it was not, even if it completes during the first.
    const bool loaded = m_bLoaded;
    co_yield nullptr;
    if (!loaded)
        co_yield nullptr;
    TryShowPage(pageName, true);
}

// Files the group under the name of the page's game object, the same name that callers later pass
// to show or hide it. The first living group to claim a name keeps it; a later claim is logged and
// ignored.
void cUIManager::RegisterUIPage(cUIPage* page, cUIPageGroup* pageGroup)
{
    Managed::StringObject* name = page->get_gameObject()->get_name();
    Managed::ObjectHeader* existing = nullptr;
    // A group that went with its level (a level loaded again registers its pages anew) keeps no
    // claim on the name.
    if (Managed::DictionaryTryGetValue(m_PageGroups, name, &existing) &&
        Ref<cUIPageGroup>(static_cast<cUIPageGroup*>(existing)))
    {
        const std::string message =
            "There is already a page called " + Managed::StringToUTF8(name) + ". Each page should have a unique name.";
        OrvexEngine::Debug::LogError(Managed::StringNew(message.c_str()));
        return;
    }
    // Reached for a new name or for one whose group is gone, in which case the old entry is
    // replaced.
    Managed::DictionarySet(m_PageGroups, name, pageGroup);
}

// Gives null for a null or unregistered name, which callers turn into false or into doing nothing.
cUIPageGroup* cUIManager::FindGroup(const Managed::StringObject* pageName) const
{
    Managed::ObjectHeader* group = nullptr;
    if (pageName == nullptr || !Managed::DictionaryTryGetValue(m_PageGroups, pageName, &group))
        return nullptr;
    return static_cast<cUIPageGroup*>(group);
}

// Returns true only when the group accepted the page. It gives up without hiding anything when a
// page is still pending (if asked to check), the name is unknown, or the page is not fully hidden.
bool cUIManager::TryShowPage(Managed::StringObject* pageName, bool checkOtherPagesAreDone)
{
    if (checkOtherPagesAreDone && IsWaitingForPages())
        return false;
    cUIPageGroup* group = FindGroup(pageName);
    if (group == nullptr)
    {
        const std::string message = "Page with page name " + Managed::StringToUTF8(pageName) + " can not be found";
        OrvexEngine::Debug::LogError(Managed::StringNew(message.c_str()));
        return false;
    }
    if (!group->IsPageHidden(pageName))
        return false;
    if (m_ActivePageGroup->m_Size > 0)
    {
        switch (group->GetGroupType())
        {
        case GROUP_TYPE_OVERLAY:
            // Only a page of this same group is replaced. If another overlay group is on top, its
            // page stays and this group is stacked above it.
            if (GetTopMostPageGroupOfType(GROUP_TYPE_OVERLAY) == group)
            {
                Managed::StringObject* current = group->GetPreviousPage(0);
                // Passing false hides the page but not the group, which is about to show the new
                // page.
                if (!Managed::IsNullOrEmpty(current))
                    group->HidePage(current, false);
            }
            break;
        case GROUP_TYPE_ROOT_LEVEL:
            // A root page replaces everything on show. This empties the active list, so the group
            // is added again below, even if it was listed before.
            HideAllActiveGroups();
            break;
        case GROUP_TYPE_TOP_BAR:
            break;
        case GROUP_TYPE_BACKGROUND:
        case GROUP_TYPE_ADDITIONAL_PANEL:
            // Compared with the top-most top bar, which a group of these types never is.
            if (GetTopMostPageGroupOfType(GROUP_TYPE_TOP_BAR) == group)
            {
                Managed::StringObject* current = group->GetPreviousPage(0);
                if (!Managed::IsNullOrEmpty(current))
                    group->HidePage(current, false);
            }
            break;
        }
    }
    if (!group->ShowPage(pageName))
        return false;
    // A group that is already the top-most of its type gets no second entry. With groups A and B
    // of one type listed in that order, showing a page of A adds A again, giving A, B, A.
    if (GetTopMostPageGroupOfType(group->GetGroupType()) != group)
        Managed::ListAdd(m_ActivePageGroup, &group);
    return true;
}

// Passes the request to the page's group and leaves the active list as it is; entries are taken
// off in HideGroup and HideAllActiveGroups.
void cUIManager::HidePage(Managed::StringObject* pageName, bool hideGroup)
{
    cUIPageGroup* group = FindGroup(pageName);
    if (group == nullptr || m_ActivePageGroup->m_Size == 0)
        return;
    group->HidePage(pageName, hideGroup);
}

void cUIManager::HideCurrentGroup()
{
    cUIPageGroup* top = GetTopMostPageGroup();
    // Does nothing while a page is still on its way in, so a group is not hidden halfway through
    // showing.
    if (top != nullptr && !IsWaitingForPages())
        HideGroup(top);
}

void cUIManager::HideGroup(cUIPageGroup* groupObject)
{
    if (!Ref<cUIPageGroup>(groupObject))
        return;
    // Index 0 is used as the group's current page, here and wherever a page is about to be
    // replaced.
    Managed::StringObject* current = groupObject->GetPreviousPage(0);
    if (Managed::IsNullOrEmpty(current))
        return;
    groupObject->HidePage(current, true);
    // HideCurrentGroup passes the top group, and that is the entry dropped here.
    if (m_ActivePageGroup->m_Size > 0)
        RemoveLast(m_ActivePageGroup);
}

// Works from the top of the stack down, hiding each group's current page together with the group,
// until the list is empty.
void cUIManager::HideAllActiveGroups()
{
    while (m_ActivePageGroup->m_Size > 0)
    {
        cUIPageGroup* top = GroupAt(m_ActivePageGroup, m_ActivePageGroup->m_Size - 1);
        // A top entry without a current page is dropped unhidden, so the walk always ends.
        Managed::StringObject* current = Ref<cUIPageGroup>(top) ? top->GetPreviousPage(0) : nullptr;
        if (!Managed::IsNullOrEmpty(current))
            top->HidePage(current, true);
        RemoveLast(m_ActivePageGroup);
    }
}

// Covers every registered group, not just the active ones. The dictionary has one entry per page,
// so a group with three pages is told to hide three times. The active list is not changed.
void cUIManager::HideEverything()
{
    for (int32_t i = 0; i < m_PageGroups->m_Count; ++i)
    {
        Ref<cUIPageGroup> group = static_cast<cUIPageGroup*>((*m_PageGroups->m_Values)[i]);
        if (group)
            group->ForceHideGroup();
    }
}

// Takes the name of a page, not of a group, and hides the whole group that page is registered
// under.
void cUIManager::ForceHidePageGroup(Managed::StringObject* pageName)
{
    Ref<cUIPageGroup> group = FindGroup(pageName);
    if (group)
        group->ForceHideGroup();
}

cUIPageGroup* cUIManager::GetTopMostPageGroup() const
{
    const int32_t count = m_ActivePageGroup->m_Size;
    return count > 0 ? GroupAt(m_ActivePageGroup, count - 1) : nullptr;
}

// Searches from the end, so the most recently added match wins. Destroyed groups are skipped, and
// null means no living group of that type is active.
cUIPageGroup* cUIManager::GetTopMostPageGroupOfType(eGroupType groupType) const
{
    for (int32_t i = m_ActivePageGroup->m_Size - 1; i >= 0; --i)
    {
        cUIPageGroup* group = GroupAt(m_ActivePageGroup, i);
        if (Ref<cUIPageGroup>(group) && group->GetGroupType() == groupType)
            return group;
    }
    return nullptr;
}

// Matches the group object's own name, ignoring case, among the groups set in the scene. It does
// not use the page dictionary, so a group without registered pages can be found too.
cUIPageGroup* cUIManager::GetPageGroupByName(Managed::StringObject* name) const
{
    if (m_UIPageGroups == nullptr)
        return nullptr;
    for (int32_t i = 0; i < m_UIPageGroups->m_Length; ++i)
    {
        Ref<cUIPageGroup> group = (*m_UIPageGroups)[i];
        if (!group)
        {
            OrvexEngine::Debug::LogError(Managed::StringNew("cUIManager - GetGroupByPageName - Group is null, should this be so?"));
            // An empty entry is logged but does not end the search.
            continue;
        }
        if (EqualsIgnoringCase(group->get_gameObject()->get_name(), name))
            return group.Get();
    }
    return nullptr;
}

// Looks at active groups only, and one pending page in any of them is enough to hold back
// TryShowPage and HideCurrentGroup.
bool cUIManager::IsWaitingForPages() const
{
    for (int32_t i = 0; i < m_ActivePageGroup->m_Size; ++i)
    {
        cUIPageGroup* group = GroupAt(m_ActivePageGroup, i);
        if (Ref<cUIPageGroup>(group) && group->IsWaitingForPageToShow())
            return true;
    }
    return false;
}

bool cUIManager::IsPageVisible(Managed::StringObject* pageName) const
{
    cUIPageGroup* group = FindGroup(pageName);
    return group != nullptr && group->IsPageVisible(pageName);
}

bool cUIManager::IsPageBecomingVisible(Managed::StringObject* pageName) const
{
    cUIPageGroup* group = FindGroup(pageName);
    return group != nullptr && group->IsPageBecomingVisible(pageName);
}

bool cUIManager::IsPageVisibleOrBecomingVisible(Managed::StringObject* pageName) const
{
    cUIPageGroup* group = FindGroup(pageName);
    return group != nullptr && group->IsPageVisibleOrBecomingVisible(pageName);
}

// Like the other state queries, this is false for an unregistered name, so false here does not
// mean that the page is visible.
bool cUIManager::IsPageHidden(Managed::StringObject* pageName) const
{
    cUIPageGroup* group = FindGroup(pageName);
    return group != nullptr && group->IsPageHidden(pageName);
}

bool cUIManager::IsPageBecomingHidden(Managed::StringObject* pageName) const
{
    cUIPageGroup* group = FindGroup(pageName);
    return group != nullptr && group->IsPageBecomingHidden(pageName);
}

bool cUIManager::IsPageHiddenOrBecomingHidden(Managed::StringObject* pageName) const
{
    cUIPageGroup* group = FindGroup(pageName);
    return group != nullptr && group->IsPageHiddenOrBecomingHidden(pageName);
}

// cUICameraLayerHelper calls this when enabled. A call made while m_UICamera is unset is dropped
// and not repeated once the camera is found.
void cUIManager::UICameraShowLayer(Managed::StringObject* layerName)
{
    if (m_UICamera)
        m_UICamera->set_cullingMask(m_UICamera->get_cullingMask() | CameraLayerBit(layerName));
}

void cUIManager::UICameraHideLayer(Managed::StringObject* layerName)
{
    // Clears just this layer's bit: a mask of 39 without layer 5 becomes 7.
    if (m_UICamera)
        m_UICamera->set_cullingMask(m_UICamera->get_cullingMask() & ~CameraLayerBit(layerName));
}

// Has an effect only after Start has found a blur control on the UI camera.
void cUIManager::StartBlur(bool instant)
{
    if (m_UICamera && m_CameraBlurControl)
        m_CameraBlurControl->StartBlur(instant);
}

void cUIManager::EndBlur(bool instant)
{
    if (m_UICamera && m_CameraBlurControl)
        m_CameraBlurControl->EndBlur(instant);
}

void cUIManager::EnableGraphicsRaycasting(bool enable)
{
    if (m_GraphicsRaycasting)
        m_GraphicsRaycasting->set_enabled(enable);
}

void cUIManager::RegisterManagedClass()
{
    using namespace Managed;
    using U = cUIManager;
    // Marks run-time state as private and not serialized, so it is rebuilt on each run, unlike the
    // scene-set fields registered without these flags.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<U>(kGameAssemblyFileName, "", "cUIManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &U::m_Instance, kFieldPrivate)
        .Field("m_CameraBlurControl", &U::m_CameraBlurControl, state)
        .Field("m_PageGroups", &U::m_PageGroups, state)
        .Field("m_ActivePageGroup", &U::m_ActivePageGroup, state)
        .Field("m_UICamera", &U::m_UICamera)
        .Field("m_DefaultPage", &U::m_DefaultPage)
        .Field("m_UIPageGroups", &U::m_UIPageGroups)
        .Field("m_EnableAtStartup", &U::m_EnableAtStartup)
        .Field("m_GraphicsRaycasting", &U::m_GraphicsRaycasting)
        .Field("m_bLoaded", &U::m_bLoaded, state)
        .Method<&U::GetInstance>("GetInstance")
        .Method<&U::Awake>("Awake", kMethodPrivate)
        .Method<&U::Start>("Start", kMethodPrivate)
        .Method<&U::RegisterUIPage>("RegisterUIPage")
        .Method<&U::TryShowPage>("TryShowPage")
        .Method<&U::ShowPage>("ShowPage")
        .Method<&U::HidePage>("HidePage")
        .Method<&U::HideCurrentGroup>("HideCurrentGroup")
        .Method<&U::HideGroup>("HideGroup")
        .Method<&U::HideAllActiveGroups>("HideAllActiveGroups")
        .Method<&U::HideEverything>("HideEverything")
        .Method<&U::ForceHidePageGroup>("ForceHidePageGroup")
        .Method<&U::GetTopMostPageGroup>("GetTopMostPageGroup")
        .Method<&U::GetTopMostPageGroupOfType>("GetTopMostPageGroupOfType")
        .Method<&U::GetPageGroupByName>("GetPageGroupByName")
        .Method<&U::IsWaitingForPages>("IsWaitingForPages")
        .Method<&U::IsPageVisible>("IsPageVisible")
        .Method<&U::IsPageBecomingVisible>("IsPageBecomingVisible")
        .Method<&U::IsPageVisibleOrBecomingVisible>("IsPageVisibleOrBecomingVisible")
        .Method<&U::IsPageHidden>("IsPageHidden")
        .Method<&U::IsPageBecomingHidden>("IsPageBecomingHidden")
        .Method<&U::IsPageHiddenOrBecomingHidden>("IsPageHiddenOrBecomingHidden")
        .Method<&U::UICameraShowLayer>("UICameraShowLayer")
        .Method<&U::UICameraHideLayer>("UICameraHideLayer")
        .Method<&U::StartBlur>("StartBlur")
        .Method<&U::EndBlur>("EndBlur")
        .Method<&U::EnableGraphicsRaycasting>("EnableGraphicsRaycasting")
        .Done();
}
