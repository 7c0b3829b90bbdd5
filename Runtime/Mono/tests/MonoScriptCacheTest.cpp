/*
 * Checks the record built for a script class: which kind of script it is, which methods fill its
 * table, which are refused with a logged error, and how long the record lives. The tests make
 * managed classes with chosen method shapes, build records from them and compare entries and log
 * with what is expected. A log hook active during each test copies messages into the fixture
 * through a file-wide pointer. Records are shared through a registry keyed by a hash of the class
 * identifier, so the tests use distinct class names and give back the references they take.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Mono/NetworkStatePacker.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/MonoScriptTestSupport.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ScriptTestSupport;

namespace
{
struct CacheLoggedEntry
{
    std::string message;
    std::string file;
    int mode;
    int instanceID;
};

// The hook is a plain function without a context argument, so this pointer tells it which fixture
// to write to. It is null between tests.
std::vector<CacheLoggedEntry>* s_Logged = nullptr;

void CaptureLog(const std::string& message, std::string&, std::string&, int, std::string& file, int*, int mode,
                int instanceID)
{
    // Copies the text, since the strings belong to the caller. Without a running test the message
    // is dropped.
    if (s_Logged)
        s_Logged->push_back({message, file, mode, instanceID});
}

class MonoScriptCacheTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureBridgeEngineClasses();
        RegisterScriptApiClasses();
        // Handlers may already exist from another suite in the same process, so they are set up
        // just when there are none.
        if (GetMessageHandlerPtr() == nullptr)
            InitializeMessageHandlers();
    }
    void SetUp() override
    {
        // The target is set before the hook, and TearDown undoes both in reverse, so the hook is
        // not installed while the pointer refers to a finished fixture.
        s_Logged = &m_Logged;
        SetLogMessageHook(&CaptureLog);
    }
    void TearDown() override
    {
        SetLogMessageHook(nullptr);
        s_Logged = nullptr;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const CacheLoggedEntry& e : m_Logged)
            out.push_back(e.message);
        return out;
    }

    // The method table has two parts: the named entries at 0 to kScriptMethodCount - 1, then the
    // messages by their index. Message 5, for example, sits at kScriptMethodCount + 5.
    static int MessageEntry(const char* name)
    {
        const int index = GetMessageHandler().MessageIndexOfName(name);
        // An unknown message gives a negative index, which would land among the named entries and
        // check the wrong one.
        EXPECT_GE(index, 0) << name;
        return kScriptMethodCount + index;
    }

    std::vector<CacheLoggedEntry> m_Logged;
};

// Holds a built record for one test and releases it.
struct HeldCache
{
    explicit HeldCache(ScriptingClassPtr klass, const Object* context = nullptr)
        : cache(MonoScriptCache::Build(klass, context))
    {
    }
    // Gives back the one reference that Build handed out. This also happens when a fatal assertion
    // leaves the test early, so the registry does not keep the record for later tests.
    ~HeldCache() { cache->Release(); }
    MonoScriptCache* operator->() const { return cache; }
    MonoScriptCache* cache;
};
} // namespace

TEST_F(MonoScriptCacheTest, ScriptTypeMessagesNameTheClass)
{
    struct Case
    {
        int type;
        const char* name;
        const char* expected;
    };
    // Negative types give an error text, while the valid ones, 0 to 2, give an empty string. An
    // empty or null name is shown as Unknown, and the text for -7 does not use the name at all.
    const Case cases[] = {
        {-1, "A", "The class named 'A' is not yet initialized!"},
        {-2, "A", "The class named 'A' is not derived from MonoBehaviour or ScriptableObject!"},
        {-3, "A", "The class named 'A' does not exist!"},
        {-4, "A", "The class named 'A' is abstract. The script class can't be abstract!"},
        {-5, "A", "The class named 'A' is an interface. The script can't be an interface!"},
        {-6, "A", "The class named 'A' is generic. Generic MonoBehaviours are not supported!"},
        {-7, "A", "The referenced script on this Behaviour is missing!"},
        {-3, "", "The class named 'Unknown' does not exist!"},
        {-3, nullptr, "The class named 'Unknown' does not exist!"},
        {0, "A", ""},
        {1, "A", ""},
        {2, "A", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptTypeMessage(c.type, c.name), c.expected) << c.type;
    EXPECT_TRUE(IsValidScriptType(0) && IsValidScriptType(1) && IsValidScriptType(2));
    // -1 and 3 are the nearest values outside the valid range on either side.
    EXPECT_FALSE(IsValidScriptType(-1) || IsValidScriptType(3));
}

TEST_F(MonoScriptCacheTest, ScriptTypeOfTheClass)
{
    struct Case
    {
        const char* label;
        ScriptingClassPtr klass;
        int expected;
    };
    // A class made without a parent counts as derived from MonoBehaviour, so the abstract and
    // generic cases are turned down for that property alone and not for their base. The missing
    // case passes a null class and still gets a record.
    const Case cases[] = {
        {"behaviour", MakeScriptClass("CacheTypeBehaviour", {}), kScriptTypeMonoBehaviourDerived},
        {"scriptable", MakeScriptClass("CacheTypeScriptable", {}, EngineClass("ScriptableObject")),
         kScriptTypeScriptableObjectDerived},
        {"neither", MakeScriptClass("CacheTypeNeither", {}, EngineClass("Object")), kScriptTypeClassIsNotDerived},
        {"abstract",
         MakeScriptClass("CacheTypeAbstract", {}, nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrAbstract),
         kScriptTypeClassIsAbstract},
        {"generic", MakeScriptClass("CacheTypeGeneric", {}, nullptr, Managed::kTypeAttrPublic, true),
         kScriptTypeClassIsGeneric},
        {"missing", nullptr, kScriptTypeScriptMissing},
    };
    for (const Case& c : cases)
    {
        HeldCache cache(c.klass);
        EXPECT_EQ(cache->scriptType, c.expected) << c.label;
        // The record keeps the class even when the script type is invalid.
        EXPECT_EQ(cache->klass, c.klass) << c.label;
        // Only valid scripts get a method table.
        EXPECT_EQ(cache->methods.empty(), !IsValidScriptType(c.expected)) << c.label;
    }
}

TEST_F(MonoScriptCacheTest, MissingClassesShareTheClassNotFoundRecord)
{
    EXPECT_EQ(MonoScriptCache::ClassIdentifier(nullptr), "ClassNotFound");
    // A fixed value, so a change to the hash function or to the identifier text shows up here.
    EXPECT_EQ(MonoScriptCache::HashClassIdentifier(nullptr), 0xCA838BDAu);
    HeldCache first(nullptr);
    HeldCache second(nullptr);
    // Null classes share one identifier and so one hash, which makes the second Build return the
    // record of the first.
    EXPECT_EQ(first.cache, second.cache);
    EXPECT_EQ(first->identifierHash, 0xCA838BDAu);
    EXPECT_EQ(GetMonoScriptRegistry().FindScriptCache(0xCA838BDAu), first.cache);
}

TEST_F(MonoScriptCacheTest, IdentifierJoinsImageNamespaceAndName)
{
    ScriptingClassPtr klass = MakeScriptClass("CacheIdentifier", {});
    // The parts are image, namespace and name, joined by colons. This class has no namespace,
    // which leaves two colons side by side.
    EXPECT_EQ(MonoScriptCache::ClassIdentifier(klass), "Assembly-CSharp::CacheIdentifier");
    EXPECT_EQ(MonoScriptCache::ClassIdentifier(EngineClass("MonoBehaviour")), "OrvexEngine:OrvexEngine:MonoBehaviour");
}

TEST_F(MonoScriptCacheTest, OneRecordPerClassFreedWithItsLastHolder)
{
    ScriptingClassPtr klass = MakeScriptClass("CacheShared", {{"Update", {}}});
    const uint32_t hash = MonoScriptCache::HashClassIdentifier(klass);
    // The counts below assume a record built from nothing, so the test stops if one is already
    // registered.
    ASSERT_EQ(GetMonoScriptRegistry().FindScriptCache(hash), nullptr);

    MonoScriptCache* a = MonoScriptCache::Build(klass, nullptr);
    MonoScriptCache* b = MonoScriptCache::Build(klass, nullptr);
    EXPECT_EQ(a, b);
    // The first Build gives 2, one for the map and one for the caller; the second finds the same
    // record and adds 1.
    EXPECT_EQ(a->GetReferenceCount(), 3); // the map's and two holders'
    a->Retain();
    a->Release();
    EXPECT_EQ(a->GetReferenceCount(), 3);
    // Goes from 3 to 2. With b's reference still there, the map keeps the record.
    a->Release();
    EXPECT_EQ(GetMonoScriptRegistry().FindScriptCache(hash), b);
    // From here neither pointer may be used, as the record is gone once its map entry is.
    b->Release(); // the last holder takes the map's reference with it
    EXPECT_EQ(GetMonoScriptRegistry().FindScriptCache(hash), nullptr);

    // Built again from scratch afterwards.
    HeldCache again(klass);
    // 2 is the map's reference plus this holder's, so nothing was carried over from the earlier
    // record.
    EXPECT_EQ(again->GetReferenceCount(), 2);
    EXPECT_TRUE(again->GetMethod(kUpdate) != nullptr);
}

TEST_F(MonoScriptCacheTest, ClearedMapLeavesHeldRecordsToTheirHolders)
{
    ScriptingClassPtr klass = MakeScriptClass("CacheClearedMap", {});
    const uint32_t hash = MonoScriptCache::HashClassIdentifier(klass);
    MonoScriptCache* a = MonoScriptCache::Build(klass, nullptr);
    MonoScriptCache* b = MonoScriptCache::Build(klass, nullptr);
    // With two outside holders the call changes nothing. It removes a record just when the map is
    // the last to hold it.
    GetMonoScriptRegistry().ReleaseScriptCache(hash); // still held: stays
    EXPECT_EQ(GetMonoScriptRegistry().FindScriptCache(hash), a);
    // Unlike the call above, this drops the map's reference regardless of holders: the count goes
    // from 3 to 2 and the hash is no longer found.
    GetMonoScriptRegistry().ClearScriptCaches();
    EXPECT_EQ(GetMonoScriptRegistry().FindScriptCache(hash), nullptr);
    EXPECT_EQ(a->GetReferenceCount(), 2);
    // a and b point to the same record, so after this release b is still valid, with a count of 1.
    a->Release();
    EXPECT_EQ(b->GetReferenceCount(), 1);
    b->Release(); // freed here (AddressSanitizer reports a leak or a second free otherwise)
}

// One class per case; `entries` lists the named or message entries that must be filled, every
// other named entry must stay empty, and `logs` are the exact refusals in order.
struct MethodTableCase
{
    const char* className;
    // The methods the class is made with: name, parameter types, then optionally a return type and
    // whether the method is static.
    std::vector<MethodShape> methods;
    // Indices of named entries. An index missing from this list is checked to be empty.
    std::vector<int> filled;
    std::vector<std::string> messages; // message entries that must be filled, by message name
    std::vector<std::string> logs;
    std::vector<std::string> emptyMessages; // message entries that must stay empty
};

TEST_F(MonoScriptCacheTest, MethodTableChecksSignatures)
{
    Managed::TypeRecord* renderTexture = EngineType("RenderTexture");
    Managed::TypeRecord* texture = EngineType("Texture");
    Managed::TypeRecord* object = TypeOfClass(Managed::Corlib().m_Object);
    Managed::TypeRecord* int32 = TypeOfClass(Managed::Corlib().m_Int32);
    Managed::TypeRecord* boolean = TypeOfClass(Managed::Corlib().m_Boolean);
    Managed::TypeRecord* component = EngineType("Component");
    Managed::TypeRecord* transform = EngineType("Transform");

    // A plain Start fills both kStart and kCoroutineStart, while one that returns an enumerator
    // fills the second alone. A static Update is passed over without a message, but one with a
    // parameter is refused with an error. Parameters may be declared as a base of the type passed:
    // OnRenderImage accepts Texture and System.Object in place of RenderTexture, and
    // OnTriggerEnter accepts Component. Transform is no base of Collider, so OnTriggerExit with it
    // is refused.
    const std::vector<MethodTableCase> cases = {
        {"TableCoroutineStart", {{"Start", {}, IEnumeratorType()}}, {kCoroutineStart}, {}, {}, {}},
        {"TablePlainStart", {{"Start", {}}, {"Main", {}}}, {kStart, kCoroutineStart, kMain, kCoroutineMain}, {}, {}, {}},
        {"TableCoroutineUpdate",
         {{"Update", {}, IEnumeratorType()}},
         {},
         {},
         {"Script error (TableCoroutineUpdate): Update() can not be a coroutine."},
         {}},
        {"TableUpdateWithParameter",
         {{"Update", {int32}}},
         {},
         {},
         {"Script error (TableUpdateWithParameter): Update() can not take parameters."},
         {}},
        {"TableStaticUpdate", {{"Update", {}, nullptr, true}}, {}, {}, {}, {}},
        {"TableRenderImageCount",
         {{"OnRenderImage", {renderTexture}}},
         {},
         {},
         {"Script error (TableRenderImageCount): OnRenderImage.\nThe function must have exactly 2 parameters.\n"
          "The function will be ignored."},
         {}},
        {"TableRenderImageType",
         {{"OnRenderImage", {renderTexture, int32}}},
         {},
         {},
         {"Script error(TableRenderImageType): OnRenderImage.\nThe function parameters have to be of type: "
          "RenderTexture and RenderTexture.\nThe function will be ignored."},
         {}},
        {"TableRenderImageBases", {{"OnRenderImage", {texture, object}}}, {kRenderImageFilter}, {}, {}, {}},
        {"TableObjectHandler",
         {{"OnApplicationPause", {object}}, {"OnTriggerEnter", {object}}, {"OnBecameVisible", {object}}},
         {},
         {"OnApplicationPause", "OnTriggerEnter", "OnBecameVisible"},
         {},
         {}},
        {"TableTypedHandlers",
         {{"OnApplicationPause", {boolean}}, {"OnLevelWasLoaded", {int32}}, {"OnTriggerEnter", {component}},
          {"OnBecameInvisible", {}}},
         {},
         {"OnApplicationPause", "OnLevelWasLoaded", "OnTriggerEnter", "OnBecameInvisible"},
         {},
         {}},
        {"TableRefusedHandlers",
         {{"OnCollisionEnter", {object, object}}, {"OnBecameVisible", {int32}}, {"OnApplicationFocus", {int32}},
          {"OnTriggerExit", {transform}}},
         {},
         {},
         {"Script error: OnTriggerExit\nThis message parameter has to be of type: Collider\nThe message will be ignored.",
          "Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
          "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored.",
          "Script error: OnApplicationFocus\nThis message parameter has to be of type: Boolean\n"
          "The message will be ignored."},
         {"OnCollisionEnter", "OnBecameVisible", "OnApplicationFocus", "OnTriggerExit"}},
        // A message not meant for scripts never reaches a script's method of that name.
        {"TableEngineOnlyMessage", {{"OnDidModifyMesh", {}}}, {}, {}, {}, {"OnDidModifyMesh"}},
    };

    for (const MethodTableCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        // One fixture serves the whole table, so messages from the previous case must go before
        // the next class is built.
        m_Logged.clear();
        ScriptingClassPtr klass = MakeScriptClass(c.className, c.methods);
        HeldCache cache(klass);
        // Fatal, because a record of an invalid type has an empty method table and the entry
        // checks would mean nothing.
        ASSERT_EQ(cache->scriptType, kScriptTypeMonoBehaviourDerived);
        // Goes through the named entries in both directions: a listed one must be filled, and one
        // that is not listed must be empty.
        for (int i = 0; i < kScriptMethodCount; ++i)
        {
            const bool expected = std::find(c.filled.begin(), c.filled.end(), i) != c.filled.end();
            EXPECT_EQ(cache->GetMethod(i) != nullptr, expected) << "entry " << i;
        }
        for (const std::string& name : c.messages)
            EXPECT_NE(cache->GetMethod(MessageEntry(name.c_str())), nullptr) << name;
        for (const std::string& name : c.emptyMessages)
            EXPECT_EQ(cache->GetMethod(MessageEntry(name.c_str())), nullptr) << name;
        std::vector<std::string> logs = Messages();
        std::vector<std::string> expectedLogs = c.logs;
        // Sorting both lists makes the check independent of the order of logging. Each message
        // still counts, so an extra or repeated one fails.
        std::sort(logs.begin(), logs.end());
        std::sort(expectedLogs.begin(), expectedLogs.end());
        EXPECT_EQ(logs, expectedLogs);
    }
}

TEST_F(MonoScriptCacheTest, RefusalsAreErrorsAgainstTheContext)
{
    Object* context = ProduceObject(ClassIDFromName("TextAsset"), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(context, nullptr);
    // LateUpdate returning an enumerator is a sure way to get one refusal, as with the Update
    // coroutine in the table above.
    ScriptingClassPtr klass = MakeScriptClass("CacheRefusalContext", {{"LateUpdate", {}, IEnumeratorType()}});
    {
        // Building alone logs the error, so the record can be released again at once.
        HeldCache cache(klass, context);
    }
    // Read before the object is destroyed, as it is needed for the comparison afterwards.
    const int contextID = context->GetInstanceID();
    DestroySingleObject(context);
    // Fatal, since the checks below index the first entry.
    ASSERT_EQ(m_Logged.size(), 1u);
    EXPECT_EQ(m_Logged[0].mode, 2052);
    EXPECT_EQ(m_Logged[0].instanceID, contextID);
    EXPECT_EQ(m_Logged[0].file, "Runtime/Mono/MonoScriptCache");
    // The mode number must also be classified as an error, which ties the raw value above to its
    // meaning.
    EXPECT_EQ(LogTypeFromMode(m_Logged[0].mode), kLogTypeError);
}

TEST_F(MonoScriptCacheTest, MostDerivedMethodWins)
{
    // This Update takes a parameter and would be refused if it were examined.
    ScriptingClassPtr base = MakeScriptClass("CacheOverrideBase", {{"Update", {EngineType("Transform")}}});
    ScriptingClassPtr derived = MakeScriptClass("CacheOverrideDerived", {{"Update", {}}}, base);
    HeldCache cache(derived);
    ScriptingMethodPtr update = cache->GetMethod(kUpdate);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(ScriptingMethodGetClass(update), derived);
    // No message means that the base's Update was not checked once the derived class had supplied
    // one.
    EXPECT_TRUE(m_Logged.empty());
}

TEST_F(MonoScriptCacheTest, StateMachineBehaviourEntries)
{
    Managed::TypeRecord* animator = EngineType("Animator");
    Managed::TypeRecord* stateInfo = EngineType("AnimatorStateInfo");
    Managed::TypeRecord* int32 = TypeOfClass(Managed::Corlib().m_Int32);
    // The expected number of parameters depends on the entry: OnStateEnter takes three,
    // OnStateMachineExit two. OnStateExit is given two where three are required, so it is the one
    // refusal.
    ScriptingClassPtr klass = MakeScriptClass(
        "CacheStateMachine",
        {{"OnStateEnter", {animator, stateInfo, int32}}, {"OnStateMachineExit", {animator, int32}},
         {"OnStateExit", {animator, int32}}},
        EngineClass("StateMachineBehaviour"));
    HeldCache cache(klass);
    EXPECT_EQ(cache->scriptType, kScriptTypeScriptableObjectDerived);
    EXPECT_TRUE(cache->isStateMachineBehaviour);
    EXPECT_FALSE(cache->sharedBetweenAnimators);
    EXPECT_NE(cache->GetMethod(kOnStateEnter), nullptr);
    EXPECT_NE(cache->GetMethod(kOnStateMachineExit), nullptr);
    EXPECT_EQ(cache->GetMethod(kOnStateExit), nullptr);
    ASSERT_EQ(m_Logged.size(), 1u);
    EXPECT_EQ(m_Logged[0].message, "Script error (CacheStateMachine): OnStateExit.\nThe function must have exactly 3 "
                                   "parameters.\nThe function will be ignored.");
}

TEST_F(MonoScriptCacheTest, MethodLookUpFilters)
{
    Managed::TypeRecord* int32 = TypeOfClass(Managed::Corlib().m_Int32);
    // Both exists in the two classes with different parameters, so the result shows which class is
    // searched first.
    ScriptingClassPtr base = MakeScriptClass("LookUpBase", {{"Inherited", {}}, {"Both", {int32}}});
    ScriptingClassPtr klass =
        MakeScriptClass("LookUpDerived", {{"Static", {}, nullptr, true}, {"Both", {}}, {"WithParameter", {int32}}}, base);
    struct Case
    {
        const char* name;
        int flags;
        bool found;
    };
    // Flags of 0 apply no filter, so inherited methods and methods with parameters are found. Each
    // flag then removes a match: Inherited is lost when the search is limited to the declaring
    // class, WithParameter when parameters are ruled out.
    const Case cases[] = {
        {"Inherited", 0, true},
        {"Inherited", kScriptingMethodDeclaringClassOnly, false},
        {"Static", kScriptingMethodInstanceOnly, false},
        {"Static", kScriptingMethodStaticOnly, true},
        {"Both", kScriptingMethodInstanceOnly, true},
        {"WithParameter", 0, true},
        {"WithParameter", kScriptingMethodParameterless, false},
        {"Nothing", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindMethod(klass, c.name, c.flags) != nullptr, c.found) << c.name << " " << c.flags;
    // The search starts at the class itself and moves to its base afterwards, so the derived Both
    // hides the inherited one.
    EXPECT_EQ(ScriptingMethodGetClass(FindMethod(klass, "Both", 0)), klass);
    EXPECT_EQ(FindMethod(nullptr, "Both", 0), nullptr);

    EXPECT_NE(FindMethodUpTo("Inherited", klass, nullptr), nullptr);
    EXPECT_EQ(FindMethodUpTo("Inherited", klass, base), nullptr); // the stop class is not searched
    // With the base as the stop class, the derived class itself is still searched.
    EXPECT_EQ(ScriptingMethodGetClass(FindMethodUpTo("Both", klass, base)), klass);
}

namespace
{
// The hook receives nothing but a name, so the names are gathered in a list that outlives the
// test. It has to be cleared before use.
std::vector<std::string>& RegisteredRpcNames()
{
    static std::vector<std::string> names;
    return names;
}
void RecordRpcName(const char* name)
{
    RegisteredRpcNames().push_back(name);
}

void MarkRpc(ScriptingClassPtr klass, const char* method)
{
    // Goes through the methods this class declares itself, so an inherited method must be marked
    // on its base. Each overload of the name gets the attribute.
    for (Managed::MethodRecord* m : klass->m_Methods)
        if (std::strcmp(m->m_Name, method) == 0)
            m->m_Attributes.push_back(EngineClass("RPC"));
}
} // namespace

TEST_F(MonoScriptCacheTest, RemoteCallableMethodsAreNamedToTheNetworkLayer)
{
    ScriptingClassPtr base = MakeScriptClass("CacheRpcBase", {{"BaseCall", {}}, {"Plain", {}}});
    ScriptingClassPtr derived = MakeScriptClass("CacheRpcDerived",
                                                {{"Fire", {TypeOfClass(Managed::Corlib().m_Int32)}},
                                                 {"Update", {}},
                                                 {"StaticCall", {}, nullptr, true}},
                                                base);
    // The marks must be set before the record is built, because building is when the names are
    // reported.
    MarkRpc(base, "BaseCall");
    MarkRpc(derived, "Fire");
    MarkRpc(derived, "StaticCall");

    // Kept so that whatever hook was installed before is put back after the build.
    const RpcRegistrationHook saved = GetRpcRegistrationHook();
    SetRpcRegistrationHook(&RecordRpcName);
    RegisteredRpcNames().clear();
    {
        HeldCache cache(derived);
    }
    SetRpcRegistrationHook(saved);
    // Works on a sorted copy, so the order of reporting does not matter.
    std::vector<std::string> names = RegisteredRpcNames();
    std::sort(names.begin(), names.end());
    // An inherited method, one with a parameter and a static one are all reported. Plain and
    // Update carry no mark and are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"BaseCall", "Fire", "StaticCall"}));
    EXPECT_TRUE(m_Logged.empty());
}
