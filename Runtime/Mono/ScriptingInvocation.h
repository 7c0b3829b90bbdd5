#pragma once
// One call of a managed method from engine code: the method, the object to call it on, the engine
// object to blame when it throws, and (ScriptingInvocation) up to 10 arguments. A throwing method
// never fails the engine caller: the exception is kept in the record, logged against the log
// object unless logging is off, and the result is null.
//
// Records are short-lived values on the caller's stack; they own nothing (the method belongs to the
// runtime, the target and the arguments' objects to the collector, which scans the stack).

#include "Runtime/Mono/ScriptingRuntime/ScriptingInvoke.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

class Object;

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(ScriptingMethodPtr method);
    ScriptingInvocationNoArgs(ScriptingMethodPtr method, ScriptingObjectPtr object);
    virtual ~ScriptingInvocationNoArgs() = default;

    // The method's result (boxed for a value type, null for void), or null when it threw; the
    // caller's slot receives the exception or null. The method is not checked: a record built by
    // name must be checked by its caller first.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    // Whether the arguments fit the method (always, without arguments).
    virtual bool CheckArguments();

    // Invoke with a slot of its own: the exception is only logged (and kept in m_Exception).
    ScriptingObjectPtr InvokeSimple();

    ScriptingMethodPtr m_Method = nullptr;
    ScriptingObjectPtr m_Object = nullptr;
    // Instance ID of the engine object an exception is logged against, 0 for none.
    int m_LogObject = 0;
    bool m_LogException = true;
    // The exception of the last invoke that threw, null otherwise.
    ScriptingExceptionPtr m_Exception = nullptr;

protected:
    // Stores and (when logging is on) logs a thrown exception.
    void HandleException(ScriptingExceptionPtr exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(ScriptingMethodPtr method);
    ScriptingInvocation(ScriptingMethodPtr method, ScriptingObjectPtr object);

    // The method found by assembly, namespace, class and method name through the script manager's
    // images; the record's method is null when there is none.
    static ScriptingInvocation FromMethodName(const char* assembly, const char* nameSpace, const char* className,
                                              const char* methodName);
    // The method of that name in `klass` or its bases, any parameter count (null when none).
    static ScriptingInvocation FromClassAndName(ScriptingClassPtr klass, const char* methodName);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override;
    // The method takes exactly as many parameters as arguments were added.
    bool CheckArguments() override;

    ScriptingObjectPtr InvokeSimple();

    ScriptingArguments m_Arguments;
};

// Invoke, then false when the method threw, else the returned bool (false when the method returned
// no value).
bool InvokeBool(ScriptingInvocationNoArgs& invocation, ScriptingExceptionPtr* exception);
bool InvokeBool(ScriptingInvocationNoArgs& invocation);
// Drops the arguments the method has no parameters for.
void AdjustArgumentCount(ScriptingInvocation& invocation);
// Invokes only when CheckArguments holds; null without calling otherwise.
ScriptingObjectPtr InvokeIfArgumentsMatch(ScriptingInvocation& invocation);
// The static camera callbacks of the engine assembly: `method` with the camera's wrapper.
void InvokeCameraCallback(ScriptingMethodPtr method, Object* camera);
