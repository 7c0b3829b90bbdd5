/*
 * Turns script log calls into calls of the engine through internal-call slots. The public
 * overloads choose a level and how a null message is treated: TextOrNull gives "Null", TextOf
 * raises. They then meet in Internal_Log, or in Internal_LogException for exceptions. The text is
 * made before the engine is called, so when making it raises, nothing is logged.
 */
#include "ScriptApi/Debug.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/Internal/DebugSlots.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
// The template argument and the quoted managed signature describe the same call and must be
// changed together: a managed `&` parameter is a pointer here, System.Boolean a bool. The slot for
// plain messages is in DebugSlots.
InternalCallSlot<void(ScriptingExceptionPtr, ScriptingObjectPtr)> s_InternalLogException{
    "OrvexEngine.Debug::Internal_LogException(System.Exception,OrvexEngine.Object)"};
InternalCallSlot<void(Vector3f*, Vector3f*, void*, float, bool)> s_DrawLine{
    "OrvexEngine.Debug::INTERNAL_CALL_DrawLine(OrvexEngine.Vector3&,OrvexEngine.Vector3&,OrvexEngine.Color&,"
    "System.Single,System.Boolean)"};
InternalCallSlot<bool()> s_IsDebugBuild{"OrvexEngine.Debug::get_isDebugBuild()"};

// These numbers cross into the native body, which tests for 0 and 1 and takes the rest as an
// error, so they cannot be renumbered here alone.
constexpr int32_t kLevelLog = 0;
constexpr int32_t kLevelWarning = 1;
constexpr int32_t kLevelError = 2;

// "Null" for a null message.
Managed::StringObject* TextOrNull(Managed::ObjectHeader* message)
{
    return message != nullptr ? Managed::ObjectToString(message) : Managed::StringNew("Null");
}

// The message's ToString, which a null message cannot give.
Managed::StringObject* TextOf(Managed::ObjectHeader* message)
{
    // Tested first so that ObjectToString is only given an object; the exception is raised before
    // any engine call.
    if (message == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    return Managed::ObjectToString(message);
}
} // namespace

void Debug::Internal_Log(int32_t level, Managed::StringObject* message, Object* context)
{
    // Every message overload ends here, with the text already made.
    DebugSlots::s_InternalLog(level, message, context);
}

void Debug::Internal_LogException(Managed::ExceptionObject* exception, Object* context)
{
    s_InternalLogException(exception, context);
}

void Debug::Log(Managed::ObjectHeader* message) { Internal_Log(kLevelLog, TextOrNull(message), nullptr); }
void Debug::Log(Managed::ObjectHeader* message, Object* context)
{
    Internal_Log(kLevelLog, TextOrNull(message), context);
}
void Debug::LogError(Managed::ObjectHeader* message) { Internal_Log(kLevelError, TextOrNull(message), nullptr); }
void Debug::LogError(Managed::ObjectHeader* message, Object* context)
{
    // TextOf, unlike the overload without a context: LogError(null) logs "Null", while
    // LogError(null, context) raises and logs nothing.
    Internal_Log(kLevelError, TextOf(message), context);
}
// Both warning overloads use TextOf, so a null warning raises with or without a context.
void Debug::LogWarning(Managed::ObjectHeader* message) { Internal_Log(kLevelWarning, TextOf(message), nullptr); }
void Debug::LogWarning(Managed::ObjectHeader* message, Object* context)
{
    Internal_Log(kLevelWarning, TextOf(message), context);
}
void Debug::LogException(Managed::ExceptionObject* exception) { Internal_LogException(exception, nullptr); }
void Debug::LogException(Managed::ExceptionObject* exception, Object* context)
{
    Internal_LogException(exception, context);
}

void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration)
{
    // The slot takes pointers to the engine's own vector type, so the script vectors are copied by
    // component. The pointers lead to locals and parameters of this call and are good only until
    // it returns.
    Vector3f from(start.x, start.y, start.z);
    Vector3f to(end.x, end.y, end.z);
    s_DrawLine(&from, &to, &color, duration, true);
}

bool Debug::get_isDebugBuild() { return s_IsDebugBuild(); }

void Debug::RegisterManagedClass()
{
    using namespace Managed;
    using Message = ObjectHeader*;
    using Error = ExceptionObject*;
    const uint16_t s = kMethodPublic | kMethodStatic;
    const uint16_t p = kMethodPrivate | kMethodStatic;
    // The casts pick one overload each, since a bare &Debug::Log would be ambiguous as a template
    // argument. The two Internal methods are registered as private.
    ClassBuilder<Debug>(kEngineAssemblyFileName, kEngine, "Debug", nullptr, kSealed)
        .Method<static_cast<void (*)(Message)>(&Debug::Log)>("Log", s)
        .Method<static_cast<void (*)(Message, Object*)>(&Debug::Log)>("Log", s)
        .Method<static_cast<void (*)(Message)>(&Debug::LogError)>("LogError", s)
        .Method<static_cast<void (*)(Message, Object*)>(&Debug::LogError)>("LogError", s)
        .Method<static_cast<void (*)(Message)>(&Debug::LogWarning)>("LogWarning", s)
        .Method<static_cast<void (*)(Message, Object*)>(&Debug::LogWarning)>("LogWarning", s)
        .Method<static_cast<void (*)(Error)>(&Debug::LogException)>("LogException", s)
        .Method<static_cast<void (*)(Error, Object*)>(&Debug::LogException)>("LogException", s)
        .Method<&Debug::DrawLine>("DrawLine", s)
        .Method<&Debug::get_isDebugBuild>("get_isDebugBuild", s)
        .Method<&Debug::Internal_Log>("Internal_Log", p)
        .Method<&Debug::Internal_LogException>("Internal_LogException", p)
        .Done();
}
} // namespace OrvexEngine
