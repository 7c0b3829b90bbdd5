// OrvexEngine.WWWForm and WWWTranscoder: the exact url-encoded and multipart bodies with their
// Content-Type, the data fields' file names and types, part-name encoding, and the boundary drawn
// from the engine's one random state.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/WWWForm.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace WWWFormTests
{
using Managed::Array;
using Managed::StringNew;
using OrvexEngine::WWWForm;
using OrvexEngine::WWWTranscoder;

// Copies by the string's own length, so zero bytes inside it survive if the caller built the
// string with an explicit length. An empty string gives a zero-length array, not null, with the
// copy skipped.
Array<uint8_t>* ByteArray(const std::string& bytes)
{
    auto* array = static_cast<Array<uint8_t>*>(Managed::ArrayNew(Managed::Corlib().m_Byte, int(bytes.size())));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

// Bytes come back unchanged, with no decoding. A null array reads as the empty string, so a
// comparison with "" can't tell null from empty.
std::string Text(Array<uint8_t>* array)
{
    return array != nullptr ? std::string(reinterpret_cast<const char*>(array->Elements()), size_t(array->m_Length))
                            : std::string();
}

// Also checks that the headers hold exactly one entry. The checks are EXPECT, not ASSERT, because
// an ASSERT needs a function that returns void.
std::string ContentType(WWWForm* form)
{
    Managed::ObjectHeader* value = nullptr;
    Managed::DictionaryObject* headers = form->get_headers();
    EXPECT_EQ(headers->m_Count, 1);
    EXPECT_TRUE(Managed::DictionaryTryGetValue(headers, "Content-Type", &value));
    return Managed::StringToUTF8(reinterpret_cast<Managed::StringObject*>(value));
}

std::string Boundary(WWWForm* form)
{
    return Text(form->boundary);
}

// Walks the linked list of slots and compares the full text, parameter types included. Returns
// null when no slot matches, so callers check before exchanging.
InternalCallSlotBase* SlotNamed(const char* text)
{
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}

// The draws a stand-in generator hands out, in order, with the ranges it was asked for.
std::vector<int32_t> s_Draws;
// Runs on past the end of s_Draws and is wrapped at the read. It is static like the two vectors,
// so a test resets it before installing ScriptedDraw.
size_t s_NextDraw = 0;
std::vector<std::pair<int32_t, int32_t>> s_Ranges;

// Called through a cast function pointer, so the signature has to match the slot's two Int32
// arguments and Int32 result. The range is recorded but not applied to the result, and s_Draws
// must not be empty because its size is the divisor.
int32_t ScriptedDraw(int32_t min, int32_t max)
{
    s_Ranges.emplace_back(min, max);
    return s_Draws[s_NextDraw++ % s_Draws.size()];
}

class WWWFormTest : public ::testing::Test
{
protected:
    // Constructing a form draws its boundary through the random internal call, so the call is
    // registered before a test makes a form.
    void SetUp() override { RegisterRandomInternalCalls(); }
};
TEST_F(WWWFormTest, TextFieldsGiveTheUrlEncodedBody)
{
    struct Case
    {
        const char* name;
        const char* value;
        const char* body;
    };
    // Escapes use lowercase hex, one per UTF-8 byte: U+00FC is C3 BC and becomes %c3%bc. The
    // separators & and = are escaped inside a value, so "1&2=3" stays one field, and an empty
    // value keeps its "k=".
    const Case cases[] = {
        {"a", "x y", "a=x+y"},
        {"b", "\xC3\xBC", "b=%c3%bc"},
        {"v", "~*()-._", "v=~*()-._"},
        {"v", "!", "v=%21"},
        {"v", "\n", "v=%0a"},
        {"a b", "1&2=3", "a+b=1%262%3d3"},
        {"k", "", "k="},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        WWWForm* form = WWWForm::New();
        form->AddField(StringNew(c.name), StringNew(c.value));
        EXPECT_EQ(Text(form->get_data()), c.body);
        EXPECT_EQ(ContentType(form), "application/x-www-form-urlencoded");
    }

    WWWForm* form = WWWForm::New();
    EXPECT_EQ(Text(form->get_data()), "");
    form->AddField(StringNew("a"), StringNew("x y"));
    form->AddField(StringNew("b"), StringNew("\xC3\xBC"));
    // Duplicates stay, in order.
    form->AddField(StringNew("a"), StringNew("2"));
    EXPECT_EQ(Text(form->get_data()), "a=x+y&b=%c3%bc&a=2");
    // Read twice, built twice, the same.
    EXPECT_EQ(Text(form->get_data()), "a=x+y&b=%c3%bc&a=2");
}

TEST_F(WWWFormTest, AFieldInAnotherEncodingSendsItsBytesAndNamesItsCharset)
{
    WWWForm* form = WWWForm::New();
    // The literal holds the last letter as two UTF-8 bytes, C3 A9. In Latin-1 it is the single
    // byte E9, so the body has %e9 and not %c3%a9.
    form->AddField(StringNew("n"), StringNew("caf\xC3\xA9"), Managed::Encoding::FindEncoding("latin1"));
    EXPECT_EQ(Text(form->get_data()), "n=caf%e9");
    // The list stores references and ListElementAddress gives the address of the element, hence
    // the pointer to a pointer. The charset is the encoding's own name, not the "latin1" it was
    // looked up by.
    EXPECT_EQ(Managed::StringToUTF8(*static_cast<Managed::StringObject**>(Managed::ListElementAddress(form->types, 0))),
              "text/plain; charset=\"iso-8859-1\"");
    // A null value fails in the encoder and adds nothing.
    EXPECT_TRUE(CatchRaise([&] { form->AddField(StringNew("x"), nullptr); }).raised);
    // Still 1 from the first field: the failed call left no name behind that would put the
    // parallel lists out of step.
    EXPECT_EQ(form->fieldNames->m_Size, 1);
}

TEST_F(WWWFormTest, DataFieldsTakeTheirFileNameAndTypeFromThePngSignature)
{
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    struct Case
    {
        std::string contents;
        const char* fileName;
        const char* mimeType;
        const char* expectedFile;
        const char* expectedType;
    };
    // The signature must be followed by at least one more byte: 9 bytes give f.png, the bare 8
    // give f.dat. A file name and type passed by the caller win even when the contents look like a
    // PNG.
    const Case cases[] = {
        {signature + "x", nullptr, nullptr, "f.png", "image/png"},
        {signature, nullptr, nullptr, "f.dat", "application/octet-stream"},
        {"abc", nullptr, nullptr, "f.dat", "application/octet-stream"},
        {signature + "x", "pic.bin", "text/x-mine", "pic.bin", "text/x-mine"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expectedFile);
        WWWForm* form = WWWForm::New();
        Array<uint8_t>* contents = ByteArray(c.contents);
        form->AddBinaryData(StringNew("f"), contents, c.fileName != nullptr ? StringNew(c.fileName) : nullptr,
                            c.mimeType != nullptr ? StringNew(c.mimeType) : nullptr);
        EXPECT_TRUE(form->containsFiles);
        EXPECT_EQ(*static_cast<Array<uint8_t>**>(Managed::ListElementAddress(form->formData, 0)), contents)
            << "the caller's array itself";
        const std::string body = Text(form->get_data());
        EXPECT_NE(body.find(std::string("Content-Type: ") + c.expectedType + "\r\n"), std::string::npos) << body;
        // The search string runs from the name through the blank line into the contents, which
        // also proves that the disposition is the part's last header.
        EXPECT_NE(body.find(std::string("name=\"f\"; filename=\"") + c.expectedFile + "\"\r\n\r\n" + c.contents),
                  std::string::npos)
            << body;
    }
}

TEST_F(WWWFormTest, NullContentsRaiseAfterSwitchingToMultipart)
{
    WWWForm* form = WWWForm::New();
    const Raised raised = CatchRaise([&] { form->AddBinaryData(StringNew("f"), nullptr, nullptr); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(raised.className, "NullReferenceException");
    // The flag is set before the contents are looked at, so the form stays multipart after the
    // raise although it has no field.
    EXPECT_TRUE(form->containsFiles);
    EXPECT_EQ(form->fieldNames->m_Size, 0);
    // With no parts, the body is just the closing delimiter.
    EXPECT_EQ(Text(form->get_data()), "\r\n--" + Boundary(form) + "--\r\n");
}

TEST_F(WWWFormTest, MultipartPartNamesAreEncodedWordsWhenNotPlainAscii)
{
    struct Case
    {
        const char* name;
        const char* sent;
    };
    // One byte outside the plain range, or the sequence "=?" that opens an encoded word, gets the
    // whole name encoded. Hex here is uppercase, unlike in url-encoding: the tab becomes =09 and
    // "=?" becomes =3D=3F. A lone underscore doesn't trigger encoding.
    const Case cases[] = {
        {"na\xC3\xAFve", "=?utf-8?Q?na=C3=AFve?="},
        {"a b", "a b"},
        {"x=?y", "=?utf-8?Q?x=3D=3Fy?="},
        {"tab\there", "=?utf-8?Q?tab=09here?="},
        {"u_s", "u_s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sent);
        WWWForm* form = WWWForm::New();
        // The name doubles as the file name, so one search covers the encoding of both.
        form->AddBinaryData(StringNew(c.name), ByteArray("1"), StringNew(c.name));
        const std::string body = Text(form->get_data());
        EXPECT_NE(body.find(std::string("name=\"") + c.sent + "\"; filename=\"" + c.sent + "\""), std::string::npos)
            << body;
    }
}

TEST_F(WWWFormTest, OneDataFieldSwitchesEarlierTextFieldsToPlainParts)
{
    WWWForm* form = WWWForm::New();
    form->AddField(StringNew("t"), StringNew("v w"));
    // Reading the body here shows that an earlier read doesn't fix the format: the next read is
    // multipart and carries "v w" raw.
    EXPECT_EQ(Text(form->get_data()), "t=v+w");
    form->AddBinaryData(StringNew("d"), ByteArray("xyz"), nullptr);
    const std::string body = Text(form->get_data());
    EXPECT_NE(body.find("Content-Type: text/plain; charset=\"utf-8\"\r\nContent-disposition: form-data; "
                        "name=\"t\"\r\n\r\nv w\r\n"),
              std::string::npos)
        << body;
    EXPECT_EQ(ContentType(form), "multipart/form-data; boundary=\"" + Boundary(form) + "\"");
}

TEST_F(WWWFormTest, WholeMultipartBodyUnderASeededRandomState)
{
    // Must come before the form is made, with no other draw from the global state in between, or
    // the boundary would differ from the one computed below.
    SeedGlobalRandom(1234);
    RandomState expectedState;
    expectedState.SetSeed(1234);
    std::string boundary;
    for (int i = 0; i < 40; ++i)
    {
        // Gives 48 to 109, one value for each of the 62 digits and letters. The next two steps
        // jump the gaps in ASCII: 58 becomes 65 'A', while 84 becomes 91 and then 97 'a'. The
        // second step tests the value already shifted by the first, so their order matters.
        int r = int(48 + expectedState.Get() % 62);
        r += r >= 58 ? 7 : 0;
        r += r >= 91 ? 6 : 0;
        boundary += char(r);
    }

    WWWForm* form = WWWForm::New();
    form->AddField(StringNew("name"), StringNew("runner 1"));
    // The explicit length keeps the leading zero byte; as a plain literal the contents would be
    // empty.
    form->AddBinaryData(StringNew("save"), ByteArray(std::string("\x00\x01\xff", 3)), StringNew("s.bin"),
                        StringNew("application/x-save"));
    EXPECT_EQ(Boundary(form), boundary);
    const std::string expected = "\r\n--" + boundary +
                                 "\r\n"
                                 "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                                 "Content-disposition: form-data; name=\"name\"\r\n"
                                 "\r\n"
                                 "runner 1"
                                 "\r\n--" +
                                 boundary +
                                 "\r\n"
                                 "Content-Type: application/x-save\r\n"
                                 "Content-disposition: form-data; name=\"save\"; filename=\"s.bin\"\r\n"
                                 "\r\n" +
                                 std::string("\x00\x01\xff", 3) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(Text(form->get_data()), expected);
    EXPECT_EQ(ContentType(form), "multipart/form-data; boundary=\"" + boundary + "\"");
}

TEST_F(WWWFormTest, BoundaryDrawsMapOntoDigitsAndLetters)
{
    InternalCallSlotBase* slot = SlotNamed("OrvexEngine.Random::RandomRangeInt(System.Int32,System.Int32)");
    ASSERT_NE(slot, nullptr);
    const InternalCallFunction real = slot->Exchange(reinterpret_cast<InternalCallFunction>(&ScriptedDraw));
    // Both ends of the three runs, which map to 0, 9, A, Z, a and z.
    s_Draws = {48, 57, 58, 83, 84, 109};
    s_NextDraw = 0;
    s_Ranges.clear();
    WWWForm* form = WWWForm::New();
    // Put back before the first ASSERT below, since an early return would leave the scripted draws
    // installed for later tests.
    slot->Exchange(real);

    const std::string boundary = Boundary(form);
    ASSERT_EQ(boundary.size(), 40u);
    EXPECT_EQ(boundary.substr(0, 6), "09AZaz");
    // The six draws repeat, so characters 36 to 39 use draws 0 to 3 again.
    EXPECT_EQ(boundary.substr(36), "09AZ");
    ASSERT_EQ(s_Ranges.size(), 40u);
    // The upper bound is exclusive: 109, the draw for 'z', is the largest wanted.
    EXPECT_EQ(s_Ranges.front(), std::make_pair(48, 110));

    // With the real generator: letters and digits only, a new boundary per form.
    const std::string first = Boundary(WWWForm::New());
    const std::string second = Boundary(WWWForm::New());
    EXPECT_NE(first, second);
    for (char c : first + second)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c;
}

TEST_F(WWWFormTest, TranscoderEncodesEveryByteByItsRule)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const std::string url = Text(WWWTranscoder::URLEncode(ByteArray(all)));
    // Five UTF-16 little-endian characters, with an explicit length because of the zero bytes. A
    // space is sent as an underscore, so a real underscore must become =5F to stay distinct.
    const std::string qp = Managed::StringToUTF8(
        WWWTranscoder::QPEncode(Managed::Encoding::get_Unicode()->GetString(ByteArray(std::string("a\0 \0=\0_\0\xe9\0", 10))),
                                Managed::Encoding::get_UTF8()));
    EXPECT_EQ(qp, "a_=3D=5F=C3=A9");

    std::string expected;
    for (int b = 0; b < 256; ++b)
    {
        // strchr also matches the terminating zero of its string, so byte 0 counts as passing
        // here; the b != 0 test below sends it on to be escaped as %00.
        const bool passes = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                            std::strchr("()*-._~", b) != nullptr;
        if (b == ' ')
            expected += '+';
        else if (passes && b != 0)
            expected += char(b);
        else
        {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02x", b);
            expected += escaped;
        }
    }
    EXPECT_EQ(url, expected);

    // The digits come from the table passed in, high half first, so the caller picks the letter
    // case.
    EXPECT_EQ(Text(WWWTranscoder::Byte2Hex(0xAF, ByteArray("0123456789ABCDEF"))), "AF");
    // The clean range is 0x20 to 0x7E: both ends pass, their neighbours 0x1F and 0x7F fail, and an
    // empty array counts as clean.
    EXPECT_TRUE(WWWTranscoder::SevenBitClean(ByteArray("")));
    EXPECT_TRUE(WWWTranscoder::SevenBitClean(ByteArray(" ~")));
    EXPECT_FALSE(WWWTranscoder::SevenBitClean(ByteArray("\x1f")));
    EXPECT_FALSE(WWWTranscoder::SevenBitClean(ByteArray("\x7f")));
    EXPECT_TRUE(WWWTranscoder::ByteArrayContains(ByteArray("abc"), 'c'));
    EXPECT_FALSE(WWWTranscoder::ByteArrayContains(ByteArray("abc"), 'd'));
}
} // namespace WWWFormTests
