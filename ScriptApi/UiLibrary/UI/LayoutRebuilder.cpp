#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace UI
{
namespace
{
Ref<RectTransform> AsRect(Ref<Transform> transform)
{
    return static_cast<RectTransform*>(
        Managed::ObjectIsInstance(transform.Get(), Managed::ClassOf<RectTransform>()));
}

Component* ComponentAt(ComponentListPool::ListType* list, int32_t i)
{
    return static_cast<Component*>(Managed::ListReferenceAt(list, i));
}

// The rect's components implementing `klass`, disabled behaviours stripped; the caller releases.
ComponentListPool::ListType* EnabledComponents(Ref<RectTransform> rect, Managed::ClassRecord* klass)
{
    ComponentListPool::ListType* components = ComponentListPool::Get();
    rect->GetComponents(Binding::TypeOfClass(klass), components);
    LayoutRebuilder::StripDisabledBehavioursFromList(components);
    return components;
}

bool HasEnabled(Ref<RectTransform> rect, Managed::ClassRecord* klass)
{
    if (!rect)
        return false;
    ComponentListPool::ListType* components = EnabledComponents(rect, klass);
    const bool any = components->m_Size > 0;
    ComponentListPool::Release(components);
    return any;
}

void CalculateHorizontal(Component* c)
{
    ILayoutElement::CalculateLayoutInputHorizontal(reinterpret_cast<ILayoutElement*>(c));
}
void CalculateVertical(Component* c)
{
    ILayoutElement::CalculateLayoutInputVertical(reinterpret_cast<ILayoutElement*>(c));
}
void ControlHorizontal(Component* c)
{
    ILayoutController::SetLayoutHorizontal(reinterpret_cast<ILayoutController*>(c));
}
void ControlVertical(Component* c)
{
    ILayoutController::SetLayoutVertical(reinterpret_cast<ILayoutController*>(c));
}
} // namespace

LayoutRebuilder LayoutRebuilder::Make(Ref<RectTransform> controller)
{
    LayoutRebuilder made;
    made.m_ToRebuild = controller;
    made.m_CachedHasFromTrasnform = controller.Get() != nullptr ? controller->GetHashCode() : 0;
    return made;
}

bool LayoutRebuilder::EqualsObject(Managed::ObjectHeader* other) const
{
    const LayoutRebuilder* o = ValueTypes::UnboxIf<LayoutRebuilder>(other);
    return o != nullptr && Equals(*o);
}

Managed::StringObject* LayoutRebuilder::ToString() const
{
    std::string text = "(Layout Rebuilder for) ";
    if (m_ToRebuild.Get() != nullptr)
        if (Managed::StringObject* form = Managed::ObjectToString(m_ToRebuild.Get()))
            text += Managed::StringToUTF8(form);
    return Managed::StringNew(text.c_str());
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing) const
{
    if (executing != CanvasUpdate::Layout)
        return;
    PerformLayoutCalculation(m_ToRebuild, &CalculateHorizontal);
    PerformLayoutControl(m_ToRebuild, &ControlHorizontal);
    PerformLayoutCalculation(m_ToRebuild, &CalculateVertical);
    PerformLayoutControl(m_ToRebuild, &ControlVertical);
}

void LayoutRebuilder::MarkLayoutForRebuild(Ref<RectTransform> rect)
{
    if (!rect)
        return;
    Ref<RectTransform> layoutRoot = rect;
    for (;;)
    {
        Ref<RectTransform> parent = AsRect(layoutRoot->get_parent());
        if (!ValidLayoutGroup(parent))
            break;
        layoutRoot = parent;
    }
    if (layoutRoot.Get() == rect.Get() && !ValidController(layoutRoot))
        return;
    MarkLayoutRootForRebuild(layoutRoot);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(Ref<RectTransform> controller)
{
    if (controller.Get() == nullptr)
        return;
    LayoutRebuilder request = Make(controller);
    auto* boxed =
        reinterpret_cast<ICanvasElement*>(Managed::Box(Managed::ClassOf<LayoutRebuilder>(), &request));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(boxed);
}

bool LayoutRebuilder::ValidLayoutGroup(Ref<RectTransform> parent)
{
    return HasEnabled(parent, Managed::ClassOf<ILayoutGroup>());
}

bool LayoutRebuilder::ValidController(Ref<RectTransform> layoutRoot)
{
    return HasEnabled(layoutRoot, Managed::ClassOf<ILayoutController>());
}

void LayoutRebuilder::StripDisabledBehavioursFromList(ComponentListPool::ListType* components)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < components->m_Size; ++i)
    {
        Component* component = ComponentAt(components, i);
        if (IsInstanceOfClass(component, Managed::ClassOf<Behaviour>()))
        {
            auto* behaviour = static_cast<Behaviour*>(component);
            if (!behaviour->get_enabled() || !behaviour->get_isActiveAndEnabled())
                continue;
        }
        Managed::ListReferenceAt(components, kept++) = component;
    }
    // The dropped slots are cleared so that the list keeps nothing alive.
    for (int32_t i = kept; i < components->m_Size; ++i)
        Managed::ListReferenceAt(components, i) = nullptr;
    if (kept != components->m_Size)
    {
        components->m_Size = kept;
        ++components->m_Version;
    }
}

void LayoutRebuilder::PerformLayoutCalculation(Ref<RectTransform> rect, Action action)
{
    if (!rect)
        return;
    ComponentListPool::ListType* components = EnabledComponents(rect, Managed::ClassOf<ILayoutElement>());
    if (components->m_Size > 0)
    {
        const int32_t childCount = rect->get_childCount();
        for (int32_t i = 0; i < childCount; ++i)
            PerformLayoutCalculation(AsRect(rect->GetChild(i)), action);
        for (int32_t i = 0; i < components->m_Size; ++i)
            action(ComponentAt(components, i));
    }
    ComponentListPool::Release(components);
}

void LayoutRebuilder::PerformLayoutControl(Ref<RectTransform> rect, Action action)
{
    if (!rect)
        return;
    ComponentListPool::ListType* components = EnabledComponents(rect, Managed::ClassOf<ILayoutController>());
    if (components->m_Size > 0)
    {
        Managed::ClassRecord* self = Managed::ClassOf<ILayoutSelfController>();
        for (int32_t i = 0; i < components->m_Size; ++i)
            if (Managed::ObjectIsInstance(ComponentAt(components, i), self) != nullptr)
                action(ComponentAt(components, i));
        for (int32_t i = 0; i < components->m_Size; ++i)
            if (Managed::ObjectIsInstance(ComponentAt(components, i), self) == nullptr)
                action(ComponentAt(components, i));
        const int32_t childCount = rect->get_childCount();
        for (int32_t i = 0; i < childCount; ++i)
            PerformLayoutControl(AsRect(rect->GetChild(i)), action);
    }
    ComponentListPool::Release(components);
}

void LayoutRebuilder::ReapplyDrivenProperties(RectTransform* driven)
{
    MarkLayoutForRebuild(driven);
}

void LayoutRebuilder::RegisterManagedClass()
{
    using namespace Managed;
    using L = LayoutRebuilder;
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    ClassRecord* record =
        ClassBuilder<L>(kUiAssemblyFileName, kUiNamespace, "LayoutRebuilder", nullptr,
                        kTypeAttrPublic | kTypeAttrSealed)
            .Interface(ClassOf<ICanvasElement>())
            .Field("m_ToRebuild", &L::m_ToRebuild, kFieldPrivate)
            .Field("m_CachedHasFromTrasnform", &L::m_CachedHasFromTrasnform, kFieldPrivate)
            .Method<&L::Equals>("Equals")
            .Method<&L::EqualsObject>("Equals", overriding)
            .Method<&L::GetHashCode>("GetHashCode", overriding)
            .Method<&L::ToString>("ToString", overriding)
            .Method<&L::Rebuild>("Rebuild", overriding)
            .Method<&L::get_transform>("get_transform", overriding)
            .Method<&L::IsDestroyed>("IsDestroyed", overriding)
            .Method<&L::MarkLayoutForRebuild>("MarkLayoutForRebuild")
            .Method<&L::MarkLayoutRootForRebuild>("MarkLayoutRootForRebuild", kMethodPrivate)
            .Method<&L::ValidLayoutGroup>("ValidLayoutGroup", kMethodPrivate)
            .Method<&L::ValidController>("ValidController", kMethodPrivate)
            .Method<&L::ReapplyDrivenProperties>("ReapplyDrivenProperties", kMethodPrivate)
            .Done();
    // The engine asks for driven values again through this event; a pass recomputes them.
    RectTransform::add_reapplyDrivenProperties(OrvexEngine::ReapplyDrivenProperties::New(
        nullptr, DeclaredMethod(record, "ReapplyDrivenProperties")));
}
} // namespace UI
} // namespace OrvexEngine
