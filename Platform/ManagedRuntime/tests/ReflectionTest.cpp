// Reflection over the class records: method lookup by assignable argument classes, type names and
// their lookup without raising, attribute instances read as a class's own, closed generics, Stack.
#include "Platform/ManagedRuntime/tests/TestTypes.h"

#include "Platform/ManagedRuntime/Reflection.h"

#include <string>
#include <vector>

namespace
{
// The methods differ in what a lookup has to judge: Take accepts an object of whatever class,
// Hidden is private and takes an integer, and Shared is static.
struct ReflBase : Managed::ObjectHeader
{
    int32_t m_Seen = 0;
    void Take(Managed::ObjectHeader*) { m_Seen = 1; }
    void Hidden(int32_t value) { m_Seen = value; }
    static void Shared(int32_t) {}
    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<ReflBase>("Tests.dll", "Tests.Refl", "ReflBase")
            .Method<&ReflBase::Take>("Take")
            .Method<&ReflBase::Hidden>("Hidden", kMethodPrivate)
            .Method<&ReflBase::Shared>("Shared")
            .Done();
    }
};

struct ReflDerived : ReflBase
{
    // No method is registered here, so a method found through ReflDerived has to come from
    // ReflBase, which is passed as the parent class.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ReflDerived>("Tests.dll", "Tests.Refl", "ReflDerived", Managed::ClassOf<ReflBase>())
            .Done();
    }
};

// Registered under the corlib attribute class so that instances can be attached to a class record;
// m_Order tells two instances of it apart.
struct ReflMark : Managed::ObjectHeader
{
    int32_t m_Order = 0;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ReflMark>("Tests.dll", "Tests.Refl", "ReflMark", Managed::Corlib().m_Attribute)
            .Field("m_Order", &ReflMark::m_Order)
            .Done();
    }
};

struct ReflLookupCase
{
    const char* name;
    const char* method;
    int argumentKind; // 0 ReflDerived, 1 Int32, 2 String
    bool found;
};

class ReflectionLookup : public testing::TestWithParam<ReflLookupCase>
{
};

// The search starts at ReflDerived, which has no methods of its own, so a hit shows that the
// parent was searched too. The method is never invoked; the test looks at whether a record came
// back.
TEST_P(ReflectionLookup, FindsInheritedInstanceMethodsOfAnyAccess)
{
    using namespace Managed;
    const ReflLookupCase& c = GetParam();
    // A kind other than 0 or 1 falls through to String.
    ClassRecord* argument = c.argumentKind == 0   ? ClassOf<ReflDerived>()
                            : c.argumentKind == 1 ? Corlib().m_Int32
                                                  : Corlib().m_String;
    // The lookup takes an array of argument classes and its length; the address of one pointer
    // serves as an array of one.
    const MethodRecord* m = ClassFindInstanceMethod(ClassOf<ReflDerived>(), c.method, &argument, 1);
    EXPECT_EQ(c.found, m != nullptr);
}

// Two cases show the argument check. "Take" with kind 1 offers Int32 to an object parameter and is
// found, while "Hidden" with kind 2 offers String to an int32_t and gives null. The name becomes
// the test's suffix, so it must be unique and made of letters, digits or underscores, as gtest
// demands.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReflectionLookup,
    testing::Values(ReflLookupCase{"ObjectParameterTakesAClass", "Take", 0, true},
                    ReflLookupCase{"ObjectParameterTakesAnInteger", "Take", 1, true},
                    ReflLookupCase{"PrivateInheritedMethod", "Hidden", 1, true},
                    ReflLookupCase{"IntegerParameterRefusesAString", "Hidden", 2, false},
                    ReflLookupCase{"StaticMethodIsNoInstanceMethod", "Shared", 1, false},
                    ReflLookupCase{"UnknownName", "Missing", 1, false}),
    [](const testing::TestParamInfo<ReflLookupCase>& info) { return std::string(info.param.name); });

TEST(Reflection, PrimitiveTest)
{
    using namespace Managed;
    EXPECT_TRUE(ClassIsPrimitive(Corlib().m_Int32));
    EXPECT_TRUE(ClassIsPrimitive(Corlib().m_Boolean));
    EXPECT_TRUE(ClassIsPrimitive(Corlib().m_Single));
    EXPECT_FALSE(ClassIsPrimitive(Corlib().m_String));
    EXPECT_FALSE(ClassIsPrimitive(Corlib().m_Object));
    EXPECT_FALSE(ClassIsPrimitive(ClassOf<ReflBase>()));
}

TEST(Reflection, AssemblyQualifiedNamesRoundTripAndUnknownNamesGiveNull)
{
    using namespace Managed;
    std::string name;
    ClassGetAssemblyQualifiedName(ClassOf<ReflDerived>(), name);
    // The assembly was registered as "Tests.dll", but the qualified name carries it without the
    // extension.
    EXPECT_EQ("Tests.Refl.ReflDerived, Tests", name);
    EXPECT_EQ(ClassOf<ReflDerived>(), ClassFromAssemblyQualifiedName(name.c_str()));
    // Version and culture after the assembly name do not hinder the match.
    EXPECT_EQ(ClassOf<ReflDerived>(), ClassFromAssemblyQualifiedName(
                                          "Tests.Refl.ReflDerived, Tests, Version=1.0.0.0, Culture=neutral"));
    // With no assembly part, the name is still found, both for a corlib class and for one from the
    // test assembly.
    EXPECT_EQ(Corlib().m_Int32, ClassFromAssemblyQualifiedName("System.Int32"));
    EXPECT_EQ(ClassOf<ReflBase>(), ClassFromAssemblyQualifiedName("Tests.Refl.ReflBase"));
    EXPECT_EQ(nullptr, ClassFromAssemblyQualifiedName("Tests.Refl.Nothing, Tests"));
    // The type exists, so null here shows that the assembly part is checked and not skipped.
    EXPECT_EQ(nullptr, ClassFromAssemblyQualifiedName("Tests.Refl.ReflBase, NoSuchAssembly"));
    // Empty and null names take the same quiet path as unknown ones: null comes back and nothing
    // is raised.
    EXPECT_EQ(nullptr, ClassFromAssemblyQualifiedName(""));
    EXPECT_EQ(nullptr, ClassFromAssemblyQualifiedName(nullptr));
}

TEST(Reflection, AttributeInstancesAreTheClassOwnInOrder)
{
    using namespace Managed;
    ClassRecord* base = ClassOf<ReflBase>();
    // Added as 1 and then 2, so the reads below can tell whether the order of adding is kept.
    for (int32_t order : {1, 2})
    {
        ReflMark* mark = static_cast<ReflMark*>(ObjectNew(ClassOf<ReflMark>()));
        mark->m_Order = order;
        ClassAddAttributeInstance(base, mark);
    }
    std::vector<ObjectHeader*> own;
    ClassGetOwnAttributeInstances(base, ClassOf<ReflMark>(), own);
    ASSERT_EQ(2u, own.size());
    EXPECT_EQ(1, static_cast<ReflMark*>(own[0])->m_Order);
    EXPECT_EQ(2, static_cast<ReflMark*>(own[1])->m_Order);
    EXPECT_TRUE(HasAttribute(base->m_Attributes, ClassOf<ReflMark>()));
    // The vector still holds the two marks of the previous call, so an empty result also shows
    // that the call replaces its contents and does not append.
    ClassGetOwnAttributeInstances(ClassOf<ReflDerived>(), ClassOf<ReflMark>(), own);
    EXPECT_TRUE(own.empty()) << "a subclass does not carry its base's attributes as its own";
}

TEST(Reflection, ClosedGenericClassIsMadeOnceAndSharesTheBody)
{
    using namespace Managed;
    ClassRecord* definition = ClassOf<ReflBase>();
    ClassRecord* closed = GenericClassOf(definition, ClassOf<ReflDerived>());
    ASSERT_NE(nullptr, closed);
    // Compared by address: asking again with the same definition and argument must give the same
    // record, not an equal one.
    EXPECT_EQ(closed, GenericClassOf(definition, ClassOf<ReflDerived>()));
    EXPECT_EQ(definition, closed->m_GenericDefinition);
    // The lists hold pointers to method records, so equality means the closed class refers to the
    // very same records as its definition.
    EXPECT_EQ(definition->m_Methods, closed->m_Methods);
    EXPECT_NE(closed, GenericClassOf(definition, Corlib().m_String));
}

TEST(Reflection, StackPushesPopsAndRaisesWhenEmpty)
{
    using namespace Managed;
    StackObject* stack = static_cast<StackObject*>(ObjectNewConstructed(StackClass()));
    EXPECT_STREQ("Stack", StackClass()->m_Name);
    ObjectHeader* items[12];
    for (int i = 0; i < 12; ++i)
    {
        items[i] = ObjectNew(ClassOf<ReflBase>());
        stack->Push(items[i]);
    }
    EXPECT_EQ(12, stack->get_Count());
    // Peek must leave the item in place, because the loop below expects to pop items[11] first.
    EXPECT_EQ(items[11], stack->Peek());
    // Takes the items in reverse order of pushing and leaves the stack empty, which the raising
    // Pop below depends on.
    for (int i = 11; i >= 0; --i)
        EXPECT_EQ(items[i], stack->Pop());
    bool raised = false;
    try
    {
        stack->Pop();
    }
    catch (const ManagedException& e)
    {
        // The exact class is compared, so the flag stays false if Pop returns normally or raises
        // some other managed exception.
        raised = ObjectGetClass(e.Get()) == Corlib().m_InvalidOperationException;
    }
    EXPECT_TRUE(raised);
}
} // namespace
