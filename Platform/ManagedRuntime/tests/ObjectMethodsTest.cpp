// The root class's virtual methods, the boxed primitives' and composite formatting.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/CompositeFormat.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Platform/ManagedRuntime/tests/TestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// A class that overrides ToString and a value type that overrides Equals on its box.
struct NamedThing : Managed::ObjectHeader
{
    int32_t m_Number;
    Managed::StringObject* ToString() const { return Managed::StringNew(("thing " + std::to_string(m_Number)).c_str()); }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<NamedThing>("Tests.dll", "Tests", "NamedThing")
            .Field("m_Number", &NamedThing::m_Number)
            .Method<&NamedThing::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Done();
    }
};

// Equals looks at a alone. Two pairs that differ in b can then be equal only if this override ran,
// not through a comparison of all fields.
struct Pair
{
    float a, b;
    bool Equals(Managed::ObjectHeader* other) const
    {
        // The null and class checks must come first: UnboxAs reads the box's contents as a Pair.
        return other != nullptr && other->m_Class == Managed::ClassOf<Pair>() &&
               Managed::UnboxAs<Pair>(other).a == a;
    }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<Pair>("Tests.dll", "Tests", "Pair")
            .Field("a", &Pair::a)
            .Field("b", &Pair::b)
            .Method<&Pair::Equals>("Equals", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Done();
    }
};

template <typename T> Managed::ObjectHeader* Boxed(T value)
{
    return Managed::Box(Managed::ClassOf<T>(), &value);
}

std::string Text(Managed::StringObject* s)
{
    return Managed::StringToUTF8(s);
}

struct FormatRaised
{
    bool raised = false;
    std::string className;
    std::string message;
};

// Runs f and copies the class name and message of a ManagedException into plain strings. If
// nothing is raised the strings stay empty, so a test that checks className alone still fails.
// Other C++ exceptions pass through.
template <typename F> FormatRaised CatchFormat(F&& f)
{
    try
    {
        f();
    }
    catch (const Managed::ManagedException& e)
    {
        return {true, e.Get()->m_Class->m_Name, Managed::StringToUTF8(e.Get()->m_Message)};
    }
    return {};
}
} // namespace

TEST(ObjectMethods, OverridesDispatchAndTheRootAnswersTheRest)
{
    auto* thing = static_cast<NamedThing*>(Managed::ObjectNew(Managed::ClassOf<NamedThing>()));
    thing->m_Number = 7;
    EXPECT_EQ(Text(Managed::ObjectToString(thing)), "thing 7");
    // Not overridden: reference identity and the type name of the root.
    EXPECT_TRUE(Managed::ObjectEquals(thing, thing));
    auto* other = static_cast<NamedThing*>(Managed::ObjectNew(Managed::ClassOf<NamedThing>()));
    EXPECT_FALSE(Managed::ObjectEquals(thing, other));
    // The root's hash has no fixed value to compare with; it only has to stay the same for one
    // object.
    EXPECT_EQ(Managed::ObjectGetHashCode(thing), Managed::ObjectGetHashCode(thing));
    // Without an override, the text is the full type name, namespace included.
    EXPECT_EQ(Text(Managed::ObjectToString(Managed::ObjectNew(Managed::ClassOf<TestTypes::Item>()))), "Tests.Item");
    // The static form takes null on either side, unlike the instance calls, which need a target.
    EXPECT_TRUE(Managed::ObjectStaticEquals(nullptr, nullptr));
    EXPECT_FALSE(Managed::ObjectStaticEquals(thing, nullptr));

    // A value type's method runs on the value in its box.
    Pair p{1.0f, 2.0f}, q{1.0f, 3.0f}, r{2.0f, 2.0f};
    // q differs from p only in b, which Equals ignores; r differs only in a, so it is unequal.
    EXPECT_TRUE(Managed::ObjectEquals(Boxed(p), Boxed(q)));
    EXPECT_FALSE(Managed::ObjectEquals(Boxed(p), Boxed(r)));
    // A null target raises as calling a member on null does.
    const FormatRaised raised = CatchFormat([] { Managed::ObjectToString(nullptr); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(raised.className, "NullReferenceException");
}

TEST(ObjectMethods, BoxedPrimitives)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Text(Managed::ObjectToString(Boxed(2.5f))), "2.5");
    EXPECT_EQ(Text(Managed::ObjectToString(Boxed(int32_t(-12)))), "-12");
    EXPECT_EQ(Text(Managed::ObjectToString(Boxed(true))), "True");
    EXPECT_EQ(Text(Managed::ObjectToString(Managed::StringNew("as is"))), "as is");
    // The class library's float equality: NaN equals NaN, 0 equals -0; another class never.
    EXPECT_TRUE(Managed::ObjectEquals(Boxed(nan), Boxed(nan)));
    EXPECT_TRUE(Managed::ObjectEquals(Boxed(0.0f), Boxed(-0.0f)));
    EXPECT_FALSE(Managed::ObjectEquals(Boxed(1.0f), Boxed(1.0)));
    EXPECT_FALSE(Managed::ObjectEquals(Boxed(int32_t(1)), nullptr));
    // The hash of a float is its bit pattern: 1.0f has sign 0, biased exponent 127 and fraction 0,
    // which is 0x3F800000. An int32 is its own hash.
    EXPECT_EQ(Managed::ObjectGetHashCode(Boxed(1.0f)), 0x3F800000);
    EXPECT_EQ(Managed::ObjectGetHashCode(Boxed(int32_t(-5))), -5);
    // Two separate string objects: strings are equal by content, and equal ones must also hash
    // alike.
    EXPECT_TRUE(Managed::ObjectEquals(Managed::StringNew("ab"), Managed::StringNew("ab")));
    EXPECT_EQ(Managed::ObjectGetHashCode(Managed::StringNew("ab")), Managed::ObjectGetHashCode(Managed::StringNew("ab")));
}

// A boxed bool is one of two shared boxes: boxing allocates nothing, and each reads back its value.
TEST(ObjectMethods, BoxedBooleansAreShared)
{
    const bool yes = true, no = false;
    Managed::ObjectHeader* first = Managed::Box(Managed::Corlib().m_Boolean, &yes);
    // Compares the boxes by pointer, which holds only if the second call returns the same object
    // as the first.
    EXPECT_EQ(Managed::Box(Managed::Corlib().m_Boolean, &yes), first);
    EXPECT_NE(Managed::Box(Managed::Corlib().m_Boolean, &no), first);
    EXPECT_TRUE(Managed::UnboxAs<bool>(first));
    EXPECT_FALSE(Managed::UnboxAs<bool>(Managed::Box(Managed::Corlib().m_Boolean, &no)));
    EXPECT_EQ(Text(Managed::ObjectToString(first)), "True");
    EXPECT_TRUE(Managed::ObjectEquals(Boxed(false), Boxed(false)));
    EXPECT_FALSE(Managed::ObjectEquals(Boxed(false), Boxed(true)));
}

TEST(ObjectMethods, NonThrowingAndCheckedCasts)
{
    Managed::ObjectHeader* item = Managed::ObjectNew(Managed::ClassOf<TestTypes::Item>());
    // A successful cast returns the same pointer, here for a base class of the item.
    EXPECT_EQ(Managed::ObjectIsInstance(item, Managed::Corlib().m_Object), item);
    EXPECT_EQ(Managed::ObjectIsInstance(item, Managed::Corlib().m_String), nullptr);
    // Null passes the checked cast to any class without an exception; only an object of the wrong
    // class raises.
    EXPECT_EQ(Managed::ObjectCastChecked(nullptr, Managed::Corlib().m_String), nullptr);
    const FormatRaised raised = CatchFormat([item] { Managed::ObjectCastChecked(item, Managed::Corlib().m_String); });
    EXPECT_EQ(raised.className, "InvalidCastException");
}

// Subclass answers are remembered per thread: a class that gains an interface after it ended, or
// a class begun later at a remembered question, is answered anew.
TEST(ObjectMethods, SubclassAnswersFollowAClassThatGainsAnInterface)
{
    // An interface without a parent or members, used only as the target of the subclass questions.
    Managed::ClassRecord* marker = Managed::Detail::ClassBegin("Tests.dll", "Tests", "LateMarker", nullptr,
                                                               Managed::ClassKind::Interface, 0, 16, 8);
    Managed::Detail::ClassEnd(marker, nullptr);
    Managed::ClassRecord* derived = Managed::Detail::ClassBegin("Tests.dll", "Tests", "LateImplementer",
                                                                Managed::Corlib().m_Object, Managed::ClassKind::Class,
                                                                Managed::kTypeAttrPublic, 16, 8);
    // The class ends without the interface, so the first two questions must both be answered with
    // no.
    Managed::Detail::ClassEnd(derived, nullptr);
    EXPECT_FALSE(Managed::ClassIsSubclassOf(derived, marker));
    EXPECT_FALSE(Managed::ClassIsSubclassOf(derived, marker)); // the remembered answer
    derived->m_Interfaces.push_back(marker);
    // Changing the interface list by itself does not tell the remembered answers. This call has to
    // come after the change and before the next question, or the old "no" could be given again.
    Managed::Detail::ClassGraphChanged();
    EXPECT_TRUE(Managed::ClassIsSubclassOf(derived, marker));
    EXPECT_TRUE(Managed::ClassIsSubclassOf(derived, Managed::Corlib().m_Object));
    EXPECT_FALSE(Managed::ClassIsSubclassOf(Managed::Corlib().m_Object, derived));
    // A null class is a subclass of nothing, not even of null.
    EXPECT_FALSE(Managed::ClassIsSubclassOf(nullptr, marker));
    EXPECT_FALSE(Managed::ClassIsSubclassOf(nullptr, nullptr));
}

struct CompositeCase
{
    const char* format;
    const char* expected;
};

class CompositeFormatTest : public testing::TestWithParam<CompositeCase>
{
};

TEST_P(CompositeFormatTest, FormatsItsArguments)
{
    const CompositeCase& c = GetParam();
    // Every case gets the same six arguments and picks by index: 0 to 2 are floats, 3 a string, 4
    // null and 5 an int32. Arguments that a format does not use are no error.
    Managed::StringObject* s = Managed::StringFormat(
        c.format, {Boxed(1.0f), Boxed(2.5f), Boxed(-3.0f), Managed::StringNew("txt"), nullptr, Boxed(int32_t(42))});
    EXPECT_EQ(Text(s), c.expected) << c.format;
}

// A positive width pads on the left and a negative one on the right, so "txt" at 5 and -5 gives "
// txt" and "txt  ". Null formats as empty text, a doubled brace as one literal brace, and spaces
// around the index and width are skipped: "{0 , 4:F1}" pads "1.0" to " 1.0".
INSTANTIATE_TEST_SUITE_P(
    Items, CompositeFormatTest,
    testing::Values(CompositeCase{"({0:F1}, {1:F1}, {2:F1})", "(1.0, 2.5, -3.0)"},
                    CompositeCase{"{{0}}", "{0}"}, CompositeCase{"a}}b{{c", "a}b{c"},
                    CompositeCase{"[{3,5}][{3,-5}]", "[  txt][txt  ]"}, CompositeCase{"[{4}]", "[]"},
                    CompositeCase{"{5:D4} {5}", "0042 42"}, CompositeCase{"{1:F3}", "2.500"},
                    CompositeCase{"{0 , 4:F1}", " 1.0"}, CompositeCase{"", ""}));

class CompositeFormatErrorTest : public testing::TestWithParam<const char*>
{
};

// Malformed items and indices past the arguments raise System.FormatException, never a crash.
TEST_P(CompositeFormatErrorTest, RaisesFormatException)
{
    const char* format = GetParam();
    // With a single argument only index 0 exists, so "{1}" is well formed and still has to raise.
    const FormatRaised raised = CatchFormat([format] { Managed::StringFormat(format, {Boxed(1.0f)}); });
    EXPECT_TRUE(raised.raised) << format;
    EXPECT_EQ(raised.className, "FormatException") << format;
}

// "{99999999999}" does not fit an int32: the index must be refused while it is being read and must
// not wrap round to a valid one.
INSTANTIATE_TEST_SUITE_P(Malformed, CompositeFormatErrorTest,
                         testing::Values("{1}", "{", "}", "{0", "{x}", "{-1}", "{0,}", "{0:F1", "a } b",
                                         "{0:{}", "{99999999999}"));

TEST(CompositeFormat, ArrayFormOfTheClassLibrary)
{
    auto* args = static_cast<Managed::Array<Managed::ObjectHeader*>*>(Managed::ArrayNew(Managed::Corlib().m_Object, 2));
    (*args)[0] = Boxed(int32_t(3));
    (*args)[1] = Managed::StringNew("x");
    // An argument may be used more than once and in any order.
    EXPECT_EQ(Text(Managed::StringFormat(Managed::StringNew("{1}{0}{1}"), args)), "x3x");
    // A null argument array is accepted here, where the format has no items to fill.
    EXPECT_EQ(Text(Managed::StringFormat(Managed::StringNew("plain"), nullptr)), "plain");
    // A null format is reported as a missing argument, not as a FormatException.
    const FormatRaised raised = CatchFormat([] { Managed::StringFormat(nullptr, nullptr); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
}
