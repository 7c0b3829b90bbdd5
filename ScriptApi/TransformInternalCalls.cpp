/*
 * Carries script calls on transforms and rect transforms into the engine's native objects.
 * Registration binds each function to its managed name; a call then resolves the `self` wrapper to
 * a native object, raising a managed exception if there is none, and passes the values on.
 * Vectors, quaternions, rectangles and matrices travel through pointers into the caller's memory,
 * while related transforms go back to the script as wrappers through WrapperOf. Nothing is kept
 * here between calls, so a read asks the engine anew. Besides this forwarding, LookAt chooses
 * between two ways of building a rotation, and GetChild checks its index.
 */
#include "ScriptApi/TransformInternalCalls.h"

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/TransformPoints.h"
#include "Runtime/PlatformServices/Math/Matrix3x3.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// The wrapped layouts scripts pass by reference are the engine's own packed floats.
static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Quaternionf) == 16 &&
              sizeof(Rectf) == 16 && sizeof(Matrix4x4f) == 64);

// Sends the last-sibling request through the clamp in Transform::SetSiblingIndex.
constexpr unsigned kLastSiblingIndex = 2147483647u;
// Below this a look direction has no length to turn towards.
constexpr float kLookAtMinimumLength = 1e-5f;

// A missing native object leaves by the exception, so callers use the reference without a test,
// and in that case nothing is written through their result pointers.
Transform& SelfTransform(ScriptingObjectPtr self)
{
    return *GetNativeOrThrow<Transform>(&self);
}

// Resolves the wrapper as a plain Object first and then narrows it, so there are two ways to fail:
// no native object at all, or a live one that is not a RectTransform.
RectTransform& SelfRectTransform(ScriptingObjectPtr self)
{
    RectTransform* rect = CastToRectTransform(GetNativeOrThrow<Object>(&self));
    // Only a RectTransform wrapper reaches these natives; anything else counts as missing.
    if (rect == nullptr)
        RaiseNullReferenceException();
    // The raise above does not return, so rect is non-null here.
    return *rect;
}

// The object's bound wrapper first: the common case takes no lock.
ScriptingObjectPtr WrapperOf(Object* object)
{
    // No object becomes a null reference for the script, as with a transform that has no parent or
    // a Find path that matches nothing.
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr wrapper = object->GetManagedWrapper())
        return wrapper;
    return ScriptingWrapperFor(object);
}

// Transform.

void Transform_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    *value = TransformWorldPosition(SelfTransform(self));
}

void Transform_INTERNAL_set_position(ScriptingObjectPtr self, Vector3f* value)
{
    SelfTransform(self).SetPosition(*value);
}

// Relative to the parent, unlike the position pair above, so the two can differ for any transform
// that has a parent.
void Transform_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalPosition();
}

void Transform_INTERNAL_set_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    SelfTransform(self).SetLocalPosition(*value);
}

// Only the local angles have natives: the script side works out the world angles from the
// rotation.
void Transform_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalEulerAngles();
}

void Transform_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, Vector3f* value)
{
    SelfTransform(self).SetLocalEulerAngles(*value);
}

void Transform_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = TransformWorldRotation(SelfTransform(self));
}

// Goes through SetRotationNormalized, the same entry LookAt uses, so both ways of turning a
// transform in world space end in one engine call.
void Transform_INTERNAL_set_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    SelfTransform(self).SetRotationNormalized(*value);
}

void Transform_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = SelfTransform(self).GetLocalRotation();
}

void Transform_INTERNAL_set_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    SelfTransform(self).SetLocalRotationNormalized(*value);
}

void Transform_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalScale();
}

void Transform_INTERNAL_set_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    SelfTransform(self).SetLocalScale(*value);
}

// Read-only for scripts: no setter is registered, and a scale is changed through localScale.
void Transform_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLossyScale();
}

// The engine fills a local matrix, which is then copied out in one go. memcpy keeps the engine's
// element order, so the managed matrix must lay out its floats in the same order.
void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    Matrix4x4f matrix;
    SelfTransform(self).GetWorldToLocalMatrix(matrix);
    std::memcpy(value->m_Data, matrix.m_Data, sizeof(matrix.m_Data));
}

ScriptingObjectPtr Transform_get_parentInternal(ScriptingObjectPtr self)
{
    return WrapperOf(SelfTransform(self).GetParent());
}

// Backs the parent property, which has no flag to pass: it always keeps the world placement, like
// SetParent with worldPositionStays true.
void Transform_set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    // Self is resolved before the parent is looked at, so a missing child raises even when the
    // parent is null too.
    Transform& transform = SelfTransform(self);
    // Optional: a missing parent un-parents.
    transform.SetParent(static_cast<Transform*>(GetCachedNativePointer(parent)), kParentKeepWorld);
}

// The flag decides which values survive the move: true keeps the world placement, so the local
// values change to suit the new parent; false keeps the local values, so the object may jump in
// the world. A null parent detaches here as well.
void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    Transform& transform = SelfTransform(self);
    transform.SetParent(static_cast<Transform*>(GetCachedNativePointer(parent)),
                        worldPositionStays ? kParentKeepWorld : kParentKeepLocal);
}

// Turns the transform so that its forward axis (0, 0, 1) points at a world position. From the
// origin with up (0, 1, 0), a target at (5, 0, 0) takes the look rotation; a target at (0, 5, 0)
// lies along up and takes the fallback; a target at the origin itself leaves the rotation as it
// was.
void Transform_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, Vector3f* worldPosition, Vector3f* worldUp)
{
    Transform& transform = SelfTransform(self);
    // Both points must be in world space, so the world position is used here and not the local
    // one, which would aim wrongly under a moved parent.
    const Vector3f direction = *worldPosition - TransformWorldPosition(transform);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (LookRotationToQuaternion(direction, *worldUp, rotation))
    {
        transform.SetRotationNormalized(rotation);
        return;
    }
    // No look frame for this up vector (straight along it): turn the forward axis onto the
    // direction instead, unless there is no direction at all.
    const float length = Magnitude(direction);
    // Written as a negated comparison so that a NaN length also returns here, as comparing NaN
    // gives false. It also keeps the division below away from zero.
    if (!(length > kLookAtMinimumLength))
        return;
    // The from-to rotation is built as a matrix and then converted, since the setter takes a
    // quaternion. worldUp plays no part on this path, so the roll about the direction is whatever
    // the from-to turn gives.
    Matrix3x3f matrix;
    matrix.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
    Matrix3x3ToQuaternion(matrix, rotation);
    transform.SetRotationNormalized(rotation);
}

// In the calls that hand back a vector the result pointer comes first and self second, unlike the
// property getters. The managed declaration must keep the same order.
void Transform_INTERNAL_CALL_TransformDirection(Vector3f* result, ScriptingObjectPtr self,
                                                Vector3f* direction)
{
    *result = SelfTransform(self).TransformDirection(*direction);
}

void Transform_INTERNAL_CALL_TransformPoint(Vector3f* result, ScriptingObjectPtr self, Vector3f* position)
{
    *result = SelfTransform(self).TransformPoint(*position);
}

// Points in place; each as TransformPoint gives it.
void Transform_INTERNAL_CALL_TransformPoints(ScriptingObjectPtr self, Vector3f* points, int32_t count)
{
    // `points` must hold at least `count` packed vectors of 12 bytes each, because the count is
    // passed on as given and each result replaces its input.
    TransformPointsInPlace(SelfTransform(self), points, count);
}

void Transform_INTERNAL_CALL_InverseTransformPoint(Vector3f* result, ScriptingObjectPtr self,
                                                   Vector3f* position)
{
    *result = SelfTransform(self).InverseTransformPoint(*position);
}

ScriptingObjectPtr Transform_get_root(ScriptingObjectPtr self)
{
    return WrapperOf(SelfTransform(self).GetRoot());
}

// The engine's count is narrowed to the signed 32-bit integer that scripts use; GetChild accepts
// indices from 0 to one less than this.
int32_t Transform_get_childCount(ScriptingObjectPtr self)
{
    return int32_t(SelfTransform(self).GetChildrenCount());
}

void Transform_SetAsFirstSibling(ScriptingObjectPtr self)
{
    SelfTransform(self).SetSiblingIndex(0);
}

void Transform_SetAsLastSibling(ScriptingObjectPtr self)
{
    // The constant is the largest signed 32-bit value, far above a real child count, so the clamp
    // brings it down: among 4 siblings the transform ends at index 3.
    SelfTransform(self).SetSiblingIndex(kLastSiblingIndex);
}

// The index comes from the script unchecked: 0 puts the transform first, and -1 becomes 4294967295
// in the cast.
void Transform_SetSiblingIndex(ScriptingObjectPtr self, int32_t index)
{
    // A negative index wraps to a large one and so lands last, through the same clamp.
    SelfTransform(self).SetSiblingIndex(static_cast<unsigned>(index));
}

// Looks a descendant up by its path of names and gives null when there is none, so unlike GetChild
// a failed search raises nothing.
ScriptingObjectPtr Transform_Find(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Transform& transform = SelfTransform(self);
    // The managed string is copied into a local std::string, which keeps the characters behind
    // c_str() alive until the search is over.
    std::string path;
    ScriptingStringToCpp(path, name);
    return WrapperOf(transform.FindByPath(path.c_str(), false));
}

// Nothing here resets the flag on reading; a script that wants to notice the next change sets it
// to false itself.
bool Transform_get_hasChanged(ScriptingObjectPtr self)
{
    return SelfTransform(self).GetChangedFlag();
}

void Transform_set_hasChanged(ScriptingObjectPtr self, bool value)
{
    SelfTransform(self).SetChangedFlag(value);
}

ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = SelfTransform(self);
    // The sign is tested before the cast to size_t, so the second comparison only sees real
    // positions. With 3 children, 0 to 2 pass, while -1 and 3 raise.
    if (index < 0 || size_t(index) >= transform.GetChildrenCount())
        RaiseOrvexException("Transform child out of bounds");
    // GetChild returns a reference, so after the range check there is always an object to wrap.
    return WrapperOf(&transform.GetChild(size_t(index)));
}

// RectTransform.

void RectTransform_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = SelfRectTransform(self).GetRect();
}

// The anchors, anchored position, size delta and pivot each have a getter and setter pair of this
// shape. Edge offsets and corners have no native, because the script side computes them from these
// values and the rectangle.
void RectTransform_INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetAnchorMin();
}

void RectTransform_INTERNAL_set_anchorMin(ScriptingObjectPtr self, Vector2f* value)
{
    SelfRectTransform(self).SetAnchorMin(*value);
}

void RectTransform_INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetAnchorMax();
}

void RectTransform_INTERNAL_set_anchorMax(ScriptingObjectPtr self, Vector2f* value)
{
    SelfRectTransform(self).SetAnchorMax(*value);
}

void RectTransform_INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetAnchoredPosition();
}

// Each setter writes one value to the engine at once. A script operation that changes anchors,
// size and position therefore makes several calls, and a read in between sees the values written
// so far.
void RectTransform_INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, Vector2f* value)
{
    SelfRectTransform(self).SetAnchoredPosition(*value);
}

void RectTransform_INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetSizeDelta();
}

void RectTransform_INTERNAL_set_sizeDelta(ScriptingObjectPtr self, Vector2f* value)
{
    SelfRectTransform(self).SetSizeDelta(*value);
}

void RectTransform_INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value)
{
    *value = SelfRectTransform(self).GetPivot();
}

void RectTransform_INTERNAL_set_pivot(ScriptingObjectPtr self, Vector2f* value)
{
    SelfRectTransform(self).SetPivot(*value);
}
} // namespace

// The functions above have internal linkage, so this table is the only way scripts reach them: a
// new native needs a line here. The key is the namespace, class and method name without parameter
// types, so it must match the managed declaration exactly, and a changed parameter list must be
// changed on both sides.
void RegisterTransformInternalCalls()
{
    AddInternalCall("OrvexEngine.Transform::INTERNAL_get_position", &Transform_INTERNAL_get_position);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_set_position", &Transform_INTERNAL_set_position);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_get_localPosition",
                    &Transform_INTERNAL_get_localPosition);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_set_localPosition",
                    &Transform_INTERNAL_set_localPosition);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_get_localEulerAngles",
                    &Transform_INTERNAL_get_localEulerAngles);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_set_localEulerAngles",
                    &Transform_INTERNAL_set_localEulerAngles);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_get_rotation", &Transform_INTERNAL_get_rotation);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_set_rotation", &Transform_INTERNAL_set_rotation);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_get_localRotation",
                    &Transform_INTERNAL_get_localRotation);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_set_localRotation",
                    &Transform_INTERNAL_set_localRotation);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_get_localScale", &Transform_INTERNAL_get_localScale);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_set_localScale", &Transform_INTERNAL_set_localScale);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_get_lossyScale", &Transform_INTERNAL_get_lossyScale);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_get_worldToLocalMatrix",
                    &Transform_INTERNAL_get_worldToLocalMatrix);
    // Names without the INTERNAL_ prefix belong to calls that pass only wrappers, strings,
    // integers or booleans; the prefixed ones pass structures by address.
    AddInternalCall("OrvexEngine.Transform::get_parentInternal", &Transform_get_parentInternal);
    AddInternalCall("OrvexEngine.Transform::set_parentInternal", &Transform_set_parentInternal);
    // Only the form with the flag has a native; the one-argument SetParent calls it with true.
    AddInternalCall("OrvexEngine.Transform::SetParent", &Transform_SetParent);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_CALL_LookAt", &Transform_INTERNAL_CALL_LookAt);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_CALL_TransformDirection",
                    &Transform_INTERNAL_CALL_TransformDirection);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_CALL_TransformPoint",
                    &Transform_INTERNAL_CALL_TransformPoint);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_CALL_TransformPoints", &Transform_INTERNAL_CALL_TransformPoints);
    AddInternalCall("OrvexEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
                    &Transform_INTERNAL_CALL_InverseTransformPoint);
    AddInternalCall("OrvexEngine.Transform::get_root", &Transform_get_root);
    AddInternalCall("OrvexEngine.Transform::get_childCount", &Transform_get_childCount);
    AddInternalCall("OrvexEngine.Transform::SetAsFirstSibling", &Transform_SetAsFirstSibling);
    AddInternalCall("OrvexEngine.Transform::SetAsLastSibling", &Transform_SetAsLastSibling);
    AddInternalCall("OrvexEngine.Transform::SetSiblingIndex", &Transform_SetSiblingIndex);
    AddInternalCall("OrvexEngine.Transform::Find", &Transform_Find);
    AddInternalCall("OrvexEngine.Transform::get_hasChanged", &Transform_get_hasChanged);
    AddInternalCall("OrvexEngine.Transform::set_hasChanged", &Transform_set_hasChanged);
    AddInternalCall("OrvexEngine.Transform::GetChild", &Transform_GetChild);

    // RectTransform derives from Transform, so a rect transform also uses the entries above, and
    // only its own values are added here.
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_get_rect", &RectTransform_INTERNAL_get_rect);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_get_anchorMin",
                    &RectTransform_INTERNAL_get_anchorMin);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_set_anchorMin",
                    &RectTransform_INTERNAL_set_anchorMin);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_get_anchorMax",
                    &RectTransform_INTERNAL_get_anchorMax);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_set_anchorMax",
                    &RectTransform_INTERNAL_set_anchorMax);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_get_anchoredPosition",
                    &RectTransform_INTERNAL_get_anchoredPosition);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_set_anchoredPosition",
                    &RectTransform_INTERNAL_set_anchoredPosition);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_get_sizeDelta",
                    &RectTransform_INTERNAL_get_sizeDelta);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_set_sizeDelta",
                    &RectTransform_INTERNAL_set_sizeDelta);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_get_pivot", &RectTransform_INTERNAL_get_pivot);
    AddInternalCall("OrvexEngine.RectTransform::INTERNAL_set_pivot", &RectTransform_INTERNAL_set_pivot);
}
