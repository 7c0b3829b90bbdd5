/*
 * Drives UI input for one event system at a time. UpdateModules collects the active input modules,
 * and Update, which does nothing unless this object is s_Current, ticks them, chooses one through
 * ChangeEventModule and lets it process from the following frame. Selection changes go out through
 * ExecuteEvents under m_SelectionGuard, so a select or deselect handler cannot start another
 * change. RaycastAll gathers hits from the registered raycasters and orders them in place with
 * RaycastComparer. The static s_Current is shared by all event systems: OnEnable claims it when no
 * live one holds it, and OnDisable gives it up.
 */
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
// The list holds raw pointers, so an entry may be null or a destroyed object; callers wrap it in a
// Ref before use. The index must be within m_Size.
BaseInputModule* ModuleAt(Managed::List<BaseInputModule*>* list, int32_t index)
{
    return *static_cast<BaseInputModule**>(Managed::ListElementAddress(list, index));
}

// Ascending three-way result: (2, 5) gives -1, (5, 2) gives 1. Callers swap the arguments to put
// the greater value first. A NaN would compare as 0 against everything, so float callers must deal
// with NaN beforehand.
template <typename T>
int32_t CompareValues(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Tells three states apart: no reference gives empty text, a reference whose object is no longer
// alive gives "null", and a live object gives its own ToString text, or empty text if that returns
// null.
std::string SelectionText(const Ref<GameObject>& object)
{
    if (object.Get() == nullptr)
        return std::string();
    if (!object)
        return "null";
    Managed::StringObject* text = Managed::ObjectToString(object.Get());
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}
} // namespace

// Created on first use, so Update can loop over it even when UpdateModules has not run yet; it
// then finds an empty list.
Managed::List<BaseInputModule*>* EventSystem::SystemInputModules()
{
    if (m_SystemInputModules == nullptr)
        m_SystemInputModules = static_cast<Managed::List<BaseInputModule*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<BaseInputModule*>>(), 0));
    return m_SystemInputModules;
}

void EventSystem::UpdateModules()
{
    Managed::List<BaseInputModule*>* modules = SystemInputModules();
    GetComponents<BaseInputModule>(modules);
    // Runs backwards because a removal moves the later entries down, and those have already been
    // checked. With [A, B, C] and B inactive, i = 1 copies C into slot 1, clears slot 2 and sets
    // the size to 2, then i = 0 checks A.
    for (int32_t i = modules->m_Size - 1; i >= 0; --i)
    {
        BaseInputModule* module = ModuleAt(modules, i);
        if (Ref<BaseInputModule>(module) && UIBehaviour::CallIsActive(module))
            continue;
        // Closes the gap while keeping component order, which Update relies on as priority. The
        // slot left over at the end is set to null so the list's storage no longer refers to a
        // module.
        for (int32_t j = i; j + 1 < modules->m_Size; ++j)
            *static_cast<BaseInputModule**>(Managed::ListElementAddress(modules, j)) = ModuleAt(modules, j + 1);
        *static_cast<BaseInputModule**>(Managed::ListElementAddress(modules, modules->m_Size - 1)) = nullptr;
        --modules->m_Size;
        // A managed list counts its changes here so that an enumerator in progress can notice
        // them; editing the storage directly has to do the same.
        ++modules->m_Version;
    }
}

// One event data object is made per event system and reused by the overload that takes no data, so
// a handler that keeps it will meet the same object in later selections.
BaseEventData* EventSystem::baseEventDataCache()
{
    if (m_DummyData == nullptr)
        m_DummyData = BaseEventData::New(this);
    return m_DummyData;
}

// Going from A to B, A's deselect handlers run while the current selection is still A, then A
// becomes the last selection and B the current one, and B's select handlers already see B.
// Selecting null only deselects, because Execute finds no handlers on a null target.
void EventSystem::SetSelectedGameObject(Ref<GameObject> selected, BaseEventData* pointer)
{
    // True only when a select or deselect handler calls back in here. The nested request is logged
    // and dropped, and the outer change carries on.
    if (m_SelectionGuard)
    {
        const std::string message = "Attempting to select " + SelectionText(selected) + "while already selecting an object.";
        Debug::LogError(Managed::StringNew(message.c_str()));
        return;
    }
    m_SelectionGuard = true;
    // Selecting the same object again sends no events and leaves m_LastSelected as it was, but the
    // guard must still be released on this path.
    if (selected == m_CurrentSelected)
    {
        m_SelectionGuard = false;
        return;
    }
    ExecuteEvents::Execute<IDeselectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_deselectHandler());
    m_LastSelected = m_CurrentSelected;
    m_CurrentSelected = selected;
    ExecuteEvents::Execute<ISelectHandler>(m_CurrentSelected, pointer, ExecuteEvents::get_selectHandler());
    // Reached even if a handler raised a managed exception, since Execute logs those and returns.
    m_SelectionGuard = false;
}

void EventSystem::SetSelectedGameObject(Ref<GameObject> selected)
{
    SetSelectedGameObject(selected, baseEventDataCache());
}

// Each key decides only when all earlier ones tie. Most integer keys are passed as (rhs, lhs), so
// the greater comes first: sorting orders 3 and 1 give CompareValues(1, 3) = -1, and lhs leads.
int32_t EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    if (lhs.module.Get() != rhs.module.Get())
    {
        Ref<Camera> lhsCamera = BaseRaycaster::EventCamera(lhs.module.Get());
        Ref<Camera> rhsCamera = BaseRaycaster::EventCamera(rhs.module.Get());
        // Camera depth counts only if both raycasters have a live camera; otherwise the pair goes
        // straight to the priorities.
        if (lhsCamera && rhsCamera)
        {
            // the deeper camera's hit first; a NaN depth orders after every number
            const float lhsDepth = lhsCamera->get_depth();
            const float rhsDepth = rhsCamera->get_depth();
            if (std::isnan(lhsDepth) != std::isnan(rhsDepth))
                return std::isnan(lhsDepth) ? 1 : -1;
            // Two NaN depths also compare as unequal, so the NaN test is needed to let such a pair
            // fall through to the priorities instead of always returning -1.
            if (lhsDepth != rhsDepth && !std::isnan(lhsDepth))
                return lhsDepth < rhsDepth ? 1 : -1;
        }
        const int32_t lhsSort = BaseRaycaster::SortOrderPriority(lhs.module.Get());
        const int32_t rhsSort = BaseRaycaster::SortOrderPriority(rhs.module.Get());
        if (lhsSort != rhsSort)
            return CompareValues(rhsSort, lhsSort);
        const int32_t lhsRender = BaseRaycaster::RenderOrderPriority(lhs.module.Get());
        const int32_t rhsRender = BaseRaycaster::RenderOrderPriority(rhs.module.Get());
        if (lhsRender != rhsRender)
            return CompareValues(rhsRender, lhsRender);
    }
    // Reached by two hits of the same raycaster, or of different ones that tied on everything
    // above.
    if (lhs.sortingLayer != rhs.sortingLayer)
        return CompareValues(rhs.sortingLayer, lhs.sortingLayer);
    if (lhs.sortingOrder != rhs.sortingOrder)
        return CompareValues(rhs.sortingOrder, lhs.sortingOrder);
    if (lhs.depth != rhs.depth)
        return CompareValues(rhs.depth, lhs.depth);
    // a hit that measured no distance (NaN) orders after every measured one
    if (std::isnan(lhs.distance) != std::isnan(rhs.distance))
        return std::isnan(lhs.distance) ? 1 : -1;
    // Smaller distance first, so the arguments are not swapped here: 2 against 5 gives -1. Two NaN
    // distances skip this and are decided by index.
    if (lhs.distance != rhs.distance && !std::isnan(lhs.distance))
        return CompareValues(lhs.distance, rhs.distance);
    return CompareValues(lhs.index, rhs.index);
}

// Replaces whatever the caller's list held; each raycaster appends its own hits to it.
void EventSystem::RaycastAll(PointerEventData* eventData, RaycastResultList* raycastResults)
{
    Managed::ListClear(raycastResults);
    Managed::List<BaseRaycaster*>* raycasters = RaycasterManager::GetRaycasters();
    for (int32_t i = 0; i < raycasters->m_Size; ++i)
    {
        BaseRaycaster* raycaster = *static_cast<BaseRaycaster**>(Managed::ListElementAddress(raycasters, i));
        // The list may contain raycasters that are destroyed or inactive; they add no hits.
        if (!Ref<BaseRaycaster>(raycaster) || !UIBehaviour::CallIsActive(raycaster))
            continue;
        BaseRaycaster::Raycast(raycaster, eventData, raycastResults);
    }
    // The camera key holds only between two raycasters with cameras, so hits of three raycasters can
    // go round: no order fits every pair, and a sort that trusts the comparison to bound its scans
    // (std::sort) may run off the list. An insertion sort checks its bounds itself; it runs in
    // place over the list's own items (a pointer's few dozen hits at most), so the hits never sit
    // in memory the collector does not scan, and nothing is allocated.
    const int32_t count = raycastResults->m_Size;
    if (count < 2)
        return;
    // Taken only after the last raycaster has appended, since a growing list may move its storage.
    // Nothing may be added to the list while this pointer is in use.
    RaycastResult* first = &RaycastResultAt(raycastResults, 0);
    for (int32_t i = 1; i < count; ++i)
    {
        // Already in order with its left neighbour, so it stays; ties keep their order too.
        if (RaycastComparer(first[i], first[i - 1]) >= 0)
            continue;
        // Copied out because the shifting below overwrites first[i]. Distances [5, 2, 3] with
        // other keys equal become [2, 5, 3] at i = 1 and [2, 3, 5] at i = 2.
        RaycastResult item = first[i];
        int32_t j = i;
        for (; j > 0 && RaycastComparer(item, first[j - 1]) < 0; --j)
            first[j] = first[j - 1];
        first[j] = item;
    }
}

bool EventSystem::IsPointerOverGameObject()
{
    return IsPointerOverGameObject(-1);
}

// The active module gives the answer; without a live one, no pointer counts as over an object.
bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    if (!m_CurrentInputModule)
        return false;
    return BaseInputModule::CallIsPointerOverGameObject(m_CurrentInputModule.Get(), pointerId);
}

// Markup text for display. With nothing selected and no module, both labels have empty values and
// the text ends in "No module".
Managed::StringObject* EventSystem::ToString()
{
    std::string text = "<b>Selected:</b>" + SelectionText(m_CurrentSelected) + "\n";
    text += "<b>Last Selected:</b>" + SelectionText(m_LastSelected) + "\n";
    text += "\n\n";
    if (m_CurrentInputModule)
    {
        Managed::StringObject* module = Managed::ObjectToString(m_CurrentInputModule.Get());
        text += module != nullptr ? Managed::StringToUTF8(module) : std::string();
    }
    else
        text += "No module";
    return Managed::StringNew(text.c_str());
}

// The first enabled system keeps the role; a later one takes it only if the holder is null or no
// longer alive.
void EventSystem::OnEnable()
{
    if (!Ref<EventSystem>(s_Current))
        s_Current = this;
}

// The module is deactivated before the reference is dropped, so enabling again makes Update choose
// and activate one afresh. s_Current is cleared only if it is this object, leaving another holder
// untouched.
void EventSystem::OnDisable()
{
    if (m_CurrentInputModule)
    {
        BaseInputModule::CallDeactivateModule(m_CurrentInputModule.Get());
        m_CurrentInputModule = nullptr;
    }
    if (s_Current == this)
        s_Current = nullptr;
}

// The field is assigned last, so during both the deactivate and the activate call
// m_CurrentInputModule still names the old module. Passing null just deactivates.
void EventSystem::ChangeEventModule(Ref<BaseInputModule> module)
{
    if (m_CurrentInputModule == module)
        return;
    if (m_CurrentInputModule)
        BaseInputModule::CallDeactivateModule(m_CurrentInputModule.Get());
    if (module)
        BaseInputModule::CallActivateModule(module.Get());
    m_CurrentInputModule = module;
}

void EventSystem::Update()
{
    if (s_Current != this)
        return;
    Managed::List<BaseInputModule*>* modules = SystemInputModules();
    // Every live module is ticked, not only the current one, before any is asked whether it wants
    // to be active.
    for (int32_t i = 0; i < modules->m_Size; ++i)
        if (BaseInputModule* module = ModuleAt(modules, i); Ref<BaseInputModule>(module))
            BaseInputModule::CallUpdateModule(module);

    bool changedModule = false;
    for (int32_t i = 0; i < modules->m_Size; ++i)
    {
        BaseInputModule* module = ModuleAt(modules, i);
        if (!Ref<BaseInputModule>(module))
            continue;
        if (BaseInputModule::CallIsModuleSupported(module) && BaseInputModule::CallShouldActivateModule(module))
        {
            if (m_CurrentInputModule.Get() != module)
            {
                ChangeEventModule(module);
                changedModule = true;
            }
            // The first supported module that asks wins, even if it is already current, so list
            // order is priority. If none asks, the current module stays.
            break;
        }
    }

    // With no module active, the first supported one is taken even though it did not ask.
    if (!m_CurrentInputModule)
    {
        for (int32_t i = 0; i < modules->m_Size; ++i)
        {
            BaseInputModule* module = ModuleAt(modules, i);
            if (Ref<BaseInputModule>(module) && BaseInputModule::CallIsModuleSupported(module))
            {
                ChangeEventModule(module);
                changedModule = true;
                break;
            }
        }
        if (changedModule)
            return;
    }

    // A module activated in this call does not process until the next one. If B replaces A in
    // frame 1, neither processes in that frame, and B starts in frame 2 if it is still current.
    if (!changedModule && m_CurrentInputModule)
        BaseInputModule::CallProcess(m_CurrentInputModule.Get());
}

void EventSystem::RegisterManagedClass()
{
    using namespace Managed;
    // Marks the three private fields that are configured and stored; the module list, selection,
    // guard and cached data are runtime state registered as not serialized.
    ClassRecord* stored = ClassOf<SerializeField>();
    using E = EventSystem;
    const uint16_t callback = kMethodProtected | kMethodVirtual;
    // Overloaded members need the static_cast, as their bare address would not say which overload
    // is meant.
    ClassBuilder<E>(kUiAssemblyFileName, kEventSystemsNamespace, "EventSystem", ClassOf<UIBehaviour>())
        .Field("m_SystemInputModules", &E::m_SystemInputModules, kFieldPrivate | kFieldNotSerialized)
        .Field("m_CurrentInputModule", &E::m_CurrentInputModule, kFieldPrivate | kFieldNotSerialized)
        .Field("m_FirstSelected", &E::m_FirstSelected, kFieldPrivate, {stored}, {"m_Selected"})
        .Field("m_sendNavigationEvents", &E::m_sendNavigationEvents, kFieldPrivate, {stored})
        .Field("m_DragThreshold", &E::m_DragThreshold, kFieldPrivate, {stored})
        .Field("m_CurrentSelected", &E::m_CurrentSelected, kFieldPrivate | kFieldNotSerialized)
        .Field("m_LastSelected", &E::m_LastSelected, kFieldPrivate | kFieldNotSerialized)
        .Field("m_SelectionGuard", &E::m_SelectionGuard, kFieldPrivate | kFieldNotSerialized)
        .Field("m_DummyData", &E::m_DummyData, kFieldPrivate | kFieldNotSerialized)
        .StaticField("<current>k__BackingField", &E::s_Current, kFieldPrivate)
        .Method<&E::get_current>("get_current")
        .Method<&E::set_current>("set_current")
        .Method<&E::get_sendNavigationEvents>("get_sendNavigationEvents")
        .Method<&E::set_sendNavigationEvents>("set_sendNavigationEvents")
        .Method<&E::get_pixelDragThreshold>("get_pixelDragThreshold")
        .Method<&E::set_pixelDragThreshold>("set_pixelDragThreshold")
        .Method<&E::get_currentInputModule>("get_currentInputModule")
        .Method<&E::get_firstSelectedGameObject>("get_firstSelectedGameObject")
        .Method<&E::set_firstSelectedGameObject>("set_firstSelectedGameObject")
        .Method<&E::get_currentSelectedGameObject>("get_currentSelectedGameObject")
        .Method<&E::get_lastSelectedGameObject>("get_lastSelectedGameObject")
        .Method<&E::get_alreadySelecting>("get_alreadySelecting")
        .Method<&E::UpdateModules>("UpdateModules")
        .Method<static_cast<void (E::*)(Ref<GameObject>, BaseEventData*)>(&E::SetSelectedGameObject)>(
            "SetSelectedGameObject")
        .Method<static_cast<void (E::*)(Ref<GameObject>)>(&E::SetSelectedGameObject)>("SetSelectedGameObject")
        .Method<&E::RaycastAll>("RaycastAll")
        .Method<static_cast<bool (E::*)()>(&E::IsPointerOverGameObject)>("IsPointerOverGameObject")
        .Method<static_cast<bool (E::*)(int32_t)>(&E::IsPointerOverGameObject)>("IsPointerOverGameObject")
        .Method<&E::ToString>("ToString", kMethodPublic | kMethodVirtual)
        .Method<&E::OnEnable>("OnEnable", callback)
        .Method<&E::OnDisable>("OnDisable", callback)
        .Method<&E::Update>("Update", callback)
        .Done();
}
} // namespace EventSystems
} // namespace OrvexEngine
