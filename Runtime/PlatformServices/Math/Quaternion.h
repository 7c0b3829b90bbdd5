#pragma once
// Rotations: quaternions (x, y, z, w with w the scalar part), Euler angles (radians about x, y, z;
// R = Ry * Rx * Rz), look and from-to rotations, and orthonormal frames built from vectors.

#include "Runtime/PlatformServices/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() = default; // left uninitialised, like a float
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }

    Quaternionf& operator+=(const Quaternionf& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    Quaternionf& operator-=(const Quaternionf& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternionf& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    // this = this * o (o applied first).
    Quaternionf& operator*=(const Quaternionf& o);
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Quaternionf& o) const { return !(*this == o); }

    static Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

// Hamilton product p * q: applies q first, then p.
inline Quaternionf operator*(const Quaternionf& p, const Quaternionf& q)
{
    return Quaternionf(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                       p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                       p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
                       p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
}
inline Quaternionf& Quaternionf::operator*=(const Quaternionf& o) { return *this = *this * o; }
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }

// Four-component dot product (((x + y) + z) + w order).
inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return Sqrt(SqrMagnitude(q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
// (-x, -y, -z, w)
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
inline Quaternionf Inverse(const Quaternionf& q) { return Conjugate(q); }
// Normalised q; the identity when its length is below the vector epsilon.
Quaternionf NormalizeSafe(const Quaternionf& q);
// q * v * q^-1 for a unit quaternion.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);
// Rotation of angle radians about a unit axis.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);
// Unit axis and angle in radians of a unit quaternion (axis x for a zero rotation).
void QuaternionToAxisAngle(const Quaternionf& q, Vector3f& axis, float& angle);
// Component-wise within epsilon, also when one of them is negated (same rotation).
bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = Vector3f::epsilon);

// Rotation matrices of q (q not normalised first); the 4x4 form also writes column 3 and row 3.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
// The unit quaternion of a rotation matrix (the 4x4 form uses its upper-left 3x3).
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf& q);
inline void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& q) { MatrixToQuaternion(m, q); }

// Euler angles (radians) to a rotation: q = qy * qx * qz.
Quaternionf EulerToQuaternion(const Vector3f& euler);
// Euler angles in [0, 2pi) of q; false in the two gimbal-lock branches (out still written).
bool QuaternionToEuler(Vector3f& out, const Quaternionf& q);
inline Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Vector3f euler;
    QuaternionToEuler(euler, q);
    return euler;
}
// Euler angles of a rotation matrix; false in the two gimbal-lock branches.
bool Matrix3x3ToEuler(const Matrix3x3f& m, Vector3f& out);

// The rotation whose z axis points along view and whose y axis is as close to up as possible.
// False with the identity for a zero view or view parallel to up; false with out untouched when
// the frame is not orthonormal.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
// As LookRotationToMatrix; out is written only on success.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out);
// Row-major rotation taking the unit vector from onto the unit vector to.
void FromToRotation(const float from[3], const float to[3], float mtx[3][3]);
// The unit quaternion taking the unit vector from onto the unit vector to.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);

// Spherical interpolation along the shorter arc; nlerp when the two are close.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
// Normalised component-wise interpolation along the shorter arc.
Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t);
// Angle in radians between two rotations: 2 acos(min(|a.b|, 1)).
float AngularDistance(const Quaternionf& a, const Quaternionf& b);

// Normalises a ((1, 0, 0) when too short) and makes b a unit vector perpendicular to it.
void OrthoNormalize(Vector3f& a, Vector3f& b);
// A unit vector perpendicular to n.
Vector3f OrthoNormalVector(const Vector3f& n);
// Normalises v without overflow or underflow: components at most 0.00001 count as 0; all zero
// gives (0, 1, 0). r and m are such that 1/|v| = r/m.
void NormalizeRobustWithLength(Vector3f& out, const Vector3f& v, float& r, float& m);
// As above with the inverse length 1/|v| (0 for a zero vector).
void NormalizeRobust(Vector3f& out, const Vector3f& v, float& invLength);
inline Vector3f NormalizeRobust(const Vector3f& v)
{
    Vector3f out;
    float invLength;
    NormalizeRobust(out, v, invLength);
    return out;
}
