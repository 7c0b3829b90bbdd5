/*
 * Does the work behind the UI event data: creation, the members that need the event system or a
 * raycaster, debug text, and registration with the managed runtime. Each New builds a managed
 * object and attaches the event system, and requests for the selection or the input module are
 * passed on to that system. A pointer event finds its cameras through the raycasters in its stored
 * hits, by way of BaseRaycaster's statics. The ToString methods share the TextOf helpers, which
 * decide how null objects, flags and vectors read.
 */
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseRaycaster.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
// Null, and an object whose ToString gives null, both read as empty text. A Camera pointer lands
// here and not in the bool overload because a conversion to a base pointer ranks above one to
// bool. That needs Camera's full definition; with a forward declaration alone the text would be
// True.
std::string TextOf(Managed::ObjectHeader* object)
{
    if (object == nullptr)
        return std::string();
    Managed::StringObject* text = Managed::ObjectToString(object);
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// An empty reference reads as Null here, unlike the pointer overload, which leaves the text empty.
std::string TextOf(const Ref<GameObject>& object)
{
    return object ? TextOf(object.Get()) : std::string("Null");
}

std::string TextOf(bool value)
{
    return value ? "True" : "False";
}

std::string TextOf(const Vector2& value)
{
    return Managed::StringToUTF8(value.ToString());
}

// The New functions fill in just the event system afterwards, so start values such as pointerId -1
// and useDragThreshold true have to come from the construction done here.
template <typename T>
T* NewConstructed()
{
    return static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
}

} // namespace

void RegisterManagedClass(MoveDirection*)
{
    Managed::ClassBuilder<MoveDirection>(kUiAssemblyFileName, kEventSystemsNamespace, "MoveDirection", nullptr,
                                         UI::kSealedEnum)
        .Done();
}

// The slash in the name marks InputButton as nested in PointerEventData.
void RegisterManagedClass(PointerEventData::InputButton*)
{
    Managed::ClassBuilder<PointerEventData::InputButton>(kUiAssemblyFileName, kEventSystemsNamespace,
                                                         "PointerEventData/InputButton", nullptr, UI::kSealedEnum)
        .Done();
}

void RegisterManagedClass(PointerEventData::FramePressState*)
{
    Managed::ClassBuilder<PointerEventData::FramePressState>(kUiAssemblyFileName, kEventSystemsNamespace,
                                                             "PointerEventData/FramePressState", nullptr, UI::kSealedEnum)
        .Done();
}

// --- RaycastResult -------------------------------------------------------------------------------

bool RaycastResult::get_isValid() const
{
    return module && m_GameObject;
}

void RaycastResult::Clear()
{
    m_GameObject = nullptr;
    module = nullptr;
    distance = 0.0f;
    index = 0.0f;
    depth = 0;
}

Managed::StringObject* RaycastResult::ToString() const
{
    // Ends early for a hit without a module or object, since the lines below dereference both.
    if (!get_isValid())
        return Managed::StringNew("");
    // The module entry shows the camera component on the raycaster's own game object, not the one
    // its eventCamera override would give.
    Ref<Camera> camera = module->get_gameObject()->GetComponent<Camera>();
    // std::to_string writes floats with six decimals: a distance of 1.5 reads 1.500000 and an
    // index of 2 reads 2.000000, while depth 3 stays 3. The priorities go through the statics, so
    // they are those of the module's own class.
    std::string text = "Name: " + Managed::StringToUTF8(m_GameObject->get_name()) + "\nmodule: " +
                       (camera ? TextOf(camera.Get()) : std::string()) + "\ndistance: " +
                       std::to_string(distance) + "\nindex: " + std::to_string(index) + "\ndepth: " +
                       std::to_string(depth) + "\nmodule.sortOrderPriority: " +
                       std::to_string(BaseRaycaster::SortOrderPriority(module.Get())) +
                       "\nmodule.renderOrderPriority: " +
                       std::to_string(BaseRaycaster::RenderOrderPriority(module.Get())) +
                       "\nsortingLayer: " + std::to_string(sortingLayer) + "\nsortingOrder: " +
                       std::to_string(sortingOrder);
    return Managed::StringNew(text.c_str());
}

void RaycastResult::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<RaycastResult>(kUiAssemblyFileName, kEventSystemsNamespace, "RaycastResult", nullptr,
                                kTypeAttrPublic | kTypeAttrSealed)
        .Field("m_GameObject", &RaycastResult::m_GameObject, kFieldPrivate)
        .Field("module", &RaycastResult::module)
        .Field("distance", &RaycastResult::distance)
        .Field("index", &RaycastResult::index)
        .Field("depth", &RaycastResult::depth)
        .Field("sortingLayer", &RaycastResult::sortingLayer)
        .Field("sortingOrder", &RaycastResult::sortingOrder)
        .Method<&RaycastResult::get_gameObject>("get_gameObject")
        .Method<&RaycastResult::set_gameObject>("set_gameObject")
        .Method<&RaycastResult::get_isValid>("get_isValid")
        .Method<&RaycastResult::Clear>("Clear")
        .Method<&RaycastResult::ToString>("ToString", kMethodPublic | kMethodVirtual)
        .Done();
}

// --- BaseEventData -------------------------------------------------------------------------------

BaseEventData* BaseEventData::New(Ref<EventSystem> eventSystem)
{
    auto* data = NewConstructed<BaseEventData>();
    data->m_EventSystem = eventSystem;
    return data;
}

// Reads through m_EventSystem, so the data must have been made with an event system; the same
// holds for the selected object. Neither is stored here, so both answers follow the system's
// current state.
Ref<BaseInputModule> BaseEventData::get_currentInputModule() const
{
    return m_EventSystem->get_currentInputModule();
}

Ref<GameObject> BaseEventData::get_selectedObject() const
{
    return m_EventSystem->get_currentSelectedGameObject();
}

// Hands this same object to the event system as the event data of the selection change, so no
// second one is made here.
void BaseEventData::set_selectedObject(Ref<GameObject> value)
{
    m_EventSystem->SetSelectedGameObject(value, const_cast<BaseEventData*>(this));
}

void BaseEventData::RegisterManagedClass()
{
    using namespace Managed;
    // Reset, Use and used are virtual to scripts only. In C++ they are plain inline methods, so a
    // direct native call runs the base version even when a script class overrides them.
    ClassBuilder<BaseEventData>(kUiAssemblyFileName, kEventSystemsNamespace, "BaseEventData")
        .Field("m_EventSystem", &BaseEventData::m_EventSystem, kFieldPrivate)
        .Field("m_Used", &BaseEventData::m_Used, kFieldPrivate)
        .Method<&BaseEventData::Reset>("Reset", kMethodPublic | kMethodVirtual)
        .Method<&BaseEventData::Use>("Use", kMethodPublic | kMethodVirtual)
        .Method<&BaseEventData::get_used>("get_used", kMethodPublic | kMethodVirtual)
        .Method<&BaseEventData::get_currentInputModule>("get_currentInputModule")
        .Method<&BaseEventData::get_selectedObject>("get_selectedObject")
        .Method<&BaseEventData::set_selectedObject>("set_selectedObject")
        .Done();
}

AxisEventData* AxisEventData::New(Ref<EventSystem> eventSystem)
{
    auto* data = NewConstructed<AxisEventData>();
    data->m_EventSystem = eventSystem;
    return data;
}

void AxisEventData::RegisterManagedClass()
{
    using namespace Managed;
    // The base class is asked for as an argument, so BaseEventData has its record before this
    // class is built. Its fields and methods are not listed again.
    ClassBuilder<AxisEventData>(kUiAssemblyFileName, kEventSystemsNamespace, "AxisEventData",
                                ClassOf<BaseEventData>())
        .Field("m_MoveVector", &AxisEventData::m_MoveVector, kFieldPrivate)
        .Field("m_MoveDir", &AxisEventData::m_MoveDir, kFieldPrivate)
        .Method<&AxisEventData::get_moveVector>("get_moveVector")
        .Method<&AxisEventData::set_moveVector>("set_moveVector")
        .Method<&AxisEventData::get_moveDir>("get_moveDir")
        .Method<&AxisEventData::set_moveDir>("set_moveDir")
        .Done();
}

// --- PointerEventData ----------------------------------------------------------------------------

PointerEventData* PointerEventData::New(Ref<EventSystem> eventSystem)
{
    auto* data = NewConstructed<PointerEventData>();
    data->m_EventSystem = eventSystem;
    return data;
}

// With A pressed, setting B makes lastPress A. Setting B again returns at once; without that check
// lastPress would turn into B and A would be lost. Setting null then moves B to lastPress.
void PointerEventData::set_pointerPress(Ref<GameObject> value)
{
    if (m_PointerPress == value)
        return;
    lastPress = m_PointerPress;
    m_PointerPress = value;
}

// Asks the raycaster behind the current hit for its camera at each call, so the answer changes
// with pointerCurrentRaycast. A hit without a module gives an empty reference.
Ref<Camera> PointerEventData::get_enterEventCamera() const
{
    return pointerCurrentRaycast.module.Get() == nullptr
               ? Ref<Camera>()
               : BaseRaycaster::EventCamera(pointerCurrentRaycast.module.Get());
}

// Works in the same way from pointerPressRaycast, which is a separate value, so later changes to
// the current hit do not alter it.
Ref<Camera> PointerEventData::get_pressEventCamera() const
{
    return pointerPressRaycast.module.Get() == nullptr ? Ref<Camera>()
                                                       : BaseRaycaster::EventCamera(pointerPressRaycast.module.Get());
}

// A partial dump for debugging: the click count, the button and the raycasts, for instance, are
// left out. The bold tags are rich text markup and stay in the returned string.
Managed::StringObject* PointerEventData::ToString() const
{
    std::string text;
    text += "<b>Position</b>: " + TextOf(position) + "\n";
    text += "<b>delta</b>: " + TextOf(delta) + "\n";
    text += "<b>eligibleForClick</b>: " + TextOf(eligibleForClick) + "\n";
    text += "<b>pointerEnter</b>: " + TextOf(pointerEnter) + "\n";
    text += "<b>pointerPress</b>: " + TextOf(m_PointerPress) + "\n";
    text += "<b>lastPointerPress</b>: " + TextOf(lastPress) + "\n";
    text += "<b>pointerDrag</b>: " + TextOf(pointerDrag) + "\n";
    text += "<b>Use Drag Threshold</b>: " + TextOf(useDragThreshold) + "\n";
    return Managed::StringNew(text.c_str());
}

void PointerEventData::RegisterManagedClass()
{
    using namespace Managed;
    using P = PointerEventData;
    // m_PointerPress is private to scripts, which set it through set_pointerPress, so lastPress
    // stays in step.
    ClassBuilder<P>(kUiAssemblyFileName, kEventSystemsNamespace, "PointerEventData", ClassOf<BaseEventData>())
        .Field("m_PointerPress", &P::m_PointerPress, kFieldPrivate)
        .Field("pointerEnter", &P::pointerEnter)
        .Field("lastPress", &P::lastPress)
        .Field("rawPointerPress", &P::rawPointerPress)
        .Field("pointerDrag", &P::pointerDrag)
        .Field("pointerCurrentRaycast", &P::pointerCurrentRaycast)
        .Field("pointerPressRaycast", &P::pointerPressRaycast)
        .Field("eligibleForClick", &P::eligibleForClick)
        .Field("pointerId", &P::pointerId)
        .Field("position", &P::position)
        .Field("delta", &P::delta)
        .Field("pressPosition", &P::pressPosition)
        .Field("worldPosition", &P::worldPosition)
        .Field("worldNormal", &P::worldNormal)
        .Field("clickTime", &P::clickTime)
        .Field("clickCount", &P::clickCount)
        .Field("scrollDelta", &P::scrollDelta)
        .Field("useDragThreshold", &P::useDragThreshold)
        .Field("dragging", &P::dragging)
        .Field("button", &P::button)
        .Method<&P::get_pointerPress>("get_pointerPress")
        .Method<&P::set_pointerPress>("set_pointerPress")
        .Method<&P::IsPointerMoving>("IsPointerMoving")
        .Method<&P::IsScrolling>("IsScrolling")
        .Method<&P::get_enterEventCamera>("get_enterEventCamera")
        .Method<&P::get_pressEventCamera>("get_pressEventCamera")
        .Method<&P::ToString>("ToString", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace EventSystems
} // namespace OrvexEngine
