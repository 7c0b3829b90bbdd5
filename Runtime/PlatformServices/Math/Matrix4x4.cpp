/*
 * Builds, multiplies, inverts and classifies column-major 4x4 matrices and applies them to arrays
 * of points. Vectors are columns, so in a product the right-hand factor acts first, and Scale and
 * Translate likewise act before the matrix they are called on. The affine routines take the bottom
 * row as 0 0 0 1 and write it back that way, while the general ones work on all four rows. The SSE
 * products and array transforms keep the summation order of their scalar counterparts marked REF,
 * so a change to the order in one has to be made in the other.
 */
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cassert>
#include <cstring>
#include <emmintrin.h>
#include <utility>

#include "Runtime/PlatformServices/Math/Matrix3x3.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

namespace
{
constexpr float kIdentityData[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Strided arrays may start anywhere a caller's vertex layout puts them: read and write through
// memcpy so no alignment is assumed.
inline Vector3f LoadVector3(const unsigned char* p)
{
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
inline void StoreVector3(unsigned char* p, const Vector3f& v) { std::memcpy(p, &v, sizeof(v)); }
} // namespace

// Constant-initialised (constexpr constructor), so usable from other static initialisers.
constinit const Matrix4x4f Matrix4x4f::identity(kIdentityData);

Matrix4x4f::Matrix4x4f(const Matrix3x3f& other) { FromMatrix3x3(other); }

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    std::memcpy(m_Data, kIdentityData, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& other)
{
    // The 3x3 part is copied, and the rest becomes that of the identity: no translation and a
    // bottom row of 0 0 0 1.
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = other.Get(r, c);
        Get(3, c) = 0.0f;
    }
    Get(0, 3) = 0.0f;
    Get(1, 3) = 0.0f;
    Get(2, 3) = 0.0f;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisColumns(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndBasis(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisRows(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The same three vectors given to SetBasisColumns yield the transpose of this matrix, so for
    // orthonormal axes the two are inverses of each other.
    const Vector3f rows[3] = {a, b, c};
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) = rows[r].x;
        Get(r, 1) = rows[r].y;
        Get(r, 2) = rows[r].z;
        Get(r, 3) = 0.0f;
    }
    SetRow(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                            const Vector3f& z)
{
    // The fourth component is 0 for the axes and 1 for the position, which makes the bottom row 0
    // 0 0 1.
    SetColumn(0, Vector4f(x, 0.0f));
    SetColumn(1, Vector4f(y, 0.0f));
    SetColumn(2, Vector4f(z, 0.0f));
    SetColumn(3, Vector4f(position, 1.0f));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, *this);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix4x4(rotation, *this);
    // Multiplying the columns of the rotation makes the scale act before it, and the position is
    // set afterwards so it is not scaled. With scale (2, 1, 1), no rotation and position (5, 0,
    // 0), the point (1, 0, 0) goes to (7, 0, 0).
    for (int r = 0; r < 3; ++r)
    {
        Get(r, 0) *= scale.x;
        Get(r, 1) *= scale.y;
        Get(r, 2) *= scale.z;
    }
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The inverse of "rotate, then move" is "move back, then rotate back". Translate acts before
    // the existing matrix, so the negated position is applied first. The conjugate is the inverse
    // rotation only for a unit quaternion.
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar)
{
    // Half the field of view in radians: 90 degrees gives 0.25 * pi, whose cotangent is 1.
    const float halfAngle = ((fovyDegrees * 0.5f) / 360.0f * 2.0f) * kPI;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // The call above used the cotangent for both axes; only the horizontal one is divided by the
    // aspect. At aspect 2 and cotangent 1 it becomes 0.5.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    // Negative when zFar is beyond zNear, which gives the two depth terms their signs. For near 1
    // and far 3 they are -2 and -3: z = -1 gives -1 with w = 1, and z = -3 gives 3 with w = 3, so
    // after the divide the range is -1 to 1.
    const float depth = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = 2.0f * zNear * zFar / depth;
    // Makes w equal to -z, so the view looks down the negative z axis and the later divide shrinks
    // what is farther away.
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    // Top comes before bottom in these parameters, while SetOrtho takes bottom first; swapping
    // them flips the image vertically.
    SetZero();
    const float width = right - left;
    const float height = top - bottom;
    const float depth = zFar - zNear;
    Get(0, 0) = 2.0f * zNear / width;
    // The off-centre shift sits in column 2 so that it grows with z and survives the divide by w.
    // It is zero when left and right are opposite.
    Get(0, 2) = (left + right) / width;
    Get(1, 1) = 2.0f * zNear / height;
    Get(1, 2) = (top + bottom) / height;
    Get(2, 2) = -(zNear + zFar) / depth;
    Get(2, 3) = -(2.0f * zFar * zNear) / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Here w stays 1, so the shifts sit in column 3. For left 0 and right 10 the factor is 0.2 and
    // the shift -1, which takes x = 0 to -1 and x = 10 to 1.
    SetZero();
    const float width = right - left;
    const float height = top - bottom;
    const float depth = zFar - zNear;
    Get(0, 0) = 2.0f / width;
    Get(0, 3) = -(left + right) / width;
    Get(1, 1) = 2.0f / height;
    Get(1, 3) = -(bottom + top) / height;
    Get(2, 2) = -2.0f / depth;
    Get(2, 3) = -(zNear + zFar) / depth;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    // Through a temporary so that other may be this.
    Matrix4x4f product;
    MultiplyMatrices4x4(this, &other, &product);
    *this = product;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // All four rows are scaled, so the result equals this * diag(s, 1) even when the bottom row is
    // that of a projection.
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Equals this * translation(t): only column 3 changes, and it is the matrix applied to the
    // point t. The bottom row takes part too, as a projection needs.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) = Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z + Get(r, 3);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting at r + 1 visits each pair once; a full loop would swap every pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

bool Matrix4x4f::IsIdentity(float threshold) const
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            const float expected = r == c ? 1.0f : 0.0f;
            // Written as "not within" so that a NaN element fails.
            if (!(std::fabs(Get(r, c) - expected) <= threshold))
                return false;
        }
    }
    return true;
}

double Matrix4x4f::GetDeterminant() const
{
    // The 24 permutations of (0, 1, 2, 3) with their signs; term = sign * prod_r m(r, p[r]).
    static constexpr struct
    {
        int sign;
        int p[4];
    } kTerms[24] = {
        {+1, {0, 1, 2, 3}}, {-1, {0, 1, 3, 2}}, {-1, {0, 2, 1, 3}}, {+1, {0, 2, 3, 1}}, {+1, {0, 3, 1, 2}},
        {-1, {0, 3, 2, 1}}, {-1, {1, 0, 2, 3}}, {+1, {1, 0, 3, 2}}, {+1, {1, 2, 0, 3}}, {-1, {1, 2, 3, 0}},
        {-1, {1, 3, 0, 2}}, {+1, {1, 3, 2, 0}}, {+1, {2, 0, 1, 3}}, {-1, {2, 0, 3, 1}}, {-1, {2, 1, 0, 3}},
        {+1, {2, 1, 3, 0}}, {+1, {2, 3, 0, 1}}, {-1, {2, 3, 1, 0}}, {-1, {3, 0, 1, 2}}, {+1, {3, 0, 2, 1}},
        {+1, {3, 1, 0, 2}}, {-1, {3, 1, 2, 0}}, {-1, {3, 2, 0, 1}}, {+1, {3, 2, 1, 0}},
    };
    double sum = 0.0;
    for (const auto& term : kTerms)
    {
        // Each term takes one element from every row, in column p[r]. The products and the sum run
        // in double, which limits the rounding error when large terms cancel.
        double product = term.sign;
        for (int r = 0; r < 4; ++r)
            product *= static_cast<double>(Get(r, term.p[r]));
        sum += product;
    }
    return sum;
}

bool Matrix4x4f::Invert(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Gauss-Jordan workspace: the left half holds the input and the right half the identity.
    // Reducing the left half turns the right half into the inverse. Because everything is copied
    // here first, in and out may be the same matrix.
    float wtmp[4][8];
    float* r0 = wtmp[0];
    float* r1 = wtmp[1];
    float* r2 = wtmp[2];
    float* r3 = wtmp[3];
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            wtmp[i][c] = in.Get(i, c);
            wtmp[i][4 + c] = i == c ? 1.0f : 0.0f;
        }
    }

    auto fail = [&out]() {
        out.SetZero();
        return false;
    };

    // Column 0.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    // The compare-and-swap steps run from the bottom up, so one sweep brings the largest entry to
    // the top: 1, 4, 2, 3 becomes 4, 1, 3, 2. Only the row pointers move. Dividing by the largest
    // entry keeps the multipliers within -1 to 1, which limits error growth.
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    // After the sweep a zero here means that the whole column is zero, so the matrix is singular.
    // The comparison is exact, with no tolerance.
    if (r0[0] == 0.0f)
        return fail();
    {
        const float m1 = r1[0] / r0[0];
        const float m2 = r2[0] / r0[0];
        const float m3 = r3[0] / r0[0];
        // Starts at 1 because the entries below the pivot are never read again, so they are not
        // cleared.
        for (int j = 1; j < 4; ++j)
        {
            r1[j] -= m1 * r0[j];
            r2[j] -= m2 * r0[j];
            r3[j] -= m3 * r0[j];
        }
        for (int j = 4; j < 8; ++j)
        {
            // Much of the right half is still zero, and subtracting a multiple of zero changes
            // nothing.
            if (r0[j] != 0.0f)
            {
                r1[j] -= m1 * r0[j];
                r2[j] -= m2 * r0[j];
                r3[j] -= m3 * r0[j];
            }
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    // Row 0 is settled and stays out of this search; the pivot comes from the remaining three
    // rows.
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();
    {
        const float m2 = r2[1] / r1[1];
        const float m3 = r3[1] / r1[1];
        for (int j = 2; j < 4; ++j)
        {
            r2[j] -= m2 * r1[j];
            r3[j] -= m3 * r1[j];
        }
        for (int j = 4; j < 8; ++j)
        {
            if (r1[j] != 0.0f)
            {
                r2[j] -= m2 * r1[j];
                r3[j] -= m3 * r1[j];
            }
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    {
        const float m3 = r3[2] / r2[2];
        // One loop covers the last left column and the whole right half.
        for (int j = 3; j < 8; ++j)
            r3[j] -= m3 * r2[j];
    }

    // The last pivot has no other row to swap with, so zero here ends the attempt.
    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    {
        // Rows are finished from the bottom up, and each is divided by its own pivot once the
        // finished rows below have been subtracted. Only the right half is updated; the left half
        // just supplies factors.
        float s = 1.0f / r3[3];
        for (int j = 4; j < 8; ++j)
            r3[j] *= s;

        float m2 = r2[3];
        s = 1.0f / r2[2];
        // Row 2 has a single entry right of its pivot, so it is finished in this one step.
        for (int j = 4; j < 8; ++j)
            r2[j] = s * (r2[j] - r3[j] * m2);
        float m1 = r1[3];
        for (int j = 4; j < 8; ++j)
            r1[j] -= r3[j] * m1;
        float m0 = r0[3];
        for (int j = 4; j < 8; ++j)
            r0[j] -= r3[j] * m0;

        // Row 2 is final by now, so its share can be taken out of rows 1 and 0.
        m1 = r1[2];
        s = 1.0f / r1[1];
        for (int j = 4; j < 8; ++j)
            r1[j] = s * (r1[j] - r2[j] * m1);
        m0 = r0[2];
        for (int j = 4; j < 8; ++j)
            r0[j] -= r2[j] * m0;

        m0 = r0[1];
        s = 1.0f / r0[0];
        for (int j = 4; j < 8; ++j)
            r0[j] = s * (r0[j] - r1[j] * m0);
    }

    // Read through the swapped pointers: wtmp itself still has the rows in their input order,
    // which is not the order of the inverse.
    const float* rows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out.Get(i, c) = rows[i][4 + c];
    return true;
}

bool Matrix4x4f::InvertAffine(const Matrix4x4f& in, Matrix4x4f& out)
{
    assert(&in != &out);
    // Only the top three rows are read; the bottom row is taken to be 0 0 0 1.
    const float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2);
    const float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2);
    const float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2);

    // Positive and negative triple products summed apart, so that cancellation happens once.
    float pos = 0.0f;
    float neg = 0.0f;
    const float products[6] = {
        m00 * m11 * m22, m10 * m21 * m02, m20 * m01 * m12, -m20 * m11 * m02, -m10 * m01 * m22, -m00 * m21 * m12,
    };
    for (float t : products)
    {
        if (t >= 0.0f)
            pos += t;
        else
            neg += t;
    }
    const float det = pos + neg;
    // Squaring drops the sign, so the limit is a determinant of about 3.2e-13 in size. A uniform
    // scale of 0.0001 has determinant 1e-12 and passes, while 0.00005 gives 1.25e-13 and is
    // refused.
    if (static_cast<double>(det * det) < 1e-25)
    {
        out.SetZero();
        return false;
    }

    const float d = 1.0f / det;
    // Cofactors in transposed positions, divided by the determinant.
    out.Get(0, 0) = (m11 * m22 - m21 * m12) * d;
    out.Get(0, 1) = -(m01 * m22 - m21 * m02) * d;
    out.Get(0, 2) = (m01 * m12 - m11 * m02) * d;
    out.Get(1, 0) = -(m10 * m22 - m20 * m12) * d;
    out.Get(1, 1) = (m00 * m22 - m20 * m02) * d;
    out.Get(1, 2) = -(m00 * m12 - m10 * m02) * d;
    out.Get(2, 0) = (m10 * m21 - m20 * m11) * d;
    out.Get(2, 1) = -(m00 * m21 - m20 * m01) * d;
    out.Get(2, 2) = (m00 * m11 - m10 * m01) * d;

    const float tx = in.Get(0, 3), ty = in.Get(1, 3), tz = in.Get(2, 3);
    // The inverse translation is minus the inverted 3x3 times the old translation, so it has to
    // follow the nine assignments above. A scale of 2 with translation 6 inverts to scale 0.5 and
    // translation -3.
    for (int i = 0; i < 3; ++i)
        out.Get(i, 3) = -(tx * out.Get(i, 0) + ty * out.Get(i, 1) + tz * out.Get(i, 2));
    out.SetRow(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    return true;
}

bool Matrix4x4f::Invert_Affine()
{
    // InvertAffine asserts that input and output differ, hence the copy. On failure this matrix
    // ends up all zeros.
    const Matrix4x4f copy = *this;
    return InvertAffine(copy, *this);
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const
{
    const Vector4f p = MultiplyVector4(Vector4f(v, 1.0f));
    // A w near zero has no usable quotient, so the caller gets the zero vector and false.
    if (std::fabs(p.w) > 1.0e-7f)
    {
        const float invW = 1.0f / p.w;
        out.Set(p.x * invW, p.y * invW, p.z * invW);
        return true;
    }
    out = Vector3f::zero;
    return false;
}

bool Matrix4x4f::PerspectiveMultiplyVector3(const Vector3f& v, Vector3f& out) const
{
    const Vector3f d = MultiplyVector3(v);
    // The divisor is the w of v taken as a point, with m_Data[15] included, although the vector
    // itself goes through MultiplyVector3.
    const float w = m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15];
    if (std::fabs(w) > 1.0e-7f)
    {
        out = d * (1.0f / w);
        return true;
    }
    out = Vector3f::zero;
    return false;
}

Vector3f Matrix4x4f::InverseMultiplyVector3Affine(const Vector3f& v) const
{
    // Multiplies by the transposed 3x3 part, which is the inverse only while the columns are
    // orthonormal. With a uniform scale of 2 it would double v, not halve it.
    return Vector3f(Get(0, 0) * v.x + Get(1, 0) * v.y + Get(2, 0) * v.z,
                    Get(0, 1) * v.x + Get(1, 1) * v.y + Get(2, 1) * v.z,
                    Get(0, 2) * v.x + Get(1, 2) * v.y + Get(2, 2) * v.z);
}

Vector3f Matrix4x4f::InverseMultiplyPoint3Affine(const Vector3f& v) const
{
    // The position was added last by the forward transform, so it is taken off first.
    return InverseMultiplyVector3Affine(v - GetPosition());
}

void MultiplyMatrices4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    assert(out != a && out != b);
    const float* A = a->m_Data;
    const float* B = b->m_Data;
    float* O = out->m_Data;
    for (int j = 0; j < 4; ++j)
    {
        // Column j of the product is a applied to column j of b, so these four values weight the
        // four columns of a.
        const float b0 = B[4 * j + 0], b1 = B[4 * j + 1], b2 = B[4 * j + 2], b3 = B[4 * j + 3];
        for (int r = 0; r < 4; ++r)
            O[4 * j + r] = A[r] * b0 + A[4 + r] * b1 + A[8 + r] * b2 + A[12 + r] * b3;
    }
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    assert(out != a && out != b);
    // Same products and the same left-to-right sums as the reference, four rows at a time.
    const __m128 c0 = _mm_loadu_ps(a->m_Data + 0);
    // Each register holds one column of a, so a lane corresponds to a row.
    const __m128 c1 = _mm_loadu_ps(a->m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(a->m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(a->m_Data + 12);
    for (int j = 0; j < 4; ++j)
    {
        const float* bj = b->m_Data + 4 * j;
        __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(bj[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(c1, _mm_set1_ps(bj[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c2, _mm_set1_ps(bj[2])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c3, _mm_set1_ps(bj[3])));
        _mm_storeu_ps(out->m_Data + 4 * j, sum);
    }
}

void MultiplyMatrices3x4REF(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    assert(&out != &a && &out != &b);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
        // With b's bottom row taken as 0 0 0 1, a's translation enters column 3 exactly once. Two
        // pure translations of 5 and 2 give 2 + 5 = 7.
        out.Get(r, 3) += a.Get(r, 3);
    }
    out.SetRow(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    assert(&out != &a && &out != &b);
    // Lane 3 works on row 3 of a, which is then overwritten: it never reaches the result.
    const __m128 c0 = _mm_loadu_ps(a.m_Data + 0);
    const __m128 c1 = _mm_loadu_ps(a.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(a.m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(a.m_Data + 12);
    __m128 columns[4];
    for (int j = 0; j < 4; ++j)
    {
        const float* bj = b.m_Data + 4 * j;
        __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(bj[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(c1, _mm_set1_ps(bj[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c2, _mm_set1_ps(bj[2])));
        columns[j] = sum;
    }
    // Added after the three products, in the same order as the scalar version, so that the
    // rounding agrees.
    columns[3] = _mm_add_ps(columns[3], c3);
    for (int j = 0; j < 4; ++j)
        _mm_storeu_ps(out.m_Data + 4 * j, columns[j]);
    out.SetRow(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float distance)
{
    for (int i = 0; i < 16; ++i)
    {
        // "Not within" so that NaN compares unequal.
        if (!(std::fabs(b.m_Data[i] - a.m_Data[i]) <= distance))
            return false;
    }
    return true;
}

TransformType ComputeTransformType(const Matrix4x4f& matrix, float epsilon)
{
    float minLength = 0.0f;
    float maxLength = 0.0f;
    for (int c = 0; c < 3; ++c)
    {
        // The length of a column is the factor by which the matrix stretches that axis. The angles
        // between columns are not examined.
        const float x = matrix.Get(0, c), y = matrix.Get(1, c), z = matrix.Get(2, c);
        const float length = std::sqrt(x * x + y * y + z * z);
        // The first column seeds both limits, so their starting zeros never take part.
        if (c == 0 || length < minLength)
            minLength = length;
        if (c == 0 || length > maxLength)
            maxLength = length;
    }
    const double eps = epsilon;
    // Has to come before the ratio test, because lengths that are all near 1 would pass that one
    // too and be reported as a uniform scale.
    if (minLength >= 1.0 - eps && maxLength <= 1.0 + eps)
        return kNoScaleTransform;
    // A collapsed axis would make the ratio below divide by zero. An all-zero matrix ends here as
    // well.
    if (minLength == 0.0f)
        return kNonUniformScaleTransform;
    // Lengths 2, 2, 2 give ratio 1 and count as uniform; 2, 2, 3 give 1.5 and do not.
    const float ratio = maxLength / minLength;
    if (static_cast<double>(ratio) < 1.0 + eps)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}

void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x3Strided(matrix, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

namespace
{
// One loop for both array transforms: columns 0..2 (and 3 for points) stay in registers, the
// sums run col0 x + col1 y + col2 z (+ col3) as in MultiplyPoint3, and every load and store
// touches exactly the 12 bytes of a vector.
template <bool kAddTranslation>
void TransformStrided(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                      int count)
{
    const __m128 c0 = _mm_loadu_ps(matrix.m_Data + 0);
    const __m128 c1 = _mm_loadu_ps(matrix.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(matrix.m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(matrix.m_Data + 12);
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // The source vector is copied out before anything is stored, so transforming an array onto
        // itself with equal strides works.
        float v[3];
        std::memcpy(v, src, sizeof(v));
        __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(v[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(c1, _mm_set1_ps(v[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c2, _mm_set1_ps(v[2])));
        if (kAddTranslation)
            sum = _mm_add_ps(sum, c3);
        // Writes x and y, then movehl brings z down to the lowest lane for a single-float store. A
        // full 16-byte store would overwrite whatever follows the vector.
        _mm_storel_pi(reinterpret_cast<__m64*>(dst), sum);
        _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(sum, sum));
    }
}
} // namespace

void TransformPoints3x3Strided(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out,
                               size_t outStride, int count)
{
    TransformStrided<false>(matrix, in, inStride, out, outStride, count);
}

void TransformPoints3x4Strided(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out,
                               size_t outStride, int count)
{
    TransformStrided<true>(matrix, in, inStride, out, outStride, count);
}

void TransformPoints3x4StridedREF(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out,
                                  size_t outStride, int count)
{
    const unsigned char* src = reinterpret_cast<const unsigned char*>(in);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    // Handles one point at a time through MultiplyPoint3, using the memcpy helpers because a
    // stride may leave vectors unaligned.
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
        StoreVector3(dst, matrix.MultiplyPoint3(LoadVector3(src)));
}
