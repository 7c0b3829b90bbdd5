#pragma once
// OrvexEngine.Object: the wrapper of an engine object, {object header, m_InstanceID, m_CachedPtr}
// (Managed::WrapperObject); every engine class and script class derives from it.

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

} // namespace OrvexEngine
