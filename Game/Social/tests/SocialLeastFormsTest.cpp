// The social layer as the popups, toasts and achievements call it: accounts and
// first names of the local player, the connection and refresh queries, the share button's
// details and the Game Center wrapper's batch record. Objects are made in code, without game
// objects.

#include "Game/GameClasses.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/ShareAction.h"
#include "Game/Social/SocialPlayerManager.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A null string comes back as "<null>", so an expectation of "" below also proves that the call
// returned an empty string object and not null.
std::string SocialUtf8(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("<null>");
}

class SocialLeastFormsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGameClasses();
        // The batch record is static and outlives a test, so it is emptied on both sides of one.
        cGameCenterWrapper::SubmittedBatches().clear();
    }
    void TearDown() override
    {
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
        // The wrapper is static as well, and the one a test installs refers to that test's
        // manager. It is dropped together with the handles that held the manager.
        cGameCenterManager::m_Wrapper = nullptr;
        cGameCenterWrapper::SubmittedBatches().clear();
    }
    template <typename T>
    T* New()
    {
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        // The handle holds the object for the length of the test, since the test itself has just a
        // raw pointer to it. TearDown frees the handles, so objects made here must not be used
        // after that.
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }
    std::vector<Managed::GCHandle> m_Handles;
};

TEST_F(SocialLeastFormsTest, FirstNamesPerServiceAndTheFirstAccountStays)
{
    auto* me = New<cSocialPlayer>();
    auto* manager = New<cSocialPlayerManager>();
    EXPECT_FALSE(manager->IsConnetedToFacebook()); // no me yet
    manager->m_Me = me;
    EXPECT_FALSE(manager->IsConnetedToFacebook());
    EXPECT_EQ(SocialUtf8(me->GetFirstName(SOCIAL_FACEBOOK)), "");

    me->AddSocialAccount(SOCIAL_FACEBOOK, Managed::StringNew("10"), Managed::StringNew("Ana"), Managed::StringNew("Lima"));
    // A service takes one account per player. This second Facebook account is ignored, which is
    // why the first name read back stays "Ana" and does not become "Bea".
    me->AddSocialAccount(SOCIAL_FACEBOOK, Managed::StringNew("11"), Managed::StringNew("Bea"), Managed::StringNew("Lima"));
    // An account without names still counts as an account. Its null first name reads back as "",
    // the same answer as for a service without an account.
    me->AddSocialAccount(SOCIAL_NATIVE, Managed::StringNew("G:1"), nullptr, nullptr);
    EXPECT_TRUE(manager->IsConnetedToFacebook());
    EXPECT_EQ(SocialUtf8(me->GetFirstName(SOCIAL_FACEBOOK)), "Ana");
    EXPECT_EQ(SocialUtf8(me->GetFirstName(SOCIAL_NATIVE)), "");
    EXPECT_EQ(SocialUtf8(me->GetFirstName(SOCIAL_SELF)), "");
    // Values outside the enum are answered like a missing account: 9 gives an empty name and -1
    // gives false.
    EXPECT_EQ(SocialUtf8(me->GetFirstName(static_cast<eSocialType>(9))), ""); // no service
    EXPECT_FALSE(me->IsConnectedToSocialService(static_cast<eSocialType>(-1)));
}

// The refresh answers with the service managers in the scene are in SocialPlayerManagerTest.
TEST_F(SocialLeastFormsTest, NothingRefreshesWithoutTheServiceManagers)
{
    auto* manager = New<cSocialPlayerManager>();
    EXPECT_FALSE(manager->IsWaitingForServiceRefresh(SOCIAL_FACEBOOK));
    EXPECT_FALSE(manager->IsWaitingForServiceRefresh(SOCIAL_NATIVE));
    EXPECT_FALSE(cSocialPlayerManager::WaitingForServiceRefresh(static_cast<eSocialType>(7)));
}

TEST_F(SocialLeastFormsTest, ShareDetailsOfAScoreAndOfAnUnlock)
{
    auto* share = New<cShareAction>();
    // The number overload writes the score with thousands separators, so 1234567 becomes
    // "1,234,567". The text overload used further down stores its argument as it is.
    share->SetScoreShareDetails(true, 1234567);
    EXPECT_TRUE(share->m_ShareHighscore);
    EXPECT_EQ(SocialUtf8(share->m_ScoreToShare), "1,234,567");
    EXPECT_FALSE(share->m_ShareCharacterUnlock);

    // A share is of one kind at a time. Setting the unlock details drops the highscore flag and
    // empties the score text, and setting a score later drops the unlock flag again.
    share->SetCharacterUnlockShareDetails(Managed::StringNew("Ana"), Managed::StringNew("Character_Ana"));
    EXPECT_FALSE(share->m_ShareHighscore);
    EXPECT_EQ(SocialUtf8(share->m_ScoreToShare), "");
    EXPECT_TRUE(share->m_ShareCharacterUnlock);
    EXPECT_EQ(SocialUtf8(share->m_CharacterName), "Ana");
    EXPECT_EQ(SocialUtf8(share->m_CharacterKestroID), "Character_Ana");

    share->SetScoreShareDetails(false, Managed::StringNew("highscore!"));
    EXPECT_EQ(SocialUtf8(share->m_ScoreToShare), "highscore!"); // the text unchanged
    EXPECT_FALSE(share->m_ShareCharacterUnlock);
}

TEST_F(SocialLeastFormsTest, AchievementBatchKeepsTheTwoListsAligned)
{
    auto* manager = New<cGameCenterManager>();
    Managed::DictionaryObject* progress = Managed::DictionaryNew();
    // The percentages are boxed doubles. In the joined text a whole value loses its decimals, so
    // these two become "100,12.5".
    const double full = 100.0, part = 12.5;
    Managed::DictionarySet(progress, Managed::StringNew("bk_kudos"), Managed::Box(Managed::Corlib().m_Double, &full));
    Managed::DictionarySet(progress, Managed::StringNew("bk_smoky"), Managed::Box(Managed::Corlib().m_Double, &part));

    // What earlier tests of the process sent is theirs.
    cGameCenterWrapper::SubmittedBatches().clear();
    cGameCenterManager::m_Wrapper = nullptr;
    manager->SubmitAchievements(progress, true); // no wrapper: nothing is sent
    EXPECT_TRUE(cGameCenterWrapper::SubmittedBatches().empty());

    // With a wrapper installed, each submission adds one record, an empty dictionary included. The
    // two calls below therefore give two batches, where the call without a wrapper gave none.
    cGameCenterManager::m_Wrapper = cGameCenterWrapper::New(manager);
    EXPECT_EQ(cGameCenterManager::m_Wrapper->m_GameCenterManager, manager);
    manager->SubmitAchievements(progress, true);
    manager->SubmitAchievements(Managed::DictionaryNew(), false);
    const auto& batches = cGameCenterWrapper::SubmittedBatches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].m_AchievementIds, "bk_kudos,bk_smoky");
    EXPECT_EQ(batches[0].m_Percentages, "100,12.5");
    EXPECT_TRUE(batches[0].m_ShowGCNotification);
    ASSERT_EQ(batches[0].m_Entries.size(), 2u);
    // Position 1 in the entries is position 1 in both joined texts: "bk_smoky" is the second id
    // and 12.5 the second percentage. The ids and percentages are matched by place alone, so
    // neither list may skip an item.
    EXPECT_EQ(batches[0].m_Entries[1].first, "bk_smoky");
    EXPECT_EQ(batches[0].m_Entries[1].second, 12.5);
    EXPECT_TRUE(batches[1].m_Entries.empty()); // an empty batch is still handed over
    EXPECT_EQ(batches[1].m_AchievementIds, "");
    EXPECT_FALSE(batches[1].m_ShowGCNotification);
}

TEST_F(SocialLeastFormsTest, ManualLoginEventReachesItsHandlers)
{
    static int s_Heard = 0;
    // A static's initializer runs once per process, so the count is set back by hand for a
    // repeated run. The event is static too, and the Clear below leaves it without this handler
    // for later tests.
    s_Heard = 0;
    cFacebookManager::OnManualFBLoginCall.Add(nullptr, [](Managed::ObjectHeader*) { ++s_Heard; });
    cFacebookManager::OnManualFBLoginCall.Raise();
    cFacebookManager::OnManualFBLoginCall.Clear();
    cFacebookManager::OnManualFBLoginCall.Raise();
    EXPECT_EQ(s_Heard, 1);
}
} // namespace
