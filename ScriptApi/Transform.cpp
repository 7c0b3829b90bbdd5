/*
 * Carries the scripts' Transform and RectTransform calls to the engine's natives and computes the
 * remaining properties from those calls. Values cross by address through the small Read, Write and
 * Apply helpers, and nothing read is cached, so each property access is a new native call. World
 * Euler angles, axis directions and rotations are built from the rotation quaternion; rectangle
 * offsets, insets and sizes are built from anchors, pivot, anchored position and size delta.
 * Children are walked by an enumerator holding only its transform and an index. RectTransform also
 * keeps one static delegate, shared by all instances, that the engine has invoked when driven
 * properties must be applied again.
 */
#include "ScriptApi/Transform.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Internal/DebugSlots.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using TransformArg = ScriptingObjectPtr;
using V3 = InternalCallSlot<void(TransformArg, Vector3f*)>;
using Q = InternalCallSlot<void(TransformArg, Quaternionf*)>;
using V3Call = InternalCallSlot<void(Vector3f*, TransformArg, Vector3f*)>;

// Getters and setters have the same C++ type, because a getter writes through the pointer and a
// setter reads through it. The compiler therefore cannot tell a getter slot from a setter slot,
// and only the string and the name keep them apart.
V3 s_GetPosition{"OrvexEngine.Transform::INTERNAL_get_position(OrvexEngine.Vector3&)"};
V3 s_SetPosition{"OrvexEngine.Transform::INTERNAL_set_position(OrvexEngine.Vector3&)"};
V3 s_GetLocalPosition{"OrvexEngine.Transform::INTERNAL_get_localPosition(OrvexEngine.Vector3&)"};
V3 s_SetLocalPosition{"OrvexEngine.Transform::INTERNAL_set_localPosition(OrvexEngine.Vector3&)"};
V3 s_GetLocalEulerAngles{"OrvexEngine.Transform::INTERNAL_get_localEulerAngles(OrvexEngine.Vector3&)"};
V3 s_SetLocalEulerAngles{"OrvexEngine.Transform::INTERNAL_set_localEulerAngles(OrvexEngine.Vector3&)"};
Q s_GetRotation{"OrvexEngine.Transform::INTERNAL_get_rotation(OrvexEngine.Quaternion&)"};
Q s_SetRotation{"OrvexEngine.Transform::INTERNAL_set_rotation(OrvexEngine.Quaternion&)"};
Q s_GetLocalRotation{"OrvexEngine.Transform::INTERNAL_get_localRotation(OrvexEngine.Quaternion&)"};
Q s_SetLocalRotation{"OrvexEngine.Transform::INTERNAL_set_localRotation(OrvexEngine.Quaternion&)"};
V3 s_GetLocalScale{"OrvexEngine.Transform::INTERNAL_get_localScale(OrvexEngine.Vector3&)"};
V3 s_SetLocalScale{"OrvexEngine.Transform::INTERNAL_set_localScale(OrvexEngine.Vector3&)"};
V3 s_GetLossyScale{"OrvexEngine.Transform::INTERNAL_get_lossyScale(OrvexEngine.Vector3&)"};
InternalCallSlot<void(TransformArg, Matrix4x4f*)> s_GetWorldToLocal{
    "OrvexEngine.Transform::INTERNAL_get_worldToLocalMatrix(OrvexEngine.Matrix4x4&)"};
InternalCallSlot<TransformArg(TransformArg)> s_GetParentInternal{"OrvexEngine.Transform::get_parentInternal()"};
InternalCallSlot<void(TransformArg, TransformArg)> s_SetParentInternal{
    "OrvexEngine.Transform::set_parentInternal(OrvexEngine.Transform)"};
// Unlike the native behind the parent property, this one takes a flag for keeping the world
// position.
InternalCallSlot<void(TransformArg, TransformArg, bool)> s_SetParent{
    "OrvexEngine.Transform::SetParent(OrvexEngine.Transform,System.Boolean)"};
InternalCallSlot<TransformArg(TransformArg)> s_GetRoot{"OrvexEngine.Transform::get_root()"};
InternalCallSlot<int32_t(TransformArg)> s_GetChildCount{"OrvexEngine.Transform::get_childCount()"};
InternalCallSlot<TransformArg(TransformArg, int32_t)> s_GetChild{"OrvexEngine.Transform::GetChild(System.Int32)"};
InternalCallSlot<TransformArg(TransformArg, ScriptingStringPtr)> s_Find{"OrvexEngine.Transform::Find(System.String)"};
InternalCallSlot<void(TransformArg)> s_SetAsFirstSibling{"OrvexEngine.Transform::SetAsFirstSibling()"};
InternalCallSlot<void(TransformArg)> s_SetAsLastSibling{"OrvexEngine.Transform::SetAsLastSibling()"};
InternalCallSlot<void(TransformArg, int32_t)> s_SetSiblingIndex{"OrvexEngine.Transform::SetSiblingIndex(System.Int32)"};
InternalCallSlot<bool(TransformArg)> s_GetHasChanged{"OrvexEngine.Transform::get_hasChanged()"};
InternalCallSlot<void(TransformArg, bool)> s_SetHasChanged{"OrvexEngine.Transform::set_hasChanged(System.Boolean)"};
// The first pointer receives the result. It does not appear in the signature string, which names
// only the transform and the argument vector.
V3Call s_TransformDirection{
    "OrvexEngine.Transform::INTERNAL_CALL_TransformDirection(OrvexEngine.Transform,OrvexEngine.Vector3&)"};
V3Call s_TransformPoint{
    "OrvexEngine.Transform::INTERNAL_CALL_TransformPoint(OrvexEngine.Transform,OrvexEngine.Vector3&)"};
// The engine's own: several points of one transform in one call and one walk up the parents.
InternalCallSlot<void(TransformArg, Vector3f*, int32_t)> s_TransformPoints{
    "OrvexEngine.Transform::INTERNAL_CALL_TransformPoints(OrvexEngine.Transform,OrvexEngine.Vector3&,System.Int32)"};
V3Call s_InverseTransformPoint{
    "OrvexEngine.Transform::INTERNAL_CALL_InverseTransformPoint(OrvexEngine.Transform,OrvexEngine.Vector3&)"};
// Returns nothing: both vectors are inputs, the point to look at and then the up direction, and
// both go by address.
InternalCallSlot<void(TransformArg, Vector3f*, Vector3f*)> s_LookAt{
    "OrvexEngine.Transform::INTERNAL_CALL_LookAt(OrvexEngine.Transform,OrvexEngine.Vector3&,OrvexEngine.Vector3&)"};

using V2 = InternalCallSlot<void(TransformArg, Vector2f*)>;
InternalCallSlot<void(TransformArg, Rectf*)> s_GetRect{"OrvexEngine.RectTransform::INTERNAL_get_rect(OrvexEngine.Rect&)"};
V2 s_GetAnchorMin{"OrvexEngine.RectTransform::INTERNAL_get_anchorMin(OrvexEngine.Vector2&)"};
V2 s_SetAnchorMin{"OrvexEngine.RectTransform::INTERNAL_set_anchorMin(OrvexEngine.Vector2&)"};
V2 s_GetAnchorMax{"OrvexEngine.RectTransform::INTERNAL_get_anchorMax(OrvexEngine.Vector2&)"};
V2 s_SetAnchorMax{"OrvexEngine.RectTransform::INTERNAL_set_anchorMax(OrvexEngine.Vector2&)"};
V2 s_GetAnchoredPosition{"OrvexEngine.RectTransform::INTERNAL_get_anchoredPosition(OrvexEngine.Vector2&)"};
V2 s_SetAnchoredPosition{"OrvexEngine.RectTransform::INTERNAL_set_anchoredPosition(OrvexEngine.Vector2&)"};
V2 s_GetSizeDelta{"OrvexEngine.RectTransform::INTERNAL_get_sizeDelta(OrvexEngine.Vector2&)"};
V2 s_SetSizeDelta{"OrvexEngine.RectTransform::INTERNAL_set_sizeDelta(OrvexEngine.Vector2&)"};
V2 s_GetPivot{"OrvexEngine.RectTransform::INTERNAL_get_pivot(OrvexEngine.Vector2&)"};
V2 s_SetPivot{"OrvexEngine.RectTransform::INTERNAL_set_pivot(OrvexEngine.Vector2&)"};

constexpr const char* kLocalCornersError =
    "Calling GetLocalCorners with an array that is null or has less than 4 elements.";
constexpr const char* kWorldCornersError =
    "Calling GetWorldCorners with an array that is null or has less than 4 elements.";

constexpr const char* kRectTransformParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with the "
    "worldPositionStays argument set to false. This will retain local orientation and scale rather than world "
    "orientation and scale, which can prevent common UI scaling issues.";

TransformArg TransformSelf(const Transform* t)
{
    // Slots take a non-const object pointer, so the const members need this cast to call them.
    return const_cast<Transform*>(t);
}

// The script types and the engine's records share their layout (checked where the types are made).
Vector3f* Native(Vector3* v)
{
    // Nothing is copied or converted. The native reads and writes the script value in place, so a
    // change to the field layout of either type would corrupt values without a compile error here.
    return reinterpret_cast<Vector3f*>(v);
}
Quaternionf* Native(Quaternion* q)
{
    return reinterpret_cast<Quaternionf*>(q);
}
Vector2f* Native(Vector2* v)
{
    return reinterpret_cast<Vector2f*>(v);
}

Vector3 Read(V3& slot, const Transform* t)
{
    // Zeroed first, so the caller gets a zero vector if the native returns without writing. The
    // slot's type picks which Read overload runs.
    Vector3 value{};
    slot(TransformSelf(t), Native(&value));
    return value;
}
void Write(V3& slot, Transform* t, Vector3 value)
{
    // The value was taken by copy, so the native sees the address of this function's own
    // parameter, which is good only until the call returns.
    slot(t, Native(&value));
}
Quaternion Read(Q& slot, const Transform* t)
{
    Quaternion value{};
    slot(TransformSelf(t), Native(&value));
    return value;
}
void Write(Q& slot, Transform* t, Quaternion value)
{
    slot(t, Native(&value));
}
Vector2 Read(V2& slot, const Transform* t)
{
    Vector2 value{};
    slot(TransformSelf(t), Native(&value));
    return value;
}
void Write(V2& slot, Transform* t, Vector2 value)
{
    slot(t, Native(&value));
}
Vector3 Apply(V3Call& slot, const Transform* t, Vector3 argument)
{
    // Result and argument are separate locals, so the native can write its output without
    // overwriting input it still has to read.
    Vector3 result{};
    slot(Native(&result), TransformSelf(t), Native(&argument));
    return result;
}
} // namespace

Vector3 Transform::get_position() const { return Read(s_GetPosition, this); }
void Transform::set_position(Vector3 value) { Write(s_SetPosition, this, value); }
Vector3 Transform::get_localPosition() const { return Read(s_GetLocalPosition, this); }
void Transform::set_localPosition(Vector3 value) { Write(s_SetLocalPosition, this, value); }
Vector3 Transform::get_localEulerAngles() const { return Read(s_GetLocalEulerAngles, this); }
void Transform::set_localEulerAngles(Vector3 value) { Write(s_SetLocalEulerAngles, this, value); }
Quaternion Transform::get_rotation() const { return Read(s_GetRotation, this); }
void Transform::set_rotation(Quaternion value) { Write(s_SetRotation, this, value); }
Quaternion Transform::get_localRotation() const { return Read(s_GetLocalRotation, this); }
void Transform::set_localRotation(Quaternion value) { Write(s_SetLocalRotation, this, value); }
Vector3 Transform::get_localScale() const { return Read(s_GetLocalScale, this); }
void Transform::set_localScale(Vector3 value) { Write(s_SetLocalScale, this, value); }
Vector3 Transform::get_lossyScale() const { return Read(s_GetLossyScale, this); }

Matrix4x4 Transform::get_worldToLocalMatrix() const
{
    // Goes to the slot directly, as the Read helpers cover vectors and quaternions but not
    // matrices.
    Matrix4x4 value{};
    s_GetWorldToLocal(TransformSelf(this), reinterpret_cast<Matrix4x4f*>(&value));
    return value;
}

// World angles have no native of their own, unlike the local ones: they are worked out from the
// quaternion on every read and turned into one on every write. The angles read back therefore need
// not be the numbers that were set, even though the rotation is the same.
Vector3 Transform::get_eulerAngles() const { return get_rotation().get_eulerAngles(); }
void Transform::set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }
// This axis and the two below are the unit axes turned by the world rotation. Scale takes no part,
// so they stay of length one for a unit quaternion. With a quarter turn about y, forward goes from
// (0, 0, 1) to (1, 0, 0).
Vector3 Transform::get_right() const { return get_rotation() * Vector3{1.0f, 0.0f, 0.0f}; }
Vector3 Transform::get_up() const { return get_rotation() * Vector3{0.0f, 1.0f, 0.0f}; }
Vector3 Transform::get_forward() const { return get_rotation() * Vector3{0.0f, 0.0f, 1.0f}; }

void Transform::set_parent(Ref<Transform> value)
{
    // Asks for the object's runtime class, because a RectTransform is often held as a plain
    // Transform. The message is advice only, and the parent is set afterwards in either case.
    if (Managed::ObjectIsInstance(this, Managed::ClassOf<RectTransform>()) != nullptr)
        DebugSlots::s_InternalLog(1, Managed::StringNew(kRectTransformParentWarning), this); // as Debug.LogWarning
    set_parentInternal(value);
}

Ref<Transform> Transform::get_parentInternal() const
{
    // The slot returns a general object pointer. The static cast checks nothing and relies on the
    // native handing back a Transform, as it does for the root, child and find calls below.
    return static_cast<Transform*>(s_GetParentInternal(TransformSelf(this)));
}

void Transform::set_parentInternal(Ref<Transform> value)
{
    s_SetParentInternal(this, value.Get());
}

void Transform::SetParent(Ref<Transform> parent, bool worldPositionStays)
{
    // The flag goes to the native unchanged. Passing false is what the warning in set_parent
    // recommends for RectTransforms.
    s_SetParent(this, parent.Get(), worldPositionStays);
}

Ref<Transform> Transform::get_root() const
{
    return static_cast<Transform*>(s_GetRoot(TransformSelf(this)));
}

int32_t Transform::get_childCount() const
{
    return s_GetChildCount(TransformSelf(this));
}

Ref<Transform> Transform::GetChild(int32_t index) const
{
    // The index is passed on as given, with no range check on this side.
    return static_cast<Transform*>(s_GetChild(TransformSelf(this), index));
}

Ref<Transform> Transform::Find(Managed::StringObject* name) const
{
    return static_cast<Transform*>(s_Find(TransformSelf(this), name));
}

void Transform::SetAsFirstSibling() { s_SetAsFirstSibling(this); }
void Transform::SetAsLastSibling() { s_SetAsLastSibling(this); }
void Transform::SetSiblingIndex(int32_t index) { s_SetSiblingIndex(this, index); }
bool Transform::get_hasChanged() const { return s_GetHasChanged(TransformSelf(this)); }
void Transform::set_hasChanged(bool value) { s_SetHasChanged(this, value); }

Vector3 Transform::TransformDirection(Vector3 direction) const
{
    return Apply(s_TransformDirection, this, direction);
}

Vector3 Transform::TransformPoint(Vector3 position) const
{
    return Apply(s_TransformPoint, this, position);
}

Vector3 Transform::InverseTransformPoint(Vector3 position) const
{
    return Apply(s_InverseTransformPoint, this, position);
}

void Transform::LookAt(Vector3 worldPosition)
{
    // The up direction is fixed to the world's y axis. It is a named local because the native
    // needs an address to read from.
    Vector3 up{0.0f, 1.0f, 0.0f};
    s_LookAt(this, Native(&worldPosition), Native(&up));
}

// Adds a turn to the current orientation, either about the transform's own axes or about the
// world's. Take no parent, a present quarter turn about z and a new quarter turn about y. With
// Self the transform's x axis ends at (0, 0, -1); with the world space it ends at (0, 1, 0).
void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    const Quaternion e = Quaternion::Euler(eulerAngles);
    if (relativeTo == Space::Self)
    {
        // The new turn stands on the right, so it is applied first, in the transform's own frame.
        // Only the local rotation is involved, and the parents do not matter.
        set_localRotation(get_localRotation() * e);
        return;
    }
    // Turning about a world axis: conjugate the turn into this transform's frame first.
    const Quaternion r = get_rotation();
    const Quaternion inverse = Quaternion::Inverse(get_rotation());
    const Quaternion again = get_rotation();
    // Nothing is written between the three reads, so for a unit quaternion the product reduces to
    // e * r: the present rotation first, then the turn about the world's axes. Swapping the
    // factors would give the Self behaviour instead.
    set_rotation(r * (inverse * e * again));
}

Transform::Enumerator* Transform::Enumerator::New(Transform* outer)
{
    auto* e = static_cast<Enumerator*>(Managed::ObjectNewConstructed(Managed::ClassOf<Enumerator>()));
    e->outer = outer;
    // Stands before the first child, so MoveNext has to be called before get_Current.
    e->currentIndex = -1;
    return e;
}

bool Transform::Enumerator::MoveNext()
{
    // The count is asked again at each step, so the end of the loop follows children being added
    // or removed on the way. With three children the index goes 0, 1, 2 with true, then 3 with
    // false; with none, the first call already gives false.
    const int32_t count = Ref<Transform>(outer)->get_childCount();
    ++currentIndex;
    return currentIndex < count;
}

Ref<Transform> Transform::Enumerator::get_Current()
{
    // Meaningful only after MoveNext has returned true: before the first step this would ask for
    // child -1, and after the last for an index equal to the count. Each read fetches the child
    // again.
    return Ref<Transform>(outer)->GetChild(currentIndex);
}

void Transform::Enumerator::RegisterManagedClass()
{
    using namespace Managed;
    using E = Enumerator;
    // The slash in the name places the type inside Transform, as it does for the nested
    // RectTransform types further down.
    ClassBuilder<E>(kEngineAssemblyFileName, kEngine, "Transform/Enumerator", nullptr, kSealed)
        .Field("outer", &E::outer, kFieldPrivate)
        .Field("currentIndex", &E::currentIndex, kFieldPrivate)
        .Method<&E::MoveNext>("MoveNext")
        .Method<&E::get_Current>("get_Current")
        .Method<&E::Reset>("Reset")
        .Done();
}

void RegisterManagedClass(Space*)
{
    Managed::ClassBuilder<Space>(kEngineAssemblyFileName, kEngine, "Space", nullptr, kSealed).Done();
}

void Transform::RegisterManagedClass()
{
    using namespace Managed;
    using T = Transform;
    using R = Ref<Transform>;
    // Component is the parent class. SetParent and Rotate each have two overloads under one
    // managed name, so their addresses are cast to the exact signature. The parentInternal pair is
    // registered as private, leaving scripts the parent property, whose setter gives the warning.
    ClassBuilder<T>(kEngineAssemblyFileName, kEngine, "Transform", ClassOf<Component>())
        .Method<&T::get_position>("get_position")
        .Method<&T::set_position>("set_position")
        .Method<&T::get_localPosition>("get_localPosition")
        .Method<&T::set_localPosition>("set_localPosition")
        .Method<&T::get_localEulerAngles>("get_localEulerAngles")
        .Method<&T::set_localEulerAngles>("set_localEulerAngles")
        .Method<&T::get_rotation>("get_rotation")
        .Method<&T::set_rotation>("set_rotation")
        .Method<&T::get_localRotation>("get_localRotation")
        .Method<&T::set_localRotation>("set_localRotation")
        .Method<&T::get_localScale>("get_localScale")
        .Method<&T::set_localScale>("set_localScale")
        .Method<&T::get_lossyScale>("get_lossyScale")
        .Method<&T::get_worldToLocalMatrix>("get_worldToLocalMatrix")
        .Method<&T::get_eulerAngles>("get_eulerAngles")
        .Method<&T::set_eulerAngles>("set_eulerAngles")
        .Method<&T::get_right>("get_right")
        .Method<&T::get_up>("get_up")
        .Method<&T::get_forward>("get_forward")
        .Method<&T::get_parent>("get_parent")
        .Method<&T::set_parent>("set_parent")
        .Method<&T::get_parentInternal>("get_parentInternal", kMethodPrivate)
        .Method<&T::set_parentInternal>("set_parentInternal", kMethodPrivate)
        .Method<static_cast<void (T::*)(R)>(&T::SetParent)>("SetParent")
        .Method<static_cast<void (T::*)(R, bool)>(&T::SetParent)>("SetParent")
        .Method<&T::get_root>("get_root")
        .Method<&T::get_childCount>("get_childCount")
        .Method<&T::GetChild>("GetChild")
        .Method<&T::Find>("Find")
        .Method<&T::FindChild>("FindChild")
        .Method<&T::SetAsFirstSibling>("SetAsFirstSibling")
        .Method<&T::SetAsLastSibling>("SetAsLastSibling")
        .Method<&T::SetSiblingIndex>("SetSiblingIndex")
        .Method<&T::get_hasChanged>("get_hasChanged")
        .Method<&T::set_hasChanged>("set_hasChanged")
        .Method<&T::TransformDirection>("TransformDirection")
        .Method<&T::TransformPoint>("TransformPoint")
        .Method<&T::InverseTransformPoint>("InverseTransformPoint")
        .Method<&T::LookAt>("LookAt")
        .Method<static_cast<void (T::*)(Vector3)>(&T::Rotate)>("Rotate")
        .Method<static_cast<void (T::*)(Vector3, Space)>(&T::Rotate)>("Rotate")
        .Method<&T::GetEnumerator>("GetEnumerator")
        .Done();
}

// Guards the reinterpret casts on these two types. It compares sizes only, so a reordering of
// fields would still pass.
static_assert(sizeof(Vector2) == sizeof(Vector2f) && sizeof(Rect) == sizeof(Rectf));

ReapplyDrivenProperties* ReapplyDrivenProperties::New(Managed::ObjectHeader* target, const Managed::MethodRecord* method)
{
    // Binds a target object and a method into a delegate of this class, the type that the add and
    // remove functions below insist on.
    return static_cast<ReapplyDrivenProperties*>(
        Managed::DelegateNew(Managed::ClassOf<ReapplyDrivenProperties>(), target, method));
}

void ReapplyDrivenProperties::Invoke(RectTransform* driven)
{
    // The argument array holds the object pointer itself, not the address of the variable.
    void* args[1] = {driven};
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(this, args, &exception);
    // The invocation reports a script exception through the out pointer instead of letting it pass
    // through. Raising it here brings it to the caller, and without this it would be lost.
    if (exception != nullptr)
        Managed::Raise(exception);
}

void ReapplyDrivenProperties::RegisterManagedClass()
{
    // Deriving from the runtime's multicast delegate is what allows several handlers to be
    // combined into one value.
    Managed::ClassBuilder<ReapplyDrivenProperties>(kEngineAssemblyFileName, kEngine,
                                                   "RectTransform/ReapplyDrivenProperties",
                                                   Managed::Corlib().m_MulticastDelegate, kSealed)
        .Done();
}

void RegisterManagedClass(RectTransform::Edge*)
{
    Managed::ClassBuilder<RectTransform::Edge>(kEngineAssemblyFileName, kEngine, "RectTransform/Edge", nullptr, kSealed)
        .Done();
}

void RegisterManagedClass(RectTransform::Axis*)
{
    Managed::ClassBuilder<RectTransform::Axis>(kEngineAssemblyFileName, kEngine, "RectTransform/Axis", nullptr, kSealed)
        .Done();
}

void RectTransform::add_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    // Combining makes a new delegate and leaves the old one as it was, so the result must be
    // stored back. The field is null until the first handler is added, and combining with null
    // gives the other operand. The checked cast is needed because the result has the general
    // delegate type.
    Managed::DelegateObject* combined = Managed::DelegateCombine(reapplyDrivenProperties, value);
    reapplyDrivenProperties = static_cast<ReapplyDrivenProperties*>(
        Managed::ObjectCastChecked(combined, Managed::ClassOf<ReapplyDrivenProperties>()));
}

void RectTransform::remove_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    // Taking out the last remaining handler gives null, which is the state
    // SendReapplyDrivenProperties tests for.
    Managed::DelegateObject* left = Managed::DelegateRemove(reapplyDrivenProperties, value);
    reapplyDrivenProperties = static_cast<ReapplyDrivenProperties*>(
        Managed::ObjectCastChecked(left, Managed::ClassOf<ReapplyDrivenProperties>()));
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    // With no handlers the notification does nothing; calling Invoke on a null delegate would
    // fail.
    if (reapplyDrivenProperties != nullptr)
        reapplyDrivenProperties->Invoke(driven);
}

Rect RectTransform::get_rect() const
{
    Rect value{};
    s_GetRect(TransformSelf(this), reinterpret_cast<Rectf*>(&value));
    return value;
}

Vector2 RectTransform::get_anchorMin() const { return Read(s_GetAnchorMin, this); }
void RectTransform::set_anchorMin(Vector2 value) { Write(s_SetAnchorMin, this, value); }
Vector2 RectTransform::get_anchorMax() const { return Read(s_GetAnchorMax, this); }
void RectTransform::set_anchorMax(Vector2 value) { Write(s_SetAnchorMax, this, value); }
Vector2 RectTransform::get_anchoredPosition() const { return Read(s_GetAnchoredPosition, this); }
void RectTransform::set_anchoredPosition(Vector2 value) { Write(s_SetAnchoredPosition, this, value); }
Vector2 RectTransform::get_sizeDelta() const { return Read(s_GetSizeDelta, this); }
void RectTransform::set_sizeDelta(Vector2 value) { Write(s_SetSizeDelta, this, value); }
Vector2 RectTransform::get_pivot() const { return Read(s_GetPivot, this); }
void RectTransform::set_pivot(Vector2 value) { Write(s_SetPivot, this, value); }

// Every property read below is a fresh native call, in the order the edits rely on.
Vector2 RectTransform::get_offsetMin() const
{
    // The lower corner lies below the anchored position by the pivot's share of the size. With
    // anchored position (10, 20), size delta (100, 50) and pivot (0.5, 0.5), it is (10 - 50, 20 -
    // 25) = (-40, -5).
    const Vector2 anchored = get_anchoredPosition();
    const Vector2 size = get_sizeDelta();
    return anchored - Vector2::Scale(size, get_pivot());
}

Vector2 RectTransform::get_offsetMax() const
{
    // The upper corner takes the share of the size left over by the pivot: with the numbers used
    // for get_offsetMin, (10 + 50, 20 + 25) = (60, 45).
    const Vector2 anchored = get_anchoredPosition();
    const Vector2 size = get_sizeDelta();
    return anchored + Vector2::Scale(size, Vector2::get_one() - get_pivot());
}

// Moves the lower corner and keeps the upper one where it is, by changing size and position
// together. From the example in get_offsetMin, setting (-60, -5) gives an offset of (-20, 0), a
// width of 120 and an anchored x of 10 - 10 = 0. The corners are then at x -60 and 60, so the
// upper one has not moved.
void RectTransform::set_offsetMin(Vector2 value)
{
    // Must be worked out before the size is written, because get_offsetMin itself depends on the
    // size.
    const Vector2 offset = value - get_offsetMin();
    set_sizeDelta(get_sizeDelta() - offset);
    const Vector2 anchored = get_anchoredPosition();
    set_anchoredPosition(anchored + Vector2::Scale(offset, Vector2::get_one() - get_pivot()));
}

void RectTransform::set_offsetMax(Vector2 value)
{
    // The mirror of set_offsetMin: size grows with the offset and the position moves by the
    // pivot's share, so the lower corner stays. From the same starting numbers, setting (80, 45)
    // gives an offset of 20 in x, a width of 120 and an anchored x of 20, which puts the corners
    // at -40 and 80.
    const Vector2 offset = value - get_offsetMax();
    set_sizeDelta(get_sizeDelta() + offset);
    const Vector2 anchored = get_anchoredPosition();
    set_anchoredPosition(anchored + Vector2::Scale(offset, get_pivot()));
}

void RectTransform::GetLocalCorners(Managed::Array<Vector3>* fourCornersArray) const
{
    // A null or short array is reported in the log and left untouched; no exception is raised. A
    // longer array is accepted, and elements past the fourth keep their contents.
    if (fourCornersArray == nullptr || fourCornersArray->m_Length < 4)
    {
        DebugSlots::s_InternalLog(2, Managed::StringNew(kLocalCornersError), nullptr); // as Debug.LogError
        return;
    }
    const Rect r = get_rect();
    const float x = r.get_x(), y = r.get_y(), xMax = r.get_xMax(), yMax = r.get_yMax();
    Managed::Array<Vector3>& corners = *fourCornersArray;
    // The order goes round the rectangle from the minimum corner: up the x side, across at yMax,
    // then down the xMax side. Callers index the corners by this order, so it has to stay. All
    // four lie at z 0 in the transform's own space.
    corners[0] = Vector3(x, y, 0.0f);
    corners[1] = Vector3(x, yMax, 0.0f);
    corners[2] = Vector3(xMax, yMax, 0.0f);
    corners[3] = Vector3(xMax, y, 0.0f);
}

void RectTransform::GetWorldCorners(Managed::Array<Vector3>* fourCornersArray) const
{
    // Checked here as well as in GetLocalCorners, so that the message names the function that was
    // called, and so that the native below never gets fewer than four elements.
    if (fourCornersArray == nullptr || fourCornersArray->m_Length < 4)
    {
        DebugSlots::s_InternalLog(2, Managed::StringNew(kWorldCornersError), nullptr); // as Debug.LogError
        return;
    }
    // The caller's array serves as the working buffer: it first holds the local corners, and the
    // native then replaces them in place with world positions. That call takes the address of
    // element 0 and a count, so it relies on the elements lying one after another.
    GetLocalCorners(fourCornersArray);
    // Each corner's TransformPoint, the four in one walk up the parents (the same results).
    s_TransformPoints(TransformSelf(this), Native(&(*fourCornersArray)[0]), 4);
}

// Pins the rectangle to one edge of the parent, at a given distance and with a given size. Only
// the axis belonging to that edge is changed: each vector is read, one component is replaced, and
// the whole is written back.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    const int32_t axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    // Both anchors get this same value, 1 for the top or right edge and 0 for the bottom or left.
    // With no span between them the parent's size drops out, which is why the size can be stored
    // directly as the size delta below.
    const float anchorValue = end ? 1.0f : 0.0f;

    Vector2 anchor = get_anchorMin();
    anchor.set_Item(axis, anchorValue);
    set_anchorMin(anchor);
    anchor = get_anchorMax();
    anchor.set_Item(axis, anchorValue);
    set_anchorMax(anchor);

    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);

    Vector2 anchored = get_anchoredPosition();
    const float pivot = get_pivot().get_Item(axis);
    // The anchored position locates the pivot, so the pivot's share of the size is added to the
    // inset. With inset 10, size 100 and pivot 0.25, the left edge gives 10 + 25 = 35, so the
    // rectangle covers 10 to 110. The right edge gives -10 - 75 = -85, covering -110 to -10 as
    // measured from that edge.
    anchored.set_Item(axis, end ? -inset - size * (1.0f - pivot) : inset + size * pivot);
    set_anchoredPosition(anchored);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    // The enum's number serves directly as the vector index, so its values have to match the
    // component order.
    const int32_t index = static_cast<int32_t>(axis);
    Vector2 sizeDelta = get_sizeDelta();
    const float parent = GetParentSize().get_Item(index);
    const float anchorMax = get_anchorMax().get_Item(index);
    const float anchorMin = get_anchorMin().get_Item(index);
    // The size delta is what the rectangle has beyond the span of its anchors. With a parent 400
    // wide, anchors at 0.25 and 0.75 span 200, so a wanted size of 300 stores 100. When the
    // anchors coincide, the delta is the size itself.
    sizeDelta.set_Item(index, size - parent * (anchorMax - anchorMin));
    set_sizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentSize() const
{
    Ref<Transform> parent = get_parent();
    auto* rectParent = static_cast<RectTransform*>(Managed::ObjectIsInstance(parent.Get(), Managed::ClassOf<RectTransform>()));
    // Covers both having no parent and having one that is a plain Transform. The zero returned
    // then makes SetSizeWithCurrentAnchors store the wanted size unchanged.
    if (!Ref<RectTransform>(rectParent))
        return Vector2::get_zero();
    return rectParent->get_rect().get_size();
}

void RectTransform::RegisterManagedClass()
{
    using namespace Managed;
    using T = RectTransform;
    // Transform is the parent class, so its members are not listed again. The delegate field is
    // registered as static and private, and scripts reach it through the add and remove methods.
    ClassBuilder<T>(kEngineAssemblyFileName, kEngine, "RectTransform", ClassOf<Transform>(), kSealed)
        .StaticField("reapplyDrivenProperties", &T::reapplyDrivenProperties, kFieldPrivate)
        .Method<&T::add_reapplyDrivenProperties>("add_reapplyDrivenProperties")
        .Method<&T::remove_reapplyDrivenProperties>("remove_reapplyDrivenProperties")
        // The engine invokes this by name (internal to the scripting API).
        .Method<&T::SendReapplyDrivenProperties>("SendReapplyDrivenProperties", kMethodPrivate)
        .Method<&T::get_rect>("get_rect")
        .Method<&T::get_anchorMin>("get_anchorMin")
        .Method<&T::set_anchorMin>("set_anchorMin")
        .Method<&T::get_anchorMax>("get_anchorMax")
        .Method<&T::set_anchorMax>("set_anchorMax")
        .Method<&T::get_anchoredPosition>("get_anchoredPosition")
        .Method<&T::set_anchoredPosition>("set_anchoredPosition")
        .Method<&T::get_sizeDelta>("get_sizeDelta")
        .Method<&T::set_sizeDelta>("set_sizeDelta")
        .Method<&T::get_pivot>("get_pivot")
        .Method<&T::set_pivot>("set_pivot")
        .Method<&T::get_offsetMin>("get_offsetMin")
        .Method<&T::set_offsetMin>("set_offsetMin")
        .Method<&T::get_offsetMax>("get_offsetMax")
        .Method<&T::set_offsetMax>("set_offsetMax")
        .Method<&T::GetLocalCorners>("GetLocalCorners")
        .Method<&T::GetWorldCorners>("GetWorldCorners")
        .Method<&T::SetInsetAndSizeFromParentEdge>("SetInsetAndSizeFromParentEdge")
        .Method<&T::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
        .Method<&T::GetParentSize>("GetParentSize", kMethodPrivate)
        .Done();
    // The returned classes are dropped: the calls are made for their effect, so that the three
    // nested types are asked for together with the type that contains them.
    ClassOf<ReapplyDrivenProperties>();
    ClassOf<Edge>();
    ClassOf<Axis>();
}
} // namespace OrvexEngine
