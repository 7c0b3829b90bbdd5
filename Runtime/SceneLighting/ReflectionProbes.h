#pragma once
// ReflectionProbes: the one reflection-probe context. For now it holds the default reflection that
// applies where no probe reaches: the cube map's instance ID and the intensity that goes with it,
// which the render settings hand over after every load. The probe list, the per-probe blend data
// and the realtime jobs come with the probes themselves. Main thread only.

#include <cstdint>

class ReflectionProbes
{
public:
    // The context with its initial values (no default reflection, intensity 1), made by the
    // render settings' class initialisation; a second Create keeps the first context.
    static void Create();
    // Frees the context (the render settings' class clean-up); safe without one.
    static void Destroy();

    // Stores both; an instance ID of 0 means no cube map (the black one applies).
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    int32_t GetDefaultReflection() const { return m_DefaultReflection; }
    float GetDefaultIntensity() const { return m_DefaultIntensity; }

private:
    int32_t m_DefaultReflection = 0;
    float m_DefaultIntensity = 1.0f;
};

// The context; it must exist.
ReflectionProbes& GetReflectionProbes();
// The context, or null before Create and after Destroy.
ReflectionProbes* GetReflectionProbesPtr();
