// The remote data manager's rules around the cycle: the version gate and what its alerts' answers
// open, the news message taken once per ID, the timer and the resume starting the next cycle, the
// scene's set configuration mistakes, and a set's cache that cannot be read or written.

#include "Game/Services/tests/RemoteDataTestSupport.h"
#include "Platform/ManagedRuntime/Dictionary.h"

namespace RemoteDataTests
{
namespace
{
// The gate's two alerts share a title, so the tests tell them apart by these texts, which have to
// match the shown messages exactly.
const char* const kForced = "A new version is available. Update now to continue playing.";
const char* const kSuggested = "A new version is available. Update now?";

// Reduces the alerts to their messages in the order shown, so that one comparison covers number,
// order and kind.
std::vector<std::string> ShownMessages()
{
    std::vector<std::string> messages;
    for (const UIKit::AlertRecord& alert : UIKit::AlertView::ShownAlerts())
        messages.push_back(alert.m_Message);
    return messages;
}

// Calls the gate directly three times per case in place of running cycles. kmin is looked at
// before v: with the app at 100, kmin 150 and v 200 both ask for an update, and the forced alert
// wins each time. With kmin 0 only v is left, and its alert comes once unless it is to be shown on
// every resume. Equal versions ask for nothing.
TEST_F(RemoteDataTest, TheVersionGateForcesBelowKMinEveryCycleAndSuggestsBelowVOnce)
{
    const struct
    {
        const char* name;
        // A p4 of 0 means that no version is known. It is below both limits, yet no alert may
        // come.
        int32_t p4, v, kmin;
        bool showWhenResuming;
        std::vector<std::string> shownOverThreeCycles;
    } cases[] = {
        {"no version file: nothing", 0, 200, 150, false, {}},
        {"nothing stored: nothing", 100, 0, 0, false, {}},
        {"up to date: nothing", 100, 100, 100, false, {}},
        {"below kmin: forced every cycle", 100, 200, 150, false, {kForced, kForced, kForced}},
        {"below v: suggested once", 100, 200, 0, false, {kSuggested}},
        {"below v, shown on every resume", 100, 200, 0, true, {kSuggested, kSuggested, kSuggested}},
    };
    QuilApp* app = MakeApp(0);
    cRemoteDataManager* manager = MakeManager(false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The alerts pile up across the cases, so each one starts from an empty record.
        UIKit::AlertView::ResetForTesting();
        app->m_P4Version = c.p4;
        manager->SetConfigParameter_V(c.v);
        manager->SetConfigParameter_KMin(c.kmin);
        manager->SetConfigParameter_VMin(999); // plays no part
        manager->m_ShowVMinMessageWhenResuming = c.showWhenResuming;
        // The manager is shared by all cases. Without this reset the suggestion shown in one case
        // would suppress that of a later one.
        manager->m_HasShownVMinMessage = false;
        for (int cycle = 0; cycle < 3; ++cycle)
            manager->ProcessKMinVMin();
        EXPECT_EQ(ShownMessages(), c.shownOverThreeCycles);
        for (const UIKit::AlertRecord& alert : UIKit::AlertView::ShownAlerts())
        {
            EXPECT_EQ(alert.m_Title, "New Version");
            // The position of OK differs: it is button 0 of the forced alert and button 1 of the
            // suggested one, where button 0 declines.
            EXPECT_EQ(alert.m_Buttons, alert.m_Message == kForced ? (std::vector<std::string>{"OK"})
                                                                  : (std::vector<std::string>{"Not Now", "OK"}));
        }
    }
}

TEST_F(RemoteDataTest, TheGatesAlertsOpenTheStorePageAsTheirButtonsSay)
{
    const struct
    {
        int32_t kmin; // else v is above the P4 version
        int tapped;
        // With kmin 150 the app at 100 gets the forced alert, whose only button opens the page.
        // With kmin 0 it gets the suggestion, where button 0 opens nothing and button 1 opens the
        // page.
        bool opens;
    } cases[] = {{150, 0, true}, {0, 0, false}, {0, 1, true}};
    QuilApp* app = MakeApp(100);
    cRemoteDataManager* manager = MakeManager(false);
    RemoteFrame();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kmin) + " tapped " + std::to_string(c.tapped));
        // A new application for each case starts with no opened URLs. The fixture's pointer is set
        // again because the old object is gone.
        UIKit::DestroySharedApplication();
        m_Application = UIKit::CreateSharedApplication("RemoteDataTestDelegate");
        // The last two cases both need the suggestion, which is otherwise shown only once.
        manager->m_HasShownVMinMessage = false;
        manager->SetConfigParameter_KMin(c.kmin);
        manager->SetConfigParameter_V(200);
        manager->ProcessKMinVMin();
        // The app counts as showing a native message from the alert until it is answered, and the
        // check after the frames wants the mark gone whichever button was tapped.
        EXPECT_TRUE(app->IsShowingNativeMessage());
        ASSERT_TRUE(UIKit::AlertView::TapButtonOfLatestAlert(c.tapped));
        for (int i = 0; i < 3; ++i)
            RemoteFrame();
        EXPECT_FALSE(app->IsShowingNativeMessage());
        const std::vector<std::string>& opened = m_Application->OpenedURLs();
        // The assertion also guards opened[0] below.
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        // Only the end of the address is compared, so the test does not depend on the scheme or
        // host in front of it.
        if (c.opens)
            EXPECT_EQ(opened[0].substr(opened[0].size() - std::string("/app/id000000000").size()), "/app/id000000000");
    }
}

// A message is taken only if its ID is above the stored one, so 3 after 3 and 4 after 5 change
// nothing. Taking it and announcing it are separate: with an empty title or no text the ID is
// stored all the same but the state stays 0, so the same ID is not taken again later.
TEST_F(RemoteDataTest, ANewsMessageIsTakenOncePerIdAndShownOnlyWithTitleAndMessage)
{
    const struct
    {
        const char* name;
        int32_t storedId; // -1: none stored
        const char* xml;
        int32_t state; // the state preference afterwards
        int32_t id;    // the id preference afterwards (-99: none)
        const char* title;
    } cases[] = {
        {"a new message", -1, R"(<MoreGames><GameNotification ID="3" Title="Hi" URL="u" Message="News"/></MoreGames>)", 1, 3, "Hi"},
        {"the same ID with other texts", 3, R"(<MoreGames><GameNotification ID="3" Title="Other" Message="Text"/></MoreGames>)", 0, 3, "<none>"},
        {"a lower ID", 5, R"(<MoreGames><GameNotification ID="4" Title="Old" Message="Text"/></MoreGames>)", 0, 5, "<none>"},
        {"an empty title", -1, R"(<MoreGames><GameNotification ID="2" Title="" Message="Text"/></MoreGames>)", 0, 2, ""},
        {"no message text", -1, R"(<MoreGames><GameNotification ID="2" Title="Hi"/></MoreGames>)", 0, 2, "Hi"},
        {"an ID that is no number reads 0", -1, R"(<MoreGames><GameNotification ID="x" Title="Hi" Message="M"/></MoreGames>)", 1, 0, "Hi"},
        {"no notification", -1, R"(<MoreGames/>)", 0, -99, "<none>"},
        {"no MoreGames", -1, R"(<Other><GameNotification ID="9" Title="Hi" Message="M"/></Other>)", 0, -99, "<none>"},
    };
    cRemoteDataManager* manager = MakeManager(false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The preferences outlive a case, so a title or ID left by the one before would otherwise
        // pass for this one's result.
        for (const char* key : {"crc_qv_message_id_key", "crc_qv_message_title_key", "crc_qv_message_url_key",
                                "crc_qv_message_message_key"})
            OrvexEngine::PlayerPrefs::DeleteKey(Str(key));
        OrvexEngine::PlayerPrefs::SetInt(Str("crc_qv_message_state_key"), 0);
        // With -1 the key stays absent, which is not the same as a stored 0: the message whose ID
        // reads 0 is still taken in that case.
        if (c.storedId >= 0)
            OrvexEngine::PlayerPrefs::SetInt(Str("crc_qv_message_id_key"), c.storedId);
        cRemoteData* set = AddSet("qv_message", cRemoteData::XML, "qvmessage01.dat");
        ASSERT_TRUE(set->SetData(Str(c.xml)));
        // The set is handed over directly, so neither a download nor the lookup by name plays a
        // part.
        manager->ProcessQVMessgeJson(set, Str("qv_message"));
        EXPECT_EQ(PrefInt("crc_qv_message_state_key"), c.state);
        EXPECT_EQ(PrefInt("crc_qv_message_id_key"), c.id);
        EXPECT_EQ(Pref("crc_qv_message_title_key"), c.title);
        EXPECT_EQ(manager->HasGotNewQVMessage(), c.state == 1);
    }

    // Shown: state 2 and the time; the texts come back.
    manager->SetQVMessageShown();
    EXPECT_FALSE(manager->HasGotNewQVMessage());
    // A shown message is no longer new but still counts as present.
    EXPECT_TRUE(manager->HasGotAnyQVMessage());
    EXPECT_GE(manager->GetTimeSinceQVMessageShown(), 0);
    // The upper bound allows for the time the test itself takes between the two calls.
    EXPECT_LT(manager->GetTimeSinceQVMessageShown(), 60);
    Managed::StringObject *title = nullptr, *message = nullptr, *url = nullptr;
    manager->GetQVMessageContents(&title, &message, &url);
    // The last case of the table stored no texts, so missing preferences come back as empty
    // strings.
    EXPECT_EQ(Utf8(title), "");
    EXPECT_EQ(Utf8(message), "");
    OrvexEngine::PlayerPrefs::DeleteKey(Str("crc_qv_message_shown_time_key"));
    // Without a stored time the answer is -1, which a caller can tell from a message shown just
    // now, 0.
    EXPECT_EQ(manager->GetTimeSinceQVMessageShown(), -1);
}

TEST_F(RemoteDataTest, TheTimerAndTheResumeStartTheNextCycle)
{
    const std::string list = "/brisko-data/brisko/ios/crc.json";
    cRemoteDataManager* manager = MakeManager();
    // The first cycle takes as many frames as the server needs to answer: the period starts after it.
    manager->m_NextRunTimeInSeconds = 0;
    RunCycle(manager);
    ASSERT_EQ(Requested(list), 1);
    manager->m_NextRunTimeInSeconds = 1;
    // The timer is set back so that the frames counted below start from zero.
    manager->m_Timer = 0.0f;
    // 1 s of 0.02 s frames: the next list download starts within the next 60 frames, not before 40.
    int frames = 0;
    // The limit of 200 frames ends the loop if the timer never fires, and the check for at most 60
    // then fails.
    while (manager->m_State != cRemoteDataManager::STATE_DOWNLOAD_CRC_REQUESTED && frames < 200)
    {
        RemoteFrame();
        ++frames;
    }
    // 1 s / 0.02 s is 50 frames. The margin of ten on both sides leaves room for rounding in the
    // summed frame times.
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 60);
    RunCycle(manager);
    EXPECT_EQ(Requested(list), 2);
    EXPECT_EQ(Heard("tweakables"), 2) << "unchanged the second time: raised at once";

    // A long period: only a resume (not a pause) brings the next cycle forward.
    manager->m_NextRunTimeInSeconds = 600;
    // 600 s would take 30,000 frames, so the few frames run below cannot reach the end of the
    // period, and any new request has to come from the resume.
    manager->m_Timer = 0.0f;
    manager->OnApplicationPause(true);
    for (int i = 0; i < 5; ++i)
        RemoteFrame();
    EXPECT_EQ(Requested(list), 2);
    manager->OnApplicationPause(false);
    RemoteFrame();
    // One frame after the resume is enough to request the list.
    EXPECT_EQ(manager->m_State, cRemoteDataManager::STATE_DOWNLOAD_CRC_REQUESTED);
    RunCycle(manager);
    EXPECT_EQ(Requested(list), 3);
    // With this switch off a resume is ignored like a pause, and the count of list requests stays
    // at 3.
    manager->m_ReRunOnAppResume = false;
    manager->OnApplicationPause(false);
    for (int i = 0; i < 5; ++i)
        RemoteFrame();
    EXPECT_EQ(Requested(list), 3);
}

// The sets are added after the manager is made and checked in the next frame, so their mistakes
// are reported then and not when they are added.
TEST_F(RemoteDataTest, SetsWithoutANameOrWithANameOrFileTakenAreLeftOut)
{
    cRemoteDataManager* manager = MakeManager();
    AddSet("", cRemoteData::XML, "qvnameless.dat");
    AddSet("tweakables", cRemoteData::XML, "qvsecond.dat");
    // The name is new but the cache file belongs to the tunables. Two sets writing one file would
    // overwrite each other's content.
    cRemoteData* sameFile = AddSet("other", cRemoteData::XML, "qvtweakables01.dat");
    RemoteFrame();
    EXPECT_TRUE(ErrorSaid("Remote Data Name can not be empty"));
    EXPECT_TRUE(ErrorSaid("Remote Data Names must be unique. At least two occurances of tweakables have been found"));
    EXPECT_TRUE(ErrorSaid("Remote Data Save Names must be unique. At least two occurances of qvtweakables01.dat have been found"));
    EXPECT_EQ(manager->GetRemoteDataSetWithName("tweakables"), m_Tweakables) << "the first one keeps the name";
    EXPECT_EQ(manager->GetRemoteDataSetWithName("other"), nullptr);
    // The set itself still exists on the object; it is only missing from the manager's lookup.
    EXPECT_NE(sameFile, nullptr);
    EXPECT_NE(manager->GetRemoteDataSetWithName("config"), nullptr);
    EXPECT_NE(manager->GetRemoteDataSetWithName("qv_message"), nullptr);
    // Three of the six sets remain: tweakables, config and qv_message.
    EXPECT_EQ(manager->m_RemoteDataSources->m_Count, 3);
    RunCycle(manager);
}

TEST_F(RemoteDataTest, ACacheThatCannotBeReadOrWrittenClearsTheStoredCrc)
{
    const std::string served = Served("tweakables.xml");
    const struct
    {
        const char* name;
        // The first file promises 127 bytes (0x7f) and holds 13. In the second both bytes announce
        // another one to follow. The third has a correct prefix and fails only when its text is
        // parsed.
        std::string file; // the cache file's bytes
    } unreadable[] = {
        {"a prefix beyond the file", std::string("\x7f<tweakables/>", 14)},
        {"a prefix that never ends", std::string("\xff\xff", 2)},
        {"XML that does not parse", cRemoteData::EncodeCacheString("<tweakables>")},
    };
    for (const auto& c : unreadable)
    {
        SCOPED_TRACE(c.name);
        // The stored CRC is that of the served file. If it stayed, the next list would match it
        // and the unreadable cache would not be replaced by a download.
        OrvexEngine::PlayerPrefs::SetString(Str("m_Prefs_tweakables"), Str(ListedCrc(served).c_str()));
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before Init reads it.
        std::ofstream(std::filesystem::path(m_Documents) / "qvtweakables01.dat", std::ios::binary).write(c.file.data(), std::streamsize(c.file.size()));
        cRemoteData* set = AddSetOn(Made("Sets"), "tweakables", cRemoteData::XML, "qvtweakables01.dat");
        // Cleared for each case, so that an error logged by the one before cannot satisfy the
        // check.
        RecordingScripts::LogCapture::Entries().clear();
        set->Init();
        EXPECT_TRUE(ErrorSaid("Error trying to load saved downloaded file"));
        EXPECT_EQ(Pref("m_Prefs_tweakables"), "");
        EXPECT_EQ(Content(set), "") << "an empty document";
    }

    // The cache's name is a folder: the write fails, the set is applied and raised, and its CRC
    // stays cleared so the next start downloads it again.
    std::filesystem::remove(std::filesystem::path(m_Documents) / "qvtweakables01.dat");
    // The folder inside keeps the path from being an empty directory, which a plain remove could
    // clear out of the way of the write.
    std::filesystem::create_directories(std::filesystem::path(m_Documents) / "qvtweakables01.dat" / "inside");
    cRemoteDataManager* manager = MakeManager();
    RunCycle(manager);
    EXPECT_TRUE(ErrorSaid("Error trying to save downloaded file"));
    EXPECT_EQ(Heard("tweakables"), 1);
    EXPECT_EQ(Content(m_Tweakables), served);
    // An empty CRC matches no listed one, which is what brings on the new download.
    EXPECT_EQ(Pref("m_Prefs_tweakables"), "");
}

TEST_F(RemoteDataTest, AJsonSetParsesOnlyToAnObject)
{
    cRemoteData* json = AddSetOn(Made("Json"), "ads", cRemoteData::JSON, "qvads.dat");
    const struct
    {
        const char* text;
        bool object;
    } cases[] = {{R"({"b":1,"a":{"c":[1,2]}})", true}, {"[1,2]", false}, {"", false}, {"{", false}, {"7", false}, {"{} x", false}};
    for (const auto& c : cases)
    {
        // A JSON set accepts any text, even "{" or an empty one, and returns it unchanged. Whether
        // it is an object shows only when it is parsed.
        ASSERT_TRUE(json->SetData(Str(c.text)));
        EXPECT_EQ(Utf8(json->GetJsonString()), c.text);
        const JSONObject parsed = json->ParseJsonString();
        EXPECT_EQ(parsed.IsObject(), c.object) << c.text;
        // A list, a bare number, a cut-off text and an object with text behind it all give null,
        // so callers have one result to test for.
        EXPECT_EQ(parsed.IsNull(), !c.object) << c.text;
    }
    ASSERT_TRUE(json->SetData(Str(R"({"b":1,"a":2})")));
    // "b" comes first in the text but second here. Code that needs the order of the text cannot
    // take it from the parsed object.
    EXPECT_EQ(json->ParseJsonString().Value().getMemberNames(), (std::vector<std::string>{"a", "b"})) << "name order";
    // The text is still a valid object at this point, so the null result comes from the type
    // alone.
    json->m_FileType = cRemoteData::XML;
    EXPECT_TRUE(json->ParseJsonString().IsNull()) << "an XML set has no JSON";
}
} // namespace
} // namespace RemoteDataTests
