/*
 * Finds the method that an object's class runs for a given declaration, and calls it either
 * through the runtime or directly as C++. Resolve tries a 64-slot table, then a map, and only then
 * the runtime's virtual lookup; its answer carries the method for CallOverride and, where one is
 * registered, the direct function for FindDirectOverride. RegisterDirectCall supplies those
 * functions and drops both caches so that earlier answers are worked out again. This state is
 * global and taken without a lock, so the calls must stay on one thread.
 */
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "ScriptApi/Object.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace OrvexEngine
{
namespace UI
{
// Searches only the methods the class itself declares, not those of its parents. Among overloads
// of the same name the first in the list is returned.
const Managed::MethodRecord* DeclaredMethod(const Managed::ClassRecord* klass, const char* name)
{
    for (const Managed::MethodRecord* method : klass->m_Methods)
        if (std::strcmp(method->m_Name, name) == 0)
            return method;
    return nullptr;
}

namespace
{
struct OverrideKey
{
    const Managed::ClassRecord* klass;
    const Managed::MethodRecord* declaration;
    bool operator==(const OverrideKey& other) const
    {
        return klass == other.klass && declaration == other.declaration;
    }
};
struct OverrideKeyHash
{
    size_t operator()(const OverrideKey& key) const
    {
        // The factor keeps the two pointers from playing equal parts, so a swapped pair does not
        // simply hash alike.
        return std::hash<const void*>()(key.klass) * 31u + std::hash<const void*>()(key.declaration);
    }
};
struct ResolvedOverride
{
    const Managed::MethodRecord* method;
    DirectCall direct;
    size_t methodCount; // of the class when resolved: a shell completed in place resolves again
    bool rootHash = false; // the method is System.Object's own GetHashCode
};

// Resolution compares methods by name and parameter types; a pass asks the same few questions
// thousands of times. Classes and their methods live as long as the process.
std::unordered_map<OverrideKey, ResolvedOverride, OverrideKeyHash>& OverrideCache()
{
    // Allocated and not deleted, so the map is still usable by code that runs during static
    // destruction.
    static auto* s_Cache = new std::unordered_map<OverrideKey, ResolvedOverride, OverrideKeyHash>();
    return *s_Cache;
}
// Keyed by invoker because that is what both sides know: RegisterDirectGetter derives it from the
// C++ getter, and a method record carries it.
std::unordered_map<Managed::InvokerFunction, DirectCall>& DirectCalls()
{
    static auto* s_Calls = new std::unordered_map<Managed::InvokerFunction, DirectCall>();
    return *s_Calls;
}

// A small direct-mapped table in front of the map: a pass asks about the same few pairs in turn.
struct RecentOverride
{
    OverrideKey key{nullptr, nullptr};
    // Points into OverrideCache. An unordered_map keeps its elements in place when it grows, so
    // the pointer holds until the map is cleared.
    const ResolvedOverride* resolved = nullptr;
};
RecentOverride s_Recent[64];

const ResolvedOverride& ResolveSlow(const Managed::ClassRecord* klass, const Managed::MethodRecord* declaration);

// Out of line, so that a hit in the recent table costs no more than its compares.
[[gnu::noinline]] const ResolvedOverride& ResolveAndRemember(const Managed::ClassRecord* klass,
                                                             const Managed::MethodRecord* declaration,
                                                             RecentOverride& recent)
{
    const ResolvedOverride& resolved = ResolveSlow(klass, declaration);
    recent.key = {klass, declaration};
    recent.resolved = &resolved;
    return resolved;
}

inline const ResolvedOverride& Resolve(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration)
{
    const Managed::ClassRecord* klass = Managed::ObjectGetClass(self);
    // The shift makes the order of the two pointers matter, and the multiplication carries their
    // differences into the high bits. Shifting right by 58 leaves six bits, an index from 0 to 63.
    const uint64_t mixed = (reinterpret_cast<uintptr_t>(klass) ^ (reinterpret_cast<uintptr_t>(declaration) << 7)) *
                           0x9E3779B97F4A7C15ull;
    RecentOverride& recent = s_Recent[mixed >> 58];
    // An empty slot has a null class and fails the first compare, so its null resolved pointer is
    // not followed. A class resolved with 3 methods that now has 5 misses as well.
    if (recent.key.klass == klass && recent.key.declaration == declaration &&
        recent.resolved->methodCount == klass->m_Methods.size())
        return *recent.resolved;
    return ResolveAndRemember(klass, declaration, recent);
}

const ResolvedOverride& ResolveSlow(const Managed::ClassRecord* klass, const Managed::MethodRecord* declaration)
{
    auto& cache = OverrideCache();
    auto found = cache.find({klass, declaration});
    if (found != cache.end() && found->second.methodCount == klass->m_Methods.size())
        return found->second;
    // A null method is stored like any other answer, so a failed lookup is not repeated until the
    // class's method count changes.
    ResolvedOverride resolved{Managed::ClassResolveVirtual(klass, declaration), {}, klass->m_Methods.size()};
    resolved.rootHash = Managed::IsRootGetHashCode(resolved.method);
    if (resolved.method != nullptr && resolved.method->m_Invoker != nullptr)
    {
        auto direct = DirectCalls().find(resolved.method->m_Invoker);
        if (direct != DirectCalls().end())
            resolved.direct = direct->second;
    }
    // Replaces an outdated entry in place, so its address stays the same.
    return cache.insert_or_assign(OverrideKey{klass, declaration}, resolved).first->second;
}
} // namespace

const Managed::MethodRecord* ResolveOverride(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration)
{
    return Resolve(self, declaration).method;
}

DirectCall FindDirectOverride(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration)
{
    return Resolve(self, declaration).direct;
}

void RegisterDirectCall(Managed::InvokerFunction invoker, DirectCall call)
{
    DirectCalls()[invoker] = call;
    // Resolutions made before the registration keep no stale answer.
    for (RecentOverride& recent : s_Recent)
        recent = RecentOverride{};
    // The recent table points into this map, so the two have to be emptied together.
    OverrideCache().clear();
}

// Tries the cheapest form first: a registered C++ getter, then the identity hash when the root
// method is not overridden, and last the runtime's own call, which serves overrides without a
// direct form.
int32_t ManagedHashCode(Managed::ObjectHeader* self)
{
    // Runs once, on the first call. The registration clears the caches, which is harmless here
    // because no resolved reference is held yet.
    static const Managed::MethodRecord* const s_Root = []
    {
        RegisterDirectGetter<&Object::GetHashCode>();
        return DeclaredMethod(Managed::Corlib().m_Object, "GetHashCode");
    }();
    if (s_Root != nullptr)
    {
        const ResolvedOverride& resolved = Resolve(self, s_Root);
        // The function is stored as a plain pointer, so m_Result has to be checked before the
        // cast: calling it with another return type would be undefined.
        if (resolved.direct.m_Result == DirectResult::Int32)
            return reinterpret_cast<int32_t (*)(Managed::ObjectHeader*)>(resolved.direct.m_Function)(self);
        // Not overridden: the address hash, without the runtime's dispatch and boxed result.
        if (resolved.rootHash)
            return Managed::ObjectIdentityHash(self);
    }
    return Managed::ObjectGetHashCode(self);
}

Managed::ObjectHeader* CallOverride(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration,
                                    void** args, Managed::ExceptionObject** exception)
{
    *exception = nullptr;
    const Managed::MethodRecord* method = Resolve(self, declaration).method;
    // A missing method is reported in the same way as an exception thrown by the call, so callers
    // have one path to handle. The message has the form Class.Method.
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
    // The exception is tested rather than the result, because a method may return null without
    // failing.
    if (exception != nullptr)
        Managed::Raise(exception);
    return result;
}
} // namespace UI
} // namespace OrvexEngine
