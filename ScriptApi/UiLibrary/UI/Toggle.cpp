/*
 * Switches toggles on and off, alone or within a group, and registers both classes with the
 * managed runtime. A state change enters through Toggle::Set, which asks the group whether the
 * change may stand, has it switch the others off, then updates the graphic and raises the event.
 * The group holds only a list of toggles, which they join and leave through SetToggleGroup as they
 * are enabled, disabled or moved. The two classes call each other recursively: NotifyToggleOn
 * comes back into Set on the other toggles, so the order of assignments in Set matters.
 */
#include "ScriptApi/UiLibrary/UI/Toggle.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/Internal/ListEdits.h"
#include "ScriptApi/UiLibrary/UI/ToggleGroup.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace UI
{
using EventSystems::BaseEventData;
using EventSystems::PointerEventData;

// An enum cannot carry a static member function, so this free overload stands in for one; the
// unnamed pointer only selects it by type.
void RegisterManagedClass(Toggle::ToggleTransition*)
{
    Managed::ClassBuilder<Toggle::ToggleTransition>(kUiAssemblyFileName, kUiNamespace,
                                                    "Toggle/ToggleTransition", nullptr,
                                                    Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

Toggle::ToggleEvent* Toggle::ToggleEvent::New()
{
    return static_cast<ToggleEvent*>(Managed::ObjectNewConstructed(Managed::ClassOf<ToggleEvent>()));
}

void Toggle::ToggleEvent::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record = ClassBuilder<ToggleEvent>(kUiAssemblyFileName, kUiNamespace, "Toggle/ToggleEvent",
                                                    ClassOf<Events::OrvexEvent1<bool>>(),
                                                    kTypeAttrPublic | kTypeAttrSerializable)
                              .Done();
    // Needs the finished record, so it follows Done().
    Events::RegisterEventClass(record);
}

void Toggle::set_group(Ref<ToggleGroup> value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

// With setMemberValue false only the registration changes and m_Group is kept. OnEnable and
// OnDisable use it that way; set_group passes true.
void Toggle::SetToggleGroup(Ref<ToggleGroup> newGroup, bool setMemberValue)
{
    // Kept before m_Group is overwritten, for the comparison at the end.
    const Ref<ToggleGroup> oldGroup = m_Group;
    if (m_Group)
        m_Group->UnregisterToggle(this);
    if (setMemberValue)
        m_Group = newGroup;
    const bool active = CallIsActive(this);
    // Registration must precede NotifyToggleOn, which raises an exception for a toggle that is not
    // in the list.
    if (m_Group && active)
        m_Group->RegisterToggle(this);
    // Only a real change of group switches the others off. OnEnable passes the current group, so a
    // toggle enabled while on leaves the others as they are.
    if (newGroup && newGroup.Get() != oldGroup.Get() && m_IsOn && active)
        m_Group->NotifyToggleOn(this);
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    // Assigned before the group is consulted. If B is switched on while A is on, NotifyToggleOn
    // calls A's Set(false), whose AnyTogglesOn already finds B on, so A stays off and does not
    // switch itself back on.
    m_IsOn = value;
    if (m_Group && CallIsActive(this))
    {
        // This toggle already counts with its new value, so when it goes off AnyTogglesOn tells
        // whether another is on. If A is the only one on and allowSwitchOff is false, Set(false)
        // finds none on and puts A back to true.
        if (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->get_allowSwitchOff()))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(this);
        }
    }
    // Runs after the group's decision, so the graphic and the event both show the final state. The
    // others' events, raised inside NotifyToggleOn, come before this one.
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback)
        onValueChanged->Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant)
{
    if (!graphic)
        return;
    // The fade takes 0.1 seconds, or none when instant; the last argument makes it ignore the time
    // scale.
    graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::InternalToggle()
{
    // These checks guard user input only; set_isOn called from code works on an inactive or
    // non-interactable toggle too, though the group is then consulted only if the toggle is
    // active.
    if (!CallIsActive(this) || !CallIsInteractable(this))
        return;
    set_isOn(!m_IsOn);
}

void Toggle::OnPointerClick(PointerEventData* eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData*)
{
    InternalToggle();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    // Null with setMemberValue false skips the notification and leaves m_Group in place, so the
    // next OnEnable can join the same group again.
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::RegisterManagedClass()
{
    using namespace Managed;
    using T = Toggle;
    using EventSystems::kMethodProtected;
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = kMethodProtected | kMethodVirtual;
    // Set is overloaded, so each registration needs a cast to choose one. The managed
    // get_transform is bound to get_transform_element, which wraps the inherited getter.
    ClassBuilder<T>(kUiAssemblyFileName, kUiNamespace, "Toggle", ClassOf<Selectable>())
        .Interface(ClassOf<EventSystems::IPointerClickHandler>())
        .Interface(ClassOf<EventSystems::ISubmitHandler>())
        .Interface(ClassOf<ICanvasElement>())
        .Field("toggleTransition", &T::toggleTransition)
        .Field("graphic", &T::graphic)
        .Field("m_Group", &T::m_Group, kFieldPrivate, {stored})
        .Field("onValueChanged", &T::onValueChanged)
        .Field("m_IsOn", &T::m_IsOn, kFieldPrivate, {stored})
        .Method<&T::get_group>("get_group")
        .Method<&T::set_group>("set_group")
        .Method<&T::get_isOn>("get_isOn")
        .Method<&T::set_isOn>("set_isOn")
        .Method<static_cast<void (T::*)(bool)>(&T::Set)>("Set", kMethodPrivate)
        .Method<static_cast<void (T::*)(bool, bool)>(&T::Set)>("Set", kMethodPrivate)
        .Method<&T::SetToggleGroup>("SetToggleGroup", kMethodPrivate)
        .Method<&T::PlayEffect>("PlayEffect", kMethodPrivate)
        .Method<&T::InternalToggle>("InternalToggle", kMethodPrivate)
        .Method<&T::Rebuild>("Rebuild", member)
        .Method<&T::OnPointerClick>("OnPointerClick", member)
        .Method<&T::OnSubmit>("OnSubmit", member)
        .Method<&T::IsDestroyed>("IsDestroyed", member)
        .Method<&T::get_transform_element>("get_transform", member)
        .Method<&T::OnEnable>("OnEnable", callback)
        .Method<&T::Start>("Start", callback)
        .Method<&T::OnDisable>("OnDisable", callback)
        .Done();
}

// --- ToggleGroup ---------------------------------------------------------------------------------

Managed::List<Toggle*>* ToggleGroup::NewToggleList()
{
    // Runs as the initializer of m_Toggles, so every group starts with a list of its own and the
    // loops below need no null check.
    return static_cast<Managed::List<Toggle*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Toggle*>>(), 0));
}

void ToggleGroup::ValidateToggleIsInGroup(Toggle* toggle)
{
    if (toggle != nullptr && ListIndexOf(m_Toggles, toggle) >= 0)
        return;
    // A null toggle formats as empty text, as the composite format does.
    const std::string named = toggle != nullptr ? Managed::StringToUTF8(Managed::ObjectToString(toggle)) : "";
    const std::string message = "Toggle " + named + " is not part of ToggleGroup " +
                                Managed::StringToUTF8(Managed::ObjectToString(this));
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException, message.c_str()));
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle)
{
    // Checked before the loop, so a toggle outside the group raises the exception while the others
    // are still untouched.
    ValidateToggleIsInGroup(toggle);
    // set_isOn raises each toggle's event, so handlers run inside this loop; m_Size is read afresh
    // on every pass.
    for (int32_t i = 0; i < m_Toggles->m_Size; ++i)
    {
        Toggle* other = ListItem(m_Toggles, i);
        if (other != toggle)
            other->set_isOn(false);
    }
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    ListRemove(m_Toggles, toggle);
}

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    // Keeps a toggle in the list at most once. One that left and returns is appended, so its place
    // in the order changes.
    if (ListIndexOf(m_Toggles, toggle) < 0)
        Managed::ListAdd(m_Toggles, &toggle);
}

bool ToggleGroup::AnyTogglesOn()
{
    for (int32_t i = 0; i < m_Toggles->m_Size; ++i)
        if (ListItem(m_Toggles, i)->get_isOn())
            return true;
    return false;
}

Managed::Enumerator ToggleGroup::ActiveToggles()
{
    // The index lives across the yields, so a toggle switched off before the walk reaches it is
    // not yielded.
    for (int32_t i = 0; i < m_Toggles->m_Size; ++i)
    {
        Toggle* toggle = ListItem(m_Toggles, i);
        if (toggle->get_isOn())
            co_yield toggle;
    }
}

void ToggleGroup::SetAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    // Without this, Set would switch the last toggle back on, since it would find none on and the
    // flag false.
    m_AllowSwitchOff = true;
    for (int32_t i = 0; i < m_Toggles->m_Size; ++i)
        ListItem(m_Toggles, i)->set_isOn(false);
    m_AllowSwitchOff = oldAllowSwitchOff;
}

void ToggleGroup::RegisterManagedClass()
{
    using namespace Managed;
    using G = ToggleGroup;
    ClassRecord* stored = ClassOf<SerializeField>();
    // m_Toggles is registered without SerializeField, unlike m_AllowSwitchOff; its contents come
    // from the toggles registering themselves.
    ClassBuilder<G>(kUiAssemblyFileName, kUiNamespace, "ToggleGroup", ClassOf<EventSystems::UIBehaviour>())
        .Field("m_AllowSwitchOff", &G::m_AllowSwitchOff, kFieldPrivate, {stored})
        .Field("m_Toggles", &G::m_Toggles, kFieldPrivate)
        .Method<&G::get_allowSwitchOff>("get_allowSwitchOff")
        .Method<&G::set_allowSwitchOff>("set_allowSwitchOff")
        .Method<&G::ValidateToggleIsInGroup>("ValidateToggleIsInGroup", kMethodPrivate)
        .Method<&G::NotifyToggleOn>("NotifyToggleOn")
        .Method<&G::UnregisterToggle>("UnregisterToggle")
        .Method<&G::RegisterToggle>("RegisterToggle")
        .Method<&G::AnyTogglesOn>("AnyTogglesOn")
        .Method<&G::SetAllTogglesOff>("SetAllTogglesOff")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
