/*
 * Maps internal-call names to native function pointers and records with each the C++ type it was
 * registered with. Registration functions are handed in first and run later by
 * RegisterInternalCallList, which fills the table that resolution then reads. Resolving compares
 * the recorded type with the requested one, so a pointer is never cast back to a type other than
 * its own.
 */
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"

#include <cassert>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string_view>

namespace
{
struct InternalCallEntry
{
    // Stored under a generic type; it must be cast back to the type its signature stands for
    // before it is called.
    InternalCallFunction function;
    // Compared by address, as each function type has a single instance; the text inside serves
    // only for messages.
    const InternalCallSignature* signature;
};

using InternalCallTable =
    std::map<std::string, InternalCallEntry, std::less<>,
             stl_allocator<std::pair<const std::string, InternalCallEntry>, kMemMono>>;

// Built on first use (registrations may come from static initialisers of any library) and never
// destroyed: it lives as long as the process, past the static clean-ups at exit.
InternalCallTable& Table()
{
    // Raw bytes have no destructor, so nothing tears the map down at exit. The static pointer
    // below makes the construction happen exactly once.
    alignas(InternalCallTable) static unsigned char storage[sizeof(InternalCallTable)];
    static InternalCallTable* table = new (storage) InternalCallTable;
    return *table;
}

std::vector<InternalCallRegistrationFunction>& Registrations()
{
    static std::vector<InternalCallRegistrationFunction> registrations;
    return registrations;
}

// "int(float)" text of a signature, for messages, from the function name the compiler gave its
// identity ("... [with Signature = int(float)]" or "... [Signature = int (float)]").
std::string SignatureText(const InternalCallSignature* signature)
{
    std::string_view text(signature->text);
    constexpr std::string_view kPrefix = "Signature = ";
    size_t with = text.find(kPrefix);
    // An unfamiliar compiler format is shown whole, which is still usable in a message.
    if (with == std::string_view::npos)
        return std::string(text);
    std::string_view rest = text.substr(with + kPrefix.size());
    if (!rest.empty() && rest.back() == ']')
        rest.remove_suffix(1);
    std::string result(rest);
    // Evens out the two compiler styles: "int (float)" loses the space before the bracket and
    // becomes "int(float)".
    for (size_t space = result.find(" ("); space != std::string::npos; space = result.find(" (", space))
        result.erase(space, 1);
    return result;
}

// Takes a view without building a string, thanks to the map's transparent comparison. The returned
// pointer stays valid when other names are added, since map nodes do not move.
const InternalCallEntry* Lookup(std::string_view name)
{
    InternalCallTable& table = Table();
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}
} // namespace

void AddInternalCallWithSignature(const char* name, InternalCallFunction function,
                                  const InternalCallSignature* signature)
{
    assert(name && function && signature);
    // Creates a blank entry or finds the existing one; both fields are then overwritten together,
    // so function and signature always match.
    InternalCallEntry& entry = Table()[std::string(name)];
    entry.function = function;
    entry.signature = signature;
}

InternalCallFunction ResolveInternalCallWithSignature(const char* name, const InternalCallSignature* signature)
{
    std::string_view text(name);
    const InternalCallEntry* entry = Lookup(text);
    if (!entry)
    {
        size_t open = text.find('(');
        // "OrvexEngine.Sample::Run(int)" is not found as it stands, so "OrvexEngine.Sample::Run"
        // is tried next.
        if (open != std::string_view::npos)
            entry = Lookup(text.substr(0, open));
    }
    if (!entry)
        RaiseManagedException("System", "MissingMethodException", "Internal call '%s' is not registered.", name);
    if (entry->signature != signature)
        RaiseManagedException("System", "MissingMethodException",
                              "Internal call '%s' is registered as '%s', not as '%s'.", name,
                              SignatureText(entry->signature).c_str(), SignatureText(signature).c_str());
    return entry->function;
}

// Does not raise or strip a parameter list. For a missing name the signature output is set to null
// as well.
InternalCallFunction FindInternalCall(const char* name, const InternalCallSignature** signature)
{
    const InternalCallEntry* entry = Lookup(name);
    if (signature)
        *signature = entry ? entry->signature : nullptr;
    return entry ? entry->function : nullptr;
}

size_t GetInternalCallCount()
{
    return Table().size();
}

void GetInternalCallNames(std::vector<std::string>& out)
{
    for (const auto& item : Table())
        out.push_back(item.first);
}

void SetInternalCallRegistrations(const InternalCallRegistrationFunction* functions, size_t count)
{
    // Only stores the functions; none of them runs before RegisterInternalCallList is called.
    Registrations().assign(functions, functions + count);
}

void RegisterInternalCallList()
{
    for (InternalCallRegistrationFunction registration : Registrations())
        registration();
}
