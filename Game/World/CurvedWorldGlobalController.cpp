/*
 * Keeps the curved-world shader globals in step with public values that other code may write at
 * any time. OnEnable looks up the property ids and pushes everything; after that Update compares
 * each value with its `_current` copy and sends the differences. The bend is switched off by
 * pushing zeros, while the light and the fog are switched by swapping an ON and an OFF keyword and
 * have their changes held back while off. The ids start at 0, so LoadIDs has to run before any
 * push.
 */
#include "Game/World/CurvedWorldGlobalController.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/RenderingClasses.h"

// Null until the first OnEnable, so code that runs earlier finds no controller here.
CurvedWorld_GlobalController* CurvedWorld_GlobalController::get = nullptr;

namespace
{
using CurvedWorldShader = OrvexEngine::Shader;

// Builds a managed string for each lookup, which is why the ids are kept in members instead of
// being looked up at each push.
int32_t CurvedWorldPropertyID(const char* name)
{
    return CurvedWorldShader::PropertyToID(Managed::StringNew(name));
}

void CurvedWorldPushFloat(int32_t id, float value)
{
    CurvedWorldShader::SetGlobalFloat(id, value);
}

// Pushes the value when it differs from the last pushed copy, and remembers it.
void CurvedWorldPushChangedFloat(int32_t id, float value, float& current)
{
    // An exact comparison, so even the smallest change goes out. With value 0 and copy -1 the
    // first call pushes 0 and sets the copy to 0; the next call returns here.
    if (value == current)
        return;
    current = value;
    CurvedWorldPushFloat(id, value);
}
} // namespace

// Registers the class name alone; the constants are not exposed as script fields.
void CurvedWorld_Globals::RegisterManagedClass()
{
    Managed::ClassBuilder<CurvedWorld_Globals>(kGameAssemblyFileName, "", "CurvedWorld_Globals").Done();
}

// Takes over as the active controller and sends its whole state, since the globals may still hold
// what another controller or scene pushed. LoadIDs has to come before ForceShaderUpdate, which
// pushes through the ids.
void CurvedWorld_GlobalController::OnEnable()
{
    // The Ref test asks whether the object behind the old pointer is still alive, so a destroyed
    // predecessor logs nothing. Enabling the same controller again logs nothing either.
    if (get != nullptr && get != this && OrvexEngine::Ref<CurvedWorld_GlobalController>(get))
        OrvexEngine::Debug::LogError(Managed::StringNew("Scene contains moe then one - CurvedWorld Global Controller"));
    get = this;
    LoadIDs();
    ForceShaderUpdate();
}

// Looks the ids up again but pushes nothing: OnEnable has run by now and has already sent the
// values.
void CurvedWorld_GlobalController::Start()
{
    LoadIDs();
}

// The names must match the shaders' global properties letter for letter, leading underscore
// included. A new global needs its id here as well as a push in ForceShaderUpdate's path and a
// check in Update.
void CurvedWorld_GlobalController::LoadIDs()
{
    V_CW_X_Bend_Size_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_X_Bend_Size_GLOBAL");
    V_CW_Y_Bend_Size_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_Y_Bend_Size_GLOBAL");
    V_CW_Z_Bend_Size_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_Z_Bend_Size_GLOBAL");
    V_CW_Z_Bend_Bias_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_Z_Bend_Bias_GLOBAL");
    V_CW_Camera_Bend_Offset_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_Camera_Bend_Offset_GLOBAL");
    V_CW_IBL_Intensity_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_IBL_Intensity_GLOBAL");
    V_CW_IBL_Contrast_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_IBL_Contrast_GLOBAL");
    V_CW_IBL_Cube_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_IBL_Cube_GLOBAL");
    V_CW_Fog_Color_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_Fog_Color_GLOBAL");
    V_CW_Fog_Density_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_Fog_Density_GLOBAL");
    V_CW_Fog_Start_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_Fog_Start_GLOBAL");
    V_CW_Fog_End_GLOBAL_ID = CurvedWorldPropertyID("_V_CW_Fog_End_GLOBAL");
}

// Leaves exactly one keyword of the pair on. The unwanted one is disabled first, so the two are
// not on together in between: for enabled = true, OFF is disabled and then ON is enabled.
void CurvedWorld_GlobalController::SetKeywordPair(const char* on, const char* off, bool enabled)
{
    CurvedWorldShader::DisableKeyword(Managed::StringNew(enabled ? off : on));
    CurvedWorldShader::EnableKeyword(Managed::StringNew(enabled ? on : off));
}

// Pushes without comparing and refreshes the copies on the way, so the next Update finds nothing
// to send unless a value changes again.
void CurvedWorld_GlobalController::PushIBLValues()
{
    V_CW_IBL_Intensity_GLOBAL_current = V_CW_IBL_Intensity_GLOBAL;
    CurvedWorldPushFloat(V_CW_IBL_Intensity_GLOBAL_ID, V_CW_IBL_Intensity_GLOBAL);
    V_CW_IBL_Contrast_GLOBAL_current = V_CW_IBL_Contrast_GLOBAL;
    CurvedWorldPushFloat(V_CW_IBL_Contrast_GLOBAL_ID, V_CW_IBL_Contrast_GLOBAL);
    V_CW_IBL_Cube_GLOBAL_current = V_CW_IBL_Cube_GLOBAL;
    CurvedWorldShader::SetGlobalTexture(V_CW_IBL_Cube_GLOBAL_ID, V_CW_IBL_Cube_GLOBAL.Get());
}

// Works like PushIBLValues, except that the density is clamped before it is stored and sent.
void CurvedWorld_GlobalController::PushFogValues()
{
    V_CW_Fog_Color_GLOBAL_current = V_CW_Fog_Color_GLOBAL;
    CurvedWorldShader::SetGlobalColor(V_CW_Fog_Color_GLOBAL_ID, V_CW_Fog_Color_GLOBAL);
    // A density of 1.5 is stored and pushed as 1, and -0.5 as 0; the public value keeps what was
    // written.
    V_CW_Fog_Density_GLOBAL_current = OrvexEngine::Mathf::Clamp01(V_CW_Fog_Density_GLOBAL);
    CurvedWorldPushFloat(V_CW_Fog_Density_GLOBAL_ID, V_CW_Fog_Density_GLOBAL_current);
    V_CW_Fog_Start_GLOBAL_current = V_CW_Fog_Start_GLOBAL;
    CurvedWorldPushFloat(V_CW_Fog_Start_GLOBAL_ID, V_CW_Fog_Start_GLOBAL);
    V_CW_Fog_End_GLOBAL_current = V_CW_Fog_End_GLOBAL;
    CurvedWorldPushFloat(V_CW_Fog_End_GLOBAL_ID, V_CW_Fog_End_GLOBAL);
}

void CurvedWorld_GlobalController::ForceShaderUpdate()
{
    // Neither branch touches the bend copies. After a first enable with X at 0 and its copy at -1,
    // X is pushed here and once more by the next Update, with the same number.
    if (bIsDisabled)
        DisableBend();
    else
        EnableBend();
    // The copy is set along with the keywords so that Update does not switch them a second time.
    // The values below go out even while the light or the fog is off.
    enableIBL_current = enableIBL;
    SetKeywordPair(kIBLOnKeyword, kIBLOffKeyword, enableIBL);
    enableFog_current = enableFog;
    SetKeywordPair(kFogOnKeyword, kFogOffKeyword, enableFog);
    PushIBLValues();
    PushFogValues();
}

// Sends all five values without looking at the copies. Update relies on this when the bend comes
// back: the copies still match the public values although the shaders hold 0.
void CurvedWorld_GlobalController::EnableBend()
{
    CurvedWorldPushFloat(V_CW_X_Bend_Size_GLOBAL_ID, V_CW_X_Bend_Size_GLOBAL);
    CurvedWorldPushFloat(V_CW_Y_Bend_Size_GLOBAL_ID, V_CW_Y_Bend_Size_GLOBAL);
    CurvedWorldPushFloat(V_CW_Z_Bend_Size_GLOBAL_ID, V_CW_Z_Bend_Size_GLOBAL);
    CurvedWorldPushFloat(V_CW_Z_Bend_Bias_GLOBAL_ID, V_CW_Z_Bend_Bias_GLOBAL);
    CurvedWorldPushFloat(V_CW_Camera_Bend_Offset_GLOBAL_ID, V_CW_Camera_Bend_Offset_GLOBAL);
}

// Leaves the copies and bIsDisabled as they are. To keep the bend off through later value changes,
// set bIsDisabled, since Update goes on sending changed bend values while that flag is false.
void CurvedWorld_GlobalController::DisableBend()
{
    for (int32_t id : {V_CW_X_Bend_Size_GLOBAL_ID, V_CW_Y_Bend_Size_GLOBAL_ID, V_CW_Z_Bend_Size_GLOBAL_ID,
                       V_CW_Z_Bend_Bias_GLOBAL_ID, V_CW_Camera_Bend_Offset_GLOBAL_ID})
        CurvedWorldPushFloat(id, 0.0f);
}

// Sets the flag and its copy together, so Update sees no switch to make. Values changed while the
// light was off are not sent here; the next Update finds them by their copies.
void CurvedWorld_GlobalController::EnableIBL()
{
    enableIBL = enableIBL_current = true;
    SetKeywordPair(kIBLOnKeyword, kIBLOffKeyword, true);
}

// Counterpart of EnableIBL. The intensity, contrast and cube stay in the shaders, and Update stops
// comparing them.
void CurvedWorld_GlobalController::DisableBL()
{
    enableIBL = enableIBL_current = false;
    SetKeywordPair(kIBLOnKeyword, kIBLOffKeyword, false);
}

// Same scheme as EnableIBL: the keywords switch at once, and fog values changed in the meantime
// follow with the next Update.
void CurvedWorld_GlobalController::EnableFog()
{
    enableFog = enableFog_current = true;
    SetKeywordPair(kFogOnKeyword, kFogOffKeyword, true);
}

// Switches the keywords only; the fog values already pushed stay in place.
void CurvedWorld_GlobalController::DisableFog()
{
    enableFog = enableFog_current = false;
    SetKeywordPair(kFogOnKeyword, kFogOffKeyword, false);
}

// Handles each group in the same order: first a changed switch, then the values if the group is
// on. A group turned on this frame therefore gets its keyword and its pending values in the same
// call.
void CurvedWorld_GlobalController::Update()
{
    // Runs once per flip of bIsDisabled, not on each frame it stays set.
    if (bIsDisabled != bIsDisabledCurrent)
    {
        bIsDisabledCurrent = bIsDisabled;
        if (bIsDisabled)
            DisableBend();
        else
            EnableBend();
    }
    // While disabled, new bend values must not reach the shaders, or they would undo the zeros. If
    // X goes from 2 to 5 meanwhile, its copy stays 2; on re-enabling, EnableBend sends 5, and the
    // check below sends 5 again and brings the copy up to date.
    if (!bIsDisabledCurrent)
    {
        CurvedWorldPushChangedFloat(V_CW_X_Bend_Size_GLOBAL_ID, V_CW_X_Bend_Size_GLOBAL, V_CW_X_Bend_Size_GLOBAL_current);
        CurvedWorldPushChangedFloat(V_CW_Y_Bend_Size_GLOBAL_ID, V_CW_Y_Bend_Size_GLOBAL, V_CW_Y_Bend_Size_GLOBAL_current);
        CurvedWorldPushChangedFloat(V_CW_Z_Bend_Size_GLOBAL_ID, V_CW_Z_Bend_Size_GLOBAL, V_CW_Z_Bend_Size_GLOBAL_current);
        CurvedWorldPushChangedFloat(V_CW_Z_Bend_Bias_GLOBAL_ID, V_CW_Z_Bend_Bias_GLOBAL, V_CW_Z_Bend_Bias_GLOBAL_current);
        CurvedWorldPushChangedFloat(V_CW_Camera_Bend_Offset_GLOBAL_ID, V_CW_Camera_Bend_Offset_GLOBAL,
                                    V_CW_Camera_Bend_Offset_GLOBAL_current);
    }

    if (enableIBL != enableIBL_current)
    {
        enableIBL_current = enableIBL;
        SetKeywordPair(kIBLOnKeyword, kIBLOffKeyword, enableIBL);
    }
    // With the light off its values may change freely at no cost. The copies keep the last pushed
    // state, so only the final values go out once it is on.
    if (enableIBL)
    {
        CurvedWorldPushChangedFloat(V_CW_IBL_Intensity_GLOBAL_ID, V_CW_IBL_Intensity_GLOBAL,
                                    V_CW_IBL_Intensity_GLOBAL_current);
        CurvedWorldPushChangedFloat(V_CW_IBL_Contrast_GLOBAL_ID, V_CW_IBL_Contrast_GLOBAL,
                                    V_CW_IBL_Contrast_GLOBAL_current);
        // Another object, not another value: the engine's reference comparison.
        if (V_CW_IBL_Cube_GLOBAL != V_CW_IBL_Cube_GLOBAL_current)
        {
            // The copy takes the reference, so changing the contents of the same texture does not
            // trigger a push.
            V_CW_IBL_Cube_GLOBAL_current = V_CW_IBL_Cube_GLOBAL;
            CurvedWorldShader::SetGlobalTexture(V_CW_IBL_Cube_GLOBAL_ID, V_CW_IBL_Cube_GLOBAL.Get());
        }
    }

    if (enableFog != enableFog_current)
    {
        enableFog_current = enableFog;
        SetKeywordPair(kFogOnKeyword, kFogOffKeyword, enableFog);
    }
    // Gated like the light: changes made while the fog is off wait in the public fields.
    if (enableFog)
    {
        if (V_CW_Fog_Color_GLOBAL != V_CW_Fog_Color_GLOBAL_current)
        {
            V_CW_Fog_Color_GLOBAL_current = V_CW_Fog_Color_GLOBAL;
            CurvedWorldShader::SetGlobalColor(V_CW_Fog_Color_GLOBAL_ID, V_CW_Fog_Color_GLOBAL);
        }
        // The copy holds the clamped value: a density above 1 differs from it and goes out again.
        if (V_CW_Fog_Density_GLOBAL != V_CW_Fog_Density_GLOBAL_current)
        {
            V_CW_Fog_Density_GLOBAL_current = OrvexEngine::Mathf::Clamp01(V_CW_Fog_Density_GLOBAL);
            CurvedWorldPushFloat(V_CW_Fog_Density_GLOBAL_ID, V_CW_Fog_Density_GLOBAL_current);
        }
        CurvedWorldPushChangedFloat(V_CW_Fog_Start_GLOBAL_ID, V_CW_Fog_Start_GLOBAL, V_CW_Fog_Start_GLOBAL_current);
        CurvedWorldPushChangedFloat(V_CW_Fog_End_GLOBAL_ID, V_CW_Fog_End_GLOBAL, V_CW_Fog_End_GLOBAL_current);
    }
}

// Overwrites the public values, then reuses the enable path to send them. bIsDisabled is left
// alone, and the bend ends at 0 in the shaders whether it is set or not.
void CurvedWorld_GlobalController::Reset()
{
    // The bend copies are set by hand because ForceShaderUpdate does not refresh them. The light
    // and fog copies need no line here, as their push methods rewrite them.
    V_CW_X_Bend_Size_GLOBAL = V_CW_X_Bend_Size_GLOBAL_current = 0.0f;
    V_CW_Y_Bend_Size_GLOBAL = V_CW_Y_Bend_Size_GLOBAL_current = 0.0f;
    V_CW_Z_Bend_Size_GLOBAL = V_CW_Z_Bend_Size_GLOBAL_current = 0.0f;
    V_CW_Z_Bend_Bias_GLOBAL = V_CW_Z_Bend_Bias_GLOBAL_current = 0.0f;
    V_CW_Camera_Bend_Offset_GLOBAL = V_CW_Camera_Bend_Offset_GLOBAL_current = 0.0f;
    V_CW_IBL_Intensity_GLOBAL = 1.0f;
    V_CW_IBL_Contrast_GLOBAL = 1.0f;
    V_CW_IBL_Cube_GLOBAL = nullptr;
    V_CW_Fog_Color_GLOBAL = OrvexEngine::Color::get_white();
    V_CW_Fog_Density_GLOBAL = 1.0f;
    V_CW_Fog_Start_GLOBAL = 0.0f;
    V_CW_Fog_End_GLOBAL = 100.0f;
    enableIBL = false;
    enableFog = false;
    // Reset may run before OnEnable has looked up the ids, so it loads them itself before pushing.
    LoadIDs();
    ForceShaderUpdate();
}

// Reads the public switches, not their copies, so a switch flipped this frame shows up here before
// Update has applied it to the shaders. The result is a new array on each call.
Managed::Array<Managed::StringObject*>* CurvedWorld_GlobalController::GetGlobalKeyWords() const
{
    auto* words = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 2));
    (*words)[0] = Managed::StringNew(enableFog ? kFogOnKeyword : kFogOffKeyword);
    (*words)[1] = Managed::StringNew(enableIBL ? kIBLOnKeyword : kIBLOffKeyword);
    return words;
}

void CurvedWorld_GlobalController::RegisterManagedClass()
{
    using namespace Managed;
    using G = CurvedWorld_GlobalController;
    const uint16_t hidden = kFieldPrivate;
    // The `_current` copies and the ids are registered as private; the values and switches meant
    // to be set from outside are public.
    ClassBuilder<G>(kGameAssemblyFileName, "", "CurvedWorld_GlobalController", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("get", &G::get)
        .Field("bIsDisabled", &G::bIsDisabled)
        .Field("bIsDisabledCurrent", &G::bIsDisabledCurrent, hidden)
        .Field("_V_CW_X_Bend_Size_GLOBAL", &G::V_CW_X_Bend_Size_GLOBAL)
        .Field("_V_CW_X_Bend_Size_GLOBAL_current", &G::V_CW_X_Bend_Size_GLOBAL_current, hidden)
        .Field("_V_CW_X_Bend_Size_GLOBAL_ID", &G::V_CW_X_Bend_Size_GLOBAL_ID, hidden)
        .Field("_V_CW_Y_Bend_Size_GLOBAL", &G::V_CW_Y_Bend_Size_GLOBAL)
        .Field("_V_CW_Y_Bend_Size_GLOBAL_current", &G::V_CW_Y_Bend_Size_GLOBAL_current, hidden)
        .Field("_V_CW_Y_Bend_Size_GLOBAL_ID", &G::V_CW_Y_Bend_Size_GLOBAL_ID, hidden)
        .Field("_V_CW_Z_Bend_Size_GLOBAL", &G::V_CW_Z_Bend_Size_GLOBAL)
        .Field("_V_CW_Z_Bend_Size_GLOBAL_current", &G::V_CW_Z_Bend_Size_GLOBAL_current, hidden)
        .Field("_V_CW_Z_Bend_Size_GLOBAL_ID", &G::V_CW_Z_Bend_Size_GLOBAL_ID, hidden)
        .Field("_V_CW_Z_Bend_Bias_GLOBAL", &G::V_CW_Z_Bend_Bias_GLOBAL)
        .Field("_V_CW_Z_Bend_Bias_GLOBAL_current", &G::V_CW_Z_Bend_Bias_GLOBAL_current, hidden)
        .Field("_V_CW_Z_Bend_Bias_GLOBAL_ID", &G::V_CW_Z_Bend_Bias_GLOBAL_ID, hidden)
        .Field("_V_CW_Camera_Bend_Offset_GLOBAL", &G::V_CW_Camera_Bend_Offset_GLOBAL)
        .Field("_V_CW_Camera_Bend_Offset_GLOBAL_current", &G::V_CW_Camera_Bend_Offset_GLOBAL_current, hidden)
        .Field("_V_CW_Camera_Bend_Offset_GLOBAL_ID", &G::V_CW_Camera_Bend_Offset_GLOBAL_ID, hidden)
        .Field("enableIBL", &G::enableIBL)
        .Field("enableIBL_current", &G::enableIBL_current, hidden)
        .Field("_V_CW_IBL_Intensity_GLOBAL", &G::V_CW_IBL_Intensity_GLOBAL)
        .Field("_V_CW_IBL_Intensity_GLOBAL_current", &G::V_CW_IBL_Intensity_GLOBAL_current, hidden)
        .Field("_V_CW_IBL_Intensity_GLOBAL_ID", &G::V_CW_IBL_Intensity_GLOBAL_ID, hidden)
        .Field("_V_CW_IBL_Contrast_GLOBAL", &G::V_CW_IBL_Contrast_GLOBAL)
        .Field("_V_CW_IBL_Contrast_GLOBAL_current", &G::V_CW_IBL_Contrast_GLOBAL_current, hidden)
        .Field("_V_CW_IBL_Contrast_GLOBAL_ID", &G::V_CW_IBL_Contrast_GLOBAL_ID, hidden)
        .Field("_V_CW_IBL_Cube_GLOBAL", &G::V_CW_IBL_Cube_GLOBAL)
        .Field("_V_CW_IBL_Cube_GLOBAL_current", &G::V_CW_IBL_Cube_GLOBAL_current, hidden)
        .Field("_V_CW_IBL_Cube_GLOBAL_ID", &G::V_CW_IBL_Cube_GLOBAL_ID, hidden)
        .Field("enableFog", &G::enableFog)
        .Field("enableFog_current", &G::enableFog_current, hidden)
        .Field("_V_CW_Fog_Color_GLOBAL", &G::V_CW_Fog_Color_GLOBAL)
        .Field("_V_CW_Fog_Color_GLOBAL_current", &G::V_CW_Fog_Color_GLOBAL_current, hidden)
        .Field("_V_CW_Fog_Color_GLOBAL_ID", &G::V_CW_Fog_Color_GLOBAL_ID, hidden)
        .Field("_V_CW_Fog_Density_GLOBAL", &G::V_CW_Fog_Density_GLOBAL)
        .Field("_V_CW_Fog_Density_GLOBAL_current", &G::V_CW_Fog_Density_GLOBAL_current, hidden)
        .Field("_V_CW_Fog_Density_GLOBAL_ID", &G::V_CW_Fog_Density_GLOBAL_ID, hidden)
        .Field("_V_CW_Fog_Start_GLOBAL", &G::V_CW_Fog_Start_GLOBAL)
        .Field("_V_CW_Fog_Start_GLOBAL_current", &G::V_CW_Fog_Start_GLOBAL_current, hidden)
        .Field("_V_CW_Fog_Start_GLOBAL_ID", &G::V_CW_Fog_Start_GLOBAL_ID, hidden)
        .Field("_V_CW_Fog_End_GLOBAL", &G::V_CW_Fog_End_GLOBAL)
        .Field("_V_CW_Fog_End_GLOBAL_current", &G::V_CW_Fog_End_GLOBAL_current, hidden)
        .Field("_V_CW_Fog_End_GLOBAL_ID", &G::V_CW_Fog_End_GLOBAL_ID, hidden)
        .Method<&G::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&G::Start>("Start", kMethodPrivate)
        .Method<&G::Update>("Update", kMethodPrivate)
        .Method<&G::LoadIDs>("LoadIDs")
        .Method<&G::ForceShaderUpdate>("ForceShaderUpdate")
        .Method<&G::EnableBend>("EnableBend")
        .Method<&G::DisableBend>("DisableBend")
        .Method<&G::EnableIBL>("EnableIBL")
        .Method<&G::DisableBL>("DisableBL")
        .Method<&G::EnableFog>("EnableFog")
        .Method<&G::DisableFog>("DisableFog")
        .Method<&G::Reset>("Reset", kMethodPrivate)
        .Method<&G::GetGlobalKeyWords>("GetGlobalKeyWords")
        .Done();
}
