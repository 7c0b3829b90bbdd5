#pragma once
// 3x3 float matrix, column-major: element (row r, column c) is m_Data[r + 3c]. Rotations and
// normal matrices.

#include "Runtime/PlatformServices/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default; // left uninitialised, like a float
    // Elements given row by row (m<row><column>).
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                         float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }
    explicit Matrix3x3f(const Matrix4x4f& other); // its upper-left 3x3

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int c) const { return Vector3f(Get(0, c), Get(1, c), Get(2, c)); }
    Vector3f GetRow(int r) const { return Vector3f(Get(r, 0), Get(r, 1), Get(r, 2)); }
    void SetColumn(int c, const Vector3f& v) { Get(0, c) = v.x; Get(1, c) = v.y; Get(2, c) = v.z; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& s);
    // The upper-left 3x3 of a 4x4 matrix.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& other);
    Matrix3x3f& operator=(const Matrix4x4f& other) { return FromMatrix4x4(other); }
    // Rotation about a unit axis by angle radians.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // The rotation taking the unit vector from onto the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // this = this * other, row by row of this.
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    Matrix3x3f& operator*=(float f);
    // this = this * diag(s): column c times s[c].
    Matrix3x3f& Scale(const Vector3f& s);

    Matrix3x3f& Transpose();
    // Inverse through the 4x4 elimination; on failure all zeros and false.
    bool Invert();
    // Invert then transpose (also on failure); the normal matrix of a transform.
    bool InvertTranspose();
    float GetDeterminant() const;
    bool IsIdentity(float threshold = Vector3f::epsilon) const;

    // ((m(k,0)*x + m(k,1)*y) + m(k,2)*z) for each row k.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }
    // The transpose applied to v: the inverse product for an orthonormal matrix.
    Vector3f InverseMultiplyVector3Affine(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);
// False as soon as one element differs by more than distance (storage order).
bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float distance = Vector3f::epsilon);
