#include "Game/Run/CanvasProbe.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/RenderingClasses.h"

namespace
{
using OrvexEngine::Color32;
using OrvexEngine::UIVertex;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;

constexpr float kBarHeight = 60.0f;
const Color32 kBarColour(34, 38, 46, 255);
const Color32 kSquareColour(214, 222, 232, 255);

// One quad, corners in the UI's order, in the panel's space (its origin is the screen's centre).
void AddQuad(Managed::List<UIVertex>* list, float x, float y, float w, float h, Color32 colour)
{
    const Vector3 corners[4] = {{x, y, 0.0f}, {x, y + h, 0.0f}, {x + w, y + h, 0.0f}, {x + w, y, 0.0f}};
    const Vector2 uvs[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    for (int i = 0; i < 4; ++i)
    {
        UIVertex vertex = UIVertex::simpleVert;
        vertex.position = corners[i];
        vertex.color = colour;
        vertex.uv0 = uvs[i];
        Managed::ListAdd(list, &vertex);
    }
}
} // namespace

void cCanvasProbe::Start()
{
    OrvexEngine::Ref<OrvexEngine::CanvasRenderer> renderer = GetComponent<OrvexEngine::CanvasRenderer>();
    if (!renderer)
        return;
    // The panel stretches over its overlay canvas, which covers the screen; one canvas unit is
    // the canvas's scale factor of pixels (its scaler sets it), so the pixel sizes are divided by it.
    OrvexEngine::Ref<OrvexEngine::Canvas> canvas = GetComponentInParent<OrvexEngine::Canvas>();
    const float unitsPerPixel = canvas ? 1.0f / canvas->get_scaleFactor() : 1.0f;
    const float width = float(OrvexEngine::Screen::get_width()) * unitsPerPixel;
    const float height = float(OrvexEngine::Screen::get_height()) * unitsPerPixel;
    const float left = -width * 0.5f, bottom = -height * 0.5f;
    auto* vertices = static_cast<Managed::List<UIVertex>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<UIVertex>>(), 8));
    AddQuad(vertices, left, bottom, width, kBarHeight * unitsPerPixel, kBarColour);
    const float square = (kBarHeight - 20.0f) * unitsPerPixel;
    AddQuad(vertices, left + width * 0.25f - square * 0.5f, bottom + 10.0f * unitsPerPixel, square, square,
            kSquareColour);
    renderer->SetMaterial(OrvexEngine::Canvas::GetDefaultCanvasMaterial(),
                          OrvexEngine::Texture2D::get_whiteTexture());
    renderer->SetVertices(vertices);
}

void cCanvasProbe::RegisterManagedClass()
{
    Managed::ClassBuilder<cCanvasProbe>(kGameAssemblyFileName, "", "cCanvasProbe",
                                        Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cCanvasProbe::Start>("Start", Managed::kMethodPrivate)
        .Done();
}
