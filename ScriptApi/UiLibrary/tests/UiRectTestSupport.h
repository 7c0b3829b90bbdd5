#pragma once
// The layout tests' rect trees (LayoutTestSupport.h) for the fitter and scaler tests, with native
// canvases and a screen whose size and density a test sets.

#include "ScriptApi/UiLibrary/tests/LayoutTestSupport.h"

#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/Transform.h"

namespace UiRectTest
{
// A native canvas of the render mode (0 overlay, 1 camera, 2 world) with its fields set before it
// joins the game object, as a load adds it; its wrapper.
OrvexEngine::Canvas* AddNativeCanvas(::GameObject& gameObject, int renderMode);
// The canvas module's natives (Canvas, CanvasGroup, CanvasRenderer, RectTransformUtility).
void RegisterCanvasNatives();

// The screen the natives report: pixels and dots per inch (0: the device reports none).
class FakeScreen : public ScreenManager
{
public:
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    float GetDPI() const override { return m_Dpi; }

    int m_Width = 800;
    int m_Height = 600;
    float m_Dpi = 0.0f;
};

// The layout tests' world with a fake screen installed and the canvas and screen natives.
class RectWorldTest : public LayoutTestSupport::LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        RegisterScreenInternalCalls();
        RegisterCanvasNatives();
        m_Screen = new FakeScreen();
        SetScreenManager(m_Screen);
    }
    void TearDown() override
    {
        LayoutTest::TearDown();
        SetScreenManager(nullptr);
    }

    // A rect of a fixed size centred in its parent (anchors and pivot at the middle).
    OrvexEngine::RectTransform* SizedRect(const char* name, float width, float height,
                                          OrvexEngine::RectTransform* parent = nullptr)
    {
        OrvexEngine::RectTransform* rect = Rect(name, parent);
        rect->set_anchorMin({0.5f, 0.5f});
        rect->set_anchorMax({0.5f, 0.5f});
        rect->set_pivot({0.5f, 0.5f});
        rect->set_anchoredPosition({0.0f, 0.0f});
        rect->set_sizeDelta({width, height});
        return rect;
    }
    static void SetEnabled(Managed::ObjectHeader* wrapper, bool enabled)
    {
        static_cast<::MonoBehaviour*>(static_cast<Managed::WrapperObject*>(wrapper)->m_CachedPtr)->SetEnabled(enabled);
    }
    // A canvas of the render mode (0 overlay, 1 camera, 2 world) on the rect's game object.
    OrvexEngine::Canvas* AddCanvas(OrvexEngine::RectTransform* rect, int renderMode)
    {
        return AddNativeCanvas(*NativeOf(rect), renderMode);
    }

    FakeScreen* m_Screen = nullptr;
};
} // namespace UiRectTest
