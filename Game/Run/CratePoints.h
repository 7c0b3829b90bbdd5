#pragma once
// cCratePoints: the floating points text of a destructible crate. Each time the text object is
// switched on it shows the points the crate gave ("+200", "+400" with the doubled crate score
// perk), back at its first place and transparent, to be faded in by the crate's animation; the
// score itself is added by the crate's section animation.

#include "Platform/TextComponents/TextMeshPro.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

struct cCratePoints : OrvexEngine::MonoBehaviour
{
    static constexpr OrvexEngine::Color COLOR_TRANSPARENT{1.0f, 1.0f, 1.0f, 0.0f};
    static constexpr int32_t kCratePoints = 200;

    OrvexEngine::Ref<TMPro::TextMeshPro> m_Text;
    OrvexEngine::Vector3 m_InitialLocalPosition{0.0f, 0.0f, 0.0f};

    void Awake();
    void OnEnable();

    static void RegisterManagedClass();
};
