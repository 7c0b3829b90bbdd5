#pragma once
// Deferred platform events: the shell reports a changed display list and the ad wrappers' events
// from inside platform callbacks, where scripts must not run; the player interface functions only
// raise a flag here, and once per frame the player loop turns each raised flag into one call of its
// static script method (the script manager's common table) and lowers it. Main thread only.
//
//   display list changed    OrvexEngine.Display.FireDisplaysUpdated
//   banner action finished  OrvexEngine.iOS.ADBannerView.FireBannerWasClicked
//   banner loaded           OrvexEngine.iOS.ADBannerView.FireBannerWasLoaded
//   interstitial loaded     OrvexEngine.iOS.ADInterstitialAd.FireInterstitialWasLoaded
//
// The ad classes are optional in the scripting API: a raised flag whose method is missing is
// lowered without a call.

// Each raises its flag; the ad ones also give the flag's address (callers ignore it).
void MarkDisplayListChanged();
unsigned char* MarkAdBannerActionFinished();
unsigned char* MarkAdBannerLoaded();
unsigned char* MarkInterstitialLoaded();

// The player loop's step, after the input step and before the fixed-step updates: one call per
// raised flag, in the order above (a script exception is logged and the next flag goes on);
// several raisings between two frames give one call.
void DeliverPlatformEvents();
