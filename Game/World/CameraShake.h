#pragma once
// cCameraShake: jitters the camera's world position and rotation after the frame's updates and
// animation, losing a fixed intensity each frame; the camera manager adds it at wake.

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

struct cCameraShake : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Vector3 m_OriginalPosition{};
    OrvexEngine::Quaternion m_OriginalRotation = OrvexEngine::Quaternion::get_identity();
    float m_ShakeDecay = 0.0f;     // intensity lost per frame
    float m_ShakeIntensity = 0.0f; // no shake while 0 or less

    void Shake(float intensity, float decay);
    void LateUpdate();

    static void RegisterManagedClass();
};
