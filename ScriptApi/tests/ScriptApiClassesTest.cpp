/*
 * Checks the managed class tables that RegisterScriptApiClasses fills, by looking classes, fields
 * and methods up by name and by calling some of them through the invoker. The fixture registers
 * the classes before each test, and its two helpers carry the rest: one picks the image and finds
 * a class, the other invokes a StackTraceUtility method on top of that lookup. The first tests
 * read the records alone (presence, field offsets, base classes, value sizes), and the later ones
 * run methods and inspect the boxed result, the out arguments and the returned exception. A
 * missing class shows up as a null record, so most tests assert the lookup before they use it.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/StackTraceUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using namespace Managed;

// Every entry of the script manager's common table that logs an error when missing: the engine
// assembly's (registered here) and the class library's.
struct RequiredEntry
{
    // Appears just in the failure trace, to lead back to the entry; the lookup goes by the three
    // names.
    int number;
    const char* nameSpace;
    const char* className;
    const char* methodName; // "" for a class
};

// A row with a method name checks two things: the class must exist, and then the method on it. Row
// 66, for example, first needs ISerializationCallbackReceiver and then OnBeforeSerialize. A class
// may appear in several rows, as Event does under 61 and 105, because each number is an entry of
// its own.
const RequiredEntry kRequiredEntries[] = {
    {1, "OrvexEngine", "MonoBehaviour", ""},
    {2, "OrvexEngine", "Component", ""},
    {3, "OrvexEngine", "ScriptableObject", ""},
    {4, "OrvexEngine", "Vector2", ""},
    {5, "OrvexEngine", "Vector3", ""},
    {6, "OrvexEngine", "Vector4", ""},
    {7, "OrvexEngine", "Rect", ""},
    {8, "OrvexEngine", "RectOffset", ""},
    {9, "OrvexEngine", "Quaternion", ""},
    {10, "OrvexEngine", "Matrix4x4", ""},
    {11, "OrvexEngine", "Bounds", ""},
    {12, "OrvexEngine", "Resolution", ""},
    {13, "OrvexEngine", "Particle", ""},
    {14, "OrvexEngine", "Color", ""},
    {15, "OrvexEngine", "Color32", ""},
    {16, "OrvexEngine.Rendering", "SphericalHarmonicsL2", ""},
    {21, "OrvexEngine", "Camera", ""},
    {22, "OrvexEngine", "RenderTexture", ""},
    {23, "OrvexEngine", "LayerMask", ""},
    {24, "OrvexEngine", "SerializeField", ""},
    {26, "System", "Enum", ""},
    {27, "System.Collections", "IEnumerator", ""},
    {28, "System", "Object", ""},
    {29, "System", "IntPtr", ""},
    {30, "System", "UInt16", ""},
    {31, "System", "UInt32", ""},
    {32, "System", "Int16", ""},
    {33, "System", "Int64", ""},
    {34, "System", "Boolean", ""},
    {35, "System", "MulticastDelegate", ""},
    {36, "System.Collections", "Hashtable", ""},
    {37, "System.Collections", "ArrayList", ""},
    {38, "System", "DateTime", ""},
    {39, "System.Collections", "IDictionary", ""},
    {40, "System.Collections", "IList", ""},
    {41, "System", "Byte", ""},
    {42, "System", "Int32", ""},
    {43, "System", "String", ""},
    {44, "System", "Single", ""},
    {45, "System", "Double", ""},
    {46, "OrvexEngine", "WaitForSeconds", ""},
    {47, "OrvexEngine", "WaitForFixedUpdate", ""},
    {48, "OrvexEngine", "WaitForEndOfFrame", ""},
    {49, "OrvexEngine", "CharacterInfo", ""},
    {50, "OrvexEngine", "Font", "InvokeTextureRebuilt_Internal"},
    {51, "OrvexEngine", "AssetBundleCreateRequest", ""},
    {54, "OrvexEngine", "Coroutine", ""},
    {61, "OrvexEngine", "Event", ""},
    {62, "OrvexEngine", "Object", ""},
    {64, "OrvexEngine", "SerializePrivateVariables", ""},
    {65, "OrvexEngine", "ISerializationCallbackReceiver", ""},
    {66, "OrvexEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize"},
    {67, "OrvexEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize"},
    {74, "OrvexEngine", "GUIStyle", ""},
    {75, "OrvexEngine", "TextGenerator", ""},
    {76, "OrvexEngine", "AnimationCurve", ""},
    {77, "OrvexEngine", "Keyframe", ""},
    {78, "OrvexEngine", "BoneWeight", ""},
    {79, "OrvexEngine", "SetupCoroutine", "InvokeMember"},
    {80, "OrvexEngine", "SetupCoroutine", "InvokeStatic"},
    {81, "OrvexEngine", "AttributeHelperEngine", "CheckIsEditorScript"},
    {82, "OrvexEngine", "StackTraceUtility", "ExtractStackTrace"},
    {83, "OrvexEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal"},
    {84, "OrvexEngine", "StackTraceUtility", "PostprocessStacktrace"},
    {85, "System.Collections", "IEnumerator", "MoveNext"},
    {86, "OrvexEngine", "Application", "CallLogCallback"},
    {87, "System.Collections", "IEnumerator", "get_Current"},
    {88, "System", "IDisposable", "Dispose"},
    {89, "OrvexEngine", "AttributeHelperEngine", "GetRequiredComponents"},
    {90, "OrvexEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion"},
    {91, "OrvexEngine", "GUIUtility", "BeginGUI"},
    {92, "OrvexEngine", "GUIUtility", "EndGUI"},
    {93, "OrvexEngine", "GUI", "CallWindowDelegate"},
    {99, "OrvexEngine", "AnimationEvent", ""},
    {100, "OrvexEngine", "AssetBundleRequest", ""},
    {101, "OrvexEngine", "AsyncOperation", ""},
    {102, "OrvexEngine", "ResourceRequest", ""},
    {103, "OrvexEngine", "CacheIndex", ""},
    {105, "OrvexEngine", "Event", ""},
    {109, "OrvexEngine", "Event", "Internal_MakeMasterEventCurrent"},
    {110, "OrvexEngine", "SendMouseEvents", "DoSendMouseEvents"},
    {111, "OrvexEngine", "StackTraceUtility", "SetProjectFolder"},
    {112, "OrvexEngine", "AssemblyIsEditorAssembly", ""},
    {113, "OrvexEngine", "Gradient", ""},
    {114, "OrvexEngine", "GradientColorKey", ""},
    {115, "OrvexEngine", "GradientAlphaKey", ""},
    {117, "OrvexEngine", "Animator", ""},
    {118, "OrvexEngine", "AnimatorStateInfo", ""},
    {119, "OrvexEngine", "AnimatorTransitionInfo", ""},
    {120, "OrvexEngine", "AnimatorClipInfo", ""},
    {122, "OrvexEngine", "SkeletonBone", ""},
    {123, "OrvexEngine", "HumanBone", ""},
    {124, "OrvexEngine", "SharedBetweenAnimatorsAttribute", ""},
    {125, "OrvexEngine", "StateMachineBehaviour", ""},
    {126, "OrvexEngine", "UIVertex", ""},
    {127, "OrvexEngine", "UICharInfo", ""},
    {128, "OrvexEngine", "UILineInfo", ""},
    {129, "OrvexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", ""},
    {130, "OrvexEngine.SocialPlatforms.GameCenter", "GcScoreData", ""},
    {131, "OrvexEngine.SocialPlatforms.GameCenter", "GcAchievementData", ""},
    {132, "OrvexEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", ""},
    {133, "OrvexEngine.SocialPlatforms.GameCenter", "GcUserProfileData", ""},
    {135, "OrvexEngine", "Display", ""},
    {136, "OrvexEngine", "Display", "RecreateDisplayList"},
    {137, "OrvexEngine", "Display", "FireDisplaysUpdated"},
    {138, "OrvexEngine", "Camera", "FireOnPreCull"},
    {139, "OrvexEngine", "Camera", "FireOnPreRender"},
    {140, "OrvexEngine", "Camera", "FireOnPostRender"},
    {148, "OrvexEngine.Rendering", "ReflectionProbeBlendInfo", ""},
};

// The helpers are static and keep no state, so the tests share nothing through the fixture but the
// registered classes.
class ScriptApiClassesTest : public ::testing::Test
{
protected:
    // Runs before each test in the process, so registration is repeated many times and has to
    // tolerate that; RegisteringAgainAddsNothing holds it to this.
    void SetUp() override { RegisterScriptApiClasses(); }

    // Returns null both when the image is not loaded and when the class is not in it, so a caller
    // can't tell the two apart from the result.
    static ClassRecord* Find(const char* nameSpace, const char* name)
    {
        // Compares the first six characters, so "System.Collections" goes to the class library
        // just as "System" does, while "OrvexEngine.Rendering" goes to the engine image. An engine
        // namespace that began with "System" would be searched in the wrong image.
        const bool system = std::strncmp(nameSpace, "System", 6) == 0;
        ImageRecord* image = system ? GetCorlib() : ImageFind(kEngineAssemblyFileName);
        return image ? ClassFromName(image, nameSpace, name) : nullptr;
    }

    // Calls a static StackTraceUtility method: the target is null, and whatever the method raises
    // comes back through exception instead of unwinding into the test.
    static ObjectHeader* Call(const char* name, void** args, ExceptionObject** exception)
    {
        ClassRecord* utility = Find("OrvexEngine", "StackTraceUtility");
        // A parameter count of -1 matches the method by name whatever it takes, which lets one
        // helper serve methods with none, one, two or three parameters.
        return Invoke(ScriptingClassFindMethod(utility, name, -1), nullptr, args, exception);
    }
};

TEST_F(ScriptApiClassesTest, EveryRequiredEntryIsRegistered)
{
    for (const RequiredEntry& e : kRequiredEntries)
    {
        // The loop shares its assertions between all rows, so without this trace a failure would
        // not say which entry is missing.
        SCOPED_TRACE(testing::Message() << "entry " << e.number << " " << e.nameSpace << "." << e.className
                                        << " " << e.methodName);
        ClassRecord* klass = Find(e.nameSpace, e.className);
        // Fatal, because the method lookup below needs a class; the first missing class therefore
        // ends the test and later rows go unchecked.
        ASSERT_NE(klass, nullptr);
        // An empty method name marks a class row, for which the lookup above was the whole check.
        if (e.methodName[0])
        {
            EXPECT_NE(ScriptingClassFindMethod(klass, e.methodName, -1), nullptr);
        }
    }
}

TEST_F(ScriptApiClassesTest, RegisteringAgainAddsNothing)
{
    ImageRecord* image = ImageFind(kEngineAssemblyFileName);
    ASSERT_NE(image, nullptr);
    // SetUp has already registered everything, so this is the full count, and the call below is a
    // repeat. An equal count afterwards shows that no class was entered twice.
    const size_t count = image->m_Classes.size();
    RegisterScriptApiClasses();
    EXPECT_EQ(image->m_Classes.size(), count);
}

TEST_F(ScriptApiClassesTest, ObjectCarriesTheWrapperFields)
{
    ClassRecord* object = Find("OrvexEngine", "Object");
    FieldRecord* id = ClassGetFieldByName(object, "m_InstanceID");
    FieldRecord* cached = ClassGetFieldByName(object, "m_CachedPtr");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(cached, nullptr);
    // {header, m_InstanceID, m_CachedPtr}, the pointer in its own pointer-sized slot.
    EXPECT_EQ(id->m_Offset, static_cast<int32_t>(kObjectHeaderSize));
    // The id is 4 bytes wide, but the pointer starts a whole pointer size after it. With 8-byte
    // pointers the id sits at header + 0, four bytes of padding follow, and the pointer sits at
    // header + 8. Native code that reads these slots by offset breaks if a field is added before
    // them or their order changes.
    EXPECT_EQ(cached->m_Offset, static_cast<int32_t>(kObjectHeaderSize + kPointerSize));
    EXPECT_EQ(id->m_Type->m_Class, Corlib().m_Int32);
    EXPECT_EQ(cached->m_Type->m_Class, Corlib().m_IntPtr);
    // Two classes are called Object: the engine's, looked up here, and the class library's, which
    // must be its direct parent.
    EXPECT_EQ(object->m_Parent, Corlib().m_Object);
}

TEST_F(ScriptApiClassesTest, EngineClassesDeriveAsScriptsExpect)
{
    struct Derivation
    {
        const char* derived;
        const char* base;
    };
    // The rows check a hierarchy link by link: MonoBehaviour to Behaviour, Behaviour to Component,
    // Component to Object. A class moved to another base fails at its own row, and the trace names
    // it.
    const Derivation kDerivations[] = {
        {"MonoBehaviour", "Behaviour"},
        {"Behaviour", "Component"},
        {"Component", "Object"},
        {"ScriptableObject", "Object"},
        {"StateMachineBehaviour", "ScriptableObject"},
        {"Camera", "Behaviour"},
        {"RenderTexture", "Object"},
        {"Animator", "Behaviour"},
        {"WaitForSeconds", "YieldInstruction"},
        {"ResourceRequest", "AsyncOperation"},
        {"RectTransform", "Transform"},
        {"Font", "Object"},
        {"Canvas", "Behaviour"},
        {"CanvasGroup", "Behaviour"},
        {"CanvasRenderer", "Component"},
    };
    for (const Derivation& d : kDerivations)
    {
        SCOPED_TRACE(d.derived);
        ClassRecord* derived = Find("OrvexEngine", d.derived);
        ClassRecord* base = Find("OrvexEngine", d.base);
        ASSERT_TRUE(derived && base);
        EXPECT_TRUE(ClassIsSubclassOf(derived, base));
    }
    // The negative case: ScriptableObject and Component both derive from Object but not from each
    // other. It keeps a subclass test that answers yes to everything from passing.
    EXPECT_FALSE(
        ClassIsSubclassOf(Find("OrvexEngine", "ScriptableObject"), Find("OrvexEngine", "Component")));
    EXPECT_TRUE(ClassIsSubclassOf(Find("OrvexEngine", "OrvexException"), Corlib().m_Exception));
    EXPECT_TRUE(ClassIsSubclassOf(Find("OrvexEngine", "SerializeField"), Corlib().m_Attribute));
    // The kind matters apart from the name: a class registered under an interface's name would
    // pass the lookup but fail here.
    EXPECT_EQ(Find("OrvexEngine", "ISerializationCallbackReceiver")->m_Kind, ClassKind::Interface);
    EXPECT_EQ(Find("OrvexEngine", "ICanvasRaycastFilter")->m_Kind, ClassKind::Interface);
    // CanvasGroup derives from Behaviour in the table above and implements this interface as well,
    // so the subclass test has to look at implemented interfaces and not just at the chain of
    // parents.
    EXPECT_TRUE(ClassIsSubclassOf(Find("OrvexEngine", "CanvasGroup"), Find("OrvexEngine", "ICanvasRaycastFilter")));
}

TEST_F(ScriptApiClassesTest, PlainValueTypesHaveTheirNativeSize)
{
    struct Size
    {
        const char* nameSpace;
        const char* name;
        int32_t bytes;
    };
    // Sizes are the bytes of the bare value, without an object header: Color32 and LayerMask have
    // 4, less than a header could take. Vector3 has 12 and is not padded to 16, so an array of
    // three takes 36 bytes.
    const Size kSizes[] = {
        {"OrvexEngine", "Vector2", 8},   {"OrvexEngine", "Vector3", 12},
        {"OrvexEngine", "Vector4", 16},  {"OrvexEngine", "Quaternion", 16},
        {"OrvexEngine", "Color", 16},    {"OrvexEngine", "Color32", 4},
        {"OrvexEngine", "Rect", 16},     {"OrvexEngine", "Matrix4x4", 64},
        {"OrvexEngine", "Bounds", 24},   {"OrvexEngine", "LayerMask", 4},
        {"OrvexEngine", "Keyframe", 16}, {"OrvexEngine", "BoneWeight", 32},
    };
    for (const Size& s : kSizes)
    {
        SCOPED_TRACE(s.name);
        ClassRecord* klass = Find(s.nameSpace, s.name);
        ASSERT_NE(klass, nullptr);
        // A type registered as a reference class would be passed and stored as a pointer, so the
        // kind is checked along with the size.
        EXPECT_EQ(klass->m_Kind, ClassKind::ValueType);
        EXPECT_EQ(klass->m_ValueSize, s.bytes);
    }
}

TEST_F(ScriptApiClassesTest, ShellMethodsWithoutBodyRaiseInsteadOfRunning)
{
    // The serialization callback interface declares its two methods without bodies.
    ClassRecord* receiver = Find("OrvexEngine", "ISerializationCallbackReceiver");
    MethodRecord* shell = ScriptingClassFindMethod(receiver, "OnBeforeSerialize", 0);
    ASSERT_NE(shell, nullptr);
    ExceptionObject* exception = nullptr;
    // A null result alone does not prove a failure, since a void method returns null too; the
    // exception checked next is what tells a missing body from an empty one.
    EXPECT_EQ(Invoke(shell, nullptr, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->m_Class, Corlib().m_MissingMethodException);

    // The attribute helper's editor-script query has its body now: a plain class is none.
    ClassRecord* helper = Find("OrvexEngine", "AttributeHelperEngine");
    MethodRecord* editorScript = ScriptingClassFindMethod(helper, "CheckIsEditorScript", 1);
    ASSERT_NE(editorScript, nullptr);
    // A reference argument goes into the array as the object pointer itself. Value arguments, such
    // as the int in ExtractStackTraceStartsOneFrameUp, go in by address.
    void* args[1] = {ClassGetSystemType(Corlib().m_String)};
    // exception still holds the MissingMethodException of the first call. The null check after
    // this line therefore also relies on Invoke clearing it when a call succeeds.
    ObjectHeader* answer = Invoke(editorScript, nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_FALSE(UnboxAs<bool>(answer));
}

// ---- StackTraceUtility's stand-ins ----

struct TraceCaller : ObjectHeader
{
    // Outer returns nothing, so the trace it captures leaves through this static, which the test
    // reads once the call is over.
    static inline StringObject* s_Trace = nullptr;
    // The argument's value is never used. The parameter is there so that the trace line has a type
    // to print between its brackets.
    static void Outer(int)
    {
        // Looks the utility up itself, because the fixture's protected helpers can't be reached
        // from this struct.
        ClassRecord* utility =
            ClassFromName(ImageFind(kEngineAssemblyFileName), "OrvexEngine", "StackTraceUtility");
        ExceptionObject* exception = nullptr;
        s_Trace = static_cast<StringObject*>(
            Invoke(ScriptingClassFindMethod(utility, "ExtractStackTrace", 0), nullptr, nullptr, &exception));
    }
    static void RegisterManagedClass()
    {
        // Registers the class in an assembly and namespace of its own. The namespace, class and
        // method names given here are the ones expected in the trace, so renaming one means
        // changing the expected string too.
        ClassBuilder<TraceCaller>("ScriptApiTests.dll", "ScriptApiTests", "TraceCaller")
            .Method<&TraceCaller::Outer>("Outer")
            .Done();
    }
};

TEST_F(ScriptApiClassesTest, ExtractStackTraceStartsOneFrameUp)
{
    int value = 3;
    void* args[1] = {&value};
    ExceptionObject* exception = nullptr;
    // Goes through the invoker because a direct C++ call to Outer would leave no managed frame for
    // the trace to list.
    Invoke(ScriptingClassFindMethod(ClassOf<TraceCaller>(), "Outer", 1), nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    // One line in the form namespace.class:method(parameter types). ExtractStackTrace's own frame
    // is left out, so its caller comes first, and the native test body adds no line.
    EXPECT_EQ(StringToUTF8(TraceCaller::s_Trace), "ScriptApiTests.TraceCaller:Outer(Int32)\n");

    // Called with nothing managed running: an empty trace.
    exception = nullptr;
    EXPECT_EQ(StringToUTF8(static_cast<StringObject*>(Call("ExtractStackTrace", nullptr, &exception))), "");
}

TEST_F(ScriptApiClassesTest, ExtractStringFromExceptionGivesTypeMessageAndStack)
{
    struct Case
    {
        ClassRecord* klass;
        const char* message;
        const char* expected;
    };
    // The text is the class name without its namespace, then ": " and the message. With a null
    // message the separator goes as well, leaving "NullReferenceException" alone.
    const Case kCases[] = {
        {Corlib().m_ArgumentException, "bad value", "ArgumentException: bad value"},
        {Corlib().m_NullReferenceException, nullptr, "NullReferenceException"},
        {Find("OrvexEngine", "OrvexException"), "state", "OrvexException: state"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.expected);
        ExceptionObject* e = ExceptionNew(c.klass, c.message);
        // The exception is created but never thrown, so the stack text is set by hand.
        e->m_StackTrace = StringNew("A.B:C()\n");
        StringObject* message = nullptr;
        StringObject* trace = nullptr;
        // The exception goes in as its pointer, but the two strings go in by address: they are out
        // parameters, and the method writes its results into these locals.
        void* args[3] = {e, &message, &trace};
        ExceptionObject* thrown = nullptr;
        Call("ExtractStringFromExceptionInternal", args, &thrown);
        ASSERT_EQ(thrown, nullptr);
        EXPECT_EQ(StringToUTF8(message), c.expected);
        // The stored stack text comes back with one more newline after it, so "A.B:C()\n" becomes
        // "A.B:C()\n\n".
        EXPECT_EQ(StringToUTF8(trace), "A.B:C()\n\n");
    }

    // A null or non-exception argument is refused with a managed exception, not a crash.
    for (ObjectHeader* bad :
         {static_cast<ObjectHeader*>(nullptr), static_cast<ObjectHeader*>(StringNew("x"))})
    {
        // Both outputs start as null, so the check at the end of the loop can see whether the
        // refused call wrote a message.
        StringObject* message = nullptr;
        StringObject* trace = nullptr;
        void* args[3] = {bad, &message, &trace};
        ExceptionObject* thrown = nullptr;
        Call("ExtractStringFromExceptionInternal", args, &thrown);
        ASSERT_NE(thrown, nullptr);
        EXPECT_EQ(thrown->m_Class, Corlib().m_ArgumentException);
        // The argument is refused before a message is produced; a caller gets either the exception
        // or the text, not both.
        EXPECT_EQ(message, nullptr);
    }
}

TEST_F(ScriptApiClassesTest, PostprocessKeepsAGameLineAndFolderIsKept)
{
    ExceptionObject* thrown = nullptr;
    void* folderArgs[1] = {StringNew("/Some/Folder/")};
    Call("SetProjectFolder", folderArgs, &thrown);
    ASSERT_EQ(thrown, nullptr);
    // Set through the invoker and read back through the C++ accessor, which shows that both reach
    // the same stored folder. The trailing slash is kept as given.
    EXPECT_EQ(StringToUTF8(OrvexEngine::StackTraceUtility::ProjectFolder()), "/Some/Folder/");

    StringObject* trace = StringNew("X:Y()\n");
    // A value argument, so its address goes into the array, next to the trace's object pointer.
    bool strip = true;
    void* args[2] = {trace, &strip};
    // Even with strip set, this line comes back unchanged, its newline included.
    EXPECT_EQ(StringToUTF8(static_cast<StringObject*>(Call("PostprocessStacktrace", args, &thrown))),
              "X:Y()\n");
    ASSERT_EQ(thrown, nullptr);
}
} // namespace
