#pragma once
// OrvexEngine.Debug: script messages into the engine log. A message's text is its ToString; the
// engine adds the script call stack. Which null messages log "Null" and which raise a
// NullReferenceException is as the class always did it (LogError with a context and every
// LogWarning raise).

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Object;

struct Debug : Managed::ObjectHeader
{
    static void RegisterManagedClass();

    static void Log(Managed::ObjectHeader* message);
    static void Log(Managed::ObjectHeader* message, Object* context);
    static void LogError(Managed::ObjectHeader* message);
    static void LogError(Managed::ObjectHeader* message, Object* context);
    static void LogWarning(Managed::ObjectHeader* message);
    static void LogWarning(Managed::ObjectHeader* message, Object* context);
    // A null exception goes to the engine as it is.
    static void LogException(Managed::ExceptionObject* exception);
    static void LogException(Managed::ExceptionObject* exception, Object* context);
    // Nothing is drawn on this player.
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration);
    static bool get_isDebugBuild();

    // Level 0 log, 1 warning, anything else error.
    static void Internal_Log(int32_t level, Managed::StringObject* message, Object* context);
    static void Internal_LogException(Managed::ExceptionObject* exception, Object* context);
};
} // namespace OrvexEngine
