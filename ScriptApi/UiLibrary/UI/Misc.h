#pragma once
// Misc: destroys engine objects the way the running mode wants. The stencil cache and the masks
// release their hidden material copies through DestroyImmediate, which in the player is the
// deferred Destroy (an immediate destruction belongs to the tools). Null is ignored by both.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Ref.h"

namespace OrvexEngine
{
namespace UI
{
struct Misc : Managed::ObjectHeader
{
    // Playing: a game object is first detached from its parent, then destroyed at the end of the
    // frame; not playing: destroyed at once.
    static void Destroy(Ref<Object> obj);
    // At once in the editor, deferred in the player.
    static void DestroyImmediate(Ref<Object> obj);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
