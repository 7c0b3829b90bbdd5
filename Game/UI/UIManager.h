#pragma once
// cUIManager: the one entry to the page-based UI. It knows the group of every page name, keeps the
// stack of groups on screen (m_ActivePageGroup, bottom first), shows and hides pages by name under
// the group-type rules and answers state queries by name. It owns the UI camera's layers, the
// camera blur and the UI raycaster, and at start-up switches the UI objects on one per frame while
// reporting loading progress, then shows m_DefaultPage.

#include "Game/UI/UIPageGroup.h"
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
struct Camera;
struct GameObject;
namespace UI
{
struct GraphicRaycaster;
}
} // namespace OrvexEngine

struct cCameraBlurControl;
struct cUIPage;

struct cUIManager : OrvexEngine::MonoBehaviour
{
    // Set in the scene.
    OrvexEngine::Ref<OrvexEngine::Camera> m_UICamera; // unset: the camera manager's UI camera
    Managed::StringObject* m_DefaultPage;              // "HUB"
    Managed::Array<cUIPageGroup*>* m_UIPageGroups = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_EnableAtStartup = nullptr;
    OrvexEngine::Ref<OrvexEngine::UI::GraphicRaycaster> m_GraphicsRaycasting;

    // Run-time state.
    OrvexEngine::Ref<cCameraBlurControl> m_CameraBlurControl; // on the UI camera's object, if any
    Managed::DictionaryObject* m_PageGroups;                // page name -> owning group
    Managed::List<cUIPageGroup*>* m_ActivePageGroup;        // bottom first; a group may repeat
    bool m_bLoaded = false;

    static inline OrvexEngine::Ref<cUIManager> m_Instance;
    static cUIManager* GetInstance();

    cUIManager();

    void Awake();
    void Start();

    void RegisterUIPage(cUIPage* page, cUIPageGroup* pageGroup);
    // Shows the page by the group rules; true when shown.
    bool TryShowPage(Managed::StringObject* pageName, bool checkOtherPagesAreDone);
    void ShowPage(Managed::StringObject* pageName) { TryShowPage(pageName, true); }
    void HidePage(Managed::StringObject* pageName, bool hideGroup);
    void HideCurrentGroup();
    void HideGroup(cUIPageGroup* groupObject);
    void HideAllActiveGroups();
    // Every registered group's pages hidden at once; the active list stays as it is.
    void HideEverything();
    void ForceHidePageGroup(Managed::StringObject* pageName);
    cUIPageGroup* GetTopMostPageGroup() const;
    cUIPageGroup* GetTopMostPageGroupOfType(eGroupType groupType) const;
    // The entry of m_UIPageGroups named so, ignoring case.
    cUIPageGroup* GetPageGroupByName(Managed::StringObject* name) const;
    bool IsWaitingForPages() const;

    bool IsPageVisible(Managed::StringObject* pageName) const;
    bool IsPageBecomingVisible(Managed::StringObject* pageName) const;
    bool IsPageVisibleOrBecomingVisible(Managed::StringObject* pageName) const;
    bool IsPageHidden(Managed::StringObject* pageName) const;
    bool IsPageBecomingHidden(Managed::StringObject* pageName) const;
    bool IsPageHiddenOrBecomingHidden(Managed::StringObject* pageName) const;

    void UICameraShowLayer(Managed::StringObject* layerName);
    void UICameraHideLayer(Managed::StringObject* layerName);
    void StartBlur(bool instant);
    void EndBlur(bool instant);
    void EnableGraphicsRaycasting(bool enable);

    Managed::Enumerator Setup();
    Managed::Enumerator ShowPageNextFrame(Managed::StringObject* pageName);

    // The group owning the page name, or null.
    cUIPageGroup* FindGroup(const Managed::StringObject* pageName) const;

    static void RegisterManagedClass();
};
