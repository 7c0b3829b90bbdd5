#pragma once
// cPopupManager: the one way the game shows its modal popups. Every popup is a cPopupBase on a
// direct child of m_PopupsAttachedTo; the manager registers them by object name once scheduling
// has been on for more than m_InitialisationDelay seconds, keeps a first-in-first-out queue of
// requested names, opens the head when the screen is free (or over open popups when that popup
// may), keeps the open popups most recent first, and switches the popup canvas and the dimmed
// background on while any popup is shown. A process-wide singleton; main thread only.

#include "Game/StaticEvent.h"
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
struct Canvas;
struct Transform;
namespace Events
{
struct OrvexEvent;
}
namespace UI
{
struct GraphicRaycaster;
}
} // namespace OrvexEngine

struct cPopupBase;
struct cPopupBackground;

struct cPopupManager : OrvexEngine::MonoBehaviour
{
    static constexpr float m_InitialisationDelay = 4.0f;

    static cPopupManager* m_Instance;
    static cPopupManager* GetInstance() { return m_Instance; }

    // Run-time state.
    Managed::DictionaryObject* m_Popups;                     // object name -> cPopupBase
    Managed::List<Managed::StringObject*>* m_PopupQueue;     // head first; may repeat a name
    Managed::List<Managed::StringObject*>* m_ActivePopups;   // most recently opened first
    // Set in the scene.
    OrvexEngine::Ref<OrvexEngine::Transform> m_PopupsAttachedTo;
    // Looked up.
    OrvexEngine::Ref<OrvexEngine::Canvas> m_PopupUICanvas;
    OrvexEngine::Ref<OrvexEngine::UI::GraphicRaycaster> m_GraphicRaycaster;
    // Set in the scene.
    cPopupBackground* m_PopupBackground = nullptr; // may be absent
    OrvexEngine::Events::OrvexEvent* m_OnPopupShow;
    OrvexEngine::Events::OrvexEvent* m_OnPopupHide;
    // Run-time state.
    bool m_PopupsCanBeScheduled = false; // while false Update does nothing
    bool m_PopupsInitialised = false;
    float m_InitialisationTimer = 0.0f;
    // The queue's head as last looked up (the same name object frame after frame while it waits).
    Managed::StringObject* m_LookedUpHead = nullptr;
    cPopupBase* m_LookedUpHeadPopup = nullptr;

    // Raised with each popup name as it registers.
    static cStaticEvent<Managed::StringObject*> OnPopupAdded;

    cPopupManager();

    void Awake();
    void Start();
    void Update();

    void AllowPopupsToBeScheduled(bool state) { m_PopupsCanBeScheduled = state; }
    void EnableGraphicRaycaster(bool enable);
    void ShowCanvas();
    void HideCanvas();
    // Registers the direct children's popups by object name (the queue is kept).
    void InitialisePopups();

    bool AreAnyPopupsActive() const { return m_ActivePopups->m_Size > 0; }
    int32_t GetNumberOfActivePopups() const { return m_ActivePopups->m_Size; }
    bool AreAnyPopupsInQueue() const { return m_PopupQueue->m_Size > 0; }
    // The scripts' name for "is the queue not empty".
    bool GetNumberOfPopupsInQueue() const { return AreAnyPopupsInQueue(); }
    bool IsPopupActive(Managed::StringObject* popupName) const;
    bool IsPopupActive(cPopupBase* popup) const;
    bool IsPopupInQueue(Managed::StringObject* popupName) const;

    // Queues a registered popup (nothing opens before the next Update).
    void OpenPopup(Managed::StringObject* popupName);
    // Starts closing an open popup; false when it is not open (a queued one is not touched).
    bool ClosePopup(Managed::StringObject* popupName);
    bool CloseTopMostPopup();
    // Starts closing every open popup once; the lists change as each close finishes.
    void CloseAllPopups();
    bool RemovePopupFromQueue(Managed::StringObject* popupName);
    void RemovePopupFromActiveList(Managed::StringObject* popupName, bool force);
    cPopupBase* GetPopup(Managed::StringObject* popupName) const;
    bool SendBackButtonEvent();
    // The not-enough-gems or -microfilms popup for the two currencies, set up before it opens.
    void ShowCantAffordItemPopup(Managed::StringObject* itemID, Managed::StringObject* currencyId, int32_t itemCost,
                                 int32_t amountNeeded);

    static void RegisterManagedClass();

private:
    cPopupBase* HeadPopup(Managed::StringObject* head);
    // Shows the queue's head; false when it refused (it stays queued).
    bool TryOpenHead(cPopupBase* popup, Managed::StringObject* name);
};
