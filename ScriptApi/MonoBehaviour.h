#pragma once
// OrvexEngine.Behaviour (the enabled switch) and OrvexEngine.MonoBehaviour, the base of game
// scripts: delayed calls by name and coroutines.
//
//   Managed::Enumerator cBlink::Run() { co_yield WaitForSeconds::New(0.5f); Toggle(); }
//   void cBlink::Start() { StartCoroutine(Run()); InvokeRepeating(Str("Toggle"), 1.0f, 1.0f); }

#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/Component.h"

namespace OrvexEngine
{
struct Coroutine;

struct Behaviour : Component
{
    bool get_enabled() const;
    void set_enabled(bool value);
    // Enabled and its game object active in the hierarchy.
    bool get_isActiveAndEnabled() const;

    static void RegisterManagedClass();
};

struct MonoBehaviour : Behaviour
{
    // Calls the method named methodName on this behaviour after `time` seconds of game time.
    void Invoke(Managed::StringObject* methodName, float time);
    // The same, then every repeatRate seconds (0: once); a rate that is neither 0 nor above
    // 0.00001 raises OrvexEngine.OrvexException.
    void InvokeRepeating(Managed::StringObject* methodName, float time, float repeatRate);
    // Every pending Invoke and InvokeRepeating of this behaviour.
    void CancelInvoke();

    // Runs the first step now; null when the game object is inactive (logged).
    Coroutine* StartCoroutine(Managed::ObjectHeader* routine) { return StartCoroutine_Auto(routine); }
    Coroutine* StartCoroutine(Managed::Enumerator routine) { return StartCoroutine_Auto(routine); }
    Coroutine* StartCoroutine_Auto(Managed::ObjectHeader* routine);
    Coroutine* StartCoroutine(Managed::StringObject* methodName, Managed::ObjectHeader* value);
    Coroutine* StartCoroutine(Managed::StringObject* methodName) { return StartCoroutine(methodName, nullptr); }
    void StopCoroutine(Managed::StringObject* methodName);
    void StopCoroutine(Managed::Enumerator routine) { StopCoroutineViaEnumerator_Auto(routine); }
    void StopCoroutine(Coroutine* routine) { StopCoroutine_Auto(routine); }
    void StopCoroutineViaEnumerator_Auto(Managed::ObjectHeader* routine);
    void StopCoroutine_Auto(Coroutine* routine);

    static void RegisterManagedClass();

private:
    void Internal_CancelInvokeAll();
};
} // namespace OrvexEngine
