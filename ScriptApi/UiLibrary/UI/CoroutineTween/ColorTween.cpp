#include "ScriptApi/UiLibrary/UI/CoroutineTween/ColorTween.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/ITweenValue.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace CoroutineTween
{
ColorTween::ColorTweenCallback* ColorTween::ColorTweenCallback::New()
{
    return static_cast<ColorTweenCallback*>(Managed::ObjectNewConstructed(Managed::ClassOf<ColorTweenCallback>()));
}

void ColorTween::ColorTweenCallback::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record = ClassBuilder<ColorTweenCallback>(kUiAssemblyFileName, kCoroutineTweenNamespace,
                                                           "ColorTween/ColorTweenCallback",
                                                           ClassOf<Events::OrvexEvent1<Color>>(),
                                                           kTypeAttrPublic | kTypeAttrSerializable)
                              .Done();
    Events::RegisterEventClass(record);
}

void ColorTween::TweenValue(float floatPercentage)
{
    if (!ValidTarget())
        return;
    Color color = Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
    if (m_TweenMode == ColorTweenMode::Alpha)
    {
        color.r = m_StartColor.r;
        color.g = m_StartColor.g;
        color.b = m_StartColor.b;
    }
    else if (m_TweenMode == ColorTweenMode::RGB)
        color.a = m_StartColor.a;
    m_Target->Invoke(color);
}

void ColorTween::AddOnChangedCallback(Managed::DelegateObject* callback)
{
    if (m_Target == nullptr)
        m_Target = ColorTweenCallback::New();
    m_Target->AddListener(callback);
}

void RegisterManagedClass(ColorTween::ColorTweenMode*)
{
    Managed::ClassBuilder<ColorTween::ColorTweenMode>(kUiAssemblyFileName, kCoroutineTweenNamespace,
                                                      "ColorTween/ColorTweenMode", nullptr,
                                                      Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void ColorTween::RegisterManagedClass()
{
    using namespace Managed;
    using T = ColorTween;
    const uint16_t member = kMethodPublic | kMethodVirtual | kMethodFinal;
    ClassOf<ColorTweenMode>();
    ClassBuilder<T>(kUiAssemblyFileName, kCoroutineTweenNamespace, "ColorTween")
        .Interface(ClassOf<ITweenValue>())
        .Field("m_Target", &T::m_Target, kFieldPrivate)
        .Field("m_StartColor", &T::m_StartColor, kFieldPrivate)
        .Field("m_TargetColor", &T::m_TargetColor, kFieldPrivate)
        .Field("m_TweenMode", &T::m_TweenMode, kFieldPrivate)
        .Field("m_Duration", &T::m_Duration, kFieldPrivate)
        .Field("m_IgnoreTimeScale", &T::m_IgnoreTimeScale, kFieldPrivate)
        .Method<&T::get_startColor>("get_startColor")
        .Method<&T::set_startColor>("set_startColor")
        .Method<&T::get_targetColor>("get_targetColor")
        .Method<&T::set_targetColor>("set_targetColor")
        .Method<&T::get_tweenMode>("get_tweenMode")
        .Method<&T::set_tweenMode>("set_tweenMode")
        .Method<&T::get_duration>("get_duration", member)
        .Method<&T::set_duration>("set_duration")
        .Method<&T::get_ignoreTimeScale>("get_ignoreTimeScale", member)
        .Method<&T::set_ignoreTimeScale>("set_ignoreTimeScale")
        .Method<&T::TweenValue>("TweenValue", member)
        .Method<&T::AddOnChangedCallback>("AddOnChangedCallback")
        .Method<&T::GetDuration>("GetDuration")
        .Method<&T::GetIgnoreTimescale>("GetIgnoreTimescale")
        .Method<&T::ValidTarget>("ValidTarget", member)
        .Done();
}
} // namespace CoroutineTween
} // namespace UI
} // namespace OrvexEngine
