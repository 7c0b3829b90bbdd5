#pragma once
// TweenRunner<T>: runs one tween at a time as a coroutine of its container behaviour. Starting a
// tween stops the one running; on a container whose game object is inactive the end value is
// applied at once, since no coroutine can run there. T is a tween value type (ColorTween).

#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/ColorTween.h"

namespace OrvexEngine
{
namespace UI
{
namespace CoroutineTween
{
template <typename T>
struct TweenRunner : Managed::ObjectHeader
{
    Ref<MonoBehaviour> m_CoroutineContainer;
    Managed::ObjectHeader* m_Tween = nullptr; // the running tween's enumerator

    static TweenRunner* New();
    void Init(Ref<MonoBehaviour> coroutineContainer) { m_CoroutineContainer = coroutineContainer; }
    // Before Init: a warning, nothing else.
    void StartTween(T info);

    // The tween's coroutine: steps of the frame time (unscaled when the tween ignores the time
    // scale) until its duration passed, then exactly the end value.
    static Managed::Enumerator Start(T tweenInfo);

    static void RegisterManagedClass();
};

extern template struct TweenRunner<ColorTween>;
} // namespace CoroutineTween
} // namespace UI
} // namespace OrvexEngine
