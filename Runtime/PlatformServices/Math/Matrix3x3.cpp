/*
 * Implements the 3x3 matrix used for rotations and normal transforms. Setters fill the elements by
 * row and column through Get, so most of the code does not depend on the storage order. Products
 * work in place on the left operand, and the inverse is borrowed from the 4x4 code by widening the
 * matrix and narrowing the result.
 */
#include "Runtime/PlatformServices/Math/Matrix3x3.h"

#include <utility>

#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

constinit const Matrix3x3f Matrix3x3f::identity(1, 0, 0, 0, 1, 0, 0, 0, 1);
constinit const Matrix3x3f Matrix3x3f::zero(0, 0, 0, 0, 0, 0, 0, 0, 0);

Matrix3x3f::Matrix3x3f(const Matrix4x4f& other) { FromMatrix4x4(other); }

Matrix3x3f& Matrix3x3f::SetIdentity() { return *this = identity; }

Matrix3x3f& Matrix3x3f::SetZero() { return *this = zero; }

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[4] = s.y;
    m_Data[8] = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& other)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = other.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    // Rodrigues' formula. For a quarter turn about z, s is 1 and c is 0, so column 0 becomes (0,
    // 1, 0): the x axis turns onto y. An axis that is not of unit length gives no pure rotation.
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = t * x * x + c;
    Get(0, 1) = t * x * y - s * z;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 0) = t * x * y + s * z;
    Get(1, 1) = t * y * y + c;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 0) = t * x * z - s * y;
    Get(2, 1) = t * y * z + s * x;
    Get(2, 2) = t * z * z + c;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    // FromToRotation fills a plain array indexed [row][column], the reverse of the storage here,
    // so it is copied by element and not as a block.
    float mtx[3][3];
    FromToRotation(from.GetPtr(), to.GetPtr(), mtx);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = mtx[r][c];
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& inOther)
{
    // Rows of this are overwritten as we go: a product with itself needs its own copy of other.
    const Matrix3x3f aliasCopy = inOther;
    const Matrix3x3f& other = &inOther == this ? aliasCopy : inOther;
    for (int r = 0; r < 3; ++r)
    {
        // The whole row is read before it is written, since each new element needs all three old
        // ones.
        const float v0 = Get(r, 0), v1 = Get(r, 1), v2 = Get(r, 2);
        for (int c = 0; c < 3; ++c)
            Get(r, c) = v0 * other.Get(0, c) + v1 * other.Get(1, c) + v2 * other.Get(2, c);
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(float f)
{
    for (float& e : m_Data)
        e *= f;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    // Scaling columns puts s on the right of the product, so a vector is scaled first and then
    // goes through the old matrix.
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    // One elimination for both sizes keeps the 3x3 and 4x4 inverses identical.
    Matrix4x4f m(*this);
    // Input and output may be the same matrix, as the elimination runs on its own working array.
    const bool ok = Matrix4x4f::Invert(m, m);
    FromMatrix4x4(m);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    // For diag(2, 1, 1) the result is diag(0.5, 1, 1), which keeps normals perpendicular to a
    // surface stretched along x.
    const bool ok = Invert();
    Transpose();
    return ok;
}

float Matrix3x3f::GetDeterminant() const
{
    // Expansion along row 0; the middle term is subtracted at the end.
    const float a = Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1));
    const float b = Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0));
    const float c = Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
    return a - b + c;
}

bool Matrix3x3f::IsIdentity(float threshold) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(Get(r, c) - (r == c ? 1.0f : 0.0f)) <= threshold))
                return false;
    return true;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out = a;
    out *= b;
    return out;
}

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float distance)
{
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(b.m_Data[i] - a.m_Data[i]) <= distance))
            return false;
    return true;
}
