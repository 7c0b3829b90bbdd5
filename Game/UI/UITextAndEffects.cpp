/*
 * Keeps small pieces of UI in step with the game: live value texts, boxes fitted to their text,
 * fades, vertex gradients and canvas group flags. The value text polls its source each frame,
 * while the box is measured again only after a text change or a SetDirty. A transition is driven
 * by FadeObject, which records the target, and by Update, which moves the alpha there and switches
 * the object off after a fade-out. The components find their neighbours on their own object,
 * mostly in Start or Awake, and several methods return quietly until that has happened.
 */
#include "Game/UI/UITextAndEffects.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"

#include <algorithm>
#include <string>

using OrvexEngine::Ref;

namespace
{
// The texts' formats, made once and kept for the process.
Managed::StringObject* UITextAndEffectsKept(const char* text)
{
    Managed::StringObject* made = Managed::StringNew(text);
    // The handle keeps the string from being collected while only native code points to it. It is
    // not stored and so cannot be released, which is why each text should be made just once.
    Managed::GCHandleNew(made);
    return made;
}
Managed::StringObject* UITextAndEffectsNumberFormat()
{
    // A function-local static is made on the first call, not at program load, so no managed string
    // is requested before a text needs one. The other formats below work the same way.
    static Managed::StringObject* const s_Format = UITextAndEffectsKept("{0}");
    return s_Format;
}
Managed::StringObject* UITextAndEffectsMultiplierFormat()
{
    static Managed::StringObject* const s_Format = UITextAndEffectsKept("x{0}");
    return s_Format;
}
Managed::StringObject* UITextAndEffectsOnOff(bool on)
{
    static Managed::StringObject* const s_On = UITextAndEffectsKept("On");
    static Managed::StringObject* const s_Off = UITextAndEffectsKept("Off");
    return on ? s_On : s_Off;
}
} // namespace

// cTextValue

void RegisterManagedClass(cTextValue::eType*)
{
    // The slash in the name marks the enum as nested inside cTextValue.
    Managed::ClassBuilder<cTextValue::eType>(kGameAssemblyFileName, "", "cTextValue/eType", nullptr,
                                              Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void cTextValue::Start()
{
    m_Text = GetComponent<TMPro::TextMeshProUGUI>();
}

// Writes the current value every frame, with no check for a change. When the source object is
// missing, the case returns without writing and the last text stays on screen.
void cTextValue::Update()
{
    if (!m_Text)
        return;
    cGameManager* game = cGameManager::GetInstance();
    switch (m_TextType)
    {
    case TYPE_DISTANCE:
        // The cast to an integer cuts the fraction off without rounding: a distance of 129.9 shows
        // as 129.
        if (game != nullptr)
            m_Text->SetText(UITextAndEffectsNumberFormat(), static_cast<double>(static_cast<int32_t>(game->m_fDistancePerRun)));
        return;
    case TYPE_GEMS:
    case TYPE_SCORE:
        // Gems and score differ only in the statistic they read; both are the figures of the
        // current game, not lifetime totals.
        if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
            m_Text->SetText(UITextAndEffectsNumberFormat(),
                            stats->GetIntStat(m_TextType == TYPE_GEMS ? INTSTAT_GEMS_COLLECTED : INTSTAT_POINTS_SCORED,
                                              STATPERIOD_CURRENT_GAME));
        return;
    case TYPE_MULTIPLIER:
        // Needs both the player component and its save record. The multiplier is cut to a whole
        // number before it goes into the "x{0}" format.
        if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
            if (cSaveDataPlayer* record = player->GetSaveData())
                m_Text->SetText(UITextAndEffectsMultiplierFormat(),
                                static_cast<double>(static_cast<int32_t>(record->GetScoreMultiplier(true))));
        return;
    case TYPE_MUSIC:
        if (game != nullptr)
            m_Text->set_text(UITextAndEffectsOnOff(game->m_bMusicEnabled));
        return;
    case TYPE_SOUND:
        if (game != nullptr)
            m_Text->set_text(UITextAndEffectsOnOff(game->m_bSoundEnabled));
        return;
    default:
        return;
    }
}

void cTextValue::RegisterManagedClass()
{
    using namespace Managed;
    using T = cTextValue;
    ClassOf<eType>();
    ClassBuilder<T>(kGameAssemblyFileName, "", "cTextValue", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_TextType", &T::m_TextType)
        .Field("m_Text", &T::m_Text, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Done();
}

// cUITextMeshProCenter

void cUITextMeshProCenter::Start()
{
    m_TextMeshPro = GetComponent<TMPro::TextMeshProUGUI>();
    m_RectTransform = GetComponent<OrvexEngine::RectTransform>();
}

// Fits the box's width to the text. Measuring is skipped unless the text reports a change or
// m_FirstUpdate asks for it.
void cUITextMeshProCenter::DoUpdate()
{
    // A store cell's first refresh can come before this component's Start has found its text.
    if (!m_TextMeshPro)
        return;
    TMPro::TextMeshProUGUI& text = *m_TextMeshPro;
    if (!text.get_hasChanged() && !m_FirstUpdate)
        return;
    m_FirstUpdate = false;
    TMPro::TextInfo* info = text.GetTextInfo(text.get_text());
    // Only the first line counts, so longer lines further down do not widen the box. With no line
    // laid out the length is 0 and the box shrinks to the padding alone. A first line of 120 with
    // a padding of 20 gives a width of 140.
    const float firstLine = info->lineCount > 0 && info->lineInfo != nullptr && info->lineInfo->m_Length > 0
                                ? (*info->lineInfo)[0].length
                                : 0.0f;
    m_MinWidth = firstLine + m_AdditionalPadding;
    SetWidth(m_MinWidth);
}

// Forces a new measurement even if the text reports no change. If the text component has not been
// found yet, DoUpdate returns before clearing the flag, so the request stays pending for a later
// call.
void cUITextMeshProCenter::SetDirty()
{
    m_FirstUpdate = true;
    DoUpdate();
}

void cUITextMeshProCenter::SetWidth(float newSize)
{
    // Passing the present height back makes the vertical difference in SetSize zero, so only the
    // width changes.
    SetSize(OrvexEngine::Vector2(newSize, m_RectTransform->get_rect().get_height()));
}

// Resizes around the pivot by moving the two corner offsets, sharing the growth by the pivot's
// position. Going from a width of 100 to 140 with a pivot of 0.5 moves the left edge by -20 and
// the right edge by +20; with a pivot of 0 the right edge takes all 40. Working with differences
// means the anchors need not be known.
void cUITextMeshProCenter::SetSize(OrvexEngine::Vector2 newSize)
{
    OrvexEngine::RectTransform& rect = *m_RectTransform;
    const OrvexEngine::Vector2 size = rect.get_rect().get_size();
    const OrvexEngine::Vector2 delta(newSize.x - size.x, newSize.y - size.y);
    const OrvexEngine::Vector2 pivot = rect.get_pivot();
    // Both offsets are read before either is written, so the two new corners are worked out from
    // the same starting rectangle.
    const OrvexEngine::Vector2 offsetMin = rect.get_offsetMin();
    const OrvexEngine::Vector2 offsetMax = rect.get_offsetMax();
    rect.set_offsetMin(OrvexEngine::Vector2(offsetMin.x - delta.x * pivot.x, offsetMin.y - delta.y * pivot.y));
    rect.set_offsetMax(OrvexEngine::Vector2(offsetMax.x + delta.x * (1.0f - pivot.x), offsetMax.y + delta.y * (1.0f - pivot.y)));
}

void cUITextMeshProCenter::RegisterManagedClass()
{
    using namespace Managed;
    using T = cUITextMeshProCenter;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cUITextMeshProCenter", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RectTransform", &T::m_RectTransform, state)
        .Field("m_TextMeshPro", &T::m_TextMeshPro, state)
        .Field("m_MinWidth", &T::m_MinWidth, state)
        .Field("m_FirstUpdate", &T::m_FirstUpdate, state)
        .Field("m_AdditionalPadding", &T::m_AdditionalPadding)
        .Method<&T::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::DoUpdate>("DoUpdate")
        .Method<&T::SetDirty>("SetDirty")
        .Method<&T::SetWidth>("SetWidth")
        .Method<&T::SetSize>("SetSize")
        .Done();
}

// cUITransition

void RegisterManagedClass(cUITransition::eFadeType*)
{
    Managed::ClassBuilder<cUITransition::eFadeType>(kGameAssemblyFileName, "", "cUITransition/eFadeType", nullptr,
                                                     Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void cUITransition::Awake()
{
    m_CanvasGroup = GetComponent<OrvexEngine::CanvasGroup>();
    if (!m_CanvasGroup)
    {
        const std::string text =
            "cUITransition " + Managed::StringToUTF8(get_gameObject()->ToString()) + " CanvasGroup not found!";
        // Only a warning: Awake carries on, and Update does nothing while there is no canvas
        // group.
        OrvexEngine::Debug::LogWarning(Managed::StringNew(text.c_str()));
    }
    // Fades use this copy, so changing TweakFadeTime after Awake has no effect on them.
    m_FadeTime = TweakFadeTime;
    // The object counts as shown from the start: a first FadeObject(true) does nothing, and a
    // first FadeObject(false) starts the fade-out.
    m_bVisible = true;
    m_Animator = GetComponent<OrvexEngine::Animator>();
}

// Asking for the state already recorded is ignored, so callers may repeat a request without
// restarting the fade.
void cUITransition::FadeObject(bool bVisible)
{
    if (bVisible == m_bVisible)
        return;
    m_bVisible = bVisible;
    if (bVisible)
    {
        Ref<OrvexEngine::GameObject> self = get_gameObject();
        // A finished fade-out leaves the object inactive, and it has to be active again for Update
        // to run the fade-in.
        if (!self->get_activeSelf())
            self->SetActive(true);
        if (m_FadeType == SLIDE_IN_FROM_BOTTOM)
        {
            if (m_Animator)
                m_Animator->SetTrigger(Managed::StringNew("SlideIn"));
        }
        else if (m_FadeType == FADE_ALPHA)
            m_fTargetFloat = 1.0f;
    }
    else
        m_fTargetFloat = 0.0f;
    // A fade already running keeps its start and progress and only gets the new target.
    if (m_FadeType == FADE_ALPHA && !m_bFading)
    {
        m_bFading = true;
        m_fTimer = 0.0f;
        // Starts from the alpha the group has now, not from an assumed 0 or 1, so a new fade
        // begins without a jump.
        m_fStartAlpha = m_CanvasGroup->get_alpha();
    }
}

void cUITransition::Update()
{
    if (!m_bFading || !m_CanvasGroup)
        return;
    OrvexEngine::CanvasGroup& group = *m_CanvasGroup;
    // The end is noticed on the Update after the one that wrote the target alpha. A fade whose
    // alpha already equals its target ends here at once, without waiting for the timer.
    if (group.get_alpha() == m_fTargetFloat)
    {
        // The target is either 0 or 1, so 0.5 simply tells showing from hiding. Raycasts are
        // switched on only when a fade-in is complete; a fade-out removes the object from play
        // altogether.
        if (m_fTargetFloat > 0.5f)
            group.set_blocksRaycasts(true);
        else
            get_gameObject()->SetActive(false);
        // Must be cleared on both paths: FadeObject resets the timer and start alpha only when no
        // fade is marked as running.
        m_bFading = false;
        return;
    }
    // The alpha is written before the timer advances, so the first frame of a fade still shows the
    // start alpha.
    group.set_alpha(OrvexEngine::Mathf::Lerp(m_fStartAlpha, m_fTargetFloat, m_fTimer));
    // A frame shorter than 1/60 second counts as 1/60, so the fade moves on even when the frame
    // time is zero. With a fade time of 0.5 seconds such a step adds about 0.033, or some 30 steps
    // in all. The cap at 1 makes the last blend ask for the target itself.
    m_fTimer = OrvexEngine::Mathf::Min(m_fTimer + std::max(OrvexEngine::Time::get_deltaTime(), 1.0f / 60.0f) / m_FadeTime, 1.0f);
}

void cUITransition::RegisterManagedClass()
{
    using namespace Managed;
    using T = cUITransition;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassOf<eFadeType>();
    ClassBuilder<T>(kGameAssemblyFileName, "", "cUITransition", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CanvasGroup", &T::m_CanvasGroup, state)
        .Field("m_bVisible", &T::m_bVisible, state)
        .Field("m_fTargetFloat", &T::m_fTargetFloat, state)
        .Field("m_bFading", &T::m_bFading, state)
        .Field("m_FadeType", &T::m_FadeType)
        .Field("TweakFadeTime", &T::TweakFadeTime)
        .Field("m_FadeTime", &T::m_FadeTime, state)
        .Field("m_Animator", &T::m_Animator, state)
        .Field("m_fStartAlpha", &T::m_fStartAlpha, state)
        .Field("m_fTimer", &T::m_fTimer, state)
        .Method<&T::Awake>("Awake", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::FadeObject>("FadeObject")
        .Done();
}

// cGradient

void cGradient::ModifyVertices(Managed::List<OrvexEngine::UIVertex>* verts)
{
    // An inactive effect or an empty list leaves the vertices as they are; the first vertex is
    // read below without another check.
    if (!OrvexEngine::EventSystems::UIBehaviour::CallIsActive(this) || verts == nullptr || verts->m_Size == 0)
        return;
    auto vertexAt = [verts](int32_t i) { return static_cast<OrvexEngine::UIVertex*>(Managed::ListElementAddress(verts, i)); };
    // The first pass finds the lowest and highest vertex of the whole list, so one gradient spans
    // the entire graphic and does not restart for each quad.
    float bottom = vertexAt(0)->position.y;
    float top = bottom;
    for (int32_t i = 1; i < verts->m_Size; ++i)
    {
        const float y = vertexAt(i)->position.y;
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    const float height = top - bottom;
    for (int32_t i = 0; i < verts->m_Size; ++i)
    {
        OrvexEngine::UIVertex* vertex = vertexAt(i);
        // A flat list (no height) takes the bottom colour.
        const float t = height > 0.0f ? (vertex->position.y - bottom) / height : 0.0f;
        // Replaces the vertex's colour, alpha included, and does not tint it. With a bottom of 10
        // and a top of 50, a vertex at 20 has t = 0.25, a quarter of the way from bottomColor to
        // topColor.
        vertex->color = OrvexEngine::Color32::Lerp(bottomColor, topColor, t);
    }
}

void cGradient::RegisterManagedClass()
{
    using namespace Managed;
    // ModifyVertices is registered as public and virtual so that it can be reached through the
    // base effect class.
    ClassBuilder<cGradient>(kGameAssemblyFileName, "", "cGradient", ClassOf<OrvexEngine::UI::BaseVertexEffect>())
        .Field("topColor", &cGradient::topColor)
        .Field("bottomColor", &cGradient::bottomColor)
        .Method<&cGradient::ModifyVertices>("ModifyVertices", kMethodPublic | kMethodVirtual)
        .Done();
}

// cCanvasGroupSetup

OrvexEngine::CanvasGroup* cCanvasGroupSetup::GetCanvasGroup()
{
    // Looked up on first use and then kept, so callers do not depend on this component having been
    // enabled before them.
    if (!m_CanvasGroup)
        m_CanvasGroup = GetComponent<OrvexEngine::CanvasGroup>();
    return m_CanvasGroup.Get();
}

// Both flags are written at every enable, which replaces whatever other code set on the group in
// the meantime.
void cCanvasGroupSetup::OnEnable()
{
    OrvexEngine::CanvasGroup& group = *Ref<OrvexEngine::CanvasGroup>(GetCanvasGroup());
    group.set_interactable(m_Interactable);
    group.set_blocksRaycasts(m_BlocksRaycasts);
}

void cCanvasGroupSetup::RegisterManagedClass()
{
    using namespace Managed;
    using T = cCanvasGroupSetup;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cCanvasGroupSetup", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Interactable", &T::m_Interactable)
        .Field("m_BlocksRaycasts", &T::m_BlocksRaycasts)
        .Field("m_CanvasGroup", &T::m_CanvasGroup, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&T::GetCanvasGroup>("GetCanvasGroup")
        .Done();
}

void cGadgetLockIcon::RegisterManagedClass()
{
    using namespace Managed;
    // No field is registered, so the scene has nothing to set on this component; only its Start
    // and Update are exposed.
    ClassBuilder<cGadgetLockIcon>(kGameAssemblyFileName, "", "cGadgetLockIcon", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cGadgetLockIcon::Start>("Start", kMethodPrivate)
        .Method<&cGadgetLockIcon::Update>("Update", kMethodPrivate)
        .Done();
}
