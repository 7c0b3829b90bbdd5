/*
 * Each entry hands the fuzzer's raw bytes to one reader of outside data and aborts when the result
 * breaks a rule, so a return of 0 means that the input was handled properly. The first works on
 * the shared controller and resets it before and after the run, so inputs do not affect one
 * another.
 */
#include "Libraries/Plugins/iOS/fuzz/AdsDataFuzzEntries.h"

#include "Libraries/Plugins/iOS/AdFramework/AdController.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Platform/AdNetworks/Fyber.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <cmath>
#include <cstdlib>
#include <string>

int FuzzAdsDataOneInput(const uint8_t* data, size_t size)
{
    using namespace AdFramework::Controller;
    cAdController& controller = GetAdController();
    controller.ResetForTesting();
    controller.OnNewData(reinterpret_cast<const char*>(data), size);
    // Queued work has to run before the checks, which look at the applied result.
    QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sToGameQueue);
    GetNativeMessageQueue().TakeQueuedForTesting();
    for (const auto& list : controller.m_Networks)
        for (int network : list)
            if (network != kChartboost && network != kFyber)
                abort();
    for (const auto& [name, entry] : controller.m_InterstitialLocations)
        if (entry.showevery < 1)
            abort();
    // Videos must have exactly 1 here, while interstitials may have any value from 1 up.
    for (const auto& [name, entry] : controller.m_RewardedVideoLocations)
        if (entry.showevery != 1)
            abort();
    if (controller.m_pPendingData || (!controller.m_Networks[kRewardedVideo].empty() && controller.m_PremiumCurrencies.empty()))
        abort();
    controller.ResetForTesting();
    return 0;
}

int FuzzDeltaOfCoinsOneInput(const uint8_t* data, size_t size)
{
    // A parser that accepts without writing delta leaves -1.0 here and fails the range check
    // below.
    double delta = -1.0;
    std::string id, name, transaction, error;
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (!AdNetworks::Fyber::ParseDeltaOfCoins(body, delta, id, name, transaction, error))
    {
        if (error.empty()) // every refusal says why
            abort();
        return 0;
    }
    if (!std::isfinite(delta) || delta < 0.0 || id.size() > 256 || name.size() > 256 || transaction.size() > 256)
        abort();
    return 0;
}
