#pragma once
// The persistent calls of a typed event, stored with the scene: a target, a method name, the mode
// that fixes the bound method's arguments, a stored argument and a call state. They bind against
// the target's methods on the event's first raise after it was made or loaded.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct Object;
}

namespace OrvexEngine::Events
{
struct BaseInvokableCall;
struct InvokableCallList;
struct OrvexEventBase;

enum class PersistentListenerMode : int32_t
{
    EventDefined = 0,
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

enum class OrvexEventCallState : int32_t
{
    Off = 0,
    EditorAndRuntime = 1,
    RuntimeOnly = 2,
};

// Found by argument-dependent look-up from ClassOf.
void RegisterManagedClass(PersistentListenerMode*);
void RegisterManagedClass(OrvexEventCallState*);

struct ArgumentCache : Managed::ObjectHeader
{
    OrvexEngine::Object* m_ObjectArgument = nullptr;
    Managed::StringObject* m_ObjectArgumentAssemblyTypeName = nullptr;
    int32_t m_IntArgument = 0;
    float m_FloatArgument = 0.0f;
    Managed::StringObject* m_StringArgument = nullptr;
    bool m_BoolArgument = false;

    OrvexEngine::Object* get_orvexObjectArgument() const { return m_ObjectArgument; }
    Managed::StringObject* get_orvexObjectArgumentAssemblyTypeName() const { return m_ObjectArgumentAssemblyTypeName; }
    int32_t get_intArgument() const { return m_IntArgument; }
    float get_floatArgument() const { return m_FloatArgument; }
    Managed::StringObject* get_stringArgument() const { return m_StringArgument; }
    bool get_boolArgument() const { return m_BoolArgument; }

    static void RegisterManagedClass();
};

struct PersistentCall : Managed::ObjectHeader
{
    OrvexEngine::Object* m_Target = nullptr;
    Managed::StringObject* m_MethodName = nullptr;
    PersistentListenerMode m_Mode = PersistentListenerMode::EventDefined;
    ArgumentCache* m_Arguments;
    OrvexEventCallState m_CallState = OrvexEventCallState::RuntimeOnly;

    PersistentCall();

    OrvexEngine::Object* get_target() const { return m_Target; }
    Managed::StringObject* get_methodName() const { return m_MethodName; }
    PersistentListenerMode get_mode() const { return m_Mode; }
    ArgumentCache* get_arguments() const { return m_Arguments; }

    // A live target (a destroyed engine object counts as null) and a method name.
    bool IsValid() const;
    // The bound call record, or null (state Off, no event, no method, a mode outside 0 to 6).
    BaseInvokableCall* GetRuntimeCall(OrvexEventBase* theEvent);
    // The stored-object call of the mode Object: a CachedInvokableCall of the resolved argument type.
    static BaseInvokableCall* GetObjectCall(OrvexEngine::Object* target, const Managed::MethodRecord* method,
                                            ArgumentCache* arguments);
    // The class m_ObjectArgumentAssemblyTypeName names, else OrvexEngine.Object.
    static Managed::ClassRecord* ObjectArgumentType(const ArgumentCache* arguments);

    static void RegisterManagedClass();
};

struct PersistentCallGroup : Managed::ObjectHeader
{
    Managed::List<PersistentCall*>* m_Calls;

    PersistentCallGroup();
    // Binds every valid call into the list's persistent calls, in order; nothing is logged for a
    // call left out.
    void Initialize(InvokableCallList* invokableList, OrvexEventBase* orvexEventBase);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine::Events
