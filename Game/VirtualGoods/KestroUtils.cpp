/*
 * Writes the kit's log lines to the engine's log and names an object's class. Native code calls
 * the std::string methods directly; scripts reach the same methods through wrappers that convert
 * the strings and are registered under the plain names, so both follow the same rules.
 */
#include "Game/VirtualGoods/KestroUtils.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/CoreSettings.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Debug.h"

namespace KestroKit
{
namespace
{
// The space is added even to an empty tag: "" and "x" give " x".
Managed::StringObject* Line(const std::string& tag, const std::string& message)
{
    return Internal::NewString(tag + " " + message);
}
} // namespace

void KestroUtils::LogDebug(const std::string& tag, const std::string& message)
{
    // The setting is read only in a debug build, and the line is joined only when both tests pass.
    // The caller has already built its message by then.
    if (OrvexEngine::Debug::get_isDebugBuild() && CoreSettings::DebugOrvexMessages())
        OrvexEngine::Debug::Log(Line(tag, message));
}

void KestroUtils::LogError(const std::string& tag, const std::string& message)
{
    OrvexEngine::Debug::LogError(Line(tag, message));
}

void KestroUtils::LogWarning(const std::string& tag, const std::string& message)
{
    OrvexEngine::Debug::LogWarning(Line(tag, message));
}

std::string KestroUtils::GetClassName(const Managed::ObjectHeader* target)
{
    // Null is tested first because the class is read from the object itself.
    return target != nullptr ? std::string(Managed::ObjectGetClass(target)->m_Name) : std::string();
}

void KestroUtils::LogDebugManaged(Managed::StringObject* tag, Managed::StringObject* message)
{
    LogDebug(Internal::ToUTF8(tag), Internal::ToUTF8(message));
}

void KestroUtils::LogErrorManaged(Managed::StringObject* tag, Managed::StringObject* message)
{
    LogError(Internal::ToUTF8(tag), Internal::ToUTF8(message));
}

void KestroUtils::LogWarningManaged(Managed::StringObject* tag, Managed::StringObject* message)
{
    LogWarning(Internal::ToUTF8(tag), Internal::ToUTF8(message));
}

Managed::StringObject* KestroUtils::GetClassNameManaged(Managed::ObjectHeader* target)
{
    return Internal::NewString(GetClassName(target));
}

void KestroUtils::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // Abstract and sealed together mark a static class: it can be neither instantiated nor derived
    // from.
    ClassBuilder<KestroUtils>(kGameAssemblyFileName, Internal::kStoreNamespace, "KestroUtils", nullptr,
                              kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed)
        .Method<&KestroUtils::LogDebugManaged>("LogDebug", s)
        .Method<&KestroUtils::LogErrorManaged>("LogError", s)
        .Method<&KestroUtils::LogWarningManaged>("LogWarning", s)
        .Method<&KestroUtils::GetClassNameManaged>("GetClassName", s)
        .Done();
}
} // namespace KestroKit
