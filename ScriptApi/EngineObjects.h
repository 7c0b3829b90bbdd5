#pragma once
// The managed side of engine objects: OrvexEngine.Object and the classes that game scripts derive
// from. Each is {object header, m_InstanceID, m_CachedPtr} (Managed::WrapperObject); script
// classes add their fields after it.
//
//   struct Mover : OrvexEngine::MonoBehaviour { float m_Speed; void Update(); static void
//   RegisterManagedClass(); };

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/HideFlags.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace OrvexEngine
{
struct Quaternion;
struct Vector3;

// The wrapper of an engine object: {m_InstanceID, m_CachedPtr} after the header (m_CachedPtr at
// offset 24 on 64-bit). A wrapper whose engine object is gone reads as null (see Ref.h).
struct Object : Managed::WrapperObject
{
    int32_t GetInstanceID() const { return m_InstanceID; }
    // The instance ID; never enters the engine.
    int32_t GetHashCode() const { return m_InstanceID; }
    // Equal to `other` cast to Object (anything else counts as null) under CompareBaseObjects.
    bool Equals(Managed::ObjectHeader* other) const;
    // "name (class)" of the engine object, "null" when it is gone.
    Managed::StringObject* ToString() const;
    Managed::StringObject* get_name() const;
    void set_name(Managed::StringObject* value);
    void set_hideFlags(HideFlags value);

    // Clones with "(Clone)" appended to the name; a null original raises System.ArgumentException.
    static Ref<Object> Instantiate(Ref<Object> original);
    static Ref<Object> Instantiate(Ref<Object> original, const Vector3& position, const Quaternion& rotation);
    template <typename T> static Ref<T> Instantiate(Ref<T> original);
    static void Destroy(Ref<Object> obj);
    static void Destroy(Ref<Object> obj, float t);
    static void DestroyImmediate(Ref<Object> obj);
    static void DestroyImmediate(Ref<Object> obj, bool allowDestroyingAssets);
    static void DontDestroyOnLoad(Ref<Object> target);
    // `type` is a System.Type object. Live objects of it, lowest instance ID first; null (and an
    // error logged) for a null type or one outside OrvexEngine.Object.
    static Managed::Array<Object*>* FindObjectsOfType(Managed::ObjectHeader* type);
    // The lowest instance ID, or null; a null type raises System.NullReferenceException.
    static Ref<Object> FindObjectOfType(Managed::ObjectHeader* type);
    template <typename T> static Ref<T> FindObjectOfType();

    static bool CompareBaseObjects(const Object* lhs, const Object* rhs);
    static bool op_Equality(Ref<Object> x, Ref<Object> y) { return CompareBaseObjects(x.Get(), y.Get()); }
    static bool op_Inequality(Ref<Object> x, Ref<Object> y) { return !CompareBaseObjects(x.Get(), y.Get()); }
    static bool op_Implicit(Ref<Object> exists) { return static_cast<bool>(exists); }

    static void RegisterManagedClass();

private:
    void* GetCachedPtr() const { return m_CachedPtr; }
    static bool IsNativeObjectAlive(const Object* o);
    static void CheckNullArgument(const void* arg, const char* message);
    static Ref<Object> Internal_CloneSingle(Ref<Object> data);
    static Ref<Object> Internal_InstantiateSingle(Ref<Object> data, const Vector3& position, const Quaternion& rotation);
    friend bool Binding::CompareWrappers(const Managed::WrapperObject*, const Managed::WrapperObject*);
    friend bool Binding::WrapperIsAlive(const Managed::WrapperObject*);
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

// The generic families: one shared body each, specialised only in the final checked cast.
namespace Binding
{
Managed::ObjectHeader* CastToClass(Managed::ObjectHeader* object, const Managed::ClassRecord* klass);
} // namespace Binding

template <typename T> Ref<T> Object::Instantiate(Ref<T> original)
{
    Managed::ObjectHeader* clone = Instantiate(Ref<Object>(original)).Get();
    return static_cast<T*>(Binding::CastToClass(clone, Managed::ClassOf<T>()));
}

template <typename T> Ref<T> Object::FindObjectOfType()
{
    Managed::ObjectHeader* found = FindObjectOfType(Managed::ClassGetSystemType(Managed::ClassOf<T>())).Get();
    return static_cast<T*>(Binding::CastToClass(found, Managed::ClassOf<T>()));
}

template <typename T> Ref<T> ScriptableObject::CreateInstance()
{
    Managed::ObjectHeader* made = CreateInstance(Managed::ClassGetSystemType(Managed::ClassOf<T>())).Get();
    return static_cast<T*>(Binding::CastToClass(made, Managed::ClassOf<T>()));
}

// Thrown by the engine for engine-state errors raised into scripts.
struct OrvexException : Managed::ExceptionObject
{
    static void RegisterManagedClass();
};
} // namespace OrvexEngine
