#pragma once
// cGameInit: the boot scene's start-up component. Its Awake picks the frame rate and graphics
// quality for the device class; each frame it shows the loading percentage ("{0}% Complete" and a
// filled bar), chasing the points that the managers report as they start, the points of the scene
// load and those of the loading screen's wait before its fade.

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct Array;
struct StringObject;
} // namespace Managed

namespace OrvexEngine::UI
{
struct Image;
}
namespace TMPro
{
struct TextMeshProUGUI;
}

struct cGameInit : OrvexEngine::MonoBehaviour
{
    // Serialized, in this order.
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_Text;
    float m_fLoadingProgressDisplay = 0.0f;   // the percentage shown
    float m_fFadeOutDelayProgress = 0.0f;     // 0 to 4, while the loading screen waits to fade
    float m_fMainSceneLoadingProgress = 0.0f; // the scene load's points, from the loading screen
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_ProgressBar;

    // Not serialized: the quality settings' level names, read in Awake.
    Managed::Array<Managed::StringObject*>* m_QualityNames = nullptr;

    static inline OrvexEngine::Ref<cGameInit> m_Instance;
    // Percentage points the managers report; reports without an instance are dropped.
    static inline float m_fLoadingProgress = 0.0f;

    // Null before the first Awake and once that instance is destroyed.
    static cGameInit* GetInstance();

    // The device set-up: 60 frames a second, then on the phone platform the checks by device
    // generation (the frame rate, anti-aliasing, the master texture limit and a quality level).
    void Awake();
    // The shown percentage chases the target: the label and the bar follow it.
    void Update();
    // Adds to the reported points; nothing without an instance.
    static void UpdateLoadingProgress(float additionalProgress);

    // The device set-up for one generation, as Awake applies it on the phone platform (tests
    // drive it with a generation of their choice).
    void ApplyDeviceSettings(int32_t generation);
    // Sets the quality level whose name equals `name` exactly (expensive changes applied), for
    // every such index; nothing when no level has that name.
    void SetQualityLevelNamed(const char* name);

    static void RegisterManagedClass();
};
