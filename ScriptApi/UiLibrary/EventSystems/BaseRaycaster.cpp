/*
 * Connects raycasters whose overrides live in managed subclasses to C++ callers.
 * RegisterManagedClass declares the base class to the runtime and stores the method records that
 * the statics use to find an override. Enabling a raycaster puts it on RaycasterManager's one
 * shared list and disabling takes it off, so the list keeps the order in which they were enabled.
 * That list is made when it is first asked for.
 */
#include "ScriptApi/UiLibrary/EventSystems/BaseRaycaster.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
// Method records of the overridable members, set at the end of RegisterManagedClass and null
// before it has run.
const Managed::MethodRecord* s_Raycast = nullptr;
const Managed::MethodRecord* s_EventCamera = nullptr;
const Managed::MethodRecord* s_SortOrderPriority = nullptr;
const Managed::MethodRecord* s_RenderOrderPriority = nullptr;

int32_t IntOf(Managed::ObjectHeader* boxed)
{
    return boxed != nullptr ? Managed::UnboxAs<int32_t>(boxed) : 0;
}

// The event system sorts every hit by both priorities: an override registered as a direct getter
// answers without a boxed result.
int32_t RaycasterPriority(BaseRaycaster* raycaster, const Managed::MethodRecord* declaration)
{
    // The pointer is cast to a getter returning int32_t, so the cast is made only when the result
    // kind is Int32. Any other answer takes the managed call, whose boxed result IntOf opens, with
    // null counting as 0.
    const UI::DirectCall direct = UI::FindDirectOverride(raycaster, declaration);
    if (direct.m_Result == UI::DirectResult::Int32)
        return reinterpret_cast<int32_t (*)(Managed::ObjectHeader*)>(direct.m_Function)(raycaster);
    return IntOf(UI::CallOverrideOrRaise(raycaster, declaration, nullptr));
}

// Compares pointers from front to back, so the cost grows with the list; -1 means not listed.
int32_t IndexOfRaycaster(Managed::List<BaseRaycaster*>* list, BaseRaycaster* raycaster)
{
    for (int32_t i = 0; i < list->m_Size; ++i)
        if (*static_cast<BaseRaycaster**>(Managed::ListElementAddress(list, i)) == raycaster)
            return i;
    return -1;
}
} // namespace

void BaseRaycaster::OnEnable()
{
    RaycasterManager::AddRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    RaycasterManager::RemoveRaycasters(this);
}

// Asks the statics, not its own getters, so a subclass's camera and priorities appear in the text.
// The const_cast is there because the statics take a non-const raycaster. A class that overrides
// neither priority prints -2147483648 for both, the int32_t minimum.
Managed::StringObject* BaseRaycaster::ToString() const
{
    auto* self = const_cast<BaseRaycaster*>(this);
    Ref<Camera> camera = EventCamera(self);
    const std::string text = "Name: " + Managed::StringToUTF8(get_gameObject()->get_name()) + "\neventCamera: " +
                             (camera ? Managed::StringToUTF8(camera->get_name()) : std::string()) +
                             "\nsortOrderPriority: " + std::to_string(SortOrderPriority(self)) +
                             "\nrenderOrderPriority: " + std::to_string(RenderOrderPriority(self));
    return Managed::StringNew(text.c_str());
}

void BaseRaycaster::Raycast(BaseRaycaster* raycaster, PointerEventData* eventData, RaycastResultList* resultAppendList)
{
    // Called for its effect, not its result: the class has to be registered before s_Raycast is
    // read. The other statics do the same.
    Managed::ClassOf<BaseRaycaster>();
    void* args[] = {eventData, resultAppendList};
    UI::CallOverrideOrRaise(raycaster, s_Raycast, args);
}

Ref<Camera> BaseRaycaster::EventCamera(BaseRaycaster* raycaster)
{
    Managed::ClassOf<BaseRaycaster>();
    return static_cast<Camera*>(UI::CallOverrideOrRaise(raycaster, s_EventCamera, nullptr));
}

int32_t BaseRaycaster::SortOrderPriority(BaseRaycaster* raycaster)
{
    Managed::ClassOf<BaseRaycaster>();
    return RaycasterPriority(raycaster, s_SortOrderPriority);
}

int32_t BaseRaycaster::RenderOrderPriority(BaseRaycaster* raycaster)
{
    Managed::ClassOf<BaseRaycaster>();
    return RaycasterPriority(raycaster, s_RenderOrderPriority);
}

void BaseRaycaster::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t abstractMethod = kMethodPublic | kMethodVirtual | kMethodAbstract;
    const uint16_t callback = kMethodProtected | kMethodVirtual;
    ClassBuilder<BaseRaycaster> builder(kUiAssemblyFileName, kEventSystemsNamespace, "BaseRaycaster",
                                        ClassOf<UIBehaviour>(), kTypeAttrPublic | kTypeAttrAbstract);
    // Raycast and get_eventCamera are declared without a native body, so a concrete subclass has
    // to supply them. The others bind to C++ methods, as defaults that an override may replace.
    builder
        .MethodDeclaration("Raycast", abstractMethod, false,
                           {TypeOf<PointerEventData*>(), TypeOf<RaycastResultList*>()}, TypeOf<void>())
        .MethodDeclaration("get_eventCamera", abstractMethod, false, {}, TypeOf<Camera*>())
        // Obsolete: "Please use sortOrderPriority and renderOrderPriority".
        .Method<&BaseRaycaster::get_priority>("get_priority", kMethodPublic | kMethodVirtual)
        .Method<&BaseRaycaster::get_sortOrderPriority>("get_sortOrderPriority", kMethodPublic | kMethodVirtual)
        .Method<&BaseRaycaster::get_renderOrderPriority>("get_renderOrderPriority", kMethodPublic | kMethodVirtual)
        .Method<&BaseRaycaster::ToString>("ToString", kMethodPublic | kMethodVirtual)
        .Method<&BaseRaycaster::OnEnable>("OnEnable", callback)
        .Method<&BaseRaycaster::OnDisable>("OnDisable", callback);
    ClassRecord* record = builder.Done();
    // The records are looked up on the finished class, so this has to follow Done.
    s_Raycast = UI::DeclaredMethod(record, "Raycast");
    s_EventCamera = UI::DeclaredMethod(record, "get_eventCamera");
    s_SortOrderPriority = UI::DeclaredMethod(record, "get_sortOrderPriority");
    s_RenderOrderPriority = UI::DeclaredMethod(record, "get_renderOrderPriority");
    UI::RegisterDirectGetter<&BaseRaycaster::get_sortOrderPriority>();
    UI::RegisterDirectGetter<&BaseRaycaster::get_renderOrderPriority>();
}

// --- RaycasterManager ----------------------------------------------------------------------------

Managed::List<BaseRaycaster*>* RaycasterManager::GetRaycasters()
{
    if (s_Raycasters == nullptr)
    {
        // Registers the class, and with it the s_Raycasters static field, before a list is stored
        // there.
        Managed::ClassOf<RaycasterManager>();
        s_Raycasters = static_cast<Managed::List<BaseRaycaster*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<BaseRaycaster*>>(), 0));
    }
    return s_Raycasters;
}

void RaycasterManager::AddRaycaster(BaseRaycaster* baseRaycaster)
{
    Managed::List<BaseRaycaster*>* list = GetRaycasters();
    if (IndexOfRaycaster(list, baseRaycaster) >= 0)
        return;
    Managed::ListAdd(list, &baseRaycaster);
}

// With A, B and C listed, removing A copies B to slot 0 and C to slot 1, then clears slot 2 and
// drops the size from 3 to 2. Clearing the last slot keeps the spare array space from holding a
// reference. A raycaster that is not listed changes nothing.
void RaycasterManager::RemoveRaycasters(BaseRaycaster* baseRaycaster)
{
    Managed::List<BaseRaycaster*>* list = GetRaycasters();
    const int32_t at = IndexOfRaycaster(list, baseRaycaster);
    if (at < 0)
        return;
    // Keep the registration order of the others.
    for (int32_t i = at; i + 1 < list->m_Size; ++i)
        *static_cast<BaseRaycaster**>(Managed::ListElementAddress(list, i)) =
            *static_cast<BaseRaycaster**>(Managed::ListElementAddress(list, i + 1));
    *static_cast<BaseRaycaster**>(Managed::ListElementAddress(list, list->m_Size - 1)) = nullptr;
    --list->m_Size;
    // The elements were moved by hand, so the version is raised by hand too; enumerators of a
    // managed List compare it to notice a change.
    ++list->m_Version;
}

void RaycasterManager::RegisterManagedClass()
{
    using namespace Managed;
    // Abstract and sealed together make what C# calls a static class, which has no instances.
    ClassBuilder<RaycasterManager>(kUiAssemblyFileName, kEventSystemsNamespace, "RaycasterManager", nullptr,
                                   kTypeAttrAbstract | kTypeAttrSealed)
        .StaticField("s_Raycasters", &RaycasterManager::s_Raycasters, kFieldPrivate)
        .Method<&RaycasterManager::AddRaycaster>("AddRaycaster")
        .Method<&RaycasterManager::RemoveRaycasters>("RemoveRaycasters")
        .Method<&RaycasterManager::GetRaycasters>("GetRaycasters")
        .Done();
}
} // namespace EventSystems
} // namespace OrvexEngine
