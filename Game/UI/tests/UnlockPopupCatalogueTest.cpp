// The unlock popup over the game's catalogue: a character reward names the catalogue item, shows
// the character of that item id and prepares its share; a gadget reward sets up the gadget model
// and no share.
#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Social/ShareAction.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/StoreFront/Upgrade3DObject.h"
#include "Game/UI/PopupUnlockedMessage.h"
#include "Platform/TextComponents/TextComponents.h"

#include <algorithm>

// Each test runs the popup's UpdateContents once and checks what it left in the two texts, the
// character and gadget models and the share action. The fixture builds these parts by hand and
// wires them to the popup, so a test can look at the very objects the popup writes to. The reward
// travels through the unlock manager's singleton: a test sets it there first, or removes the
// manager to see the popup cope without one. Both manager singletons are static and outlive a
// test, so they are cleared on the way in and on the way out.
class UnlockPopupCatalogueTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        // A pointer left over from an earlier test would make the GetInstance check below skip
        // Awake, and the assertion after it would then fail.
        cUnlockedItemManager::m_Instance = nullptr;
        cCharacterManager::s_Instance = nullptr;
        StartQuilStore();
        // The texts' image beside the game's.
        MonoManager* manager = GetMonoManagerPtr();
        ASSERT_NE(manager, nullptr);
        ScriptComponentTest::ListImages(*manager, {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        m_Unlocks = Make<cUnlockedItemManager>("Unlocks");
        // Awake is called by hand only while no instance is registered, so it does not run a
        // second time if creating the component has already run it.
        if (cUnlockedItemManager::GetInstance() == nullptr)
            m_Unlocks->Awake();
        ASSERT_EQ(cUnlockedItemManager::GetInstance(), m_Unlocks);
        m_Popup = Make<cPopupUnlockedMessage>("popup_unlocked_message");
        m_Character = Make<c3DMenuCharacter>("Character");
        m_Gadget = Make<cUpgrade3DObject>("Gadget");
        m_Share = Make<cShareAction>("Share");
        m_Popup->m_3DMenuCharacter = m_Character;
        m_Popup->m_Upgrade3DGadgetComponent = m_Gadget;
        m_Popup->m_ShareAction = m_Share;
        m_Popup->m_MessageText = Make<TMPro::TextMeshProUGUI>("Message");
        m_Popup->m_UnlockedText = Make<TMPro::TextMeshProUGUI>("Unlocked");
        // A fatal failure in SetUp keeps the test body from running, so no test reads get_text
        // through a missing message component.
        ASSERT_TRUE(m_Popup->m_MessageText);
    }
    void TearDown() override
    {
        cUnlockedItemManager::m_Instance = nullptr;
        cCharacterManager::s_Instance = nullptr;
        EconomyTest::TearDown();
    }

    cUnlockedItemManager* m_Unlocks = nullptr;
    cPopupUnlockedMessage* m_Popup = nullptr;
    c3DMenuCharacter* m_Character = nullptr;
    cUpgrade3DObject* m_Gadget = nullptr;
    cShareAction* m_Share = nullptr;
};

TEST_F(UnlockPopupCatalogueTest, ACharacterRewardShowsThatCharacterAndPreparesItsShare)
{
    cCharacterManager* characters = Make<cCharacterManager>("Characters");
    cCharacterManager::s_Instance = characters;
    // Nine slots, of which only index 8 holds a real id. The expected selection of 8 therefore
    // points to a lookup by item id and not to the first slot.
    auto* ids = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 9));
    for (int i = 0; i < 9; ++i)
        (*ids)[i] = S("");
    (*ids)[8] = S("Character_Rezur");
    characters->m_CharacterItemIDs = ids;

    // The reward has to be set before UpdateContents, which reads it in that one call.
    m_Unlocks->SetRewardToShow(CHARACTER, S("Character_Rezur"));
    m_Popup->UpdateContents();
    EXPECT_EQ(m_Popup->m_ItemType, CHARACTER);
    EXPECT_EQ(T(m_Popup->m_MessageText->get_text()), "You unlocked");
    EXPECT_EQ(T(m_Popup->m_UnlockedText->get_text()), "Rezur");
    EXPECT_TRUE(m_Share->m_ShareCharacterUnlock);
    // The share action receives both forms of the item: the shown name "Rezur" and the full id
    // "Character_Rezur".
    EXPECT_EQ(T(m_Share->m_CharacterName), "Rezur");
    EXPECT_EQ(T(m_Share->m_CharacterKestroID), "Character_Rezur");
    EXPECT_TRUE(m_Character->get_enabled());
    EXPECT_EQ(m_Character->m_CharacterSelected, 8);
    EXPECT_TRUE(m_Character->m_bDoFidget);
    EXPECT_FALSE(m_Gadget->get_enabled());
    // The gadget is not just hidden: its count of setups is still 0.
    EXPECT_EQ(m_Gadget->m_UnlockScreenSetups, 0);
}

TEST_F(UnlockPopupCatalogueTest, AGadgetRewardSetsUpItsModelAndNoShare)
{
    // This test makes no character manager, so the gadget path has to work without the list of
    // character ids.
    m_Unlocks->SetRewardToShow(GADGET, S("Upgrade_Magnet"));
    m_Popup->UpdateContents();
    EXPECT_EQ(m_Popup->m_ItemType, GADGET);
    EXPECT_EQ(T(m_Popup->m_MessageText->get_text()), "You unlocked");
    EXPECT_EQ(T(m_Popup->m_UnlockedText->get_text()), "Magnet");
    EXPECT_TRUE(m_Gadget->get_enabled());
    EXPECT_EQ(T(m_Gadget->m_UnlockScreenStoreName), "Upgrade_Magnet");
    EXPECT_TRUE(m_Gadget->m_UnlockScreenForced);
    EXPECT_FALSE(m_Character->get_enabled());
    // A count of 0 tells a character that was left alone from one that was changed first and
    // hidden afterwards.
    EXPECT_EQ(m_Character->m_ChangeCount, 0);
    EXPECT_FALSE(m_Share->m_ShareCharacterUnlock);
    EXPECT_FALSE(m_Share->m_ShareHighscore);
}

// Without the unlock queue the popup stops after hiding its models.
TEST_F(UnlockPopupCatalogueTest, WithoutTheUnlockManagerNothingIsShown)
{
    // SetUp has registered the manager, so the singleton is cleared again here; the object itself
    // still exists.
    cUnlockedItemManager::m_Instance = nullptr;
    m_Popup->UpdateContents();
    EXPECT_FALSE(m_Character->get_enabled());
    EXPECT_FALSE(m_Gadget->get_enabled());
    EXPECT_EQ(m_Character->m_ChangeCount, 0);
    EXPECT_FALSE(m_Share->m_ShareHighscore);
}
