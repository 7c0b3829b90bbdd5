#pragma once
// Calls of interface methods on the UI library's managed objects: the implementing method is found
// by virtual dispatch on the object's class (resolved once per class and method, then cached; main
// thread); a managed exception comes back to the caller.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <type_traits>

namespace OrvexEngine
{
namespace UI
{
// The type attributes of the library's enums.
constexpr uint32_t kSealedEnum = Managed::kTypeAttrPublic | Managed::kTypeAttrSealed;

// The method `name` declared by `klass` itself (null when there is none).
const Managed::MethodRecord* DeclaredMethod(const Managed::ClassRecord* klass, const char* name);
// Runs the override of `declaration` on `self` (not null). A managed exception (a missing method
// included) gives null and is stored in *exception.
Managed::ObjectHeader* CallOverride(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration,
                                    void** args, Managed::ExceptionObject** exception);
// The same, raising the exception.
Managed::ObjectHeader* CallOverrideOrRaise(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration,
                                           void** args);
// The override of `declaration` on `self`'s class (Managed::ClassResolveVirtual's answer, from the
// same cache the calls above use).
const Managed::MethodRecord* ResolveOverride(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration);

// Getters of plain values that layout passes call per child and axis: an override registered here
// is called as C++, without boxing its result (so the pass allocates nothing). Overrides not
// registered go through CallOverrideOrRaise.
enum class DirectResult : uint8_t
{
    None,
    Float,
    Int32,
    Bool,
};
struct DirectCall
{
    DirectResult m_Result = DirectResult::None;
    void* m_Function = nullptr;
};
// The direct form of the override of `declaration` on `self`'s class (None when it has none).
DirectCall FindDirectOverride(Managed::ObjectHeader* self, const Managed::MethodRecord* declaration);
void RegisterDirectCall(Managed::InvokerFunction invoker, DirectCall call);
// Managed::ObjectIsInstance(o, base) != null for a `base` that is a class: no interface equals a
// class, so only the parent chain can match and the interfaces need no walk (layout passes ask
// "is it a behaviour?" of every component they query).
inline bool IsInstanceOfClass(const Managed::ObjectHeader* o, const Managed::ClassRecord* base)
{
    if (o == nullptr)
        return false;
    for (const Managed::ClassRecord* c = o->m_Class; c != nullptr; c = c->m_Parent)
        if (c == base)
            return true;
    return false;
}
// Managed::ObjectGetHashCode of `self` (not null), the engine objects' instance-ID hash called as
// C++: the update queues hash every marked element, and a boxed result would allocate per mark.
int32_t ManagedHashCode(Managed::ObjectHeader* self);

namespace Detail
{
template <auto F> struct GetterTraits;
template <typename C, typename R, R (C::*F)() const> struct GetterTraits<F>
{
    using Result = R;
    static R Call(Managed::ObjectHeader* self) { return (static_cast<const C*>(self)->*F)(); }
};
template <typename C, typename R, R (C::*F)()> struct GetterTraits<F>
{
    using Result = R;
    static R Call(Managed::ObjectHeader* self) { return (static_cast<C*>(self)->*F)(); }
};
} // namespace Detail

// Registers the getter F (float, int32 or bool, no arguments) that a class registered with
// .Method<F>: calls of its override through FindDirectOverride skip the boxed result.
template <auto F> void RegisterDirectGetter()
{
    using R = typename Detail::GetterTraits<F>::Result;
    DirectCall call;
    call.m_Result = std::is_same_v<R, float>     ? DirectResult::Float
                    : std::is_same_v<R, int32_t> ? DirectResult::Int32
                                                 : DirectResult::Bool;
    static_assert(std::is_same_v<R, float> || std::is_same_v<R, int32_t> || std::is_same_v<R, bool>);
    R (*function)(Managed::ObjectHeader*) = &Detail::GetterTraits<F>::Call;
    call.m_Function = reinterpret_cast<void*>(function);
    RegisterDirectCall(Managed::InvokerFor<F>(), call);
}
} // namespace UI
} // namespace OrvexEngine
