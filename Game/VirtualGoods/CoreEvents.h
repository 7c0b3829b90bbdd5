#pragma once
// CoreEvents: the boot scene's component that starts the store kit's native core. The first one to
// wake becomes `instance`, survives later scene loads and hands the settings' secret and native
// debug switch to kestroCore_Init; any later one destroys its own game object.

#include "ScriptApi/EngineObjects.h"

namespace KestroKit
{
struct CoreEvents : OrvexEngine::MonoBehaviour
{
    static constexpr const char* TAG = "KESTRO CoreEvents";
    static inline CoreEvents* instance = nullptr;

    void Awake();
    // Starts the native core (debug line "Initializing CoreEvents and Kestro Core ...").
    static void Initialize();

    static void RegisterManagedClass();
};
} // namespace KestroKit
