#include "Runtime/SceneLighting/ReflectionProbes.h"

#include <cassert>

namespace
{
ReflectionProbes* s_ReflectionProbes = nullptr;
} // namespace

void ReflectionProbes::Create()
{
    if (s_ReflectionProbes == nullptr)
        s_ReflectionProbes = new ReflectionProbes();
}

void ReflectionProbes::Destroy()
{
    delete s_ReflectionProbes;
    s_ReflectionProbes = nullptr;
}

void ReflectionProbes::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultReflection = textureInstanceID;
    m_DefaultIntensity = intensity;
}

ReflectionProbes& GetReflectionProbes()
{
    assert(s_ReflectionProbes != nullptr);
    return *s_ReflectionProbes;
}

ReflectionProbes* GetReflectionProbesPtr()
{
    return s_ReflectionProbes;
}
