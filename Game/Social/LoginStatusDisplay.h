#pragma once
// The login buttons' labels: "Log In" while logged out, the logged-in text while logged in and,
// for Facebook, "Logging In" while a login is under way. Each display polls its service manager
// every m_CheckFrequency seconds and rewrites its label only when the state it shows changes.
// cFBLoginStatusDisplay follows the Facebook manager; cGCLoginStatusDisplay ("Log Out") and
// cGameCenterLoginStatusDisplay ("Open") the Game Center manager. Main thread only.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

namespace TMPro
{
struct TextMeshProUGUI;
}
namespace OrvexEngine::UI
{
struct Text;
}

namespace QVSocial
{
// The three displays' fields and steps; each class registers its own fields in its own order.
struct cLoginStatusDisplayCommon : OrvexEngine::MonoBehaviour
{
    float m_CheckFrequency = 0.5f;
    float m_Timer = 0.0f;
    Managed::StringObject* m_NotLoggedInText = nullptr;
    Managed::StringObject* m_LoggedInText = nullptr;
    Managed::StringObject* m_LoggingInText = nullptr;
    OrvexEngine::Ref<OrvexEngine::UI::Text> m_OrvexLoginTextComponent;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TMProLoginTextComponent;
    bool m_IsLoggedIn = false;

    cLoginStatusDisplayCommon();

    void SetupDefault();
    // The text-components label first, then the engine UI one; only those connected.
    void SetText(Managed::StringObject* text);

protected:
    enum class eService
    {
        FACEBOOK,
        GAME_CENTER,
    };
    void StartFor(eService service, const char* missingManager, const char* missingLabel);
    void DoUpdateFor(eService service);
};

struct cFBLoginStatusDisplay : cLoginStatusDisplayCommon
{
    static constexpr const char* kMissingManager = "No Facebook Manager game object found";
    static constexpr const char* kMissingLabel = "No Text connected to Facebook Login Component";

    void Start() { StartFor(eService::FACEBOOK, kMissingManager, kMissingLabel); }
    void Update() { DoUpdate(); }
    void DoUpdate() { DoUpdateFor(eService::FACEBOOK); }
    // The next poll happens now.
    void ForceImmediateRefresh() { m_Timer = m_CheckFrequency; DoUpdate(); }

    static void RegisterManagedClass();
};

struct cGCLoginStatusDisplay : cLoginStatusDisplayCommon
{
    static constexpr const char* kMissingManager = "No Game Center Manager game object found";
    static constexpr const char* kMissingLabel = "No Text connected to GameCenter Login Component";

    void Start() { StartFor(eService::GAME_CENTER, kMissingManager, kMissingLabel); }
    void Update() { DoUpdate(); }
    void DoUpdate() { DoUpdateFor(eService::GAME_CENTER); }
    void ForceImmediateRefresh() { m_Timer = m_CheckFrequency; DoUpdate(); }

    static void RegisterManagedClass();
};

struct cGameCenterLoginStatusDisplay : cLoginStatusDisplayCommon
{
    static constexpr const char* kMissingManager = "No GameCenterManager game object found";

    cGameCenterLoginStatusDisplay();

    void Start() { StartFor(eService::GAME_CENTER, kMissingManager, cGCLoginStatusDisplay::kMissingLabel); }
    void Update() { DoUpdate(); }
    void DoUpdate() { DoUpdateFor(eService::GAME_CENTER); }
    void ForceImmediateRefresh() { m_Timer = m_CheckFrequency; DoUpdate(); }

    static void RegisterManagedClass();
};
} // namespace QVSocial
