/*
 * Declares the three hook interfaces to the managed runtime and calls their implementers.
 * Registering an interface stores the record of its one abstract method in a file-level pointer,
 * and the matching static caller hands that pointer to CallOverrideOrRaise together with the
 * target object. The callers therefore depend on registration having run, which they see to
 * themselves through ClassOf.
 */
#include "ScriptApi/UiLibrary/UI/GraphicInterfaces.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
constexpr uint32_t kHookInterfaceFlags =
    Managed::kTypeAttrPublic | Managed::kTypeAttrInterface | Managed::kTypeAttrAbstract;
constexpr uint16_t kHookAbstractMethod =
    Managed::kMethodPublic | Managed::kMethodVirtual | Managed::kMethodAbstract;

// Each stays null until its interface's RegisterManagedClass has run.
const Managed::MethodRecord* s_GetModifiedMaterial = nullptr;
const Managed::MethodRecord* s_ModifyVertices = nullptr;
const Managed::MethodRecord* s_OnSiblingGraphicEnabledDisabled = nullptr;
} // namespace

Material* IMaterialModifier::GetModifiedMaterial(IMaterialModifier* modifier, Material* baseMaterial)
{
    // The result is dropped on purpose: the call is here so that the interface is registered, and
    // the method pointer below filled, before it is read.
    Managed::ClassOf<IMaterialModifier>();
    // One slot per parameter. An object reference goes in as the pointer itself, not as the
    // address of a variable holding it.
    void* args[] = {baseMaterial};
    return static_cast<Material*>(CallOverrideOrRaise(modifier, s_GetModifiedMaterial, args));
}

void IMaterialModifier::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<IMaterialModifier> builder(kUiAssemblyFileName, kUiNamespace, "IMaterialModifier", nullptr,
                                            kHookInterfaceFlags);
    builder.MethodDeclaration("GetModifiedMaterial", kHookAbstractMethod, false, {TypeOf<Material*>()},
                              TypeOf<Material*>());
    // The method is found again by name on the finished class, so this string has to match the
    // declaration above.
    s_GetModifiedMaterial = DeclaredMethod(builder.Done(), "GetModifiedMaterial");
}

void IVertexModifier::ModifyVertices(IVertexModifier* modifier, VertexList* verts)
{
    Managed::ClassOf<IVertexModifier>();
    void* args[] = {verts};
    CallOverrideOrRaise(modifier, s_ModifyVertices, args);
}

void IVertexModifier::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<IVertexModifier> builder(kUiAssemblyFileName, kUiNamespace, "IVertexModifier", nullptr,
                                          kHookInterfaceFlags);
    builder.MethodDeclaration("ModifyVertices", kHookAbstractMethod, false, {TypeOf<VertexList*>()}, TypeOf<void>());
    s_ModifyVertices = DeclaredMethod(builder.Done(), "ModifyVertices");
}

void IGraphicEnabledDisabled::OnSiblingGraphicEnabledDisabled(IGraphicEnabledDisabled* listener)
{
    Managed::ClassOf<IGraphicEnabledDisabled>();
    // The hook takes no parameters, hence no argument array.
    CallOverrideOrRaise(listener, s_OnSiblingGraphicEnabledDisabled, nullptr);
}

void IGraphicEnabledDisabled::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<IGraphicEnabledDisabled> builder(kUiAssemblyFileName, kUiNamespace, "IGraphicEnabledDisabled",
                                                  nullptr, kHookInterfaceFlags);
    builder.MethodDeclaration("OnSiblingGraphicEnabledDisabled", kHookAbstractMethod, false, {}, TypeOf<void>());
    s_OnSiblingGraphicEnabledDisabled = DeclaredMethod(builder.Done(), "OnSiblingGraphicEnabledDisabled");
}
} // namespace UI
} // namespace OrvexEngine
