// System.Text.Encoding: the fixed name table, the conversions in both directions with their
// replacements, and that a byte-order mark is neither written nor stripped.

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/tests/TestTypes.h"

#include <cstring>
#include <string>
#include <vector>

namespace EncodingTests
{
using Managed::Array;
using Managed::Encoding;

// Copies the bytes into a managed array of corlib's byte class. The length comes from the vector,
// so zero bytes, as in UTF-16 input, are kept.
Array<uint8_t>* ByteArray(const std::vector<uint8_t>& bytes)
{
    auto* array = static_cast<Array<uint8_t>*>(Managed::ArrayNew(Managed::Corlib().m_Byte, int(bytes.size())));
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

// Copies exactly m_Length bytes and looks for no terminator: UTF-16 output has zero bytes in the
// middle.
std::vector<uint8_t> AsVector(Array<uint8_t>* array)
{
    return std::vector<uint8_t>(array->Elements(), array->Elements() + array->m_Length);
}

std::u16string UnitsOf(const Managed::StringObject* s)
{
    return std::u16string(s->Chars(), size_t(s->m_Length));
}

struct EncodingNameCase
{
    const char* name;
    // A getter instead of an object, so that each row is compared with the instance the getter
    // itself returns.
    Encoding* (*expected)();
    const char* webName;
};

// Looks the entry up by its table name; the names test then shows that "Latin1" leads to the same
// object.
Encoding* Latin1() { return Encoding::FindEncoding("iso-8859-1"); }
Encoding* Windows1252() { return Encoding::FindEncoding("windows-1252"); }
TEST(EncodingTest, NamesResolveIgnoringCaseToTheTableEntries)
{
    // The last column belongs to the entry and not to the spelling asked for: "UTF-16LE" and
    // "unicode" both report "utf-16".
    const EncodingNameCase cases[] = {
        {"utf-8", &Encoding::get_UTF8, "utf-8"},
        {"UTF8", &Encoding::get_UTF8, "utf-8"},
        {"utf-16", &Encoding::get_Unicode, "utf-16"},
        {"UTF-16LE", &Encoding::get_Unicode, "utf-16"},
        {"unicode", &Encoding::get_Unicode, "utf-16"},
        {"utf-16be", &Encoding::get_BigEndianUnicode, "utf-16BE"},
        {"US-ASCII", &Encoding::get_ASCII, "us-ascii"},
        {"ascii", &Encoding::get_ASCII, "us-ascii"},
        {"ISO-8859-1", &Latin1, "iso-8859-1"},
        {"Latin1", &Latin1, "iso-8859-1"},
        {"Windows-1252", &Windows1252, "windows-1252"},
    };
    for (const EncodingNameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Encoding* found = Encoding::GetEncoding(Managed::StringNew(c.name));
        ASSERT_NE(found, nullptr);
        // Compares pointers: every spelling must lead to the one shared object, not merely to an
        // equal one.
        EXPECT_EQ(found, c.expected());
        EXPECT_EQ(Managed::StringToUTF8(found->get_WebName()), c.webName);
        EXPECT_EQ(Managed::StringToUTF8(found->get_HeaderName()), c.webName);
    }
}

TEST(EncodingTest, UnknownNamesRaiseAndNeverReachTheConverter)
{
    // A suffix the converter would act on, names it knows but the table does not, and the empty name.
    for (const char* name : {"", "utf-8//IGNORE", "ISO-8859-1//TRANSLIT", "ebcdic-cp-us", "utf-32", " utf-8"})
    {
        SCOPED_TRACE(name);
        // The two lookups differ on failure: FindEncoding answers null, GetEncoding raises.
        EXPECT_EQ(Encoding::FindEncoding(name), nullptr);
        EXPECT_THROW(Encoding::GetEncoding(Managed::StringNew(name)), Managed::ManagedException);
    }
    // Read only up to the zero, this would be the known name "utf8". The explicit length of 6
    // keeps the zero and the 'x' in the name, so it must be refused.
    const char16_t withNul[] = {u'u', u't', u'f', u'8', 0, u'x'};
    EXPECT_THROW(Encoding::GetEncoding(Managed::StringNewUTF16(withNul, 6)), Managed::ManagedException);
    EXPECT_THROW(Encoding::GetEncoding(nullptr), Managed::ManagedException);
}

TEST(EncodingTest, BytesOfEachEncoding)
{
    // Six code units, since é (U+00E9) and € (U+20AC) take one each: 12 bytes in UTF-16, and 4 + 2
    // + 3 = 9 in UTF-8.
    Managed::StringObject* text = Managed::StringNew("caf\xC3\xA9 \xE2\x82\xAC");  // "café €"
    EXPECT_EQ(AsVector(Encoding::get_UTF8()->GetBytes(text)),
              (std::vector<uint8_t>{'c', 'a', 'f', 0xC3, 0xA9, ' ', 0xE2, 0x82, 0xAC}));
    // Low byte first: U+20AC is written as AC 20.
    EXPECT_EQ(AsVector(Encoding::get_Unicode()->GetBytes(text)),
              (std::vector<uint8_t>{'c', 0, 'a', 0, 'f', 0, 0xE9, 0, ' ', 0, 0xAC, 0x20}));
    EXPECT_EQ(AsVector(Encoding::get_BigEndianUnicode()->GetBytes(text)),
              (std::vector<uint8_t>{0, 'c', 0, 'a', 0, 'f', 0, 0xE9, 0, ' ', 0x20, 0xAC}));
    // What a single-byte encoding lacks becomes '?'.
    EXPECT_EQ(AsVector(Latin1()->GetBytes(text)), (std::vector<uint8_t>{'c', 'a', 'f', 0xE9, ' ', '?'}));
    // Windows-1252 has the euro sign at 0x80, where Latin-1 has no euro at all and gave '?'.
    EXPECT_EQ(AsVector(Windows1252()->GetBytes(text)), (std::vector<uint8_t>{'c', 'a', 'f', 0xE9, ' ', 0x80}));
    // One '?' for each character that is lost, not for each of its UTF-8 bytes.
    EXPECT_EQ(AsVector(Encoding::get_ASCII()->GetBytes(text)), (std::vector<uint8_t>{'c', 'a', 'f', '?', ' ', '?'}));
    EXPECT_THROW(Encoding::get_UTF8()->GetBytes(nullptr), Managed::ManagedException);
}

TEST(EncodingTest, TextOfEachEncodingWithInvalidBytesReplaced)
{
    EXPECT_EQ(UnitsOf(Latin1()->GetString(ByteArray({'c', 'a', 'f', 0xE9}))), u"caf\u00E9");
    EXPECT_EQ(UnitsOf(Windows1252()->GetString(ByteArray({0x80, 'x'}))), u"\u20ACx");
    EXPECT_EQ(UnitsOf(Encoding::get_Unicode()->GetString(ByteArray({'h', 0, 'i', 0}))), u"hi");
    EXPECT_EQ(UnitsOf(Encoding::get_BigEndianUnicode()->GetString(ByteArray({0, 'h', 0, 'i'}))), u"hi");
    // Invalid input: a byte above 127 in ASCII, an odd last byte and a lone surrogate in UTF-16,
    // a broken sequence in UTF-8.
    EXPECT_EQ(UnitsOf(Encoding::get_ASCII()->GetString(ByteArray({'a', 0xC3, 'b'}))), u"a\uFFFDb");
    // 'h' and 0 make one unit. The 'i' left over is half a unit and turns into one U+FFFD instead
    // of being dropped.
    EXPECT_EQ(UnitsOf(Encoding::get_Unicode()->GetString(ByteArray({'h', 0, 'i'}))), u"h\uFFFD");
    // 00 D8 is the high surrogate U+D800. No low surrogate follows it, so it alone is replaced and
    // the 'x' after it is still read as a character.
    EXPECT_EQ(UnitsOf(Encoding::get_Unicode()->GetString(ByteArray({0x00, 0xD8, 'x', 0}))), u"\uFFFDx");
    // C3 opens a two-byte sequence that the end of the array cuts off.
    EXPECT_EQ(UnitsOf(Encoding::get_UTF8()->GetString(ByteArray({'a', 0xC3}))), u"a\uFFFD");
    EXPECT_THROW(Encoding::get_UTF8()->GetString(nullptr), Managed::ManagedException);
}

TEST(EncodingTest, ByteOrderMarksAreNeitherWrittenNorStripped)
{
    // The mark decodes to an ordinary U+FEFF at the front of the text, so a caller that does not
    // want it has to remove it.
    EXPECT_EQ(UnitsOf(Encoding::get_UTF8()->GetString(ByteArray({0xEF, 0xBB, 0xBF, 'a'}))), u"\uFEFFa");
    EXPECT_EQ(UnitsOf(Encoding::get_Unicode()->GetString(ByteArray({0xFF, 0xFE, 'a', 0}))), u"\uFEFFa");
    EXPECT_EQ(AsVector(Encoding::get_Unicode()->GetBytes(Managed::StringNew("a"))), (std::vector<uint8_t>{'a', 0}));
}

TEST(EncodingTest, RangeOfTheBytes)
{
    Array<uint8_t>* bytes = ByteArray({'a', 'b', 'c', 'd'});
    // The arguments are a start index and a count, not an end: 1 and 2 select "bc".
    EXPECT_EQ(UnitsOf(Encoding::get_ASCII()->GetString(bytes, 1, 2)), u"bc");
    // A start equal to the length is valid as long as the count is zero.
    EXPECT_EQ(UnitsOf(Encoding::get_ASCII()->GetString(bytes, 4, 0)), u"");
    // 3 + 2 = 5 runs past the four bytes. The range raises and is not shortened to fit.
    EXPECT_THROW(Encoding::get_ASCII()->GetString(bytes, 3, 2), Managed::ManagedException);
    EXPECT_THROW(Encoding::get_ASCII()->GetString(bytes, -1, 1), Managed::ManagedException);
}
} // namespace EncodingTests

namespace EncodingTests
{
// The length the text generator asks for without converting agrees with the conversion: ASCII,
// two- and three-byte characters, a surrogate pair, and lone surrogates at either end.
TEST(EncodingTest, UTF8LengthOfCodeUnitsIsWhatTheConversionWrites)
{
    const std::u16string texts[] = {u"", u"Run", u"caf\u00e9", u"\u20ac5", u"a\U0001F600b", {u'\xD83D'},
                                    {u'x', u'\xDE00'}, {u'\xDC00', u'\xD800'}};
    for (const std::u16string& text : texts)
    {
        // A unit needs at most three bytes, and a surrogate pair four for its two units, so four
        // per unit is enough. The + 1 keeps the buffer from being empty for the empty text.
        std::vector<char> out(4 * text.size() + 1);
        const size_t written = Managed::UTF16ToUTF8(text.data(), int(text.size()), out.data());
        // For example, a, U+1F600 and b are four units and 1 + 4 + 1 = 6 bytes. Callers may size a
        // buffer by this length, so it must match the bytes written exactly.
        EXPECT_EQ(Managed::UTF16ToUTF8Length(text.data(), int(text.size())), written) << text.size() << " units";
    }
}
} // namespace EncodingTests
