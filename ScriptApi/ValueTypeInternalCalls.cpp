// The natives of the value types. Value arguments and results travel as the engine's records by
// address, a result pointer first.

#include "ScriptApi/ValueTypeInternalCalls.h"

#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Intersection.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <string>

namespace
{
// Matches the mathematical inverse only for unit quaternions: (0, 0, 0, 2) comes back unchanged,
// where dividing by the squared length 4 would give (0, 0, 0, 0.5).
void Quaternion_INTERNAL_CALL_Inverse(Quaternionf* result, Quaternionf* rotation)
{
    // The conjugate, not divided by the squared length.
    *result = Conjugate(*rotation);
}

// Normalizes first, so the length of the rotation does not affect the angles.
void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(Vector3f* result, Quaternionf* rotation)
{
    *result = QuaternionToEuler(NormalizeSafe(*rotation));
}

// No degree conversion is made here or in the reverse call; the angles are handed on as given.
void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(Quaternionf* result, Vector3f* euler)
{
    *result = EulerToQuaternion(*euler);
}

// Has no way to report a singular matrix; a caller that needs to know uses the Invert call below,
// which returns the flag.
void Matrix4x4_INTERNAL_CALL_Inverse(Matrix4x4f* result, Matrix4x4f* matrix)
{
    // A singular matrix leaves the zeros the inversion wrote; the flag is dropped.
    *result = *matrix;
    // Source and destination are the same matrix. Working on the copy leaves the caller's input as
    // it was, unless both pointers name the same storage.
    Matrix4x4f::Invert(*result, *result);
}

void Matrix4x4_INTERNAL_CALL_Transpose(Matrix4x4f* result, Matrix4x4f* matrix)
{
    *result = *matrix;
    // Transposes in place, hence the copy first.
    result->Transpose();
}

// Breaks the result-first order: the input comes first and the destination second, because the
// return value is the inversion's success flag.
bool Matrix4x4_INTERNAL_CALL_Invert(Matrix4x4f* inMatrix, Matrix4x4f* dest)
{
    return Matrix4x4f::Invert(*inMatrix, *dest);
}

// Takes the matrix by value, unlike the calls that receive an address.
bool Matrix4x4_get_isIdentity(Matrix4x4f self)
{
    // Compares within a tolerance, so a matrix with small rounding errors still counts as
    // identity.
    return self.IsIdentity(Vector3f::epsilon);
}

// Overwrites the whole result from the three parts; nothing it held before is used.
void Matrix4x4_INTERNAL_CALL_TRS(Matrix4x4f* result, Vector3f* position, Quaternionf* rotation, Vector3f* scale)
{
    result->SetTRS(*position, *rotation, *scale);
}

// Plain floats travel by value; only the matrix goes through a pointer.
void Matrix4x4_Ortho(Matrix4x4f* result, float left, float right, float bottom, float top, float zNear, float zFar)
{
    result->SetOrtho(left, right, bottom, top, zNear, zFar);
}

void Matrix4x4_Perspective(Matrix4x4f* result, float fov, float aspect, float zNear, float zFar)
{
    result->SetPerspective(fov, aspect, zNear, zFar);
}

bool Bounds_INTERNAL_CALL_Internal_Contains(AABB* bounds, Vector3f* point)
{
    return bounds->Contains(*point);
}

// Returns the squared distance, so compare it with a squared radius: a point 3 units outside one
// face gives 9.
float Bounds_INTERNAL_CALL_Internal_SqrDistance(AABB* bounds, Vector3f* point)
{
    // The engine function takes the point first, the reverse of this call's order.
    return SqrDistancePointAABB(*point, *bounds);
}

// The return value says whether the ray hits, and the distance goes out through the pointer.
// Nothing is written to it here, so its content after a miss is up to IntersectRayAABB.
bool Bounds_INTERNAL_CALL_Internal_IntersectRay(Ray* ray, AABB* bounds, float* distance)
{
    return IntersectRayAABB(*ray, *bounds, *distance);
}

// The result is cleared before the point and bounds are read, so it must not share storage with
// either.
void Bounds_INTERNAL_CALL_Internal_GetClosestPoint(Vector3f* result, AABB* bounds, Vector3f* point)
{
    *result = Vector3f(0.0f, 0.0f, 0.0f);
    // Required by the engine function's signature; the squared distance is dropped.
    float sqrDistance = 0.0f;
    ClosestPointOnAABB(*point, *bounds, *result, sqrDistance);
}

// Rounds up to a power of two and keeps exact powers: 5 gives 8, 8 gives 8, 1 gives 1. Zero gives
// 0, and so do negative values other than the smallest int32_t, which comes back as itself. Above
// 2^30 the answer is 2^31, which does not fit and turns into that same smallest value.
int32_t Mathf_NextPowerOfTwo(int32_t value)
{
    // Subtracting one keeps an exact power from being doubled. Unsigned arithmetic makes the wrap
    // at zero well defined: 0 becomes all ones, and the final + 1 brings it back to 0.
    uint32_t v = static_cast<uint32_t>(value) - 1u;
    // The five shifts copy the highest set bit into every lower position. For 5, v starts as 4
    // (binary 100) and ends as 7 (111), so adding one gives 8.
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return static_cast<int32_t>(v + 1u);
}

// The coefficients live in the caller's storage, and this and the two calls below change them in
// place.
void SphericalHarmonicsL2_INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2* sh)
{
    sh->SetZero();
}

// The colour's alpha is not used.
void SphericalHarmonicsL2_INTERNAL_CALL_AddAmbientLightInternal(ColorRGBAf* color, SphericalHarmonicsL2* sh)
{
    sh->AddAmbientLight(color->r, color->g, color->b);
}

// The direction is passed on as given, with no normalizing here, and alpha is again left out.
void SphericalHarmonicsL2_INTERNAL_CALL_AddDirectionalLightInternal(Vector3f* direction, ColorRGBAf* color,
                                                                    SphericalHarmonicsL2* sh)
{
    sh->AddDirectionalLight(*direction, color->r, color->g, color->b);
}

ScriptingStringPtr LayerMask_LayerToName(int32_t layer)
{
    // A negative layer turns into a huge unsigned index, so the single upper bound check below
    // also catches it: -1 becomes 4294967295.
    const unsigned int index = static_cast<unsigned int>(layer);
    if (TagManager* tags = GetTagManager())
        return ScriptingStringNew(tags->LayerToString(index).c_str());
    // No layer table: every layer is unnamed, and the range still holds.
    if (index >= 32u)
        LogMessage("Layer index out of bounds", 0, "", 0, kLogError, 0);
    // Reached for every index without a tag manager, also after the error was logged, so the
    // script gets an empty string and not null.
    return ScriptingStringNew("");
}

// Without a tag manager no name can match, so the answer is -1 before the string is even
// converted.
int32_t LayerMask_NameToLayer(ScriptingStringPtr layerName)
{
    TagManager* tags = GetTagManager();
    if (tags == nullptr)
        return -1;
    return tags->StringToLayer(ScriptingStringToCpp(layerName));
}

// The player draws no gizmos.
void Gizmos_INTERNAL_CALL_DrawWireCube(Vector3f*, Vector3f*) {}
// Does nothing, but stays registered so that a script's gizmo call still finds a native.
void Gizmos_INTERNAL_set_color(ColorRGBAf*) {}
} // namespace

// Binds each native to its managed method by full name, namespace, class and method. The spelling
// must match the managed declaration exactly, and the names carry no parameter list, so a changed
// signature has to be changed on both sides.
void RegisterValueTypeInternalCalls()
{
    AddInternalCall("OrvexEngine.Quaternion::INTERNAL_CALL_Inverse", &Quaternion_INTERNAL_CALL_Inverse);
    AddInternalCall("OrvexEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
                    &Quaternion_INTERNAL_CALL_Internal_ToEulerRad);
    AddInternalCall("OrvexEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
                    &Quaternion_INTERNAL_CALL_Internal_FromEulerRad);
    AddInternalCall("OrvexEngine.Matrix4x4::INTERNAL_CALL_Inverse", &Matrix4x4_INTERNAL_CALL_Inverse);
    AddInternalCall("OrvexEngine.Matrix4x4::INTERNAL_CALL_Transpose", &Matrix4x4_INTERNAL_CALL_Transpose);
    AddInternalCall("OrvexEngine.Matrix4x4::INTERNAL_CALL_Invert", &Matrix4x4_INTERNAL_CALL_Invert);
    AddInternalCall("OrvexEngine.Matrix4x4::get_isIdentity", &Matrix4x4_get_isIdentity);
    AddInternalCall("OrvexEngine.Matrix4x4::INTERNAL_CALL_TRS", &Matrix4x4_INTERNAL_CALL_TRS);
    AddInternalCall("OrvexEngine.Matrix4x4::Ortho", &Matrix4x4_Ortho);
    AddInternalCall("OrvexEngine.Matrix4x4::Perspective", &Matrix4x4_Perspective);
    AddInternalCall("OrvexEngine.Bounds::INTERNAL_CALL_Internal_Contains", &Bounds_INTERNAL_CALL_Internal_Contains);
    AddInternalCall("OrvexEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
                    &Bounds_INTERNAL_CALL_Internal_SqrDistance);
    AddInternalCall("OrvexEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
                    &Bounds_INTERNAL_CALL_Internal_IntersectRay);
    AddInternalCall("OrvexEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint",
                    &Bounds_INTERNAL_CALL_Internal_GetClosestPoint);
    AddInternalCall("OrvexEngine.Mathf::NextPowerOfTwo", &Mathf_NextPowerOfTwo);
    AddInternalCall("OrvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal",
                    &SphericalHarmonicsL2_INTERNAL_CALL_ClearInternal);
    AddInternalCall("OrvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal",
                    &SphericalHarmonicsL2_INTERNAL_CALL_AddAmbientLightInternal);
    AddInternalCall("OrvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal",
                    &SphericalHarmonicsL2_INTERNAL_CALL_AddDirectionalLightInternal);
    AddInternalCall("OrvexEngine.LayerMask::LayerToName", &LayerMask_LayerToName);
    AddInternalCall("OrvexEngine.LayerMask::NameToLayer", &LayerMask_NameToLayer);
    AddInternalCall("OrvexEngine.Gizmos::INTERNAL_CALL_DrawWireCube", &Gizmos_INTERNAL_CALL_DrawWireCube);
    AddInternalCall("OrvexEngine.Gizmos::INTERNAL_set_color", &Gizmos_INTERNAL_set_color);
}
