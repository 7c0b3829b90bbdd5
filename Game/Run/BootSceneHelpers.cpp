/*
 * Small components that act on the scene through the scripting API, each registering its methods
 * by name with the managed runtime. The camera helper is the one that carries state between calls:
 * DisableCamera stores the culling mask before zeroing it, and EnableCamera puts the stored value
 * back, so a disable has to come first. The popup helper just forwards a name to the popup
 * manager.
 */
#include "Game/Run/BootSceneHelpers.h"

#include "Game/GameClasses.h"
#include "Game/UI/PopupManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"

void cKeepAlive::Awake()
{
    DontDestroyOnLoad(get_gameObject());
}

void cKeepAlive::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cKeepAlive>(kGameAssemblyFileName, "", "cKeepAlive", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cKeepAlive::Awake>("Awake", kMethodPrivate)
        .Done();
}

void cDisableMainCamera::Start()
{
    GetMainCamera();
}

void cDisableMainCamera::GetMainCamera()
{
    // A camera set in the scene or found by an earlier call is kept, so Start and both toggles can
    // call this freely.
    if (m_MainCamera)
        return;
    // With no tagged object the reference stays empty and the next call searches again, so a
    // camera that appears after Start is still found.
    if (OrvexEngine::Ref<OrvexEngine::GameObject> tagged =
            OrvexEngine::GameObject::FindGameObjectWithTag(Managed::StringNew("MainCamera")))
        m_MainCamera = tagged->GetComponent<OrvexEngine::Camera>();
}

void cDisableMainCamera::DisableCamera()
{
    GetMainCamera();
    if (!m_MainCamera)
        return;
    // The mask must be read before it is zeroed: a camera with mask 55 has 55 saved, draws with 0,
    // and gets 55 back from EnableCamera.
    m_SavedCameraCullingMask = m_MainCamera->get_cullingMask();
    m_bCullingMaskSaved = true;
    m_MainCamera->set_cullingMask(0);
}

void cDisableMainCamera::EnableCamera()
{
    GetMainCamera();
    // The flag stays set after a restore, so a repeated enable writes the same mask again.
    if (!m_MainCamera || !m_bCullingMaskSaved)
        return;
    m_MainCamera->set_cullingMask(m_SavedCameraCullingMask);
}

void cDisableMainCamera::RegisterManagedClass()
{
    using namespace Managed;
    using T = cDisableMainCamera;
    ClassBuilder<T>(kGameAssemblyFileName, "", "cDisableMainCamera", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_MainCamera", &T::m_MainCamera)
        .Field("m_SavedCameraCullingMask", &T::m_SavedCameraCullingMask, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bCullingMaskSaved", &T::m_bCullingMaskSaved, kFieldPrivate | kFieldNotSerialized)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::GetMainCamera>("GetMainCamera", kMethodPrivate)
        .Method<&T::DisableCamera>("DisableCamera")
        .Method<&T::EnableCamera>("EnableCamera")
        .Done();
}

void cOpenPopup::OpenPopup(Managed::StringObject* popupName)
{
    if (cPopupManager* popups = cPopupManager::GetInstance())
        popups->OpenPopup(popupName);
}

void cOpenPopup::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cOpenPopup>(kGameAssemblyFileName, "", "cOpenPopup", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cOpenPopup::OpenPopup>("OpenPopup")
        .Done();
}

void cDebugSetsDisplay::Awake()
{
    // Takes the whole game object with its other components and children, inside Awake rather than
    // at the end of the frame as Destroy would, so nothing here may touch the component after this
    // call.
    DestroyImmediate(get_gameObject());
}

void cDebugSetsDisplay::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cDebugSetsDisplay>(kGameAssemblyFileName, "", "cDebugSetsDisplay", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cDebugSetsDisplay::Awake>("Awake", kMethodPrivate)
        .Done();
}

void cMeshesLoadingIndicator::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cMeshesLoadingIndicator>(kGameAssemblyFileName, "", "cMeshesLoadingIndicator",
                                          ClassOf<OrvexEngine::MonoBehaviour>())
        .Done();
}
