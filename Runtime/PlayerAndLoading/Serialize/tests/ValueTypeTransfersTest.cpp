// The value-type and container transfers through every backend, in both byte orders.

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Gradient.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamedResource.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeConverters.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/FakeInstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/ValueTypeRoundTripSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ValueTypeRoundTrip;

namespace
{
// --- sample values, one per type, with every byte distinct where it matters

Gradient SampleGradient()
{
    // The four channels use separate ranges, and the two bytes of each time differ, so swapped
    // channels, keys or bytes show up.
    Gradient g;
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        g.m_Keys[i] = ColorRGBA32(UInt8(0x10 + i), UInt8(0x20 + i), UInt8(0x30 + i), UInt8(0x40 + i));
        g.m_ColorTimes[i] = UInt16(0x0102 * (i + 1));
        g.m_AlphaTimes[i] = UInt16(0x0301 * (i + 1));
    }
    // Both counts are at least 2 on purpose: a read raises smaller counts, and the gradient would
    // not come back equal.
    g.m_NumColorKeys = 5;
    g.m_NumAlphaKeys = 3;
    return g;
}

AnimationCurve SampleCurve()
{
    AnimationCurve c;
    c.AddKey(Keyframe(0.0f, 1.0f, 0.5f, -0.5f));
    c.AddKey(Keyframe(1.5f, -2.0f, 3.0f, 4.0f));
    c.AddKey(Keyframe(2.25f, 8.0f, 0.0f, 0.125f));
    // The two wrap modes differ, so a read that exchanges them is noticed.
    c.SetPreInfinity(kCurveWrapPingPong);
    c.SetPostInfinity(kCurveWrapRepeat);
    return c;
}

Matrix4x4f SampleMatrix()
{
    float data[16];
    // Each value names its place in memory: index 4 holds 4.5. The row order test relies on this.
    for (int i = 0; i < 16; ++i)
        data[i] = float(i) + 0.5f;
    return Matrix4x4f(data);
}

// Compares every key slot, including those beyond the key counts, because the stream stores them
// all.
bool Same(const Gradient& a, const Gradient& b)
{
    return std::memcmp(a.m_Keys, b.m_Keys, sizeof(a.m_Keys)) == 0 &&
           std::memcmp(a.m_ColorTimes, b.m_ColorTimes, sizeof(a.m_ColorTimes)) == 0 &&
           std::memcmp(a.m_AlphaTimes, b.m_AlphaTimes, sizeof(a.m_AlphaTimes)) == 0 &&
           a.m_NumColorKeys == b.m_NumColorKeys && a.m_NumAlphaKeys == b.m_NumAlphaKeys;
}
template <class T> bool Same(const AnimationCurveTpl<T>& a, const AnimationCurveTpl<T>& b)
{
    // Compares the counts first, so the loop's index is valid in both curves.
    if (a.GetKeyCount() != b.GetKeyCount() || a.GetPreInfinity() != b.GetPreInfinity() ||
        a.GetPostInfinity() != b.GetPostInfinity())
        return false;
    for (int i = 0; i < a.GetKeyCount(); ++i)
        if (std::memcmp(&a.GetKey(i), &b.GetKey(i), sizeof(KeyframeTpl<T>)) != 0)
            return false;
    return true;
}
bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.GetPtr(), b.GetPtr(), 16 * sizeof(float)) == 0;
}
bool Same(const dynamic_array<float>& a, const dynamic_array<float>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The fallback for types with a usable ==. The more specific overloads above win for their types,
// and they must be declared before ExpectRoundTrips, since argument-dependent lookup does not
// search this namespace for types that live outside it.
template <class T> bool Same(const T& a, const T& b)
{
    return a == b;
}

// A test class with basic fields, texts, arrays, a map, a pair, value records and references.
struct RoundTripObject
{
    SInt32 m_Int = 0;
    float m_Float = 0.0f;
    bool m_Flag = false;
    UInt8 m_Byte = 0;
    std::string m_Name;
    std::vector<std::string> m_Names;
    dynamic_array<Vector3f> m_Points;
    std::vector<SInt16> m_Shorts;
    std::map<std::string, SInt32> m_Table;
    std::pair<SInt32, double> m_Pair{0, 0.0};
    LabelledString<> m_Label;
    PPtr<Object> m_Reference;
    std::vector<PPtr<Object>> m_References;
    std::map<SInt32, PPtr<Object>> m_ReferenceTable;
    Quaternionf m_Rotation{0.0f, 0.0f, 0.0f, 1.0f};
    AABB m_Bounds;
    ColorRGBA32 m_Tint;
    Gradient m_Gradient;
    AnimationCurve m_Curve;
    StreamedResource m_Resource;
    BitField m_Mask;
    SInt64 m_Last = 0;

    static const char* GetTypeString() { return "RoundTripObject"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Transfer(m_Byte, "m_Byte");
        // The flag and the byte after it end at offset 10, and the padding brings m_Name to 12.
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Points, "m_Points");
        transfer.Transfer(m_Shorts, "m_Shorts");
        // The array's elements are two bytes wide. Three of them after the four-byte count give 10
        // bytes, so m_Table would start unaligned without this.
        transfer.Align();
        transfer.Transfer(m_Table, "m_Table");
        transfer.Transfer(m_Pair, "m_Pair");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Reference, "m_Reference");
        transfer.Transfer(m_References, "m_References");
        transfer.Transfer(m_ReferenceTable, "m_ReferenceTable");
        transfer.Transfer(m_Rotation, "m_Rotation");
        transfer.Transfer(m_Bounds, "m_Bounds");
        transfer.Transfer(m_Tint, "m_Tint");
        transfer.Transfer(m_Gradient, "m_Gradient");
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_Resource, "m_Resource");
        transfer.Transfer(m_Mask, "m_Mask");
        // Comes last, so an earlier field read with the wrong length also spoils this one.
        transfer.Transfer(m_Last, "m_Last");
    }
};

// Fills each field with something other than its default, so a field that the read leaves out
// makes the comparison fail.
RoundTripObject SampleObject()
{
    RoundTripObject o;
    o.m_Int = -123456;
    o.m_Float = 3.25f;
    o.m_Flag = true;
    o.m_Byte = 0xAB;
    o.m_Name = "odd length";
    // Holds an empty text, short ones that need padding, and one of 300 characters, which must
    // cross at least one border between 256-byte blocks.
    o.m_Names = {"", "a", "three", std::string(300, 'x')};
    o.m_Points.push_back(Vector3f(1.0f, 2.0f, 3.0f));
    o.m_Points.push_back(Vector3f(-4.0f, 5.5f, 1e-3f));
    o.m_Shorts = {1, -2, 0x1234};
    o.m_Table = {{"alpha", 1}, {"beta", -2}, {"", 77}};
    o.m_Pair = {0x01020304, -0.125};
    o.m_Label = "labelled";
    o.m_Reference = PPtr<Object>(42);
    // Includes the null reference and a negative ID, which must come back like the ordinary one.
    o.m_References = {PPtr<Object>(2), PPtr<Object>(0), PPtr<Object>(-8)};
    o.m_ReferenceTable = {{5, PPtr<Object>(6)}, {7, PPtr<Object>(8)}};
    o.m_Rotation = Quaternionf(0.5f, -0.5f, 0.25f, 0.75f);
    o.m_Bounds = AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.5f, 0.25f, 0.125f));
    o.m_Tint = ColorRGBA32(1, 2, 3, 4);
    o.m_Gradient = SampleGradient();
    o.m_Curve = SampleCurve();
    // The offset needs more than 32 bits, so a read that drops the upper half is found out.
    o.m_Resource = StreamedResource("sounds/odd.resource", 0x100000002ull, 77);
    o.m_Mask = BitField(0x80000001u);
    o.m_Last = -0x0102030405060708ll;
    return o;
}

bool Same(const RoundTripObject& a, const RoundTripObject& b)
{
    // The sizes of m_Points are compared before std::equal, which takes the second range's length
    // on trust. The gradient and the curve go through the overloads of Same above.
    return a.m_Int == b.m_Int && a.m_Float == b.m_Float && a.m_Flag == b.m_Flag && a.m_Byte == b.m_Byte &&
           a.m_Name == b.m_Name && a.m_Names == b.m_Names && a.m_Points.size() == b.m_Points.size() &&
           std::equal(a.m_Points.begin(), a.m_Points.end(), b.m_Points.begin()) && a.m_Shorts == b.m_Shorts &&
           a.m_Table == b.m_Table && a.m_Pair == b.m_Pair && a.m_Label == b.m_Label &&
           a.m_Reference == b.m_Reference && a.m_References == b.m_References &&
           a.m_ReferenceTable == b.m_ReferenceTable && a.m_Rotation == b.m_Rotation && a.m_Bounds == b.m_Bounds &&
           a.m_Tint == b.m_Tint && Same(a.m_Gradient, b.m_Gradient) && Same(a.m_Curve, b.m_Curve) &&
           a.m_Resource == b.m_Resource && a.m_Mask == b.m_Mask && a.m_Last == b.m_Last;
}

// --- the round trip itself: written native and swapped, read by stream, swapped and safe reads

struct Order
{
    // The byte order for writing and reading alike; the test never reads data in the other order.
    bool swapped;
    ReadKind kind;
    const char* label;
};
const Order kOrders[] = {
    {false, ReadKind::kStream, "native stream"},
    {true, ReadKind::kStream, "swapped stream"},
    {false, ReadKind::kSafeRead, "native safe read"},
    {true, ReadKind::kSafeRead, "swapped safe read"},
};

// Writes the sample and reads it into a fresh value, once for each order. Type and flags are the
// same throughout, so a failure points to one backend, named by the trace.
template <class T> void ExpectRoundTrips(const T& sample, UInt32 flags = 0)
{
    LogCounter log;
    for (const Order& order : kOrders)
    {
        SCOPED_TRACE(order.label);
        // Transfer takes its value by non-const reference even when writing, so it gets a copy and
        // the sample stays available for the comparison.
        T source = sample;
        const std::vector<uint8_t> bytes = Write(source, order.swapped, flags);
        T target{};
        const size_t end = Read(bytes, target, order.swapped, order.kind, flags);
        // For the stream readers this shows that the whole object was consumed. For the safe read,
        // Read returns the size of the data itself, so only the comparison below counts.
        EXPECT_EQ(end, bytes.size());
        EXPECT_TRUE(Same(target, sample));
    }
    // A read that ends with the right value must also do so without a warning or an error. The
    // first message is shown on failure.
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages()[0] : "");
}

template <class T> class ValueTypeRoundTripTest : public ::testing::Test
{
};

// Declared without a body, so a type added to ValueTypes without a sample of its own does not
// build.
template <class T> T Sample();
template <> Vector2f Sample() { return Vector2f(1.5f, -2.25f); }
template <> Vector3f Sample() { return Vector3f(1.0f, -0.0f, 1e30f); }
template <> Vector4f Sample() { return Vector4f(1.0f, 2.0f, 3.0f, 4.0f); }
template <> Quaternionf Sample() { return Quaternionf(0.1f, 0.2f, 0.3f, 0.9f); }
template <> Rectf Sample() { return Rectf(10.0f, 20.0f, 640.0f, 480.0f); }
template <> ColorRGBAf Sample() { return ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f); }
template <> ColorRGBA32 Sample() { return ColorRGBA32(0x11, 0x22, 0x33, 0x44); }
template <> BitField Sample() { return BitField(0xDEADBEEF); }
template <> AABB Sample() { return AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f)); }
template <> Matrix4x4f Sample() { return SampleMatrix(); }
template <> Gradient Sample() { return SampleGradient(); }
template <> AnimationCurve Sample() { return SampleCurve(); }
template <> AnimationCurveVec3 Sample()
{
    AnimationCurveVec3 c;
    c.AddKey(KeyframeVec3(0.0f, Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.5f, 0.0f, -1.0f), Vector3f(4.0f, 5.0f, 6.0f)));
    c.AddKey(KeyframeVec3(1.0f, Vector3f(-1.0f, 0.0f, 1.0f), Vector3f(7.0f, 8.0f, 9.0f), Vector3f(0.0f, 0.0f, 0.0f)));
    return c;
}
template <> AnimationCurveQuat Sample()
{
    AnimationCurveQuat c;
    c.AddKey(KeyframeQuat(0.5f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Quaternionf(1.0f, 2.0f, 3.0f, 4.0f),
                          Quaternionf(5.0f, 6.0f, 7.0f, 8.0f)));
    c.SetPostInfinity(kCurveWrapPingPong);
    return c;
}
template <> StreamedResource Sample() { return StreamedResource("path/to/a file", 12345, 0xFFFFFFFFFFull); }
// Five characters, so the text needs padding after it.
template <> std::string Sample() { return "five!"; }
template <> LabelledString<> Sample() { return LabelledString<>("a labelled text"); }
template <> std::vector<std::string> Sample() { return {"x", "", "longer text"}; }
template <> dynamic_array<float> Sample()
{
    // With the count, 100 floats take 404 bytes, so the array spans two 256-byte blocks and cannot
    // be read from one.
    dynamic_array<float> a;
    for (int i = 0; i < 100; ++i)
        a.push_back(float(i) * 0.5f);
    return a;
}
template <> std::vector<UInt8> Sample() { return {1, 2, 3, 4, 5}; }
template <> std::map<SInt32, std::string> Sample() { return {{-1, "minus"}, {3, "three"}}; }
template <> std::pair<UInt16, Vector2f> Sample() { return {0xBEEF, Vector2f(7.0f, 8.0f)}; }

using ValueTypes =
    ::testing::Types<Vector2f, Vector3f, Vector4f, Quaternionf, Rectf, ColorRGBAf, ColorRGBA32, BitField, AABB,
                     Matrix4x4f, Gradient, AnimationCurve, AnimationCurveVec3, AnimationCurveQuat, StreamedResource, std::string, LabelledString<>,
                     std::vector<std::string>, dynamic_array<float>, std::vector<UInt8>, std::map<SInt32, std::string>,
                     std::pair<UInt16, Vector2f>>;
TYPED_TEST_SUITE(ValueTypeRoundTripTest, ValueTypes);

TYPED_TEST(ValueTypeRoundTripTest, EqualThroughEveryReadInBothByteOrders)
{
    // Takes the type's own sample and the default flags, so these types need no remap hook.
    ExpectRoundTrips(Sample<TypeParam>());
}

TEST(ValueTypeRoundTrip, TestObjectWithArraysTextsAndReferences)
{
    // The flag below makes references go through the installed hook when written and when read, so
    // the hook must live for the whole round trip.
    FakeInstanceIDRemapHook hook;
    ExpectRoundTrips(SampleObject(), kReadWriteFromSerializedFile);
}

TEST(ValueTypeRoundTrip, ReferencesAreStoredThroughTheHook)
{
    FakeInstanceIDRemapHook hook;
    PPtr<Object> reference(7);
    const std::vector<uint8_t> bytes = Write(reference, false, kReadWriteFromSerializedFile);
    // A stored reference is a four-byte file ID followed directly by an eight-byte path ID.
    ASSERT_EQ(bytes.size(), 12u);
    SInt32 fileID;
    SInt64 pathID;
    std::memcpy(&fileID, bytes.data(), 4);
    // The path ID starts at offset 4, which is not aligned for a 64-bit value, so it is copied and
    // not read through a pointer.
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(fileID, 0);
    // The hook turns instance 7 into path 70, so a plain 7 here would mean that it was bypassed.
    EXPECT_EQ(pathID, 70);
}

TEST(ValueTypeRoundTrip, SwappedBytesAreTheNativeBytesReversedPerValue)
{
    Vector3f v(1.0f, 2.0f, 3.0f);
    const std::vector<uint8_t> native = Write(v, false);
    const std::vector<uint8_t> swapped = Write(v, true);
    ASSERT_EQ(native.size(), 12u);
    ASSERT_EQ(swapped.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(swapped[i], native[(i / 4) * 4 + 3 - i % 4]);
}

// --- stream forms

TEST(ValueTypeStreamForm, MatrixIsWrittenRowByRow)
{
    Matrix4x4f m = SampleMatrix();
    const std::vector<uint8_t> bytes = Write(m, false);
    ASSERT_EQ(bytes.size(), 64u);
    // For each stream position, the index of that element in memory. Memory holds the matrix
    // column by column, so the second value written is element 4, which is 4.5 in the sample.
    const int order[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int i = 0; i < 16; ++i)
    {
        float value;
        std::memcpy(&value, bytes.data() + 4 * i, 4);
        EXPECT_EQ(value, m.GetPtr()[order[i]]) << i;
    }
}

// Key count, then 16-, 40- or 52-byte keys, then the two wrap modes.
TEST(ValueTypeStreamForm, CurveKeysHaveTheirValueWidths)
{
    AnimationCurve scalar = Sample<AnimationCurve>();
    AnimationCurveVec3 vector = Sample<AnimationCurveVec3>();
    AnimationCurveQuat rotation = Sample<AnimationCurveQuat>();
    // The three keys take 48 bytes, so the curve is 4 + 48 + 8 = 60 bytes long; the vector curve
    // below comes to 4 + 80 + 8 = 92.
    EXPECT_EQ(Write(scalar, false).size(), 4u + 3u * 16u + 8u);
    EXPECT_EQ(Write(vector, false).size(), 4u + 2u * 40u + 8u);
    const std::vector<uint8_t> bytes = Write(rotation, false);
    ASSERT_EQ(bytes.size(), 4u + 52u + 8u);
    SInt32 post;
    // After the count (4) and one key (52), the first wrap mode lies at 56 and the second at 60.
    std::memcpy(&post, bytes.data() + 60, 4);
    EXPECT_EQ(post, kCurveWrapPingPong);
}

TEST(ValueTypeStreamForm, StringIsLengthBytesAndPadding)
{
    std::string text = "abcde";
    const std::vector<uint8_t> bytes = Write(text, true);
    // The length is in big-endian order and counts the five characters only; three zeros then fill
    // up to 12 bytes.
    const std::vector<uint8_t> expected = {0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e', 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST(ValueTypeStreamForm, StreamedResourceAlignsAfterItsSource)
{
    StreamedResource resource("abc", 1, 2);
    const std::vector<uint8_t> bytes = Write(resource, false);
    // The text takes 4 + 3 bytes and one of padding, so the offset starts at 8 and the size at 16,
    // 24 bytes in all.
    ASSERT_EQ(bytes.size(), 4u + 4u + 16u);
    UInt64 offset;
    std::memcpy(&offset, bytes.data() + 8, 8);
    EXPECT_EQ(offset, 1u);
}

// A big-endian gradient keeps each key's bytes r, g, b, a in stream order; its times are
// big-endian; it reads back equal through the swapped stream read and the safe read.
TEST(ValueTypeStreamForm, BigEndianGradientKeepsKeyBytesInStreamOrder)
{
    Gradient g = SampleGradient();
    const std::vector<uint8_t> bytes = Write(g, true);
    // Eight keys of 4 bytes, two lists of eight 2-byte times and two count bytes make 66, padded
    // to 68.
    ASSERT_EQ(bytes.size(), 68u);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        EXPECT_EQ(bytes[4 * i + 0], g.m_Keys[i].r) << i;
        EXPECT_EQ(bytes[4 * i + 1], g.m_Keys[i].g) << i;
        EXPECT_EQ(bytes[4 * i + 2], g.m_Keys[i].b) << i;
        EXPECT_EQ(bytes[4 * i + 3], g.m_Keys[i].a) << i;
        // The colour times follow the 32 key bytes, high byte first.
        EXPECT_EQ(bytes[32 + 2 * i], g.m_ColorTimes[i] >> 8) << i;
        EXPECT_EQ(bytes[32 + 2 * i + 1], g.m_ColorTimes[i] & 0xFF) << i;
    }
    // The counts follow the keys and both lists of times: 32 + 16 + 16 = 64.
    EXPECT_EQ(bytes[64], 5);
    EXPECT_EQ(bytes[65], 3);
    // The native form holds the key bytes in the same order.
    const std::vector<uint8_t> native = Write(g, false);
    // Only the keys are compared, since the times differ between the two byte orders.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 32, native.begin()));

    for (ReadKind kind : {ReadKind::kStream, ReadKind::kSafeRead})
    {
        Gradient back;
        Read(bytes, back, true, kind);
        EXPECT_TRUE(Same(back, g));
    }
}

// Each of the readers must turn a gradient with fewer than two keys into one with two, so code
// that uses it can count on a start and an end.
TEST(ValueTypeStreamForm, GradientReadIsRepaired)
{
    Gradient g = SampleGradient();
    g.m_NumColorKeys = 1;
    g.m_NumAlphaKeys = 0;
    for (const Order& order : kOrders)
    {
        SCOPED_TRACE(order.label);
        Gradient source = g;
        const std::vector<uint8_t> bytes = Write(source, order.swapped);
        Gradient back;
        Read(bytes, back, order.swapped, order.kind);
        EXPECT_EQ(back.m_NumColorKeys, 2);
        EXPECT_EQ(back.m_NumAlphaKeys, 2);
        // The single colour key is repeated in slot 1, replacing the red of 0x11 stored there with
        // 0x10, and gets the latest time. The alpha keys, of which there were none, also end up as
        // two.
        EXPECT_EQ(back.m_Keys[1].r, g.m_Keys[0].r);
        EXPECT_EQ(back.m_Keys[1].a, g.m_Keys[0].a);
        EXPECT_EQ(back.m_ColorTimes[1], 65535);
        EXPECT_EQ(back.m_AlphaTimes[0], 0);
    }
}

// --- type trees of the value types

struct TreeCase
{
    // The expected root node of one type's tree, together with the names of its direct children.
    const char* label;
    // A plain function pointer lets rows for different types share one table; it points to an
    // instance of GenerateFor.
    void (*generate)(TypeTree&);
    const char* typeName;
    int version;
    // -1 for types whose stored size depends on their content.
    int byteSize;
    bool flowStyle; // the node carries 0x200000
    std::vector<std::string> children;
};

// The value serves only to have something to transfer; the tests using this look at the shape and
// not at any content.
template <class T> void GenerateFor(TypeTree& tree)
{
    T value{};
    GenerateTypeTree(value, tree);
}

class ValueTypeTreeTest : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(ValueTypeTreeTest, NamesVersionsSizesAndFlags)
{
    const TreeCase& c = GetParam();
    TypeTree tree;
    c.generate(tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), c.typeName);
    EXPECT_EQ(root.Node().m_Version, c.version);
    EXPECT_EQ(root.Node().m_ByteSize, c.byteSize);
    EXPECT_EQ((root.Node().m_MetaFlag & kTransferUsingFlowMappingStyle) != 0, c.flowStyle);
    // Gathers the direct children only. Comparing the whole list catches a missing, an extra or a
    // misplaced field at once.
    std::vector<std::string> children;
    for (TypeTreeIterator child = root.FirstChild(); !child.IsNull(); child = child.NextSibling())
        children.push_back(child.Name());
    EXPECT_EQ(children, c.children);
}

// The two colour types share the name ColorRGBA and are told apart by version and size: version 1
// has four floats in 16 bytes, version 2 one four-byte word. Map and string show a single child,
// Array, and its contents lie a level below.
const TreeCase kTreeCases[] = {
    {"Vector2f", &GenerateFor<Vector2f>, "Vector2f", 1, 8, true, {"x", "y"}},
    {"Vector3f", &GenerateFor<Vector3f>, "Vector3f", 1, 12, true, {"x", "y", "z"}},
    {"Vector4f", &GenerateFor<Vector4f>, "Vector4f", 1, 16, true, {"x", "y", "z", "w"}},
    {"Quaternionf", &GenerateFor<Quaternionf>, "Quaternionf", 1, 16, true, {"x", "y", "z", "w"}},
    {"Rectf", &GenerateFor<Rectf>, "Rectf", 2, 16, false, {"x", "y", "width", "height"}},
    {"ColorRGBAf", &GenerateFor<ColorRGBAf>, "ColorRGBA", 1, 16, true, {"r", "g", "b", "a"}},
    {"ColorRGBA32", &GenerateFor<ColorRGBA32>, "ColorRGBA", 2, 4, false, {"rgba"}},
    {"BitField", &GenerateFor<BitField>, "BitField", 2, 4, false, {"m_Bits"}},
    {"AABB", &GenerateFor<AABB>, "AABB", 1, 24, false, {"m_Center", "m_Extent"}},
    {"Matrix4x4f", &GenerateFor<Matrix4x4f>, "Matrix4x4f", 1, 64, false,
     {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"}},
    {"AnimationCurve", &GenerateFor<AnimationCurve>, "AnimationCurve", 2, -1, false,
     {"m_Curve", "m_PreInfinity", "m_PostInfinity"}},
    {"StreamedResource", &GenerateFor<StreamedResource>, "StreamedResource", 1, -1, false,
     {"m_Source", "m_Offset", "m_Size"}},
    {"pair", &GenerateFor<std::pair<SInt32, float>>, "pair", 1, 8, false, {"first", "second"}},
    {"map", &GenerateFor<std::map<SInt32, float>>, "map", 1, -1, false, {"Array"}},
    {"string", &GenerateFor<std::string>, "string", 1, -1, false, {"Array"}},
};
INSTANTIATE_TEST_SUITE_P(All, ValueTypeTreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.label); });

TEST(ValueTypeTree, GradientFieldsCarryFlagOneAndAlignAtTheEnd)
{
    TypeTree tree;
    GenerateFor<Gradient>(tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "GradientNEW");
    std::vector<std::string> names;
    TypeTreeIterator last;
    // The loop ends with a null iterator, so the last real child is kept separately for the
    // alignment check.
    for (TypeTreeIterator child = root.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        names.push_back(child.Name());
        EXPECT_NE(child.Node().m_MetaFlag & 1u, 0u) << child.Name();
        last = child;
    }
    // An assertion, because the lines below index up to 25. Eight keys, eight colour times, eight
    // alpha times and two counts make 26.
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names[0], "key0");
    EXPECT_EQ(names[8], "ctime0");
    EXPECT_EQ(names[16], "atime0");
    EXPECT_EQ(names[24], "m_NumColorKeys");
    EXPECT_EQ(names[25], "m_NumAlphaKeys");
    // The flag sits on the last count, so the padding comes once, after all the fields.
    EXPECT_NE(last.Node().m_MetaFlag & kAlignBytesFlag, 0u);
    TypeTreeIterator key = root.FirstChild();
    EXPECT_STREQ(key.Type(), "ColorRGBA");
    EXPECT_EQ(key.Node().m_Version, 2);
    EXPECT_STREQ(key.FirstChild().Name(), "rgba");
    // The tree calls the colour a single unsigned int although its bytes are not swapped in the
    // stream, so a read that follows the tree must treat this word specially.
    EXPECT_STREQ(key.FirstChild().Type(), "unsigned int");
    EXPECT_EQ(key.FirstChild().Node().m_ByteSize, 4);
}

// The style belongs to the two vectors; the table above expects the box itself to be without it.
TEST(ValueTypeTree, AABBMembersAreFlowStyleVectors)
{
    TypeTree tree;
    GenerateFor<AABB>(tree);
    TypeTreeIterator center = tree.Root().FirstChild();
    EXPECT_STREQ(center.Type(), "Vector3f");
    EXPECT_NE(center.Node().m_MetaFlag & kTransferUsingFlowMappingStyle, 0u);
    EXPECT_NE(center.NextSibling().Node().m_MetaFlag & kTransferUsingFlowMappingStyle, 0u);
}

// --- converting reads of the value types

// A big-endian colour stored as "rgba" keeps its bytes through the safe read, as the streams do.
TEST(ValueTypeSafeRead, Color32InBigEndianDataAgreesWithTheStreamRead)
{
    ColorRGBA32 c(0xA1, 0xB2, 0xC3, 0xD4);
    const std::vector<uint8_t> bytes = Write(c, true);
    // Big-endian writing leaves the four channels in place. Swapped as one word, the red 0xA1
    // would end up where the alpha 0xD4 belongs.
    const std::vector<uint8_t> expected = {0xA1, 0xB2, 0xC3, 0xD4};
    EXPECT_EQ(bytes, expected);
    ColorRGBA32 viaStream, viaSafe;
    Read(bytes, viaStream, true, ReadKind::kStream);
    Read(bytes, viaSafe, true, ReadKind::kSafeRead);
    EXPECT_EQ(viaStream, c);
    EXPECT_EQ(viaSafe, c);
}

// A field the stored layout lacks keeps the running value.
struct OnlyX
{
    float x = 0.0f;
    // Takes the name of the engine's vector, so the data passes for a Vector3f that had only x.
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(x, "x"); }
};

TEST(ValueTypeSafeRead, MissingMembersKeepTheirValues)
{
    OnlyX old;
    old.x = 9.0f;
    TypeTree tree;
    GenerateTypeTree(old, tree);
    const std::vector<uint8_t> bytes = Write(old, false);
    // The cacher works on memory owned by this object, which therefore has to outlive the read.
    Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    SafeReadTransfer transfer;
    // The tree describes the bytes as they were stored and not the type being read; the difference
    // between the two is the point of the test.
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    Vector3f v(1.0f, 2.0f, 3.0f);
    transfer.Transfer(v, "Base");
    transfer.EndReadObject();
    EXPECT_EQ(v, Vector3f(9.0f, 2.0f, 3.0f));
}

// Older layouts whose members had other types: the members convert, in either byte order.
struct OldRect
{
    SInt32 x = -3;
    float y = 2.5f;
    SInt16 width = -1;
    float height = 4.0f;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        // Fills up the two-byte width, so height starts at 12 as it does in a rectangle of four
        // floats.
        transfer.Align();
        transfer.Transfer(height, "height");
    }
};

// A colour word once stored as a signed int: the stream bytes are r, g, b, a all the same.
struct OldColor
{
    SInt32 rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
};

// Reads bytes written as Old into a New. The tree is generated from Old, so old must be of the
// type that the bytes were written with; its values do not matter.
template <class Old, class New> void ReadOld(Old& old, const std::vector<uint8_t>& bytes, bool swapped, New& value)
{
    TypeTree tree;
    GenerateTypeTree(old, tree);
    Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), swapped ? UInt32(kSwapEndianess) : 0u);
    transfer.Transfer(value, "Base");
    transfer.EndReadObject();
}

TEST(ValueTypeSafeRead, MembersStoredWithOtherTypesConvert)
{
    // Registered before the reads, because reading the stored int into a float needs a converter.
    RegisterTypeConverters();
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        OldRect old;
        // Starts from 9 in each field, so a member the read left alone can be told from one it
        // set.
        Rectf rect(9.0f, 9.0f, 9.0f, 9.0f);
        ReadOld(old, Write(old, swapped), swapped, rect);
        // int -3 becomes -3.0; SInt16 has no conversion to float and keeps the value.
        EXPECT_EQ(rect, Rectf(-3.0f, 2.5f, 9.0f, 4.0f));

        OldColor oldColor;
        // The same bytes serve both byte orders, as a colour's channels are not swapped.
        const std::vector<uint8_t> bytes = {0xA1, 0xB2, 0xC3, 0xD4};
        ColorRGBA32 color;
        ReadOld(oldColor, bytes, swapped, color);
        EXPECT_EQ(color, ColorRGBA32(0xA1, 0xB2, 0xC3, 0xD4));
    }
}

TEST(ValueTypeTree, CurveKeysAreAVectorOfKeyframes)
{
    TypeTree tree;
    GenerateFor<AnimationCurve>(tree);
    TypeTreeIterator curve = FindTypeTreeNodeByPath(tree.Root(), "m_Curve");
    ASSERT_FALSE(curve.IsNull());
    EXPECT_STREQ(curve.Type(), "vector");
    EXPECT_NE(curve.Node().m_MetaFlag & 1u, 0u);
    // The elements lie two levels below the field, under the array node and its data child.
    TypeTreeIterator key = FindTypeTreeNodeByPath(tree.Root(), "m_Curve.Array.data");
    ASSERT_FALSE(key.IsNull());
    EXPECT_STREQ(key.Type(), "Keyframe");
    // Four floats, the same 16 bytes that each key takes in the stream.
    EXPECT_EQ(key.Node().m_ByteSize, 16);
    std::vector<std::string> names;
    for (TypeTreeIterator child = key.FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"time", "value", "inSlope", "outSlope"}));
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_PreInfinity").Type(), "int");
}

// --- corrupt texts

TEST(ValueTypeCorruption, StringCountsBeyondTheRangeReadEmpty)
{
    // The buffer has 8 bytes after the count, so 9 is one too many. The other two are the largest
    // count and a negative one.
    for (SInt32 count : {SInt32(0x7FFFFFFF), SInt32(-1), SInt32(9)})
    {
        for (bool swapped : {false, true})
        {
            SCOPED_TRACE(count);
            std::vector<uint8_t> bytes(12, 'q');
            UInt32 word = UInt32(count);
            // The count is swapped in advance, so both readers see the same number.
            if (swapped)
                word = __builtin_bswap32(word);
            std::memcpy(bytes.data(), &word, 4);
            LogCounter log;
            // Starts filled, so the test can tell a text that was emptied from one that was left
            // as it was.
            std::string text = "previous";
            Read(bytes, text, swapped, ReadKind::kStream);
            EXPECT_TRUE(text.empty());
            EXPECT_GE(log.Count(), 1u);
        }
    }
}

// --- the reference-visiting backend reaches references inside containers

class RecordingFunctor : public GenerateIDFunctor
{
public:
    // Keeps the IDs in the order of the visits and returns a changed one, so the test can see both
    // that a reference was reached and that the result was stored.
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
    std::vector<SInt32> seen;
};

TEST(ValueTypeRemap, ReferencesInArraysAndMapsAreVisitedAndWrittenBack)
{
    RoundTripObject o = SampleObject();
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(o, "Base");
    // The visits follow the order of the fields: the single reference, the array, then the map's
    // values. The null reference is visited too, but the map's keys 5 and 7 are plain integers and
    // are not.
    const std::vector<SInt32> expected = {42, 2, 0, -8, 6, 8};
    EXPECT_EQ(functor.seen, expected);
    EXPECT_EQ(o.m_Reference.GetInstanceID(), 1042);
    // The third array element was -8, and -8 + 1000 = 992.
    EXPECT_EQ(o.m_References[2].GetInstanceID(), 992);
    EXPECT_EQ(o.m_ReferenceTable[7].GetInstanceID(), 1008);
}
// --- texts whose bytes lie in a resource image: the stream holds (size, offset)

class ResourceImageTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array and not a literal, because mkstemp replaces the X characters with the
        // name it chose.
        char pattern[] = "/tmp/orvex-text-image-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        // Only the unique name is needed; the content is written by path below.
        close(fd);
        m_Path = pattern;
        CreateFileSystemRegistry();
        // The text starts at offset 3, so a reader that ignores the offset returns the leading x
        // characters.
        ASSERT_TRUE(WriteBytesToFile("xxxhello", 8, m_Path));
    }
    void TearDown() override
    {
        DestroyFileSystemRegistry();
        std::remove(m_Path.c_str());
    }

    // Reads a text with the image active, then the int after it without.
    template <class Reader> std::string ReadText(ResourceImage& image, SInt32 size, SInt32 offset, bool swapped, SInt32& after)
    {
        // The stream holds the text's size and its offset in the image, then the int that follows.
        // Its characters are not in the stream.
        SInt32 words[3] = {size, offset, 77};
        if (swapped)
            for (SInt32& w : words)
                w = SInt32(__builtin_bswap32(UInt32(w)));
        std::vector<uint8_t> bytes(12);
        std::memcpy(bytes.data(), words, 12);
        Blocks blocks(bytes);
        MemoryCacherReadBlocks cacher = blocks.Cacher();
        Reader transfer;
        transfer.SetupRead(cacher, 0, bytes.size());
        std::string text = "previous";
        transfer.GetCachedReader().SetActiveResourceImage(&image);
        transfer.Transfer(text, "m_Text");
        // Switched off before the next field, so the int is read with no image active. It comes
        // out as 77 only if the text took exactly its two words from the stream.
        transfer.GetCachedReader().SetActiveResourceImage(nullptr);
        transfer.Transfer(after, "m_After");
        transfer.EndRead();
        return text;
    }

    std::string m_Path;
};

TEST_F(ResourceImageTextTest, StreamReadersTakeTheBytesFromTheActiveImage)
{
    ResourceImage image(m_Path, false);
    ASSERT_EQ(image.GetSize(), 8u);
    LogCounter log;
    SInt32 after = 0;
    // 3 + 5 = 8 is exactly the image's size, so this also covers a text that ends with the last
    // byte.
    EXPECT_EQ(ReadText<StreamReadTransfer>(image, 5, 3, false, after), "hello");
    EXPECT_EQ(after, 77);
    EXPECT_EQ(ReadText<StreamReadSwappedTransfer>(image, 5, 3, true, after), "hello");
    EXPECT_EQ(after, 77);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ResourceImageTextTest, BytesPastTheImageAreReportedAndReadEmpty)
{
    ResourceImage image(m_Path, false);
    ResourceImage streamed(m_Path, true);
    const struct
    {
        ResourceImage* image;
        // Six bytes from offset 3 end at 9, one past the image; then come a negative offset and a
        // size far beyond it. The last case lies within the file, but the image was made with true
        // as its second argument, and it must give no text either.
        SInt32 size, offset;
    } cases[] = {{&image, 6, 3}, {&image, 1, -1}, {&image, 0x7FFFFFFF, 0}, {&streamed, 1, 0}};
    for (const auto& c : cases)
    {
        LogCounter log;
        SInt32 after = 0;
        EXPECT_EQ(ReadText<StreamReadTransfer>(*c.image, c.size, c.offset, false, after), "");
        // Exactly one message for each text; the counter is new in each round.
        EXPECT_EQ(log.Count(), 1u);
    }
}

// Arrays of every record of floats, read in one piece by each backend; the swapped reads reverse
// each float, not each record.
struct FloatRecordArrays
{
    std::vector<Vector2f> m_Uvs;
    dynamic_array<Vector3f> m_Normals;
    std::vector<Vector4f> m_Tangents;
    std::vector<Quaternionf> m_Rotations;
    dynamic_array<ColorRGBAf> m_Colors;
    // Read after all the arrays, so an array that takes too many or too few bytes spoils it.
    SInt32 m_After = 0;

    static const char* GetTypeString() { return "FloatRecordArrays"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Uvs, "m_Uvs");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Rotations, "m_Rotations");
        transfer.Transfer(m_Colors, "m_Colors");
        transfer.Transfer(m_After, "m_After");
    }
};

template <class Sequence> bool SameFloats(const Sequence& a, const Sequence& b)
{
    // Compares the bytes, so even the sign of a zero counts. The size is tested first, because
    // a[0] may not be used on an empty sequence.
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(&a[0], &b[0], a.size() * sizeof(a[0])) == 0);
}

// Declared after ExpectRoundTrips and still found by it, because the type belongs to this
// namespace and the call depends on the template argument.
bool Same(const FloatRecordArrays& a, const FloatRecordArrays& b)
{
    return SameFloats(a.m_Uvs, b.m_Uvs) && SameFloats(a.m_Normals, b.m_Normals) &&
           SameFloats(a.m_Tangents, b.m_Tangents) && SameFloats(a.m_Rotations, b.m_Rotations) &&
           SameFloats(a.m_Colors, b.m_Colors) && a.m_After == b.m_After;
}

TEST(ValueTypeRoundTrip, ArraysOfFloatRecordsReadInOnePiece)
{
    FloatRecordArrays sample;
    // Nine elements in each array give 636 bytes with the counts and the last int, so the data
    // crosses two borders between 256-byte blocks.
    for (int i = 0; i < 9; ++i)
    {
        // The added half keeps the first element from being all zeros, which a fresh target might
        // hold anyway.
        const float f = float(i) * 1.25f + 0.5f;
        sample.m_Uvs.push_back(Vector2f(f, -f));
        sample.m_Normals.push_back(Vector3f(f, f * 2.0f, -3.0f * f));
        sample.m_Tangents.push_back(Vector4f(f, 1.0f, 2.0f, -f));
        sample.m_Rotations.push_back(Quaternionf(0.1f * f, 0.2f, 0.3f, 0.9f));
        sample.m_Colors.push_back(ColorRGBAf(0.25f, f, 0.75f, 1.0f));
    }
    sample.m_After = 0x01020304;
    ExpectRoundTrips(sample);
    // Empty arrays have only their counts in the stream, and reading them in one piece must cope
    // with no elements.
    ExpectRoundTrips(FloatRecordArrays{});
}
} // namespace
