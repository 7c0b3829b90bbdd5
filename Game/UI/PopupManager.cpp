/*
 * Queues popups by name and opens them one after another from Update. InitialisePopups collects
 * the popups below m_PopupsAttachedTo into a map by object name; OpenPopup only adds a name to the
 * queue, and Update later takes the head, switches its object on and moves the name to the front
 * of the active list. A popup that finishes closing removes itself from that list, and once the
 * list is empty Update puts away the background and the canvas. Start also connects store and
 * login events to the store popups.
 */
#include "Game/UI/PopupManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Social/FacebookManager.h"
#include "Game/StoreFront/PopupNotEnoughGems.h"
#include "Game/StoreFront/StorePopupController.h"
#include "Game/UI/PopupBackground.h"
#include "Game/UI/PopupBase.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

#include <cstring>
#include <string>

using OrvexEngine::Ref;
using NameList = Managed::List<Managed::StringObject*>;

cPopupManager* cPopupManager::m_Instance = nullptr;
cStaticEvent<Managed::StringObject*> cPopupManager::OnPopupAdded;

namespace
{
NameList* NewPopupNameList()
{
    return static_cast<NameList*>(Managed::ListNew(Managed::ClassOf<NameList>(), 8));
}

Managed::StringObject* PopupNameAt(NameList* list, int32_t index)
{
    // The list returns the address of the element, so the stored string pointer has to be read
    // through it. The index must be below m_Size.
    return *static_cast<Managed::StringObject**>(Managed::ListElementAddress(list, index));
}

// Compares the text, not the pointers, because the name of an object and the name in a request can
// be different string objects. Returns the first match, or -1.
int32_t PopupNameIndex(NameList* list, const Managed::StringObject* name)
{
    for (int32_t i = 0; i < list->m_Size; ++i)
        if (Managed::StringEquals(PopupNameAt(list, i), name))
            return i;
    return -1;
}

// The caller must pass an index inside the list; nothing is checked here.
void RemovePopupNameAt(NameList* list, int32_t index)
{
    auto** items = static_cast<Managed::StringObject**>(Managed::ListElementAddress(list, 0));
    // Closes the gap by moving the names behind the index one place down. With 4 names and index
    // 1, 4 - 1 - 1 = 2 pointers move, the size becomes 3 and the old last place is cleared. For
    // the last name nothing moves.
    std::memmove(items + index, items + index + 1, sizeof(Managed::StringObject*) * size_t(list->m_Size - index - 1));
    --list->m_Size;
    items[list->m_Size] = nullptr; // the collector no longer sees the removed name
    ++list->m_Version;
}

void InsertPopupNameFirst(NameList* list, Managed::StringObject* name)
{
    Managed::ListAdd(list, &name); // grows the list when it must
    // Fetched after ListAdd, since growing may have moved the storage. From B, C the add of A
    // gives B, C, A; moving size - 1 = 2 pointers up gives B, B, C, and writing A in front gives
    // A, B, C.
    auto** items = static_cast<Managed::StringObject**>(Managed::ListElementAddress(list, 0));
    std::memmove(items + 1, items, sizeof(Managed::StringObject*) * size_t(list->m_Size - 1));
    items[0] = name;
}

void LogPopupMessage(const std::string& text, bool error)
{
    Managed::StringObject* message = Managed::StringNew(text.c_str());
    if (error)
        OrvexEngine::Debug::LogError(message);
    else
        OrvexEngine::Debug::Log(message);
}

// Turns null into an empty string, so a message about a null name can still be put together.
std::string PopupUtf8(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}
} // namespace

// The map starts empty rather than null, so GetPopup can be called before InitialisePopups has
// run.
cPopupManager::cPopupManager()
    : m_Popups(Managed::DictionaryNew()), m_PopupQueue(NewPopupNameList()), m_ActivePopups(NewPopupNameList()),
      m_OnPopupShow(OrvexEngine::Events::OrvexEvent::New()), m_OnPopupHide(OrvexEngine::Events::OrvexEvent::New())
{
}

void cPopupManager::Awake()
{
    // The first manager becomes the instance and survives scene changes. A later one destroys its
    // own object and leaves m_Instance as it was.
    if (m_Instance == nullptr)
    {
        m_Instance = this;
        DontDestroyOnLoad(get_gameObject());
    }
    else
        DestroyImmediate(get_gameObject());
    if (m_PopupBackground)
        m_PopupBackground->get_gameObject()->SetActive(false);
}

void cPopupManager::Start()
{
    m_GraphicRaycaster = GetComponent<OrvexEngine::UI::GraphicRaycaster>();
    if (m_PopupBackground)
        m_PopupBackground->get_gameObject()->SetActive(false);
    using Quillon::cQuilStoreManager;
    // Has to be connected before InitialisePopups raises the names, or the store popups would miss
    // them.
    OnPopupAdded.Add(nullptr, [](Managed::ObjectHeader*, Managed::StringObject* name) {
        cStorePopupController::popupAddedAction(name);
    });
    // This handler works on the manager itself, so the manager is passed as the target and comes
    // back as the first argument. The handlers with a null target call static functions or globals
    // and need none.
    cQuilStoreManager::OnCantAffordVirtualItem.Add(
        this, [](Managed::ObjectHeader* target, Managed::StringObject* itemID, Managed::StringObject* currencyId,
                 int32_t itemCost, int32_t amountNeeded) {
            if (target != nullptr)
                static_cast<cPopupManager*>(target)->ShowCantAffordItemPopup(itemID, currencyId, itemCost, amountNeeded);
        });
    cQuilStoreManager::OnStoreAccessDuringSync.Add(nullptr, [](Managed::ObjectHeader*, Managed::StringObject* action,
                                                               bool bSilent) {
        cStorePopupController::storeAccessDuringSyncAction(action, bSilent);
    });
    cQuilStoreManager::OnKestroSyncStarted.Add(nullptr, [](Managed::ObjectHeader*) { cStorePopupController::startOfSyncAction(); });
    cQuilStoreManager::OnKestroSyncFinished.Add(nullptr, [](Managed::ObjectHeader*) { cStorePopupController::endOfSyncAction(); });
    // The store's wait popup: the store manager asks for it around its waits, and without these
    // two it would never open.
    cQuilStoreManager::OnStartStoreWait.Add(nullptr, [](Managed::ObjectHeader*) {
        // Looked up when the event arrives, not when it is connected, so the wait popup may be set
        // later or not at all.
        if (cStorePopupController::g_WaitPopup)
            cStorePopupController::g_WaitPopup->show();
    });
    cQuilStoreManager::OnEndStoreWait.Add(nullptr, [](Managed::ObjectHeader*) {
        if (cStorePopupController::g_WaitPopup)
            cStorePopupController::g_WaitPopup->hide();
    });
    cFacebookManager::OnManualFBLoginCall.Add(nullptr, [](Managed::ObjectHeader*) { cStorePopupController::manualFBLoginAction(); });
    // Failure and cancel share one handler; the flag is true for a failed login and false for a
    // cancelled one.
    cFacebookManager::OnFBLoginFailed.Add(nullptr, [](Managed::ObjectHeader*) { cStorePopupController::manualFBLoginEndedAction(true); });
    cFacebookManager::OnFBLoginCancelled.Add(nullptr,
                                             [](Managed::ObjectHeader*) { cStorePopupController::manualFBLoginEndedAction(false); });
    cFacebookManager::OnFBLoginSuccess.Add(nullptr, [](Managed::ObjectHeader*) { cStorePopupController::manualFBLoginSucceededAction(); });
}

void cPopupManager::EnableGraphicRaycaster(bool enable)
{
    if (m_GraphicRaycaster)
        m_GraphicRaycaster->set_enabled(enable);
}

void cPopupManager::ShowCanvas()
{
    // The event is raised only when the canvas goes from off to on, so opening a second popup over
    // the first does not raise it again.
    if (m_PopupUICanvas && !m_PopupUICanvas->get_enabled())
    {
        m_PopupUICanvas->set_enabled(true);
        m_OnPopupShow->Invoke();
    }
}

void cPopupManager::HideCanvas()
{
    // Update calls this in every frame without an active popup; the check on the canvas keeps the
    // hide event to one per change.
    if (m_PopupUICanvas && m_PopupUICanvas->get_enabled())
    {
        m_PopupUICanvas->set_enabled(false);
        m_OnPopupHide->Invoke();
    }
}

void cPopupManager::InitialisePopups()
{
    // A repeated call starts over with a new map, so the cached head popup must be forgotten too:
    // the same name may now lead to another object. The queue is kept, and its names are looked up
    // in the new map.
    m_Popups = Managed::DictionaryNew();
    m_LookedUpHead = nullptr;
    m_LookedUpHeadPopup = nullptr;
    Managed::ListClear(m_ActivePopups);
    if (!m_PopupsAttachedTo)
    {
        // With nothing to collect the manager still counts as initialised, otherwise Update would
        // try again in each frame.
        m_PopupsInitialised = true;
        return;
    }
    m_PopupUICanvas = m_PopupsAttachedTo->GetComponent<OrvexEngine::Canvas>();
    if (m_PopupUICanvas)
        m_PopupUICanvas->set_enabled(false);
    const int32_t children = m_PopupsAttachedTo->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        Ref<OrvexEngine::Transform> child = m_PopupsAttachedTo->GetChild(i);
        Ref<OrvexEngine::GameObject> object = child->get_gameObject();
        // Children are switched off before the check for a popup component, so those without one
        // are off as well.
        object->SetActive(false);
        cPopupBase* popup = child->GetComponent<cPopupBase>().Get();
        if (popup == nullptr)
            continue;
        Managed::StringObject* name = object->get_name();
        Managed::ObjectHeader* existing = nullptr;
        // The first popup with a name wins. A later one is reported and left out of the map; its
        // object stays switched off.
        if (Managed::DictionaryTryGetValue(m_Popups, name, &existing))
        {
            LogPopupMessage("PopupManager already contains a popup with name '" + PopupUtf8(name) +
                                "'. You should have a unique name per popup",
                            true);
            continue;
        }
        // Stored before the event is raised, so a listener can already fetch the popup by its
        // name.
        Managed::DictionarySet(m_Popups, name, popup);
        OnPopupAdded.Raise(name);
    }
    m_PopupsInitialised = true;
}

bool cPopupManager::IsPopupActive(Managed::StringObject* popupName) const
{
    return PopupNameIndex(m_ActivePopups, popupName) >= 0;
}

bool cPopupManager::IsPopupActive(cPopupBase* popup) const
{
    // Decided by the object's name, as the active list holds names only. Null is not active.
    return popup != nullptr && IsPopupActive(popup->get_gameObject()->get_name());
}

bool cPopupManager::IsPopupInQueue(Managed::StringObject* popupName) const
{
    return PopupNameIndex(m_PopupQueue, popupName) >= 0;
}

cPopupBase* cPopupManager::GetPopup(Managed::StringObject* popupName) const
{
    Managed::ObjectHeader* popup = nullptr;
    // A null name is answered here and does not reach the dictionary.
    if (popupName == nullptr || !Managed::DictionaryTryGetValue(m_Popups, popupName, &popup))
        return nullptr;
    return static_cast<cPopupBase*>(popup);
}

// Only queues the name; the popup opens in a later step of Update. An unknown name is logged and
// dropped, which also happens to requests made before InitialisePopups has filled the map.
void cPopupManager::OpenPopup(Managed::StringObject* popupName)
{
    cPopupBase* popup = GetPopup(popupName);
    if (popup == nullptr)
    {
        LogPopupMessage("Popup " + PopupUtf8(popupName) + " doesnt exist in m_Popups", true);
        return;
    }
    // Popups that allow several entries skip both checks, so the same name can wait in the queue
    // more than once and is then shown once per entry.
    if (!popup->AllowMultipleVersionsOfPopupInQueue())
    {
        if (IsPopupActive(popupName))
        {
            LogPopupMessage("Popup " + PopupUtf8(popupName) + " is already active", false);
            return;
        }
        if (IsPopupInQueue(popupName))
        {
            LogPopupMessage("Popup " + PopupUtf8(popupName) + " is already in the queue", false);
            return;
        }
    }
    Managed::ListAdd(m_PopupQueue, &popupName);
}

// True means that the name was active, not that the popup is closed: the name stays in the list
// until the popup finishes its close.
bool cPopupManager::ClosePopup(Managed::StringObject* popupName)
{
    if (!IsPopupActive(popupName))
        return false;
    if (cPopupBase* popup = GetPopup(popupName))
        popup->ClosePopup(false);
    return true;
}

bool cPopupManager::CloseTopMostPopup()
{
    if (m_ActivePopups->m_Size == 0)
        return false;
    // Index 0 is the popup opened last, because InsertPopupNameFirst puts new names in front.
    if (cPopupBase* popup = GetPopup(PopupNameAt(m_ActivePopups, 0)))
        popup->ClosePopup(false);
    return true;
}

void cPopupManager::CloseAllPopups()
{
    // Each popup leaves the list only when its own close finishes; an immediate finish (a popup
    // whose override removes itself) shortens the list under the walk, so the bound is rechecked.
    const int32_t count = m_ActivePopups->m_Size;
    // The base close only sets a state, so with three active popups the list normally keeps its
    // three names and each gets its call.
    for (int32_t i = 0; i < count && i < m_ActivePopups->m_Size; ++i)
        if (cPopupBase* popup = GetPopup(PopupNameAt(m_ActivePopups, i)))
            popup->ClosePopup(false);
}

bool cPopupManager::RemovePopupFromQueue(Managed::StringObject* popupName)
{
    const int32_t index = PopupNameIndex(m_PopupQueue, popupName);
    if (index < 0)
        return false;
    RemovePopupNameAt(m_PopupQueue, index);
    return true;
}

void cPopupManager::RemovePopupFromActiveList(Managed::StringObject* popupName, bool force)
{
    const int32_t index = PopupNameIndex(m_ActivePopups, popupName);
    if (index < 0)
        return;
    cPopupBase* popup = GetPopup(popupName);
    // Without force a popup that still reports itself active stays in the list. cPopupBase passes
    // true, since it removes itself while its object may still be switched on. A name that no
    // longer leads to a popup is removed either way.
    if (!force && popup != nullptr && popup->IsPopupActive())
    {
        LogPopupMessage("You shouldn't try and remove the popup from the active list whilst it's still open! Close it first",
                        false);
        return;
    }
    RemovePopupNameAt(m_ActivePopups, index);
}

// Only the topmost popup gets the key. True tells the caller that a popup was open, even if that
// popup did nothing with it.
bool cPopupManager::SendBackButtonEvent()
{
    if (m_ActivePopups->m_Size == 0)
        return false;
    if (cPopupBase* popup = GetPopup(PopupNameAt(m_ActivePopups, 0)))
        popup->BackButtonPressed();
    return true;
}

void cPopupManager::ShowCantAffordItemPopup(Managed::StringObject* itemID, Managed::StringObject* currencyId,
                                            int32_t itemCost, int32_t amountNeeded)
{
    const std::string currency = PopupUtf8(currencyId);
    // Two currencies have a popup of their own: "currency_gems" leads to "popup_not_enough_gems".
    // For any other currency the call ends without opening anything.
    const char* popupName = currency == "currency_gems"         ? "popup_not_enough_gems"
                            : currency == "currency_microfilms" ? "popup_not_enough_microfilms"
                                                                : nullptr;
    if (popupName == nullptr)
        return;
    Managed::StringObject* name = Managed::StringNew(popupName);
    OpenPopup(name);
    // Set up while still queued, so the options are there when it opens.
    cPopupBase* popup = GetPopup(name);
    // The map can hold any popup class under this name, so the class is checked before the cast.
    // The options are also refreshed when OpenPopup did not queue the name because it was already
    // waiting or active.
    if (popup != nullptr && Managed::ObjectIsInstance(popup, Managed::ClassOf<cPopupNotEnoughGems>()) != nullptr)
        static_cast<cPopupNotEnoughGems*>(popup)->SetupPurchaseOptions(itemID, currencyId, itemCost, amountNeeded);
}

cPopupBase* cPopupManager::HeadPopup(Managed::StringObject* head)
{
    // The registered popups change only in InitialisePopups, which forgets this.
    if (head != m_LookedUpHead)
    {
        m_LookedUpHead = head;
        m_LookedUpHeadPopup = GetPopup(head);
    }
    return m_LookedUpHeadPopup;
}

// Opens the first name of the queue. The caller passes that very name, because success removes
// index 0 without comparing it again.
bool cPopupManager::TryOpenHead(cPopupBase* popup, Managed::StringObject* name)
{
    Ref<OrvexEngine::GameObject> object = popup->get_gameObject();
    // A popup opening over others is drawn over them: the popups are siblings, drawn in order.
    if (m_ActivePopups->m_Size > 0)
        object->get_transform()->SetAsLastSibling();
    // Switched on before OpenPopup, which starts the opening clip on this object.
    object->SetActive(true);
    // A refusal switches the object off again and leaves the name at the head, so Update tries it
    // again in the next frame. The name is not in the active list yet, so the popup's OnDisable
    // finds nothing to remove.
    if (!popup->OpenPopup(false))
    {
        object->SetActive(false);
        return false;
    }
    InsertPopupNameFirst(m_ActivePopups, name);
    RemovePopupNameAt(m_PopupQueue, 0);
    return true;
}

void cPopupManager::Update()
{
    if (!m_PopupsCanBeScheduled)
        return;
    // Time counts only while popups may be scheduled. The frame that initialises returns as well,
    // so the first popup opens in the next Update at the earliest.
    if (!m_PopupsInitialised)
    {
        m_InitialisationTimer += OrvexEngine::Time::get_deltaTime();
        if (m_InitialisationTimer > m_InitialisationDelay)
        {
            InitialisePopups();
            if (m_PopupBackground)
                m_PopupBackground->get_gameObject()->SetActive(false);
        }
        return;
    }
    if (m_PopupQueue->m_Size > 0)
    {
        Managed::StringObject* head = PopupNameAt(m_PopupQueue, 0);
        cPopupBase* popup = HeadPopup(head);
        // A name that no longer leads to a popup is dropped, or it would block the queue for good.
        if (popup == nullptr)
        {
            RemovePopupNameAt(m_PopupQueue, 0);
            return;
        }
        // At most one popup is opened per frame. A head that is already active also waits, so a
        // name is not in the active list twice.
        if (m_ActivePopups->m_Size > 0)
        {
            // A head that may not show over others waits, and so does everything behind it.
            if (popup->ShowOverOtherPopups() && !IsPopupActive(head))
                TryOpenHead(popup, head);
        }
        else
        {
            // The canvas comes on before the popup, and the background object before
            // ShowBackground, which needs it switched on. If the background is still visible from
            // the previous popup, ShowBackground returns false and nothing changes.
            ShowCanvas();
            TryOpenHead(popup, head);
            if (m_PopupBackground)
            {
                m_PopupBackground->get_gameObject()->SetActive(true);
                m_PopupBackground->ShowBackground(false);
            }
        }
    }
    // Checked after the queue, so a waiting popup that takes over from a closed one keeps canvas
    // and background on. If the head refused to open, the list is still empty and this step takes
    // back both in the same frame.
    if (m_PopupBackground && m_ActivePopups->m_Size == 0)
    {
        // A fully visible background leaves with its clip, while one that is still fading in is
        // switched off at once. The last branch gets the two remaining states, hidden and hiding.
        if (m_PopupBackground->IsVisible())
            m_PopupBackground->HideBackground(false);
        else if (m_PopupBackground->IsBecommingVisible())
            m_PopupBackground->HideBackground(true);
        else
            m_PopupBackground->RecoverFromError();
        HideCanvas();
    }
}

void cPopupManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cPopupManager;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassOf<OrvexEngine::Events::OrvexEvent>();
    // Both IsPopupActive overloads are registered under one name, and the casts pick which C++
    // member is meant. HeadPopup and TryOpenHead are left out, so managed code cannot call them by
    // name.
    ClassBuilder<M>(kGameAssemblyFileName, "", "cPopupManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &M::m_Instance, kFieldPrivate)
        .Field("m_Popups", &M::m_Popups, state)
        .Field("m_PopupQueue", &M::m_PopupQueue, state)
        .Field("m_ActivePopups", &M::m_ActivePopups, state)
        .Field("m_PopupsAttachedTo", &M::m_PopupsAttachedTo)
        .Field("m_PopupUICanvas", &M::m_PopupUICanvas, state)
        .Field("m_GraphicRaycaster", &M::m_GraphicRaycaster, state)
        .Field("m_PopupBackground", &M::m_PopupBackground)
        .Field("m_OnPopupShow", &M::m_OnPopupShow)
        .Field("m_OnPopupHide", &M::m_OnPopupHide)
        .Field("m_PopupsCanBeScheduled", &M::m_PopupsCanBeScheduled, state)
        .Field("m_PopupsInitialised", &M::m_PopupsInitialised, state)
        .Field("m_InitialisationTimer", &M::m_InitialisationTimer, state)
        .Field("m_LookedUpHead", &M::m_LookedUpHead, state)
        .Field("m_LookedUpHeadPopup", &M::m_LookedUpHeadPopup, state)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Method<&M::AllowPopupsToBeScheduled>("AllowPopupsToBeScheduled")
        .Method<&M::EnableGraphicRaycaster>("EnableGraphicRaycaster")
        .Method<&M::ShowCanvas>("ShowCanvas")
        .Method<&M::HideCanvas>("HideCanvas")
        .Method<&M::InitialisePopups>("InitialisePopups")
        .Method<&M::AreAnyPopupsActive>("AreAnyPopupsActive")
        .Method<&M::GetNumberOfActivePopups>("GetNumberOfActivePopups")
        .Method<&M::AreAnyPopupsInQueue>("AreAnyPopupsInQueue")
        .Method<&M::GetNumberOfPopupsInQueue>("GetNumberOfPopupsInQueue")
        .Method<static_cast<bool (M::*)(Managed::StringObject*) const>(&M::IsPopupActive)>("IsPopupActive")
        .Method<static_cast<bool (M::*)(cPopupBase*) const>(&M::IsPopupActive)>("IsPopupActive")
        .Method<&M::IsPopupInQueue>("IsPopupInQueue")
        .Method<&M::OpenPopup>("OpenPopup")
        .Method<&M::ClosePopup>("ClosePopup")
        .Method<&M::CloseTopMostPopup>("CloseTopMostPopup")
        .Method<&M::CloseAllPopups>("CloseAllPopups")
        .Method<&M::RemovePopupFromQueue>("RemovePopupFromQueue")
        .Method<&M::RemovePopupFromActiveList>("RemovePopupFromActiveList")
        .Method<&M::GetPopup>("GetPopup")
        .Method<&M::SendBackButtonEvent>("SendBackButtonEvent")
        .Method<&M::ShowCantAffordItemPopup>("ShowCantAffordItemPopup")
        .Done();
}
