// The crash log's JSON codec: the forgiving reader's table of texts, the escaping writer, the
// nesting limit on hostile input, and both directions against JsonCpp on a generated corpus
// (JsonCpp orders members by name, so values are compared, not texts).

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/CrashLog/Json.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <charconv>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace CrashLogJsonTesting
{
using Managed::ObjectHeader;
using OrvexCodec = OrvexEngine::CrashLog::Json;

// Null is tested before the class is read through the pointer. The subclass test also lets in
// classes derived from the dictionary's, so a caller may rely on the DictionaryObject layout and
// on nothing more exact.
bool IsDictionary(ObjectHeader* value)
{
    return value != nullptr && Managed::ClassIsSubclassOf(value->m_Class, Managed::ClassOf<Managed::DictionaryObject>());
}

// Compares the generic definition rather than the closed class, so a list of another element type
// passes too. ListAt reads object references, so the pair fits lists whose elements are
// references.
bool IsList(ObjectHeader* value)
{
    return value != nullptr && value->m_Class->m_GenericDefinition == Managed::Corlib().m_ListDefinition;
}

// ListElementAddress gives the address of the slot, hence the extra dereference to reach the
// element. The index is not checked here; callers keep it below m_Size.
ObjectHeader* ListAt(ObjectHeader* list, int index)
{
    return *static_cast<ObjectHeader**>(Managed::ListElementAddress(static_cast<Managed::ListObject*>(list), index));
}

// A canonical text of a read value: null, true, false, i<int64>, d<double>, s:<text>, [..], {k=..}.
std::string Describe(ObjectHeader* value)
{
    const Managed::CorlibClasses& c = Managed::Corlib();
    // Null has no class to look at, so it must be answered before the comparisons below, which
    // read m_Class.
    if (value == nullptr)
        return "null";
    if (value->m_Class == c.m_Boolean)
        return Managed::UnboxAs<bool>(value) ? "true" : "false";
    // The letter keeps the numeric types apart: without it an Int64 1 and a double 1.0 would both
    // print as 1.
    if (value->m_Class == c.m_Int64)
        return "i" + std::to_string(Managed::UnboxAs<int64_t>(value));
    if (value->m_Class == c.m_Double)
    {
        // to_chars without a precision gives the shortest digits that read back to the same
        // double, which fit easily in 64 characters. It writes no terminator, so the text is built
        // from the returned end.
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, Managed::UnboxAs<double>(value)).ptr;
        return "d" + std::string(buffer, end);
    }
    if (value->m_Class == c.m_String)
        return "s:" + Managed::StringToUTF8(static_cast<Managed::StringObject*>(value));
    if (IsList(value))
    {
        std::string out = "[";
        auto* list = static_cast<Managed::ListObject*>(value);
        for (int i = 0; i < list->m_Size; ++i)
            out += (i ? "," : "") + Describe(ListAt(value, i));
        return out + "]";
    }
    if (IsDictionary(value))
    {
        auto* table = static_cast<Managed::DictionaryObject*>(value);
        std::string out = "{";
        // Takes slots 0 to m_Count - 1 as the entries, without testing for free ones, so the text
        // shows the table's own order. Tests on key order depend on that.
        for (int i = 0; i < table->m_Count; ++i)
            out += (i ? "," : "") + Managed::StringToUTF8(table->m_Keys->Elements()[i]) + "=" +
                   Describe(table->m_Values->Elements()[i]);
        return out + "}";
    }
    // An unhandled class, such as a boxed Single, yields a text that matches no expected value, so
    // the test fails with a readable difference.
    return "?";
}

// The text goes over as a C string and so ends at its first zero byte. A zero character inside a
// JSON string must arrive as an escape.
ObjectHeader* Read(const std::string& utf8)
{
    return OrvexCodec::Deserialize(Managed::StringNew(utf8.c_str()));
}

std::string Written(ObjectHeader* value)
{
    return Managed::StringToUTF8(OrvexCodec::Serialize(value));
}

class CrashLogJsonTest : public ::testing::Test
{
};

// What is forgiven depends on the shape. A string cut off by the end of the text keeps what was
// read, while an unclosed list or object gives null as a whole. Text after a complete value is
// ignored, a repeated key keeps the later value, and an unknown escape loses its backslash and
// letter, so a\xb reads as ab.
TEST_F(CrashLogJsonTest, TheReaderForgivesAsDesigned)
{
    struct Case
    {
        std::string text;
        // Given in Describe's notation, so a row pins the type of the result as well as its value.
        std::string expected;
    };
    // The point in a number decides its type: 1.5 reads as a double, -3 as an Int64. A number that
    // cannot be read as its type becomes a zero of that type, so 1e5 gives i0 and 1.2.3 gives d0.
    // Twenty nines exceed the Int64 maximum, about 9.2e18, and also give i0.
    const Case cases[] = {
        {"", "null"},
        {"  ", "null"},
        {"[1,,2,]", "[i1,i2]"},
        {"[1 2]", "[i1,i2]"},
        {"[,1]", "[i1]"},
        {R"({"a":1,"a":2})", "{a=i2}"},
        {"1.5", "d1.5"},
        {"-3", "i-3"},
        {"1e5", "i0"},
        {"99999999999999999999", "i0"},
        {"1.2.3", "d0"},
        {"true", "true"},
        {"null", "null"},
        {"nul", "null"},
        {R"("a\xb")", "s:ab"},
        {R"("abc)", "s:abc"},
        {R"("q\"\\\/\b\f\n\r\t")", "s:q\"\\/\b\f\n\r\t"},
        {"{a:1}", "null"},
        {R"({"a" 1})", "null"},
        {R"({"a":1)", "null"},
        {"[1,2", "null"},
        {R"("\u00e9")", "s:\xc3\xa9"},
        {R"({"k":[1,{"b":"c"},true],"d":-2.25} trailing)", "{k=[i1,{b=s:c},true],d=d-2.25}"},
        {"]", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(Read(c.text)), c.expected) << "text: " << c.text;
}

TEST_F(CrashLogJsonTest, ABadUnicodeEscapeRaisesTheFormatError)
{
    // The three texts have digits that are not hexadecimal, an end of text after two of the four
    // digits, and a bad digit inside a list. The last shows that the exception leaves the nested
    // read instead of turning the list into null.
    for (const char* text : {R"("\u00zz")", R"("\u00)", R"(["\u12G4"])"})
    {
        // Checked after the try block, so a read that quietly returns fails the test as well as
        // one that raises another class.
        bool raised = false;
        try
        {
            Read(text);
        }
        catch (const Managed::ManagedException& e)
        {
            raised = true;
            EXPECT_STREQ(e.Get()->m_Class->m_Name, "FormatException") << text;
        }
        EXPECT_TRUE(raised) << text;
    }
}

TEST_F(CrashLogJsonTest, DeepNestingReadsAsNullWithoutExhaustingTheStack)
{
    // Neither text closes what it opens, so null is the answer here by the same rule that makes
    // [1,2 read as null.
    EXPECT_EQ(Read(std::string(100000, '[')), nullptr);
    EXPECT_EQ(Read(std::string(100000, '{')), nullptr);

    // Well-formed but deeper than the limit: the levels within it are kept, the rest reads as null,
    // and the text after the skipped part is still read.
    const int depth = OrvexCodec::kMaxDepth + 100;
    // The innermost element is a string holding a closing bracket. Skipping the part below the
    // limit has to respect quotes: counting that bracket would end the skip one level early, and
    // the 7 would no longer be the outer list's second element.
    const std::string deep = std::string(depth, '[') + "\"]\"" + std::string(depth, ']');
    ObjectHeader* value = Read("[" + deep + ",7]");
    ASSERT_TRUE(IsList(value));
    ASSERT_EQ(static_cast<Managed::ListObject*>(value)->m_Size, 2);
    EXPECT_EQ(Describe(ListAt(value, 1)), "i7");
    ObjectHeader* level = ListAt(value, 0);
    // The text opens kMaxDepth + 101 lists, counting the outer one. The loop steps into the single
    // element of each list until it meets something that is not a list, which must be the null
    // standing in for the cut part.
    int levels = 1; // the outer list
    while (IsList(level))
    {
        ++levels;
        // Besides checking the shape, this stops the test before ListAt reads a first element that
        // an empty list would not have.
        ASSERT_EQ(static_cast<Managed::ListObject*>(level)->m_Size, 1);
        level = ListAt(level, 0);
    }
    EXPECT_EQ(level, nullptr);
    EXPECT_EQ(levels, OrvexCodec::kMaxDepth);
}

TEST_F(CrashLogJsonTest, TheWriterEscapesEverythingOutsidePrintableAscii)
{
    Managed::DictionaryObject* message = Managed::DictionaryNew();
    // The two bytes c3 a9 are the UTF-8 form of U+00E9, so the expected text has one escape for
    // them. The slash is read in escaped form too but is written plain.
    Managed::DictionarySet(message, Managed::StringNew("msg"), Managed::StringNew("\t\xc3\xa9/"));
    EXPECT_EQ(Written(message), R"({"msg":"\t\u00e9/"})");

    Managed::DictionaryObject* mixed = Managed::DictionaryNew();
    // The last two units are a surrogate pair. The writer escapes UTF-16 units one by one, so the
    // pair comes out as two escapes, and 0x7f is escaped although it lies in the ASCII range.
    const char16_t units[] = {u'"', u'\\', u'\b', u'\f', u'\n', u'\r', 0x1f, 0x7f, 0xd83d, 0xde00};
    Managed::DictionarySet(mixed, Managed::StringNew("z"), Managed::StringNewUTF16(units, 10));
    // This is -(2^53 + 1), which a double cannot hold. A writer passing integers through double
    // would print a number ending in 992.
    const int64_t big = -9007199254740993;
    Managed::DictionarySet(mixed, Managed::StringNew("a"), Managed::Box(Managed::Corlib().m_Int64, &big));
    const double third = 1.0 / 3.0;
    Managed::DictionarySet(mixed, Managed::StringNew("d"), Managed::Box(Managed::Corlib().m_Double, &third));
    // Must be written with the digits a float needs. Widened to double first, it would print as
    // 0.10000000149011612.
    const float tenth = 0.1f;
    Managed::DictionarySet(mixed, Managed::StringNew("f"), Managed::Box(Managed::Corlib().m_Single, &tenth));
    const bool yes = true;
    Managed::DictionarySet(mixed, Managed::StringNew("b"), Managed::Box(Managed::Corlib().m_Boolean, &yes));
    // A null value keeps its member: the key is written with null, not left out.
    Managed::DictionarySet(mixed, Managed::StringNew("n"), nullptr);
    Managed::ListObject* list = Managed::ListNew(Managed::ClassOf<Managed::List<ObjectHeader*>>(), 0);
    ObjectHeader* one = Managed::StringNew("x");
    // ListAdd takes the address of the element, so the reference needs a variable of its own.
    Managed::ListAdd(list, &one);
    Managed::DictionarySet(mixed, Managed::StringNew("l"), list);
    // Members come out in the order they were set, z before a, with no sorting and no spaces.
    EXPECT_EQ(Written(mixed), R"({"z":"\"\\\b\f\n\r\u001f\u007f\ud83d\ude00","a":-9007199254740993,)"
                              R"("d":0.3333333333333333,"f":0.1,"b":true,"n":null,"l":["x"]})");
    // What it writes, it reads back to the same values, keys in the same order.
    EXPECT_EQ(Describe(Read(Written(message))), "{msg=s:\t\xc3\xa9/}");
}

// ---- the oracle corpus

struct CorpusMaker
{
    // The fixed seed makes a build repeat the same corpus on each run, so a failing round can be
    // reproduced.
    std::mt19937 random{20261220};

    // Gives 0 to n - 1. The argument must be above zero, as it is the divisor.
    int Below(int n) { return int(random() % uint32_t(n)); }

    ObjectHeader* String()
    {
        std::u16string text;
        const int length = Below(12);
        for (int i = 0; i < length; ++i)
        {
            // Half of the draws fall to the default, plain letters; the other half is split evenly
            // between short escapes, characters beyond ASCII and control characters.
            switch (Below(6))
            {
            case 0: text += u"\"\\/\b\f\n\r\t"[Below(8)]; break;
            // Covers U+00A0 to U+209F. That range has no surrogates, so the strings survive the
            // trip through UTF-8 unchanged.
            case 1: text += char16_t(0xa0 + Below(0x2000)); break;
            // This can be a zero character, which is why the string is made from a pointer and a
            // length.
            case 2: text += char16_t(Below(0x20)); break;
            default: text += char16_t(u'a' + Below(26)); break;
            }
        }
        return Managed::StringNewUTF16(text.data(), int(text.size()));
    }

    ObjectHeader* Value(int depth)
    {
        // From depth 4 on, the two container kinds are out of the draw, which ends the recursion:
        // lists and tables occur at depths 0 to 3.
        const int kind = depth >= 4 ? Below(5) : Below(7);
        switch (kind)
        {
        case 0: return String();
        case 1: {
            // The factor 1000003 takes about a third of the values past 32 bits. The largest
            // product is about 4.3e15, well inside Int64.
            const int64_t value = int64_t(random()) * (Below(2) ? 1 : -1) * int64_t(Below(3) == 0 ? 1000003 : 1);
            return Managed::Box(Managed::Corlib().m_Int64, &value);
        }
        // The value is an odd number over a power of two, so it is exact and never whole: 3.5 / 2
        // is 1.75. It runs from 0.0009765625 to 1999999.5, which needs no exponent, a form our
        // reader does not take.
        case 2: {
            // A fraction, so both writers keep a point in it.
            const double value = (double(int64_t(random()) % 2000000) + 0.5) / double(1 << Below(10));
            return Managed::Box(Managed::Corlib().m_Double, &value);
        }
        case 3: {
            const bool value = Below(2) == 0;
            return Managed::Box(Managed::Corlib().m_Boolean, &value);
        }
        case 4: return nullptr;
        case 5: {
            Managed::ListObject* list = Managed::ListNew(Managed::ClassOf<Managed::List<ObjectHeader*>>(), 0);
            for (int i = Below(6); i > 0; --i)
            {
                ObjectHeader* item = Value(depth + 1);
                Managed::ListAdd(list, &item);
            }
            return list;
        }
        default: {
            Managed::DictionaryObject* table = Managed::DictionaryNew();
            // The counter is part of the key, so keys within one table are distinct and no member
            // overwrites another. Zero turns give an empty table.
            for (int i = Below(6); i > 0; --i)
                Managed::DictionarySet(table, Managed::StringNew(("k" + std::to_string(i) + "_" + std::to_string(Below(99))).c_str()),
                                       Value(depth + 1));
            return table;
        }
        }
    }
};

std::string Utf8(ObjectHeader* s)
{
    return Managed::StringToUTF8(static_cast<Managed::StringObject*>(s));
}

// JsonCpp's value of one of ours.
::Json::Value ToJsonCpp(ObjectHeader* value)
{
    const Managed::CorlibClasses& c = Managed::Corlib();
    if (value == nullptr)
        return ::Json::Value(::Json::nullValue);
    if (value->m_Class == c.m_Boolean)
        return ::Json::Value(Managed::UnboxAs<bool>(value));
    if (value->m_Class == c.m_Int64)
        return ::Json::Value(::Json::Int64(Managed::UnboxAs<int64_t>(value)));
    if (value->m_Class == c.m_Double)
        return ::Json::Value(Managed::UnboxAs<double>(value));
    if (value->m_Class == c.m_String)
        return ::Json::Value(Utf8(value));
    if (IsList(value))
    {
        ::Json::Value array(::Json::arrayValue);
        for (int i = 0; i < static_cast<Managed::ListObject*>(value)->m_Size; ++i)
            array.append(ToJsonCpp(ListAt(value, i)));
        return array;
    }
    ::Json::Value object(::Json::objectValue);
    // What matched nothing above is taken for a dictionary without a check, which holds for the
    // kinds CorpusMaker produces.
    auto* table = static_cast<Managed::DictionaryObject*>(value);
    for (int i = 0; i < table->m_Count; ++i)
        object[Managed::StringToUTF8(table->m_Keys->Elements()[i])] = ToJsonCpp(table->m_Values->Elements()[i]);
    return object;
}

// Same values (members looked up by name); the first difference in `why`.
bool SameValue(const ::Json::Value& theirs, ObjectHeader* ours, std::string& why)
{
    const Managed::CorlibClasses& c = Managed::Corlib();
    // Records the difference and returns false, so a comparison can end in "or fail". Describe
    // runs just for a mismatch.
    auto fail = [&](const std::string& what)
    {
        why = what + " at ours " + Describe(ours);
        return false;
    };
    if (ours == nullptr)
        return theirs.isNull() || fail("null");
    if (ours->m_Class == c.m_Boolean)
        return (theirs.isBool() && theirs.asBool() == Managed::UnboxAs<bool>(ours)) || fail("bool");
    if (ours->m_Class == c.m_Int64)
        return (theirs.isInt64() && theirs.asInt64() == Managed::UnboxAs<int64_t>(ours)) || fail("integer");
    // Exact equality is meant: both writers must print enough digits for the same double to come
    // back.
    if (ours->m_Class == c.m_Double)
        return (theirs.isDouble() && theirs.asDouble() == Managed::UnboxAs<double>(ours)) || fail("double");
    if (ours->m_Class == c.m_String)
        return (theirs.isString() && theirs.asString() == Utf8(ours)) || fail("string");
    if (IsList(ours))
    {
        auto* list = static_cast<Managed::ListObject*>(ours);
        if (!theirs.isArray() || theirs.size() != ::Json::ArrayIndex(list->m_Size))
            return fail("array");
        for (int i = 0; i < list->m_Size; ++i)
            if (!SameValue(theirs[::Json::ArrayIndex(i)], ListAt(ours, i), why))
                return false;
        return true;
    }
    auto* table = static_cast<Managed::DictionaryObject*>(ours);
    // With equal counts and distinct keys on our side, finding each of our keys in theirs proves
    // that neither side has an extra member.
    if (!theirs.isObject() || theirs.size() != ::Json::ArrayIndex(table->m_Count))
        return fail("object");
    for (int i = 0; i < table->m_Count; ++i)
    {
        const std::string key = Managed::StringToUTF8(table->m_Keys->Elements()[i]);
        // isMember comes first because JsonCpp answers a missing key with a null value, which
        // would pass as equal to our null. An empty text in why means the key itself was missing;
        // otherwise the nested call has already named the difference, which is kept.
        if (!theirs.isMember(key) || !SameValue(theirs[key], table->m_Values->Elements()[i], why))
            return why.empty() ? fail("member " + key) : false;
    }
    return true;
}

TEST_F(CrashLogJsonTest, JsonCppAndOurReaderAgreeOnEachOthersTextOverAGeneratedCorpus)
{
    CorpusMaker maker;
    ::Json::CharReaderBuilder readers;
    const std::unique_ptr<::Json::CharReader> reader(readers.newCharReader());
    ::Json::StreamWriterBuilder writers;
    // No indentation makes JsonCpp write the whole value on one line.
    writers["indentation"] = "";
    for (int round = 0; round < 300; ++round)
    {
        ObjectHeader* value = maker.Value(0);
        if (round % 3 == 0)
        {
            // An object root, as the client reads and writes.
            Managed::DictionaryObject* root = Managed::DictionaryNew();
            Managed::DictionarySet(root, Managed::StringNew("root"), value);
            value = root;
        }
        // Ours to theirs.
        const std::string ours = Written(value);
        ::Json::Value parsed;
        std::string errors;
        // Stops the test on a parse failure, since there would be no value worth comparing.
        ASSERT_TRUE(reader->parse(ours.data(), ours.data() + ours.size(), &parsed, &errors)) << errors << "\n" << ours;
        std::string why;
        EXPECT_TRUE(SameValue(parsed, value, why)) << why << "\n" << ours;
        // Theirs to ours.
        const std::string theirs = ::Json::writeString(writers, ToJsonCpp(value));
        ObjectHeader* back = Read(theirs);
        // SameValue tells a missing member by an empty text, so what the first direction left
        // there must go.
        why.clear();
        // Here the corpus value, turned into JsonCpp's form, is the expected side, and why
        // describes what our reader made.
        EXPECT_TRUE(SameValue(ToJsonCpp(value), back, why)) << why << "\n" << theirs;
    }
}
} // namespace CrashLogJsonTesting
