#include "ScriptApi/UiLibrary/UI/ContentSizeFitter.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/LayoutUtility.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
void RegisterManagedClass(ContentSizeFitter::FitMode*)
{
    Managed::ClassBuilder<ContentSizeFitter::FitMode>(kUiAssemblyFileName, kUiNamespace, "ContentSizeFitter/FitMode",
                                                      nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_HorizontalFit, value))
        SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_VerticalFit, value))
        SetDirty();
}

Ref<RectTransform> ContentSizeFitter::get_rectTransform()
{
    if (m_Rect.Get() == nullptr)
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void ContentSizeFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void ContentSizeFitter::OnDisable()
{
    m_Tracker.Clear();
    // Whether active or not: a parent group lays the rect out again without the fitter.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void ContentSizeFitter::SetLayoutHorizontal()
{
    m_Tracker.Clear();
    HandleSelfFittingAlongAxis(0);
}

void ContentSizeFitter::SetDirty()
{
    if (!EventSystems::UIBehaviour::CallIsActive(this))
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fitting == FitMode::Unconstrained)
        return;
    Ref<RectTransform> rect = get_rectTransform();
    m_Tracker.Add(this, rect,
                  axis == 0 ? DrivenTransformProperties::SizeDeltaX : DrivenTransformProperties::SizeDeltaY);
    if (!rect)
        return;
    const float size = fitting == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                   : LayoutUtility::GetPreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::RegisterManagedClass()
{
    using namespace Managed;
    using C = ContentSizeFitter;
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t runTime = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kUiAssemblyFileName, kUiNamespace, "ContentSizeFitter", ClassOf<EventSystems::UIBehaviour>())
        .Interface(ClassOf<ILayoutController>())
        .Interface(ClassOf<ILayoutSelfController>())
        .Field("m_HorizontalFit", &C::m_HorizontalFit, kFieldFamily, {stored})
        .Field("m_VerticalFit", &C::m_VerticalFit, kFieldFamily, {stored})
        .Field("m_Rect", &C::m_Rect, runTime)
        .Field("m_Tracker", &C::m_Tracker, runTime)
        .Method<&C::get_horizontalFit>("get_horizontalFit")
        .Method<&C::set_horizontalFit>("set_horizontalFit")
        .Method<&C::get_verticalFit>("get_verticalFit")
        .Method<&C::set_verticalFit>("set_verticalFit")
        .Method<&C::get_rectTransform>("get_rectTransform", kMethodPrivate)
        .Method<&C::OnEnable>("OnEnable", callback)
        .Method<&C::OnDisable>("OnDisable", callback)
        .Method<&C::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", callback)
        .Method<&C::HandleSelfFittingAlongAxis>("HandleSelfFittingAlongAxis", kMethodPrivate)
        .Method<&C::SetLayoutHorizontal>("SetLayoutHorizontal", member)
        .Method<&C::SetLayoutVertical>("SetLayoutVertical", member)
        .Method<&C::SetDirty>("SetDirty", EventSystems::kMethodProtected)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
