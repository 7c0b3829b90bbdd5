#pragma once
// The social displays' tests' world, on the popup tests' (fixed frames through the time manager,
// logged messages captured): the social player manager with the modes "Main" and "Weekly" of
// five periods and a default picture, me (my own account only until a test adds more), the
// Facebook manager over the recording SDK layer (logged out), the text kit's classes with a
// fixed-metric font that covers printable ASCII only, and builders for avatar rows (picture,
// rank, name with its fallback text, score and the no-score object) and leaderboard displays
// (made asleep, woken when the test activates them).

#include "Game/UI/tests/PopupTestSupport.h"

#include "Game/Social/AvatarDisplay.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/LeaderboardDisplay.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/Text.h"
#include "ScriptApi/UiLibrary/tests/TextTestFonts.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>
#include <vector>

namespace SocialDisplaysTests
{
using OrvexEngine::Ref;
using UITest::Str;
using UITest::Utf8;

class SocialDisplaysTest : public UITest::PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(),
                                        {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        // What the rows' texts and pictures reach.
        RegisterUIInternalCalls();
        RegisterTextGeneratorInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        RegisterSpriteInternalCalls();
        RegisterScreenInternalCalls();
        Facebook::FB::ResetForTesting("");
        cFacebookManager::ResetForTesting();
        cGameCenterManager::s_Instance = nullptr;
        m_FrameSeconds = 0.25; // the polling interval (1.5 s) is six frames
        m_Font = TextTestFonts::MakeFixedMetricFont();

        m_Social = New<cSocialPlayerManager>();
        cSocialPlayerManager::s_Instance = m_Social;
        m_Social->AddLeaderboardMode(Str("Main"));
        m_Social->AddLeaderboardMode(Str("Weekly"), true, 5);
        m_DefaultAvatar = OrvexEngine::Texture2D::New(4, 4);
        Keep(m_DefaultAvatar);
        m_Social->m_DefaultPlayerTexture = m_DefaultAvatar;
        m_Me = cSocialPlayer::New(SOCIAL_SELF, Str("self"), Str("Myself"), Str(""), nullptr);
        m_Social->m_Me = m_Me;
        m_Social->AddPlayer(m_Me);
        m_Facebook = New<cFacebookManager>();
        cFacebookManager::s_Instance = m_Facebook;
    }

    void TearDown() override
    {
        cSocialPlayerManager::s_Instance = nullptr;
        cFacebookManager::ResetForTesting();
        cGameCenterManager::s_Instance = nullptr;
        Facebook::FB::ResetForTesting("");
        PopupTest::TearDown();
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
        m_Handles.clear();
        DestroySingleObject(m_Font);
    }

    template <typename T> T* New()
    {
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        Keep(object);
        return object;
    }
    void Keep(Managed::ObjectHeader* object) { m_Handles.push_back(Managed::GCHandleNew(object)); }

    static OrvexEngine::GameObject* Wrap(::GameObject& native) { return UiEventTest::UiWorld::Wrap(native); }
    static OrvexEngine::RectTransform* RectOf(::GameObject& native)
    {
        return static_cast<OrvexEngine::RectTransform*>(Wrap(native)->get_transform().Get());
    }

    // A graphic's object: a rect with a canvas renderer.
    ::GameObject& Drawn(const char* name, ::GameObject& parent)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", "CanvasRenderer", nullptr);
        m_Made.push_back(made->GetInstanceID());
        made->GetTransform().SetParent(&parent.GetTransform());
        return *made;
    }
    TMPro::TextMeshProUGUI* TextOn(::GameObject& parent, const char* name)
    {
        ::GameObject& object = Drawn(name, parent);
        auto* text = Add<TMPro::TextMeshProUGUI>(object);
        text->set_font(TextTestFonts::WrapperOf(m_Font));
        RectOf(object)->set_sizeDelta(OrvexEngine::Vector2(400.0f, 40.0f));
        return text;
    }

    // A row on an object of its own: every reference set.
    cAvatarDisplay* Row(const char* name, ::GameObject* parent = nullptr, bool active = true)
    {
        ::GameObject& object = Made(name, parent);
        if (!active)
            Wrap(object)->SetActive(false);
        cAvatarDisplay* row = Add<cAvatarDisplay>(object);
        row->m_Avatar = Add<OrvexEngine::UI::Image>(Drawn("Picture", object));
        row->m_PlayerName = TextOn(object, "Name");
        row->m_AlternateFontText = Add<OrvexEngine::UI::Text>(Drawn("Fallback Name", object));
        row->m_Score = TextOn(object, "Score");
        row->m_Rank = TextOn(object, "Rank");
        row->m_NoScoreSetObject = Wrap(Made("No Score", &object));
        return row;
    }

    // A display (asleep) whose rows go into its "Content" child, made from an inactive row
    // template; the content stretches across the top of the display.
    cLeaderboardDisplay* Display(std::vector<eSocialType> services, int poolSize = 3, bool global = false)
    {
        ::GameObject& object = Made(global ? "Global Leaderboard" : "Leaderboard");
        Wrap(object)->SetActive(false);
        m_DisplayObject = &object;
        ::GameObject& content = Made("Content", &object);
        m_Content = &content;
        OrvexEngine::RectTransform* rect = RectOf(content);
        rect->set_anchorMin(OrvexEngine::Vector2(0.0f, 1.0f));
        rect->set_anchorMax(OrvexEngine::Vector2(1.0f, 1.0f));
        cLeaderboardDisplay* display = global ? Add<cLeaderboardDisplay_GlobalNative>(object) : Add<cLeaderboardDisplay>(object);
        display->m_AddItemsToObject = Wrap(content);
        display->m_ItemTemplate = Row("Row template", &object, false)->get_gameObject();
        display->m_InitialPoolSize = poolSize;
        display->m_FirstItemPos = 10.0f;
        display->m_SocialTypes = Services(services);
        return display;
    }
    static Managed::Array<eSocialType>* Services(const std::vector<eSocialType>& services)
    {
        auto* types = static_cast<Managed::Array<eSocialType>*>(
            Managed::ArrayNew(Managed::ClassOf<eSocialType>(), static_cast<int32_t>(services.size())));
        for (size_t i = 0; i < services.size(); ++i)
            (*types)[static_cast<int32_t>(i)] = services[i];
        return types;
    }
    // Wakes the display (Awake, OnEnable); its first poll comes with the next frame.
    void Show(cLeaderboardDisplay* display) { display->get_gameObject()->SetActive(true); }

    cSocialPlayer* Friend(eSocialType service, const char* id, const char* first, int best)
    {
        cSocialPlayer* player = cSocialPlayer::New(service, Str(id), Str(first), Str(""), nullptr);
        player->SetHighscore(best, Str("Main"), -1, -1);
        m_Social->AddPlayer(player);
        return player;
    }

    // The visible rows in sibling order: "rank name score".
    std::vector<std::string> Rows(cLeaderboardDisplay* display)
    {
        std::vector<std::string> rows;
        OrvexEngine::Transform& parent = *display->m_AddItemsToObjectTransform;
        for (int32_t i = 0; i < parent.get_childCount(); ++i)
        {
            Ref<OrvexEngine::GameObject> child = parent.GetChild(i)->get_gameObject();
            if (!child->get_activeSelf())
                continue;
            Ref<cAvatarDisplay> row = child->GetComponent<cAvatarDisplay>();
            if (!row)
            {
                rows.push_back(Utf8(child->get_name()));
                continue;
            }
            std::string name = Utf8(row->m_PlayerName->get_text());
            if (name.empty())
                name = Utf8(row->m_AlternateFontText->get_text());
            rows.push_back(Utf8(row->m_Rank->get_text()) + " " + name + " " + Utf8(row->m_Score->get_text()));
        }
        return rows;
    }
    static std::vector<std::string> Logged(int type)
    {
        std::vector<std::string> lines;
        for (const auto& entry : RecordingScripts::LogCapture::Entries())
            if (entry.type == type)
                lines.push_back(entry.message);
        return lines;
    }

    ::Font* m_Font = nullptr;
    cSocialPlayerManager* m_Social = nullptr;
    cSocialPlayer* m_Me = nullptr;
    cFacebookManager* m_Facebook = nullptr;
    OrvexEngine::Texture2D* m_DefaultAvatar = nullptr;
    ::GameObject* m_DisplayObject = nullptr;
    ::GameObject* m_Content = nullptr;
    std::vector<Managed::GCHandle> m_Handles;
};
} // namespace SocialDisplaysTests
