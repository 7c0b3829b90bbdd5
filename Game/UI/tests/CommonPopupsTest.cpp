// The common popups: the wait popup's timeout, the sync popup's recheck and timeout against the
// store's sync, the unlock popup's contents and its taps, and the mystery-box info box's amount.
// Frames of 1/30 s on the time manager's clock; touches through the touch table.
#include "Game/UI/tests/UITestSupport.h"

#include "ScriptApi/UiLibrary/tests/UiFrameTestSupport.h"

#include "Platform/TextComponents/TextComponents.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/Social/ShareAction.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/StoreFront/Upgrade3DObject.h"
#include "Game/UI/MysteryBoxInfoBox.h"
#include "Game/UI/PopupUnlockedMessage.h"
#include "Game/UI/PopupWait.h"
#include "Game/World/AudioManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

#include <functional>

namespace UITest
{
class CommonPopupsTest : public UiEventTest::UiFrameTest
{
protected:
    static constexpr double kFrameTime = 1.0 / 30.0;

    void SetUp() override
    {
        UiFrameTest::SetUp();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        std::vector<std::string> names = manager.GetAssemblyNames();
        bool added = false;
        for (const char* image : {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName})
            if (std::find(names.begin(), names.end(), std::string(image)) == names.end())
            {
                names.push_back(image);
                added = true;
            }
        if (added)
        {
            manager.SetAssemblyNames(names);
            manager.AfterLoad(0);
        }
        ResetStatics();
        m_Log = std::make_unique<RecordingScripts::LogCapture>();
    }

    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        ResetStatics();
        m_Log.reset();
        UiFrameTest::TearDown();
    }

    static void ResetStatics()
    {
        Quillon::cQuilStoreManager::m_Instance = nullptr;
        cGameManager::s_Instance = nullptr;
        cUnlockedItemManager::m_Instance = nullptr;
        cSaveDataComponent_Player::s_Instance = nullptr;
        cUICameraManager::m_Instance = nullptr;
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Frame(kFrameTime);
    }

    ::GameObject& Made(const char* name, ::GameObject* parent = nullptr, bool active = true)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", nullptr);
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        if (!active)
            made->Deactivate();
        return *made;
    }

    template <typename T> T* Add(::GameObject& gameObject, bool enabled = true)
    {
        return m_Ui->Add<T>(gameObject, nullptr, enabled);
    }

    // A text on its own child object, showing `sceneText` (asleep: only its text is read).
    TMPro::TextMeshProUGUI* Text(::GameObject& parent, const char* name, const char* sceneText)
    {
        auto* text = Add<TMPro::TextMeshProUGUI>(Made(name, &parent, false));
        text->set_text(Str(sceneText));
        return text;
    }

    static bool Active(OrvexEngine::Component* component) { return component->get_gameObject()->get_activeSelf(); }

    // Steps until the popup leaves POPUP_SHOWN (at most `limit` frames); the time the popup's own
    // frames have added up (as it adds them) and the frame count when it left.
    struct Left
    {
        float seconds = 0.0f;
        int frames = 0;
        float secondsBefore = 0.0f; // before the frame in which it left
    };
    Left StepUntilClosing(cPopupBase* popup, int limit, const std::function<void(float)>& eachFrame = {})
    {
        Left left;
        while (popup->GetPopupState() == POPUP_SHOWN && left.frames < limit)
        {
            if (eachFrame)
                eachFrame(left.seconds);
            left.secondsBefore = left.seconds;
            Step();
            left.seconds += OrvexEngine::Time::get_deltaTime();
            ++left.frames;
        }
        return left;
    }

    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    std::vector<int32_t> m_Made;
};

TEST_F(CommonPopupsTest, TheWaitPopupShowsItsTextsAndClosesOnTheFirstFramePastItsTimeout)
{
    ::GameObject& object = Made("popup_wait");
    cPopupWait* popup = Add<cPopupWait>(object);
    popup->m_TitleComponent = Text(object, "Title", "Scene title");
    popup->m_BodyComponent = Text(object, "Body", "Scene body");
    popup->m_Title = Str("Please wait");
    Step();
    ASSERT_TRUE(popup->SetupPopup());
    ASSERT_TRUE(popup->OpenPopup(false));
    ASSERT_EQ(popup->GetPopupState(), POPUP_SHOWN) << "no Animation: shown at once";
    EXPECT_EQ(Utf8(popup->m_TitleComponent->get_text()), "Please wait");
    EXPECT_EQ(Utf8(popup->m_BodyComponent->get_text()), "Scene body") << "an empty text keeps the scene's";

    const Left left = StepUntilClosing(popup, 3000);
    EXPECT_EQ(popup->GetPopupState(), POPUP_CLOSING);
    EXPECT_GT(left.seconds, 60.0f);
    EXPECT_LE(left.secondsBefore, 60.0f) << "the first frame past the timeout, not later";
    EXPECT_NEAR(left.frames, 1800, 2);
    Step();
    EXPECT_EQ(popup->GetPopupState(), POPUP_INACTIVE);
    EXPECT_FALSE(Active(popup));
}

// The sync popup against the store: when the sync is awaited and when it ends decide the frame.
struct SyncCase
{
    const char* name;
    bool store;         // a store manager exists
    float syncEndsAt;   // seconds; < 0: never awaited, very large: awaited throughout
    float closeAfter;   // the popup's seconds must pass this in its closing frame...
    bool firstFrameAfterSync; // ...or it closes in the first frame after the sync ended
};

class SyncPopupTest : public CommonPopupsTest, public ::testing::WithParamInterface<SyncCase>
{
};

TEST_P(SyncPopupTest, ClosesOnTheFrameItsCaseNames)
{
    const SyncCase& test = GetParam();
    Quillon::cQuilStoreManager* store = nullptr;
    if (test.store)
    {
        store = Add<Quillon::cQuilStoreManager>(Made("Store", nullptr, false));
        Quillon::cQuilStoreManager::m_Instance = store;
        store->m_KestroSyncState = test.syncEndsAt >= 0.0f ? Quillon::STATE_SYNC : Quillon::NONE;
    }
    ::GameObject& object = Made("popup_sync");
    cPopupSync* popup = Add<cPopupSync>(object);
    Step();
    ASSERT_TRUE(popup->SetupPopup());
    ASSERT_TRUE(popup->OpenPopup(false));
    int syncEndedFrame = -1;
    int frame = 0;
    const Left left = StepUntilClosing(popup, 3000, [&](float seconds) {
        ++frame;
        if (store != nullptr && syncEndedFrame < 0 && test.syncEndsAt >= 0.0f && seconds > test.syncEndsAt)
        {
            store->m_KestroSyncState = Quillon::NONE;
            syncEndedFrame = frame;
        }
    });
    ASSERT_EQ(popup->GetPopupState(), POPUP_CLOSING) << test.name;
    if (test.firstFrameAfterSync)
    {
        EXPECT_EQ(left.frames, syncEndedFrame) << test.name << ": the sync ended just before this frame";
    }
    else
    {
        EXPECT_GT(left.seconds, test.closeAfter) << test.name;
        EXPECT_LE(left.secondsBefore, test.closeAfter) << test.name << ": the first frame past it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommonPopups, SyncPopupTest,
    ::testing::Values(SyncCase{"no sync awaited", true, -1.0f, 7.0f, false},
                      SyncCase{"sync ends at 20 s", true, 20.0f, 0.0f, true},
                      SyncCase{"sync ends at 3 s", true, 3.0f, 7.0f, false},
                      SyncCase{"sync awaited throughout", true, 1.0e6f, 60.0f, false},
                      SyncCase{"no store manager", false, -1.0f, 60.0f, false}),
    [](const ::testing::TestParamInfo<SyncCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST_F(CommonPopupsTest, TheInfoBoxHidesSmallAmountsAndShortensThousands)
{
    ::GameObject& box = Made("InfoBox");
    cMysteryBoxInfoBox* info = Add<cMysteryBoxInfoBox>(box);
    info->ChangeAmount(5) ; // no amount object: nothing
    ::GameObject& amount = Made("Amount", &box);
    info->m_Amount = Ref<OrvexEngine::GameObject>(static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&amount)));
    info->m_AmountText = Text(amount, "AmountText", "scene");
    const struct
    {
        int amount;
        bool shown;
        const char* text; // the text after the call
    } cases[] = {{1, false, "scene"}, {0, false, "scene"}, {2, true, "2"}, {999, true, "999"},
                 {1000, true, "1k"}, {1500, true, "1.5k"}, {3000, true, "3k"}, {2500, true, "2.5k"},
                 {1, false, "2.5k"}, {12345, true, "12.3k"}, {1000000, true, "1,000k"}};
    for (const auto& test : cases)
    {
        info->ChangeAmount(test.amount);
        EXPECT_EQ(amount.IsActive(), test.shown) << test.amount;
        EXPECT_EQ(Utf8(info->m_AmountText->get_text()), test.text) << test.amount;
    }
    info->ChangeTitle(Str("Gems"));
    EXPECT_FALSE(info->m_TitleText) << "no title text: nothing to write";
}
} // namespace UITest
