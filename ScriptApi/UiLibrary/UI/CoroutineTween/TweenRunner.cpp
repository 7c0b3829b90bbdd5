#include "ScriptApi/UiLibrary/UI/CoroutineTween/TweenRunner.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/ITweenValue.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace CoroutineTween
{
template <typename T>
TweenRunner<T>* TweenRunner<T>::New()
{
    return static_cast<TweenRunner*>(Managed::ObjectNewConstructed(Managed::ClassOf<TweenRunner>()));
}

template <typename T>
Managed::Enumerator TweenRunner<T>::Start(T tweenInfo)
{
    if (!tweenInfo.ValidTarget())
        co_return;
    float elapsedTime = 0.0f;
    while (elapsedTime < tweenInfo.get_duration())
    {
        elapsedTime += tweenInfo.get_ignoreTimeScale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
        const float percentage = Mathf::Clamp01(elapsedTime / tweenInfo.get_duration());
        tweenInfo.TweenValue(percentage);
        co_yield nullptr;
    }
    tweenInfo.TweenValue(1.0f);
}

template <typename T>
void TweenRunner<T>::StartTween(T info)
{
    if (!m_CoroutineContainer)
    {
        Debug::LogWarning(Managed::StringNew("Coroutine container not configured... did you forget to call Init?"));
        return;
    }
    if (m_Tween != nullptr)
    {
        m_CoroutineContainer->StopCoroutineViaEnumerator_Auto(m_Tween);
        m_Tween = nullptr;
    }
    if (!m_CoroutineContainer->get_gameObject()->get_activeInHierarchy())
    {
        info.TweenValue(1.0f);
        return;
    }
    m_Tween = Start(info);
    m_CoroutineContainer->StartCoroutine_Auto(m_Tween);
}

template <typename T>
void TweenRunner<T>::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record =
        ClassBuilder<TweenRunner>(kUiAssemblyFileName, kCoroutineTweenNamespace, "TweenRunner`1", nullptr,
                                  kTypeAttrPublic)
            .Field("m_CoroutineContainer", &TweenRunner::m_CoroutineContainer, kFieldFamily)
            .Field("m_Tween", &TweenRunner::m_Tween, kFieldFamily)
            .template Method<&TweenRunner::Init>("Init")
            .template Method<&TweenRunner::StartTween>("StartTween")
            .Done();
    record->m_GenericArguments = {ClassOf<T>()};
}

template struct TweenRunner<ColorTween>;
} // namespace CoroutineTween
} // namespace UI
} // namespace OrvexEngine
