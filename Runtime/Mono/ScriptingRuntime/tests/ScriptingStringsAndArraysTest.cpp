/*
 * Checks the conversion between managed UTF-16 strings and UTF-8, and the creation, layout and
 * element access of managed arrays. The string table feeds raw code units and compares exact
 * bytes, and the array tests compare element addresses with offsets worked out by hand.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/tests/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Units and bytes are kept as numbers because several rows hold lone surrogates, which are not
// valid text in either encoding.
struct Utf16Case
{
    const char* label;
    std::vector<char16_t> units;
    std::vector<unsigned char> utf8;
};

class ScriptingStringToCppTest : public ::testing::TestWithParam<Utf16Case>
{
};

TEST_P(ScriptingStringToCppTest, ConvertsLeniently)
{
    const Utf16Case& c = GetParam();
    ScriptingStringPtr s = Managed::StringNewUTF16(c.units.data(), static_cast<int>(c.units.size()));
    // Filled beforehand so that a conversion which appends, or leaves the output alone for an
    // empty string, fails.
    std::string out = "stale";
    ScriptingStringToCpp(out, s);
    EXPECT_EQ(std::string(c.utf8.begin(), c.utf8.end()), out);
    std::string byRef;
    ScriptingStringToCppByRef(byRef, &s);
    EXPECT_EQ(out, byRef);
}

// A valid pair is joined: 0xD83D 0xDE00 is U+1F600 and gives four bytes. A surrogate without its
// partner is neither dropped nor replaced but written as three bytes of its own, so 0xD83D at the
// end gives ED A0 BD. The unit after a lone high surrogate is still converted, as the 0x41 in that
// row shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptingStringToCppTest,
    ::testing::Values(Utf16Case{"Empty", {}, {}}, Utf16Case{"Ascii", {u'A', u'b'}, {'A', 'b'}},
                      Utf16Case{"TwoByte", {0x00E9}, {0xC3, 0xA9}},
                      Utf16Case{"ThreeByte", {0x20AC}, {0xE2, 0x82, 0xAC}},
                      Utf16Case{"SurrogatePair", {0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}},
                      Utf16Case{"HighSurrogateThenLetter", {0xD800, u'A'}, {0xED, 0xA0, 0x80, 0x41}},
                      Utf16Case{"HighSurrogateLast", {u'A', 0xD83D}, {0x41, 0xED, 0xA0, 0xBD}},
                      Utf16Case{"LoneLowSurrogate", {0xDE00}, {0xED, 0xB8, 0x80}}),
    [](const ::testing::TestParamInfo<Utf16Case>& info) { return std::string(info.param.label); });

TEST(ScriptingStringsTest, NullGivesTheEmptyText)
{
    std::string out = "stale";
    // Null must clear the old text, not leave it standing.
    ScriptingStringToCpp(out, nullptr);
    EXPECT_EQ("", out);
    ScriptingStringPtr null = nullptr;
    out = "stale";
    ScriptingStringToCppByRef(out, &null);
    EXPECT_EQ("", out);
}

TEST(ScriptingStringsTest, NewStringsRoundTripUtf8)
{
    EXPECT_EQ("caf\xC3\xA9", ScriptingStringToCpp(ScriptingStringNew("caf\xC3\xA9")));
    // Takes the first 3 bytes of a longer text, so the length decides and not the terminator.
    ScriptingStringPtr part = ScriptingStringNewLength("abcdef", 3);
    EXPECT_EQ(3, part->m_Length);
    EXPECT_EQ("abc", ScriptingStringToCpp(part));
}

TEST(ScriptingArraysTest, NegativeLengthRaisesOverflow)
{
    // The length is checked before an array is made: -1 raises an OverflowException instead of
    // returning null.
    RaisedException raised = CatchRaise([] { ScriptingArrayNew(Managed::Corlib().m_Int32, -1); });
    ASSERT_TRUE(raised.raised);
    EXPECT_EQ("OverflowException", raised.className);
    EXPECT_EQ("Arithmetic operation resulted in an overflow.", raised.message);
}

TEST(ScriptingArraysTest, ElementsLieAfterTheHeaderBoundsAndLength)
{
    ScriptingArrayPtr ints = ScriptingArrayNew(Managed::Corlib().m_Int32, 3);
    ASSERT_NE(nullptr, ints);
    EXPECT_EQ(3, ScriptingArrayLength(ints));
    EXPECT_EQ(3, ScriptingArrayLengthRaw(ints));
    char* base = reinterpret_cast<char*>(ints);
    // Element 2 of 4-byte elements starts 8 bytes after the data offset.
    EXPECT_EQ(base + Managed::kArrayDataOffset + 2 * 4, ScriptingArrayElementAddress(ints, 2, 4));
    ScriptingArraySetInt32Element(ints, 1, 77);
    EXPECT_EQ(77, ScriptingArrayGetInt32Element(ints, 1));
    // Never written, so it shows that new elements start at zero.
    EXPECT_EQ(0, *ScriptingArrayInt32ElementPtr(ints, 2));

    ScriptingArrayPtr strings = ScriptingArrayNew(Managed::Corlib().m_String, 2);
    ScriptingStringPtr text = ScriptingStringNew("x");
    ScriptingArraySetElement(strings, 1, text);
    EXPECT_EQ(text, ScriptingArrayGetElement(strings, 1));
    // Reference arrays store one reference per element, so element 1 lies one reference size after
    // the data offset.
    EXPECT_EQ(reinterpret_cast<char*>(strings) + Managed::kArrayDataOffset + Managed::kReferenceSize,
              reinterpret_cast<char*>(ScriptingArrayElementPtr(strings, 1)));
    EXPECT_EQ(strings, ScriptingObjectAsArray(strings));
    // Asking for the array class again must give the very class the object carries.
    EXPECT_EQ(ScriptingArrayClassOf(Managed::Corlib().m_String, 1), ScriptingObjectGetClass(strings));
    EXPECT_EQ(static_cast<int>(Managed::kReferenceSize),
              ScriptingClassGetElementSize(ScriptingObjectGetClass(strings)));
}

TEST(ScriptingArraysTest, NullHasLengthZero)
{
    EXPECT_EQ(0, ScriptingArrayLength(nullptr));
}
} // namespace
