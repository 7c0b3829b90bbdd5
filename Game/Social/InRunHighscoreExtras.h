#pragma once
// The small components around the in-run chase: a text that keeps my best-ever score on screen
// (cProjectorHighscore), a running time fed to a float property of one image's own material copy
// (cMaterialTimeProperty) and the button that challenges Game Center friends to beat my score
// (cChallengeAction). Main thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine
{
struct Material;
}
namespace OrvexEngine::UI
{
struct Image;
}
namespace TMPro
{
struct TextMeshProUGUI;
}

struct cProjectorHighscore : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_HighscoreText; // none: the object's own text
    float m_RefreshRate = 2.0f;                                // seconds
    float m_Timer = 0.0f;                                      // state
    Managed::StringObject* m_GetFromLeaderboard;               // "Main"

    cProjectorHighscore();

    void Start();
    // The first frame after enabling refreshes.
    void OnEnable() { m_Timer = m_RefreshRate; }
    void Update();

    static void RegisterManagedClass();
};

struct cMaterialTimeProperty : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_Image;
    Managed::StringObject* m_MaterialPropertyName; // "_MaterialTime"
    float m_TimeMultiplier = 1.0f;
    float m_TimeMax = 1.0f; // wraps here
    float m_CurrentTime = 0.0f;
    OrvexEngine::Ref<OrvexEngine::Material> m_MaterialInstance; // the image's own copy

    cMaterialTimeProperty();

    void Start();
    void Update();

    static void RegisterManagedClass();
};

struct cChallengeAction : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_LeaderboardName; // "Main"
    Managed::StringObject* m_MessageToSend;

    cChallengeAction();

    // Signed in to Game Center: the friends-only leaderboard's challenge sheet; otherwise Game
    // Center's own screen, to sign in.
    void OnChallenge();

    static void RegisterManagedClass();
};
