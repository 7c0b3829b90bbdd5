#pragma once
// OrvexEngine.Transform: position, rotation and scale relative to the parent, the parent link and
// the ordered children. Properties travel by address to their natives; the direction vectors, the
// world Euler angles and Rotate compute here from the rotation.
//
//   transform->set_position(transform->get_position() + transform->get_forward() * speed);
//   for (auto e = transform->GetEnumerator(); e->MoveNext();) Visit(e->get_Current());

#include "ScriptApi/Component.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};
// The managed registration, found by argument-dependent look-up.
void RegisterManagedClass(Space*);

struct Transform : Component
{
    // The children enumerator: asks for the count at every step and fetches each child when read.
    struct Enumerator : Managed::ObjectHeader
    {
        Transform* outer = nullptr;
        int32_t currentIndex = -1;

        static Enumerator* New(Transform* outer);
        bool MoveNext();
        Ref<Transform> get_Current();
        void Reset() { currentIndex = -1; }
        static void RegisterManagedClass();
    };

    Vector3 get_position() const;
    void set_position(Vector3 value);
    Vector3 get_localPosition() const;
    void set_localPosition(Vector3 value);
    Vector3 get_localEulerAngles() const;
    void set_localEulerAngles(Vector3 value);
    Quaternion get_rotation() const;
    void set_rotation(Quaternion value);
    Quaternion get_localRotation() const;
    void set_localRotation(Quaternion value);
    Vector3 get_localScale() const;
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale() const;
    Matrix4x4 get_worldToLocalMatrix() const;
    Vector3 get_eulerAngles() const;
    void set_eulerAngles(Vector3 value);
    Vector3 get_right() const;
    Vector3 get_up() const;
    Vector3 get_forward() const;

    Ref<Transform> get_parent() const { return get_parentInternal(); }
    // A rect transform warns first: UI wants SetParent (p, false).
    void set_parent(Ref<Transform> value);
    void SetParent(Ref<Transform> parent) { SetParent(parent, true); }
    void SetParent(Ref<Transform> parent, bool worldPositionStays);
    Ref<Transform> get_root() const;
    int32_t get_childCount() const;
    Ref<Transform> GetChild(int32_t index) const;
    // A "/"-separated path of child names below this transform, or null.
    Ref<Transform> Find(Managed::StringObject* name) const;
    Ref<Transform> FindChild(Managed::StringObject* name) const { return Find(name); }
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int32_t index);
    bool get_hasChanged() const;
    void set_hasChanged(bool value);

    Vector3 TransformDirection(Vector3 direction) const;
    Vector3 TransformPoint(Vector3 position) const;
    Vector3 InverseTransformPoint(Vector3 position) const;
    void LookAt(Vector3 worldPosition);
    void Rotate(Vector3 eulerAngles) { Rotate(eulerAngles, Space::Self); }
    void Rotate(Vector3 eulerAngles, Space relativeTo);

    Enumerator* GetEnumerator() { return Enumerator::New(this); }

    static void RegisterManagedClass();

private:
    Ref<Transform> get_parentInternal() const;
    void set_parentInternal(Ref<Transform> value);
};

// Registered as its own class so rect transforms get their own wrapper; its members come later.
struct RectTransform : Transform
{
    static void RegisterManagedClass();
};
} // namespace OrvexEngine
