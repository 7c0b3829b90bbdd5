#pragma once
// OrvexEngine.Gizmos: debug drawing; in the player its natives do nothing.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Vector3.h"

namespace OrvexEngine
{
struct Gizmos : Managed::ObjectHeader
{
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void set_color(Color value);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
