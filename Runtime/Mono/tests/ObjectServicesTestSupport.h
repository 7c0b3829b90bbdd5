#pragma once
// Shared by the object-service and invocation tests and the bridge benchmark: one engine
// behaviour class of its own (ID 280, "ServicesProbe") with a managed wrapper class of the same
// name deriving from the engine assembly's Behaviour, and the scripting-manager hooks that map the
// one to the other. No gtest here: the benchmark includes it too.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/Mono/tests/BridgeTestClasses.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"

class ServicesProbe : public Behaviour
{
    ORVEX_OBJECT_CLASS(ServicesProbe, Behaviour, 280, false)
public:
    ServicesProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
};
inline void ServicesProbe::RegisterClass()
{
    RegisterClassT<ServicesProbe>();
}
inline Object* ServicesProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<ServicesProbe>(label, mode);
}

struct ServicesProbeWrapper : OrvexEngine::Behaviour
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ServicesProbeWrapper>("Assembly-CSharp.dll", "", "ServicesProbe",
                                                    Managed::ClassOf<OrvexEngine::Behaviour>())
            .Done();
    }
};

namespace ObjectServicesTest
{
inline ScriptingClassPtr ClassForClassID(int classID)
{
    if (classID == ServicesProbe::kClassID)
        return Managed::ClassOf<ServicesProbeWrapper>();
    if (classID == 1)
        return Managed::ClassOf<OrvexEngine::GameObject>();
    return nullptr;
}

// Engine classes with the probe, the engine assembly's classes and the hooks, once per process.
inline void EnsureServicesSetUp()
{
    static const bool done = [] {
        EnsureBridgeEngineClasses();
        RegisterClassRegistration(ORVEX_CLASS_REGISTRATION(ServicesProbe));
        RegisterAllClasses();
        InitializeComponentRules();
        RegisterScriptApiClasses();
        return true;
    }();
    (void)done;
}

inline void InstallProbeHooks()
{
    ScriptingManagerHooks hooks{};
    hooks.classForClassID = &ClassForClassID;
    hooks.parentClassID = &SuperClassIDOf;
    SetScriptingManagerHooks(&hooks);
}
} // namespace ObjectServicesTest
