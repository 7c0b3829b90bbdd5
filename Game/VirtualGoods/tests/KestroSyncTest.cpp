// The cloud-sync stand-in over the started store with the native tests' catalogue: its settings
// file (defaults, values, a file that does not parse, a bad frame count), the syncs started and
// ended by the frame count, a differing cloud document settled by the resolver (the remote one's
// balances restored through the native entry point, the cache refreshed), and the bad cloud
// documents that fail the state sync and leave the device's state as it was.

#include "Game/VirtualGoods/tests/StoreEventsTestSupport.h"

#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Game/VirtualGoods/KestroSync.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/ObjectModel/BehaviourManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace KestroKit
{
using Highway::KestroHighway;
using Highway::KestroServicesSettings;
using Highway::KestroSync;
using Highway::StateDocument;
using Highway::ZazarovIvuvov;

namespace
{
// Puts a space before each entry, so the result can be appended straight to an event's name: a
// list with "balances" gives "state finished balances", an empty or null list leaves "state
// finished".
std::string SyncTexts(Managed::List<Managed::StringObject*>* list)
{
    std::string joined;
    for (int32_t i = 0; list != nullptr && i < list->m_Size; ++i)
        joined += " " + Internal::ToUTF8(*static_cast<Managed::StringObject**>(Managed::ListElementAddress(list, i)));
    return joined;
}

// The three Seen functions keep what the resolver was given. They hold printed text and not the
// documents, so a test can compare it after the sync without keeping managed objects alive.
std::string& SeenRemote()
{
    static std::string s_Text;
    return s_Text;
}
std::string& SeenCurrent()
{
    static std::string s_Text;
    return s_Text;
}
std::string& SeenDiff()
{
    static std::string s_Text;
    return s_Text;
}

// The listeners and resolvers of these tests. All are static methods, so they need no instance and
// report through the shared Heard list, where the order of the entries shows the order of the
// calls.
struct SyncRecorder : Managed::ObjectHeader
{
    static void MetaStarted() { Heard().push_back("meta started"); }
    // Only the code is recorded, as a number; the message is left out so that tests do not depend
    // on its wording.
    static void MetaFailed(Highway::MetaDataSyncErrorCode code, Managed::StringObject*)
    {
        Heard().push_back("meta failed " + std::to_string(code));
    }
    static void MetaFinished(Managed::List<Managed::StringObject*>* changed)
    {
        Heard().push_back("meta finished" + SyncTexts(changed));
    }
    static void StateStarted() { Heard().push_back("state started"); }
    static void StateFailed(Highway::StateSyncErrorCode code, Managed::StringObject*)
    {
        Heard().push_back("state failed " + std::to_string(code));
    }
    static void StateFinished(Managed::List<Managed::StringObject*>* changed, Managed::List<Managed::StringObject*>*)
    {
        Heard().push_back("state finished" + SyncTexts(changed));
    }
    // Notes its call, keeps the three documents as text and answers the same object it received as
    // the device's, which counts as choosing the device.
    static StateDocument* KeepCurrent(StateDocument* remote, StateDocument* current, StateDocument* diff)
    {
        Heard().push_back("resolver");
        SeenRemote() = remote->m_Json.Print();
        SeenCurrent() = current->m_Json.Print();
        SeenDiff() = diff->m_Json.Print();
        return current;
    }
    // Answers a document that is neither of the two offered, for the case where the choice cannot
    // be matched to a side.
    static StateDocument* NewDocument(StateDocument*, StateDocument*, StateDocument*)
    {
        return StateDocument::New(JSONObject::NewObject());
    }
    // Leaves through the raised exception, so there is no value to return.
    static StateDocument* Raises(StateDocument*, StateDocument*, StateDocument*)
    {
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidOperationException, "no answer"));
    }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        // ListenToSync and RecorderResolver look the methods up by these strings. A listener added
        // to the struct has to be listed here before a test can use it.
        ClassBuilder<SyncRecorder>(kGameAssemblyFileName, "", "SyncRecorder")
            .Method<&SyncRecorder::MetaStarted>("MetaStarted")
            .Method<&SyncRecorder::MetaFailed>("MetaFailed")
            .Method<&SyncRecorder::MetaFinished>("MetaFinished")
            .Method<&SyncRecorder::StateStarted>("StateStarted")
            .Method<&SyncRecorder::StateFailed>("StateFailed")
            .Method<&SyncRecorder::StateFinished>("StateFinished")
            .Method<&SyncRecorder::KeepCurrent>("KeepCurrent")
            .Method<&SyncRecorder::NewDocument>("NewDocument")
            .Method<&SyncRecorder::Raises>("Raises")
            .Done();
    }
};

// Combines with the delegates already on the event and does not replace them. The receiver is null
// because the recorder's methods are static.
void ListenToSync(Managed::DelegateObject*& event, const char* method)
{
    event = Managed::DelegateCombine(
        event, Managed::DelegateNew(nullptr, nullptr, Internal::DeclaredMethod(Managed::ClassOf<SyncRecorder>(), method)));
}

Highway::StateConflictResolver* RecorderResolver(const char* method)
{
    return static_cast<Highway::StateConflictResolver*>(
        Managed::DelegateNew(Managed::ClassOf<Highway::StateConflictResolver>(), nullptr,
                             Internal::DeclaredMethod(Managed::ClassOf<SyncRecorder>(), method)));
}
} // namespace

// Gives each test a started store, a bundle folder of its own on disk, and a recorder on all six
// sync events. Tests write settings and cloud files into that folder and then either run the syncs
// by frames or end a state sync directly.
class KestroSyncTest : public StoreEventsTest
{
protected:
    void SetUp() override
    {
        StoreEventsTest::SetUp();
        // Clears what an earlier test left in the static sync state, and comes before the
        // listeners are attached below.
        ResetSync();
        Managed::ClassOf<SyncRecorder>();
        // The process id keeps test processes that run side by side out of each other's folder.
        // Removing the folder first drops files left by an earlier run that had the same id.
        m_Bundle = std::filesystem::temp_directory_path() / ("kestro_sync_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_Bundle);
        std::filesystem::create_directories(m_Bundle);
        // From here on the main bundle is this folder, so the settings and cloud files written by
        // the tests are found there. TearDown puts the bundle back before it deletes the folder.
        Foundation::Bundle::Main().SetPath(m_Bundle.string());
        StartStore();
        ListenToSync(ZazarovIvuvov::OnMetaDataSyncStarted, "MetaStarted");
        ListenToSync(ZazarovIvuvov::OnMetaDataSyncFailed, "MetaFailed");
        ListenToSync(ZazarovIvuvov::OnMetaDataSyncFinished, "MetaFinished");
        ListenToSync(ZazarovIvuvov::OnStateSyncStarted, "StateStarted");
        ListenToSync(ZazarovIvuvov::OnStateSyncFailed, "StateFailed");
        ListenToSync(ZazarovIvuvov::OnStateSyncFinished, "StateFinished");
        // Starting the store raises events and logs lines of its own. They are dropped last, so
        // each test sees only what it causes itself.
        Heard().clear();
        Lines().clear();
    }

    void TearDown() override
    {
        ResetSync();
        Foundation::Bundle::Main().Reset();
        std::filesystem::remove_all(m_Bundle);
        StoreEventsTest::TearDown();
    }

    // The progress and the profile are reset along with the sync, because the state document
    // contains the level progress and the profile takes its login from the sync's settings.
    static void ResetSync()
    {
        ZazarovIvuvov::ResetForTesting();
        KestroSync::ResetForTesting();
        Profile::KestroProfile::ResetForTesting();
        LevelUp::KestroLevelUp::ResetForTesting();
    }

    void WriteBundleFile(const char* name, const std::string& text)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on return. A file of the same name is replaced.
        std::ofstream(m_Bundle / name, std::ios::binary) << text;
    }

    // One frame with the behaviour pass.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame();
            GetBehaviourManager().Update();
        }
    }

    // Looks for a part of a line, so the tests need not repeat whole messages. It searches
    // everything since the last clear of Lines.
    bool Logged(const std::string& part) const
    {
        for (const auto& line : Lines())
            if (line.m_Text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // A state sync running with that cloud file, ended now.
    void EndStateSyncWith(const char* cloudName)
    {
        // Takes the place of the settings file and the frame count: the cloud name is set
        // directly, the sync is marked as running as if it had been started, and then it is ended
        // at once. The name stays set until the next call or a reset.
        KestroServicesSettings::Current().cloudState = cloudName;
        KestroSync::s_StateSyncRunning = true;
        KestroSync::FinishStateSync();
    }

    std::filesystem::path m_Bundle;
};

TEST_F(KestroSyncTest, TheSettingsFileGivesItsValuesAndABadOneLeavesTheDefaults)
{
    // The values expected after loading one settings text, together with the complaint expected in
    // the log.
    struct SettingsCase
    {
        const char* name;
        const char* text; // null: no file
        bool syncEnabled;
        int32_t frames;
        const char* cloud;
        bool facebook;
        const char* line; // part of the error line, or null for none
    };
    // A line that is no setting discards the whole file: in "malformed" the SyncEnabled = NO above
    // the bad line has no effect. A bad value costs only its own setting: in "negative frames" the
    // count falls back to 30 while CloudState is still taken.
    const SettingsCase cases[] = {
        {"absent", nullptr, true, 30, "", false, nullptr},
        {"values", "SyncEnabled = NO\nStateSyncFrames = 5\nCloudState = cloud.json\nFacebookLoggedIn = YES\n", false, 5,
         "cloud.json", true, nullptr},
        {"malformed", "SyncEnabled = NO\nthis is no setting\n", true, 30, "", false, "KestroServices.settings not read"},
        {"negative frames", "StateSyncFrames = -3\nCloudState = a.json\n", true, 30, "a.json", false, "StateSyncFrames"},
        {"text frames", "StateSyncFrames = many\n", true, 30, "", false, "StateSyncFrames"},
    };
    for (const SettingsCase& c : cases)
    {
        // Removes the file of the previous case, so "absent" really finds none.
        std::filesystem::remove(m_Bundle / "KestroServices.settings");
        if (c.text != nullptr)
            WriteBundleFile("KestroServices.settings", c.text);
        // Without this, an error line from an earlier case could satisfy the check of a later one.
        Lines().clear();
        const KestroServicesSettings settings = KestroServicesSettings::Load(m_Bundle.string());
        EXPECT_EQ(settings.syncEnabled, c.syncEnabled) << c.name;
        EXPECT_EQ(settings.stateSyncFrames, c.frames) << c.name;
        EXPECT_EQ(settings.cloudState, c.cloud) << c.name;
        EXPECT_EQ(settings.facebookLoggedIn, c.facebook) << c.name;
        // Where no complaint is expected the log has to be empty, so a missing settings file is
        // not reported at all.
        if (c.line != nullptr)
            EXPECT_TRUE(Logged(c.line)) << c.name;
        else
            EXPECT_TRUE(Lines().empty()) << c.name;
    }
}

TEST_F(KestroSyncTest, TheSyncsStartAtOnceAndEndAfterTheFrameCount)
{
    // Has to be written before KestroHighway::Initialize, which takes the settings from the
    // bundle.
    WriteBundleFile("KestroServices.settings", "StateSyncFrames = 3\nFacebookLoggedIn = YES\n");
    KestroHighway::Initialize();
    KestroSync::Initialize(true, true);
    // Both start events are raised inside Initialize, before any frame has passed.
    EXPECT_EQ(Heard(), (Strings{"meta started", "state started"}));
    EXPECT_TRUE(KestroSync::IsSyncing());
    EXPECT_NE(KestroSync::CurrentStateConflictResolver, nullptr);
    // With a count of 3, two frames must end nothing. The next two take it past the count, and
    // both syncs finish, the meta data before the state.
    Step(2);
    EXPECT_EQ(Heard().size(), 2u);
    Step(2);
    EXPECT_EQ(Heard(), (Strings{"meta started", "state started", "meta finished", "state finished"}));
    EXPECT_FALSE(KestroSync::IsSyncing());

    // A second start is refused; the profile takes the settings' login.
    KestroSync::Initialize(true, true);
    EXPECT_TRUE(Logged("KestroSync is already initialized."));
    Profile::KestroProfile::Initialize();
    EXPECT_TRUE(Profile::KestroProfile::IsLoggedIn(Profile::Provider::FACEBOOK));
    EXPECT_FALSE(Profile::KestroProfile::IsLoggedIn(Profile::Provider::GOOGLE));
    // A null provider is answered with false and does not raise.
    EXPECT_FALSE(Profile::KestroProfile::IsLoggedIn(nullptr));
}

TEST_F(KestroSyncTest, SyncSwitchedOffRaisesNothing)
{
    WriteBundleFile("KestroServices.settings", "SyncEnabled = NO\n");
    KestroHighway::Initialize();
    KestroSync::Initialize(true, true);
    // More than the default count of 30 frames, so a sync started by mistake would have had time
    // to end and be heard as well.
    Step(40);
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(KestroSync::IsSyncing());
}

TEST_F(KestroSyncTest, ARemoteDocumentChosenRestoresItsBalances)
{
    StoreInventory::GiveItem("cur", 10);
    // Lets the events of the give arrive before the list is cleared, so they do not mix with those
    // of the sync.
    Frame();
    Heard().clear();
    WriteBundleFile("cloud.json", R"({"balances":{"cur":{"balance":77}},"progression":{"levels":{"mainLevel":{"played":5}}}})");
    // Set by hand, because this test does not go through KestroSync::Initialize.
    KestroSync::CurrentStateConflictResolver = KestroSync::DefaultResolver();
    EndStateSyncWith("cloud.json");
    // The cloud's level progress differs from the device's as well, yet only "balances" is
    // reported as changed.
    EXPECT_EQ(Heard(), (Strings{"state finished balances"}));
    // The cloud's balance replaces the device's: 77, not 10 + 77. The next check reads the cache
    // directly, to show that it was refreshed along with the storage.
    EXPECT_EQ(StoreInventory::GetItemBalance("cur"), 77);
    EXPECT_EQ(StoreInventory::localItemBalances["cur"], 77);
}

TEST_F(KestroSyncTest, TheDeviceDocumentKeptChangesNothingAndTheResolverSeesBoth)
{
    StoreInventory::GiveItem("cur", 10);
    Frame();
    Heard().clear();
    WriteBundleFile("cloud.json", R"({"balances":{"cur":{"balance":77}},"progression":{"levels":{"mainLevel":{"played":5}}}})");
    KestroSync::CurrentStateConflictResolver = RecorderResolver("KeepCurrent");
    EndStateSyncWith("cloud.json");
    // No name follows "state finished", so nothing was changed although the documents differed.
    EXPECT_EQ(Heard(), (Strings{"resolver", "state finished"}));
    EXPECT_EQ(StoreInventory::GetItemBalance("cur"), 10);
    // Can be compared as text because the file is already in the printed form, compact and with
    // its keys in order. The device's document is parsed instead, as only a few of its fields
    // matter here.
    EXPECT_EQ(SeenRemote(), R"({"balances":{"cur":{"balance":77}},"progression":{"levels":{"mainLevel":{"played":5}}}})");
    JSONObject current;
    ASSERT_TRUE(JSONObject::Parse(SeenCurrent(), current));
    EXPECT_EQ(current.GetField("balances").GetField("cur").GetField("balance").AsInt32Exact(), 10);
    EXPECT_EQ(current.GetField("progression").GetField("levels").GetField("mainLevel").GetField("played").AsInt32Exact(), 0);
    JSONObject diff;
    ASSERT_TRUE(JSONObject::Parse(SeenDiff(), diff));
    EXPECT_TRUE(diff.HasField("balances"));
    EXPECT_TRUE(diff.HasField("progression"));

    // A cloud document equal to the device's is no conflict: the resolver is not asked.
    Heard().clear();
    // Printed from the device's present state. KeepCurrent is still installed and would add
    // "resolver" to the list if it were asked.
    WriteBundleFile("same.json", KestroSync::CurrentState().Print());
    EndStateSyncWith("same.json");
    EXPECT_EQ(Heard(), (Strings{"state finished"}));

    // A resolver that answers a document of its own keeps the device's state.
    Heard().clear();
    KestroSync::CurrentStateConflictResolver = RecorderResolver("NewDocument");
    EndStateSyncWith("cloud.json");
    EXPECT_EQ(Heard(), (Strings{"state finished"}));
    EXPECT_EQ(StoreInventory::GetItemBalance("cur"), 10);
    // The odd answer does not count as a failure: the sync finishes with no changes and only the
    // log tells of it.
    EXPECT_TRUE(Logged("chose neither document"));

    // A resolver that raises fails the state sync; the sync still ends.
    Heard().clear();
    KestroSync::CurrentStateConflictResolver = RecorderResolver("Raises");
    EndStateSyncWith("cloud.json");
    // The exception does not reach the caller. It becomes a failed event, and the running flag is
    // cleared as it is after a normal end.
    EXPECT_EQ(Heard(), (Strings{"state failed 1"}));
    EXPECT_EQ(StoreInventory::GetItemBalance("cur"), 10);
    EXPECT_FALSE(KestroSync::IsSyncing());
}

TEST_F(KestroSyncTest, BadCloudDocumentsFailTheStateSyncAndLeaveTheDevice)
{
    StoreInventory::GiveItem("cur", 10);
    Frame();
    KestroSync::CurrentStateConflictResolver = KestroSync::DefaultResolver();
    WriteBundleFile("array.json", "[1,2]");
    WriteBundleFile("broken.json", "{\"balances\":");
    WriteBundleFile("nobalances.json", R"({"progression":{"levels":{"mainLevel":{"played":5}}}})");
    WriteBundleFile("badbalance.json", R"({"balances":{"cur":{"balance":"lots"}}})");
    // A real, well-formed file next to the bundle folder. Its refusal below is therefore due to
    // its place and not to a missing file, and a balance of 1 would betray that it had been read.
    std::ofstream(m_Bundle.parent_path() / "outside.json") << R"({"balances":{"cur":{"balance":1}}})";
    struct BadCase
    {
        const char* file;
        const char* heard;
        const char* line;
    };
    // Code 2 stands for a cloud document that cannot be used at all: not found in the bundle, not
    // a JSON object, or without balances. "badbalance" has the right outline and fails only when
    // its balances are restored, which gives code 1.
    const BadCase cases[] = {
        {"missing.json", "state failed 2", "is not a file of the bundle"},
        {"../outside.json", "state failed 2", "is not a file of the bundle"},
        {"array.json", "state failed 2", "is no JSON object"},
        {"broken.json", "state failed 2", "is no JSON object"},
        {"nobalances.json", "state failed 2", "holds no \"balances\" object"},
        {"badbalance.json", "state failed 1", "balances were refused"},
    };
    for (const BadCase& c : cases)
    {
        Heard().clear();
        Lines().clear();
        EndStateSyncWith(c.file);
        EXPECT_EQ(Heard(), (Strings{c.heard})) << c.file;
        EXPECT_TRUE(Logged(c.line)) << c.file;
        // All cases run on the same store, so the balance has to be 10 after every one of them; a
        // refused document that was applied in part would show here.
        EXPECT_EQ(StoreInventory::GetItemBalance("cur"), 10) << c.file;
        EXPECT_FALSE(KestroSync::IsSyncing()) << c.file;
    }
    // TearDown removes only the bundle folder, and this file lies outside it.
    std::filesystem::remove(m_Bundle.parent_path() / "outside.json");
}
} // namespace KestroKit
