// The bridge's default script calls against the scripting API's GameCenterPlatform declarations,
// which get decoding bodies here.

#include "Runtime/IosPlayerGlue/Internal/GameCenterScriptCalls.h"

#include "Platform/GameKit/GameKit.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One entry for each script call that reached a replaced method, in call order. DecodingBody
// appends to it and SetUp empties it, because it is shared by all tests in the process.
std::vector<std::string> s_Calls;

// A null string is logged as the word "null", so a missing string and an empty one look different
// in the expected entries.
std::string Text(ScriptingStringPtr s)
{
    return s != nullptr ? ScriptingStringToCpp(s) : "null";
}

// Serves as the invoker of all the replaced methods and picks the layout of args by the method's
// name. The casts are unchecked, so each name must be paired with the record type its call passes.
// SetFriends with index 3, for example, logs "SetFriends(Alias,G:1,1,3)".
Managed::ObjectHeader* DecodingBody(const Managed::MethodRecord& method, Managed::ObjectHeader*, void** args)
{
    const std::string name = method.m_Name;
    std::string entry = name + "(";
    if (name == "SetFriends")
    {
        // A record argument arrives as the address of the struct, and an int argument as the
        // address of the int. That is why args[1] is dereferenced and args[0] is only cast.
        const auto* p = static_cast<const GcUserProfileDataRecord*>(args[0]);
        entry += Text(p->userName) + "," + Text(p->userID) + "," + std::to_string(p->isFriend) + "," +
                 std::to_string(*static_cast<int*>(args[1]));
    }
    else if (name == "SetAchievementDescription")
    {
        const auto* d = static_cast<const GcAchievementDescriptionDataRecord*>(args[0]);
        entry += Text(d->m_Identifier) + "," + Text(d->m_Title) + "," + Text(d->m_AchievedDescription) + "," +
                 Text(d->m_UnachievedDescription) + "," + std::to_string(d->m_Hidden) + "," +
                 std::to_string(d->m_Points) + "," + std::to_string(*static_cast<int*>(args[1]));
    }
    else if (name == "AchievementCallbackWrapper")
    {
        // An array argument is the array reference itself, not the address of one, so args[0] is
        // used without another dereference.
        ScriptingArrayPtr array = static_cast<ScriptingArrayPtr>(args[0]);
        for (int i = 0; i < ScriptingArrayLength(array); ++i)
        {
            // The records lie inline in the array, not as references. The element size passed here
            // is therefore the stride and has to equal the size of the record written by the
            // caller.
            const auto* a = static_cast<const GcAchievementDataRecord*>(
                ScriptingArrayElementAddress(array, i, sizeof(GcAchievementDataRecord)));
            // std::to_string prints a floating-point value with six decimals, so 50.5 percent
            // appears as "50.500000".
            entry += Text(a->m_Identifier) + ":" + std::to_string(a->m_PercentCompleted) + ":" +
                     std::to_string(a->m_Completed) + ":" + std::to_string(a->m_LastReportedDate) + ";";
        }
    }
    else if (name == "ScoreLoaderCallbackWrapper")
    {
        ScriptingArrayPtr array = static_cast<ScriptingArrayPtr>(args[0]);
        for (int i = 0; i < ScriptingArrayLength(array); ++i)
        {
            const auto* s =
                static_cast<const GcScoreDataRecord*>(ScriptingArrayElementAddress(array, i, sizeof(GcScoreDataRecord)));
            // The low and high parts are printed separately, so swapped halves or a lost sign
            // would show up: -1 and 2 must read "-1:2".
            entry += Text(s->m_Category) + ":" + std::to_string(s->m_ValueLow) + ":" + std::to_string(s->m_ValueHigh) +
                     ":" + Text(s->m_PlayerID) + ":" + std::to_string(s->m_Rank) + ";";
        }
    }
    else if (method.ParamCount() == 1)
        entry += std::to_string(*static_cast<int*>(args[0]));
    // A method with no parameters arrives here with nothing added after the bracket and logs as
    // "TriggerUsersCallbackWrapper()". So does an array callback whose array has no elements.
    s_Calls.push_back(entry + ")");
    return nullptr;
}

// Swaps the invokers of six methods of the platform class for DecodingBody during a test. The
// method objects belong to the loaded scripting classes and outlive the fixture, so each original
// invoker has to be put back.
class GameCenterScriptCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        m_Class = manager.GetCommonClasses().gameCenterPlatform;
        ASSERT_NE(nullptr, m_Class);
        for (const char* name : {"AuthenticateCallbackWrapper", "TriggerUsersCallbackWrapper", "SetFriends",
                                 "SetAchievementDescription", "AchievementCallbackWrapper", "ScoreLoaderCallbackWrapper"})
        {
            // The six methods differ in parameter count, from none to two, and -1 finds every one
            // of them whatever its count.
            ScriptingMethodPtr method = ScriptingClassFindMethod(m_Class, name, -1);
            ASSERT_NE(nullptr, method) << name;
            // The original invoker has to be saved before the next line overwrites it, as TearDown
            // has no other source for it.
            m_Bodies.emplace_back(method, method->m_Invoker);
            method->m_Invoker = &DecodingBody;
        }
        s_Calls.clear();
    }
    // Also runs when an assertion in SetUp failed. m_Bodies then holds just the methods swapped so
    // far, so a partial setup is undone correctly.
    void TearDown() override
    {
        for (auto& [method, body] : m_Bodies)
            method->m_Invoker = body;
    }

    ScriptingClassPtr m_Class = nullptr;
    // Each replaced method with the invoker it had before.
    std::vector<std::pair<ScriptingMethodPtr, Managed::InvokerFunction>> m_Bodies;
    ScriptGameCenterCalls m_Calls;
};
} // namespace

// Sends one call of every argument shape through the bridge and compares the whole log at once, so
// order, count and field placement are checked together.
TEST_F(GameCenterScriptCallsTest, ReachesTheMethodsByNameWithTheirRecords)
{
    m_Calls.InvokeInt("AuthenticateCallbackWrapper", 1);
    m_Calls.InvokeNoArg("TriggerUsersCallbackWrapper");
    m_Calls.InvokeProfile("SetFriends", GcUserProfile{"Alias", "G:1", true, nullptr}, 3);
    m_Calls.InvokeDescription("SetAchievementDescription",
                              GcAchievementDescription{"d1", "Title", "Done", "Not yet", true, 25}, 0);
    m_Calls.InvokeAchievements("AchievementCallbackWrapper",
                               {GcAchievement{"a1", 50.5, false, false, 1700000000}, GcAchievement{"a2", 100, true, true, 7}});
    // Gives the two value parts different signs and sizes, so that neither can stand in for the
    // other in the log.
    GcScore score;
    score.category = "board";
    score.valueLow = -1;
    score.valueHigh = 2;
    score.playerID = "p1";
    score.rank = 1;
    m_Calls.InvokeScores("ScoreLoaderCallbackWrapper", {score});
    // An empty list must still call the script, once and with a zero-length array. Otherwise a
    // script waiting for its scores would get no answer.
    m_Calls.InvokeScores("ScoreLoaderCallbackWrapper", {});
    EXPECT_EQ((std::vector<std::string>{"AuthenticateCallbackWrapper(1)", "TriggerUsersCallbackWrapper()",
                                        "SetFriends(Alias,G:1,1,3)",
                                        "SetAchievementDescription(d1,Title,Done,Not yet,1,25,0)",
                                        "AchievementCallbackWrapper(a1:50.500000:0:1700000000;a2:100.000000:1:7;)",
                                        "ScoreLoaderCallbackWrapper(board:-1:2:p1:1;)", "ScoreLoaderCallbackWrapper()"}),
              s_Calls);
}

// A call is dropped silently when the name is unknown or the number of arguments differs.
TEST_F(GameCenterScriptCallsTest, SkipsMethodsTheScriptsDoNotHaveOrWithOtherArguments)
{
    m_Calls.InvokeInt("NoSuchCallback", 1);
    // If this went through, DecodingBody would read an int that nobody passed. The empty log shows
    // that the call stopped before the invoker.
    m_Calls.InvokeNoArg("AuthenticateCallbackWrapper"); // takes an int
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(GameCenterScriptCallsTest, TheQueueDeliversThroughTheScriptsByDefault)
{
    // Null selects the built-in script calls instead of a replacement set by a test.
    SetGameCenterScripts(nullptr);
    GameCenterQueueCallback("AuthenticateCallbackWrapper", 0);
    GameCenterQueueCallbackNoArg("TriggerUsersCallbackWrapper");
    // Each pass delivers one queued callback. The second entry stays queued until the next pass,
    // which is why the log is compared after both.
    GameCenterProcessQueue();
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper(0)"}, s_Calls);
    GameCenterProcessQueue();
    EXPECT_EQ((std::vector<std::string>{"AuthenticateCallbackWrapper(0)", "TriggerUsersCallbackWrapper()"}), s_Calls);
    EXPECT_EQ(0u, GameCenterQueuedCount());
}

TEST_F(GameCenterScriptCallsTest, MakeTextureDecodesThePhotoOrMakesABlankImage)
{
    // Two rows of three pixels with four bytes each in R, G, B, A order make 24 bytes, top row
    // first.
    GameKit::Image photo;
    photo.width = 3;
    photo.height = 2;
    // top row red, bottom row blue
    photo.rgba = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ScriptingObjectPtr wrapper = m_Calls.MakeTexture(&photo);
    // MakeTexture returns the script-side wrapper, and the pixels are reached through the native
    // texture cached in it.
    auto* texture = static_cast<Texture2D*>(GetCachedNativePointer(wrapper));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(3, texture->GetDataWidth());
    EXPECT_EQ(2, texture->GetDataHeight());
    ASSERT_NE(nullptr, texture->GetTextureData());
    ASSERT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    const uint8_t* pixels = texture->GetTextureData()->GetData();
    // Rows are stored bottom first, so the photo's last row comes first in the texture. Each pixel
    // also moves its alpha to the front: blue 0, 0, 255, 255 becomes 255, 0, 0, 255.
    const uint8_t bottom[4] = {255, 0, 0, 255}; // A, R, G, B of blue
    const uint8_t top[4] = {255, 255, 0, 0};
    EXPECT_EQ(0, std::memcmp(pixels, bottom, 4));
    // One row is 3 pixels of 4 bytes, so the upper row starts at byte 12 with no padding between
    // rows.
    EXPECT_EQ(0, std::memcmp(pixels + 3 * 4, top, 4));
    // The test destroys the native textures itself, this one and the blank one below.
    DestroySingleObject(texture);

    // A null photo still yields a texture, 76 by 76, so the script gets an image object either
    // way.
    auto* blank = static_cast<Texture2D*>(GetCachedNativePointer(m_Calls.MakeTexture(nullptr)));
    ASSERT_NE(nullptr, blank);
    EXPECT_EQ(76, blank->GetDataWidth());
    EXPECT_EQ(76, blank->GetDataHeight());
    DestroySingleObject(blank);
}
