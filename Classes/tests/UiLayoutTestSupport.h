#pragma once
// Where the built game's UI boxes lie and whether a text fits its own box, for the checks that
// texts, buttons and panels do not run into each other. A box is a RectTransform's rectangle on the
// screen, in pixels from the bottom left: an overlay canvas's world is the screen's, a camera
// canvas's corners are projected through its camera, so boxes of different canvases compare.

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace UiLayout
{
struct Box
{
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
};

// The root canvas the rect is drawn on, or null.
inline OrvexEngine::Ref<OrvexEngine::Canvas> RootCanvasOf(OrvexEngine::Component& component)
{
    OrvexEngine::Ref<OrvexEngine::Canvas> canvas = component.GetComponentInParent<OrvexEngine::Canvas>();
    while (canvas && !canvas->get_isRootCanvas())
    {
        OrvexEngine::Ref<OrvexEngine::Transform> parent = canvas->get_transform()->get_parent();
        canvas = parent ? parent->GetComponentInParent<OrvexEngine::Canvas>() : OrvexEngine::Ref<OrvexEngine::Canvas>();
    }
    return canvas;
}

inline bool BoxOfRect(OrvexEngine::RectTransform& rect, Box& out)
{
    auto* corners =
        static_cast<Managed::Array<OrvexEngine::Vector3>*>(Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Vector3>(), 4));
    rect.GetWorldCorners(corners);
    Vector3f low((*corners)[0].x, (*corners)[0].y, (*corners)[0].z);
    Vector3f high((*corners)[2].x, (*corners)[2].y, (*corners)[2].z);
    OrvexEngine::Ref<OrvexEngine::Canvas> canvas = RootCanvasOf(rect);
    if (!canvas)
        return false;
    if (canvas->get_renderMode() == OrvexEngine::RenderMode::ScreenSpaceCamera)
    {
        OrvexEngine::Ref<OrvexEngine::Camera> camera = canvas->get_worldCamera();
        const Camera* native = camera ? dynamic_cast<const Camera*>(InstanceIDToObjectOrLoad(camera->GetInstanceID())) : nullptr;
        if (native == nullptr)
            return false;
        low = native->WorldToScreenPoint(low);
        high = native->WorldToScreenPoint(high);
    }
    out.left = std::min(low.x, high.x);
    out.right = std::max(low.x, high.x);
    out.bottom = std::min(low.y, high.y);
    out.top = std::max(low.y, high.y);
    return true;
}

// The box of the component's object; false when it has no RectTransform.
inline bool BoxOf(OrvexEngine::Component& component, Box& out)
{
    OrvexEngine::Ref<OrvexEngine::RectTransform> rect = component.GetComponent<OrvexEngine::RectTransform>();
    return rect && BoxOfRect(*rect, out);
}

// The box of a native game object; false when there is none or it has no RectTransform.
inline bool BoxOf(GameObject* object, Box& out)
{
    auto* wrapper = object != nullptr ? static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(object)) : nullptr;
    if (wrapper == nullptr)
        return false;
    OrvexEngine::Ref<OrvexEngine::RectTransform> rect = wrapper->GetComponent<OrvexEngine::RectTransform>();
    return rect && BoxOfRect(*rect, out);
}

// True when the two boxes share more than an edge.
inline bool Intersect(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

inline std::string BoxText(const Box& box)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)-(%.1f, %.1f)", box.left, box.bottom, box.right, box.top);
    return text;
}

// "" when the two boxes do not intersect, else a line naming them.
inline std::string ExpectApart(const std::string& a, const Box& boxA, const std::string& b, const Box& boxB)
{
    if (!Intersect(boxA, boxB))
        return "";
    return a + " " + BoxText(boxA) + " runs into " + b + " " + BoxText(boxB) + "\n";
}

// "" when the text's laid-out size (its preferred width unwrapped, its preferred height at its box's
// width when it wraps) fits its own box, with half a unit for rounding; else a line saying by how
// much it does not.
inline std::string ExpectTextFitsItsBox(const std::string& what, TMPro::TextMeshProUGUI& text)
{
    OrvexEngine::Ref<OrvexEngine::RectTransform> rect = text.GetComponent<OrvexEngine::RectTransform>();
    if (!rect)
        return what + " has no box\n";
    const OrvexEngine::Rect box = rect->get_rect();
    const float width = text.get_preferredWidth();
    const float height = text.get_preferredHeight();
    const bool wraps = text.get_enableWordWrapping();
    std::string problems;
    if (!wraps && width > box.m_Width + 0.5f)
        problems += what + " is " + std::to_string(width) + " wide in its " + std::to_string(box.m_Width) + "-wide box\n";
    if (height > box.m_Height + 0.5f)
        problems += what + " is " + std::to_string(height) + " high in its " + std::to_string(box.m_Height) + "-high box\n";
    return problems;
}
// The same for an engine UI text: its preferred width (when it does not wrap) and height.
inline std::string ExpectTextFitsItsBox(const std::string& what, OrvexEngine::UI::Text& text)
{
    OrvexEngine::Ref<OrvexEngine::RectTransform> rect = text.GetComponent<OrvexEngine::RectTransform>();
    if (!rect)
        return what + " has no box\n";
    const OrvexEngine::Rect box = rect->get_rect();
    const float width = text.get_preferredWidth();
    const float height = text.get_preferredHeight();
    std::string problems;
    if (text.get_horizontalOverflow() == OrvexEngine::HorizontalWrapMode::Overflow && width > box.m_Width + 0.5f)
        problems += what + " is " + std::to_string(width) + " wide in its " + std::to_string(box.m_Width) + "-wide box\n";
    if (height > box.m_Height + 0.5f)
        problems += what + " is " + std::to_string(height) + " high in its " + std::to_string(box.m_Height) + "-high box\n";
    return problems;
}
} // namespace UiLayout
