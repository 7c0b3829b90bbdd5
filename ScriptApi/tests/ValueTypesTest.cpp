// The value types: vectors, quaternion, Mathf, matrix, bounds, rect, plane, colours, probe, layer
// mask and their text forms, through the same natives the player registers.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/OrvexString.h"
#include "ScriptApi/Plane.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/SphericalHarmonicsL2.h"
#include "ScriptApi/ValueTypeInternalCalls.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
namespace OE = OrvexEngine;

// A named condition. The lambdas mostly capture the test's locals by reference, so a case may only
// be evaluated while that test is still running, which ExpectAll() does at once.
struct ValueCase
{
    const char* label;
    std::function<bool()> holds;
};

class ValueTypesTest : public ::testing::Test
{
protected:
    // Runs before every test, so these registrations are repeated within one process. The classes
    // come first and the natives that work with them after.
    void SetUp() override
    {
        EnsureBridgeEngineClasses();
        RegisterScriptApiClasses();
        RegisterValueTypeInternalCalls();
    }

    // Uses EXPECT, so one failing case does not hide those after it. The label is what identifies
    // the case in the output.
    static void ExpectAll(const std::vector<ValueCase>& cases)
    {
        for (const ValueCase& c : cases)
            EXPECT_TRUE(c.holds()) << c.label;
    }
};

// The tolerance is inclusive, so 0 asks for exact equality. A NaN on either side makes the
// comparison false and fails the case.
bool Near(float a, float b, float tolerance = 1e-4f)
{
    return std::fabs(a - b) <= tolerance;
}
// Each component is held to the tolerance by itself. The default is ten times wider than for
// single floats, to leave room for rotated vectors.
bool Near(OE::Vector3 a, OE::Vector3 b, float tolerance = 1e-3f)
{
    return Near(a.x, b.x, tolerance) && Near(a.y, b.y, tolerance) && Near(a.z, b.z, tolerance);
}
// Compares the components exactly instead of relying on the type's own operators, which are under
// test here. Since -0 equals 0, the negated zeros in the inverse of (0,0,0,2) still pass.
bool Same(OE::Quaternion a, OE::Quaternion b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// Equals, GetHashCode and Format take object references, so the value has to be boxed under its
// registered class first.
template <typename T> Managed::ObjectHeader* Boxed(const T& value)
{
    return Managed::Box(Managed::ClassOf<T>(), &value);
}
std::string Text(Managed::StringObject* s)
{
    return Managed::StringToUTF8(s);
}

// Velocity comes in by value, is updated by SmoothDamp through its reference parameter and is then
// returned, so a case can check it without a variable of its own. The infinite maximum speed keeps
// the speed limit out of the result.
float SmoothDampVelocity(float current, float target, float velocity, float smoothTime, float deltaTime,
                         float* output = nullptr)
{
    const float out = OE::Mathf::SmoothDamp(current, target, velocity, smoothTime,
                                            std::numeric_limits<float>::infinity(), deltaTime);
    if (output != nullptr)
        *output = out;
    return velocity;
}

TEST_F(ValueTypesTest, MathfAndVectors)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const OE::Vector3 zero = OE::Vector3::get_zero();
    // Several expectations differ from what one might assume. The == of vectors tolerates a small
    // distance, while Equals goes by component and accepts NaN as equal to itself. Halves round
    // away from zero, so -0.5 becomes -1. Clamp looks at the minimum first, so a reversed range of
    // 10 to 0 gives 10 for 5. InverseLerp (10,0,2.5) is (2.5 - 10) / (0 - 10) = 0.75, and equal
    // ends give 0 instead of a division by zero.
    ExpectAll({
        {"(0,0,1e-6) == zero", [&] { return OE::Vector3(0, 0, 1e-6f) == zero; }},
        {"(0,0,1e-5) is not == zero", [&] { return !(OE::Vector3(0, 0, 1e-5f) == zero) && OE::Vector3(0, 0, 1e-5f) != zero; }},
        {"NaN is neither == nor !=", [&] { return !(OE::Vector3(nan, 0, 0) == zero) && !(OE::Vector3(nan, 0, 0) != zero); }},
        {"NaN Equals itself", [&] { OE::Vector3 v(nan, 0, 0); return v.Equals(Boxed(v)); }},
        {"Equals of another type is false", [&] { return !zero.Equals(Boxed(OE::Vector2(0, 0))) && !zero.Equals(nullptr); }},
        {"Normalize (1e-6,0,0) is zero", [&] { return Near(OE::Vector3::Normalize({1e-6f, 0, 0}), zero, 0); }},
        {"Normalize (2e-5,0,0) is (1,0,0)", [&] { return Near(OE::Vector3::Normalize({2e-5f, 0, 0}), {1, 0, 0}, 1e-6f); }},
        {"Lerp of Vector3 clamps t", [&] { return Near(OE::Vector3::Lerp(zero, {2, 2, 2}, 1.5f), {2, 2, 2}, 0); }},
        {"Mathf.Lerp 0..10 at 0.25", [] { return OE::Mathf::Lerp(0, 10, 0.25f) == 2.5f; }},
        {"Round 2.5 = 3, -2.5 = -3", [] { return OE::Mathf::Round(2.5f) == 3.0f && OE::Mathf::Round(-2.5f) == -3.0f; }},
        {"RoundToInt -0.5 = -1", [] { return OE::Mathf::RoundToInt(-0.5f) == -1; }},
        {"Sign 0 = 1, NaN = -1", [&] { return OE::Mathf::Sign(0.0f) == 1.0f && OE::Mathf::Sign(nan) == -1.0f; }},
        {"Abs of the most negative int is itself",
         [] { return OE::Mathf::Abs(std::numeric_limits<int32_t>::min()) == std::numeric_limits<int32_t>::min(); }},
        {"Repeat (-1, 3) = 2", [] { return OE::Mathf::Repeat(-1, 3) == 2.0f; }},
        {"InverseLerp (5,5,7) = 0", [] { return OE::Mathf::InverseLerp(5, 5, 7) == 0.0f; }},
        {"InverseLerp (10,0,2.5) = 0.75", [] { return OE::Mathf::InverseLerp(10, 0, 2.5f) == 0.75f; }},
        {"Approximately (1, 1.0000005)", [] { return OE::Mathf::Approximately(1.0f, 1.0000005f); }},
        {"not Approximately (0, 5e-38) where denormals are kept",
         [] { return !OrvexEngineInternal::MathfInternal::IsFlushToZeroEnabled && !OE::Mathf::Approximately(0, 5e-38f); }},
        {"Epsilon is the smallest denormal", [] { return OE::Mathf::Epsilon == 1.40129846e-45f; }},
        {"Clamp (5,10,0) = 10", [] { return OE::Mathf::Clamp(5.0f, 10.0f, 0.0f) == 10.0f && OE::Mathf::Clamp(5, 10, 0) == 10; }},
        {"FloorToInt 3e9 saturates", [] { return OE::Mathf::FloorToInt(3e9f) == std::numeric_limits<int32_t>::max(); }},
        {"FloorToInt NaN = 0", [&] { return OE::Mathf::FloorToInt(nan) == 0; }},
        {"NextPowerOfTwo 0, 1, 5, 1025, -3",
         [] {
             // Powers of two stay as they are, other positive values go up to the next one, and
             // zero or negative input gives 0.
             return OE::Mathf::NextPowerOfTwo(0) == 0 && OE::Mathf::NextPowerOfTwo(1) == 1 &&
                    OE::Mathf::NextPowerOfTwo(5) == 8 && OE::Mathf::NextPowerOfTwo(1025) == 2048 &&
                    OE::Mathf::NextPowerOfTwo(-3) == 0;
         }},
        {"an overshooting SmoothDamp ends on the target at rest",
         [] {
             // A velocity of 1000 over a full second would carry the value far past 1. It has to
             // stop on the target, and the velocity must drop to 0 so that the next frame does not
             // move off again.
             float out = 0;
             const float v = SmoothDampVelocity(0, 1, 1000, 0.1f, 1.0f, &out);
             return out == 1.0f && v == 0.0f;
         }},
        {"SmoothDamp on a paused frame at the target keeps a velocity of 0",
         [] {
             // With a time step of 0, a velocity worked out by dividing by deltaTime would be 0 /
             // 0. The comparison with 0 also rejects that NaN.
             float out = 0;
             const float v = SmoothDampVelocity(3, 3, 0, 0.3f, 0.0f, &out);
             return out == 3.0f && v == 0.0f;
         }},
        {"SmoothDamp with smoothTime 0 still moves",
         [] {
             // A smoothing time of 0 must not lead to a division by zero. The range check fails
             // for NaN and infinity as well.
             float out = 0;
             SmoothDampVelocity(0, 10, 0, 0, 0.001f, &out);
             return out > 0 && out <= 10;
         }},
        {"Vector2 from Vector3 drops z", [] { OE::Vector2 v = OE::Vector3(1, 2, 3); return v.x == 1 && v.y == 2; }},
        {"Vector4 index 3 is w", [] { return OE::Vector4(1, 2, 3, 4).get_Item(3) == 4.0f; }},
    });
    for (auto [badIndex, message] : {std::pair{2, "Invalid Vector2 index!"}})
    {
        // Copied into a plain variable because a lambda cannot capture a structured binding before
        // C++20.
        const int index = badIndex;
        const Raised raised = CatchRaise([index] { OE::Vector2(1, 2).get_Item(index); });
        EXPECT_EQ(raised.className, "IndexOutOfRangeException");
        EXPECT_EQ(raised.message, message);
    }
    OE::Vector3 v(1, 2, 3);
    // Index 3 is the first one past z. The check below makes sure that no component was written
    // before the error was raised.
    const Raised v3 = CatchRaise([&v] { v.set_Item(3, 9); });
    EXPECT_EQ(v3.message, "Invalid Vector3 index!");
    EXPECT_TRUE(Near(v, {1, 2, 3}, 0)) << "a failed write changes nothing";
    EXPECT_EQ(CatchRaise([] { OE::Vector4(1, 2, 3, 4).get_Item(-1); }).message, "Invalid Vector4 index!");
}

TEST_F(ValueTypesTest, Quaternion)
{
    // A quarter turn about y, which takes forward (0,0,1) to (1,0,0).
    const OE::Quaternion q = OE::Quaternion::Euler(0, 90, 0);
    // Inverse negates x, y and z without dividing by the length, so it is a true inverse only for
    // unit quaternions. Angles read back from 0 up to 360, which turns -90 into 270. q and -q
    // describe the same rotation, yet != reports them as different.
    ExpectAll({
        {"Inverse (1,2,3,4) = (-1,-2,-3,4)",
         [] { return Same(OE::Quaternion::Inverse({1, 2, 3, 4}), {-1, -2, -3, 4}); }},
        {"Inverse (0,0,0,2) is not normalised", [] { return Same(OE::Quaternion::Inverse({0, 0, 0, 2}), {0, 0, 0, 2}); }},
        {"Euler (0,-90,0) reads back (0,270,0)",
         [] { return Near(OE::Quaternion::Euler(0, -90, 0).get_eulerAngles(), {0, 270, 0}, 1e-2f); }},
        {"Euler (90,0,0) reads back (90,0,0) with z 0",
         [] {
             // Looking straight up or down, turns about y and z have the same effect, so the
             // angles are not unique. The reading settles this by giving z exactly 0.
             const OE::Vector3 e = OE::Quaternion::Euler(90, 0, 0).get_eulerAngles();
             return Near(e, {90, 0, 0}, 1e-2f) && e.z == 0.0f;
         }},
        {"Euler (0,90,0) * forward ~ (1,0,0)", [&] { return Near(q * OE::Vector3::get_forward(), {1, 0, 0}); }},
        {"q != -q", [&] { return q != OE::Quaternion(-q.x, -q.y, -q.z, -q.w); }},
        {"identity != identity is false",
         [] { return !(OE::Quaternion::get_identity() != OE::Quaternion::get_identity()); }},
        {"eulerAngles set then get", [] {
             OE::Quaternion r = OE::Quaternion::get_identity();
             r.set_eulerAngles({0, 45, 0});
             return Near(r.get_eulerAngles(), {0, 45, 0}, 1e-2f);
         }},
        {"product applies rhs first", [&] { return Near((q * q) * OE::Vector3::get_forward(), {0, 0, -1}); }},
    });
}

TEST_F(ValueTypesTest, MatricesBoundsRectsPlanesColoursAndProbes)
{
    // Two marked elements in an empty matrix show the index rule, row + 4 * column. (1,2) is 1 + 8
    // = 9, and (4,0) is 4, which is m01, because only the combined index is checked.
    OE::Matrix4x4 m = OE::Matrix4x4::get_zero();
    m.m12 = 7;
    m.m01 = 3;
    // With near 1 and far 3, m22 is -(3 + 1) / (3 - 1) = -2 and m23 is -2 * 3 * 1 / (3 - 1) = -3.
    // Half of 90 degrees has a cotangent of 1, which gives m00 and m11.
    const OE::Matrix4x4 p = OE::Matrix4x4::Perspective(90, 1, 1, 3);
    const OE::Matrix4x4 trs = OE::Matrix4x4::TRS({10, 0, 0}, OE::Quaternion::get_identity(), {2, 2, 2});
    // The second argument is the full size, so the box reaches from -1 to 1 on each axis.
    const OE::Bounds box({0, 0, 0}, {2, 2, 2});
    // The distance is the negated dot product of the normal and the point, here -(1 * 2) = -2.
    const OE::Plane plane(OE::Vector3::get_up(), {0, 2, 0});
    ExpectAll({
        {"indexer (1,2) is index 9, m12", [&] { return m.get_Item(1, 2) == 7 && m.get_Item(9) == 7; }},
        {"indexer (4,0) reads m01", [&] { return m.get_Item(4, 0) == 3; }},
        {"Perspective (90,1,1,3)",
         [&] {
             return Near(p.m00, 1) && Near(p.m11, 1) && Near(p.m22, -2) && Near(p.m23, -3) && p.m32 == -1 &&
                    p.m33 == 0;
         }},
        {"TRS maps (1,2,3) to (12,4,6)", [&] { return Near(trs.MultiplyPoint({1, 2, 3}), {12, 4, 6}, 0); }},
        {"identity * v = v", [] { return OE::Matrix4x4::get_identity() * OE::Vector4(1, 2, 3, 4) == OE::Vector4(1, 2, 3, 4); }},
        {"TRS * its inverse is the identity",
         [&] { return (trs * OE::Matrix4x4::Inverse(trs)).get_isIdentity(); }},
        {"Inverse of zero is zero", [] { return OE::Matrix4x4::Inverse(OE::Matrix4x4::get_zero()) == OE::Matrix4x4::get_zero(); }},
        {"Invert of zero is false with zero",
         [] {
             // Starts as the identity so that the zero matrix seen afterwards must have been
             // written by the failed call.
             OE::Matrix4x4 dest = OE::Matrix4x4::get_identity();
             return !OE::Matrix4x4::Invert(OE::Matrix4x4::get_zero(), dest) && dest == OE::Matrix4x4::get_zero();
         }},
        {"isIdentity with 1e-5 off the diagonal", [] {
             OE::Matrix4x4 i = OE::Matrix4x4::get_identity();
             i.m10 = 1e-5f;
             return i.get_isIdentity();
         }},
        {"not isIdentity with 1e-4 off the diagonal", [] {
             OE::Matrix4x4 i = OE::Matrix4x4::get_identity();
             i.m10 = 1e-4f;
             return !i.get_isIdentity();
         }},
        {"Transpose swaps m01 and m10", [&] { return OE::Matrix4x4::Transpose(m).m10 == 3; }},
        {"a NaN element makes != true", [] {
             // A NaN makes == false and therefore != true. For Vector3 both operators are false in
             // that situation.
             OE::Matrix4x4 n = OE::Matrix4x4::get_identity();
             n.m22 = std::numeric_limits<float>::quiet_NaN();
             return n != OE::Matrix4x4::get_identity();
         }},
        {"Bounds Contains its corner", [&] { return box.Contains({1, 1, 1}) && !box.Contains({1.01f, 0, 0}); }},
        {"Bounds Encapsulate (3,0,0)", [&] {
             // The x range grows from -1..1 to -1..3, giving center 1 and extent 2. The other axes
             // already hold the point.
             OE::Bounds b = box;
             b.Encapsulate(OE::Vector3(3, 0, 0));
             return Near(b.m_Center, {1, 0, 0}, 0) && Near(b.m_Extents, {2, 1, 1}, 0);
         }},
        {"Bounds touching at x = 1 intersect", [&] { return box.Intersects(OE::Bounds({2, 0, 0}, {2, 2, 2})); }},
        {"IntersectRay from (0,0,-5) is 4", [&] {
             // The ray travels from z = -5 to the near face at z = -1, a distance of 4.
             float d = 0;
             return box.IntersectRay(OE::Ray({0, 0, -5}, {0, 0, 1}), d) && Near(d, 4, 0);
         }},
        {"IntersectRay from the center is -1", [&] {
             // From inside, the entry point lies behind the origin. The result is still a hit,
             // with the negative distance to the face at z = -1.
             float d = 0;
             return box.IntersectRay(OE::Ray({0, 0, 0}, {0, 0, 1}), d) && Near(d, -1, 0);
         }},
        {"SqrDistance and ClosestPoint", [&] {
             return box.SqrDistance({3, 0, 0}) == 4.0f && Near(box.ClosestPoint({3, 5, 0}), {1, 1, 0}, 0);
         }},
        {"Rect holds (0,0) not (10,5)", [] {
             // The lower edges belong to the rect and the upper ones do not, so x = 10 is outside
             // a width of 10.
             const OE::Rect r(0, 0, 10, 10);
             return r.Contains(OE::Vector2(0, 0)) && !r.Contains(OE::Vector2(10, 5));
         }},
        {"a negative width contains nothing", [] { return !OE::Rect(0, 0, -10, 10).Contains(OE::Vector2(-5, 5)); }},
        {"Plane (up, (0,2,0)) has distance -2", [&] { return plane.m_Distance == -2.0f; }},
        {"a ray down from (0,5,0) enters at 3", [&] {
             float enter = 0;
             return plane.Raycast(OE::Ray({0, 5, 0}, {0, -1, 0}), enter) && Near(enter, 3, 0);
         }},
        {"a parallel ray gives 0 and false", [&] {
             // Starts at 7 to show that a miss writes 0 and does not leave the variable alone.
             float enter = 7;
             return !plane.Raycast(OE::Ray({0, 5, 0}, {1, 0, 0}), enter) && enter == 0.0f;
         }},
        {"a ray pointing away gives a negative enter", [&] {
             // The plane lies behind the ray, so the answer is false, but enter still receives the
             // signed distance.
             float enter = 0;
             return !plane.Raycast(OE::Ray({0, 5, 0}, {0, 1, 0}), enter) && enter < 0;
         }},
        {"Color32 of (1.5,-1,0.5,0.999)", [] {
             // Channels are clamped to 0..1, multiplied by 255 and cut off, not rounded: 0.5 gives
             // 127.5 and then 127, 0.999 gives 254.7 and then 254.
             const OE::Color32 c = OE::Color(1.5f, -1.0f, 0.5f, 0.999f);
             return c.r == 255 && c.g == 0 && c.b == 127 && c.a == 254;
         }},
        {"Color32 Lerp halfway", [] {
             const OE::Color32 c = OE::Color32::Lerp({0, 0, 0, 0}, {255, 255, 255, 255}, 0.5f);
             return c.r == 127 && c.a == 127;
         }},
        {"colours differing in alpha differ", [] { return OE::Color(1, 1, 1, 1) != OE::Color(1, 1, 1, 0.9f); }},
    });
    EXPECT_EQ(CatchRaise([&m] { m.get_Item(16); }).message, "Invalid matrix index!");

    OE::Rendering::SphericalHarmonicsL2 sh{};
    // The 27 coefficients are numbered as channel * 9 + coefficient. (0,9) therefore lands on the
    // first green one, while (3,0) is 27 and out of range.
    sh.shg0 = 5;
    EXPECT_EQ(sh.get_Item(0, 9), 5.0f);
    const Raised outside = CatchRaise([&sh] { sh.get_Item(3, 0); });
    EXPECT_EQ(outside.className, "IndexOutOfRangeException");
    EXPECT_EQ(outside.message, "Invalid index!");
    // Ambient light is added to the first coefficient of each channel, so green goes from 5 to 7.
    // Alpha plays no part.
    sh.AddAmbientLight(OE::Color(1, 2, 3, 4));
    EXPECT_EQ(sh.shr0, 1.0f);
    EXPECT_EQ(sh.shg0, 7.0f);
    EXPECT_EQ(sh.shb0, 3.0f);
    // Light from straight up puts the engine's weighted basis into each channel.
    OE::Rendering::SphericalHarmonicsL2 lit{};
    // Intensity 0.5 has to match the engine's own call with a red of 1, so the intensity is
    // doubled on the way. The values are compared exactly.
    lit.AddDirectionalLight(OE::Vector3::get_up(), OE::Color(1, 0, 0, 1), 0.5f);
    ::SphericalHarmonicsL2 expected{};
    expected.AddDirectionalLight(Vector3f(0, 1, 0), 1, 0, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(lit.get_Item(0, i), expected.sh[i]) << i;
    EXPECT_EQ(lit.get_Item(1, 0), 0.0f);
    lit.Clear();
    EXPECT_TRUE(lit == OE::Rendering::SphericalHarmonicsL2{});
}

TEST_F(ValueTypesTest, LayerNamesAndMasks)
{
    // The tag manager is shared through the manager context, so the current one is kept and put
    // back at the end. The test uses its own with default layers, whatever ran before it.
    Object* previous = ManagerPtrByIndex(kManagerIndexTagManager);
    auto* tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    tags->ResetDefaults();
    SetManagerPtrByIndex(kManagerIndexTagManager, tags);

    EXPECT_EQ(Text(OE::LayerMask::LayerToName(4)), "Water");
    EXPECT_EQ(OE::LayerMask::NameToLayer(Managed::StringNew("Water")), 4);
    EXPECT_EQ(OE::LayerMask::NameToLayer(Managed::StringNew("Nope")), -1);
    {
        // Limited to this block so that it captures just the error for layer 32, the first index
        // after the valid 0 to 31.
        RecordingScripts::LogCapture log;
        EXPECT_EQ(Text(OE::LayerMask::LayerToName(32)), "");
        EXPECT_EQ(RecordingScripts::LogCapture::Messages(kLogTypeError),
                  std::vector<std::string>{"Layer index out of bounds"});
    }
    auto* names =
        static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 3));
    (*names)[0] = Managed::StringNew("Default");
    (*names)[1] = Managed::StringNew("Water");
    (*names)[2] = Managed::StringNew("Nope");
    // Layer 0 sets bit 0; an unknown name adds nothing (not bit 31).
    EXPECT_EQ(OE::LayerMask::GetMask(names), 0x11);
    EXPECT_EQ(OE::LayerMask::GetMask(nullptr), 0);

    // The previous manager goes back first, so the context does not point at an object that has
    // been destroyed. The checks above use EXPECT and do not leave the test early, so this cleanup
    // is reached.
    SetManagerPtrByIndex(kManagerIndexTagManager, previous);
    DestroySingleObject(tags);
}

TEST_F(ValueTypesTest, TextForms)
{
    EXPECT_EQ(Text(OE::Vector3(1, 2.5f, -3).ToString()), "(1.0, 2.5, -3.0)");
    EXPECT_EQ(Text(OE::Vector3(1, 2.5f, -3).ToString(Managed::StringNew("F2"))), "(1.00, 2.50, -3.00)");
    // One decimal by default, rounded: 0.26 becomes 0.3.
    EXPECT_EQ(Text(OE::Vector2(0.26f, 1).ToString()), "(0.3, 1.0)");
    EXPECT_EQ(Text(OE::Quaternion::get_identity().ToString()), "(0.0, 0.0, 0.0, 1.0)");
    EXPECT_EQ(Text(OE::Color::get_yellow().ToString()), "RGBA(1.000, 0.922, 0.016, 1.000)");
    EXPECT_EQ(Text(OE::Color32(1, 2, 3, 255).ToString()), "RGBA(1, 2, 3, 255)");
    EXPECT_EQ(Text(OE::Rect(1, 2, 3, 4).ToString()), "(x:1.00, y:2.00, width:3.00, height:4.00)");
    // Extents are printed, not the size that was passed in, hence 1 for a size of 2.
    EXPECT_EQ(Text(OE::Bounds({0, 0, 0}, {2, 2, 2}).ToString()), "Center: (0.0, 0.0, 0.0), Extents: (1.0, 1.0, 1.0)");
    // The ray normalises its direction on construction, so (0,0,2) appears with length 1.
    EXPECT_EQ(Text(OE::Ray({0, 0, 0}, {0, 0, 2}).ToString()), "Origin: (0.0, 0.0, 0.0), Dir: (0.0, 0.0, 1.0)");
    // Five decimals, tabs between the columns and a line break after every row, the last one
    // included.
    std::string identity;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            identity += std::string(row == column ? "1.00000" : "0.00000") + (column == 3 ? "\n" : "\t");
    EXPECT_EQ(Text(OE::Matrix4x4::get_identity().ToString()), identity);
    // The root's ToString reaches a value type's own through its box.
    EXPECT_EQ(Text(Managed::ObjectToString(Boxed(OE::Vector3(1, 2, 3)))), "(1.0, 2.0, 3.0)");

    auto* one = static_cast<Managed::Array<Managed::ObjectHeader*>*>(Managed::ArrayNew(Managed::Corlib().m_Object, 1));
    (*one)[0] = Boxed(1.5f);
    // Doubled braces stand for literal ones, so the argument is not inserted at all.
    EXPECT_EQ(Text(OE::OrvexString::Format(Managed::StringNew("{{0}}"), one)), "{0}");
    // "1.50" has four characters and is padded on the left to the width of 6.
    EXPECT_EQ(Text(OE::OrvexString::Format(Managed::StringNew("[{0,6:F2}]"), one)), "[  1.50]");
    const Raised beyond = CatchRaise([one] { OE::OrvexString::Format(Managed::StringNew("{1}"), one); });
    EXPECT_EQ(beyond.className, "FormatException");
}

TEST_F(ValueTypesTest, HashesFollowTheirFormulas)
{
    const OE::Vector3 v(1, 2, 3);
    auto bits = [](float f) { return Managed::SingleHash(f); };
    // The shifts give each component a different weight, so swapping x and y usually changes the
    // hash. The boxed value must reach the same method through the root's GetHashCode.
    EXPECT_EQ(v.GetHashCode(), bits(1) ^ (bits(2) << 2) ^ (bits(3) >> 2));
    EXPECT_EQ(Managed::ObjectGetHashCode(Boxed(v)), v.GetHashCode());
    EXPECT_EQ(OE::Vector4(1, 2, 3, 4).GetHashCode(), OE::Quaternion(1, 2, 3, 4).GetHashCode());
    EXPECT_EQ(OE::Color(1, 2, 3, 4).GetHashCode(), OE::Vector4(1, 2, 3, 4).GetHashCode());
    const OE::Rendering::SphericalHarmonicsL2 zero{};
    // Each step multiplies by 23 and adds the coefficient's hash, which is 0 for 0.0, so only the
    // multiplications are left. Unsigned arithmetic is used because 27 steps overflow 32 bits, and
    // signed overflow is undefined in C++.
    uint32_t h = 17;
    for (int i = 0; i < 27; ++i)
        h = h * 23u;
    EXPECT_EQ(zero.GetHashCode(), int32_t(h));
}
} // namespace
