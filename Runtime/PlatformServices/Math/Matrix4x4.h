#pragma once
// 4x4 float matrix, column-major: element (row r, column c) is m_Data[r + 4c]; column vectors, so
// a point p is transformed as M * p and column 3 holds the translation.

#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

class Matrix3x3f;
struct Quaternionf;

// Scale classification of a transform (ComputeTransformType).
enum TransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default; // left uninitialised, like a float
    explicit constexpr Matrix4x4f(const float data[16]) : m_Data()
    {
        for (int i = 0; i < 16; ++i)
            m_Data[i] = data[i];
    }
    explicit Matrix4x4f(const Matrix3x3f& other); // same as FromMatrix3x3

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector4f GetColumn(int c) const { return Vector4f(Get(0, c), Get(1, c), Get(2, c), Get(3, c)); }
    Vector4f GetRow(int r) const { return Vector4f(Get(r, 0), Get(r, 1), Get(r, 2), Get(r, 3)); }
    void SetAxisX(const Vector3f& v) { m_Data[0] = v.x; m_Data[1] = v.y; m_Data[2] = v.z; }
    void SetAxisY(const Vector3f& v) { m_Data[4] = v.x; m_Data[5] = v.y; m_Data[6] = v.z; }
    void SetAxisZ(const Vector3f& v) { m_Data[8] = v.x; m_Data[9] = v.y; m_Data[10] = v.z; }
    void SetPosition(const Vector3f& v) { m_Data[12] = v.x; m_Data[13] = v.y; m_Data[14] = v.z; }
    void SetColumn(int c, const Vector4f& v) { Get(0, c) = v.x; Get(1, c) = v.y; Get(2, c) = v.z; Get(3, c) = v.w; }
    void SetRow(int r, const Vector4f& v) { Get(r, 0) = v.x; Get(r, 1) = v.y; Get(r, 2) = v.z; Get(r, 3) = v.w; }

    // Setters; each returns the matrix it wrote.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // Upper-left 3x3 copied, the rest of row 3 and column 3 from the identity.
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& other);
    Matrix4x4f& operator=(const Matrix3x3f& other) { return FromMatrix3x3(other); }
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // Columns 0..2 = (x, 0), (y, 0), (z, 0); column 3 = (0, 0, 0, 1).
    Matrix4x4f& SetBasisColumns(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // Rows 0..2 = (a, 0), (b, 0), (c, 0); row 3 = (0, 0, 0, 1).
    Matrix4x4f& SetBasisRows(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // R^-1 * T(-position): the inverse of SetTR.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);

    // Projections: right-handed view space looking down -z, depth mapped to -1..1.
    Matrix4x4f& SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // this = this * other (other may be this).
    Matrix4x4f& operator*=(const Matrix4x4f& other);
    // this = this * diag(s, 1).
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this * T(t).
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& Transpose();

    // True when every element is within threshold of the identity's (NaN fails).
    bool IsIdentity(float threshold = Vector3f::epsilon) const;
    // The full determinant in double precision (Leibniz expansion).
    double GetDeterminant() const;

    // General inverse by Gaussian elimination with partial pivoting; in may be out. An exactly
    // zero pivot gives all zeros and false.
    static bool Invert(const Matrix4x4f& in, Matrix4x4f& out);
    // Inverse of an affine matrix (row 3 ignored); out must not be in. A near-singular 3x3 gives
    // all zeros and false.
    static bool InvertAffine(const Matrix4x4f& in, Matrix4x4f& out);
    // In-place forms of the two inverses.
    bool Invert_Full() { return Invert(*this, *this); }
    bool Invert_Affine();

    // Upper 3x4 applied to a point: ((m(k,0)*x + m(k,1)*y) + m(k,2)*z) + m(k,3).
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    void MultiplyPoint3(const Vector3f& v, Vector3f& out) const { out = MultiplyPoint3(v); }
    // Upper 3x3 applied to a direction.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    void MultiplyVector3(const Vector3f& v, Vector3f& out) const { out = MultiplyVector3(v); }
    // The full product with a 4-vector.
    Vector4f MultiplyVector4(const Vector4f& v) const
    {
        return Vector4f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12] * v.w,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13] * v.w,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14] * v.w,
                        m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15] * v.w);
    }
    // Point with projective divide; false (out = zero) when w is 0.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& out) const;
    // Direction with projective divide by the w of the point v; false (out = zero) when w is 0.
    bool PerspectiveMultiplyVector3(const Vector3f& v, Vector3f& out) const;
    // The inverse of an orthonormal affine transform applied to a point (transpose of the 3x3
    // times (v - translation)).
    Vector3f InverseMultiplyPoint3Affine(const Vector3f& v) const;
    Vector3f InverseMultiplyVector3Affine(const Vector3f& v) const;

    static const Matrix4x4f identity;
};

// out = a * b; out must not be a or b. The column sums run col0 + col1 + col2 + col3, left to
// right, in every build (an SSE2 path equals the scalar one bit for bit).
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// The plain-float reference of MultiplyMatrices4x4.
void MultiplyMatrices4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// Product of two affine matrices (row 3 of a and b never read; out's row 3 = (0, 0, 0, 1)); out
// must not be a or b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// The plain-float reference of MultiplyMatrices3x4.
void MultiplyMatrices3x4REF(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// False as soon as |b[i] - a[i]| > distance for one element (storage order).
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float distance = Vector3f::epsilon);

// 0 no scale, 1 uniform scale, 2 non-uniform scale (column lengths of the upper 3x3).
TransformType ComputeTransformType(const Matrix4x4f& matrix, float epsilon = Vector3f::epsilon);

// Array transforms; count <= 0 does nothing. 3x3: directions (translation ignored); 3x4: points
// (translation added, no divide). Strides are in bytes.
void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3Strided(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out,
                               size_t outStride, int count);
void TransformPoints3x4Strided(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out,
                               size_t outStride, int count);
// The plain-float reference of TransformPoints3x4Strided (MultiplyPoint3 per point).
void TransformPoints3x4StridedREF(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out,
                                  size_t outStride, int count);
