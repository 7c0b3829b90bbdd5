#include "Runtime/IosPlayerGlue/PlatformEventsToScripts.h"

#include "Runtime/IosPlayerGlue/PlayerInterface.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"

namespace
{
enum PlatformEvent
{
    kDisplayListChanged,
    kAdBannerActionFinished,
    kAdBannerLoaded,
    kInterstitialLoaded,
    kPlatformEventCount
};

// Raised by the shell's callbacks and read by the loop, both on the main thread: no lock.
unsigned char g_Flags[kPlatformEventCount] = {};

ScriptingMethodPtr MethodOf(const CommonScriptingClasses& common, int event)
{
    switch (event)
    {
    case kDisplayListChanged:
        return common.display_FireDisplaysUpdated.method;
    case kAdBannerActionFinished:
        return common.adBannerView_FireBannerWasClicked.method;
    case kAdBannerLoaded:
        return common.adBannerView_FireBannerWasLoaded.method;
    case kInterstitialLoaded:
        return common.adInterstitialAd_FireInterstitialWasLoaded.method;
    }
    return nullptr;
}

unsigned char* Raise(PlatformEvent event)
{
    g_Flags[event] = 1;
    return &g_Flags[event];
}
} // namespace

void MarkDisplayListChanged()
{
    Raise(kDisplayListChanged);
}

unsigned char* MarkAdBannerActionFinished()
{
    return Raise(kAdBannerActionFinished);
}

unsigned char* MarkAdBannerLoaded()
{
    return Raise(kAdBannerLoaded);
}

unsigned char* MarkInterstitialLoaded()
{
    return Raise(kInterstitialLoaded);
}

void DeliverPlatformEvents()
{
    PlayerRecreatePendingDisplayList();
    const MonoManager* manager = GetMonoManagerPtr();
    for (int event = 0; event < kPlatformEventCount; ++event)
    {
        if (g_Flags[event] == 0)
            continue;
        // Without the script manager or the method (or with one the scripting API only declares)
        // nothing can receive the event: it is dropped
        // rather than kept raised for a method that will not appear.
        ScriptingMethodPtr method = manager != nullptr ? MethodOf(manager->GetCommonClasses(), event) : nullptr;
        if (ScriptingMethodHasBody(method))
        {
            ScriptingInvocationNoArgs invocation(method);
            invocation.InvokeSimple();
        }
        g_Flags[event] = 0;
    }
}
