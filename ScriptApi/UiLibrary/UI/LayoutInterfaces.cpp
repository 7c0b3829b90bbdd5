#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
constexpr uint32_t kInterfaceFlags =
    Managed::kTypeAttrPublic | Managed::kTypeAttrInterface | Managed::kTypeAttrAbstract;
constexpr uint16_t kAbstractMethod =
    Managed::kMethodPublic | Managed::kMethodVirtual | Managed::kMethodAbstract;

enum ElementMember
{
    kCalculateHorizontal,
    kCalculateVertical,
    kMinWidth,
    kPreferredWidth,
    kFlexibleWidth,
    kMinHeight,
    kPreferredHeight,
    kFlexibleHeight,
    kLayoutPriority,
    kElementMemberCount,
};
const char* const kElementMemberNames[kElementMemberCount] = {"CalculateLayoutInputHorizontal",
                                                              "CalculateLayoutInputVertical",
                                                              "get_minWidth",
                                                              "get_preferredWidth",
                                                              "get_flexibleWidth",
                                                              "get_minHeight",
                                                              "get_preferredHeight",
                                                              "get_flexibleHeight",
                                                              "get_layoutPriority"};
const Managed::MethodRecord* s_ElementMembers[kElementMemberCount] = {};
const Managed::MethodRecord* s_SetLayoutHorizontal = nullptr;
const Managed::MethodRecord* s_SetLayoutVertical = nullptr;
const Managed::MethodRecord* s_IgnoreLayout = nullptr;

Managed::ObjectHeader* CallElement(ILayoutElement* element, ElementMember member)
{
    Managed::ClassOf<ILayoutElement>();
    return CallOverrideOrRaise(element, s_ElementMembers[member], nullptr);
}

float ElementFloat(ILayoutElement* element, ElementMember member)
{
    Managed::ClassOf<ILayoutElement>();
    const DirectCall direct = FindDirectOverride(element, s_ElementMembers[member]);
    if (direct.m_Result == DirectResult::Float)
        return reinterpret_cast<float (*)(Managed::ObjectHeader*)>(direct.m_Function)(element);
    Managed::ObjectHeader* boxed = CallElement(element, member);
    return boxed != nullptr ? Managed::UnboxAs<float>(boxed) : 0.0f;
}
} // namespace

void ILayoutElement::CalculateLayoutInputHorizontal(ILayoutElement* element)
{
    CallElement(element, kCalculateHorizontal);
}
void ILayoutElement::CalculateLayoutInputVertical(ILayoutElement* element)
{
    CallElement(element, kCalculateVertical);
}
float ILayoutElement::get_minWidth(ILayoutElement* element)
{
    return ElementFloat(element, kMinWidth);
}
float ILayoutElement::get_preferredWidth(ILayoutElement* element)
{
    return ElementFloat(element, kPreferredWidth);
}
float ILayoutElement::get_flexibleWidth(ILayoutElement* element)
{
    return ElementFloat(element, kFlexibleWidth);
}
float ILayoutElement::get_minHeight(ILayoutElement* element)
{
    return ElementFloat(element, kMinHeight);
}
float ILayoutElement::get_preferredHeight(ILayoutElement* element)
{
    return ElementFloat(element, kPreferredHeight);
}
float ILayoutElement::get_flexibleHeight(ILayoutElement* element)
{
    return ElementFloat(element, kFlexibleHeight);
}
int32_t ILayoutElement::get_layoutPriority(ILayoutElement* element)
{
    Managed::ClassOf<ILayoutElement>();
    const DirectCall direct = FindDirectOverride(element, s_ElementMembers[kLayoutPriority]);
    if (direct.m_Result == DirectResult::Int32)
        return reinterpret_cast<int32_t (*)(Managed::ObjectHeader*)>(direct.m_Function)(element);
    Managed::ObjectHeader* boxed = CallElement(element, kLayoutPriority);
    return boxed != nullptr ? Managed::UnboxAs<int32_t>(boxed) : 0;
}

void ILayoutElement::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ILayoutElement> builder(kUiAssemblyFileName, kUiNamespace, "ILayoutElement", nullptr,
                                         kInterfaceFlags);
    builder
        .MethodDeclaration(kElementMemberNames[kCalculateHorizontal], kAbstractMethod, false, {},
                           TypeOf<void>())
        .MethodDeclaration(kElementMemberNames[kCalculateVertical], kAbstractMethod, false, {},
                           TypeOf<void>());
    for (int member = kMinWidth; member <= kFlexibleHeight; ++member)
        builder.MethodDeclaration(kElementMemberNames[member], kAbstractMethod, false, {}, TypeOf<float>());
    builder.MethodDeclaration(kElementMemberNames[kLayoutPriority], kAbstractMethod, false, {},
                              TypeOf<int32_t>());
    ClassRecord* record = builder.Done();
    for (int member = 0; member < kElementMemberCount; ++member)
        s_ElementMembers[member] = DeclaredMethod(record, kElementMemberNames[member]);
}

void ILayoutController::SetLayoutHorizontal(ILayoutController* controller)
{
    Managed::ClassOf<ILayoutController>();
    CallOverrideOrRaise(controller, s_SetLayoutHorizontal, nullptr);
}

void ILayoutController::SetLayoutVertical(ILayoutController* controller)
{
    Managed::ClassOf<ILayoutController>();
    CallOverrideOrRaise(controller, s_SetLayoutVertical, nullptr);
}

void ILayoutController::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ILayoutController> builder(kUiAssemblyFileName, kUiNamespace, "ILayoutController", nullptr,
                                            kInterfaceFlags);
    builder.MethodDeclaration("SetLayoutHorizontal", kAbstractMethod, false, {}, TypeOf<void>())
        .MethodDeclaration("SetLayoutVertical", kAbstractMethod, false, {}, TypeOf<void>());
    ClassRecord* record = builder.Done();
    s_SetLayoutHorizontal = DeclaredMethod(record, "SetLayoutHorizontal");
    s_SetLayoutVertical = DeclaredMethod(record, "SetLayoutVertical");
}

void ILayoutGroup::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ILayoutGroup>(kUiAssemblyFileName, kUiNamespace, "ILayoutGroup", nullptr, kInterfaceFlags)
        .Interface(ClassOf<ILayoutController>())
        .Done();
}

void ILayoutSelfController::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ILayoutSelfController>(kUiAssemblyFileName, kUiNamespace, "ILayoutSelfController", nullptr,
                                        kInterfaceFlags)
        .Interface(ClassOf<ILayoutController>())
        .Done();
}

bool ILayoutIgnorer::get_ignoreLayout(ILayoutIgnorer* ignorer)
{
    Managed::ClassOf<ILayoutIgnorer>();
    const DirectCall direct = FindDirectOverride(ignorer, s_IgnoreLayout);
    if (direct.m_Result == DirectResult::Bool)
        return reinterpret_cast<bool (*)(Managed::ObjectHeader*)>(direct.m_Function)(ignorer);
    Managed::ObjectHeader* boxed = CallOverrideOrRaise(ignorer, s_IgnoreLayout, nullptr);
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

void ILayoutIgnorer::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ILayoutIgnorer> builder(kUiAssemblyFileName, kUiNamespace, "ILayoutIgnorer", nullptr,
                                         kInterfaceFlags);
    builder.MethodDeclaration("get_ignoreLayout", kAbstractMethod, false, {}, TypeOf<bool>());
    s_IgnoreLayout = DeclaredMethod(builder.Done(), "get_ignoreLayout");
}
} // namespace UI
} // namespace OrvexEngine
