/*
 * Implements the managed Gradient as a thin shell around a native gradient. New allocates the
 * object and then runs the constructor, which calls Init; the finalizer calls Cleanup. Both go
 * through the slots to the registered natives, which create and delete the record held in m_Ptr.
 */
#include "ScriptApi/Gradient.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
InternalCallSlot<void(ScriptingObjectPtr)> s_GradientInit{"OrvexEngine.Gradient::Init()"};
InternalCallSlot<void(ScriptingObjectPtr)> s_GradientCleanup{"OrvexEngine.Gradient::Cleanup()"};
} // namespace

Gradient::~Gradient() noexcept(false)
{
    // The root finalizer (the header's) runs as this body ends, also when Cleanup raised.
    Cleanup();
}

void Gradient::Construct() { Init(); }

Gradient* Gradient::New()
{
    // The native record comes from Construct, which has to follow. Init deletes what m_Ptr holds
    // before replacing it, so m_Ptr must be null or valid by then.
    auto* made = static_cast<Gradient*>(Managed::ObjectNew(Managed::ClassOf<Gradient>()));
    made->Construct();
    return made;
}

void Gradient::Init() { s_GradientInit(this); }
void Gradient::Cleanup() { s_GradientCleanup(this); }

void Gradient::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Gradient>(kEngineAssemblyFileName, kEngine, "Gradient", nullptr, kSealed)
        .Field("m_Ptr", &Gradient::m_Ptr, kFieldPrivate)
        .Method<&Gradient::Construct>(".ctor")
        .Method<&Gradient::Init>("Init", kMethodPrivate)
        .Method<&Gradient::Cleanup>("Cleanup", kMethodPrivate)
        .Done();
}
} // namespace OrvexEngine
