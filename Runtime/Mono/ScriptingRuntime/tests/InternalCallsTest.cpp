/*
 * Tests the table that maps managed method names to native functions: replacing an entry, falling
 * back from a name with a parameter list to the bare name, refusing a wrong signature, and listing
 * names in order. The table is shared by the whole process, so the tests use names of their own
 * and compare counts relatively instead of expecting fixed totals.
 */
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"

#include "Runtime/Mono/ScriptingRuntime/tests/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
int ReturnsOne()
{
    return 1;
}
int ReturnsTwo()
{
    return 2;
}
int Twice(int value)
{
    return value * 2;
}
int Thrice(int value)
{
    return value * 3;
}

TEST(InternalCallsTest, RegisteringAgainReplacesTheFunctionAndKeepsOneEntry)
{
    AddInternalCall("OrvexEngine.CallTableTest::get_replaced", &ReturnsOne);
    // Read after the first registration, so the second one must leave it unchanged whatever other
    // tests have added.
    size_t count = GetInternalCallCount();
    AddInternalCall("OrvexEngine.CallTableTest::get_replaced", &ReturnsTwo);

    EXPECT_EQ(count, GetInternalCallCount());
    EXPECT_EQ(2, ResolveInternalCall<int()>("OrvexEngine.CallTableTest::get_replaced")());
}

TEST(InternalCallsTest, AParameterListFindsTheBareName)
{
    AddInternalCall("OrvexEngine.Input::get_touchCount", &ReturnsTwo);
    EXPECT_EQ(2, ResolveInternalCall<int()>("OrvexEngine.Input::get_touchCount()")());
    AddInternalCall("OrvexEngine.CallTableTest::Twice", &Twice);
    EXPECT_EQ(8, ResolveInternalCall<int(int)>("OrvexEngine.CallTableTest::Twice(System.Int32)")(4));
}

TEST(InternalCallsTest, AnExactEntryWinsOverTheBareName)
{
    AddInternalCall("OrvexEngine.CallTableTest::Scale", &Twice);
    AddInternalCall("OrvexEngine.CallTableTest::Scale(System.Int32)", &Thrice);
    EXPECT_EQ(9, ResolveInternalCall<int(int)>("OrvexEngine.CallTableTest::Scale(System.Int32)")(3));
    // No entry has this parameter list, so the bare name answers with Twice: 3 * 2 = 6. The line
    // above matches exactly and reaches Thrice: 3 * 3 = 9.
    EXPECT_EQ(6, ResolveInternalCall<int(int)>("OrvexEngine.CallTableTest::Scale(System.Single)")(3));
}

struct FailingResolution
{
    const char* name;
    const char* messagePart;
};

class InternalCallsFailureTest : public ::testing::TestWithParam<FailingResolution>
{
};

// Both kinds of failure raise the same exception class, so only the message part tells an unknown
// name from a known name asked for with the wrong signature.
TEST_P(InternalCallsFailureTest, RaisesMissingMethod)
{
    AddInternalCall("OrvexEngine.CallTableTest::get_typed", &ReturnsOne);
    // get_typed is int(); asking for int(int) is another signature.
    RaisedException raised = CatchRaise([&] { ResolveInternalCall<int(int)>(GetParam().name); });
    ASSERT_TRUE(raised.raised);
    EXPECT_EQ("System", raised.nameSpace);
    EXPECT_EQ("MissingMethodException", raised.className);
    EXPECT_NE(std::string::npos, raised.message.find(GetParam().messagePart)) << raised.message;
}

// The last case has no exact entry. It falls back to the bare get_typed, and only then fails on
// the signature, hence "is registered as" and not "is not registered".
INSTANTIATE_TEST_SUITE_P(
    Cases, InternalCallsFailureTest,
    ::testing::Values(FailingResolution{"OrvexEngine.CallTableTest::Unregistered", "is not registered"},
                      FailingResolution{"OrvexEngine.CallTableTest::Unregistered(System.Int32)", "is not registered"},
                      FailingResolution{"OrvexEngine.CallTableTest::get_typed", "int(int)"},
                      FailingResolution{"OrvexEngine.CallTableTest::get_typed(System.Int32)", "is registered as"}));

TEST(InternalCallsTest, TheStartRunsTheHandedInRegistrationFunctions)
{
    const InternalCallSignature* signature = nullptr;
    ASSERT_NE(nullptr, FindInternalCall(kRegisteredAtStartName, &signature));
    // Compares addresses, so this holds only while each signature type has a single shared
    // descriptor.
    EXPECT_EQ(InternalCallSignatureOf<int()>::Get(), signature);
    EXPECT_EQ(kRegisteredAtStartValue, ResolveInternalCall<int()>(kRegisteredAtStartName)());
}

TEST(InternalCallsTest, NamesComeInNameOrder)
{
    // Registered in reverse order, so a table that merely kept insertion order would fail the sort
    // check.
    AddInternalCall("OrvexEngine.CallTableTest::b", &ReturnsOne);
    AddInternalCall("OrvexEngine.CallTableTest::a", &ReturnsOne);
    std::vector<std::string> names;
    GetInternalCallNames(names);
    EXPECT_EQ(GetInternalCallCount(), names.size());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}
} // namespace
