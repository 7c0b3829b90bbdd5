#include "ScriptApi/GUILayoutOption.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
// The runtime's unbox check: the box must hold exactly that value type.
void* GUILayoutOptionUnboxChecked(Managed::ObjectHeader* box, Managed::ClassRecord* klass)
{
    if (box == nullptr)
        RaiseNullReferenceException();
    if (Managed::ObjectGetClass(box) != klass)
        Managed::ObjectCastChecked(box, klass); // raises: a box of another value type is no instance of it
    return Managed::Unbox(box);
}
} // namespace

void GUILayoutOption::Construct(Type kind, Managed::ObjectHeader* boxed)
{
    type = kind;
    value = boxed;
}

GUILayoutOption* GUILayoutOption::New(Type kind, Managed::ObjectHeader* boxed)
{
    auto* option = static_cast<GUILayoutOption*>(Managed::ObjectNew(Managed::ClassOf<GUILayoutOption>()));
    option->Construct(kind, boxed);
    return option;
}

float GUILayoutOption::FloatValue() const
{
    return *static_cast<float*>(GUILayoutOptionUnboxChecked(value, Managed::Corlib().m_Single));
}

int32_t GUILayoutOption::IntValue() const
{
    return *static_cast<int32_t*>(GUILayoutOptionUnboxChecked(value, Managed::Corlib().m_Int32));
}

void RegisterManagedClass(GUILayoutOption::Type*)
{
    Managed::ClassBuilder<GUILayoutOption::Type>(kEngineAssemblyFileName, kEngine, "GUILayoutOption/Type", nullptr,
                                                 Managed::kTypeAttrSealed)
        .Done();
}

void GUILayoutOption::RegisterManagedClass()
{
    using namespace Managed;
    using O = GUILayoutOption;
    ClassOf<O::Type>();
    ClassBuilder<O>(kEngineAssemblyFileName, kEngine, "GUILayoutOption", nullptr, kTypeAttrSealed | kTypeAttrPublic)
        .Field("type", &O::type)
        .Field("value", &O::value)
        .Method<&O::Construct>(".ctor")
        .Done();
}
} // namespace OrvexEngine
