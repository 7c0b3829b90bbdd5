/*
 * Gives input modules their shared helpers: reusable event data, the choice of a raycast hit,
 * stick directions and the enter and exit events of a moving pointer. Enabling a module finds the
 * EventSystem on the same object and has it update its modules; disabling does the latter again.
 * The static Call functions let native code run a module's virtual methods through their managed
 * records, so that overrides in derived classes are honoured. Those records are filled in by
 * RegisterManagedClass and must exist before the first such call.
 */
#include "ScriptApi/UiLibrary/EventSystems/BaseInputModule.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <cmath>

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
// Null until RegisterManagedClass has run; afterwards each holds the base declaration from which a
// call finds the override.
const Managed::MethodRecord* s_Process = nullptr;
const Managed::MethodRecord* s_IsPointerOverGameObject = nullptr;
const Managed::MethodRecord* s_ShouldActivateModule = nullptr;
const Managed::MethodRecord* s_DeactivateModule = nullptr;
const Managed::MethodRecord* s_ActivateModule = nullptr;
const Managed::MethodRecord* s_UpdateModule = nullptr;
const Managed::MethodRecord* s_IsModuleSupported = nullptr;

// A call that hands back no object counts as false.
bool BoolOf(Managed::ObjectHeader* boxed)
{
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

// Takes the record by reference, because it may still be null when the argument is bound; a copy
// would keep that null even after registration has filled the variable.
Managed::ObjectHeader* Call(BaseInputModule* module, const Managed::MethodRecord*& method, void** args = nullptr)
{
    // The result is dropped: the call is made so that the class is registered, and the records
    // set, before `method` is read.
    Managed::ClassOf<BaseInputModule>();
    return UI::CallOverrideOrRaise(module, method, args);
}
} // namespace

// Created on first use and then shared: the same list comes back each time with whatever it still
// holds, so a user clears it when done.
RaycastResultList* BaseInputModule::RaycastResultCache()
{
    if (m_RaycastResultCache == nullptr)
        m_RaycastResultCache =
            static_cast<RaycastResultList*>(Managed::ListNew(Managed::ClassOf<RaycastResultList>(), 0));
    return m_RaycastResultCache;
}

// One object serves every call, so the returned data is valid only until the next call overwrites
// it.
AxisEventData* BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    if (m_AxisEventData == nullptr)
        m_AxisEventData = AxisEventData::New(m_EventSystem);
    // Reset comes before the two writes so that it cannot undo them.
    m_AxisEventData->Reset();
    m_AxisEventData->m_MoveVector = Vector2(x, y);
    m_AxisEventData->m_MoveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return m_AxisEventData;
}

// Reused in the same way as the axis data. The event system is handed over only at creation, so
// the first call belongs after OnEnable has found it.
BaseEventData* BaseInputModule::GetBaseEventData()
{
    if (m_BaseEventData == nullptr)
        m_BaseEventData = BaseEventData::New(m_EventSystem);
    m_BaseEventData->Reset();
    return m_BaseEventData;
}

void BaseInputModule::OnEnable()
{
    m_EventSystem = GetComponent<EventSystem>();
    if (m_EventSystem)
        m_EventSystem->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    // The reference from OnEnable is kept, so no new component look-up is needed while the object
    // is being switched off.
    if (m_EventSystem)
        m_EventSystem->UpdateModules();
}

// Takes the first entry in list order that still has a game object, without comparing distances or
// depths, so the caller must sort the candidates beforehand. The list must not be null.
RaycastResult BaseInputModule::FindFirstRaycast(RaycastResultList* candidates)
{
    for (int32_t i = 0; i < candidates->m_Size; ++i)
        if (RaycastResultAt(candidates, i).m_GameObject)
            return RaycastResultAt(candidates, i);
    // An empty list, or one without a usable object, gives a default result; callers test its game
    // object.
    return RaycastResult{};
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y)
{
    return DetermineMoveDirection(x, y, 0.6f);
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    // Compares squares to avoid a root. With the default 0.6, (0.5, 0.3) gives 0.34 against 0.36
    // and counts as no move, while (0.5, 0.4) gives 0.41 and passes.
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    // The longer axis wins: (0.5, -0.4) is Right and (0.3, -0.7) is Down. Equal lengths go to the
    // vertical axis, so (0.7, 0.7) is Up.
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    return y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}

// Returns the deepest object that is above or equal to both. For A/B/C and A/D that is A; for A
// and A/B it is A itself. Separate hierarchies, or a missing argument, give null.
Ref<GameObject> BaseInputModule::FindCommonRoot(Ref<GameObject> g1, Ref<GameObject> g2)
{
    if (!g1 || !g2)
        return nullptr;
    // The outer walk climbs from g1 upwards, so the first match is the nearest shared ancestor.
    // The inner walk starts again from g2 for each step.
    for (Ref<Transform> t1 = g1->get_transform(); t1; t1 = t1->get_parent())
        for (Ref<Transform> t2 = g2->get_transform(); t2; t2 = t2->get_parent())
            if (t1 == t2)
                return t1->get_gameObject();
    return nullptr;
}

// Moves the pointer from one object to another and tells only the ancestors whose state changes.
// Going from A/B/C to A/D sends exit to C and then B, and enter to D; A contains both and hears
// nothing.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData* currentPointerData, Ref<GameObject> newEnterTarget)
{
    if (currentPointerData->pointerEnter == newEnterTarget)
        return;
    // Null when either end is missing or the hierarchies differ; both loops then run up to the
    // top.
    Ref<GameObject> commonRoot = FindCommonRoot(currentPointerData->pointerEnter, newEnterTarget);
    if (currentPointerData->pointerEnter)
    {
        for (Ref<Transform> t = currentPointerData->pointerEnter->get_transform(); t; t = t->get_parent())
        {
            if (commonRoot && t == commonRoot->get_transform())
                break;
            ExecuteEvents::Execute<IPointerExitHandler>(t->get_gameObject(), currentPointerData,
                                                        ExecuteEvents::get_pointerExitHandler());
        }
    }
    if (newEnterTarget)
    {
        // Enter events also run from the target upwards, so a child hears before its parent.
        for (Ref<Transform> t = newEnterTarget->get_transform(); t; t = t->get_parent())
        {
            if (t->get_gameObject() == commonRoot)
                break;
            ExecuteEvents::Execute<IPointerEnterHandler>(t->get_gameObject(), currentPointerData,
                                                         ExecuteEvents::get_pointerEnterHandler());
        }
    }
    // Stored last, so handlers called above still see the previous object in pointerEnter. A null
    // target is stored too, and the next call then has nothing to exit.
    currentPointerData->pointerEnter = newEnterTarget;
}

void BaseInputModule::CallProcess(BaseInputModule* module)
{
    Call(module, s_Process);
}

bool BaseInputModule::CallIsPointerOverGameObject(BaseInputModule* module, int32_t pointerId)
{
    // Arguments are passed as addresses; this one points at the parameter, which lives until the
    // call returns.
    void* args[] = {&pointerId};
    return BoolOf(Call(module, s_IsPointerOverGameObject, args));
}

bool BaseInputModule::CallShouldActivateModule(BaseInputModule* module)
{
    return BoolOf(Call(module, s_ShouldActivateModule));
}

void BaseInputModule::CallDeactivateModule(BaseInputModule* module)
{
    Call(module, s_DeactivateModule);
}

void BaseInputModule::CallActivateModule(BaseInputModule* module)
{
    Call(module, s_ActivateModule);
}

void BaseInputModule::CallUpdateModule(BaseInputModule* module)
{
    Call(module, s_UpdateModule);
}

bool BaseInputModule::CallIsModuleSupported(BaseInputModule* module)
{
    return BoolOf(Call(module, s_IsModuleSupported));
}

// Describes the class to the managed runtime. Process is declared abstract with no body, so a
// concrete module must supply it. The casts pick one overload of DetermineMoveDirection each, as
// the bare name would be ambiguous.
void BaseInputModule::RegisterManagedClass()
{
    using namespace Managed;
    using B = BaseInputModule;
    const uint16_t virtualMethod = kMethodPublic | kMethodVirtual;
    const uint16_t callback = kMethodProtected | kMethodVirtual;
    ClassBuilder<B> builder(kUiAssemblyFileName, kEventSystemsNamespace, "BaseInputModule", ClassOf<UIBehaviour>(),
                            kTypeAttrPublic | kTypeAttrAbstract);
    builder.Field("m_RaycastResultCache", &B::m_RaycastResultCache, kFieldPrivate | kFieldNotSerialized)
        .Field("m_AxisEventData", &B::m_AxisEventData, kFieldPrivate | kFieldNotSerialized)
        .Field("m_EventSystem", &B::m_EventSystem, kFieldPrivate | kFieldNotSerialized)
        .Field("m_BaseEventData", &B::m_BaseEventData, kFieldPrivate | kFieldNotSerialized)
        .MethodDeclaration("Process", kMethodPublic | kMethodVirtual | kMethodAbstract, false, {}, TypeOf<void>())
        .Method<&B::GetAxisEventData>("GetAxisEventData", callback)
        .Method<&B::GetBaseEventData>("GetBaseEventData", callback)
        .Method<&B::IsPointerOverGameObject>("IsPointerOverGameObject", virtualMethod)
        .Method<&B::ShouldActivateModule>("ShouldActivateModule", virtualMethod)
        .Method<&B::DeactivateModule>("DeactivateModule", virtualMethod)
        .Method<&B::ActivateModule>("ActivateModule", virtualMethod)
        .Method<&B::UpdateModule>("UpdateModule", virtualMethod)
        .Method<&B::IsModuleSupported>("IsModuleSupported", virtualMethod)
        .Method<&B::OnEnable>("OnEnable", callback)
        .Method<&B::OnDisable>("OnDisable", callback)
        .Method<&B::get_eventSystem>("get_eventSystem", kMethodProtected)
        .Method<&B::HandlePointerExitAndEnter>("HandlePointerExitAndEnter", kMethodProtected)
        .Method<&B::FindFirstRaycast>("FindFirstRaycast", kMethodProtected)
        .Method<static_cast<MoveDirection (*)(float, float)>(&B::DetermineMoveDirection)>("DetermineMoveDirection",
                                                                                         kMethodProtected)
        .Method<static_cast<MoveDirection (*)(float, float, float)>(&B::DetermineMoveDirection)>(
            "DetermineMoveDirection", kMethodProtected)
        .Method<&B::FindCommonRoot>("FindCommonRoot", kMethodProtected);
    ClassRecord* record = builder.Done();
    // A module works only beside an event system: adding one from code adds the system too.
    ClassAddAttributeInstance(record, RequireComponent::New(Binding::TypeOf<EventSystem>()));
    // These look-ups need the finished record, and each name must match one registered above.
    s_Process = UI::DeclaredMethod(record, "Process");
    s_IsPointerOverGameObject = UI::DeclaredMethod(record, "IsPointerOverGameObject");
    s_ShouldActivateModule = UI::DeclaredMethod(record, "ShouldActivateModule");
    s_DeactivateModule = UI::DeclaredMethod(record, "DeactivateModule");
    s_ActivateModule = UI::DeclaredMethod(record, "ActivateModule");
    s_UpdateModule = UI::DeclaredMethod(record, "UpdateModule");
    s_IsModuleSupported = UI::DeclaredMethod(record, "IsModuleSupported");
}
} // namespace EventSystems
} // namespace OrvexEngine
