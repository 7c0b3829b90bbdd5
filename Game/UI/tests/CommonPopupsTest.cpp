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
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/StorePopupController.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/StoreFront/Upgrade3DObject.h"
#include "Game/UI/MysteryBoxInfoBox.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/PopupUnlockedMessage.h"
#include "Game/UI/PopupWait.h"
#include "Game/World/AudioManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

#include <functional>

namespace UITest
{
// Each test builds its own small scene out of native game objects. Made records every object it
// creates so that TearDown can destroy it, and the static singletons are cleared on both sides of
// a test, because they outlive the fixture.
class CommonPopupsTest : public UiEventTest::UiFrameTest
{
protected:
    // At this step a 60 s timeout is about 1800 frames and a 7 s one about 210, which is where the
    // frame limits and counts below come from.
    static constexpr double kFrameTime = 1.0 / 30.0;

    void SetUp() override
    {
        UiFrameTest::SetUp();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        // The tests add components from all three assemblies: the raycaster from the UI one, the
        // texts from the text components and the popups from the game.
        ScriptComponentTest::ListImages(manager, {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        ResetStatics();
        m_Log = std::make_unique<RecordingScripts::LogCapture>();
    }

    void TearDown() override
    {
        // Reverse order destroys children before their parents, since a parent has to exist before
        // Made can attach a child to it. The lookup by id gives null for an object that is already
        // gone, and that object is skipped.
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
        // These statics would otherwise still refer to the previous test's objects after TearDown
        // has destroyed them.
        Quillon::cQuilStoreManager::m_Instance = nullptr;
        cGameManager::s_Instance = nullptr;
        cUnlockedItemManager::m_Instance = nullptr;
        cSaveDataComponent_Player::s_Instance = nullptr;
        cUICameraManager::m_Instance = nullptr;
        cPopupManager::m_Instance = nullptr;
        // Handlers added by a test stay on the static event until they are cleared; a leftover one
        // would pass the next test's announcements to the store popup controller.
        cPopupManager::OnPopupAdded.Clear();
        // After the reset both requests are empty until a test calls initialise, so no controller
        // action that uses them may come before that call.
        cStorePopupController::g_WaitPopup.reset();
        cStorePopupController::g_SyncPopup.reset();
    }

    // A popup manager on a "Popups" object whose children are popups of the given kinds
    // (registered at once, scheduling on).
    template <typename... Popups>
    cPopupManager* MakeManager(std::initializer_list<const char*> names)
    {
        ::GameObject& root = Made("Popups");
        cPopupManager* manager = Add<cPopupManager>(root);
        manager->m_PopupsAttachedTo = manager->get_transform();
        // The fold over the comma operator runs left to right, so the first type takes the first
        // name, the second type the second, and so on. There must be at least as many names as
        // popup types.
        size_t i = 0;
        (AddPopup<Popups>(root, names.begin()[i++]), ...);
        return manager;
    }
    template <typename T> T* AddPopup(::GameObject& root, const char* name)
    {
        return Add<T>(Made(name, &root));
    }
    // Kept apart from MakeManager so that a test can make requests before the popups are
    // announced. InitialisePopups raises OnPopupAdded, so handlers have to be added before this
    // call.
    static void Register(cPopupManager* manager)
    {
        manager->InitialisePopups();
        manager->AllowPopupsToBeScheduled(true);
    }
    // Copies the queued names, head first, into plain strings, so that a test compares order and
    // text rather than managed string pointers.
    static std::vector<std::string> Queue(cPopupManager* manager)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < manager->m_PopupQueue->m_Size; ++i)
            names.push_back(Utf8(*static_cast<Managed::StringObject**>(Managed::ListElementAddress(manager->m_PopupQueue, i))));
        return names;
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Frame(kFrameTime);
    }

    ::GameObject& Made(const char* name, ::GameObject* parent = nullptr, bool active = true)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", nullptr);
        // The id is kept rather than the pointer because a test, or the destruction of a parent,
        // may remove the object before TearDown reaches it.
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        // Switched off before the caller can add a component, so whatever is added joins an object
        // that is already asleep.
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

    // Goes from the managed wrapper through its cached pointer to the native component and its
    // game object, because Made and Add take native objects. The native component must still
    // exist, as the pointer is not checked.
    static ::GameObject& NativeObjectOf(OrvexEngine::Component* component)
    {
        return *static_cast<::Component*>(static_cast<Managed::WrapperObject*>(component)->m_CachedPtr)->GetGameObjectPtr();
    }
    // Reads the object's own flag, so an inactive parent does not make this false.
    static bool Active(OrvexEngine::Component* component) { return component->get_gameObject()->get_activeSelf(); }

    // Steps until the popup leaves POPUP_SHOWN (at most `limit` frames); the time the popup's own
    // frames have added up (as it adds them) and the frame count when it left.
    struct Left
    {
        // Summed in float, one frame at a time, so that it rounds the way the popup's own timer
        // does; frames times 1/30 could land on the other side of a timeout.
        float seconds = 0.0f;
        int frames = 0;
        float secondsBefore = 0.0f; // before the frame in which it left
    };
    // The result brackets the closing moment: for a timeout T the popup left on the right frame
    // when secondsBefore <= T < seconds. A popup that is not shown on entry gives all zeros, and
    // one that never closes stops at the limit still in POPUP_SHOWN, so callers check the state as
    // well.
    Left StepUntilClosing(cPopupBase* popup, int limit, const std::function<void(float)>& eachFrame = {})
    {
        Left left;
        while (popup->GetPopupState() == POPUP_SHOWN && left.frames < limit)
        {
            // Runs before the frame with the time summed so far, so a change made by the callback
            // is already visible to the popup in the frame that follows.
            if (eachFrame)
                eachFrame(left.seconds);
            left.secondsBefore = left.seconds;
            Step();
            // Read after the step, so it is the length of the frame that has just run.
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
    // Only the title is given. The body is left unset to show that the popup overwrites a scene
    // text only when it has something to put there.
    popup->m_Title = Str("Please wait");
    Step();
    ASSERT_TRUE(popup->SetupPopup());
    ASSERT_TRUE(popup->OpenPopup(false));
    ASSERT_EQ(popup->GetPopupState(), POPUP_SHOWN) << "no Animation: shown at once";
    EXPECT_EQ(Utf8(popup->m_TitleComponent->get_text()), "Please wait");
    EXPECT_EQ(Utf8(popup->m_BodyComponent->get_text()), "Scene body") << "an empty text keeps the scene's";

    // 3000 frames are 100 s, well past the 60 s timeout, so a popup that fails to time out ends
    // the loop and fails the state check instead of hanging the test.
    const Left left = StepUntilClosing(popup, 3000);
    EXPECT_EQ(popup->GetPopupState(), POPUP_CLOSING);
    EXPECT_GT(left.seconds, 60.0f);
    EXPECT_LE(left.secondsBefore, 60.0f) << "the first frame past the timeout, not later";
    // 60 s at 30 frames a second is 1800 frames; the tolerance of 2 absorbs the rounding of 1/30
    // summed that many times.
    EXPECT_NEAR(left.frames, 1800, 2);
    // With no Animation to wait for, closing lasts a single frame, after which the popup is
    // inactive and its object switched off.
    Step();
    EXPECT_EQ(popup->GetPopupState(), POPUP_INACTIVE);
    EXPECT_FALSE(Active(popup));
}

// The sync popup against the store: when the sync is awaited and when it ends decide the frame.
struct SyncCase
{
    // Also becomes the test's name with spaces turned into underscores, so it must be unique and
    // hold only letters, digits and spaces.
    const char* name;
    bool store;         // a store manager exists
    // A negative value starts the store in NONE. 1.0e6 lies far beyond the 100 s the loop can run,
    // so that sync never ends.
    float syncEndsAt;   // seconds; < 0: never awaited, very large: awaited throughout
    // Read only when firstFrameAfterSync is false; the 0.0 in the 20 s case has no effect.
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
        // The store is asleep on an inactive object and is made the instance by hand, so the test
        // sets the sync state itself.
        store = Add<Quillon::cQuilStoreManager>(Made("Store", nullptr, false));
        Quillon::cQuilStoreManager::m_Instance = store;
        store->m_KestroSyncState = test.syncEndsAt >= 0.0f ? Quillon::STATE_SYNC : Quillon::NONE;
    }
    ::GameObject& object = Made("popup_sync");
    cPopupSync* popup = Add<cPopupSync>(object);
    Step();
    ASSERT_TRUE(popup->SetupPopup());
    ASSERT_TRUE(popup->OpenPopup(false));
    // -1 means the sync has not ended yet, which also keeps the callback from ending it a second
    // time.
    int syncEndedFrame = -1;
    int frame = 0;
    const Left left = StepUntilClosing(popup, 3000, [&](float seconds) {
        // Counted before the frame runs, so it is the 1-based number of the coming frame.
        // StepUntilClosing counts after the frame, so both numbers agree when the popup closes in
        // the very frame that first sees the sync ended.
        ++frame;
        if (store != nullptr && syncEndedFrame < 0 && test.syncEndsAt >= 0.0f && seconds > test.syncEndsAt)
        {
            store->m_KestroSyncState = Quillon::NONE;
            syncEndedFrame = frame;
        }
    });
    // Comes before the timing checks because a loop that stopped at its limit would give times
    // that mean nothing.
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

// Together the cases pin down the rule. Up to 7 s the popup stays whatever the store says, so a
// sync ending at 3 s still closes just past 7 s. After that it closes as soon as no sync is
// awaited, as at 20 s. At 60 s it closes even if the sync is still awaited, and without a store
// manager only that timeout applies.
INSTANTIATE_TEST_SUITE_P(
    CommonPopups, SyncPopupTest,
    ::testing::Values(SyncCase{"no sync awaited", true, -1.0f, 7.0f, false},
                      SyncCase{"sync ends at 20 s", true, 20.0f, 0.0f, true},
                      SyncCase{"sync ends at 3 s", true, 3.0f, 7.0f, false},
                      SyncCase{"sync awaited throughout", true, 1.0e6f, 60.0f, false},
                      SyncCase{"no store manager", false, -1.0f, 60.0f, false}),
    [](const ::testing::TestParamInfo<SyncCase>& info) {
        // Test names may hold only letters, digits and underscores: "sync ends at 20 s" becomes
        // "sync_ends_at_20_s".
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
    // The cases share one box and their order matters. Amounts below 2 hide the object and leave
    // the text alone, so the second 1 still reads "2.5k" from the case before it. From 1000 on the
    // amount is shown in thousands with at most one decimal: 12345 gives 12.3k, 3000 gives 3k
    // without a decimal, and a million keeps its group separator as 1,000k.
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

TEST_F(CommonPopupsTest, TheWaitPopupTakesThePopupCanvasPointerInputAwayWhileOpen)
{
    cPopupManager* manager = MakeManager<cPopupWait>({"popup_wait"});
    // The raycaster sits on the manager's own object, the root that the popups hang from, and the
    // popup reaches it through the manager's field.
    auto* raycaster = Add<OrvexEngine::UI::GraphicRaycaster>(NativeObjectOf(manager));
    manager->m_GraphicRaycaster = raycaster;
    Register(manager);
    manager->OpenPopup(Str("popup_wait"));
    Step();
    cPopupBase* popup = manager->GetPopup(Str("popup_wait"));
    ASSERT_EQ(popup->GetPopupState(), POPUP_SHOWN);
    EXPECT_FALSE(raycaster->get_enabled());
    popup->ClosePopup(false);
    // No frame runs between the close and this check: input comes back with the close call itself,
    // not when the popup becomes inactive.
    EXPECT_TRUE(raycaster->get_enabled());
}

// The store's sync popup opens only once the manager has announced it; hiding takes a queued one
// out of the queue and closes an open one.
TEST_F(CommonPopupsTest, TheSyncPopupWaitsForItsAnnouncementAndHidesFromTheQueueOrTheScreen)
{
    cPopupManager* manager = MakeManager<cPopupWait, cPopupSync>({"popup_store_wait", "popup_sync"});
    // Passes the manager's announcements on to the controller. It has to be in place before
    // Register, which is where the popups are announced.
    cPopupManager::OnPopupAdded.Add(nullptr, [](Managed::ObjectHeader*, Managed::StringObject* name) {
        cStorePopupController::popupAddedAction(name);
    });
    cStorePopupController::initialise(Str("popup_store_wait"));
    // The last argument makes the access silent. The same call with false, further down, does ask
    // for the popup.
    cStorePopupController::storeAccessDuringSyncAction(Str("StartPurchaseItem"), true);
    EXPECT_EQ(cStorePopupController::g_SyncPopup->GetFlags(), 0) << "a silent access shows nothing";
    cStorePopupController::manualFBLoginAction();
    EXPECT_EQ(cStorePopupController::g_SyncPopup->GetFlags(), Popup::kWanted);
    EXPECT_TRUE(Queue(manager).empty()) << "not announced yet";

    Register(manager);
    // Only the sync popup was asked for. The wait popup is announced in the same call but merely
    // gains its added flag.
    EXPECT_EQ(Queue(manager), (std::vector<std::string>{"popup_sync"})) << "fulfilled on the announcement";
    EXPECT_EQ(cStorePopupController::g_WaitPopup->GetFlags(), Popup::kAdded);
    // No frame has run since Register, so the popup is still queued when the sync ends.
    cStorePopupController::startOfSyncAction();
    cStorePopupController::endOfSyncAction();
    EXPECT_TRUE(Queue(manager).empty()) << "hidden while queued: out of the queue";
    Step();
    EXPECT_FALSE(manager->IsPopupActive(Str("popup_sync")));

    // Both requests come before any frame, so the second finds the popup wanted and already in the
    // queue.
    cStorePopupController::storeAccessDuringSyncAction(Str("StartPurchaseItem"), false);
    cStorePopupController::storeAccessDuringSyncAction(Str("StartPurchaseItem"), false);
    EXPECT_EQ(Queue(manager).size(), 1u) << "a second show while wanted asks nothing more";
    Step();
    ASSERT_TRUE(manager->IsPopupActive(Str("popup_sync")));
    cStorePopupController::endOfSyncAction();
    // An open popup cannot simply be dropped like a queued one: it passes through POPUP_CLOSING
    // and needs one more frame to leave the active popups.
    EXPECT_EQ(manager->GetPopup(Str("popup_sync"))->GetPopupState(), POPUP_CLOSING) << "open: closed";
    Step();
    EXPECT_FALSE(manager->IsPopupActive(Str("popup_sync")));

    // A hide before the announcement cancels the request.
    cStorePopupController::initialise(Str("popup_store_wait"));
    cStorePopupController::g_WaitPopup->show();
    // Both calls come before Register, so an announcement finds no request left to fulfil.
    cStorePopupController::g_WaitPopup->hide();
    Register(manager);
    EXPECT_TRUE(Queue(manager).empty());
}

// A sync popup that closed itself (its time-out) while still wanted opens again on the next
// request: a later log-in the player starts shows it instead of nothing.
TEST_F(CommonPopupsTest, TheSyncPopupClosedByItselfWhileWantedOpensAgainOnTheNextRequest)
{
    cPopupManager* manager = MakeManager<cPopupWait, cPopupSync>({"popup_store_wait", "popup_sync"});
    cPopupManager::OnPopupAdded.Add(nullptr, [](Managed::ObjectHeader*, Managed::StringObject* name) {
        cStorePopupController::popupAddedAction(name);
    });
    cStorePopupController::initialise(Str("popup_store_wait"));
    Register(manager);
    cStorePopupController::manualFBLoginAction();
    Step();
    ASSERT_TRUE(manager->IsPopupActive(Str("popup_sync")));
    // Closes the popup directly rather than through the controller, so the controller's request
    // does not hear of it and keeps its wanted flag.
    manager->GetPopup(Str("popup_sync"))->ClosePopup(false); // as its time-out closes it
    Step();
    ASSERT_FALSE(manager->IsPopupActive(Str("popup_sync")));
    EXPECT_EQ(cStorePopupController::g_SyncPopup->GetFlags(), Popup::kAdded | Popup::kWanted);
    // The wanted flag alone must not swallow this request. The popup is neither queued nor open
    // any more, unlike the repeated show in the test above, so it is queued again.
    cStorePopupController::manualFBLoginAction();
    EXPECT_EQ(Queue(manager), (std::vector<std::string>{"popup_sync"})) << "the second log-in shows it again";
    Step();
    EXPECT_TRUE(manager->IsPopupActive(Str("popup_sync")));
}

// The unlock popup: its contents for a high score (the empty queue's answer), the music and sounds,
// and the taps that close it.
class UnlockPopupTest : public CommonPopupsTest
{
protected:
    void SetUp() override
    {
        // Runs first because it clears the statics that the lines below fill in.
        CommonPopupsTest::SetUp();
        ::GameObject& game = Made("Game");
        m_Game = Add<cGameManager>(game);
        cGameManager::s_Instance = m_Game;
        m_Audio = Add<cAudioManager>(game);
        m_Game->m_AudioManager = m_Audio;
        m_Player = Add<cSaveDataComponent_Player>(Made("Player"));
        // A fatal failure here keeps the test body from running with a player instance that is not
        // the one set up below.
        ASSERT_EQ(cSaveDataComponent_Player::GetInstance(), m_Player);
        // The high-score popup is expected to show this character.
        m_Player->GetSaveData()->m_EquippedCharacter = Dudazez;
        m_Unlocks = Add<cUnlockedItemManager>(Made("Unlocks"));

        m_Manager = MakeManager<cPopupUnlockedMessage>({"popup_unlocked_message"});
        m_Popup = static_cast<cPopupUnlockedMessage*>(m_Manager->GetPopup(Str("popup_unlocked_message")));
        Register(m_Manager);
        m_Popup = static_cast<cPopupUnlockedMessage*>(m_Manager->GetPopup(Str("popup_unlocked_message")));
        ASSERT_NE(m_Popup, nullptr);
        ::GameObject& object = NativeObjectOf(m_Popup);
        m_Popup->m_UnlockedText = Text(object, "Unlocked", "scene");
        m_Popup->m_MessageText = Text(object, "Message", "scene");
        m_Popup->m_HighscoreText = Text(object, "Highscore", "scene");
        // The character and the gadget are only placed under the popup and not assigned to it, so
        // the popup has to find them itself. The share action is assigned by hand.
        m_Character = Add<c3DMenuCharacter>(Made("Character", &object));
        m_Gadget = Add<cUpgrade3DObject>(Made("Gadget", &object));
        m_Share = Add<cShareAction>(Made("Share", &object));
        m_Popup->m_ShareAction = m_Share;
    }

    cGameManager* m_Game = nullptr;
    cAudioManager* m_Audio = nullptr;
    cSaveDataComponent_Player* m_Player = nullptr;
    cUnlockedItemManager* m_Unlocks = nullptr;
    cPopupManager* m_Manager = nullptr;
    cPopupUnlockedMessage* m_Popup = nullptr;
    c3DMenuCharacter* m_Character = nullptr;
    cUpgrade3DObject* m_Gadget = nullptr;
    cShareAction* m_Share = nullptr;
};

TEST_F(UnlockPopupTest, ANewHighScoreShowsTheScoreTheEquippedCharacterAndSilencesTheMusic)
{
    // The request only queues the popup; the next frame opens it and fills in its contents.
    m_Unlocks->ShowRewardPopup(HIGHSCORE, Str("12,345"));
    EXPECT_EQ(Queue(m_Manager), (std::vector<std::string>{"popup_unlocked_message"}));
    Step();
    ASSERT_EQ(m_Popup->GetPopupState(), POPUP_SHOWN);
    EXPECT_EQ(Utf8(m_Popup->m_MessageText->get_text()), "You got a");
    EXPECT_EQ(Utf8(m_Popup->m_UnlockedText->get_text()), "New Highscore!");
    EXPECT_EQ(Utf8(m_Popup->m_HighscoreText->get_text()), "12,345");
    EXPECT_TRUE(m_Popup->m_HighscoreText->get_enabled());
    EXPECT_TRUE(m_Share->m_ShareHighscore);
    EXPECT_EQ(Utf8(m_Share->m_ScoreToShare), "12,345");
    EXPECT_EQ(m_Popup->m_3DMenuCharacter.Get(), m_Character) << "found among the children";
    EXPECT_TRUE(m_Character->get_enabled());
    EXPECT_EQ(m_Character->m_CharacterSelected, Dudazez);
    EXPECT_TRUE(m_Character->m_bDoFidget);
    // A high score shows the character, so the gadget model is switched off.
    EXPECT_FALSE(m_Gadget->get_enabled());
    EXPECT_FALSE(m_Audio->m_bMusicOn);
    EXPECT_EQ(m_Audio->m_LastSound, UI_TRANSITION) << "the open's sound after the popup's own";
    EXPECT_EQ(m_Audio->m_SoundsPlayed, 2);

    // The empty queue's answer on the next open.
    m_Popup->UpdateContents();
    // The first open used up the queued reward, so this refresh finds none and falls back to a
    // fixed text while the item type stays HIGHSCORE.
    EXPECT_EQ(Utf8(m_Popup->m_HighscoreText->get_text()), "highscore!");
    EXPECT_EQ(m_Popup->m_ItemType, HIGHSCORE);
}

TEST_F(UnlockPopupTest, ATapClosesItAndBringsTheMusicBackWhenEnabled)
{
    // One popup goes through all three rounds, so each round must end with it inactive before the
    // next request.
    const struct
    {
        bool musicEnabled;
        bool touch; // else the back key
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& test : cases)
    {
        m_Game->m_bMusicEnabled = test.musicEnabled;
        // Set again in each round because opening the popup turns the music off and the fade count
        // would otherwise add up over the rounds.
        m_Audio->m_bMusicOn = true;
        m_Audio->m_MusicFades = 0;
        m_Unlocks->ShowRewardPopup(HIGHSCORE, Str("100"));
        Step();
        ASSERT_EQ(m_Popup->GetPopupState(), POPUP_SHOWN);
        // Three frames without input show that the popup does not close just because time passes.
        Step(3);
        EXPECT_EQ(m_Popup->GetPopupState(), POPUP_SHOWN) << "no tap, no close";
        if (test.touch)
        {
            Began(0, 10.0f, 10.0f);
            Step();
            // Lifts the finger so that the next round starts without a touch. No frame follows
            // before the state is checked, so the close belongs to the frame that saw the touch
            // begin.
            Ended(0);
        }
        else
        {
            // No step is needed here: the back key closes the popup within the call.
            m_Manager->SendBackButtonEvent();
        }
        EXPECT_EQ(m_Popup->GetPopupState(), POPUP_CLOSING) << test.musicEnabled << test.touch;
        EXPECT_EQ(m_Audio->m_bMusicOn, test.musicEnabled);
        // With music disabled in the settings no fade may start at all; otherwise exactly one
        // fade-in of 2 s does.
        EXPECT_EQ(m_Audio->m_MusicFades, test.musicEnabled ? 1 : 0);
        if (test.musicEnabled)
        {
            EXPECT_TRUE(m_Audio->m_LastFadeIn);
            EXPECT_FLOAT_EQ(m_Audio->m_LastFadeLength, 2.0f);
        }
        Step(2);
        EXPECT_EQ(m_Popup->GetPopupState(), POPUP_INACTIVE);
    }
}

// A tap on the share button is the button's; any other tap closes the popup.
TEST_F(UnlockPopupTest, ATapOnTheShareButtonLeavesThePopupOpen)
{
    // Needed by this test alone, which reads a real camera's pixel rectangle and has the popup
    // test a screen point against a RectTransform.
    RegisterCameraInternalCalls();
    RegisterUIInternalCalls();
    ::GameObject* cameraObject = CreateGameObject("Popup Camera", 1, 0, "Transform", "Camera", nullptr);
    // Made gives its objects a RectTransform and no camera, so this object is created directly and
    // has to be recorded by hand for TearDown.
    m_Made.push_back(cameraObject->GetInstanceID());
    auto* camera = static_cast<OrvexEngine::Camera*>(ScriptingWrapperFor(cameraObject->QueryComponentByClassID(20)));
    ::GameObject& cameras = Made("Cameras");
    cUICameraManager* cameraManager = Add<cUICameraManager>(cameras);
    cUICameraManager::m_Instance = cameraManager;
    // Set before the popup is requested, since the popup holds this camera once it is open, as
    // checked below.
    cameraManager->m_PopupCamera = camera;
    // The share button straight ahead of the camera: the screen's centre falls on it.
    auto* shareRect = static_cast<OrvexEngine::RectTransform*>(m_Share->get_transform().Get());
    // Small enough that a tap near the corner of the screen misses it, while the centre still hits
    // it.
    shareRect->set_sizeDelta(OrvexEngine::Vector2(50.0f, 50.0f));
    shareRect->set_position(OrvexEngine::Vector3(0.0f, 0.0f, 100.0f));

    m_Unlocks->ShowRewardPopup(HIGHSCORE, Str("100"));
    Step();
    ASSERT_EQ(m_Popup->GetPopupState(), POPUP_SHOWN);
    // These two checks guard the taps below: without the button's rectangle and the camera, a tap
    // could not be matched to the button.
    ASSERT_EQ(m_Popup->m_ShareButtonRect.Get(), shareRect);
    ASSERT_EQ(m_Popup->m_PopupCamera.Get(), camera);
    const OrvexEngine::Rect pixels = camera->get_pixelRect();
    // The pixel rectangle's origin is added because it need not be zero. A 640 by 480 view at the
    // origin gives (320, 240).
    const OrvexEngine::Vector2 centre(pixels.get_x() + pixels.get_width() / 2, pixels.get_y() + pixels.get_height() / 2);
    // Hands the popup a screen position directly, so no touch or frame is involved and the state
    // can be read straight after.
    m_Popup->ProcessInput(centre);
    EXPECT_EQ(m_Popup->GetPopupState(), POPUP_SHOWN) << "the share button's tap";
    // Five pixels in from the corner is still on the screen but off the button. The popup is still
    // open from the first tap, so this one alone closes it.
    m_Popup->ProcessInput(OrvexEngine::Vector2(pixels.get_x() + 5.0f, pixels.get_y() + 5.0f));
    EXPECT_EQ(m_Popup->GetPopupState(), POPUP_CLOSING);
}
} // namespace UITest
