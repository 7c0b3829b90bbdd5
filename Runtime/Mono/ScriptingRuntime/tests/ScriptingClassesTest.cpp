/*
 * Checks how engine code looks into managed classes: finding methods and fields, value sizes, type
 * codes, attributes, virtual dispatch and the liveness scan. The C++ structs at the top stand for
 * managed classes; each is described to the runtime through a ClassBuilder, and the tests obtain
 * it with Managed::ClassOf. The expected results follow from those registrations, so the order,
 * flags and attributes given there are part of the tests. Changing one usually means changing the
 * case tables further down.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* kImage = "ScriptingRuntimeTests.dll";

// The base for the inheritance cases. Update and m_BaseValue are registered here and not on the
// derived classes, so finding them from a derived class proves that the search climbs to the base.
struct SearchBase : Managed::WrapperObject
{
    int32_t m_BaseValue;
    void Update() {}
    static void RegisterManagedClass();
};

// Three "Run" in this order: instance with a parameter, static parameterless, instance parameterless.
struct SearchDerived : SearchBase
{
    void RunWithCount(int) {}
    static void RunStatic() {}
    void RunInstance() {}
    static void RegisterManagedClass();
};

void SearchBase::RegisterManagedClass()
{
    Managed::ClassBuilder<SearchBase>(kImage, "Tests", "SearchBase")
        .Field("m_BaseValue", &SearchBase::m_BaseValue)
        .Method<&SearchBase::Update>("Update")
        .Done();
}

void SearchDerived::RegisterManagedClass()
{
    // The three methods share one managed name, and the order of these calls is the order the
    // search sees. Swapping them would change which one the cases without a full filter find.
    Managed::ClassBuilder<SearchDerived>(kImage, "Tests", "SearchDerived", Managed::ClassOf<SearchBase>())
        .Method<&SearchDerived::RunWithCount>("Run")
        .Method<&SearchDerived::RunStatic>("Run")
        .Method<&SearchDerived::RunInstance>("Run")
        .Done();
}

// The underlying type is what matters here: the size cases expect 1 byte for this enum and 8 for
// WideMode, not the 4 bytes of a default enum.
enum class SmallMode : int8_t
{
    kOff,
    kOn
};
enum class WideMode : int64_t
{
    kOff
};
// An enum cannot have a static member function, so its registration is a free function, and the
// pointer parameter serves only to select the overload.
void RegisterManagedClass(SmallMode*)
{
    Managed::ClassBuilder<SmallMode>(kImage, "Tests", "SmallMode").Done();
}
void RegisterManagedClass(WideMode*)
{
    Managed::ClassBuilder<WideMode>(kImage, "Tests", "WideMode").Done();
}

// Has no object header as a base, unlike the class types here. Its three 4-byte floats give the 12
// bytes that the size cases expect.
struct Vector3Value
{
    float x, y, z;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<Vector3Value>(kImage, "Tests", "Vector3Value")
            .Field("x", &Vector3Value::x)
            .Field("y", &Vector3Value::y)
            .Field("z", &Vector3Value::z)
            .Done();
    }
};

// Mixes a number, a reference, a nested value, an enum and a static so that the field tests meet
// each kind. The private flag on m_Name and the order of the Field calls are both checked.
struct FieldHolder : SearchBase
{
    int32_t m_Count;
    Managed::StringObject* m_Name;
    Vector3Value m_Position;
    SmallMode m_Mode;
    static int32_t s_Total;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<FieldHolder>(kImage, "Tests", "FieldHolder", Managed::ClassOf<SearchBase>())
            .Field("m_Count", &FieldHolder::m_Count)
            .Field("m_Name", &FieldHolder::m_Name, Managed::kFieldPrivate)
            .Field("m_Position", &FieldHolder::m_Position)
            .Field("m_Mode", &FieldHolder::m_Mode)
            .StaticField("s_Total", &FieldHolder::s_Total)
            .Done();
    }
};
int32_t FieldHolder::s_Total = 0;

// Virtual dispatch, attributes and the liveness scan.
struct MarkerAttribute : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        // Derives from the core library's attribute class, unlike the other test classes, because
        // it is attached to members instead of being searched.
        Managed::ClassBuilder<MarkerAttribute>(kImage, "Tests", "MarkerAttribute", Managed::Corlib().m_Attribute).Done();
    }
};

// Holds references in two ways, directly in m_Other and through the array m_Friends, so the
// liveness test can check that the scan follows both.
struct Speaker : Managed::ObjectHeader
{
    Managed::ObjectHeader* m_Other;
    Managed::Array<Speaker*>* m_Friends;
    // Not virtual in C++. Only the kMethodVirtual flag given at registration makes Speak take part
    // in managed dispatch, while Plain is registered without it.
    int Speak() { return 1; }
    int Plain() { return 1; }
    static void RegisterManagedClass()
    {
        // The marker goes on the class, on m_Other and on Plain, but not on m_Friends or Speak.
        // The attribute test relies on these gaps for its negative checks.
        Managed::ClassBuilder<Speaker>(kImage, "Tests", "Speaker")
            .Field("m_Other", &Speaker::m_Other, Managed::kFieldPublic, {Managed::ClassOf<MarkerAttribute>()})
            .Field("m_Friends", &Speaker::m_Friends)
            .Method<&Speaker::Speak>("Speak", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Method<&Speaker::Plain>("Plain", Managed::kMethodPublic, {Managed::ClassOf<MarkerAttribute>()})
            .Attribute(Managed::ClassOf<MarkerAttribute>())
            .Done();
    }
};

// Replaces Speak and leaves Plain alone, which gives the dispatch test one overridden and one
// inherited method. It is also the filter class of the liveness test.
struct LoudSpeaker : Speaker
{
    int Speak() { return 2; }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<LoudSpeaker>(kImage, "Tests", "LoudSpeaker", Managed::ClassOf<Speaker>())
            .Method<&LoudSpeaker::Speak>("Speak", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Done();
    }
};

// One search and its expected result. A paramCount of -1 accepts any number of parameters. The
// flags combine as bits: 1 wants instance methods, 2 static ones, 4 parameterless ones, and 8
// looks only at the class itself, not its bases. When expectedClass is null, the last two fields
// are not read.
struct SearchCase
{
    const char* label;
    const char* name;
    int paramCount;
    int flags;
    const char* expectedClass; // null: nothing found
    int expectedParams;
    bool expectedStatic;
};

class ScriptingMethodSearchTest : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(ScriptingMethodSearchTest, FindsTheFirstQualifyingMethod)
{
    const SearchCase& c = GetParam();
    ScriptingClassPtr derived = Managed::ClassOf<SearchDerived>();
    ScriptingMethodPtr m = ScriptingClassFindMethodFlags(derived, c.name, c.paramCount, c.flags);
    // Starts with a non-null method, its own address, which is never followed. A search that found
    // nothing but left the entry untouched would then fail the comparison with the null result
    // below.
    ScriptingMethodEntry entry{reinterpret_cast<ScriptingMethodPtr>(&entry), 7};
    ScriptingClassFindMethodEntry(entry, derived, c.name, c.paramCount, c.flags);
    EXPECT_EQ(m, entry.method);
    if (!c.expectedClass)
    {
        EXPECT_EQ(nullptr, m);
        EXPECT_EQ(0, entry.flags);
        return;
    }
    ASSERT_NE(nullptr, m);
    EXPECT_STREQ(c.expectedClass, ScriptingClassGetName(ScriptingMethodGetClass(m)));
    EXPECT_EQ(c.expectedParams, ScriptingMethodParamCount(m));
    EXPECT_EQ(c.expectedStatic, !ScriptingMethodIsInstance(m));
}

// With "Run" and flag 4, RunWithCount is skipped for its parameter and RunStatic wins as the next
// in order. With 1 | 4, RunStatic is skipped too, so RunInstance is found. Flag 1 alone stops at
// RunWithCount, which is an instance method and comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptingMethodSearchTest,
    ::testing::Values(SearchCase{"AnyRun", "Run", -1, 0, "SearchDerived", 1, false},
                      SearchCase{"InstanceOnly", "Run", -1, 1, "SearchDerived", 1, false},
                      SearchCase{"StaticOnly", "Run", -1, 2, "SearchDerived", 0, true},
                      SearchCase{"ParameterlessOnly", "Run", -1, 4, "SearchDerived", 0, true},
                      SearchCase{"InstanceParameterless", "Run", -1, 1 | 4, "SearchDerived", 0, false},
                      SearchCase{"CountZeroInstance", "Run", 0, 1, "SearchDerived", 0, false},
                      SearchCase{"CountTwo", "Run", 2, 0, nullptr, 0, false},
                      SearchCase{"BaseUpdate", "Update", -1, 0, "SearchBase", 0, false},
                      SearchCase{"DeclaringOnlyMissesBaseUpdate", "Update", -1, 8, nullptr, 0, false},
                      SearchCase{"NameIsExact", "update", -1, 0, nullptr, 0, false}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.label); });

TEST(ScriptingMethodsTest, ParameterTypesAndReturnType)
{
    // A count of 1 singles out RunWithCount(int), the only "Run" with a parameter.
    ScriptingMethodPtr run = ScriptingClassFindMethod(Managed::ClassOf<SearchDerived>(), "Run", 1);
    ASSERT_NE(nullptr, run);
    EXPECT_EQ(Managed::Corlib().m_Int32, ScriptingClassFromType(ScriptingMethodGetParamType(run, 0)));
    // The method has one parameter, so index 1 is past the end and must give null.
    EXPECT_EQ(nullptr, ScriptingMethodGetParamType(run, 1));
    EXPECT_EQ(Managed::Corlib().m_Void, ScriptingClassFromType(ScriptingMethodGetReturnType(run)));
    std::vector<ScriptingMethodPtr> methods;
    ScriptingClassGetMethods(Managed::ClassOf<SearchDerived>(), methods);
    // Counts by name instead of checking the list's size, so the test shows that overloads are
    // listed separately without depending on what else the list holds.
    int runs = 0;
    for (ScriptingMethodPtr m : methods)
        runs += std::strcmp(ScriptingMethodGetName(m), "Run") == 0;
    EXPECT_EQ(3, runs);
}

struct ValueSizeCase
{
    const char* label;
    // A function and not a class pointer, so the class is looked up when the test runs and not
    // while the parameter list is being built.
    ScriptingClassPtr (*klass)();
    int expected;
};

class ScriptingValueSizeTest : public ::testing::TestWithParam<ValueSizeCase>
{
};

TEST_P(ScriptingValueSizeTest, MatchesTheStoredSize)
{
    EXPECT_EQ(GetParam().expected, ScriptingClassValueSize(GetParam().klass()));
}

// Reference types are stored as a pointer, so their expected size follows the build: 8 bytes on
// 64-bit.
constexpr int kRef = static_cast<int>(Managed::kReferenceSize);

// The size is that of a stored field or element, not of the object behind it. An int array
// therefore counts as one reference, whatever its length, while a value type counts with its full
// contents and an enum with its underlying type.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptingValueSizeTest,
    ::testing::Values(ValueSizeCase{"Bool", [] { return Managed::Corlib().m_Boolean; }, 1},
                      ValueSizeCase{"Byte", [] { return Managed::Corlib().m_Byte; }, 1},
                      ValueSizeCase{"Char", [] { return Managed::Corlib().m_Char; }, 2},
                      ValueSizeCase{"Int32", [] { return Managed::Corlib().m_Int32; }, 4},
                      ValueSizeCase{"Single", [] { return Managed::Corlib().m_Single; }, 4},
                      ValueSizeCase{"Int64", [] { return Managed::Corlib().m_Int64; }, 8},
                      ValueSizeCase{"Double", [] { return Managed::Corlib().m_Double; }, 8},
                      ValueSizeCase{"Void", [] { return Managed::Corlib().m_Void; }, 0},
                      ValueSizeCase{"String", [] { return Managed::Corlib().m_String; }, kRef},
                      ValueSizeCase{"Object", [] { return Managed::Corlib().m_Object; }, kRef},
                      ValueSizeCase{"ScriptClass", [] { return Managed::ClassOf<SearchBase>(); }, kRef},
                      ValueSizeCase{"Array", [] { return Managed::ArrayClassOf(Managed::Corlib().m_Int32); }, kRef},
                      ValueSizeCase{"ValueType", [] { return Managed::ClassOf<Vector3Value>(); }, 12},
                      ValueSizeCase{"SmallEnum", [] { return Managed::ClassOf<SmallMode>(); }, 1},
                      ValueSizeCase{"WideEnum", [] { return Managed::ClassOf<WideMode>(); }, 8}),
    [](const ::testing::TestParamInfo<ValueSizeCase>& info) { return std::string(info.param.label); });

TEST(ScriptingValueSizeTest, ValueTypeIsItsInstanceLessTheHeader)
{
    ScriptingClassPtr v = Managed::ClassOf<Vector3Value>();
    // The instance size counts the header that a boxed value carries. On 64-bit that header is two
    // pointers, so 28 - 16 = 12 for the three floats.
    EXPECT_EQ(ScriptingClassInstanceSize(v) - static_cast<int>(Managed::kObjectHeaderSize), ScriptingClassValueSize(v));
    EXPECT_TRUE(ScriptingClassIsValueType(v));
    EXPECT_FALSE(ScriptingClassIsEnum(v));
    EXPECT_TRUE(ScriptingClassIsEnum(Managed::ClassOf<SmallMode>()));
}

TEST(ScriptingFieldsTest, DeclaredFieldsInOrderWithOffsetsFromTheObjectStart)
{
    ScriptingClassPtr holder = Managed::ClassOf<FieldHolder>();
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(holder, fields);
    // Five, not six: m_BaseValue belongs to the base class and is not listed, while the static
    // s_Total is.
    ASSERT_EQ(5u, fields.size());
    const char* names[] = {"m_Count", "m_Name", "m_Position", "m_Mode", "s_Total"};
    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_STREQ(names[i], ScriptingFieldGetName(fields[i]));
        EXPECT_EQ(holder, ScriptingFieldGetParent(fields[i]));
    }
    // The C++ struct has the layout of the managed object, header included, so distances measured
    // inside this probe are the expected offsets.
    FieldHolder probe{};
    auto offsetOf = [&](const void* member) {
        return static_cast<int>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&probe));
    };
    EXPECT_EQ(offsetOf(&probe.m_Count), ScriptingFieldGetOffset(fields[0]));
    EXPECT_EQ(offsetOf(&probe.m_Name), ScriptingFieldGetOffset(fields[1]));
    EXPECT_EQ(Managed::Corlib().m_String, ScriptingClassFromType(ScriptingFieldGetType(fields[1])));
    EXPECT_TRUE(IsPublicFieldFlags(ScriptingFieldGetFlags(fields[0])));
    EXPECT_FALSE(IsPublicFieldFlags(ScriptingFieldGetFlags(fields[1])));
    // Only the flag is checked for s_Total, since a static has no place inside an instance and so
    // no offset to compare with the probe.
    EXPECT_TRUE(ScriptingFieldGetFlags(fields[4]) & Managed::kFieldStatic);
}

TEST(ScriptingFieldsTest, FieldByNameSearchesTheBases)
{
    ScriptingFieldPtr inherited = ScriptingClassGetFieldByName(Managed::ClassOf<FieldHolder>(), "m_BaseValue");
    ASSERT_NE(nullptr, inherited);
    // The parent is the class that declares the field, not the class the search started from.
    EXPECT_EQ(Managed::ClassOf<SearchBase>(), ScriptingFieldGetParent(inherited));
    // The search goes up and never down: m_Count is declared in a class derived from SearchBase,
    // so it is not found from here.
    EXPECT_EQ(nullptr, ScriptingClassGetFieldByName(Managed::ClassOf<SearchBase>(), "m_Count"));
    EXPECT_EQ(nullptr, ScriptingClassGetFieldByName(Managed::ClassOf<FieldHolder>(), "m_Missing"));
}

TEST(ScriptingFieldsTest, UnsupportedEnumTextNamesTypeFieldAndClass)
{
    ScriptingFieldPtr mode = ScriptingClassGetFieldByName(Managed::ClassOf<FieldHolder>(), "m_Mode");
    ASSERT_NE(nullptr, mode);
    std::string text;
    CheckScriptFieldType(text, mode);
    // The enum is named with its namespace, but the class that holds the field without one.
    EXPECT_EQ("Unsupported enum type 'Tests.SmallMode' used for field 'm_Mode' in class 'FieldHolder'", text);
}

TEST(ScriptingClassesTest, NamesPlaceAndTests)
{
    ScriptingClassPtr derived = Managed::ClassOf<SearchDerived>();
    ScriptingClassPtr base = Managed::ClassOf<SearchBase>();
    EXPECT_STREQ("SearchDerived", ScriptingClassGetName(derived));
    EXPECT_STREQ("Tests", ScriptingClassGetNamespace(derived));
    EXPECT_STREQ(kImage, ScriptingClassGetImageName(derived));
    EXPECT_EQ(base, ScriptingClassGetParent(derived));
    EXPECT_EQ(derived, ScriptingClassFromName(ScriptingClassGetImage(derived), "Tests", "SearchDerived"));
    // The image is found here without the ".dll" that its own name carries in the check of kImage
    // above.
    EXPECT_EQ(derived, ScriptingClassFromName(ScriptingImageFromName("ScriptingRuntimeTests"), "Tests", "SearchDerived"));
    EXPECT_EQ(Managed::Corlib().m_Int32, ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32"));
    EXPECT_TRUE(ScriptingClassIsSubclassOf(derived, base));
    // A class counts as a subclass of itself, so callers that need a strict test must compare the
    // two classes first.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(derived, derived));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(base, derived));
    EXPECT_TRUE(ScriptingClassIsInterface(Managed::Corlib().m_IEnumerator));
    EXPECT_FALSE(ScriptingClassIsAbstract(derived));
    // Object is the root, so a walk up the parents ends at this null.
    EXPECT_EQ(nullptr, ScriptingClassGetParent(Managed::Corlib().m_Object));
}

TEST(ScriptingClassesTest, TypesAndTypeNames)
{
    ScriptingClassPtr intArray = ScriptingArrayClassOf(Managed::Corlib().m_Int32, 1);
    ScriptingTypePtr arrayType = ScriptingClassGetType(intArray);
    // 0x1D is the code reported for a one-dimensional array; the items field of a generic list
    // gives the same one below.
    EXPECT_EQ(0x1D, ScriptingTypeGetTypeCode(arrayType));
    EXPECT_EQ(Managed::Corlib().m_Int32, ScriptingTypeGetElementClass(arrayType));
    // Compares addresses: the element type is the very record embedded in the Int32 class, not an
    // equal copy.
    EXPECT_EQ(&Managed::Corlib().m_Int32->m_Type, ScriptingClassGetElementType(intArray));
    EXPECT_EQ(nullptr, ScriptingClassGetElementType(Managed::ClassOf<SearchBase>()));
    EXPECT_EQ(0x0E, ScriptingTypeGetTypeCode(ScriptingClassGetType(Managed::Corlib().m_String)));
    EXPECT_EQ(0x08, ScriptingTypeGetTypeCode(ScriptingClassGetType(Managed::Corlib().m_Int32)));
    char* name = ScriptingTypeGetName(ScriptingClassGetType(Managed::Corlib().m_Int32));
    EXPECT_STREQ("System.Int32", name);
    // The name is handed over to the caller, who must release it with ScriptingFreeText once done
    // with it.
    ScriptingFreeText(name);
    // Null passes through in both directions, so a caller may convert a missing class or type
    // without testing it first.
    EXPECT_EQ(nullptr, ScriptingClassGetSystemType(nullptr));
    EXPECT_EQ(nullptr, ScriptingClassFromSystemType(nullptr));
    ScriptingObjectPtr systemType = ScriptingClassGetSystemType(intArray);
    ASSERT_NE(nullptr, systemType);
    // Going from class to System.Type object and back must end at the same class record, here for
    // an array class.
    EXPECT_EQ(intArray, ScriptingClassFromSystemType(systemType));
}

TEST(ScriptingClassesTest, GenericListAndItsItemsField)
{
    ScriptingClassPtr list = Managed::ListClassOf(Managed::ClassOf<SearchBase>());
    EXPECT_TRUE(ScriptingClassIsGenericList(list));
    EXPECT_FALSE(ScriptingClassIsGenericList(Managed::ClassOf<SearchBase>()));
    ScriptingFieldPtr items = ScriptingListItemsField(list);
    ASSERT_NE(nullptr, items);
    EXPECT_EQ(0x1D, ScriptingTypeGetTypeCode(ScriptingFieldGetType(items)));
    // FieldHolder has fields but is not a list, so the answer is null and not some other field.
    EXPECT_EQ(nullptr, ScriptingListItemsField(Managed::ClassOf<FieldHolder>()));
}
TEST(ScriptingClassesTest, VirtualMethodOfAnObjectIsItsClassImplementation)
{
    ScriptingMethodPtr speak = ScriptingClassFindMethod(Managed::ClassOf<Speaker>(), "Speak", 0);
    ScriptingMethodPtr plain = ScriptingClassFindMethod(Managed::ClassOf<Speaker>(), "Plain", 0);
    ScriptingObjectPtr loud = ScriptingObjectNew(Managed::ClassOf<LoudSpeaker>());
    ScriptingMethodPtr out = nullptr;
    ScriptingObjectGetVirtualMethod(out, loud, speak);
    // Flag 8 keeps this lookup to LoudSpeaker itself, so the expected method is its own Speak and
    // cannot be the one inherited from Speaker.
    EXPECT_EQ(ScriptingClassFindMethodFlags(Managed::ClassOf<LoudSpeaker>(), "Speak", 0, 8), out);
    ScriptingObjectGetVirtualMethod(out, loud, plain);
    // Plain is not virtual, so it comes back unchanged although the object is of a derived class.
    EXPECT_EQ(plain, out);
    ScriptingObjectGetVirtualMethod(out, ScriptingObjectNew(Managed::ClassOf<Speaker>()), speak);
    EXPECT_EQ(speak, out);
}

// Each positive check is paired with a class or member registered without the marker, so a lookup
// that always answered true would fail.
TEST(ScriptingClassesTest, AttributesOfClassFieldAndMethod)
{
    ScriptingClassPtr marker = Managed::ClassOf<MarkerAttribute>();
    ScriptingClassPtr speaker = Managed::ClassOf<Speaker>();
    EXPECT_TRUE(ScriptingClassHasAttribute(speaker, marker));
    EXPECT_FALSE(ScriptingClassHasAttribute(Managed::ClassOf<SearchBase>(), marker));
    EXPECT_TRUE(ScriptingFieldHasAttribute(ScriptingClassGetFieldByName(speaker, "m_Other"), marker));
    EXPECT_FALSE(ScriptingFieldHasAttribute(ScriptingClassGetFieldByName(speaker, "m_Friends"), marker));
    EXPECT_TRUE(ScriptingHasAttribute(ScriptingClassFindMethod(speaker, "Plain", 0), marker));
    EXPECT_FALSE(ScriptingHasAttribute(ScriptingClassFindMethod(speaker, "Speak", 0), marker));
}

// Builds one object reachable through a field, one through an array element and one held only by a
// GC handle. All three are of the filter class, but only the first two may be reported. The root
// itself is a plain Speaker, which the filter leaves out.
TEST(ScriptingLivenessTest, ReportsTheFilterObjectsARootReaches)
{
    ScriptingClassPtr loudClass = Managed::ClassOf<LoudSpeaker>();
    auto* root = static_cast<Speaker*>(ScriptingObjectNew(Managed::ClassOf<Speaker>()));
    ScriptingObjectPtr byField = ScriptingObjectNew(loudClass);
    ScriptingObjectPtr inArray = ScriptingObjectNew(loudClass);
    ScriptingObjectPtr byHandleOnly = ScriptingObjectNew(loudClass);
    // Keeps the object alive without linking it to the root, so its absence from the result shows
    // that the scan starts from the given root and not from the handles.
    ScriptingGCHandle handle = ScriptingGCHandleNew(byHandleOnly);
    root->m_Other = byField;
    root->m_Friends = static_cast<Managed::Array<Speaker*>*>(ScriptingArrayNew(Managed::ClassOf<Speaker>(), 2));
    // Element 0 stays null, so the scan also has to get past an empty slot before it reaches the
    // object.
    ScriptingArraySetElement(root->m_Friends, 1, inArray);

    std::vector<ScriptingObjectPtr> reached;
    ScriptingLivenessState* state = ScriptingLivenessBegin(
        loudClass, 1,
        [](ScriptingObjectPtr* objects, int count, void* user) {
            auto* out = static_cast<std::vector<ScriptingObjectPtr>*>(user);
            // Appends instead of assigning, so the result is complete even if the objects arrive
            // in several batches.
            out->insert(out->end(), objects, objects + count);
        },
        &reached);
    ScriptingLivenessFromRoot(root, state);
    ScriptingLivenessEnd(state);

    // Both lists are sorted by address because the test does not depend on the order in which the
    // scan finds objects. An object reported twice would still fail the comparison.
    std::sort(reached.begin(), reached.end());
    std::vector<ScriptingObjectPtr> expected{byField, inArray};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, reached);
    ScriptingGCHandleFree(handle);
}
} // namespace
