#include "ScriptApi/UiLibrary/UI/LayoutGroup.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
constexpr DrivenTransformProperties kDrivenByGroup = static_cast<DrivenTransformProperties>(
    static_cast<int32_t>(DrivenTransformProperties::Anchors) |
    static_cast<int32_t>(DrivenTransformProperties::AnchoredPosition) |
    static_cast<int32_t>(DrivenTransformProperties::SizeDelta));

Ref<RectTransform> ChildRectOf(Ref<Transform> transform)
{
    return static_cast<RectTransform*>(
        Managed::ObjectIsInstance(transform.Get(), Managed::ClassOf<RectTransform>()));
}

void SetAxis(Vector2& v, int32_t axis, float value)
{
    (axis == 0 ? v.x : v.y) = value;
}
} // namespace

Managed::List<RectTransform*>* LayoutGroup::NewChildList()
{
    return static_cast<Managed::List<RectTransform*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<RectTransform*>>(), 0));
}

void LayoutGroup::set_padding(RectOffset* value)
{
    if (SetPropertyUtility::SetClass(m_Padding, value))
        SetDirty();
}

void LayoutGroup::set_childAlignment(TextAnchor value)
{
    SetProperty(m_ChildAlignment, value);
}

Ref<RectTransform> LayoutGroup::get_rectTransform()
{
    if (!m_Rect)
        m_Rect = ChildRectOf(get_transform());
    return m_Rect;
}

RectTransform* LayoutGroup::ChildAt(int32_t index) const
{
    return static_cast<RectTransform*>(Managed::ListReferenceAt(m_RectChildren, index));
}

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    Managed::ListClear(m_RectChildren);
    Ref<RectTransform> rect = get_rectTransform();
    const int32_t childCount = rect->get_childCount();
    for (int32_t i = 0; i < childCount; ++i)
    {
        Ref<RectTransform> child = ChildRectOf(rect->GetChild(i));
        if (child.Get() == nullptr)
            continue;
        if (!child->get_gameObject()->get_activeInHierarchy())
            continue;
        Ref<Component> ignorer = child->GetComponent(Binding::TypeOf<ILayoutIgnorer>());
        if (ignorer.Get() == nullptr ||
            !ILayoutIgnorer::get_ignoreLayout(reinterpret_cast<ILayoutIgnorer*>(ignorer.Get())))
        {
            RectTransform* added = child.Get();
            Managed::ListAdd(m_RectChildren, &added);
        }
    }
    m_Tracker.Clear();
}

float LayoutGroup::PaddingSum(int32_t axis) const
{
    return static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
}

float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float requiredSpace = requiredSpaceWithoutPadding + PaddingSum(axis);
    const Vector2 size = get_rectTransform()->get_rect().get_size();
    const float surplusSpace = (axis == 0 ? size.x : size.y) - requiredSpace;
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    const float alignmentOnAxis = axis == 0 ? static_cast<float>(alignment % 3) * 0.5f
                                            : static_cast<float>(alignment / 3) * 0.5f;
    const float leading = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    return leading + surplusSpace * alignmentOnAxis;
}

void LayoutGroup::SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos, float size)
{
    if (!rect)
        return;
    m_Tracker.Add(this, rect, kDrivenByGroup);
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                        size);
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    SetAxis(m_TotalMinSize, axis, totalMin);
    SetAxis(m_TotalPreferredSize, axis, totalPreferred);
    SetAxis(m_TotalFlexibleSize, axis, totalFlexible);
}

bool LayoutGroup::get_isRootLayoutGroup()
{
    Ref<Transform> parent = get_transform()->get_parent();
    if (parent.Get() == nullptr)
        return true;
    return parent->GetComponent(Binding::TypeOf<ILayoutGroup>()).Get() == nullptr;
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    // A group inside another is resized by that group's own pass: only a root asks for one.
    if (get_isRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::SetDirty()
{
    if (!EventSystems::UIBehaviour::CallIsActive(this))
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void LayoutGroup::RegisterManagedClass()
{
    using namespace Managed;
    using G = LayoutGroup;
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t runTime = kFieldPrivate | kFieldNotSerialized;
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t abstractMember = kMethodPublic | kMethodVirtual | kMethodAbstract;
    ClassBuilder<G>(kUiAssemblyFileName, kUiNamespace, "LayoutGroup", ClassOf<EventSystems::UIBehaviour>(),
                    kTypeAttrPublic | kTypeAttrAbstract)
        .Interface(ClassOf<ILayoutElement>())
        .Interface(ClassOf<ILayoutController>())
        .Interface(ClassOf<ILayoutGroup>())
        .Field("m_Padding", &G::m_Padding, kFieldFamily, {stored})
        .Field("m_ChildAlignment", &G::m_ChildAlignment, kFieldFamily, {stored})
        .Field("m_Rect", &G::m_Rect, runTime)
        .Field("m_TotalMinSize", &G::m_TotalMinSize, runTime)
        .Field("m_TotalPreferredSize", &G::m_TotalPreferredSize, runTime)
        .Field("m_TotalFlexibleSize", &G::m_TotalFlexibleSize, runTime)
        .Field("m_RectChildren", &G::m_RectChildren, runTime)
        .Method<&G::get_padding>("get_padding")
        .Method<&G::set_padding>("set_padding")
        .Method<&G::get_childAlignment>("get_childAlignment")
        .Method<&G::set_childAlignment>("set_childAlignment")
        .Method<&G::get_rectTransform>("get_rectTransform", EventSystems::kMethodProtected)
        .Method<&G::get_rectChildren>("get_rectChildren", EventSystems::kMethodProtected)
        .Method<&G::OnEnable>("OnEnable", callback)
        .Method<&G::OnDisable>("OnDisable", callback)
        .Method<&G::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", callback)
        .Method<&G::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", callback)
        .Method<&G::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", member)
        .MethodDeclaration("CalculateLayoutInputVertical", abstractMember, false, {}, TypeOf<void>())
        .Method<&G::get_minWidth>("get_minWidth", member)
        .Method<&G::get_preferredWidth>("get_preferredWidth", member)
        .Method<&G::get_flexibleWidth>("get_flexibleWidth", member)
        .Method<&G::get_minHeight>("get_minHeight", member)
        .Method<&G::get_preferredHeight>("get_preferredHeight", member)
        .Method<&G::get_flexibleHeight>("get_flexibleHeight", member)
        .Method<&G::get_layoutPriority>("get_layoutPriority", member)
        .MethodDeclaration("SetLayoutHorizontal", abstractMember, false, {}, TypeOf<void>())
        .MethodDeclaration("SetLayoutVertical", abstractMember, false, {}, TypeOf<void>())
        .Method<&G::OnTransformChildrenChanged>("OnTransformChildrenChanged", callback)
        .Method<&G::GetTotalMinSize>("GetTotalMinSize", EventSystems::kMethodProtected)
        .Method<&G::GetTotalPreferredSize>("GetTotalPreferredSize", EventSystems::kMethodProtected)
        .Method<&G::GetTotalFlexibleSize>("GetTotalFlexibleSize", EventSystems::kMethodProtected)
        .Method<&G::GetStartOffset>("GetStartOffset", EventSystems::kMethodProtected)
        .Method<&G::SetLayoutInputForAxis>("SetLayoutInputForAxis", EventSystems::kMethodProtected)
        .Method<&G::SetChildAlongAxis>("SetChildAlongAxis", EventSystems::kMethodProtected)
        .Method<&G::get_isRootLayoutGroup>("get_isRootLayoutGroup", kMethodPrivate)
        .Method<&G::SetDirty>("SetDirty", EventSystems::kMethodProtected)
        .Done();
    RegisterDirectGetter<&G::get_minWidth>();
    RegisterDirectGetter<&G::get_preferredWidth>();
    RegisterDirectGetter<&G::get_flexibleWidth>();
    RegisterDirectGetter<&G::get_minHeight>();
    RegisterDirectGetter<&G::get_preferredHeight>();
    RegisterDirectGetter<&G::get_flexibleHeight>();
    RegisterDirectGetter<&G::get_layoutPriority>();
}
} // namespace UI
} // namespace OrvexEngine
