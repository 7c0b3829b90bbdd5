#pragma once
// The managed side of engine objects: OrvexEngine.Object and the classes that game scripts derive
// from. Each is {object header, m_InstanceID, m_CachedPtr} (Managed::WrapperObject); script
// classes add their fields after it.
//
//   struct Mover : OrvexEngine::MonoBehaviour { float m_Speed; void Update(); static void
//   RegisterManagedClass(); };

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"

#include <cstdint>

namespace OrvexEngine
{
struct ScriptableObject : Object
{
    // A script that constructs one itself gets a warning and an engine object bound to it; the
    // engine binds its own before the constructor runs, so the check does nothing for those.
    ScriptableObject();

    // Null, with an error logged, when no script class of that name derives from this class.
    static Ref<ScriptableObject> CreateInstance(Managed::StringObject* className);
    static Ref<ScriptableObject> CreateInstance(Managed::ObjectHeader* type);
    template <typename T> static Ref<T> CreateInstance();

    static void RegisterManagedClass();
};

struct StateMachineBehaviour : ScriptableObject
{
    static void RegisterManagedClass();
};

struct FontTextureRebuildCallback;

// A font asset. Its members and the rebuild notices are TextGenerator.cpp's, beside the text
// layout that uses them.
struct Font : Object
{
    FontTextureRebuildCallback* m_FontTextureRebuildCallback;

    // Process-wide subscribers to texture rebuilds of dynamic fonts (an OrvexAction`1 of Font);
    // null until a script subscribes, changed without a lock.
    static inline Managed::DelegateObject* textureRebuilt = nullptr;
    // A result of another class raises System.InvalidCastException.
    static void add_textureRebuilt(Managed::DelegateObject* value);
    static void remove_textureRebuilt(Managed::DelegateObject* value);

    Ref<Material> get_material() const;
    bool HasCharacter(char16_t c) const;
    bool get_dynamic() const;
    int32_t get_fontSize() const;

    // Called by the engine after it rebuilt a dynamic font's texture: the static subscribers,
    // then the font's own callback; a null font raises after the subscribers ran.
    static void InvokeTextureRebuilt_Internal(Font* font);

    static void RegisterManagedClass();
};

struct AnimatorStateInfo;

// The state-machine animator: parameters by name hash (StringToHash once, then the ID forms); its
// records and the other animation classes are AnimationClasses.h's.
struct Animator : Behaviour
{
    static int32_t StringToHash(Managed::StringObject* name);
    void SetFloat(int32_t id, float value);
    void SetFloatID(int32_t id, float value);
    bool GetBool(int32_t id);
    bool GetBoolID(int32_t id);
    void SetBool(int32_t id, bool value);
    void SetBoolID(int32_t id, bool value);
    void SetTrigger(Managed::StringObject* name);
    void SetTrigger(int32_t id);
    void SetTriggerString(Managed::StringObject* name);
    void SetTriggerID(int32_t id);
    void ResetTrigger(Managed::StringObject* name);
    void ResetTrigger(int32_t id);
    void ResetTriggerString(Managed::StringObject* name);
    void ResetTriggerID(int32_t id);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex);
    void set_speed(float value);
    Object* get_runtimeAnimatorController();
    // Without a time: negative infinity, the animator's "no time given".
    void Play(Managed::StringObject* stateName, int32_t layer);
    void Play(Managed::StringObject* stateName, int32_t layer, float normalizedTime);
    void Play(int32_t stateNameHash, int32_t layer, float normalizedTime);

    static void RegisterManagedClass();
};

// The particle system (engine class 198): play and simulate, on the system alone or with the
// systems below it. The child walk is the script layer's: only an unbroken chain of objects that
// carry systems is reached, root first, each child before its own children.
struct ParticleSystem : Component
{
    void Play() { Play(true); }
    void Play(bool withChildren);
    // Advances by t seconds of the systems' own time, restarting them first when restart is set.
    void Simulate(float t, bool withChildren, bool restart);

    static void RegisterManagedClass();

private:
    void Internal_Play();
    void Internal_Simulate(float t, bool restart);
    // Null for a null or destroyed root.
    static Managed::Array<ParticleSystem*>* GetParticleSystems(ParticleSystem* root);
    static void GetDirectParticleSystemChildrenRecursive(Transform* transform,
                                                         Managed::List<ParticleSystem*>* particleSystems);
};

template <typename T> Ref<T> ScriptableObject::CreateInstance()
{
    Managed::ObjectHeader* made = CreateInstance(Managed::ClassGetSystemType(Managed::ClassOf<T>())).Get();
    return static_cast<T*>(Binding::CastToClass(made, Managed::ClassOf<T>()));
}

// Thrown by the engine for engine-state errors raised into scripts. Three of its constructors set
// the result code; the runtime's deserializing one is left out, since nothing here deserializes
// exceptions.
struct OrvexException : Managed::ExceptionObject
{
    static constexpr int32_t Result = -2147467261; // E_POINTER

    Managed::StringObject* orvexStackTrace = nullptr; // written by nothing in this program

    // "A Orvex Runtime error occurred!".
    OrvexException();
    void Construct(Managed::StringObject* message);
    void Construct(Managed::StringObject* message, Managed::ExceptionObject* innerException);
    // A new exception as `new OrvexException(message, inner)` makes it, with the current trace.
    static OrvexException* New(const char* message, Managed::ExceptionObject* innerException = nullptr);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
