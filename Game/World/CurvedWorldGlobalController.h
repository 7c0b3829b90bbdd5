#pragma once
// CurvedWorld_GlobalController: the scene's one holder of the curved-world shader globals (the
// bend sizes, the image-based light and the distance fog, each with its keyword pair). Once a
// frame it pushes every value that changed since its last push, so a settled scene costs only
// the comparisons. The curved world and fog manager writes the public values through `get`.
// CurvedWorld_Globals: the constants the curved-world scripts share.

#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
template <typename T> struct Array;
}
namespace OrvexEngine
{
struct Texture;
}

struct CurvedWorld_Globals : Managed::ObjectHeader
{
    static constexpr const char* curvedWorldTag = "CurvedWorldTag";
    static constexpr const char* curvedWorldBakedKeywords = "CurvedWorldBakedKeywords";
    static constexpr OrvexEngine::Color green{0.1f, 0.6f, 0.1f, 1.0f};

    static void RegisterManagedClass();
};

// The C++ members drop the globals' leading underscore (reserved in C++); the script fields keep
// the shader names ("_V_CW_X_Bend_Size_GLOBAL", its "_current" copy and its "_ID").
struct CurvedWorld_GlobalController : OrvexEngine::MonoBehaviour
{
    static constexpr const char* kFogOnKeyword = "V_CW_GLOBAL_FOG_ON";
    static constexpr const char* kFogOffKeyword = "V_CW_GLOBAL_FOG_OFF";
    static constexpr const char* kIBLOnKeyword = "V_CW_GLOBAL_IBL_ON";
    static constexpr const char* kIBLOffKeyword = "V_CW_GLOBAL_IBL_OFF";

    // The active controller: the last one enabled.
    static CurvedWorld_GlobalController* get;

    bool bIsDisabled = false;
    bool bIsDisabledCurrent = false;

    // The last-pushed copies start apart from the values, so the first push always happens.
    float V_CW_X_Bend_Size_GLOBAL = 0.0f;
    float V_CW_X_Bend_Size_GLOBAL_current = -1.0f;
    int32_t V_CW_X_Bend_Size_GLOBAL_ID = 0;
    float V_CW_Y_Bend_Size_GLOBAL = 0.0f;
    float V_CW_Y_Bend_Size_GLOBAL_current = -1.0f;
    int32_t V_CW_Y_Bend_Size_GLOBAL_ID = 0;
    float V_CW_Z_Bend_Size_GLOBAL = 0.0f;
    float V_CW_Z_Bend_Size_GLOBAL_current = -1.0f;
    int32_t V_CW_Z_Bend_Size_GLOBAL_ID = 0;
    float V_CW_Z_Bend_Bias_GLOBAL = 0.0f;
    float V_CW_Z_Bend_Bias_GLOBAL_current = -1.0f;
    int32_t V_CW_Z_Bend_Bias_GLOBAL_ID = 0;
    float V_CW_Camera_Bend_Offset_GLOBAL = 0.0f;
    float V_CW_Camera_Bend_Offset_GLOBAL_current = -1.0f;
    int32_t V_CW_Camera_Bend_Offset_GLOBAL_ID = 0;

    bool enableIBL = false;
    bool enableIBL_current = true;
    float V_CW_IBL_Intensity_GLOBAL = 1.0f;
    float V_CW_IBL_Intensity_GLOBAL_current = -1.0f;
    int32_t V_CW_IBL_Intensity_GLOBAL_ID = 0;
    float V_CW_IBL_Contrast_GLOBAL = 1.0f;
    float V_CW_IBL_Contrast_GLOBAL_current = -1.0f;
    int32_t V_CW_IBL_Contrast_GLOBAL_ID = 0;
    OrvexEngine::Ref<OrvexEngine::Texture> V_CW_IBL_Cube_GLOBAL;
    OrvexEngine::Ref<OrvexEngine::Texture> V_CW_IBL_Cube_GLOBAL_current;
    int32_t V_CW_IBL_Cube_GLOBAL_ID = 0;

    bool enableFog = false;
    bool enableFog_current = true;
    OrvexEngine::Color V_CW_Fog_Color_GLOBAL = OrvexEngine::Color::get_white();
    OrvexEngine::Color V_CW_Fog_Color_GLOBAL_current = OrvexEngine::Color::get_black();
    int32_t V_CW_Fog_Color_GLOBAL_ID = 0;
    float V_CW_Fog_Density_GLOBAL = 1.0f;
    float V_CW_Fog_Density_GLOBAL_current = -1.0f; // clamped to 0..1, as pushed
    int32_t V_CW_Fog_Density_GLOBAL_ID = 0;
    float V_CW_Fog_Start_GLOBAL = 0.0f;
    float V_CW_Fog_Start_GLOBAL_current = -1.0f;
    int32_t V_CW_Fog_Start_GLOBAL_ID = 0;
    float V_CW_Fog_End_GLOBAL = 100.0f;
    float V_CW_Fog_End_GLOBAL_current = -1.0f;
    int32_t V_CW_Fog_End_GLOBAL_ID = 0;

    // A second live controller logs an error; the newest becomes `get` in every case.
    void OnEnable();
    void Start();
    void Update();
    void LoadIDs();
    // Pushes everything, whatever the copies say.
    void ForceShaderUpdate();
    void EnableBend();
    // Pushes 0 for the five bend globals; the public values keep theirs.
    void DisableBend();
    void EnableIBL();
    void DisableBL();
    void EnableFog();
    void DisableFog();
    // Every value back to its default, pushed, with both OFF keywords on.
    void Reset();
    // The enabled fog keyword, then the enabled IBL keyword.
    Managed::Array<Managed::StringObject*>* GetGlobalKeyWords() const;

    static void RegisterManagedClass();

private:
    static void SetKeywordPair(const char* on, const char* off, bool enabled);
    void PushIBLValues();
    void PushFogValues();
};
