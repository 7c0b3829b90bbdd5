#pragma once
// The advertisement framework's script front in its least form: the singleton (the first to wake)
// answering "no advertisement" to every question and request, so a run never waits for one. Tests
// may let it offer adverts (the two "can show" answers) and hold one on screen; each of the five
// calls is written down in order with its location ("ShowInterstitial PauseQuit").

#include "ScriptApi/MonoBehaviour.h"

#include <string>
#include <vector>

namespace Managed
{
struct StringObject;
}

struct AdFrameworkManager : OrvexEngine::MonoBehaviour
{
    static AdFrameworkManager* s_Instance;
    static AdFrameworkManager* GetInstance() { return s_Instance; }

    void Awake();
    void OnDestroy();

    // No advertisement is ever started; the flag lets a caller's test hold one on screen.
    bool m_bAdOnScreen = false;
    // What tests let it answer (everywhere the same); a show succeeds only where it may show, and
    // then puts the advert on screen until the test takes it off.
    bool m_bRewardedVideoAvailable = false;
    bool m_bInterstitialAvailable = false;

    // An advertisement is on screen.
    bool IsActive();
    bool CanShowRewardedVideo(Managed::StringObject* location);
    // True when a video was shown.
    bool ShowRewardedVideo(Managed::StringObject* location, Managed::StringObject* currency);
    bool CanShowInterstitial(Managed::StringObject* location);
    // True when an advertisement was started.
    bool ShowInterstitial(Managed::StringObject* location);

    // Every call since the last clear, in order ("IsActive" is not written down: it is asked
    // every frame).
    static std::vector<std::string>& Calls();

    static void RegisterManagedClass();
};
