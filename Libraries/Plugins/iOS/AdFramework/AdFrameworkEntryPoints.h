#pragma once
// The ad framework's sixteen entry points, called by the game's script front on the script thread
// (the main thread). Texts are NUL-terminated UTF-8 owned by the caller for the call; whatever is
// kept is copied. Queries answer from the controller's properties as of the latest drain of the
// to-game queue; requests are posted to the main-thread queue.

#include <cstdint>

extern "C" {
void _AdFramework_init(const char* gameObjectName, const char* fyber_appId, const char* fyber_token,
                       const char* chartboost_appId, const char* chartboost_signature);
void _AdFramework_drainMessageQueue();
void _AdFramework_kill();
void _AdFramework_setRewardCallbacks(const char* callbackClass, const char* callbackRewardQueuedFunction,
                                     const char* callbackRewardFunction, const char* callbackAdHasAudioFunction);
void _AdFramework_setNewData(const char* strData);
bool _AdFramework_showOfferWall();
bool _AdFramework_showRewardedVideo(const char* pszLocation, const char* pszCurrency);
bool _AdFramework_showInterstitial(const char* pszLocation);
bool _AdFramework_canShowRewardedVideo(const char* pszLocation);
bool _AdFramework_canShowInterstitial(const char* pszLocation);
void _AdFramework_setBannerTransitionTimes(float showDuration, float hideDuration);
bool _AdFramework_showAdBanner(const char* pszLocation, bool bShowAtTop);
void _AdFramework_hideAdBanner();
void _AdFramework_setDeviceOrientation(bool bPortrait);
bool _AdFramework_isActive();
void _AdFramework_paymentMade(int32_t nValue);
}

namespace AdFramework
{
// The reward text the game receives: {"<currency>":<amount as %.2f>}.
void FormatRewardText(double amount, const char* currency, char* out, unsigned outSize);
// Tests: the update timer exists.
bool HasUpdateTimer();
// Tests: stops the update timer, drops the init states and the receiver name.
void ResetEntryPointsForTesting();
} // namespace AdFramework
