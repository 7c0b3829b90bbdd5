// The message popups over the real popup manager: the news message read from the remote-data
// manager's preferences, its buttons and its link handed to the platform as it came, the close when
// a text is missing, the message counted as shown either way; the simple popup's texts; the
// prompts opened by their managers' request events.
#include "Game/Services/tests/RemoteDataTestSupport.h"

#include "Game/Services/LocalNotificationManager.h"
#include "Game/Services/RateMeManager.h"
#include "Game/StoreFront/MessagePopups.h"
#include "Game/UI/PopupManager.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"

namespace
{
using RemoteDataTests::RemoteDataTest;
using UITest::Str;
using UITest::Utf8;

// The fixture puts a popup manager and a remote-data manager into one world. A test that opens
// popups first makes them under m_Popups, then calls StartPopups, and only then opens them by
// name.
class MessagePopupsTest : public RemoteDataTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so everything this fixture adds
        // or resets happens while the base's world exists.
        RemoteDataTest::SetUp();
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(), {kTextComponentsAssemblyFileName});
        RegisterUIInternalCalls();
        RegisterTextGeneratorInternalCalls();
        // The instance and the event are static and outlive a test, so they are emptied before a
        // new manager is made as well as in TearDown.
        cPopupManager::m_Instance = nullptr;
        cPopupManager::OnPopupAdded.Clear();
        m_Remote = MakeManager(false);
        RemoteFrame(); // its start
        m_Popups = &Made("Popups");
        m_Manager = Add<cPopupManager>(*m_Popups);
        // MakePopup hangs its objects under this same object, so the popups made there sit below
        // the transform the manager works with.
        m_Manager->m_PopupsAttachedTo = UiEventTest::UiWorld::Wrap(*m_Popups)->get_transform();
    }

    void TearDown() override
    {
        // These statics point at objects of this test's world. They are cleared before the base
        // takes that world down, so that no later test finds a pointer to an object that is gone.
        cPopupManager::m_Instance = nullptr;
        cPopupManager::OnPopupAdded.Clear();
        cRateMeManager::s_Instance = nullptr;
        cLocalNotificationManager::s_Instance = nullptr;
        RemoteDataTest::TearDown();
    }

    // A popup of class T under the popup canvas, with the page tests' clips as its in and out clips.
    template <class T>
    T* MakePopup(const char* name)
    {
        ::GameObject& object = Made(name, m_Popups, true);
        T* popup = Add<T>(object);
        popup->m_OpenAnimationName = Str("PageIn");
        popup->m_CloseAnimationName = Str("PageOut");
        // The popup starts switched off, which is also the state the news test expects the object
        // to be back in once the popup is POPUP_INACTIVE.
        object.Deactivate();
        return popup;
    }
    TMPro::TextMeshProUGUI* Text(const char* name, ::GameObject& parent, const char* sceneText)
    {
        ::GameObject& object = Made(name, &parent);
        // The object is switched off before the component goes on, the other way round from
        // MakePopup, so the text is never added to an active object.
        object.Deactivate();
        auto* text = Add<TMPro::TextMeshProUGUI>(object);
        text->set_text(Str(sceneText));
        return text;
    }
    static ::GameObject& NativeOf(OrvexEngine::Component* component)
    {
        // The managed wrapper holds a pointer to its native component, and that component knows
        // its game object. Nothing is checked on the way, so the component must be non-null and
        // not yet destroyed.
        return *static_cast<::Component*>(static_cast<Managed::WrapperObject*>(component)->m_CachedPtr)->GetGameObjectPtr();
    }

    // The news popup with its texts and button rows.
    cPopupQVMessage* MakeNewsPopup(bool withBodyText = true)
    {
        // The object's name is the key the tests hand to OpenPopup, ClosePopup and IsPopupActive,
        // so it has to match those strings exactly.
        cPopupQVMessage* popup = MakePopup<cPopupQVMessage>("popup_QV_Message");
        ::GameObject& object = NativeOf(popup);
        popup->m_TitleText = Text("Title", object, "Scene title");
        // Without the body text the field stays unset, which is how the last news case takes the
        // component away while the message itself is complete.
        if (withBodyText)
            popup->m_BodyText = Text("Body", object, "Scene body");
        popup->m_Doublebuttons = UiEventTest::UiWorld::Wrap(Made("Two buttons", &object));
        popup->m_SingleButton = UiEventTest::UiWorld::Wrap(Made("One button", &object));
        return popup;
    }

    // A message as the remote-data manager stores it: new, not shown yet.
    static void StoreMessage(const char* title, const char* body, const char* url)
    {
        // All three keys are written on every call, an empty text as an empty string, so one case
        // cannot inherit a title, body or link from the case before it.
        for (auto [key, value] : {std::pair{"crc_qv_message_title_key", title}, std::pair{"crc_qv_message_message_key", body},
                                  std::pair{"crc_qv_message_url_key", url}})
            OrvexEngine::PlayerPrefs::SetString(Str(key), Str(value));
        // An earlier showing leaves the state at STATE_DISPLAYED_MESSAGE. Setting it back here is
        // what makes HasGotNewQVMessage true again for the next message.
        OrvexEngine::PlayerPrefs::SetInt(Str("crc_qv_message_state_key"), cRemoteDataManager::STATE_GOT_NEW_MESSAGE);
    }

    // In the looping tests this runs again for each new popup, because the one from the pass
    // before has been destroyed.
    void StartPopups()
    {
        m_Manager->InitialisePopups();
        m_Manager->AllowPopupsToBeScheduled(true);
    }
    // Frames until the popup's state is `state` (at most `limit`); whether it got there.
    bool FramesUntil(cPopupBase* popup, ePopupState state, int limit = 60)
    {
        // The state is read before each frame, so a popup already in the wanted state costs no
        // frame at all. With the limit of 60, a state reached in the 60th frame still counts, as
        // it is compared once more after the loop.
        for (int i = 0; i < limit && popup->GetPopupState() != state; ++i)
            RemoteFrame();
        return popup->GetPopupState() == state;
    }

    cRemoteDataManager* m_Remote = nullptr;
    ::GameObject* m_Popups = nullptr;
    cPopupManager* m_Manager = nullptr;
};

// One message together with the outcome expected of it. The field twoButtons is looked at only
// when shows is true.
struct NewsCase
{
    const char* name;
    const char* title;
    const char* body;
    const char* url;
    bool bodyText; // the popup has its body text component
    bool shows;
    bool twoButtons;
};

TEST_F(MessagePopupsTest, TheNewsMessageShowsWithItsButtonsOrClosesAtOnceAndCountsAsShownEitherWay)
{
    // The third row carries a link and is still expected to close: a link does not make up for a
    // missing body.
    const NewsCase cases[] = {
        {"a link shows both buttons", "News", "Something new", "https://news.example/page?id=1", true, true, true},
        {"no link shows the single button", "News", "Something new", "", true, true, false},
        {"no body closes at once", "News", "", "https://news.example/", true, false, false},
        {"no title closes at once", "", "Something new", "", true, false, false},
        {"no body text component closes at once", "News", "Something new", "", false, false, false},
    };
    for (const NewsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPopupQVMessage* popup = MakeNewsPopup(c.bodyText);
        StartPopups();
        StoreMessage(c.title, c.body, c.url);
        ASSERT_TRUE(m_Remote->HasGotNewQVMessage());
        m_Manager->OpenPopup(Str("popup_QV_Message"));
        // One frame lets the queued popup be set up. The two checks that follow stand before the
        // branch, so they hold for a refused message just as for a shown one.
        RemoteFrame();
        EXPECT_FALSE(m_Remote->HasGotNewQVMessage()) << "shown as soon as it is set up";
        EXPECT_EQ(PrefInt("crc_qv_message_state_key"), cRemoteDataManager::STATE_DISPLAYED_MESSAGE);
        if (c.shows)
        {
            ASSERT_TRUE(FramesUntil(popup, POPUP_SHOWN));
            EXPECT_EQ(Utf8(popup->m_TitleText->get_text()), c.title);
            EXPECT_EQ(Utf8(popup->m_BodyText->get_text()), c.body);
            EXPECT_EQ(popup->m_Doublebuttons->get_activeSelf(), c.twoButtons);
            // The two button rows exclude each other: whichever way the link decides, exactly one
            // of them is active.
            EXPECT_EQ(popup->m_SingleButton->get_activeSelf(), !c.twoButtons);
            EXPECT_TRUE(m_Manager->IsPopupActive(Str("popup_QV_Message")));
            m_Manager->ClosePopup(Str("popup_QV_Message"));
        }
        else
        {
            EXPECT_NE(popup->GetPopupState(), POPUP_SHOWN);
            // In the case without a body the title is "News", yet the scene's text is still there,
            // so the title is not written when another part is missing.
            EXPECT_EQ(Utf8(popup->m_TitleText->get_text()), "Scene title") << "nothing is shown";
        }
        ASSERT_TRUE(FramesUntil(popup, POPUP_INACTIVE));
        EXPECT_FALSE(m_Manager->AreAnyPopupsActive());
        EXPECT_FALSE(popup->get_gameObject()->get_activeSelf());
        // Showing or refusing a message does not open its link by itself; that takes a press of
        // the button.
        EXPECT_TRUE(m_Application->OpenedURLs().empty());
        // The next pass makes another popup with the same name, so this one has to go first or the
        // name would stand for two objects.
        DestroyObjectChecked(&NativeOf(popup), false);
    }
}

TEST_F(MessagePopupsTest, TheLinkButtonClosesThePopupAndHandsTheLinkOverAsItCame)
{
    // The second link has a query, an escaped space and a fragment, the parts that would come out
    // changed if the link were escaped again or cut.
    for (const char* url : {"", "https://news.example/story?id=7&from=news%20popup#top"})
    {
        SCOPED_TRACE(url);
        cPopupQVMessage* popup = MakeNewsPopup();
        StartPopups();
        StoreMessage("News", "Body", url);
        m_Manager->OpenPopup(Str("popup_QV_Message"));
        ASSERT_TRUE(FramesUntil(popup, POPUP_SHOWN));
        popup->ButtonPressed();
        if (*url == '\0')
        {
            EXPECT_EQ(popup->GetPopupState(), POPUP_SHOWN) << "without a link the button does nothing";
            EXPECT_TRUE(m_Application->OpenedURLs().empty());
            m_Manager->ClosePopup(Str("popup_QV_Message"));
        }
        else
        {
            // No frame has passed since the press, so the closing starts and the link is handed
            // over within ButtonPressed itself.
            EXPECT_EQ(popup->GetPopupState(), POPUP_CLOSING);
            // The list holds this single entry because the pass with the empty link opened
            // nothing.
            EXPECT_EQ(m_Application->OpenedURLs(), (std::vector<std::string>{url}));
        }
        ASSERT_TRUE(FramesUntil(popup, POPUP_INACTIVE));
        DestroyObjectChecked(&NativeOf(popup), false);
    }
}

TEST_F(MessagePopupsTest, WithoutTheRemoteDataManagerTheNewsPopupClosesAgain)
{
    cPopupQVMessage* popup = MakeNewsPopup();
    StartPopups();
    StoreMessage("News", "Body", "");
    // Only the static instance is taken away. The stored message stays in the preferences, so it
    // is the missing manager that makes the popup close and not a missing text.
    cRemoteDataManager::s_Instance = nullptr;
    m_Manager->OpenPopup(Str("popup_QV_Message"));
    // FramesUntil reads the state before it runs a frame, so without this frame it could be
    // satisfied by a popup that has not opened yet.
    RemoteFrame();
    ASSERT_TRUE(FramesUntil(popup, POPUP_INACTIVE));
    EXPECT_EQ(Utf8(popup->m_PopupTitle), "");
    // The message still counts as new, so it is not used up by a popup that could not read it.
    EXPECT_EQ(PrefInt("crc_qv_message_state_key"), cRemoteDataManager::STATE_GOT_NEW_MESSAGE);
}

TEST_F(MessagePopupsTest, TheSimplePopupShowsTheTextsItWasSetUpWith)
{
    cPopupSimple* popup = MakePopup<cPopupSimple>("popup_simple");
    ::GameObject& object = NativeOf(popup);
    popup->m_TitleComponent = Text("Title", object, "");
    popup->m_BodyComponent = Text("Body", object, "");
    popup->m_ButtonTextComponent = Text("Button", object, "");
    popup->m_Title = Str("Saved");
    popup->m_Body = Str("Your progress is safe.");
    popup->m_ButtonText = Str("OK");
    // SetupPopup is called directly, so this test needs neither StartPopups nor any frame.
    EXPECT_TRUE(popup->SetupPopup());
    EXPECT_EQ(Utf8(popup->m_TitleComponent->get_text()), "Saved");
    EXPECT_EQ(Utf8(popup->m_BodyComponent->get_text()), "Your progress is safe.");
    EXPECT_EQ(Utf8(popup->m_ButtonTextComponent->get_text()), "OK");
    // Without its text components it still sets up.
    popup->m_BodyComponent = nullptr;
    EXPECT_TRUE(popup->SetupPopup());
}

TEST_F(MessagePopupsTest, ThePromptsOpenFromTheirManagersRequestEvents)
{
    cPopupRateMePrompt* rateMe = MakePopup<cPopupRateMePrompt>("popup_rate_me");
    cPopupLocalNotificationPermissions* permissions = MakePopup<cPopupLocalNotificationPermissions>("popup_notification_permissions");
    StartPopups();
    ::GameObject& managers = Made("Managers");
    // The managers sit on an inactive object, and the test raises their request events itself with
    // Invoke.
    managers.Deactivate();
    auto* rateMeManager = Add<cRateMeManager>(managers);
    auto* notifications = Add<cLocalNotificationManager>(managers);
    // As the scene wires them: each request event queues its prompt by name.
    const Managed::MethodRecord* open = nullptr;
    // The method is looked up by name and by its single parameter, which tells it from any
    // overload with another count. The loop does not stop at a match, so the last one would win.
    for (const Managed::MethodRecord* method : Managed::ClassOf<cPopupManager>()->m_Methods)
        if (std::string(method->m_Name) == "OpenPopup" && method->ParamCount() == 1)
            open = method;
    ASSERT_NE(open, nullptr);
    // The call carries its argument with it, so Invoke needs none. The string must equal the name
    // given to MakePopup, or the request would open nothing the test waits for.
    rateMeManager->m_RequestRateMeAction->AddCall(
        OrvexEngine::Events::CachedInvokableCall<Managed::ObjectHeader*>::New(m_Manager, open, Str("popup_rate_me")));
    notifications->m_RequestPermissionAction->AddCall(
        OrvexEngine::Events::CachedInvokableCall<Managed::ObjectHeader*>::New(m_Manager, open, Str("popup_notification_permissions")));

    EXPECT_TRUE(rateMe->SetupPopup());
    rateMeManager->m_RequestRateMeAction->Invoke();
    ASSERT_TRUE(FramesUntil(rateMe, POPUP_SHOWN));
    m_Manager->ClosePopup(Str("popup_rate_me"));
    // The first prompt has to be fully closed before the second is requested, so that the second
    // does not depend on how the manager treats two popups at once.
    ASSERT_TRUE(FramesUntil(rateMe, POPUP_INACTIVE));

    EXPECT_TRUE(permissions->SetupPopup());
    notifications->m_RequestPermissionAction->Invoke();
    ASSERT_TRUE(FramesUntil(permissions, POPUP_SHOWN));
}
} // namespace
