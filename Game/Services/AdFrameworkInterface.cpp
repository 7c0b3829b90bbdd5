/*
 * Passes the game's advertisement calls on to the native framework. The first component to wake
 * becomes the instance, loads the network settings, starts the framework with its object's name as
 * receiver and then names the reward callbacks; later copies destroy themselves. The static calls
 * turn managed strings into UTF-8, with null as empty text, and go straight to the entry points
 * without looking at the instance. Records of the calls are kept only while recording is on.
 */
#include "Game/Services/AdFrameworkInterface.h"

#include "Game/GameClasses.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Libraries/Plugins/iOS/AdFramework/AdFrameworkEntryPoints.h"
#include "Platform/AdNetworks/AdNetworkSettings.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Ref.h"

#include <filesystem>
#include <string>

// A plain pointer without ownership: Awake sets it, OnDestroy clears it, and GetInstance gives
// null before the first wake.
AdFrameworkInterface* AdFrameworkInterface::s_Instance = nullptr;

namespace
{
std::string AdInterfaceText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// The text is the call's name, then a space and the arguments if there are any: "kill" alone, but
// "paymentMade 1" with one. Nothing is kept while recording is off.
void AdInterfaceRecord(const char* call, const std::string& arguments = std::string())
{
    if (AreServiceCallsRecorded())
        AdFrameworkInterface::NativeCalls().push_back(
            arguments.empty() ? std::string(call) : std::string(call) + " " + arguments);
}

// The ad-network clients answer as the bundle's settings say; an absent file keeps their
// defaults, an unreadable one is reported and changes nothing.
void AdInterfaceLoadNetworkSettings()
{
    const std::string path = Foundation::Bundle::Main().Path() + "/" + AdFrameworkInterface::kAdNetworkSettingsFile;
    // The error code overload keeps a failed lookup from throwing; it then counts as no file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    std::string error;
    if (!AdNetworks::LoadAdNetworkSettings(path.c_str(), &error))
        OrvexEngine::Debug::LogWarning(
            Managed::StringNew((std::string("AdFramework - ") + AdFrameworkInterface::kAdNetworkSettingsFile + " not read: " + error).c_str()));
}
} // namespace

std::vector<std::string>& AdFrameworkInterface::NativeCalls()
{
    static std::vector<std::string> s_AdNativeCalls;
    return s_AdNativeCalls;
}

void AdFrameworkInterface::Awake()
{
    if (OrvexEngine::Ref<AdFrameworkInterface>(s_Instance) && s_Instance != this)
    {
        // The whole game object goes, not just this component. The return must follow at once:
        // going on would take the instance from the first copy and start the framework a second
        // time.
        DestroyImmediate(get_gameObject());
        return;
    }
    s_Instance = this;
    DontDestroyOnLoad(get_gameObject());
    AdInterfaceLoadNetworkSettings();
    // The native side addresses "DrainMessageQueue" to this object.
    const std::string receiver = Managed::StringToUTF8(get_gameObject()->get_name());
    // The temporary strings live until the call returns, so their pointers are valid for the call
    // itself and no longer.
    _AdFramework_init(receiver.c_str(), AdInterfaceText(m_IOS_FyberAppID).c_str(), AdInterfaceText(m_IOS_FyberToken).c_str(),
                      AdInterfaceText(m_IOS_ChartboostAppID).c_str(), AdInterfaceText(m_IOS_ChartboostSignature).c_str());
    AdInterfaceRecord("init", receiver);
    // Kept in named strings because both the native call and the record use them. An unset name
    // goes out as empty text.
    const std::string object = AdInterfaceText(m_RewardCallbackObject);
    const std::string queued = AdInterfaceText(m_RewardQueuedFunction);
    const std::string given = AdInterfaceText(m_RewardGivenFunction);
    const std::string audio = AdInterfaceText(m_AdvertHasAudioFunction);
    _AdFramework_setRewardCallbacks(object.c_str(), queued.c_str(), given.c_str(), audio.c_str());
    AdInterfaceRecord("setRewardCallbacks", object + " " + queued + " " + given + " " + audio);
}

void AdFrameworkInterface::OnDestroy()
{
    // A later copy destroyed in Awake also comes through here; the comparison keeps it from
    // clearing the first copy's instance.
    if (s_Instance == this)
        s_Instance = nullptr;
}

// Does nothing on pause or resume; it stays registered below, so the message finds a method.
void AdFrameworkInterface::OnApplicationPause(bool)
{
}

// Stops the native framework when the application quits. The instance is left to OnDestroy.
void AdFrameworkInterface::OnApplicationQuit()
{
    _AdFramework_kill();
    AdInterfaceRecord("kill");
}

// Called by name from the native side, hence the text parameter, which is ignored; no record is
// made of it.
void AdFrameworkInterface::DrainMessageQueue(Managed::StringObject*)
{
    _AdFramework_drainMessageQueue();
}

// A null text is sent on as an empty string rather than skipped.
void AdFrameworkInterface::SetNewData(Managed::StringObject* strData)
{
    const std::string data = AdInterfaceText(strData);
    AdInterfaceRecord("setNewData", data);
    _AdFramework_setNewData(data.c_str());
}

bool AdFrameworkInterface::ShowOfferWall()
{
    AdInterfaceRecord("showOfferWall");
    return _AdFramework_showOfferWall();
}

bool AdFrameworkInterface::ShowRewardedVideo(Managed::StringObject* location, Managed::StringObject* strCurrency)
{
    const std::string where = AdInterfaceText(location);
    const std::string currency = AdInterfaceText(strCurrency);
    // "Results" with "currency_gems" is recorded as "showRewardedVideo Results currency_gems". The
    // space between them is written even if one is empty.
    AdInterfaceRecord("showRewardedVideo", where + " " + currency);
    return _AdFramework_showRewardedVideo(where.c_str(), currency.c_str());
}

// Asks the framework directly. The checks on earlier use and finished runs sit in
// AdFrameworkManager::ShowInterstitial, so they do not apply to a call made here.
bool AdFrameworkInterface::ShowInterstitial(Managed::StringObject* location)
{
    const std::string where = AdInterfaceText(location);
    AdInterfaceRecord("showInterstitial", where);
    return _AdFramework_showInterstitial(where.c_str());
}

bool AdFrameworkInterface::CanShowRewardedVideo(Managed::StringObject* location)
{
    const std::string where = AdInterfaceText(location);
    AdInterfaceRecord("canShowRewardedVideo", where);
    return _AdFramework_canShowRewardedVideo(where.c_str());
}

bool AdFrameworkInterface::CanShowInterstitial(Managed::StringObject* location)
{
    const std::string where = AdInterfaceText(location);
    AdInterfaceRecord("canShowInterstitial", where);
    return _AdFramework_canShowInterstitial(where.c_str());
}

void AdFrameworkInterface::SetAdBannerTransitionTimes(float transitionInTime, float transitionOutTime)
{
    // The two times are passed on but not recorded, as with the banner's position and the
    // orientation flag below.
    AdInterfaceRecord("setBannerTransitionTimes");
    _AdFramework_setBannerTransitionTimes(transitionInTime, transitionOutTime);
}

bool AdFrameworkInterface::ShowBanner(Managed::StringObject* strLocation, bool bShowAtTop)
{
    const std::string where = AdInterfaceText(strLocation);
    AdInterfaceRecord("showAdBanner", where);
    return _AdFramework_showAdBanner(where.c_str(), bShowAtTop);
}

void AdFrameworkInterface::HideBanner()
{
    AdInterfaceRecord("hideAdBanner");
    _AdFramework_hideAdBanner();
}

void AdFrameworkInterface::SetDeviceOrientation(bool bPortrait)
{
    AdInterfaceRecord("setDeviceOrientation");
    _AdFramework_setDeviceOrientation(bPortrait);
}

bool AdFrameworkInterface::IsActive()
{
    return _AdFramework_isActive();
}

void AdFrameworkInterface::SetPaymentMade(int32_t nValue)
{
    AdInterfaceRecord("paymentMade", std::to_string(nValue));
    _AdFramework_paymentMade(nValue);
}

void AdFrameworkInterface::RegisterManagedClass()
{
    using namespace Managed;
    using I = AdFrameworkInterface;
    // The quoted names are the contract with the scene data and with messages sent by name, so a
    // C++ rename must leave them as they are; s_Instance, for one, is registered as "ms_Instance".
    // The Android settings stay registered though nothing here reads them.
    ClassBuilder<I>(kGameAssemblyFileName, "", "AdFrameworkInterface", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_IOS_FyberAppID", &I::m_IOS_FyberAppID)
        .Field("m_IOS_FyberToken", &I::m_IOS_FyberToken)
        .Field("m_IOS_ChartboostAppID", &I::m_IOS_ChartboostAppID)
        .Field("m_IOS_ChartboostSignature", &I::m_IOS_ChartboostSignature)
        .Field("m_Android_FyberAppID", &I::m_Android_FyberAppID)
        .Field("m_Android_FyberToken", &I::m_Android_FyberToken)
        .Field("m_Android_ChartboostAppID", &I::m_Android_ChartboostAppID)
        .Field("m_Android_ChartboostSignature", &I::m_Android_ChartboostSignature)
        .Field("m_RewardCallbackObject", &I::m_RewardCallbackObject)
        .Field("m_RewardQueuedFunction", &I::m_RewardQueuedFunction)
        .Field("m_RewardGivenFunction", &I::m_RewardGivenFunction)
        .Field("m_AdvertHasAudioFunction", &I::m_AdvertHasAudioFunction)
        .StaticField("ms_Instance", &I::s_Instance, kFieldPrivate)
        .Method<&I::Awake>("Awake", kMethodPrivate)
        .Method<&I::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&I::OnApplicationPause>("OnApplicationPause", kMethodPrivate)
        .Method<&I::OnApplicationQuit>("OnApplicationQuit", kMethodPrivate)
        .Method<&I::DrainMessageQueue>("DrainMessageQueue")
        .Method<&I::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&I::SetNewData>("SetNewData", kMethodPublic | kMethodStatic)
        .Method<&I::ShowOfferWall>("ShowOfferWall", kMethodPublic | kMethodStatic)
        .Method<&I::ShowRewardedVideo>("ShowRewardedVideo", kMethodPublic | kMethodStatic)
        .Method<&I::ShowInterstitial>("ShowInterstitial", kMethodPublic | kMethodStatic)
        .Method<&I::CanShowRewardedVideo>("CanShowRewardedVideo", kMethodPublic | kMethodStatic)
        .Method<&I::CanShowInterstitial>("CanShowInterstitial", kMethodPublic | kMethodStatic)
        .Method<&I::SetAdBannerTransitionTimes>("SetAdBannerTransitionTimes", kMethodPublic | kMethodStatic)
        .Method<&I::ShowBanner>("ShowBanner", kMethodPublic | kMethodStatic)
        .Method<&I::HideBanner>("HideBanner", kMethodPublic | kMethodStatic)
        .Method<&I::SetDeviceOrientation>("SetDeviceOrientation", kMethodPublic | kMethodStatic)
        .Method<&I::IsActive>("IsActive", kMethodPublic | kMethodStatic)
        .Method<&I::SetPaymentMade>("SetPaymentMade", kMethodPublic | kMethodStatic)
        .Done();
}
