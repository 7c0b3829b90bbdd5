// What the popups rely on of the store front: the character of a store item id, the unlock
// queue's order and its empty answer, the menu character's and the gadget model's requests.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/StoreFront/Upgrade3DObject.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"

namespace UITest
{
// The tests share one static, the unlock manager's instance. A manager registers itself there when
// it wakes, so each test has to begin with the pointer empty.
class StoreFrontLeastFormsTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        // The menu character draws its fidgets and loads its models.
        RegisterRandomInternalCalls();
        RegisterResourcesInternalCalls();
    }
    void TearDown() override
    {
        // The static outlives the test's objects. Left set, it would make a later test's manager
        // the second one, and the object of a second manager is destroyed on waking, as
        // ASecondUnlockManagerLeavesTheFirstInCharge shows.
        cUnlockedItemManager::m_Instance = nullptr;
        UIPageTest::TearDown();
    }
};

TEST_F(StoreFrontLeastFormsTest, TheCharacterOfAnItemIdIsTheFirstWithThatIdAndBriskoOtherwise)
{
    cCharacterManager* manager = Add<cCharacterManager>(Made("Characters"));
    // With no list assigned the lookup falls back to Brisko instead of failing on the null array.
    EXPECT_EQ(manager->GetCharacterFromKestroID(Str("char_a")), Brisko) << "no id list yet";
    // Index 0 empty, "char_a" at 2 and again at 4, "Char_b" differs in case only.
    manager->m_CharacterItemIDs = Names({"", "Char_b", "char_a", "char_b", "char_a"});
    // The position in the list is the runner's value: "char_a" stands at 2 and at 4, and the
    // search stops at 2.
    EXPECT_EQ(manager->GetCharacterFromKestroID(Str("char_a")), static_cast<eRunner>(2));
    // The comparison is exact, so "Char_b" at 1 is passed over and 3 is the answer.
    EXPECT_EQ(manager->GetCharacterFromKestroID(Str("char_b")), static_cast<eRunner>(3));
    EXPECT_EQ(manager->GetCharacterFromKestroID(Str("char_c")), Brisko);
    EXPECT_EQ(manager->GetCharacterFromKestroID(nullptr), Brisko);
}

TEST_F(StoreFrontLeastFormsTest, UnlockNoticesComeOutOldestFirstThenTheHighScoreAnswer)
{
    cUnlockedItemManager* manager = Add<cUnlockedItemManager>(Made("Unlocks")); // awake on adding
    ASSERT_EQ(cUnlockedItemManager::GetInstance(), manager);
    manager->SetRewardToShow(CHARACTER, Str("char_a"));
    manager->SetRewardToShow(GADGET, Str("Upgrade_Magnet"));
    manager->SetRewardToShow(HIGHSCORE, Str("12,345"));

    const struct
    {
        eUnlockRewardType type;
        const char* reward;
    } expected[] = {{CHARACTER, "char_a"}, {GADGET, "Upgrade_Magnet"}, {HIGHSCORE, "12,345"},
                    {HIGHSCORE, "highscore!"}, {HIGHSCORE, "highscore!"}};
    // Five reads for three notices: the first three empty the queue in filling order, the last two
    // get the fixed answer. That answer has the type of a real high score notice, so the text
    // alone tells the two apart.
    for (const auto& want : expected)
    {
        eUnlockRewardType type = GADGET;
        Managed::StringObject* reward = nullptr;
        manager->GetRewardtoShow(type, reward);
        EXPECT_EQ(type, want.type) << want.reward;
        EXPECT_EQ(Utf8(reward), want.reward);
    }
    // Reading an empty queue neither takes the size below 0 nor leaves an entry behind.
    EXPECT_EQ(manager->m_UnlockInfos->m_Size, 0);
    // The queue works again after running empty.
    manager->SetRewardToShow(GADGET, Str("Upgrade_Cloak"));
    // Preset to the type of the empty answer, so a call that left it alone or still found the
    // queue empty would fail the check.
    eUnlockRewardType type = HIGHSCORE;
    Managed::StringObject* reward = nullptr;
    manager->GetRewardtoShow(type, reward);
    EXPECT_EQ(type, GADGET);
    EXPECT_EQ(Utf8(reward), "Upgrade_Cloak");
}

TEST_F(StoreFrontLeastFormsTest, ASecondUnlockManagerLeavesTheFirstInCharge)
{
    cUnlockedItemManager* first = Add<cUnlockedItemManager>(Made("Unlocks"));
    ::GameObject& second = Made("Unlocks2");
    // Inactive before the component is added, so that adding does not wake it and Activate does.
    second.Deactivate();
    Add<cUnlockedItemManager>(second);
    // The id is read while the object lives. Waking destroys it, so `second` must not be used
    // after Activate.
    const int32_t secondId = second.GetInstanceID();
    second.Activate(); // wakes the later one
    EXPECT_EQ(cUnlockedItemManager::GetInstance(), first);
    EXPECT_EQ(FindObjectInMemory(secondId), nullptr) << "the later one's object is gone";
}

TEST_F(StoreFrontLeastFormsTest, TheMenuCharacterAndTheGadgetModelKeepWhatTheyWereAskedFor)
{
    ::GameObject& object = Made("Menu3D");
    c3DMenuCharacter* character = Add<c3DMenuCharacter>(object);
    character->ChangeCharacter(RizozeRadiriz, false);
    EXPECT_EQ(character->m_CharacterSelected, RizozeRadiriz);
    EXPECT_FALSE(character->m_bDoFidget);
    EXPECT_FALSE(character->IsCharacterReady()) << "no model placed yet";
    character->ChangeCharacter(Dudazez, true);
    EXPECT_EQ(character->m_CharacterSelected, Dudazez);
    EXPECT_TRUE(character->m_bDoFidget);
    // Both requests count, although the second replaced the first one's character and fidget
    // choice.
    EXPECT_EQ(character->m_ChangeCount, 2);

    cUpgrade3DObject* gadget = Add<cUpgrade3DObject>(object);
    gadget->Setup3DObjectForUnlockScreen(Str("Upgrade_Jetpack"), true);
    // No frame has passed since the request: the call itself stores the transform, the name, the
    // forced flag and the count.
    EXPECT_EQ(gadget->m_Transform.Get(), gadget->get_transform().Get());
    EXPECT_EQ(Utf8(gadget->m_UnlockScreenStoreName), "Upgrade_Jetpack");
    EXPECT_TRUE(gadget->m_UnlockScreenForced);
    EXPECT_EQ(gadget->m_UnlockScreenSetups, 1);
}
} // namespace UITest
