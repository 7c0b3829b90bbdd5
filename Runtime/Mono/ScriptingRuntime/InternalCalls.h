#pragma once
// The internal-call table: native engine functions that the scripting API calls directly, under
// names "OrvexEngine." + type path + "::" + method name (no parameter list). The table is ordered
// by name and exists from process start; it is filled on the main thread before any other engine
// thread runs and only read afterwards, so it takes no lock.
//
// Registration and resolution both go through one typed template: the function's C++ type is the
// signature recorded with the entry, and a resolution that asks for another type fails like a
// missing name. Both failures raise System.MissingMethodException into the calling script.

#include <cstddef>
#include <string>
#include <vector>

// Identity of one C++ function type; one instance per type in the process.
struct InternalCallSignature
{
    const char* text;
};

template <typename Signature>
struct InternalCallSignatureOf
{
    // A function-local constant of an inline function: one per type across every library.
    static const InternalCallSignature* Get()
    {
        static const InternalCallSignature kSignature{__PRETTY_FUNCTION__};
        return &kSignature;
    }
};

// The generic function pointer type (the one that matches every function type when cast).
using InternalCallFunction = void (*)();

// Inserts or replaces the entry of `name` (copied); the later registration wins.
void AddInternalCallWithSignature(const char* name, InternalCallFunction function,
                                  const InternalCallSignature* signature);
// The function for a resolution text, which may carry a parameter list: the full text first, else
// the text up to its first '('. Raises System.MissingMethodException when neither is registered or
// the entry was registered with another signature; never returns null.
InternalCallFunction ResolveInternalCallWithSignature(const char* name, const InternalCallSignature* signature);

template <typename R, typename... A>
inline void AddInternalCall(const char* name, R (*function)(A...))
{
    AddInternalCallWithSignature(name, reinterpret_cast<InternalCallFunction>(function),
                                 InternalCallSignatureOf<R(A...)>::Get());
}

// Resolves `name` as a function of type Signature (for example `int()` or `void(ScriptingObjectPtr, float)`).
template <typename Signature>
inline Signature* ResolveInternalCall(const char* name)
{
    return reinterpret_cast<Signature*>(
        ResolveInternalCallWithSignature(name, InternalCallSignatureOf<Signature>::Get()));
}

// The entry registered under exactly `name`, or null; `signature` (optional) receives its signature.
InternalCallFunction FindInternalCall(const char* name, const InternalCallSignature** signature = nullptr);
size_t GetInternalCallCount();
// Appends every registered name, in table order.
void GetInternalCallNames(std::vector<std::string>& out);

// One registration function per target that owns internal calls; each calls AddInternalCall for
// its own names.
using InternalCallRegistrationFunction = void (*)();
// Hands in the registration functions (copied); the program entry calls it before
// CreateScriptingRootDomain. A later call replaces the list.
void SetInternalCallRegistrations(const InternalCallRegistrationFunction* functions, size_t count);
// Runs every handed-in registration function, in the order given.
void RegisterInternalCallList();
