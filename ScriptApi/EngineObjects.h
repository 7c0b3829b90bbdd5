#pragma once
// The managed side of engine objects: OrvexEngine.Object and the classes that game scripts derive
// from. Each is {object header, m_InstanceID, m_CachedPtr} (Managed::WrapperObject); script
// classes add their fields after it.
//
//   struct Mover : OrvexEngine::MonoBehaviour { float m_Speed; void Update(); static void
//   RegisterManagedClass(); };

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
struct Object : Managed::WrapperObject
{
    static void RegisterManagedClass();
};

struct Component : Object
{
    static void RegisterManagedClass();
};

struct Behaviour : Component
{
    static void RegisterManagedClass();
};

struct MonoBehaviour : Behaviour
{
    static void RegisterManagedClass();
};

struct ScriptableObject : Object
{
    static void RegisterManagedClass();
};

struct StateMachineBehaviour : ScriptableObject
{
    static void RegisterManagedClass();
};

struct GameObject : Object
{
    static void RegisterManagedClass();
};

struct Transform : Component
{
    static void RegisterManagedClass();
};

struct Camera : Behaviour
{
    static void RegisterManagedClass();
};

struct Texture : Object
{
    static void RegisterManagedClass();
};

struct RenderTexture : Texture
{
    static void RegisterManagedClass();
};

// The geometry asset (engine class 43).
struct Mesh : Object
{
    static void RegisterManagedClass();
};

struct Font : Object
{
    static void RegisterManagedClass();
};

struct Animator : Behaviour
{
    static void RegisterManagedClass();
};

// Thrown by the engine for engine-state errors raised into scripts.
struct OrvexException : Managed::ExceptionObject
{
    static void RegisterManagedClass();
};
} // namespace OrvexEngine
