/*
 * Stores layout settings for one UI element and requests a layout rebuild when they change. The
 * setters go through one helper, which writes the field and calls SetDirty only on a real change.
 * SetDirty ignores inactive elements and otherwise hands the element's RectTransform to
 * LayoutRebuilder. Enabling and disabling also call it, and the registration at the end exposes
 * the fields and methods to managed code.
 */
#include "ScriptApi/UiLibrary/UI/LayoutElement.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
// `field` is a reference to a member of `element`, so the helper writes the setting in place. T is
// deduced from both arguments, so the value must have exactly the field's type: an int passed for
// a float field would not compile.
template <typename T> void SetAndDirty(LayoutElement* element, T& field, T value)
{
    // With m_MinWidth at 20, set_minWidth(50) stores 50 and marks the layout; a second
    // set_minWidth(50) does neither. This keeps scripts that assign the same value every frame
    // from forcing rebuilds.
    if (SetPropertyUtility::SetStruct(field, value))
        element->SetDirty();
}
} // namespace

void LayoutElement::set_ignoreLayout(bool value)
{
    SetAndDirty(this, m_IgnoreLayout, value);
}
void LayoutElement::set_minWidth(float value)
{
    SetAndDirty(this, m_MinWidth, value);
}
void LayoutElement::set_minHeight(float value)
{
    SetAndDirty(this, m_MinHeight, value);
}
void LayoutElement::set_preferredWidth(float value)
{
    SetAndDirty(this, m_PreferredWidth, value);
}
void LayoutElement::set_preferredHeight(float value)
{
    SetAndDirty(this, m_PreferredHeight, value);
}
void LayoutElement::set_flexibleWidth(float value)
{
    SetAndDirty(this, m_FlexibleWidth, value);
}
void LayoutElement::set_flexibleHeight(float value)
{
    SetAndDirty(this, m_FlexibleHeight, value);
}

void LayoutElement::OnEnable()
{
    // The base class goes first, so the rebuild request is made once its own enabling work is
    // done.
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutElement::OnDisable()
{
    // Mirrors OnEnable by marking before the base class shuts down. The active test in SetDirty
    // still applies here, so the request goes out only if the element counts as active at this
    // moment.
    SetDirty();
    UIBehaviour::OnDisable();
}

void LayoutElement::SetDirty()
{
    // Values set on an inactive element are stored without a rebuild request; the SetDirty call in
    // OnEnable picks them up later.
    if (!EventSystems::UIBehaviour::CallIsActive(this))
        return;
    Ref<Transform> transform = get_transform();
    // The type test goes through the managed class record; the static_cast merely gives its result
    // the C++ pointer type.
    auto* rect = static_cast<RectTransform*>(
        Managed::ObjectIsInstance(transform.Get(), Managed::ClassOf<RectTransform>()));
    LayoutRebuilder::MarkLayoutForRebuild(rect);
}

void LayoutElement::RegisterManagedClass()
{
    using namespace Managed;
    using E = LayoutElement;
    // Attached to all seven fields, since they are private and would otherwise not be serialized.
    ClassRecord* stored = ClassOf<SerializeField>();
    // Lifecycle callbacks are registered as protected and virtual, the property accessors and
    // layout calls as public and virtual.
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    const uint16_t member = kMethodPublic | kMethodVirtual;
    // The strings are the names managed code sees, so renaming a C++ member does not rename its
    // managed counterpart. A new setting needs its field, getter and setter entries here.
    ClassBuilder<E>(kUiAssemblyFileName, kUiNamespace, "LayoutElement", ClassOf<EventSystems::UIBehaviour>())
        .Interface(ClassOf<ILayoutElement>())
        .Interface(ClassOf<ILayoutIgnorer>())
        .Field("m_IgnoreLayout", &E::m_IgnoreLayout, kFieldPrivate, {stored})
        .Field("m_MinWidth", &E::m_MinWidth, kFieldPrivate, {stored})
        .Field("m_MinHeight", &E::m_MinHeight, kFieldPrivate, {stored})
        .Field("m_PreferredWidth", &E::m_PreferredWidth, kFieldPrivate, {stored})
        .Field("m_PreferredHeight", &E::m_PreferredHeight, kFieldPrivate, {stored})
        .Field("m_FlexibleWidth", &E::m_FlexibleWidth, kFieldPrivate, {stored})
        .Field("m_FlexibleHeight", &E::m_FlexibleHeight, kFieldPrivate, {stored})
        .Method<&E::OnEnable>("OnEnable", callback)
        .Method<&E::OnDisable>("OnDisable", callback)
        .Method<&E::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", callback)
        .Method<&E::OnTransformParentChanged>("OnTransformParentChanged", callback)
        .Method<&E::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", callback)
        .Method<&E::get_ignoreLayout>("get_ignoreLayout", member)
        .Method<&E::set_ignoreLayout>("set_ignoreLayout", member)
        .Method<&E::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", member)
        .Method<&E::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", member)
        .Method<&E::get_minWidth>("get_minWidth", member)
        .Method<&E::set_minWidth>("set_minWidth", member)
        .Method<&E::get_minHeight>("get_minHeight", member)
        .Method<&E::set_minHeight>("set_minHeight", member)
        .Method<&E::get_preferredWidth>("get_preferredWidth", member)
        .Method<&E::set_preferredWidth>("set_preferredWidth", member)
        .Method<&E::get_preferredHeight>("get_preferredHeight", member)
        .Method<&E::set_preferredHeight>("set_preferredHeight", member)
        .Method<&E::get_flexibleWidth>("get_flexibleWidth", member)
        .Method<&E::set_flexibleWidth>("set_flexibleWidth", member)
        .Method<&E::get_flexibleHeight>("get_flexibleHeight", member)
        .Method<&E::set_flexibleHeight>("set_flexibleHeight", member)
        .Method<&E::get_layoutPriority>("get_layoutPriority", member)
        .Method<&E::SetDirty>("SetDirty", EventSystems::kMethodProtected)
        .Done();
    // The eight getters are registered a second time as direct getters, in addition to their
    // method entries above. Setters have no such entry, so their calls still reach SetAndDirty.
    RegisterDirectGetter<&E::get_ignoreLayout>();
    RegisterDirectGetter<&E::get_minWidth>();
    RegisterDirectGetter<&E::get_minHeight>();
    RegisterDirectGetter<&E::get_preferredWidth>();
    RegisterDirectGetter<&E::get_preferredHeight>();
    RegisterDirectGetter<&E::get_flexibleWidth>();
    RegisterDirectGetter<&E::get_flexibleHeight>();
    RegisterDirectGetter<&E::get_layoutPriority>();
}
} // namespace UI
} // namespace OrvexEngine
