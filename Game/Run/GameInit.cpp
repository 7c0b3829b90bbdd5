/*
 * Sets the frame rate and graphics quality for the device at start-up, then drives the loading
 * label and bar. Progress arrives in three parts that Update sums each frame; the static part
 * grows through UpdateLoadingProgress. The displayed value follows that sum at a limited speed and
 * feeds both the label and the bar.
 */
#include "Game/Run/GameInit.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/iOS/LocalNotification.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
using GameInitGeneration = OrvexEngine::iOS::DeviceGeneration;

// The label's format, made once for the process.
Managed::StringObject* GameInitLabelFormat()
{
    static Managed::StringObject* s_Format = [] {
        // The handle keeps the collector from freeing the string while the static points to it. It
        // is not stored, so the string stays for the life of the process.
        Managed::StringObject* format = Managed::StringNew("{0}% Complete");
        Managed::GCHandleNew(format);
        return format;
    }();
    return s_Format;
}
} // namespace

cGameInit* cGameInit::GetInstance()
{
    // Null until an Awake has set the instance.
    return m_Instance ? m_Instance.Get() : nullptr;
}

void cGameInit::Awake()
{
    m_Instance = this;
    // Has to come before ApplyDeviceSettings, because SetQualityLevelNamed finds nothing while the
    // names are null.
    m_QualityNames = OrvexEngine::QualitySettings::get_names();
    // The default for all platforms; it is set first so that the device checks below can lower it
    // to 30.
    OrvexEngine::Application::set_targetFrameRate(60);
    if (OrvexEngine::Application::get_platform() == OrvexEngine::RuntimePlatform::IPhonePlayer)
        ApplyDeviceSettings(static_cast<int32_t>(OrvexEngine::iOS::Device::get_generation()));
}

void cGameInit::ApplyDeviceSettings(int32_t generation)
{
    using OrvexEngine::Application;
    using OrvexEngine::QualitySettings;
    // Five independent checks in this order; a later one may repeat or extend an earlier one.
    if (generation == int32_t(GameInitGeneration::iPhone3GS))
    {
        Application::set_targetFrameRate(30);
        QualitySettings::set_antiAliasing(0);
        QualitySettings::set_masterTextureLimit(1);
        SetQualityLevelNamed("iPhone4");
    }
    // Compares enum numbers, so any generation numbered at or below iPhone4S passes, whatever kind
    // of device it is. The quality level is left alone here; an iPhone4 gets its level from the
    // next check.
    if (generation <= int32_t(GameInitGeneration::iPhone4S))
    {
        Application::set_targetFrameRate(30);
        QualitySettings::set_antiAliasing(0);
        QualitySettings::set_masterTextureLimit(1);
    }
    if (generation <= int32_t(GameInitGeneration::iPhone4))
    {
        Application::set_targetFrameRate(30);
        QualitySettings::set_antiAliasing(0);
        QualitySettings::set_masterTextureLimit(1);
        SetQualityLevelNamed("iPhone4");
    }
    if (generation == int32_t(GameInitGeneration::iPodTouch5Gen))
    {
        Application::set_targetFrameRate(30);
        QualitySettings::set_masterTextureLimit(1);
        SetQualityLevelNamed("iPod5");
    }
    if (generation == int32_t(GameInitGeneration::iPadMini1Gen) || generation == int32_t(GameInitGeneration::iPad2Gen) ||
        generation == int32_t(GameInitGeneration::iPad3Gen))
    {
        Application::set_targetFrameRate(30);
        QualitySettings::set_masterTextureLimit(1);
        SetQualityLevelNamed("iPadMiniGen1");
    }
}

// The index of a matching name is the level to set. An unknown name changes nothing, null entries
// are skipped, and with duplicate names the last match wins because the loop runs on.
void cGameInit::SetQualityLevelNamed(const char* name)
{
    if (m_QualityNames == nullptr)
        return;
    for (int32_t i = 0; i < m_QualityNames->m_Length; ++i)
    {
        Managed::StringObject* entry = (*m_QualityNames)[i];
        if (entry != nullptr && Managed::StringToUTF8(entry) == name)
            OrvexEngine::QualitySettings::SetQualityLevel(i, true);
    }
}

void cGameInit::Update()
{
    const float target = m_fLoadingProgress + m_fMainSceneLoadingProgress + m_fFadeOutDelayProgress;
    // Past 80 the display jumps straight to the target, with no easing.
    if (target > 80.0f)
        m_fLoadingProgressDisplay = target;
    else
    {
        // One point per frame when the target is above 60 or more than 5 ahead, otherwise 3 points
        // per second. With 10 shown and a target of 40, it climbs a point a frame to 35, then
        // takes about 1.7 seconds for the last 5.
        const float step =
            (target > 60.0f || target > m_fLoadingProgressDisplay + 5.0f) ? 1.0f : 3.0f * OrvexEngine::Time::get_deltaTime();
        // The min stops the step from overshooting; it also drops the display at once if the
        // target falls below it.
        m_fLoadingProgressDisplay = std::min(target, m_fLoadingProgressDisplay + step);
    }
    // Whole percent for the label, cut rather than rounded and capped: 99.7 shows 99, and 104
    // shows 100.
    const float shown = std::min(100.0f, std::trunc(m_fLoadingProgressDisplay));
    m_Text->SetText(GameInitLabelFormat(), double(shown));
    // The bar takes the uncut value, so it moves between whole percents: 45.5 fills 0.455.
    m_ProgressBar->set_fillAmount(m_fLoadingProgressDisplay * 0.01f);
}

// Every report counts, also one made before this component's Awake: the managers of the first
// scene wake in any order, and a total started afresh in Awake kept the bar at the last few.
void cGameInit::UpdateLoadingProgress(float additionalProgress)
{
    // Callers pass their own share, not a running total: reports of 10 and 15 make 25.
    m_fLoadingProgress += additionalProgress;
}

void cGameInit::RegisterManagedClass()
{
    using namespace Managed;
    using T = cGameInit;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cGameInit", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Text", &T::m_Text)
        .Field("m_fLoadingProgressDisplay", &T::m_fLoadingProgressDisplay)
        .Field("m_fFadeOutDelayProgress", &T::m_fFadeOutDelayProgress)
        .Field("m_fMainSceneLoadingProgress", &T::m_fMainSceneLoadingProgress)
        .Field("m_ProgressBar", &T::m_ProgressBar)
        .Field("m_QualityNames", &T::m_QualityNames, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &T::m_Instance, kFieldPublic)
        .StaticField("m_fLoadingProgress", &T::m_fLoadingProgress, kFieldPublic)
        .Method<&T::Awake>("Awake", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::UpdateLoadingProgress>("UpdateLoadingProgress", kMethodPublic)
        .Done();
}
