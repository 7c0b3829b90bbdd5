/*
 * Converts rotations between quaternions, 3x3 and 4x4 matrices, axis and angle, and Euler angles
 * in radians, and also blends and compares them. Matrix output and vector rotation share
 * QuaternionToRotation, and matrix input of either size goes through one template, so each sign
 * convention sits in one place. Euler extraction and look rotations take a detour through a
 * Matrix3x3f. The conversions out of a quaternion expect unit length and do not check it. The
 * closing helpers build perpendicular vectors and normalise badly scaled ones; nothing keeps state
 * between calls.
 */
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <algorithm>

#include "Runtime/PlatformServices/Math/Matrix3x3.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

namespace
{
// Rotation matrix elements of q in (row, column) order; shared by the 3x3 and 4x4 forms.
struct RotationElements
{
    float m[3][3];
};

RotationElements QuaternionToRotation(const Quaternionf& q)
{
    // The doubled components supply the factor 2 of the standard formula. A quarter turn about z,
    // q = (0, 0, 0.7071, 0.7071), gives zz = 1 and wz = 1, so m[0][0] = 0, m[1][0] = 1 and m[0][1]
    // = -1: the x axis lands on y. The diagonal's 1 - ... form holds only for a unit q.
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    RotationElements r;
    r.m[0][0] = 1.0f - (yy + zz);
    r.m[1][0] = xy + wz;
    r.m[2][0] = xz - wy;
    r.m[0][1] = xy - wz;
    r.m[1][1] = 1.0f - (xx + zz);
    r.m[2][1] = yz + wx;
    r.m[0][2] = xz + wy;
    r.m[1][2] = yz - wx;
    r.m[2][2] = 1.0f - (xx + yy);
    return r;
}

// Angles just below 0 by float noise stay as they are; real negatives and 2pi wrap.
float WrapEulerAngle(float angle)
{
    // One turn is enough because the callers pass asin and atan2 results, which lie in -pi..pi.
    // For example -pi/2 becomes 3pi/2, while -0.00005 is returned unchanged instead of jumping to
    // almost 2pi.
    if (angle < -0.0001f)
        return angle + kTwoPI;
    if (angle > 6.2830853f)
        return angle - kTwoPI;
    return angle;
}

// Element (r, c) of a 3x3 by the same accessor for both matrix sizes.
template <typename Matrix>
void RotationMatrixToQuaternion(const Matrix& m, Quaternionf& q)
{
    // For a pure rotation the trace is 4w^2 - 1, so a positive trace means |w| > 0.5 and root > 1,
    // which makes w a sound divisor. Scale must be removed beforehand, since it changes the trace.
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        const float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        const float s = 0.5f / root;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        static constexpr int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        // With w small, the largest diagonal element marks the largest of x, y and z, and root is
        // twice its magnitude, at least 1 for a rotation. A half turn about x has diagonal (1, -1,
        // -1): i = 0, root = 2, x = 1 and w = 0.
        const float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        // Indexing from x requires x, y and z to be consecutive floats in Quaternionf.
        float* xyz = &q.x;
        xyz[i] = 0.5f * root;
        const float s = 0.5f / root;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        xyz[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        xyz[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    // Takes out the rounding error and small drift of a matrix that is not quite orthonormal.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
}
} // namespace

// A quaternion too short to carry a direction becomes the identity instead of being divided by
// nearly zero.
Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float mag = Magnitude(q);
    if (mag < Vector3f::epsilon)
        return Quaternionf::identity();
    return q / mag;
}

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const RotationElements r = QuaternionToRotation(q);
    return Vector3f(r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z,
                    r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
                    r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z);
}

// The axis must have unit length for the result to be a unit quaternion; angle is in radians.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

void QuaternionToAxisAngle(const Quaternionf& q, Vector3f& axis, float& angle)
{
    // Rounding can push w slightly past 1, where acos and the square root below would give NaN.
    const float w = Clamp(q.w, -1.0f, 1.0f);
    angle = 2.0f * std::acos(w);
    const float s = std::sqrt(1.0f - w * w);
    // Here s is the sine of the half angle. Near zero the rotation is almost none or a full turn,
    // so the axis is arbitrary and x is used.
    if (s < Vector3f::epsilon)
        axis = Vector3f::xAxis;
    else
        axis = Vector3f(q.x, q.y, q.z) / s;
}

bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    auto within = [epsilon](const Quaternionf& p, const Quaternionf& q) {
        return std::fabs(p.x - q.x) <= epsilon && std::fabs(p.y - q.y) <= epsilon && std::fabs(p.z - q.z) <= epsilon &&
               std::fabs(p.w - q.w) <= epsilon;
    };
    // q and -q describe the same rotation, so a match with either sign counts.
    return within(a, b) || within(a, -b);
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    const RotationElements r = QuaternionToRotation(q);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            out.Get(row, c) = r.m[row][c];
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    const RotationElements r = QuaternionToRotation(q);
    for (int row = 0; row < 3; ++row)
    {
        for (int c = 0; c < 3; ++c)
            out.Get(row, c) = r.m[row][c];
        out.Get(row, 3) = 0.0f;
    }
    // Together with the zeroed column 3 this writes all 16 elements, so out may come in
    // uninitialised.
    out.SetRow(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q) { RotationMatrixToQuaternion(m, q); }

void Matrix4x4ToQuaternion(const Matrix4x4f& m, Quaternionf& q) { RotationMatrixToQuaternion(m, q); }

// Composes the turns as Y * X * Z: a vector is turned about z first, then x, then y.
// Matrix3x3ToEuler undoes exactly this order, so the two must change together.
Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    const float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    const float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
    return Quaternionf(cz * sx * cy + sz * cx * sy, cz * cx * sy - sz * sx * cy, sz * cx * cy - cz * sx * sy,
                       cz * cx * cy + sz * sx * sy);
}

bool QuaternionToEuler(Vector3f& out, const Quaternionf& q)
{
    out = Vector3f::zero;
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return Matrix3x3ToEuler(m, out);
}

bool Matrix3x3ToEuler(const Matrix3x3f& m, Vector3f& out)
{
    const float m12 = m.Get(1, 2);
    // In the Y * X * Z order element (1, 2) is -sin x, and the elements read below carry a factor
    // cos x. Within about 2.6 degrees of vertical that factor nearly vanishes and atan2 would work
    // on noise, hence the separate branches. They still fill all three angles but return false.
    if (m12 < 0.999f && m12 > -0.999f)
    {
        out.x = WrapEulerAngle(std::asin(-m12));
        out.y = WrapEulerAngle(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        out.z = WrapEulerAngle(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    if (m12 <= -0.999f)
    {
        // Gimbal lock looking straight down: only y + z is defined; z is put to 0.
        out.x = kHalfPI;
        out.y = WrapEulerAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        out.z = 0.0f;
        return false;
    }
    // Straight up, and also a NaN element.
    out.x = 4.712389f;
    // With x at -pi/2 and z = 0, element (0, 1) is -sin y, so it is negated here, unlike in the
    // branch above.
    out.y = WrapEulerAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    out.z = 0.0f;
    return false;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    Vector3f z = view;
    const float viewLength = Magnitude(z);
    if (viewLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    z /= viewLength;

    // The order of both cross products fixes the handedness: view (0, 0, 1) with up (0, 1, 0)
    // gives x = (1, 0, 0), then y = (0, 1, 0), the identity. A view parallel to up leaves no x and
    // fails below.
    Vector3f x = Cross(up, z);
    const float rightLength = Magnitude(x);
    if (rightLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    x /= rightLength;

    const Vector3f y = Cross(z, x);
    // Written as a negated comparison so that NaN input fails too. Unlike the earlier exits, this
    // one leaves out unwritten.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) <= 0.000001f))
        return false;

    out.SetColumn(0, x);
    out.SetColumn(1, y);
    out.SetColumn(2, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    // On failure out keeps its old value; the identity set in m is not passed on.
    if (!LookRotationToMatrix(view, up, m))
        return false;
    MatrixToQuaternion(m, out);
    return true;
}

void FromToRotation(const float from[3], const float to[3], float mtx[3][3])
{
    // Rotating one unit vector onto another without trigonometry (Moller and Hughes); the
    // thresholds are compared in double.
    constexpr double kEpsilon = 0.000001;
    // Both inputs must be unit vectors, because e is taken as the cosine between them and the
    // opposite case uses f alone.
    const Vector3f f(from);
    const Vector3f t(to);
    const Vector3f v = Cross(f, t);
    const float e = Dot(f, t);

    if (static_cast<double>(e) > 1.0 - kEpsilon)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = r == c ? 1.0f : 0.0f;
        return;
    }

    if (static_cast<double>(e) < -1.0 + kEpsilon)
    {
        // Opposite directions: reflect f and a perpendicular left through the plane of up.
        Vector3f left(0.0f, f.z, -f.y);
        // left shrinks to nothing when f lies along x, so a second perpendicular is used there.
        if (static_cast<double>(Dot(left, left)) < kEpsilon)
            left = Vector3f(-f.z, 0.0f, f.x);
        left *= 1.0f / std::sqrt(Dot(left, left));
        const Vector3f up = Cross(left, f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = -f[r] * f[c] + up[r] * up[c] - left[r] * left[c];
        return;
    }

    // Equals 1 / (1 + e) for unit vectors. Turning x onto y gives v = (0, 0, 1), e = 0 and h = 1,
    // so the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1).
    const float h = (1.0f - e) / Dot(v, v);
    mtx[0][0] = e + h * v.x * v.x;
    mtx[0][1] = h * v.x * v.y - v.z;
    mtx[0][2] = h * v.x * v.z + v.y;
    mtx[1][0] = h * v.x * v.y + v.z;
    mtx[1][1] = e + h * v.y * v.y;
    mtx[1][2] = h * v.y * v.z - v.x;
    mtx[2][0] = h * v.x * v.z - v.y;
    mtx[2][1] = h * v.y * v.z + v.x;
    mtx[2][2] = e + h * v.z * v.z;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf to = b;
    float d = Dot(a, b);
    // Negating one end keeps its rotation but makes the blend take the shorter way round.
    if (d < 0.0f)
    {
        to = -to;
        d = -d;
    }
    // Below 0.95 the sine of the angle stays above 0.31, so dividing by it is harmless. t is not
    // clamped, so values outside 0..1 extrapolate.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float invSin = 1.0f / std::sin(angle);
        return (a * std::sin((1.0f - t) * angle) + to * std::sin(t * angle)) * invSin;
    }
    // Close rotations: the sines lose precision, interpolate linearly and renormalise.
    const Quaternionf result = a + t * (to - a);
    return result / Magnitude(result);
}

Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    const Quaternionf to = Dot(a, b) < 0.0f ? -b : b;
    return Normalize(a + t * (to - a));
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    // The absolute value treats q and -q as equal, and the cap keeps rounding from taking acos out
    // of its domain. The result lies in 0..pi.
    const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(d);
}

void OrthoNormalize(Vector3f& a, Vector3f& b)
{
    const float aLength = Magnitude(a);
    if (aLength > 0.00001f)
        a /= aLength;
    else
        a = Vector3f::xAxis;

    // Needs a already at unit length, so a is settled first and keeps its direction. With a = (2,
    // 0, 0) and b = (1, 1, 0) the results are (1, 0, 0) and (0, 1, 0).
    b = b - a * Dot(a, b);
    const float bLength = Magnitude(b);
    if (bLength < 0.00001f)
        b = OrthoNormalVector(a);
    else
        b /= bLength;
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    constexpr float kInvSqrt2 = 0.707106781f;
    // For a unit n, either branch divides by a length of at least about 0.707. A zero n would
    // divide by zero.
    if (std::fabs(n.z) > kInvSqrt2)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

// Returns the length in two parts, as m / r. For v = (3, 0, 4): m = 4, a = 0.75, b = 0, r = 0.8,
// out = (0.6, 0, 0.8) and the length is 4 / 0.8 = 5. The input is copied before out is written, so
// out may be v.
void NormalizeRobustWithLength(Vector3f& out, const Vector3f& v, float& r, float& m)
{
    // Scaling by the largest component first keeps the squares away from overflow and underflow.
    constexpr float kZero = 0.00001f;
    float c[3];
    float mag[3];
    for (int i = 0; i < 3; ++i)
    {
        mag[i] = std::fabs(v[i]);
        // Tiny components are flushed to zero, so a vector made only of them counts as zero and
        // yields the y axis.
        c[i] = mag[i] <= kZero ? 0.0f : v[i];
        if (c[i] == 0.0f)
            mag[i] = 0.0f;
    }

    int largest = 0;
    if (mag[1] > mag[largest])
        largest = 1;
    if (mag[2] > mag[largest])
        largest = 2;
    if (mag[largest] == 0.0f)
    {
        out = Vector3f::yAxis;
        r = 0.0f;
        m = 1.0f;
        return;
    }

    m = mag[largest];
    // i1 and i2 are the two remaining indices in ascending order; largest = 1 gives 0 and 2.
    const int i1 = (largest + 1) % 3 < (largest + 2) % 3 ? (largest + 1) % 3 : (largest + 2) % 3;
    const int i2 = 3 - largest - i1;
    const float a = c[i1] / m;
    const float b = c[i2] / m;
    const float sum = a * a + b * b + 1.0f;
    r = static_cast<float>(1.0 / std::sqrt(static_cast<double>(sum)));
    out[largest] = c[largest] < 0.0f ? -r : r;
    out[i1] = a * r;
    out[i2] = b * r;
}

void NormalizeRobust(Vector3f& out, const Vector3f& v, float& invLength)
{
    float r;
    float m;
    NormalizeRobustWithLength(out, v, r, m);
    // Gives 0.2 for (3, 0, 4), and 0 for a zero vector, since r is 0 and m is 1 there.
    invLength = r / m;
}
