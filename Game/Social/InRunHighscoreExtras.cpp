/*
 * Runs a throttled highscore text, a wrapping time value written to a material, and a challenge
 * button. The first two work by polling: each frame adds the delta time to a field, and the text
 * is rebuilt only once that field passes its interval. The three classes share no state. Scores,
 * Game Center and missions are reached through singletons that are tested for null at each use,
 * and a missing one skips the work.
 */
#include "Game/Social/InRunHighscoreExtras.h"

#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <string>

cProjectorHighscore::cProjectorHighscore() : m_GetFromLeaderboard(Managed::StringNew("Main"))
{
}

void cProjectorHighscore::Start()
{
    // A text assigned beforehand is kept. The lookup is a fallback that can find nothing, so
    // Update tests the reference again.
    if (!m_HighscoreText)
        m_HighscoreText = get_gameObject()->GetComponent<TMPro::TextMeshProUGUI>();
}

void cProjectorHighscore::Update()
{
    m_Timer += OrvexEngine::Time::get_deltaTime();
    // The test is strict, yet OnEnable setting the timer equal to the rate is enough: with a rate
    // of 2.0 and a frame of 0.016 s the timer reaches 2.016 and passes.
    if (!(m_Timer > m_RefreshRate))
        return;
    // Reset before the manager is looked up, so a missing manager is tried again one interval
    // later, not on every frame.
    m_Timer = 0.0f;
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social == nullptr)
        return;
    cSocialPlayer* me = social->GetMe();
    const int32_t best = me != nullptr ? me->GetHighscore(m_GetFromLeaderboard) : 0;
    // Zero stands for both no player and no score and shows as an empty text. Other values get
    // grouped digits, 12345 becoming 12,345.
    if (m_HighscoreText)
        m_HighscoreText->set_text(Managed::StringNew(best == 0 ? "" : Managed::FormatInt32(best, "#,##0").c_str()));
}

void cProjectorHighscore::RegisterManagedClass()
{
    using namespace Managed;
    using P = cProjectorHighscore;
    ClassBuilder<P>(kGameAssemblyFileName, "", "cProjectorHighscore", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_HighscoreText", &P::m_HighscoreText)
        .Field("m_RefreshRate", &P::m_RefreshRate)
        .Field("m_Timer", &P::m_Timer, kFieldPrivate | kFieldNotSerialized)
        .Field("m_GetFromLeaderboard", &P::m_GetFromLeaderboard)
        .Method<&P::Start>("Start", kMethodPrivate)
        .Method<&P::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&P::Update>("Update", kMethodPrivate)
        .Done();
}

cMaterialTimeProperty::cMaterialTimeProperty() : m_MaterialPropertyName(Managed::StringNew("_MaterialTime"))
{
}

void cMaterialTimeProperty::Start()
{
    if (!m_Image)
        return;
    if (!m_MaterialInstance)
    {
        OrvexEngine::Ref<OrvexEngine::Material> shared = m_Image->get_material();
        if (!shared)
            return;
        // Update writes the time into this copy, so other users of the same source material do not
        // move with it. An existing copy is kept.
        m_MaterialInstance = OrvexEngine::Object::Instantiate(shared);
    }
    m_Image->set_material(m_MaterialInstance);
}

void cMaterialTimeProperty::Update()
{
    if (!m_MaterialInstance)
        return;
    m_CurrentTime += OrvexEngine::Time::get_deltaTime() * m_TimeMultiplier;
    // Subtracting keeps the remainder, so the motion stays even: with a maximum of 1.0, 0.99 plus
    // 0.02 gives 1.01 and wraps to 0.01. One subtraction is enough while a frame's step is no
    // larger than m_TimeMax.
    if (m_CurrentTime > m_TimeMax)
        m_CurrentTime -= m_TimeMax;
    m_MaterialInstance->SetFloat(m_MaterialPropertyName, m_CurrentTime);
}

void cMaterialTimeProperty::RegisterManagedClass()
{
    using namespace Managed;
    using M = cMaterialTimeProperty;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cMaterialTimeProperty", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Image", &M::m_Image)
        .Field("m_MaterialPropertyName", &M::m_MaterialPropertyName)
        .Field("m_TimeMultiplier", &M::m_TimeMultiplier)
        .Field("m_TimeMax", &M::m_TimeMax)
        .Field("m_CurrentTime", &M::m_CurrentTime, kFieldPrivate | kFieldNotSerialized)
        .Field("m_MaterialInstance", &M::m_MaterialInstance, kFieldPrivate | kFieldNotSerialized)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Done();
}

cChallengeAction::cChallengeAction()
    : m_LeaderboardName(Managed::StringNew("Main")),
      m_MessageToSend(Managed::StringNew("I just got a new highscore on Brisko! Think you can beat me?"))
{
}

void cChallengeAction::OnChallenge()
{
    cGameCenterManager* gameCenter = cGameCenterManager::GetInstance();
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (gameCenter == nullptr || social == nullptr)
        return;
    // Nothing here remembers the challenge across the sign-in, so sending it takes another press.
    if (!social->IsConnectedToSocialService(SOCIAL_NATIVE))
    {
        gameCenter->LaunchGameCenter_Game();
        return;
    }
    cGameCenterLeaderboard* definition = gameCenter->GetLeaderboardWithName(m_LeaderboardName, true, COLLECTION_FRIENDS_ONLY);
    if (definition == nullptr)
    {
        // Scene data names a leaderboard without a friends-only definition: no sheet to open.
        const std::string name = m_LeaderboardName != nullptr ? Managed::StringToUTF8(m_LeaderboardName) : std::string();
        OrvexEngine::Debug::LogWarning(Managed::StringNew(("No friends-only Game Center leaderboard named " + name).c_str()));
        return;
    }
    // The name sent is the one held by the friends-only definition. The scene's m_LeaderboardName
    // only serves to find it.
    gameCenter->CreateLeaderboardChallenge(definition->m_Name, m_MessageToSend);
    // Reached only after a challenge was requested; the sign-in and missing-definition paths
    // return earlier and report no mission event.
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->OnEvent(MISSION_EVENT_CHALLENGE_A_FRIEND, -1, false);
}

void cChallengeAction::RegisterManagedClass()
{
    using namespace Managed;
    using C = cChallengeAction;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cChallengeAction", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LeaderboardName", &C::m_LeaderboardName)
        .Field("m_MessageToSend", &C::m_MessageToSend)
        .Method<&C::OnChallenge>("OnChallenge")
        .Done();
}
