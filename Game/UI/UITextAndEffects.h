#pragma once
// Small components of the UI's objects: a text showing a live game value (cTextValue), a text box
// that fits its width to its first line (cUITextMeshProCenter), a canvas-group fade or slide-in
// (cUITransition), a vertical colour gradient on a graphic's vertices (cGradient), a canvas
// group's start-up flags (cCanvasGroupSetup) and an empty placeholder (cGadgetLockIcon).

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/UI/BaseVertexEffect.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
struct RectTransform;
}
namespace TMPro
{
struct TextMeshProUGUI;
}

struct cTextValue : OrvexEngine::MonoBehaviour
{
    enum eType : int32_t
    {
        TYPE_DISTANCE = 0,
        TYPE_GEMS = 1,
        TYPE_SCORE = 2,
        TYPE_MULTIPLIER = 3,
        TYPE_MUSIC = 4,
        TYPE_SOUND = 5,
        TYPE_UNDEFINED = 6,
    };

    eType m_TextType = TYPE_UNDEFINED;              // scene
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Text; // the object's own, taken at Start

    void Start();
    void OnEnable() { Update(); }
    void Update();

    static void RegisterManagedClass();
};
void RegisterManagedClass(cTextValue::eType*);

struct cUITextMeshProCenter : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_RectTransform;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TextMeshPro;
    float m_MinWidth = 0.0f; // the width last applied
    bool m_FirstUpdate = false;
    float m_AdditionalPadding = 0.0f; // scene

    void OnEnable() { m_FirstUpdate = true; }
    void Start();
    void Update() { DoUpdate(); }
    // Refits the width when the text changed since the last frame, or on the first update.
    void DoUpdate();
    void SetDirty();
    void SetWidth(float newSize);
    // Grows or shrinks the rectangle around its pivot.
    void SetSize(OrvexEngine::Vector2 newSize);

    static void RegisterManagedClass();
};

struct cUITransition : OrvexEngine::MonoBehaviour
{
    enum eFadeType : int32_t
    {
        FADE_ALPHA = 0,
        SLIDE_IN_FROM_BOTTOM = 1,
    };

    OrvexEngine::Ref<OrvexEngine::CanvasGroup> m_CanvasGroup;
    bool m_bVisible = false;
    float m_fTargetFloat = 0.0f; // target alpha
    bool m_bFading = false;
    eFadeType m_FadeType = FADE_ALPHA; // scene
    float TweakFadeTime = 0.3f;        // scene: seconds
    float m_FadeTime = 0.3f;
    OrvexEngine::Ref<OrvexEngine::Animator> m_Animator;
    float m_fStartAlpha = 0.0f;
    float m_fTimer = 0.0f; // fade progress 0..1

    void Awake();
    void Update();
    void FadeObject(bool bVisible);

    static void RegisterManagedClass();
};
void RegisterManagedClass(cUITransition::eFadeType*);

struct cGradient : OrvexEngine::UI::BaseVertexEffect
{
    OrvexEngine::Color32 topColor{255, 255, 255, 255}; // scene
    OrvexEngine::Color32 bottomColor{0, 0, 0, 255};    // scene

    // Colours every vertex from bottomColor at the lowest y to topColor at the highest.
    void ModifyVertices(Managed::List<OrvexEngine::UIVertex>* verts);

    static void RegisterManagedClass();
};

struct cCanvasGroupSetup : OrvexEngine::MonoBehaviour
{
    bool m_Interactable = false;   // scene
    bool m_BlocksRaycasts = false; // scene
    OrvexEngine::Ref<OrvexEngine::CanvasGroup> m_CanvasGroup;

    void OnEnable();
    OrvexEngine::CanvasGroup* GetCanvasGroup();

    static void RegisterManagedClass();
};

struct cGadgetLockIcon : OrvexEngine::MonoBehaviour
{
    void Start() {}
    void Update() {}

    static void RegisterManagedClass();
};
