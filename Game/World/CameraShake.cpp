/*
 * Adds a random offset to the camera's position and rotation while an intensity set by Shake
 * lasts. Shake only stores two numbers; LateUpdate does the work and lowers the intensity until it
 * reaches 0, so a shake's length is counted in frames, not seconds.
 */
#include "Game/World/CameraShake.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Transform.h"

// Replaces a running shake instead of adding to it. The decay has to be above 0, as subtracting it
// is what ends the shake.
void cCameraShake::Shake(float intensity, float decay)
{
    m_ShakeDecay = decay;
    m_ShakeIntensity = intensity;
}

void cCameraShake::LateUpdate()
{
    if (m_ShakeIntensity <= 0.0f)
        return;
    using OrvexEngine::Random;
    OrvexEngine::Ref<OrvexEngine::Transform> transform = get_transform();
    // Read anew each frame: the shake sits on top of where the animator left the camera.
    m_OriginalPosition = transform->get_position();
    m_OriginalRotation = transform->get_rotation();
    transform->set_position(m_OriginalPosition + Random::get_insideUnitSphere() * m_ShakeIntensity);
    // At intensity 0.5 each quaternion component moves by at most 0.05.
    const float i = m_ShakeIntensity;
    // Four independent draws and no renormalisation: the slight skew is part of the look.
    const float x = m_OriginalRotation.x + Random::Range(-i, i) * 0.1f;
    const float y = m_OriginalRotation.y + Random::Range(-i, i) * 0.1f;
    const float z = m_OriginalRotation.z + Random::Range(-i, i) * 0.1f;
    const float w = m_OriginalRotation.w + Random::Range(-i, i) * 0.1f;
    transform->set_rotation({x, y, z, w});
    // Intensity 0.5 with decay 0.125 shakes four frames: 0.5, 0.375, 0.25, 0.125.
    m_ShakeIntensity -= m_ShakeDecay;
}

void cCameraShake::RegisterManagedClass()
{
    using namespace Managed;
    using S = cCameraShake;
    const uint16_t hidden = kFieldPrivate;
    ClassBuilder<S>(kGameAssemblyFileName, "", "cCameraShake", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_OriginalPosition", &S::m_OriginalPosition, hidden)
        .Field("m_OriginalRotation", &S::m_OriginalRotation, hidden)
        .Field("m_ShakeDecay", &S::m_ShakeDecay, hidden)
        .Field("m_ShakeIntensity", &S::m_ShakeIntensity, hidden)
        .Method<&S::Shake>("Shake")
        .Method<&S::LateUpdate>("LateUpdate", kMethodPrivate)
        .Done();
}
