#pragma once
// ColorTween: a colour moving from a start to a target colour, on all four channels, the colour
// channels only or the alpha only; each step raises its callback with the colour of that step.
// A value type: the tween runner's coroutine moves a copy of it.

#include "Platform/ManagedRuntime/Delegate.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Events/OrvexEvent.h"

#include <cstdint>

namespace OrvexEngine
{
namespace UI
{
namespace CoroutineTween
{
struct ColorTween
{
    enum class ColorTweenMode : int32_t
    {
        All = 0,
        RGB = 1,
        Alpha = 2,
    };

    // Raised with the colour of each step.
    struct ColorTweenCallback : Events::OrvexEvent1<Color>
    {
        static ColorTweenCallback* New();
        static void RegisterManagedClass();
    };

    ColorTweenCallback* m_Target = nullptr; // made by the first AddOnChangedCallback
    Color m_StartColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color m_TargetColor{0.0f, 0.0f, 0.0f, 0.0f};
    ColorTweenMode m_TweenMode = ColorTweenMode::All;
    float m_Duration = 0.0f;
    bool m_IgnoreTimeScale = false;

    Color get_startColor() const { return m_StartColor; }
    void set_startColor(Color value) { m_StartColor = value; }
    Color get_targetColor() const { return m_TargetColor; }
    void set_targetColor(Color value) { m_TargetColor = value; }
    ColorTweenMode get_tweenMode() const { return m_TweenMode; }
    void set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }
    float get_duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }
    float GetDuration() const { return m_Duration; }
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }

    // Raises the callback with the colour at `floatPercentage` (clamped to 0..1), the channels the
    // mode leaves alone taken from the start colour; nothing without a callback.
    void TweenValue(float floatPercentage);
    // `callback` is an OrvexAction`1 of Color.
    void AddOnChangedCallback(Managed::DelegateObject* callback);
    bool ValidTarget() const { return m_Target != nullptr; }

    static void RegisterManagedClass();
};
void RegisterManagedClass(ColorTween::ColorTweenMode*);
} // namespace CoroutineTween
} // namespace UI
} // namespace OrvexEngine
