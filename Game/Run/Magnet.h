#pragma once
// cMagnet pulls a gem (its parent transform) to the runner while a magnet or jetpack runs: it
// speeds up each frame and, once closer than the square root of 2 to the point half a unit above
// the runner's collider, snaps to half a unit in front of that point. cMagnetCollision, on the
// runner's gem trigger, switches a gem's pull on when it enters while a magnet or jetpack runs
// (or in an air drop).

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

struct cGameManager;
namespace OrvexEngine
{
struct Collider;
}

struct cMagnet : OrvexEngine::MonoBehaviour
{
    float m_Acceleration = 0.0f;
    bool m_bSnap = false;
    OrvexEngine::Vector3 m_Distance{};
    cGameManager* m_GameManager = nullptr;
    OrvexEngine::Ref<OrvexEngine::Transform> selfTransform;
    OrvexEngine::Ref<OrvexEngine::Transform> selfParent; // what moves; the gem sits under it

    void OnEnable();
    void Start();
    void Update();

    static void RegisterManagedClass();
};

struct cMagnetCollision : OrvexEngine::MonoBehaviour
{
    cGameManager* m_GameManager = nullptr;

    void Start();
    void OnTriggerEnter(OrvexEngine::Collider* other);

    static void RegisterManagedClass();
};
