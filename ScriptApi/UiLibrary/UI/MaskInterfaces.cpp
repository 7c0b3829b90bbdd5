/*
 * Lets native code call the two masking interfaces on managed implementers, and registers both
 * interfaces with the managed runtime. Each registration keeps the record of its interface's one
 * method in a file static, and the matching static call dispatches through that record to the
 * implementer's own version.
 */
#include "ScriptApi/UiLibrary/UI/MaskInterfaces.h"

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
constexpr uint32_t kMaskInterfaceFlags =
    Managed::kTypeAttrPublic | Managed::kTypeAttrInterface | Managed::kTypeAttrAbstract;
constexpr uint16_t kMaskAbstractMethod =
    Managed::kMethodPublic | Managed::kMethodVirtual | Managed::kMethodAbstract;

const Managed::MethodRecord* s_MaskEnabled = nullptr;
const Managed::MethodRecord* s_ParentMaskStateChanged = nullptr;
} // namespace

bool IMask::MaskEnabled(IMask* mask)
{
    // The result is dropped: the call is here so that the interface is registered, and
    // s_MaskEnabled filled, before the next line reads it.
    Managed::ClassOf<IMask>();
    Managed::ObjectHeader* boxed = CallOverrideOrRaise(mask, s_MaskEnabled, nullptr);
    // The bool comes back boxed; a null result counts as not masking.
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

void IMask::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<IMask> builder(kUiAssemblyFileName, kUiNamespace, "IMask", nullptr, kMaskInterfaceFlags);
    builder.MethodDeclaration("MaskEnabled", kMaskAbstractMethod, false, {}, TypeOf<bool>());
    // The record can be looked up only on the finished class, so Done runs first.
    s_MaskEnabled = DeclaredMethod(builder.Done(), "MaskEnabled");
}

void IMaskable::ParentMaskStateChanged(IMaskable* maskable)
{
    // As in IMask::MaskEnabled, this comes before the read of the static.
    Managed::ClassOf<IMaskable>();
    CallOverrideOrRaise(maskable, s_ParentMaskStateChanged, nullptr);
}

void IMaskable::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<IMaskable> builder(kUiAssemblyFileName, kUiNamespace, "IMaskable", nullptr,
                                    kMaskInterfaceFlags);
    builder.MethodDeclaration("ParentMaskStateChanged", kMaskAbstractMethod, false, {}, TypeOf<void>());
    s_ParentMaskStateChanged = DeclaredMethod(builder.Done(), "ParentMaskStateChanged");
}
} // namespace UI
} // namespace OrvexEngine
