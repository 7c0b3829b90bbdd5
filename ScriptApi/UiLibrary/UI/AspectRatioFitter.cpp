/*
 * Applies the ratio straight to the component's own rect. Enabling and effective property changes
 * arrive through SetDirty and size changes through OnRectTransformDimensionsChange; both end in
 * UpdateRect, which drops the old driven-property claims, claims those of the current mode and
 * then writes them. The two parent modes also use GetParentSize and GetSizeDeltaToProduceSize,
 * which rely on the rect having been found and, for the size delta, on the anchors having been set
 * first.
 */
#include "ScriptApi/UiLibrary/UI/AspectRatioFitter.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
// Both parent modes write the anchors, the anchored position and the size delta, so they claim all
// three. A new write in that branch needs its flag added here.
constexpr int32_t kFitOrEnvelopeDriven = static_cast<int32_t>(DrivenTransformProperties::Anchors) |
                                         static_cast<int32_t>(DrivenTransformProperties::AnchoredPosition) |
                                         static_cast<int32_t>(DrivenTransformProperties::SizeDelta);
} // namespace

void RegisterManagedClass(AspectRatioFitter::AspectMode*)
{
    Managed::ClassBuilder<AspectRatioFitter::AspectMode>(kUiAssemblyFileName, kUiNamespace,
                                                         "AspectRatioFitter/AspectMode", nullptr,
                                                         Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    // Only a reported change reaches SetDirty, so assigning the current value again causes no
    // layout work.
    if (SetPropertyUtility::SetStruct(m_AspectMode, value))
        SetDirty();
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetPropertyUtility::SetStruct(m_AspectRatio, value))
        SetDirty();
}

Ref<RectTransform> AspectRatioFitter::get_rectTransform()
{
    if (m_Rect.Get() == nullptr)
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void AspectRatioFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void AspectRatioFitter::OnDisable()
{
    // The claims go first, so that the rebuild requested next does not find the rect still driven
    // by this fitter.
    m_Tracker.Clear();
    // Whether active or not: a parent group lays the rect out again without the fitter.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void AspectRatioFitter::SetDirty()
{
    if (!EventSystems::UIBehaviour::CallIsActive(this))
        return;
    UpdateRect();
}

void AspectRatioFitter::UpdateRect()
{
    // Tested here as well as in SetDirty, because OnRectTransformDimensionsChange calls this
    // method directly.
    if (!EventSystems::UIBehaviour::CallIsActive(this))
        return;
    // Starting from no claims keeps those of a previous mode from lingering. In mode None nothing
    // is claimed afterwards, and the rect keeps the size it last had.
    m_Tracker.Clear();
    Ref<RectTransform> rect = get_rectTransform();
    if (!rect)
        return;
    switch (m_AspectMode)
    {
    // A height of 200 with a ratio of 1.5 gives a width of 300. The height is only read and stays
    // unclaimed, so it remains free to edit.
    case AspectMode::HeightControlsWidth:
        m_Tracker.Add(this, rect, DrivenTransformProperties::SizeDeltaX);
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rect->get_rect().get_height() * m_AspectRatio);
        break;
    // The inverse case: a width of 300 with a ratio of 1.5 gives a height of 200.
    case AspectMode::WidthControlsHeight:
        m_Tracker.Add(this, rect, DrivenTransformProperties::SizeDeltaY);
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect->get_rect().get_width() / m_AspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
    {
        m_Tracker.Add(this, rect, static_cast<DrivenTransformProperties>(kFitOrEnvelopeDriven));
        // Stretched over the parent and centred on it; one side then fills the parent.
        rect->set_anchorMin(Vector2::get_zero());
        rect->set_anchorMax(Vector2::get_one());
        rect->set_anchoredPosition(Vector2::get_zero());
        // With the anchors at 0 and 1, a zero delta makes a side equal to the parent's. Just one
        // component is replaced below; the other keeps its side filling the parent.
        Vector2 sizeDelta = Vector2::get_zero();
        const Vector2 parentSize = GetParentSize();
        // For a parent of 800 by 600 and a ratio of 1, 600 < 800, so the parent is wider than the
        // ratio asks. Fitting then sets x to 600 - 800 = -200, a 600 by 600 rect; enveloping sets
        // y to 800 - 600 = 200, an 800 by 800 rect.
        const bool parentWider = parentSize.y * m_AspectRatio < parentSize.x;
        // The inequality acts as an exclusive or: the two modes pick opposite sides for the same
        // parent.
        if (parentWider != (m_AspectMode == AspectMode::FitInParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    case AspectMode::None:
    default:
        break;
    }
}

// A side equals the parent's side times the anchor span plus the size delta; this solves for the
// delta. Axis 0 is x and 1 is y. With a parent side of 800, anchors at 0.25 and 0.75 and a wanted
// size of 600, the result is 600 - 400 = 200.
float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
{
    Ref<RectTransform> rect = get_rectTransform();
    return size - GetParentSize().get_Item(axis) *
                      (rect->get_anchorMax().get_Item(axis) - rect->get_anchorMin().get_Item(axis));
}

Vector2 AspectRatioFitter::GetParentSize()
{
    Ref<RectTransform> rect = get_rectTransform();
    Ref<Transform> parentTransform = rect->get_parent();
    // The cast yields null when the parent is missing or is a plain Transform. The zero size then
    // returned makes both deltas zero for a nonzero ratio.
    auto* parent = static_cast<RectTransform*>(
        Managed::ObjectIsInstance(parentTransform.Get(), Managed::ClassOf<RectTransform>()));
    if (!Ref<RectTransform>(parent))
        return Vector2::get_zero();
    return parent->get_rect().get_size();
}

void AspectRatioFitter::RegisterManagedClass()
{
    using namespace Managed;
    using A = AspectRatioFitter;
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    const uint16_t member = kMethodPublic | kMethodVirtual;
    // The cached rect and the tracker are rebuilt while running, so they are kept out of the saved
    // data; the mode and the ratio are saved.
    const uint16_t runTime = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<A>(kUiAssemblyFileName, kUiNamespace, "AspectRatioFitter", ClassOf<EventSystems::UIBehaviour>())
        .Interface(ClassOf<ILayoutController>())
        .Interface(ClassOf<ILayoutSelfController>())
        .Field("m_AspectMode", &A::m_AspectMode, kFieldPrivate, {stored})
        .Field("m_AspectRatio", &A::m_AspectRatio, kFieldPrivate, {stored})
        .Field("m_Rect", &A::m_Rect, runTime)
        .Field("m_Tracker", &A::m_Tracker, runTime)
        .Method<&A::get_aspectMode>("get_aspectMode")
        .Method<&A::set_aspectMode>("set_aspectMode")
        .Method<&A::get_aspectRatio>("get_aspectRatio")
        .Method<&A::set_aspectRatio>("set_aspectRatio")
        .Method<&A::get_rectTransform>("get_rectTransform", kMethodPrivate)
        .Method<&A::OnEnable>("OnEnable", callback)
        .Method<&A::OnDisable>("OnDisable", callback)
        .Method<&A::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", callback)
        .Method<&A::UpdateRect>("UpdateRect", kMethodPrivate)
        .Method<&A::GetSizeDeltaToProduceSize>("GetSizeDeltaToProduceSize", kMethodPrivate)
        .Method<&A::GetParentSize>("GetParentSize", kMethodPrivate)
        .Method<&A::SetLayoutHorizontal>("SetLayoutHorizontal", member)
        .Method<&A::SetLayoutVertical>("SetLayoutVertical", member)
        .Method<&A::SetDirty>("SetDirty", EventSystems::kMethodProtected)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
