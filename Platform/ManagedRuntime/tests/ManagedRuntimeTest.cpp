/*
 * Checks the runtime's object model from C++, from strings, class records and invocation to
 * delegates, coroutines, liveness and number text. Tests get a class record through ClassOf,
 * allocate instances with ObjectNew, and compare pointers where identity matters. Managed
 * exceptions appear in two forms: direct calls throw ManagedException, while Invoke hands the
 * exception object back through its last argument. Several tests pick methods and fields by their
 * position in the record, so the registration order of the test types matters. The locale test
 * changes state of the whole process and puts it back at its end.
 */
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/Liveness.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/tests/TestTypes.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <clocale>
#include <set>

using namespace Managed;
using namespace TestTypes;

TEST(ManagedString, Utf8RoundTripAndSurrogates)
{
    StringObject* s = StringNew("a\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_EQ(s->m_Length, 4); // a, e-acute, surrogate pair
    // U+1F600 less 0x10000 is 0xF600; its top ten bits are 0x3D, which gives the high surrogate
    // 0xD83D.
    EXPECT_EQ(s->Chars()[2], 0xD83D);
    EXPECT_EQ(StringToUTF8(s), "a\xC3\xA9\xF0\x9F\x98\x80");
    const char16_t lone[] = {0xD800, u'A'};
    // A lone surrogate is kept as its three-byte form, not replaced. The literal is split because
    // 'A' would otherwise be read as another hex digit of \x80.
    EXPECT_EQ(StringToUTF8(StringNewUTF16(lone, 2)), "\xED\xA0\x80"
                                                      "A");
    EXPECT_EQ(StringToUTF8(StringNewUTF16(lone, 1)), "\xED\xA0\x80");
    EXPECT_EQ(StringToUTF8(nullptr), "");
    // 0xFF can't occur in UTF-8, so on the way in it becomes the replacement character.
    EXPECT_EQ(StringNew("\xFF")->Chars()[0], 0xFFFD);
}

TEST(ManagedClass, RegistrationRecordsFieldsAndMethods)
{
    ClassRecord* c = ClassOf<Holder>();
    // Lookup by name must give the very record ClassOf returns; records are compared by pointer
    // throughout.
    ASSERT_EQ(ClassFromName(ImageFind("Tests"), "Tests", "Holder"), c);
    EXPECT_EQ(c->m_Parent, Corlib().m_Object);
    ASSERT_EQ(c->m_Fields.size(), 5u);
    EXPECT_STREQ(c->m_Fields[1]->m_Name, "m_Items");
    EXPECT_EQ(c->m_Fields[1]->m_Flags, kFieldPrivate);
    EXPECT_EQ(c->m_Fields[1]->m_Type->m_TypeCode, kTypeSZArray);
    EXPECT_EQ(c->m_Fields[2]->m_Type->m_TypeCode, kTypeGenericInstance);
    EXPECT_TRUE(c->m_Fields[4]->IsStatic());
    // Offsets count from the start of the object, so the first field lies directly behind the
    // header.
    EXPECT_EQ(c->m_Fields[0]->m_Offset, static_cast<int32_t>(kObjectHeaderSize));
    std::string name;
    TypeGetFullName(c->m_Fields[2]->m_Type, name);
    EXPECT_EQ(name, "System.Collections.Generic.List`1<Tests.Item>");
    // The list's items array is its second declared field.
    EXPECT_STREQ(c->m_Fields[2]->m_Type->m_Class->m_Fields[1]->m_Name, "_items");
    // The value's own size, without the object header that a box adds.
    EXPECT_EQ(ClassOf<int64_t>()->m_ValueSize, 8);
    EXPECT_EQ(ImageFind("mscorlib.dll"), GetCorlib());
    EXPECT_NE(ClassFromName(GetCorlib(), "System.Collections", "IEnumerator"), nullptr);
}

namespace
{
struct Speaker : ObjectHeader
{
    int32_t Speak() { return 1; }
    static void RegisterManagedClass()
    {
        ClassBuilder<Speaker>("Tests.dll", "Tests", "Speaker")
            .Method<&Speaker::Speak>("Speak", kMethodPublic | kMethodVirtual)
            .Done();
    }
};
// Registered without any method: SpeakUp is unknown to the class record until the test adds it
// under the name "Speak".
struct QuietSpeaker : Speaker
{
    int32_t SpeakUp() { return 2; }
    static void RegisterManagedClass()
    {
        ClassBuilder<QuietSpeaker>("Tests.dll", "Tests", "QuietSpeaker", ClassOf<Speaker>()).Done();
    }
};
} // namespace

// Overrides are resolved once per class and method; a method added to a class later (as a class
// completed in parts does) is found by the next resolution, not hidden by the earlier answer.
TEST(ManagedClass, AnOverrideAddedAfterAResolutionIsFound)
{
    const MethodRecord* speak = ClassOf<Speaker>()->m_Methods.back();
    ASSERT_STREQ(speak->m_Name, "Speak");
    ClassRecord* quiet = ClassOf<QuietSpeaker>();
    // Asked twice on purpose: the first call works out the inherited method, the second can use
    // the remembered answer that the later addition must make invalid.
    EXPECT_EQ(ClassResolveVirtual(quiet, speak), speak);
    EXPECT_EQ(ClassResolveVirtual(quiet, speak), speak);
    // The record's name makes this an override of Speak, although the C++ function behind it is
    // called SpeakUp.
    MethodRecord* added = Detail::AddMethod(quiet, "Speak", kMethodPublic | kMethodVirtual,
                                            &Detail::Thunk<&QuietSpeaker::SpeakUp>::Invoke);
    // AddMethod is given no return type, so it is taken from the method being overridden.
    added->m_ReturnType = speak->m_ReturnType;
    EXPECT_EQ(ClassResolveVirtual(quiet, speak), added);
    // The addition must not leak upwards: the base class still resolves to its own method.
    EXPECT_EQ(ClassResolveVirtual(ClassOf<Speaker>(), speak), speak);
}

TEST(ManagedInvoker, ArgumentPointersBoxedResultAndException)
{
    Holder* h = static_cast<Holder*>(ObjectNew(ClassOf<Holder>()));
    h->m_Item = static_cast<Item*>(ObjectNew(ClassOf<Item>()));
    h->m_Item->m_Value = 100;
    const MethodRecord* sum = ClassOf<Holder>()->m_Methods[1];
    ASSERT_STREQ(sum->m_Name, "Sum");
    int32_t a = 2;
    float b = 3.5f;
    // Value arguments are passed as pointers to the values, in parameter order, and are not boxed.
    void* args[] = {&a, &b};
    // Starts as a non-null marker to prove that Invoke clears it on success. The marker is never
    // dereferenced.
    ExceptionObject* e = reinterpret_cast<ExceptionObject*>(1);
    ObjectHeader* r = Invoke(sum, h, args, &e);
    EXPECT_EQ(e, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_Class, Corlib().m_Int32);
    // 100 + 2 + 3.5 is 105.5, and the int32 result comes back as 105.
    EXPECT_EQ(UnboxAs<int32_t>(r), 105);

    // Nothing is thrown into the test here: the result is null and the exception object arrives in
    // e.
    r = Invoke(ClassOf<Holder>()->m_Methods[2], h, nullptr, &e);
    EXPECT_EQ(r, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_Class, Corlib().m_ArgumentException);
    EXPECT_EQ(StringToUTF8(e->m_Message), "bad argument");
    EXPECT_EQ(StringToUTF8(e->m_StackTrace), "Tests.Holder:Throwing()\n");
    // Both calls must have left the record of entered methods balanced, including the one that
    // ended in an exception.
    EXPECT_EQ(EnteredMethodCount(), 0);
}

TEST(ManagedArray, NegativeLengthRaisesOverflow)
{
    try
    {
        ArrayNew(Corlib().m_Int32, -1);
        // Reached only if the allocation did not raise.
        FAIL();
    }
    catch (const ManagedException& e)
    {
        EXPECT_EQ(e.Get()->m_Class, Corlib().m_OverflowException);
        EXPECT_EQ(StringToUTF8(e.Get()->m_Message), "Arithmetic operation resulted in an overflow.");
    }
    ArrayObject* a = ArrayNew(Corlib().m_Int32, 3);
    EXPECT_EQ(a->m_Length, 3);
    EXPECT_EQ(*a->Int32At(2), 0);
}

TEST(ManagedDelegate, RemoveDropsLastOccurrence)
{
    // Which method is used does not matter, because the delegates are never invoked; the entries
    // are told apart by their targets.
    const MethodRecord* m = ClassOf<Holder>()->m_Methods[1];
    ObjectHeader* ta = ObjectNew(ClassOf<Item>());
    ObjectHeader* tb = ObjectNew(ClassOf<Item>());
    DelegateObject* A = DelegateNew(nullptr, ta, m);
    DelegateObject* B = DelegateNew(nullptr, tb, m);
    DelegateObject* abA = DelegateCombine(DelegateCombine(A, B), A);
    ASSERT_EQ(DelegateInvocationCount(abA), 3);
    // The list is A, B, A. Dropping the last A leaves A, B, while dropping the first would leave
    // B, A, which the target checks would catch.
    DelegateObject* r = DelegateRemove(abA, A);
    ASSERT_EQ(DelegateInvocationCount(r), 2);
    EXPECT_EQ(DelegateInvocationAt(r, 0)->m_Target, ta);
    EXPECT_EQ(DelegateInvocationAt(r, 1)->m_Target, tb);
    // Removing the only entry gives null and not an empty delegate; removing an entry that is
    // absent gives back the same delegate.
    EXPECT_EQ(DelegateRemove(A, A), nullptr);
    EXPECT_EQ(DelegateRemove(A, B), A);
}

namespace
{
// Yields three times, null in the middle; fail decides whether the body then ends normally or by
// an exception.
Enumerator Counting(ObjectHeader* a, ObjectHeader* b, bool fail)
{
    co_yield a;
    co_yield nullptr;
    co_yield b;
    if (fail)
        RaiseFromName("System", "InvalidOperationException", "from body");
}
} // namespace

TEST(ManagedCoroutine, CurrentIsLastYieldAndBodyExceptionLeavesMoveNext)
{
    ObjectHeader* a = ObjectNew(ClassOf<Item>());
    ObjectHeader* b = ObjectNew(ClassOf<Item>());
    Enumerator e = Counting(a, b, false);
    EXPECT_EQ(e.Object()->m_Class, Corlib().m_Enumerator);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), a);
    ASSERT_TRUE(e.MoveNext());
    // A yielded null is a step like the others. Only a false from MoveNext means the end.
    EXPECT_EQ(e.Current(), nullptr);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), b);
    EXPECT_FALSE(e.MoveNext());
    // Resuming a finished C++ coroutine is undefined behaviour, so repeated calls after the end
    // must answer false without resuming it.
    EXPECT_FALSE(e.MoveNext());

    // Through the class library's IEnumerator.MoveNext record, as the engine calls it.
    Enumerator f = Counting(a, b, true);
    const MethodRecord* moveNext = ClassResolveVirtual(f.Object()->m_Class, Corlib().m_IEnumerator->m_Methods[0]);
    ExceptionObject* ex = nullptr;
    // The three yields each return a boxed true. The fourth call runs into the raise, so it
    // returns null with ex set and not a boxed false.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(UnboxAs<bool>(Invoke(moveNext, f.Object(), nullptr, &ex)));
    EXPECT_EQ(Invoke(moveNext, f.Object(), nullptr, &ex), nullptr);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(StringToUTF8(ex->m_Message), "from body");
    // The object outlives its coroutine: once the body has failed, it holds no frame any more.
    EXPECT_EQ(f.Object()->m_Frame, nullptr);
}

TEST(ManagedLiveness, ReportsFilterObjectsReachedThroughFieldsArraysLists)
{
    Holder* root = static_cast<Holder*>(ObjectNew(ClassOf<Holder>()));
    Item* viaField = static_cast<Item*>(ObjectNew(ClassOf<Item>()));
    Item* viaArray = static_cast<Item*>(ObjectNew(ClassOf<Item>()));
    Item* viaList = static_cast<Item*>(ObjectNew(ClassOf<Item>()));
    Item* viaNext = static_cast<Item*>(ObjectNew(ClassOf<Item>()));
    Item* viaHandle = static_cast<Item*>(ObjectNew(ClassOf<Item>()));
    root->m_Item = viaField;
    // Slot 0 stays null, so the walk also has to pass over empty elements.
    root->m_Items = static_cast<Array<Item*>*>(ArrayNew(ClassOf<Item>(), 2));
    (*root->m_Items)[1] = viaArray;
    root->m_List = static_cast<List<Item*>*>(ListNew(ClassOf<List<Item*>>(), 0));
    ListAdd(root->m_List, &viaList);
    root->m_Next = static_cast<Holder*>(ObjectNew(ClassOf<Holder>()));
    root->m_Next->m_Item = viaNext;
    // Without a note of the objects already visited, the walk would never end.
    root->m_Next->m_Next = root; // a cycle
    // The handle keeps this item alive but root does not lead to it, so it must not be reported.
    GCHandle h = GCHandleNew(viaHandle);

    std::set<ObjectHeader*> found;
    // Objects arrive in runs of count, so the callback adds to the set passed as user and does not
    // assume a single call. With a set, the order of the reports is irrelevant.
    LivenessState* s = LivenessBegin(ClassOf<Item>(), 2, [](ObjectHeader** objects, int count, void* user) {
        for (int i = 0; i < count; ++i)
            static_cast<std::set<ObjectHeader*>*>(user)->insert(objects[i]);
    }, &found);
    LivenessFromRoot(root, s);
    LivenessEnd(s);
    // Both holders are walked through but missing here, because only objects of the filter class
    // are reported.
    EXPECT_EQ(found, (std::set<ObjectHeader*>{viaField, viaArray, viaList, viaNext}));
    GCHandleFree(h);
}

TEST(ManagedNumberFormat, InvariantUnderCommaDecimalLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string returned here, so it is copied before the
    // locale is changed.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // With single set, value is narrowed back to float before formatting. 0.1f widened to double
    // is about 0.100000001, and only formatting it as a float gives "0.1".
    struct Case { double value; const char* format; bool single; const char* expected; };
    const Case cases[] = {
        {1.5, nullptr, false, "1.5"},     {0.1f, nullptr, true, "0.1"},   {1234.5678, "F2", false, "1234.57"},
        {1234567.0, "N1", false, "1,234,567.0"}, {1e20, nullptr, false, "1E+20"}, {-0.000012, nullptr, false, "-1.2E-05"},
        {3.0, "R", false, "3"},           {0.1, "R", false, "0.1"},       {12345.0, "E2", false, "1.23E+004"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.single ? FormatSingle(static_cast<float>(c.value), c.format) : FormatDouble(c.value, c.format),
                  c.expected)
            << c.value << " " << (c.format ? c.format : "");
    // The precision counts digits only; the minus sign comes on top of the five.
    EXPECT_EQ(FormatInt32(-42, "D5"), "-00042");
    EXPECT_EQ(FormatInt32(1000000, "#,##0"), "1,000,000");
    // '#' shows a digit only where there is one, so no group separator appears below a thousand.
    EXPECT_EQ(FormatInt32(750, "#,##0"), "750");
    EXPECT_EQ(FormatInt32(-1234, "#,##0"), "-1,234");
    double d = 0;
    EXPECT_TRUE(ParseDouble(" 2.25 ", d));
    EXPECT_EQ(d, 2.25);
    EXPECT_FALSE(ParseDouble("2,25", d));
    // Decimals with thousands groups, parsed the same under a comma-decimal locale.
    struct ParseCase { const char* text; bool parses; float value; };
    // Commas are dropped without checking group sizes, so "12,34,5" is 12345. The rejected rows
    // show where a comma may not stand: before the first digit, after the decimal point or in the
    // exponent.
    const ParseCase parses[] = {
        {"1,000.5", true, 1000.5f},  {" -2.5e1 ", true, -25.0f}, {"+.5", true, 0.5f},   {"12,34,5", true, 12345.0f},
        {"3", true, 3.0f},          {"1.5E-1", true, 0.15f},    {",5", false, 0.0f},   {"1.0,5", false, 0.0f},
        {"1e1,0", false, 0.0f},     {"abc", false, 0.0f},       {"", false, 0.0f},     {"inf", false, 0.0f},
        {"nan", false, 0.0f},       {"1 000", false, 0.0f},     {"--1", false, 0.0f},  {"0x10", false, 0.0f},
        {"+-1", false, 0.0f},
    };
    int32_t i = 0;
    EXPECT_FALSE(ParseInt32("+-1", i)) << "one sign only";
    EXPECT_TRUE(ParseInt32(" \t-12 ", i));
    EXPECT_EQ(i, -12);
    for (const ParseCase& c : parses)
    {
        // A value no row expects, to show that a failed parse leaves the output untouched.
        float f = -7.0f;
        EXPECT_EQ(ParseSingleWithGroups(c.text, f), c.parses) << c.text;
        EXPECT_EQ(f, c.parses ? c.value : -7.0f) << c.text;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberFormat, DoublesCutToInt32TowardZeroAndStayInRange)
{
    // A plain cast of a value outside int32 is undefined in C++, hence the clamping to the nearest
    // limit and 0 for NaN. The lowest int32 is written as -2147483647 - 1 because 2147483648 does
    // not fit an int.
    const struct
    {
        double value;
        int32_t expected;
    } cases[] = {{79999999.9, 79999999},         {-3.9, -3},
                 {2147483647.5, 2147483647},     {1e12, 2147483647},
                 {-2147483648.5, -2147483647 - 1}, {-1e12, -2147483647 - 1},
                 {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Managed::TruncateToInt32Saturated(c.value), c.expected) << c.value;
}

TEST(NumberFormat, ZeroPlaceholdersPadIntegersToTheirCount)
{
    // The zeros set a minimum, not a limit: 123 under "00" keeps its three digits, and -3 under
    // "000" gets three digits after the sign.
    const struct
    {
        int32_t value;
        const char* format;
        const char* expected;
    } cases[] = {{7, "00", "07"}, {17, "00", "17"}, {123, "00", "123"}, {0, "00", "00"}, {-3, "000", "-003"}, {5, "0", "5"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatInt32(c.value, c.format), c.expected) << c.value << " " << c.format;
}
