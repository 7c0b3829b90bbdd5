#include "Runtime/Mono/ScriptingInvocation.h"

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs() = default;

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingMethodPtr method) : m_Method(method) {}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingMethodPtr method, ScriptingObjectPtr object)
    : m_Method(method), m_Object(object)
{
}

void ScriptingInvocationNoArgs::HandleException(ScriptingExceptionPtr exception)
{
    m_Exception = exception;
    if (m_LogException)
        LogScriptingException(exception, m_LogObject, "");
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    static const ScriptingArguments s_NoArguments;
    ScriptingObjectPtr result = ScriptingMethodInvoke(m_Method, m_Object, s_NoArguments, exception);
    if (*exception == nullptr)
        return result;
    HandleException(*exception);
    return nullptr;
}

bool ScriptingInvocationNoArgs::CheckArguments()
{
    return true;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeSimple()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception);
}

ScriptingInvocation::ScriptingInvocation() = default;

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr method) : ScriptingInvocationNoArgs(method) {}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr method, ScriptingObjectPtr object)
    : ScriptingInvocationNoArgs(method, object)
{
}

ScriptingInvocation ScriptingInvocation::FromMethodName(const char* assembly, const char* nameSpace,
                                                        const char* className, const char* methodName)
{
    ScriptingClassPtr klass = FindScriptingClass(assembly, nameSpace, className);
    return ScriptingInvocation(klass ? ScriptingClassFindMethod(klass, methodName, -1) : nullptr);
}

ScriptingInvocation ScriptingInvocation::FromClassAndName(ScriptingClassPtr klass, const char* methodName)
{
    return ScriptingInvocation(klass ? ScriptingClassFindMethod(klass, methodName, -1) : nullptr);
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvokeArgs(m_Method, m_Object, m_Arguments, exception);
    if (*exception == nullptr)
        return result;
    HandleException(*exception);
    return nullptr;
}

bool ScriptingInvocation::CheckArguments()
{
    return m_Method != nullptr && ScriptingMethodParamCount(m_Method) == m_Arguments.GetCount();
}

ScriptingObjectPtr ScriptingInvocation::InvokeSimple()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception);
}

bool InvokeBool(ScriptingInvocationNoArgs& invocation, ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr result = invocation.Invoke(exception);
    if (*exception != nullptr || result == nullptr)
        return false;
    return *static_cast<const unsigned char*>(ScriptingUnbox(result)) != 0;
}

bool InvokeBool(ScriptingInvocationNoArgs& invocation)
{
    ScriptingExceptionPtr exception = nullptr;
    return InvokeBool(invocation, &exception);
}

void AdjustArgumentCount(ScriptingInvocation& invocation)
{
    const int parameters = ScriptingMethodParamCount(invocation.m_Method);
    if (parameters < invocation.m_Arguments.m_Count)
        invocation.m_Arguments.m_Count = parameters;
}

ScriptingObjectPtr InvokeIfArgumentsMatch(ScriptingInvocation& invocation)
{
    if (!invocation.CheckArguments())
        return nullptr;
    return invocation.InvokeSimple();
}

void InvokeCameraCallback(ScriptingMethodPtr method, Object* camera)
{
    ScriptingInvocation invocation(method);
    invocation.m_Arguments.AddObject(ScriptingWrapperFor(camera));
    invocation.InvokeSimple();
}
