#include "ScriptApi/UiLibrary/UI/CoroutineTween/ITweenValue.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace CoroutineTween
{
void ITweenValue::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t member = kMethodPublic | kMethodVirtual | kMethodAbstract;
    ClassBuilder<ITweenValue>(kUiAssemblyFileName, kCoroutineTweenNamespace, "ITweenValue", nullptr,
                              kTypeAttrPublic | kTypeAttrInterface | kTypeAttrAbstract)
        .MethodDeclaration("TweenValue", member, false, {TypeOf<float>()}, TypeOf<void>())
        .MethodDeclaration("get_ignoreTimeScale", member, false, {}, TypeOf<bool>())
        .MethodDeclaration("get_duration", member, false, {}, TypeOf<float>())
        .MethodDeclaration("ValidTarget", member, false, {}, TypeOf<bool>())
        .Done();
}
} // namespace CoroutineTween
} // namespace UI
} // namespace OrvexEngine
