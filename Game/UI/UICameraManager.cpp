/*
 * Keeps a single holder of the UI cameras alive across scene loads and lets scene components alter
 * those cameras as they are enabled and disabled. The components look up their manager on each
 * call and do nothing while there is none, so its Awake has to run before they can take effect.
 * Layer visibility is one bit set or cleared in a culling mask: the popup helper writes it
 * directly, while the other helper goes through cUIManager, which has its own reference to the UI
 * camera.
 */
#include "Game/UI/UICameraManager.h"

#include "Game/GameClasses.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/RectTransformUtility.h"

using OrvexEngine::Rect;

// Null until the first Awake, which is why callers of GetInstance test the result.
cUICameraManager* cUICameraManager::m_Instance = nullptr;

int32_t CameraLayerBit(Managed::StringObject* layerName)
{
    const int32_t layer = OrvexEngine::LayerMask::NameToLayer(layerName);
    // Layer 5 gives 1 << 5 = 32. The shift is unsigned because index -1 masks to 31, and that is
    // the sign bit of the returned int32_t.
    return static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) & 31u));
}

void cUICameraManager::Awake()
{
    // Testing against this as well keeps the holder from destroying itself should Awake run on it
    // again.
    if (m_Instance != nullptr && m_Instance != this)
    {
        OrvexEngine::Object::DestroyImmediate(get_gameObject());
        return;
    }
    m_Instance = this;
    OrvexEngine::Object::DontDestroyOnLoad(get_gameObject());
}

void cUICameraManager::Setup3DCamera(Rect rect)
{
    if (m_UICamera && m_3DUICamera)
        m_3DUICamera->set_pixelRect(rect);
}

void cUICameraManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cUICameraManager;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cUICameraManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_UICamera", &M::m_UICamera)
        .Field("m_3DUICamera", &M::m_3DUICamera)
        .Field("m_PopupCamera", &M::m_PopupCamera)
        .StaticField("m_Instance", &M::m_Instance, kFieldPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::GetCamera>("GetCamera")
        .Method<&M::Get3DUICamera>("Get3DUICamera")
        .Method<&M::GetPopupCamera>("GetPopupCamera")
        .Method<&M::Setup3DCamera>("Setup3DCamera")
        .Done();
}

Rect c3DUICameraSetup::ViewportFor(Rect area, Rect canvasPixels, float scaleFactor, float adjustWidth)
{
    // With a canvas 1000 pixels wide, scale 2, xMax 200 and adjustWidth -10, x is 500 - 2 * 205 =
    // 90 and the width is 2 * 190 = 380, so the view spans pixels 90 to 470.
    const float x = canvasPixels.get_width() / 2.0f - scaleFactor * (area.get_xMax() - adjustWidth / 2.0f);
    const float width = scaleFactor * (area.get_xMax() + adjustWidth);
    return Rect(x, 0.0f, width, canvasPixels.get_height());
}

void c3DUICameraSetup::OnEnable()
{
    cUICameraManager* manager = cUICameraManager::GetInstance();
    if (manager == nullptr)
        return;
    // The camera is switched on before the canvas check, so without a canvas or rectangle it still
    // renders, with the viewport it already had.
    if (OrvexEngine::Ref<OrvexEngine::Camera> camera = manager->Get3DUICamera())
        camera->set_enabled(true);
    if (!m_Canvas || !m_RectTransform)
        return;
    const Rect area = OrvexEngine::RectTransformUtility::PixelAdjustRect(m_RectTransform, m_Canvas);
    manager->Setup3DCamera(ViewportFor(area, m_Canvas->get_pixelRect(), m_Canvas->get_scaleFactor(), m_AdjustWidth));
}

void c3DUICameraSetup::OnDisable()
{
    cUICameraManager* manager = cUICameraManager::GetInstance();
    if (manager == nullptr)
        return;
    // The viewport is left alone here; the next OnEnable computes it afresh.
    if (OrvexEngine::Ref<OrvexEngine::Camera> camera = manager->Get3DUICamera())
        camera->set_enabled(false);
}

void c3DUICameraSetup::RegisterManagedClass()
{
    using namespace Managed;
    using S = c3DUICameraSetup;
    ClassBuilder<S>(kGameAssemblyFileName, "", "c3DUICameraSetup", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Canvas", &S::m_Canvas)
        .Field("m_RectTransform", &S::m_RectTransform)
        .Field("m_AdjustWidth", &S::m_AdjustWidth)
        .Method<&S::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&S::OnDisable>("OnDisable", kMethodPrivate)
        .Done();
}

cUICameraLayerHelper::cUICameraLayerHelper() : m_LayerName(Managed::StringNew("")) {}

void cUICameraLayerHelper::OnEnable()
{
    if (cUIManager* manager = cUIManager::GetInstance())
        manager->UICameraShowLayer(m_LayerName);
}

void cUICameraLayerHelper::OnDisable()
{
    if (cUIManager* manager = cUIManager::GetInstance())
        manager->UICameraHideLayer(m_LayerName);
}

void cUICameraLayerHelper::RegisterManagedClass()
{
    using namespace Managed;
    using H = cUICameraLayerHelper;
    ClassBuilder<H>(kGameAssemblyFileName, "", "cUICameraLayerHelper", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LayerName", &H::m_LayerName)
        .Method<&H::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&H::OnDisable>("OnDisable", kMethodPrivate)
        .Done();
}

cPopupCameraLayerHelper::cPopupCameraLayerHelper() : m_LayerName(Managed::StringNew("")) {}

void cPopupCameraLayerHelper::OnEnable()
{
    cUICameraManager* manager = cUICameraManager::GetInstance();
    if (manager == nullptr)
        return;
    // OR keeps the other layers' bits: a mask of 7 with layer 5 added becomes 39.
    if (OrvexEngine::Ref<OrvexEngine::Camera> camera = manager->GetPopupCamera())
        camera->set_cullingMask(camera->get_cullingMask() | CameraLayerBit(m_LayerName));
}

void cPopupCameraLayerHelper::OnDisable()
{
    cUICameraManager* manager = cUICameraManager::GetInstance();
    if (manager == nullptr)
        return;
    // The mask keeps no count of helpers, so the first one disabled clears the layer even while
    // another that names it is enabled.
    if (OrvexEngine::Ref<OrvexEngine::Camera> camera = manager->GetPopupCamera())
        camera->set_cullingMask(camera->get_cullingMask() & ~CameraLayerBit(m_LayerName));
}

void cPopupCameraLayerHelper::RegisterManagedClass()
{
    using namespace Managed;
    using H = cPopupCameraLayerHelper;
    ClassBuilder<H>(kGameAssemblyFileName, "", "cPopupCameraLayerHelper", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LayerName", &H::m_LayerName)
        .Method<&H::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&H::OnDisable>("OnDisable", kMethodPrivate)
        .Done();
}
