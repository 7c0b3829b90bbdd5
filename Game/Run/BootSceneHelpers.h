#pragma once
// The boot's small scene helpers: cKeepAlive keeps its object across scene loads, cDisableMainCamera
// blanks the main camera (culling mask 0) and restores it, cOpenPopup opens a named popup from a
// button, cDebugSetsDisplay removes itself at once and cMeshesLoadingIndicator marks an object.

#include "ScriptApi/Camera.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

struct cKeepAlive : OrvexEngine::MonoBehaviour
{
    void Awake();

    static void RegisterManagedClass();
};

struct cDisableMainCamera : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Camera> m_MainCamera; // unset: the camera tagged "MainCamera"
    int32_t m_SavedCameraCullingMask = 0;
    // A mask was saved by DisableCamera: only then does EnableCamera restore one (restoring the
    // default 0 would leave the camera drawing nothing).
    bool m_bCullingMaskSaved = false;

    void Start();
    void GetMainCamera();
    void DisableCamera();
    void EnableCamera();

    static void RegisterManagedClass();
};

struct cOpenPopup : OrvexEngine::MonoBehaviour
{
    // The popup manager's popup of that name; nothing without a popup manager.
    void OpenPopup(Managed::StringObject* popupName);

    static void RegisterManagedClass();
};

struct cDebugSetsDisplay : OrvexEngine::MonoBehaviour
{
    void Awake();

    static void RegisterManagedClass();
};

struct cMeshesLoadingIndicator : OrvexEngine::MonoBehaviour
{
    static void RegisterManagedClass();
};
