// The set list: the reader's tables from small files (positions, slots, defaults, number parsing,
// out-of-range slots, the ways a read stops) and the draws over the tables (weights, difficulty
// levels, transition pieces, the scene's weighting lookups), predicted from the seeded generator.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Run/GameManager.h"
#include "Game/World/SectionSetManager.h"
#include "Game/World/SectionSets.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace UITest
{
namespace
{
// T is taken from the declared list type, so a list of object references yields the pointer stored
// in the slot and a list of numbers the number itself. The element is copied out, so a caller that
// wants to change a list entry has to go through ListElementAddress itself.
template <typename T>
T SetListAt(Managed::List<T>* list, int32_t index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// The stream's default format drops trailing zeros, so 12.0f prints as "12" and 1000.5f as
// "1000.5", and the expected table lines can be written by hand. std::to_string would give
// "12.000000".
std::string SetListNumber(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// One line per set: "<table> <name> d<difficulty>: <prefab>:<type>@x,y,z ...", the section
// tables as S<number>/<slot>, the tutorial's as U<slot>, the transition pieces' as X<slot>.
std::string SetListDescribe(const char* table, cSectionSet* set)
{
    // The difficulty comes from the set and not from its items, so a set that was entered more
    // than once still prints one value.
    std::string line = std::string(table) + " " + Utf8(set->m_SetName) + " d" + std::to_string(set->m_SetDifficulty) + ":";
    for (int32_t i = 0; i < set->GetNumItemsInSet(); ++i)
    {
        cSetItem* item = SetListAt(set->m_Items, i);
        line += " " + Utf8(item->m_PrefabPath) + "/" + Utf8(item->m_PrefabName) + ":" +
                std::to_string(static_cast<int>(item->m_SetObjectType)) + "@" + SetListNumber(item->m_Position.x) + "," +
                SetListNumber(item->m_Position.y) + "," + SetListNumber(item->m_Position.z);
    }
    return line;
}

// The lines come in table order, not file order: sections by number, slots within a section, sets
// in the order they were entered, then the tutorial table, then the transition table. A set
// entered into two tables gives two lines. Slots print counted from 0, so SectionAfterTurn 2 of
// section 7 appears as "S7/1".
std::vector<std::string> SetListTables(cSectionSets* sets)
{
    std::vector<std::string> lines;
    for (int32_t n = 0; n < sets->m_SectionNumbers->m_Length; ++n)
    {
        cSectionNumber* number = (*sets->m_SectionNumbers)[n];
        // Numbers and slots that hold no object are skipped, so the expected lists name filled
        // places only.
        if (number == nullptr)
            continue;
        for (int32_t k = 0; k < number->m_SectionAfterTurn->m_Length; ++k)
            if (cSectionAfterTurn* slot = (*number->m_SectionAfterTurn)[k])
                for (int32_t i = 0; i < slot->m_SectionSets->m_Size; ++i)
                    lines.push_back(SetListDescribe(("S" + std::to_string(n) + "/" + std::to_string(k)).c_str(),
                                                    SetListAt(slot->m_SectionSets, i)));
    }
    for (int32_t t = 0; t < sets->m_SectionOfTutorial->m_Length; ++t)
        if (cSectionSet* set = (*sets->m_SectionOfTutorial)[t])
            lines.push_back(SetListDescribe(("U" + std::to_string(t)).c_str(), set));
    for (int32_t t = 0; t < sets->m_TransitionSection->m_Length; ++t)
        if (cSectionSet* set = (*sets->m_TransitionSection)[t])
            lines.push_back(SetListDescribe(("X" + std::to_string(t)).c_str(), set));
    return lines;
}

// The positions are passed as text so that a case can hand the reader blanks, exponents or
// letters. A null type leaves the Type element out altogether, which is a different case from a
// Type that cannot be parsed. The path is fixed, so each item prints as "P/" and its name.
std::string SetListItem(const char* name, const char* x, const char* y, const char* z, const char* type = nullptr)
{
    std::string item = std::string("<Item><Name>") + name + "</Name>";
    if (type != nullptr)
        item += std::string("<Type>") + type + "</Type>";
    return item + "<Path>P</Path><PosX>" + x + "</PosX><PosY>" + y + "</PosY><PosZ>" + z + "</PosZ></Item>";
}
} // namespace

// Fixture that gives each test a data folder of its own, so the reader finds only the set list the
// test wrote. It also owns one lazily made manager and one game manager, which the draws ask for
// the level.
class SetListTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        RegisterRandomInternalCalls();
        m_SavedRoot = GetPlatformFolderRoot();
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/orvex-setlist-XXXXXX";
        m_Root = mkdtemp(pattern);
        SetPlatformFolderRoot(m_Root.string());
        std::filesystem::create_directories(m_Root / "Data" / "XMLs");
        // Without a call to SetLevel there is no game manager at all, and the tests that only read
        // files or draw transition pieces run that way.
        cGameManager::s_Instance = nullptr;
    }
    // The static instance is cleared before the handle is freed, so it does not go on pointing at
    // an object the collector may take. The saved root is put back before the folder is deleted,
    // so nothing resolves paths into a removed folder.
    void TearDown() override
    {
        cGameManager::s_Instance = nullptr;
        if (m_GameHandle != 0)
            Managed::GCHandleFree(m_GameHandle);
        SetPlatformFolderRoot(m_SavedRoot);
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
        UIPageTest::TearDown();
    }

    // Each call replaces the whole file. The stream closes at the end of the function, so the text
    // is on disk before the caller starts a read.
    void WriteSetList(const std::string& text)
    {
        std::ofstream out(m_Root / "Data" / "XMLs" / "setlist.xml", std::ios::binary);
        out << text;
    }

    // The same manager serves all the reads of a test, so a read that kept sets from the one
    // before would show up in the next comparison.
    cSectionSetManager* Manager()
    {
        if (m_Manager == nullptr)
            m_Manager = Add<cSectionSetManager>(Made("Sections Manager"));
        return m_Manager;
    }

    static std::vector<std::string> Logged(int type) { return RecordingScripts::LogCapture::Messages(type); }
    // The reader logs this message when a read runs to its end, so the count tells finished reads
    // from those that stopped. It covers everything since the last Clear of the log.
    static int DoneReadings()
    {
        int count = 0;
        for (const std::string& message : Logged(kLogTypeLog))
            count += message == "Done Reading";
        return count;
    }

    // A level for the draws: the game manager the tables ask.
    void SetLevel(int32_t level)
    {
        if (m_Game == nullptr)
        {
            // The fixture holds only a plain pointer, so the handle keeps the object reachable for
            // the collector between draws. Later calls reuse the object and change just its level.
            m_Game = static_cast<cGameManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cGameManager>()));
            m_GameHandle = Managed::GCHandleNew(m_Game);
        }
        cGameManager::s_Instance = m_Game;
        m_Game->m_DifficultyLevel = level;
    }

    static cSectionSets* NewTables() { return OrvexEngine::ScriptableObject::CreateInstance<cSectionSets>().Get(); }
    // Enters one gem at the origin straight into the tables, without a file. The turn slot counts
    // from 1, so afterTurn 1 lands in slot 0, while -1 for afterTurn, tutorial or transition keeps
    // the set out of that table. Entering the same name twice in one slot adds a second item to
    // one set.
    static void Enter(cSectionSets* sets, const char* set, int32_t difficulty, int32_t section = 1, int32_t afterTurn = 1,
                      int32_t tutorial = -1, int32_t transition = -1)
    {
        // The section is read from the last two characters of its name, so numbers below 10 need
        // the leading zero: 2 becomes "Section02", where "Section2" would end in "n2".
        const std::string sectionName = "Section" + std::string(section < 10 ? "0" : "") + std::to_string(section);
        sets->AddItemToSetSection(nullptr, Str(sectionName.c_str()), Str(set), Str("gem"), OBJECT_GEM, Str(""), difficulty,
                                  afterTurn, tutorial, transition, Str("Pickups"), nullptr,
                                  OrvexEngine::Vector3(0.0f, 0.0f, 0.0f));
    }

    std::filesystem::path m_Root;
    std::string m_SavedRoot;
    cSectionSetManager* m_Manager = nullptr;
    cGameManager* m_Game = nullptr;
    Managed::GCHandle m_GameHandle = 0;
};

// Each case is one file read by the same manager. The tables, the warnings and the end of the read
// are compared separately, so a set that is dropped silently is told apart from one that is
// refused with a message.
TEST_F(SetListTest, ReaderFillsTheTablesFromSmallFiles)
{
    struct Case
    {
        const char* what;
        std::string sets; // the "Set" elements inside the "Sets" root
        // Expected in the order of SetListTables, so with several tables the order differs from
        // that of the sets in the file.
        std::vector<std::string> tables;
        std::vector<std::string> warnings;
    };
    // Two nested groups with z 10 and 5, each holding an item at z 2. Item a comes to 10 + 2 = 12
    // and item b to 5 + 2 = 7. If the outer group counted as well, b would be at 17.
    const std::string g = "<Group><PosX>0</PosX><PosY>0</PosY><PosZ>10</PosZ>" + SetListItem("a", "1", "0", "2") +
                          "<Group><PosX>0</PosX><PosY>0</PosY><PosZ>5</PosZ>" + SetListItem("b", "1", "0", "2") +
                          "</Group></Group>";
    const Case cases[] = {
        {"groups add their own position only; the last two characters give the section; file order",
         "<Set><ID>A</ID><Section>jungle_07</Section><SectionAfterTurn>2</SectionAfterTurn>" + g +
             SetListItem("c", "3", "0", "0") + "</Set>",
         {"S7/1 A d1: P/a:0@1,0,12 P/b:0@1,0,7 P/c:0@3,0,0"},
         {}},
        {"a missing Difficulty is 1, one that is no number 0",
         "<Set><ID>B</ID><Section>s01</Section><SectionAfterTurn>1</SectionAfterTurn>" + SetListItem("x", "0", "0", "0") +
             "</Set><Set><ID>C</ID><Difficulty>abc</Difficulty><Section>s01</Section><SectionAfterTurn> 1 </SectionAfterTurn>" +
             SetListItem("y", "0", "0", "0") + "</Set>",
         {"S1/0 B d1: P/x:0@0,0,0", "S1/0 C d0: P/y:0@0,0,0"},
         {}},
        {"SectionAfterTurn missing, 0 or 10 keeps sets out of the section tables; tutorial sets weigh difficulty 1",
         "<Set><ID>D</ID><Section>s02</Section><TutorialSection>3</TutorialSection><Difficulty>5</Difficulty>" +
             SetListItem("x", "0", "0", "0") + "</Set><Set><ID>E</ID><Section>s02</Section><SectionAfterTurn>0</SectionAfterTurn>" +
             "<TutorialSection>4</TutorialSection>" + SetListItem("x", "0", "0", "0") +
             "</Set><Set><ID>F</ID><Section>s02</Section><SectionAfterTurn>10</SectionAfterTurn><TransitionSection>1</TransitionSection>" +
             SetListItem("x", "0", "0", "0") + "</Set>",
         {"U3 D d1: P/x:0@0,0,0", "U4 E d1: P/x:0@0,0,0", "X1 F d1: P/x:0@0,0,0"},
         {}},
        {"a TransitionSection that is no number is slot 0; a Section ending in letters is section 0",
         "<Set><ID>G</ID><Section>base</Section><SectionAfterTurn>3</SectionAfterTurn><TransitionSection>x</TransitionSection>" +
             SetListItem("x", "0", "0", "0") + "</Set>",
         {"S0/2 G d1: P/x:0@0,0,0", "X0 G d1: P/x:0@0,0,0"},
         {}},
        {"decimals take groups, signs, exponents and blanks; a missing or bad Type is a gem",
         "<Set><ID>H</ID><Section>s19</Section><SectionAfterTurn>7</SectionAfterTurn>" +
             SetListItem("x", " -2.5 ", "1e1", "1,000.5", "7") + SetListItem("y", "abc", "0", "0") +
             SetListItem("z", "0", "0", "0", "two") + "</Set>",
         {"S19/6 H d1: P/x:7@-2.5,10,1000.5 P/y:0@0,0,0 P/z:0@0,0,0"},
         {}},
        {"one ID twice in one slot is one set; nested sets are sets of their own; unknown elements are ignored",
         "<Set><ID>I</ID><Section>s05</Section><SectionAfterTurn>1</SectionAfterTurn><!-- c -->" + SetListItem("a", "0", "0", "1") +
             "<Other>" + SetListItem("lost", "0", "0", "0") + "</Other>"
             "<Group><PosX>0</PosX><PosY>0</PosY><PosZ>0</PosZ><Set><ID>J</ID><Section>s05</Section>"
             "<SectionAfterTurn>1</SectionAfterTurn>" +
             SetListItem("j", "0", "0", "0") + "</Set></Group></Set><Set><ID>I</ID><Section>s05</Section>" +
             "<SectionAfterTurn>1</SectionAfterTurn><Difficulty>3</Difficulty>" + SetListItem("b", "0", "0", "2") + "</Set>",
         {"S5/0 I d3: P/a:0@0,0,1 P/b:0@0,0,2", "S5/0 J d1: P/j:0@0,0,0"},
         {}},
        {"sets without ID, Section or items leave nothing",
         "<Set><Section>s01</Section><SectionAfterTurn>1</SectionAfterTurn>" + SetListItem("x", "0", "0", "0") +
             "</Set><Set><ID>K</ID><SectionAfterTurn>1</SectionAfterTurn>" + SetListItem("x", "0", "0", "0") +
             "</Set><Set><ID>L</ID><Section>s01</Section><SectionAfterTurn>1</SectionAfterTurn></Set>",
         {},
         {}},
        {"slots beyond the tables are refused with a warning; the other tables still take the set",
         "<Set><ID>M</ID><Section>s04</Section><SectionAfterTurn>8</SectionAfterTurn><TutorialSection>2</TutorialSection>" +
             SetListItem("x", "0", "0", "0") + "</Set><Set><ID>N</ID><Section>s04</Section><SectionAfterTurn>9</SectionAfterTurn>" +
             "<TutorialSection>40</TutorialSection><TransitionSection>5</TransitionSection>" + SetListItem("x", "0", "0", "0") +
             "</Set><Set><ID>O</ID><Section>s04</Section><SectionAfterTurn>1</SectionAfterTurn><TutorialSection>-2</TutorialSection>" +
             "<TransitionSection>4</TransitionSection>" + SetListItem("x", "0", "0", "0") + "</Set>",
         {"S4/0 O d1: P/x:0@0,0,0", "U2 M d1: P/x:0@0,0,0", "X4 O d1: P/x:0@0,0,0"},
         {"Set M: SectionAfterTurn 8 is outside 1 to 7; the item is left out of that table",
          "Set N: SectionAfterTurn 9 is outside 1 to 7; the item is left out of that table",
          "Set N: TutorialSection 40 is outside 0 to 39; the item is left out of that table",
          "Set N: TransitionSection 5 is outside 0 to 4; the item is left out of that table",
          "Set O: TutorialSection -2 is outside 0 to 39; the item is left out of that table"}},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, because the warnings and the count of finished reads would
        // otherwise add up over the cases.
        RecordingScripts::LogCapture::Clear();
        WriteSetList("<?xml version=\"1.0\"?>\n<Sets>\n" + c.sets + "\n</Sets>\n");
        Manager()->ReadXml();
        // An assertion and not an expectation, because the next line reads through the pointer.
        ASSERT_TRUE(Manager()->m_SectionSets) << c.what;
        EXPECT_EQ(SetListTables(Manager()->m_SectionSets.Get()), c.tables) << c.what;
        EXPECT_EQ(Logged(kLogTypeWarning), c.warnings) << c.what;
        EXPECT_TRUE(Logged(kLogTypeError).empty()) << c.what;
        // One message for the whole file, however many sets it holds and even when none of them
        // leaves an entry.
        EXPECT_EQ(DoneReadings(), 1) << c.what;
    }
}

// Compares both the identity of the tables object and its contents over two reads, since other
// holders of the pointer should see the refilled tables.
TEST_F(SetListTest, ReadingAgainGivesTheSameTablesAndAwakeReadsOnlyWhenAsked)
{
    WriteSetList("<Sets><Set><ID>A</ID><Section>s03</Section><SectionAfterTurn>1</SectionAfterTurn><TransitionSection>0"
                 "</TransitionSection>" +
                 SetListItem("x", "1", "2", "3") + "</Set></Sets>");
    cSectionSetManager* manager = Manager();
    manager->Awake();
    EXPECT_FALSE(manager->m_SectionSets) << "m_LoadXMLOnStart is off by default";
    manager->m_LoadXMLOnStart = true;
    manager->Awake();
    ASSERT_TRUE(manager->m_SectionSets);
    // The raw pointer is kept for the identity check after the second read.
    cSectionSets* first = manager->m_SectionSets.Get();
    // The contents are copied as text because BuildAsset refills the same object, so a comparison
    // through the pointer would compare it with itself.
    const std::vector<std::string> once = SetListTables(first);
    cSectionSets* built = nullptr;
    manager->BuildAsset(&built);
    EXPECT_EQ(built, first) << "the asset is reset and refilled, not replaced";
    EXPECT_EQ(SetListTables(built), once);
    EXPECT_EQ(once, (std::vector<std::string>{"S3/0 A d1: P/x:0@1,2,3", "X0 A d1: P/x:0@1,2,3"}));
    // The first Awake read nothing, so the two messages belong to the second Awake and to
    // BuildAsset.
    EXPECT_EQ(DoneReadings(), 2);
}

// Two kinds of stop: a missing file is logged and the call returns, while bad contents raise a
// managed exception. In both, the tables object exists afterwards and holds what was entered
// before the stop.
TEST_F(SetListTest, ReadingStopsOnAMissingFileAnIncompleteItemOrAMalformedText)
{
    cSectionSetManager* manager = Manager();
    // No file has been written yet. The folder itself exists from the setup, so only the file is
    // missing.
    manager->ReadXml();
    EXPECT_EQ(Logged(kLogTypeError), (std::vector<std::string>{"XML File can not be found in location /XMLs/setlist.xml"}));
    ASSERT_TRUE(manager->m_SectionSets) << "the tables exist, empty";
    EXPECT_TRUE(SetListTables(manager->m_SectionSets.Get()).empty());

    struct Case
    {
        const char* what;
        std::string text;
        const char* exception;
        // The tables after the exception, which show how far the read came.
        std::vector<std::string> kept;
    };
    // A valid set placed ahead of the fault. Its line in the tables proves that the sets before
    // the fault were entered and are not rolled back.
    const std::string before = "<Set><ID>A</ID><Section>s01</Section><SectionAfterTurn>1</SectionAfterTurn>" +
                               SetListItem("x", "0", "0", "0") + "</Set>";
    // The first case repeats the valid set after the bad one. The same ID in the same slot would
    // add a second item to set A, so the single x shows that nothing after the fault was read. The
    // malformed text keeps not even the leading valid set, so its fault stops the read before any
    // set is entered.
    const Case cases[] = {
        {"an item without Path", "<Sets>" + before +
             "<Set><ID>B</ID><Section>s01</Section><SectionAfterTurn>1</SectionAfterTurn><Item><Name>n</Name><PosX>0</PosX>"
             "<PosY>0</PosY><PosZ>0</PosZ></Item></Set>" + before + "</Sets>",
         "FormatException", {"S1/0 A d1: P/x:0@0,0,0"}},
        {"an item without PosZ", "<Sets>" + before +
             "<Set><ID>B</ID><Section>s01</Section><SectionAfterTurn>1</SectionAfterTurn><Item><Name>n</Name><Path>p</Path>"
             "<PosX>0</PosX><PosY>0</PosY></Item></Set></Sets>",
         "FormatException", {"S1/0 A d1: P/x:0@0,0,0"}},
        {"a group without PosX", "<Sets>" + before +
             "<Set><ID>B</ID><Section>s01</Section><SectionAfterTurn>1</SectionAfterTurn><Group><PosY>0</PosY><PosZ>0</PosZ>" +
             SetListItem("y", "0", "0", "0") + "</Group></Set></Sets>",
         "FormatException", {"S1/0 A d1: P/x:0@0,0,0"}},
        {"a Section of one character", "<Sets>" + before + "<Set><ID>B</ID><Section>7</Section>" +
             SetListItem("y", "0", "0", "0") + "</Set></Sets>",
         "ArgumentOutOfRangeException", {"S1/0 A d1: P/x:0@0,0,0"}},
        {"a malformed text", "<Sets>" + before + "<Set></Sets>", "XmlException", {}},
    };
    for (const Case& c : cases)
    {
        RecordingScripts::LogCapture::Clear();
        WriteSetList(c.text);
        try
        {
            manager->ReadXml();
            // Records the failure and goes on, so one case that is read by mistake does not hide
            // the others.
            ADD_FAILURE() << c.what << " was read";
        }
        catch (const Managed::ManagedException& raised)
        {
            // Only the class name is compared; the message and the namespace are left open.
            EXPECT_EQ(std::string(raised.Get()->m_Class->m_Name), c.exception) << c.what;
        }
        // The tables were filled again from empty for this case, so a single line for A also shows
        // that the item of the previous case is gone.
        EXPECT_EQ(SetListTables(manager->m_SectionSets.Get()), c.kept) << c.what;
        EXPECT_EQ(DoneReadings(), 0) << c.what;
    }

    // Without a "Sets" root or without sets: nothing, silently.
    for (const char* text : {"<Other><Set/></Other>", "<Sets><Other/></Sets>"})
    {
        RecordingScripts::LogCapture::Clear();
        WriteSetList(text);
        manager->ReadXml();
        EXPECT_TRUE(SetListTables(manager->m_SectionSets.Get()).empty()) << text;
        // Entries covers messages of every type, so the usual message at the end of a read is
        // absent here too.
        EXPECT_TRUE(RecordingScripts::LogCapture::Entries().empty()) << text;
    }
}

// The check visits the section tables and logs a line per set, as a plain message for sets with
// items and as an error for empty ones.
TEST_F(SetListTest, ConfirmAllSetsHaveItemsCountsEachSectionSet)
{
    cSectionSets* sets = NewTables();
    // Both calls name the same set in the same slot, which makes one set with two items and so a
    // single message.
    Enter(sets, "A", 1, 2, 1);
    Enter(sets, "A", 1, 2, 1);
    Enter(sets, "B", 1, 19, 7);
    Enter(sets, "T", 1, 3, -1, 5); // tutorial only: not counted
    // Resetting empties the set but leaves it in its slot. A file cannot produce this state, since
    // a set without items is never entered. Section 19 with turn 7 is the last slot, so the check
    // also has to reach the end of the tables.
    SetListAt((*(*sets->m_SectionNumbers)[19]->m_SectionAfterTurn)[6]->m_SectionSets, 0)->ResetToDefault();
    RecordingScripts::LogCapture::Clear();
    sets->ConfirmAllSetsHaveItems();
    EXPECT_EQ(Logged(kLogTypeLog), (std::vector<std::string>{"2 items in set A"}));
    EXPECT_EQ(Logged(kLogTypeError), (std::vector<std::string>{"Zero items in set B"}));
}

// The draw sums the weights of the sets whose difficulty fits the level, takes one random number
// modulo that sum, and walks the sets in order until the remainder falls within one.
TEST_F(SetListTest, DrawsFollowTheWeightsAtTheLevelsSetDifficulty)
{
    cSectionSets* sets = NewTables();
    Enter(sets, "A", 1);
    Enter(sets, "B", 3);
    Enter(sets, "C", 1);
    const uint32_t seed = 1234;
    SeedGlobalRandom(seed);
    // A second generator with the same seed foretells the global one. It must take exactly one
    // number per draw, or the two run apart and all later predictions fail.
    RandomState predictor;
    predictor.SetSeed(seed);
    // Level 2 draws difficulty 1, so A and C compete with weight 1 each and B, at 3, is passed
    // over. The total is 2: remainder 0 is A and remainder 1 is C.
    SetLevel(2);
    bool seen[2] = {false, false};
    for (int draw = 0; draw < 24; ++draw)
    {
        // A starting value that is no set name, so an output left unwritten would fail the
        // comparison.
        Managed::StringObject* chosen = Str("before");
        cSetItemList* items = sets->GetRandomSetForSection(1, 0, &chosen);
        const uint32_t r = predictor.Get() % 2;
        // Noted so that the run cannot pass with one of the two sets never drawn.
        seen[r] = true;
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(Utf8(chosen), r == 0 ? "A" : "C") << draw;
        EXPECT_EQ(items->m_Size, 1);
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both draws came up";

    // Stored weights: [5, 7, 2] at level 5 (index 4) weigh 2, the last entry, against a weight of 1.
    cSectionSets* weighted = NewTables();
    Enter(weighted, "W", 5);
    Enter(weighted, "V", 5);
    // W was entered first, so it is entry 0 of the slot and comes first in the walk.
    cSectionSet* w = SetListAt((*(*weighted->m_SectionNumbers)[1]->m_SectionAfterTurn)[0]->m_SectionSets, 0);
    for (int32_t value : {5, 7, 2})
        Managed::ListAdd(w->m_TotalWeightingForDifficultyLevel, &value);
    SetLevel(5);
    // The generators are not seeded again, since they are still in step after the first 24 draws.
    // The weights 2 and 1 make a total of 3, so remainders 0 and 1 give W and 2 gives V.
    for (int draw = 0; draw < 24; ++draw)
    {
        Managed::StringObject* chosen = nullptr;
        weighted->GetRandomSetForSection(1, 0, &chosen);
        EXPECT_EQ(Utf8(chosen), predictor.Get() % 3 < 2 ? "W" : "V") << draw;
    }
    struct Weight { int32_t index; int32_t weight; };
    // A negative index answers 1, as a set without stored weights does, and an index past the end
    // answers the last entry, so 4 gives the 2 stored at index 2.
    for (const Weight& c : std::vector<Weight>{{-1, 1}, {0, 5}, {1, 7}, {2, 2}, {4, 2}})
        EXPECT_EQ(w->GetTotalWeighting(c.index), c.weight) << c.index;
    EXPECT_EQ(SetListAt((*(*weighted->m_SectionNumbers)[1]->m_SectionAfterTurn)[0]->m_SectionSets, 1)->GetTotalWeighting(3), 1);

    // A weight of 0 is never drawn.
    (*static_cast<int32_t*>(Managed::ListElementAddress(w->m_TotalWeightingForDifficultyLevel, 2))) = 0;
    // Only V's weight of 1 is left in the total, so the remainder is always 0. W comes first in
    // the walk, so a comparison that accepted a remainder equal to the running sum would pick it
    // here.
    for (int draw = 0; draw < 8; ++draw)
    {
        Managed::StringObject* chosen = nullptr;
        weighted->GetRandomSetForSection(1, 0, &chosen);
        predictor.Get();
        EXPECT_EQ(Utf8(chosen), "V");
    }
}

// A refused draw must leave three things alone: it answers null, keeps the caller's name and takes
// no random number.
TEST_F(SetListTest, DrawsWithNothingToDrawAnswerNone)
{
    cSectionSets* sets = NewTables();
    // No level draws difficulty 4, since levels 3 and 4 both map to 3. Level 4 therefore finds
    // nothing in a slot that holds two sets.
    Enter(sets, "Four", 4, 19, 7);
    Enter(sets, "One", 1, 19, 7);
    struct Case { const char* what; int32_t level, section, slot; bool found; };
    const Case cases[] = {
        {"level 4 draws difficulty 3: none", 4, 19, 6, false}, {"level 1 draws the difficulty-1 set", 1, 19, 6, true},
        {"slot 7", 1, 19, 7, false},                             {"section 20", 1, 20, 6, false},
        {"a negative slot", 1, 19, -1, false},                   {"a negative section", 1, -1, 6, false},
        {"an empty slot", 1, 19, 0, false},                      {"an empty section number", 1, 5, 0, false},
        {"level 0 draws difficulty 0", 0, 19, 6, false},
    };
    SeedGlobalRandom(99);
    RandomState predictor;
    predictor.SetSeed(99);
    for (const Case& c : cases)
    {
        SetLevel(c.level);
        // The starting name must survive a draw that finds nothing.
        Managed::StringObject* chosen = Str("kept");
        cSetItemList* items = sets->GetRandomSetForSection(c.section, c.slot, &chosen);
        EXPECT_EQ(items != nullptr, c.found) << c.what;
        EXPECT_EQ(Utf8(chosen), c.found ? "One" : "kept") << c.what;
        // The predictor moves on only for a found set. A slot with a single candidate still costs
        // one number.
        if (c.found)
            predictor.Get();
    }
    // Compares the next number of both generators. Had any refused draw taken one, the global
    // generator would be ahead.
    EXPECT_EQ(GetGlobalRandomState().Get(), predictor.Get()) << "a draw over nothing takes no number";

    struct Level { int32_t level, difficulty; };
    // Levels from 1 up go down to the nearest of 1, 3 and 5, so 2 gives 1, 4 gives 3 and 9 stays
    // at 5. Levels below 1 pass through unchanged.
    for (const Level& c : std::vector<Level>{{-2, -2}, {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {9, 5}})
        EXPECT_EQ(cSectionSets::SetDifficultyForLevel(c.level), c.difficulty) << c.level;
}

// The choice is made among the slots before the first one that was never filled, and sets without
// items within that run are not drawn. No level is set here, so neither the game manager nor the
// set's difficulty takes part.
TEST_F(SetListTest, TransitionPiecesComeFromTheFilledSlotsBeforeTheFirstEmptyOne)
{
    cSectionSets* sets = NewTables();
    EXPECT_EQ(sets->GetTransitionSection(), nullptr) << "all five empty";
    // Turn and tutorial are -1, so the set goes to the transition table only; the section is still
    // passed because it is part of the call.
    Enter(sets, "X0", 3, 1, -1, -1, 0);
    Enter(sets, "X2", 1, 1, -1, -1, 2);
    SeedGlobalRandom(7);
    // Slots 0 and 2 are filled, but the run ends at 1. Slot 2 is therefore out of reach and slot 0
    // is the answer for any random number.
    for (int draw = 0; draw < 12; ++draw)
        EXPECT_EQ(sets->GetTransitionSection(), (*sets->m_TransitionSection)[0]->m_Items) << "slot 1 is empty";

    // Filling slot 1 joins the run up to slot 2. The set is then emptied but stays in place, so it
    // no longer ends the run and is only passed over.
    Enter(sets, "X1", 1, 1, -1, -1, 1);
    (*sets->m_TransitionSection)[1]->ResetToDefault();
    RandomState predictor;
    predictor.SetSeed(21);
    SeedGlobalRandom(21);
    for (int draw = 0; draw < 12; ++draw)
    {
        // The candidates are slots 0 and 2, so the total is 2 and remainder 1 means slot 2, not
        // slot 1.
        const int pick = predictor.Get() % 2 == 0 ? 0 : 2;
        EXPECT_EQ(sets->GetTransitionSection(), (*sets->m_TransitionSection)[pick]->m_Items) << "slot 1 has no items";
    }

    // One below the range, one past its end at 39, and a slot within it that has no set yet: all
    // three answer null.
    EXPECT_EQ(sets->GetTutorialSection(-1), nullptr);
    EXPECT_EQ(sets->GetTutorialSection(40), nullptr);
    EXPECT_EQ(sets->GetTutorialSection(3), nullptr);
    Enter(sets, "Tut", 5, 1, -1, 3);
    EXPECT_EQ(sets->GetTutorialSection(3), (*sets->m_SectionOfTutorial)[3]->m_Items);
    // The set was entered with difficulty 5; the tutorial table stores 1 whatever was asked for.
    EXPECT_EQ((*sets->m_SectionOfTutorial)[3]->m_SetDifficulty, 1);

    cSectionSetManager* manager = Manager();
    EXPECT_EQ(manager->GetTransitionSection(), nullptr) << "no tables yet";
    manager->m_SectionSets = sets;
    // Both sides give the same list object, so the manager passes the request on and makes no
    // copy.
    EXPECT_EQ(manager->GetSectionOfTutorial(3), sets->GetTutorialSection(3));
}

// The search takes the first set whose name contains the text, and it covers the section tables
// alone.
TEST_F(SetListTest, SetsAreFoundByAPartOfTheirNameInTheTablesOnly)
{
    cSectionSets* sets = NewTables();
    Enter(sets, "jungle_easy_03", 1, 4, 2);
    Enter(sets, "snow_hard_01", 5, 7, 1);
    Enter(sets, "tutorial_only", 1, 2, -1, 1);
    EXPECT_EQ(sets->GetSetWithID(Str("hard")), SetListAt((*(*sets->m_SectionNumbers)[7]->m_SectionAfterTurn)[0]->m_SectionSets, 0)->m_Items);
    // Each of the names contains an underscore, so only the search order decides: section 4 comes
    // before section 7.
    EXPECT_EQ(sets->GetSetWithID(Str("_")), SetListAt((*(*sets->m_SectionNumbers)[4]->m_SectionAfterTurn)[1]->m_SectionSets, 0)->m_Items)
        << "section numbers are searched in order";
    // This set is in the tutorial table and nowhere else, so a name that does exist is still not
    // found.
    EXPECT_EQ(sets->GetSetWithID(Str("tutorial")), nullptr);
    EXPECT_EQ(sets->GetSetWithID(Str("missing")), nullptr);
    cSectionSetManager* manager = Manager();
    manager->m_SectionSets = sets;
    // The tables attached here do hold a match, as shown above, so the null is the manager's own
    // answer.
    EXPECT_EQ(manager->GetSetWithID(Str("hard")), nullptr) << "the manager picks no set by name";
}

// Covers the two lookups that work from arrays set in the scene, each first without its array and
// then at and beyond its ends.
TEST_F(SetListTest, TheScenesWeightingTablesAnswerWithTheirFallbacks)
{
    cSectionSetManager* manager = Manager();
    EXPECT_FLOAT_EQ(manager->GetDifficultyMultiplierForLevel(3), 1.0f) << "no table";
    manager->m_DifficultyMultipliers = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 3));
    const float multipliers[] = {1.0f, 1.2f, 1.5f};
    for (int i = 0; i < 3; ++i)
        (*manager->m_DifficultyMultipliers)[i] = multipliers[i];
    (*manager->m_DifficultyMultipliers)[0] = 3.0f; // entry 0 is never answered
    struct Level { int32_t level; float multiplier; };
    // The level is the index itself, so 1 gives 1.2. Levels past the end take the last entry, 1.5,
    // and levels of 0 or less give 1 even though entry 0 now holds 3.
    for (const Level& c : std::vector<Level>{{-1, 1.0f}, {0, 1.0f}, {1, 1.2f}, {2, 1.5f}, {3, 1.5f}, {9, 1.5f}})
        EXPECT_FLOAT_EQ(manager->GetDifficultyMultiplierForLevel(c.level), c.multiplier) << c.level;

    EXPECT_EQ(manager->GetNumDifficultyWeightings(), 1) << "no weightings";
    EXPECT_EQ(manager->GetWeightingForCollectionSetType(COLLECTION_BARRELS, 0), 0);
    // An empty list of weights still makes an array, of length zero, so that case differs from a
    // type that is not listed.
    auto weighting = [](eCollectionType type, std::vector<int32_t> weights) {
        auto* entry = static_cast<cCollectionSetTypeWeighting*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<cCollectionSetTypeWeighting>()));
        entry->m_CollectionType = type;
        entry->m_Weighting = static_cast<Managed::Array<int32_t>*>(
            Managed::ArrayNew(Managed::Corlib().m_Int32, static_cast<int>(weights.size())));
        for (size_t i = 0; i < weights.size(); ++i)
            (*entry->m_Weighting)[static_cast<int>(i)] = weights[i];
        return entry;
    };
    // Barrels are listed twice to show that the first entry answers: the 9 of the second never
    // comes up.
    manager->m_CollectionSetTypeWeightings =
        ArrayOf(std::vector<cCollectionSetTypeWeighting*>{weighting(COLLECTION_BARRELS, {4, 6}),
                                                          weighting(COLLECTION_3_GEMS, {}),
                                                          weighting(COLLECTION_BARRELS, {9})},
                Managed::ClassOf<cCollectionSetTypeWeighting>());
    struct Case { eCollectionType type; int32_t difficulty, weight; };
    // The difficulty is held within the weights of the entry, so -3 gives the first, 4, and 5
    // gives the last, 6. A listed type without weights counts 1, and a type that is not listed
    // counts 0.
    const Case cases[] = {
        {COLLECTION_BARRELS, -3, 4}, {COLLECTION_BARRELS, 1, 6}, {COLLECTION_BARRELS, 5, 6},
        {COLLECTION_3_GEMS, 2, 1},   {COLLECTION_EMPTY_JUMPS, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager->GetWeightingForCollectionSetType(c.type, c.difficulty), c.weight) << c.type << " " << c.difficulty;
    EXPECT_EQ(manager->GetNumDifficultyWeightings(), 2);
}

// Pins the values that objects have straight after construction, which scenes and files rely on
// wherever they leave a field out.
TEST_F(SetListTest, TheManagerAndTheHelperStartWithTheirDefaults)
{
    cSectionSetManager* manager = Manager();
    EXPECT_EQ(Utf8(manager->m_XmlFileLocation), "/XMLs/setlist.xml");
    EXPECT_TRUE(manager->m_blockHigherLevelSets);
    EXPECT_TRUE(manager->m_bBaseWeightingsOnSetDifficulty);
    EXPECT_FALSE(manager->get_WriteLog());
    EXPECT_FALSE(manager->m_LoadXMLOnStart);
    EXPECT_EQ(manager->m_SetObjectTypes->m_Count, 11);
    // The dictionary stores its values boxed, so the enum has to be unboxed and read as a 32-bit
    // integer.
    Managed::ObjectHeader* boxed = nullptr;
    ASSERT_TRUE(Managed::DictionaryTryGetValue(manager->m_SetObjectTypes, "Obstacle_lane_block_jungle", &boxed));
    EXPECT_EQ(*static_cast<int32_t*>(Managed::Unbox(boxed)), OBJECT_LANE_BLOCKER);

    cSectionSetHelper* helper = Add<cSectionSetHelper>(Made("Set prefab"));
    EXPECT_EQ(helper->m_SetDifficulty, 1);
    // The -1 in this field and the two below means that the set belongs to none of those tables
    // until a value is given.
    EXPECT_EQ(helper->m_SetSectionAfterTurn, -1);
    EXPECT_EQ(helper->m_TutorialSection, -1);
    EXPECT_EQ(helper->m_TransitionSection, -1);
    EXPECT_EQ(Utf8(helper->ConvertCollectionTypesToString()), "");
    for (eCollectionType type : {COLLECTION_3_GEMS, COLLECTION_OBSTACLE_FALLING})
        Managed::ListAdd(helper->m_CollectionTypes, &type);
    // The types are written as their enum numbers, joined by commas without blanks, in the order
    // they were added.
    EXPECT_EQ(Utf8(helper->ConvertCollectionTypesToString()), "0,3");
    helper->AddToList(Str("jungle_04"), 4);
    ASSERT_EQ(helper->m_SetsInSections->m_Size, 1);
    EXPECT_EQ(Utf8(SetListAt(helper->m_SetsInSections, 0)->m_SectionName), "jungle_04");

    auto* item = static_cast<cSetItem*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSetItem>()));
    item->BuildSetItem(Str("gadget"), Str("Pickups/Gadgets"), OBJECT_GADGET, 1.0f, 2.0f, 3.0f);
    // The path and the name are joined with one slash, the form in which SetListDescribe prints
    // them.
    EXPECT_EQ(Utf8(item->GetPrefabPathAndName()), "Pickups/Gadgets/gadget");
    Managed::StringObject* name = nullptr;
    Managed::StringObject* path = nullptr;
    OrvexEngine::Vector3 position{};
    item->GetPrefabDetails(&name, &path, &position);
    EXPECT_EQ(Utf8(name), "gadget");
    EXPECT_EQ(position.z, 3.0f);
}
} // namespace UITest
