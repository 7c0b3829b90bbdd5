#pragma once
// The store kit's script-side services (managed namespace "Kestro.Store"; the C++ namespace is
// KestroKit, as the native core's class takes the name Kestro): KestroUtils, the kit's log lines
// "<tag> <message>" and the class-name query.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <string>

namespace KestroKit
{
struct KestroUtils : Managed::ObjectHeader
{
    // Plain level, only in a debug build with the setting "DebugOrvexMessages" on.
    static void LogDebug(const std::string& tag, const std::string& message);
    // Always: error and warning level.
    static void LogError(const std::string& tag, const std::string& message);
    static void LogWarning(const std::string& tag, const std::string& message);
    // The simple name of the object's class, without namespace ("VirtualCurrency"); "" for null.
    static std::string GetClassName(const Managed::ObjectHeader* target);

    static void RegisterManagedClass();

private:
    static void LogDebugManaged(Managed::StringObject* tag, Managed::StringObject* message);
    static void LogErrorManaged(Managed::StringObject* tag, Managed::StringObject* message);
    static void LogWarningManaged(Managed::StringObject* tag, Managed::StringObject* message);
    static Managed::StringObject* GetClassNameManaged(Managed::ObjectHeader* target);
};
} // namespace KestroKit
