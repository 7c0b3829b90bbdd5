/*
 * Forwards the script-visible ping methods to natives through internal-call slots and describes
 * the class to the managed runtime. The object's one piece of state, pingWrapper, is filled by the
 * construct native and cleared by the destroy native. An explicit DestroyPing and the destructor
 * take the same path, so a release may be asked for twice; the second finds null and does nothing.
 */
#include "ScriptApi/Ping.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
InternalCallSlot<void(ScriptingObjectPtr, ScriptingStringPtr)> s_PingConstruct{"OrvexEngine.Ping::.ctor(System.String)"};
InternalCallSlot<void(ScriptingObjectPtr)> s_PingDestroy{"OrvexEngine.Ping::DestroyPing()"};
InternalCallSlot<bool(ScriptingObjectPtr)> s_PingIsDone{"OrvexEngine.Ping::get_isDone()"};
} // namespace

Ping::~Ping()
{
    DestroyPing();
}

void Ping::Construct(Managed::StringObject* address) { s_PingConstruct(this, address); }

Ping* Ping::New(Managed::StringObject* address)
{
    // Construct releases any non-null record it finds in pingWrapper, so the field must be null
    // when a new object reaches it.
    Ping* made = static_cast<Ping*>(Managed::ObjectNew(Managed::ClassOf<Ping>()));
    made->Construct(address);
    return made;
}

bool Ping::get_isDone() { return s_PingIsDone(this); }
void Ping::DestroyPing() { s_PingDestroy(this); }

void Ping::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Ping>(kEngineAssemblyFileName, kEngine, "Ping", nullptr, kSealed)
        .Field("pingWrapper", &Ping::pingWrapper, kFieldPrivate)
        .Method<&Ping::Construct>(".ctor")
        .Method<&Ping::get_isDone>("get_isDone")
        .Method<&Ping::DestroyPing>("DestroyPing")
        .Done();
}
} // namespace OrvexEngine
