/*
 * Checks the engine's class table, the registry built from it and the objects that registry
 * produces. The fixture registers the build's classes once per process and keeps what was logged
 * meanwhile; the tests then compare the table's lines with the registry's answers on names,
 * parents, abstractness and derivation. Further tests produce objects by class ID, including
 * placeholder classes that stand on a built base, and destroy them again. The registry is shared
 * by the whole process, so the tests allow for classes that other suites added.
 */
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EditorExtension.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
struct LoggedEntry
{
    std::string message;
    int mode;
};
// Where RecordLog stores its entries. The hook is a plain function without a context argument, so
// the current capture has to be reachable through a global; null drops the message.
std::vector<LoggedEntry>* gLogged = nullptr;

void RecordLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int mode, int)
{
    if (gLogged != nullptr)
        gLogged->push_back({message, mode});
}

// Captures what the log receives while alive.
class LogCapture
{
public:
    // The target is set before the hook is installed, so a message arriving at once already has a
    // place to go. Only one capture may be alive at a time: the destructor clears both the hook
    // and the target instead of restoring earlier ones.
    LogCapture()
    {
        gLogged = &entries;
        SetLogMessageHook(&RecordLog);
    }
    ~LogCapture()
    {
        SetLogMessageHook(nullptr);
        gLogged = nullptr;
    }
    int Count(const std::string& message) const
    {
        int n = 0;
        for (const LoggedEntry& entry : entries)
            n += entry.message == message ? 1 : 0;
        return n;
    }
    std::vector<LoggedEntry> entries;
};

struct RegistrationRun
{
    // Classes already registered when this run began. Zero means no other suite came first, which
    // is what allows exact totals to be checked.
    int classesBefore = 0;
    std::vector<LoggedEntry> logged;
};

// The build's class registration, once per process, as engine start runs it.
const RegistrationRun& RegisterOnce()
{
    // The static's initialiser runs on the first call, and later calls return the same record, so
    // it does not matter which test comes first or whether tests are filtered.
    static const RegistrationRun run = []
    {
        RegistrationRun result;
        ObjectRegistryStaticInitialize();
        result.classesBefore = GetRegisteredClassCount();
        LogCapture capture;
        // Class 5 serves as the sign that the build's classes are already there. Registering them
        // again would log duplicates; when the step is skipped, the logged list simply stays
        // empty.
        if (ClassInfoById(5) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        // Copied out because the capture and its entries end with this lambda.
        result.logged = capture.entries;
        return result;
    }();
    return run;
}

class ClassTableTest : public ::testing::Test
{
protected:
    // Runs before each test, so even a single test run alone finds the classes registered.
    void SetUp() override { RegisterOnce(); }
};

TEST_F(ClassTableTest, ListsHoldEveryClassOnceInTheirOrder)
{
    const EngineClassLine* lines = GetEngineClassLines();
    std::set<int> ids;
    int perList[13] = {};
    for (int i = 0; i < kEngineClassLineCount; ++i)
    {
        // insert answers false in second for an ID already in the set, so a class listed twice
        // fails here with its ID printed.
        EXPECT_TRUE(ids.insert(lines[i].classID).second) << lines[i].classID;
        EXPECT_EQ(lines[i].registration.classID, lines[i].classID);
        EXPECT_GT(lines[i].classID, 0);
        EXPECT_LE(lines[i].classID, kHighestEngineClassID);
        // The list value indexes the 13 counters directly, so a new list needs a larger array here
        // and another expected count below.
        ++perList[int(lines[i].list)];
        // Lists come one after the other.
        if (i > 0)
        {
            EXPECT_LE(int(lines[i - 1].list), int(lines[i].list)) << lines[i].classID;
        }
    }
    // The counts add up to 172 lines. Class 0 has no line of its own, which makes 173 registered
    // classes.
    const int expected[13] = {79, 3, 8, 2, 6, 3, 7, 1, 18, 22, 19, 3, 1};
    for (int list = 0; list < 13; ++list)
        EXPECT_EQ(perList[list], expected[list]) << list;
    // The core list starts 1, 2, 3, 4, 224 and ends with 258; occlusion is the last line.
    EXPECT_EQ(lines[4].classID, 224);
    // The first list holds 79 lines, at indices 0 to 78, so index 79 is where the second list
    // begins.
    EXPECT_EQ(lines[78].classID, 258);
    EXPECT_EQ(lines[79].classID, 222);
    EXPECT_EQ(lines[kEngineClassLineCount - 1].classID, 29);
}

TEST_F(ClassTableTest, RegistersOneHundredSeventyThreeClassesWithoutDuplicates)
{
    const RegistrationRun& run = RegisterOnce();
    // Any message at all counts as a failure. ADD_FAILURE does not stop the test, so every logged
    // message is reported.
    for (const LoggedEntry& entry : run.logged)
        ADD_FAILURE() << "logged during registration: " << entry.message;

    int registered = 0;
    int highest = -1;
    // Walks the whole ID range instead of the table, which also finds registered classes that have
    // no line.
    for (int id = 0; id < kClassIDCount; ++id)
    {
        if (ClassInfoById(id) == nullptr)
            continue;
        ++registered;
        highest = id;
    }
    // Checked apart from the loop below because class 0 is not in the table.
    ASSERT_NE(ClassInfoById(0), nullptr);
    for (int i = 0; i < kEngineClassLineCount; ++i)
        EXPECT_NE(ClassInfoById(GetEngineClassLines()[i].classID), nullptr);
    // Exact in a process of its own; other suites of this program may add test classes first.
    if (run.classesBefore == 0)
    {
        EXPECT_EQ(registered, kEngineClassCount);
        EXPECT_EQ(GetRegisteredClassCount(), kEngineClassCount);
        EXPECT_EQ(highest, kHighestEngineClassID);
    }
}

TEST_F(ClassTableTest, RegistryAnswersNamesParentsAndAbstractness)
{
    for (int i = 0; i < kEngineClassLineCount; ++i)
    {
        const EngineClassLine& line = GetEngineClassLines()[i];
        SCOPED_TRACE(line.classID);
        const ClassInfo* info = ClassInfoById(line.classID);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, line.name);
        EXPECT_EQ(info->isAbstract, line.isAbstract);
        // Each line's class must have a base, since the one root, class 0, has no line. The
        // assertion also guards the dereference that follows.
        ASSERT_NE(info->base, nullptr);
        EXPECT_EQ(info->base->classID, line.parentClassID);
        EXPECT_EQ(SuperClassIDOf(line.classID), line.parentClassID);
        EXPECT_EQ(ClassIDFromName(line.name), line.classID);
        EXPECT_EQ(ClassNameOfID(line.classID), line.name);
    }
    EXPECT_EQ(ClassIDFromName("MonoBehaviour"), 114);
    EXPECT_EQ(ClassIDFromName("Transform"), 4);
    // An unknown name answers -1, not 0, because 0 is the valid ID of Object.
    EXPECT_EQ(ClassIDFromName("Unknown"), -1);
    EXPECT_EQ(ClassNameOfID(7), "");
    EXPECT_EQ(ClassNameOfID(0), "Object");
    EXPECT_EQ(SuperClassIDOf(224), 4);
}

struct DerivationCase
{
    int classID;
    int baseClassID;
    bool derived;
};

// Inheriting from ClassTableTest brings in its SetUp, so the parameterised cases also run against
// a filled registry.
class ClassDerivationTest : public ClassTableTest, public ::testing::WithParamInterface<DerivationCase>
{
};

TEST_P(ClassDerivationTest, MatrixAnswers)
{
    const DerivationCase& c = GetParam();
    EXPECT_EQ(IsDerivedFrom(c.classID, c.baseClassID), c.derived);
}

// The cases cover direct and distant bases (65 reaches 56, 2 and 0), a branch that is not an
// ancestor (65 against 8) and the reversed direction (18 is not derived from 1). For 7 the answer
// is false even against 0.
INSTANTIATE_TEST_SUITE_P(EngineClasses, ClassDerivationTest,
                         ::testing::Values(DerivationCase{1, 18, true}, DerivationCase{1, 0, true},
                                           DerivationCase{1, 2, false}, DerivationCase{65, 56, true},
                                           DerivationCase{65, 2, true}, DerivationCase{65, 0, true},
                                           DerivationCase{65, 8, false}, DerivationCase{53, 8, true},
                                           DerivationCase{224, 4, true}, DerivationCase{224, 2, true},
                                           DerivationCase{78, 6, true}, DerivationCase{78, 9, true},
                                           DerivationCase{29, 3, true}, DerivationCase{29, 6, false},
                                           DerivationCase{185, 21, true}, DerivationCase{185, 130, true},
                                           DerivationCase{231, 230, true}, DerivationCase{18, 1, false},
                                           DerivationCase{0, 18, false}, DerivationCase{7, 0, false}));

TEST_F(ClassTableTest, EveryRegisteredClassDerivesFromItselfAndObject)
{
    for (int id = 0; id < kClassIDCount; ++id)
    {
        // Skips IDs without a line, which covers both gaps in the numbering and test classes of
        // other suites; 0 is let through by hand.
        if (FindEngineClassLine(id) == nullptr && id != 0)
            continue;
        EXPECT_TRUE(IsDerivedFrom(id, id)) << id;
        EXPECT_TRUE(IsDerivedFrom(id, 0)) << id;
    }
}

TEST_F(ClassTableTest, FindsDerivedClassesInAscendingOrder)
{
    std::vector<int32_t> concrete;
    // With true, abstract classes are left out. 56 is abstract, so it is missing here but heads
    // the second result: the search counts the base itself as a match.
    FindAllDerivedClasses(56, concrete, true);
    EXPECT_EQ(concrete, (std::vector<int32_t>{64, 65, 135, 136, 143, 146, 154}));

    std::vector<int32_t> all;
    FindAllDerivedClasses(56, all, false);
    EXPECT_EQ(all, (std::vector<int32_t>{56, 64, 65, 135, 136, 143, 146, 154}));

    std::vector<int32_t> behaviours;
    FindAllDerivedClasses(8, behaviours, true);
    // An empty result would let the loop below pass without checking anything.
    ASSERT_FALSE(behaviours.empty());
    for (int32_t id : behaviours)
        EXPECT_FALSE(ClassInfoById(id)->isAbstract) << id;
    // 8 and 180 are abstract and must be absent; 20 is concrete and must appear exactly once.
    EXPECT_EQ(std::count(behaviours.begin(), behaviours.end(), 8), 0);
    EXPECT_EQ(std::count(behaviours.begin(), behaviours.end(), 180), 0);
    EXPECT_EQ(std::count(behaviours.begin(), behaviours.end(), 20), 1);
}

// Every concrete class produces an object that answers its own ID; abstract ones produce nothing.
TEST_F(ClassTableTest, ConcreteClassesProduceAnObjectOfTheirClass)
{
    for (int i = 0; i < kEngineClassLineCount; ++i)
    {
        const EngineClassLine& line = GetEngineClassLines()[i];
        SCOPED_TRACE(line.classID);
        // Instance ID 0 asks for no particular ID; the object then gets a negative one, under
        // which the registry must find it again.
        Object* object = ProduceObject(line.classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (line.isAbstract)
        {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassID(), line.classID);
        EXPECT_EQ(object->GetCachedClassID(), line.classID);
        EXPECT_LT(object->GetInstanceID(), 0);
        EXPECT_EQ(PPtrDereference(object->GetInstanceID()), object);
        EXPECT_TRUE(object->IsDerivedFromClassID(line.parentClassID));
        // Each object is destroyed before the next is made, so the test leaves none behind in the
        // shared registry.
        DestroySingleObject(object);
    }
}

TEST_F(ClassTableTest, PlaceholdersTakeTheirNearestBuiltBase)
{
    struct Case
    {
        int classID;
        bool named;
        bool globalManager;
        bool levelManager;
    };
    // At most one flag is set per case. 65 has none: it must be an EditorExtension but neither a
    // NamedObject nor a manager.
    const Case cases[] = {{65, false, false, false}, {28, true, false, false},  {185, true, false, false},
                          {5, false, true, false},   {129, false, true, false}, {29, false, false, true},
                          {104, false, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        EXPECT_TRUE(IsPlaceholderClass(c.classID));
        Object* object = ProduceObject(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(object, nullptr);
        // Comparing two truth values with NE demands that exactly one holds: an object is either
        // an EditorExtension or one of the two managers. For 28 the cast succeeds and both flags
        // are false; for 5 it is the other way round.
        EXPECT_NE(dynamic_cast<EditorExtension*>(object) != nullptr, c.globalManager || c.levelManager);
        EXPECT_EQ(dynamic_cast<NamedObject*>(object) != nullptr, c.named);
        EXPECT_EQ(dynamic_cast<GlobalGameManager*>(object) != nullptr, c.globalManager);
        EXPECT_EQ(dynamic_cast<LevelGameManager*>(object) != nullptr, c.levelManager);
        if (c.named)
        {
            object->SetName("Crate");
            EXPECT_STREQ(object->GetName(), "Crate");
        }
        DestroySingleObject(object);
    }
    // The counterpart: 78 has a class of its own, so it is no placeholder and the object must be a
    // real TagManager.
    EXPECT_FALSE(IsPlaceholderClass(78));
    Object* tags = ProduceObject(78, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(tags, nullptr);
    EXPECT_NE(dynamic_cast<TagManager*>(tags), nullptr);
    DestroySingleObject(tags);
}

TEST_F(ClassTableTest, AbstractClassesProduceNothingInEveryMode)
{
    for (int classID : {0, 9, 6, 3, 8, 130, 56, 180})
    {
        for (ObjectCreationMode mode :
             {kCreateObjectDefault, kCreateObjectFromNonMainThread, kCreateObjectDefaultNoLock})
        {
            // The no-lock mode leaves locking to the caller, so the object map is held around that
            // call only. The unlock has to follow the same condition to keep the pair balanced.
            if (mode == kCreateObjectDefaultNoLock)
                LockObjectMap();
            EXPECT_EQ(ProduceObject(classID, 0, kMemBaseObject, mode), nullptr) << classID;
            if (mode == kCreateObjectDefaultNoLock)
                UnlockObjectMap();
        }
    }
}

// Files store a placeholder's class under its own name; its fields are its built base's.
TEST_F(ClassTableTest, PlaceholderTypeTreeNamesItsOwnClass)
{
    Object* texture = ProduceObject(28, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(texture, nullptr);
    TypeTree tree;
    GenerateTypeTree(*texture, tree, 0);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "Texture2D");
    // Stops the test before a missing child is read. The first field, m_Name, comes from the named
    // base that class 28 stands on.
    ASSERT_FALSE(tree.Root().FirstChild().IsNull());
    EXPECT_STREQ(tree.Root().FirstChild().Name(), "m_Name");
    DestroySingleObject(texture);
}

// A line registered a second time logs the duplicate text once and keeps the later functions.
TEST_F(ClassTableTest, RegisteringALineAgainLogsTheDuplicateOnce)
{
    const EngineClassLine* line = FindEngineClassLine(130);
    ASSERT_NE(line, nullptr);
    // SetUp has already finished the build's registration, so its capture is gone and only the
    // message of the repeated line can land here.
    LogCapture capture;
    // The registration is the very one already in use, so replacing the functions with the later
    // ones changes nothing for other tests.
    RegisterClassRegistration(line->registration);
    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.entries[0].message, "ClassID: 130 is already registered. ClassID's have to be unique");
    EXPECT_EQ(capture.entries[0].mode, 0x8011);
}
} // namespace
