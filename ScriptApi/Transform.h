#pragma once
// OrvexEngine.Transform: position, rotation and scale relative to the parent, the parent link and
// the ordered children. Properties travel by address to their natives; the direction vectors, the
// world Euler angles and Rotate compute here from the rotation.
//
//   transform->set_position(transform->get_position() + transform->get_forward() * speed);
//   for (auto e = transform->GetEnumerator(); e->MoveNext();) Visit(e->get_Current());

#include "Platform/ManagedRuntime/Delegate.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"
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

struct RectTransform;

// RectTransform.ReapplyDrivenProperties (RectTransform driven): combined members run earliest first.
struct ReapplyDrivenProperties : Managed::DelegateObject
{
    static ReapplyDrivenProperties* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    // An exception stops the later members and propagates.
    void Invoke(RectTransform* driven);
    static void RegisterManagedClass();
};

// OrvexEngine.RectTransform: the rectangle of a UI element, placed in its parent's rectangle by two
// anchors, an anchored position, a size delta and a pivot. The five values and the rectangle come
// from the engine at every read (nothing is cached here); the edge offsets, the corners and the two
// editing operations compute from them.
//
//   rect->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10.0f, 30.0f);
struct RectTransform : Transform
{
    enum class Edge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    // Null until a script subscribes; the collector scans it.
    static inline ReapplyDrivenProperties* reapplyDrivenProperties = nullptr;
    // Combine or remove without a lock (main thread); a result of another class raises
    // System.InvalidCastException.
    static void add_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    static void remove_reapplyDrivenProperties(ReapplyDrivenProperties* value);
    // Called by the engine with the rectangle whose driven values must be applied again.
    static void SendReapplyDrivenProperties(RectTransform* driven);

    Rect get_rect() const;
    Vector2 get_anchorMin() const;
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax() const;
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition() const;
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta() const;
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot() const;
    void set_pivot(Vector2 value);

    // The lower-left and upper-right edges relative to the anchors.
    Vector2 get_offsetMin() const;
    void set_offsetMin(Vector2 value);
    Vector2 get_offsetMax() const;
    void set_offsetMax(Vector2 value);

    // Lower left, upper left, upper right, lower right into elements 0 to 3; an array that is null
    // or shorter than 4 is left alone with an error logged.
    void GetLocalCorners(Managed::Array<Vector3>* fourCornersArray) const;
    void GetWorldCorners(Managed::Array<Vector3>* fourCornersArray) const;
    // Anchors both ends of the axis to the parent's edge, `inset` away from it, `size` long.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Resizes along the axis to `size` keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    static void RegisterManagedClass();

private:
    // The parent rectangle's size, or (0, 0) without a live RectTransform parent.
    Vector2 GetParentSize() const;
};
void RegisterManagedClass(RectTransform::Edge*);
void RegisterManagedClass(RectTransform::Axis*);
} // namespace OrvexEngine
