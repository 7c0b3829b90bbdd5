#pragma once
// ITweenValue: what a tween runner drives. A value moves from its start to its end as the runner
// hands it the fraction of its duration that has passed; ValidTarget says whether anything listens.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace OrvexEngine
{
namespace UI
{
namespace CoroutineTween
{
// The namespace of the tween classes.
inline constexpr const char* kCoroutineTweenNamespace = "OrvexEngine.UI.CoroutineTween";

struct ITweenValue : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};
} // namespace CoroutineTween
} // namespace UI
} // namespace OrvexEngine
