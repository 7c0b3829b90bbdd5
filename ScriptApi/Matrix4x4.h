#pragma once
// OrvexEngine.Matrix4x4: 16 floats in column order (m00, m10, m20, m30, m01, ...), laid out as the
// engine's Matrix4x4f; element (row, column) is field row + 4 * column. Products and transforms
// are computed here; inversion, transposition, TRS and the projections are the engine's natives.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

#include <cstdint>

namespace OrvexEngine
{
struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    // row + 4 * column; neither is checked on its own, so (4, 0) reads m01.
    float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
    void set_Item(int32_t row, int32_t column, float value) { set_Item(row + column * 4, value); }
    // 0 to 15; anything else raises "Invalid matrix index!".
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    Vector4 GetColumn(int32_t i) const
    {
        return {get_Item(4 * i), get_Item(4 * i + 1), get_Item(4 * i + 2), get_Item(4 * i + 3)};
    }
    Vector4 GetRow(int32_t i) const { return {get_Item(i), get_Item(i + 4), get_Item(i + 8), get_Item(i + 12)}; }
    void SetColumn(int32_t i, Vector4 v);
    void SetRow(int32_t i, Vector4 v);

    static Matrix4x4 get_zero();
    static Matrix4x4 get_identity();
    static Matrix4x4 Scale(Vector3 v);
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    void SetTRS(Vector3 pos, Quaternion q, Vector3 s) { *this = TRS(pos, q, s); }
    // A singular matrix gives the zero matrix.
    static Matrix4x4 Inverse(Matrix4x4 m);
    Matrix4x4 get_inverse() const { return Inverse(*this); }
    // False, and the zero matrix in dest, for a singular matrix.
    static bool Invert(Matrix4x4 inMatrix, Matrix4x4& dest);
    static Matrix4x4 Transpose(Matrix4x4 m);
    Matrix4x4 get_transpose() const { return Transpose(*this); }
    // Every element within 1e-5 of the identity's.
    bool get_isIdentity() const;
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // fov: the vertical field of view in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

    Vector3 MultiplyVector(Vector3 v) const
    {
        return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                m20 * v.x + m21 * v.y + m22 * v.z};
    }
    Vector3 MultiplyPoint3x4(Vector3 v) const
    {
        const Vector3 r = MultiplyVector(v);
        return {r.x + m03, r.y + m13, r.z + m23};
    }
    // With the projective divide; w of 0 gives infinities.
    Vector3 MultiplyPoint(Vector3 v) const
    {
        const float w = m30 * v.x + m31 * v.y + m32 * v.z + m33;
        const float inv = 1.0f / w;
        return MultiplyPoint3x4(v) * inv;
    }

    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;
    // Four lines of four tab-separated elements with five decimals, row by row.
    Managed::StringObject* ToString() const;
    Managed::StringObject* ToString(Managed::StringObject* format) const;

    static void RegisterManagedClass();

private:
    static Matrix4x4 INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s);
    static Matrix4x4 INTERNAL_CALL_Inverse(Matrix4x4& m);
    static bool INTERNAL_CALL_Invert(Matrix4x4& inMatrix, Matrix4x4& dest);
    static Matrix4x4 INTERNAL_CALL_Transpose(Matrix4x4& m);
};

// Column by column: lhs's columns times rhs's elements, four-wide multiply-adds.
Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);
inline Vector4 operator*(const Matrix4x4& lhs, Vector4 v)
{
    return {lhs.m00 * v.x + lhs.m01 * v.y + lhs.m02 * v.z + lhs.m03 * v.w,
            lhs.m10 * v.x + lhs.m11 * v.y + lhs.m12 * v.z + lhs.m13 * v.w,
            lhs.m20 * v.x + lhs.m21 * v.y + lhs.m22 * v.z + lhs.m23 * v.w,
            lhs.m30 * v.x + lhs.m31 * v.y + lhs.m32 * v.z + lhs.m33 * v.w};
}
// Column pairs under the Vector4 ==; != is its negation, so a NaN makes != true.
bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs);
inline bool operator!=(const Matrix4x4& lhs, const Matrix4x4& rhs) { return !(lhs == rhs); }
} // namespace OrvexEngine
