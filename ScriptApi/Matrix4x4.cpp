/*
 * Implements the script matrix as 16 floats in column order, the same bytes as the engine's
 * matrix. Element access, products, comparison, hashing and text are computed here. Transforms,
 * inverses, transposes, the identity test and projections are copied into engine types, sent
 * through internal-call slots and copied back. Public methods such as Inverse take their matrix by
 * value and pass it to an INTERNAL_CALL twin that makes the native call. One table of member
 * pointers ties an element index to its field for the indexers, Equals and the class registration,
 * so its order must follow the layout.
 */
#include "ScriptApi/Matrix4x4.h"

#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <bit>
#include <cstddef>
#include <xmmintrin.h>

namespace OrvexEngine
{
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f));
// Three offsets pin the order: the first field, the start of the second column four floats in, and
// the last field. Swapping rows and columns in the struct would put m01 at offset 4 bytes and stop
// the build.
static_assert(offsetof(Matrix4x4, m00) == 0 && offsetof(Matrix4x4, m01) == 4 * sizeof(float) &&
              offsetof(Matrix4x4, m33) == 15 * sizeof(float), "column order, as Matrix4x4f::m_Data");

namespace
{
using MatrixElement = float Matrix4x4::*;
// Position is row + 4 * column: index 6 is row 2, column 1, which is m21. A member pointer per
// field lets an index select one without treating the struct as an array.
constexpr MatrixElement kMatrixElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};

// Natives that produce a matrix write it through a leading pointer, which the managed signature in
// the string does not list.
InternalCallSlot<void(Matrix4x4f*, Vector3f*, Quaternionf*, Vector3f*)> s_MatrixTRS{
    "OrvexEngine.Matrix4x4::INTERNAL_CALL_TRS(OrvexEngine.Vector3&,OrvexEngine.Quaternion&,OrvexEngine.Vector3&)"};
InternalCallSlot<void(Matrix4x4f*, Matrix4x4f*)> s_MatrixInverse{
    "OrvexEngine.Matrix4x4::INTERNAL_CALL_Inverse(OrvexEngine.Matrix4x4&)"};
// The exception to that order: the input comes first, the destination second, and the return value
// reports success.
InternalCallSlot<bool(Matrix4x4f*, Matrix4x4f*)> s_MatrixInvert{
    "OrvexEngine.Matrix4x4::INTERNAL_CALL_Invert(OrvexEngine.Matrix4x4&,OrvexEngine.Matrix4x4&)"};
InternalCallSlot<void(Matrix4x4f*, Matrix4x4f*)> s_MatrixTranspose{
    "OrvexEngine.Matrix4x4::INTERNAL_CALL_Transpose(OrvexEngine.Matrix4x4&)"};
InternalCallSlot<bool(Matrix4x4f)> s_MatrixIsIdentity{"OrvexEngine.Matrix4x4::get_isIdentity()"};
InternalCallSlot<void(Matrix4x4f*, float, float, float, float, float, float)> s_MatrixOrtho{
    "OrvexEngine.Matrix4x4::Ortho(System.Single,System.Single,System.Single,System.Single,System.Single,"
    "System.Single)"};
InternalCallSlot<void(Matrix4x4f*, float, float, float, float)> s_MatrixPerspective{
    "OrvexEngine.Matrix4x4::Perspective(System.Single,System.Single,System.Single,System.Single)"};

// Copies the 64 bytes unchanged. No element is reordered or converted, which is right only while
// the layout checks above hold.
Matrix4x4f ToEngine(const Matrix4x4& m)
{
    return std::bit_cast<Matrix4x4f>(m);
}
Matrix4x4 FromEngine(const Matrix4x4f& m)
{
    return std::bit_cast<Matrix4x4>(m);
}
} // namespace

float Matrix4x4::get_Item(int32_t index) const
{
    // Accepts 0 to 15. The raise has to come before the table is read, because -1 or 16 would
    // index outside it.
    if (index < 0 || index >= 16)
        ValueTypes::RaiseIndex("Invalid matrix index!");
    return this->*kMatrixElements[index];
}

void Matrix4x4::set_Item(int32_t index, float value)
{
    if (index < 0 || index >= 16)
        ValueTypes::RaiseIndex("Invalid matrix index!");
    this->*kMatrixElements[index] = value;
}

// The row is the first index and the column the second, so x, y, z and w go down column i.
void Matrix4x4::SetColumn(int32_t i, Vector4 v)
{
    set_Item(0, i, v.x);
    set_Item(1, i, v.y);
    set_Item(2, i, v.z);
    set_Item(3, i, v.w);
}

// The mirror of SetColumn: the fixed index is the row, so the four writes land one column apart,
// not side by side in memory.
void Matrix4x4::SetRow(int32_t i, Vector4 v)
{
    set_Item(i, 0, v.x);
    set_Item(i, 1, v.y);
    set_Item(i, 2, v.z);
    set_Item(i, 3, v.w);
}

Matrix4x4 Matrix4x4::get_zero()
{
    return Matrix4x4{};
}

Matrix4x4 Matrix4x4::get_identity()
{
    // The empty braces zero all 16 fields, so only the diagonal is left to set.
    Matrix4x4 m{};
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 v)
{
    Matrix4x4 m{};
    m.m00 = v.x;
    m.m11 = v.y;
    m.m22 = v.z;
    // Keeps w unchanged: Scale of (2, 3, 4) takes (1, 1, 1, 1) to (2, 3, 4, 1). Left at 0, it
    // would turn every point's w into 0.
    m.m33 = 1.0f;
    return m;
}

// The references follow the managed by-reference signature; the arguments are only read, and the
// native works on local copies.
Matrix4x4 Matrix4x4::INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s)
{
    Vector3f p = std::bit_cast<Vector3f>(pos);
    Quaternionf r = std::bit_cast<Quaternionf>(q);
    Vector3f k = std::bit_cast<Vector3f>(s);
    Matrix4x4f out;
    s_MatrixTRS(&out, &p, &r, &k);
    return FromEngine(out);
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s)
{
    // The by-value parameters are locals here, which gives the call below something its non-const
    // references can bind to.
    return INTERNAL_CALL_TRS(pos, q, s);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_Inverse(Matrix4x4& m)
{
    Matrix4x4f in = ToEngine(m);
    Matrix4x4f out;
    s_MatrixInverse(&out, &in);
    return FromEngine(out);
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    return INTERNAL_CALL_Inverse(m);
}

// The native writes to a local, so dest may be the same matrix as inMatrix. dest is assigned on
// both outcomes; the return value, not dest, tells whether the inversion succeeded.
bool Matrix4x4::INTERNAL_CALL_Invert(Matrix4x4& inMatrix, Matrix4x4& dest)
{
    Matrix4x4f in = ToEngine(inMatrix);
    Matrix4x4f out;
    const bool inverted = s_MatrixInvert(&in, &out);
    dest = FromEngine(out);
    return inverted;
}

bool Matrix4x4::Invert(Matrix4x4 inMatrix, Matrix4x4& dest)
{
    return INTERNAL_CALL_Invert(inMatrix, dest);
}

Matrix4x4 Matrix4x4::INTERNAL_CALL_Transpose(Matrix4x4& m)
{
    Matrix4x4f in = ToEngine(m);
    Matrix4x4f out;
    s_MatrixTranspose(&out, &in);
    return FromEngine(out);
}

Matrix4x4 Matrix4x4::Transpose(Matrix4x4 m)
{
    return INTERNAL_CALL_Transpose(m);
}

bool Matrix4x4::get_isIdentity() const
{
    // This slot takes the matrix by value, unlike the inverse and transpose slots, so no named
    // copy is needed.
    return s_MatrixIsIdentity(ToEngine(*this));
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f out;
    s_MatrixOrtho(&out, left, right, bottom, top, zNear, zFar);
    return FromEngine(out);
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f out;
    s_MatrixPerspective(&out, fov, aspect, zNear, zFar);
    return FromEngine(out);
}

// Builds the product one result column at a time. With lhs = Scale of (2, 3, 4) and (5, 6, 7, 1)
// as the last column of rhs, that column becomes 5 * (2, 0, 0, 0) + 6 * (0, 3, 0, 0) + 7 * (0, 0,
// 4, 0) + 1 * (0, 0, 0, 1) = (10, 18, 28, 1).
Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    // Column j of the result is lhs's columns times rhs's column j, summed col0 + col1 + col2 +
    // col3 as the engine's product does, four wide. The 16 fields are read as the float array
    // they are laid out as (checked above).
    const float* a = reinterpret_cast<const float*>(&lhs);
    const float* b = reinterpret_cast<const float*>(&rhs);
    // Unaligned loads, because a struct of floats is only guaranteed 4-byte alignment.
    const __m128 c0 = _mm_loadu_ps(a), c1 = _mm_loadu_ps(a + 4), c2 = _mm_loadu_ps(a + 8), c3 = _mm_loadu_ps(a + 12);
    Matrix4x4 out;
    float* o = reinterpret_cast<float*>(&out);
    for (int j = 0; j < 4; ++j)
    {
        // Column j of rhs starts 4 * j floats in; for j = 1 that is m01.
        const float* bj = b + 4 * j;
        __m128 r = _mm_mul_ps(c0, _mm_set1_ps(bj[0]));
        // The order of the additions matters: float addition is not associative, so regrouping
        // them could change the last bits and part from the engine's result.
        r = _mm_add_ps(r, _mm_mul_ps(c1, _mm_set1_ps(bj[1])));
        r = _mm_add_ps(r, _mm_mul_ps(c2, _mm_set1_ps(bj[2])));
        r = _mm_add_ps(r, _mm_mul_ps(c3, _mm_set1_ps(bj[3])));
        _mm_storeu_ps(o + 4 * j, r);
    }
    return out;
}

// Decided by Vector4's == on each column, while Equals compares float by float through
// SingleEquals. A change to one rule does not carry over to the other.
bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    return lhs.GetColumn(0) == rhs.GetColumn(0) && lhs.GetColumn(1) == rhs.GetColumn(1) &&
           lhs.GetColumn(2) == rhs.GetColumn(2) && lhs.GetColumn(3) == rhs.GetColumn(3);
}

bool Matrix4x4::Equals(Managed::ObjectHeader* other) const
{
    const Matrix4x4* m = ValueTypes::UnboxIf<Matrix4x4>(other);
    // A null here means the boxed object is not a Matrix4x4, which counts as unequal and raises
    // nothing.
    if (m == nullptr)
        return false;
    for (int i = 0; i < 16; ++i)
        if (!Managed::SingleEquals(this->*kMatrixElements[i], m->*kMatrixElements[i]))
            return false;
    return true;
}

int32_t Matrix4x4::GetHashCode() const
{
    auto h = [this](int c)
    {
        const Vector4 v = GetColumn(c);
        return ValueTypes::Hash4(v.x, v.y, v.z, v.w);
    };
    // Each column's hash is shifted differently so that column order counts. Column hashes 1, 2,
    // 4, 8 give 1 ^ 8 ^ 1 ^ 4 = 12; with the first two swapped the result is 2 ^ 4 ^ 1 ^ 4 = 3.
    return h(0) ^ ValueTypes::ShiftLeft(h(1), 2) ^ (h(2) >> 2) ^ (h(3) >> 1);
}

Managed::StringObject* Matrix4x4::ToString() const
{
    // Filled row by row although storage runs by column, so that each text line is one matrix row:
    // row 1, column 2 lands in slot 6, the third entry of the second line. Copying in storage
    // order would print the transpose.
    Managed::ObjectHeader* rows[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row * 4 + column] = ValueTypes::BoxFloat(get_Item(row, column));
    return Managed::StringFormat("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                 "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                                 {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8],
                                  rows[9], rows[10], rows[11], rows[12], rows[13], rows[14], rows[15]});
}

Managed::StringObject* Matrix4x4::ToString(Managed::StringObject* format) const
{
    // Each element is turned into text with the caller's format first, so the outer pattern has
    // bare placeholders. Tabs and line ends match the version without a format.
    Managed::ObjectHeader* rows[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row * 4 + column] = ValueTypes::FormattedFloat(get_Item(row, column), format);
    return Managed::StringFormat("{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n"
                                 "{12}\t{13}\t{14}\t{15}\n",
                                 {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8],
                                  rows[9], rows[10], rows[11], rows[12], rows[13], rows[14], rows[15]});
}

namespace
{
// Named functions whose addresses can be registered as the op_ methods. They take values, as the
// managed operators do, where the C++ matrix operators take references.
Matrix4x4 MatrixProduct(Matrix4x4 a, Matrix4x4 b) { return a * b; }
Vector4 MatrixTimesVector(Matrix4x4 a, Vector4 v) { return a * v; }
bool MatrixEquality(Matrix4x4 a, Matrix4x4 b) { return a == b; }
bool MatrixInequality(Matrix4x4 a, Matrix4x4 b) { return a != b; }
} // namespace

void Matrix4x4::RegisterManagedClass()
{
    using namespace Managed;
    using M = Matrix4x4;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // For the methods that replace those of the managed root class. The ToString with a format is
    // a new method and stays non-virtual.
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    ClassBuilder<M> builder(kEngineAssemblyFileName, kEngine, "Matrix4x4", nullptr, kSealed);
    // Must run in the same order as kMatrixElements, since the loop pairs them by position: entry
    // 4 is "m01" in both. A mismatch would expose a field under another's name.
    static constexpr const char* kNames[16] = {"m00", "m10", "m20", "m30", "m01", "m11", "m21", "m31",
                                               "m02", "m12", "m22", "m32", "m03", "m13", "m23", "m33"};
    for (int i = 0; i < 16; ++i)
        builder.Field(kNames[i], kMatrixElements[i]);
    // The indexers are registered in a two-index and a one-index form under the same names; the
    // casts tell them apart.
    builder.Method<static_cast<float (M::*)(int32_t, int32_t) const>(&M::get_Item)>("get_Item")
        .Method<static_cast<void (M::*)(int32_t, int32_t, float)>(&M::set_Item)>("set_Item")
        .Method<static_cast<float (M::*)(int32_t) const>(&M::get_Item)>("get_Item")
        .Method<static_cast<void (M::*)(int32_t, float)>(&M::set_Item)>("set_Item")
        .Method<&M::GetColumn>("GetColumn")
        .Method<&M::GetRow>("GetRow")
        .Method<&M::SetColumn>("SetColumn")
        .Method<&M::SetRow>("SetRow")
        .Method<&M::get_zero>("get_zero", s)
        .Method<&M::get_identity>("get_identity", s)
        .Method<&M::Scale>("Scale", s)
        .Method<&M::TRS>("TRS", s)
        .Method<&M::SetTRS>("SetTRS")
        .Method<&M::INTERNAL_CALL_TRS>("INTERNAL_CALL_TRS", kPrivateStaticMethod)
        .Method<&M::Inverse>("Inverse", s)
        .Method<&M::get_inverse>("get_inverse")
        .Method<&M::INTERNAL_CALL_Inverse>("INTERNAL_CALL_Inverse", kPrivateStaticMethod)
        .Method<&M::Invert>("Invert", s)
        .Method<&M::INTERNAL_CALL_Invert>("INTERNAL_CALL_Invert", kPrivateStaticMethod)
        .Method<&M::Transpose>("Transpose", s)
        .Method<&M::get_transpose>("get_transpose")
        .Method<&M::INTERNAL_CALL_Transpose>("INTERNAL_CALL_Transpose", kPrivateStaticMethod)
        .Method<&M::get_isIdentity>("get_isIdentity")
        .Method<&M::Ortho>("Ortho", s)
        .Method<&M::Perspective>("Perspective", s)
        .Method<&M::MultiplyPoint>("MultiplyPoint")
        .Method<&M::MultiplyPoint3x4>("MultiplyPoint3x4")
        .Method<&M::MultiplyVector>("MultiplyVector")
        .Method<&MatrixProduct>("op_Multiply", s)
        .Method<&MatrixTimesVector>("op_Multiply", s)
        .Method<&MatrixEquality>("op_Equality", s)
        .Method<&MatrixInequality>("op_Inequality", s)
        .Method<&M::Equals>("Equals", overriding)
        .Method<&M::GetHashCode>("GetHashCode", overriding)
        .Method<static_cast<StringObject* (M::*)() const>(&M::ToString)>("ToString", overriding)
        .Method<static_cast<StringObject* (M::*)(StringObject*) const>(&M::ToString)>("ToString")
        .Done();
}
} // namespace OrvexEngine
