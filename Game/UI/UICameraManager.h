#pragma once
// The UI's three cameras, which live as long as the app: cUICameraManager holds them (the pages'
// camera, the camera of 3D content inside pages, the popups' camera) and is how every other script
// finds them; c3DUICameraSetup fits the 3D UI camera's viewport to a UI rectangle while enabled;
// cUICameraLayerHelper makes the UI camera render a layer only while its object is enabled, and
// cPopupCameraLayerHelper does the same for the popup camera.

#include "ScriptApi/Canvas.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"

// A culling-mask bit of the layer named so: bit (layer index mod 32) as an unsigned shift, so an
// unknown name (index -1) gives bit 31.
int32_t CameraLayerBit(Managed::StringObject* layerName);

struct cUICameraManager : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Camera> m_UICamera;
    OrvexEngine::Ref<OrvexEngine::Camera> m_3DUICamera;
    OrvexEngine::Ref<OrvexEngine::Camera> m_PopupCamera;

    static cUICameraManager* m_Instance;
    static cUICameraManager* GetInstance() { return m_Instance; }

    // The first instance becomes the singleton and survives scene loads; a later one destroys its
    // object.
    void Awake();
    OrvexEngine::Ref<OrvexEngine::Camera> GetCamera() const { return m_UICamera; }
    OrvexEngine::Ref<OrvexEngine::Camera> Get3DUICamera() const { return m_3DUICamera; }
    OrvexEngine::Ref<OrvexEngine::Camera> GetPopupCamera() const { return m_PopupCamera; }
    // The 3D UI camera's pixel rectangle; only when both the UI and the 3D UI camera exist.
    void Setup3DCamera(OrvexEngine::Rect rect);

    static void RegisterManagedClass();
};

struct c3DUICameraSetup : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Canvas> m_Canvas;
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_RectTransform;
    float m_AdjustWidth = -10.0f;

    // The 3D view's pixel rectangle: full canvas height, ending at the area's right edge as the
    // canvas scales it (adjusted by adjustWidth), measured from the canvas's centre.
    static OrvexEngine::Rect ViewportFor(OrvexEngine::Rect area, OrvexEngine::Rect canvasPixels, float scaleFactor,
                                         float adjustWidth);

    void OnEnable();
    void OnDisable();

    static void RegisterManagedClass();
};

struct cUICameraLayerHelper : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_LayerName = nullptr; // "" once constructed

    cUICameraLayerHelper();

    void OnEnable();
    void OnDisable();

    static void RegisterManagedClass();
};

struct cPopupCameraLayerHelper : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_LayerName = nullptr; // "" once constructed

    cPopupCameraLayerHelper();

    void OnEnable();
    void OnDisable();

    static void RegisterManagedClass();
};
