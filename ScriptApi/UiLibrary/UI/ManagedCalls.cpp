#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"

#include <cstring>
#include <string>

namespace OrvexEngine
{
namespace UI
{
const Managed::MethodRecord* DeclaredMethod(const Managed::ClassRecord* klass, const char* name)
{
    for (const Managed::MethodRecord* method : klass->m_Methods)
        if (std::strcmp(method->m_Name, name) == 0)
            return method;
    return nullptr;
}

Managed::ObjectHeader* CallOverride(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration,
                                    void** args, Managed::ExceptionObject** exception)
{
    *exception = nullptr;
    const Managed::MethodRecord* method = Managed::ClassResolveVirtual(Managed::ObjectGetClass(self), declaration);
    if (method == nullptr || method->m_Invoker == nullptr)
    {
        const std::string message = std::string(Managed::ObjectGetClass(self)->m_Name) + "." + declaration->m_Name;
        *exception = Managed::ExceptionNew(Managed::Corlib().m_MissingMethodException, message.c_str());
        return nullptr;
    }
    return Managed::Invoke(method, self, args, exception);
}

Managed::ObjectHeader* CallOverrideOrRaise(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration,
                                           void** args)
{
    Managed::ExceptionObject* exception = nullptr;
    Managed::ObjectHeader* result = CallOverride(self, declaration, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
    return result;
}

void RegisterFormerFieldNames(const Managed::ClassRecord* klass)
{
    for (const Managed::FieldRecord* field : klass->m_Fields)
        for (const char* former : field->m_FormerNames)
            RegisterFieldRename(klass->m_Name, former, field->m_Name);
}
} // namespace UI
} // namespace OrvexEngine
