#pragma once
// OrvexEngine.Light: the members of the light component that scripts use. Each forwards to its
// native (LightInternalCalls.h); a wrapper whose light is gone raises NullReferenceException.

#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvexEngine
{
struct Light : Behaviour
{
    // The colour goes by address, as a local copy.
    void set_color(Color value);
    // Stored clamped to [0, 8].
    float get_intensity() const;
    void set_intensity(float value);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
