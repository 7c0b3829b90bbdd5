/*
 * Provides the natives behind the script-side Material. Most of them resolve the wrapper through
 * Self, which raises when the material is gone, and pass the call on to the engine's material;
 * shaders and textures given as arguments go through Optional, which yields null instead. SetPass
 * does more: it checks the index and the quality level, applies the pass against the global shader
 * state and notes the result in a shared immediate pass record. The two create calls bind a new
 * engine material to a wrapper.
 */
#include "ScriptApi/MaterialInternalCalls.h"

#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ImmediatePassRecord.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
Material& Self(ScriptingObjectPtr& self)
{
    return *GetNativeOrThrow<Material>(&self);
}

// An optional engine object of a wrapper: null for a null or destroyed one.
template <class T> T* Optional(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    // Resolved by instance ID, so a destroyed object is found to be gone. The class check makes
    // the cast below valid and also gives null for a live object of another type, such as a
    // texture passed as a shader.
    Object* object = PPtrDereference(ScriptingObjectInstanceID(wrapper));
    return object != nullptr && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

// Whether pass p of the active subshader may draw at the current quality level: a pass that
// requires soft vegetation needs a level that has it.
bool QualityMaskTest(const Material& material, int pass)
{
    const Shader* shader = material.GetShader();
    const ShaderLab::CompiledShader* compiled = shader != nullptr ? shader->GetCompiledShader() : nullptr;
    // With no compiled shader or no subshader there is nothing to test, so the pass is let
    // through; the same goes for an index out of range below. Only the vegetation setting of an
    // existing pass can refuse.
    if (compiled == nullptr || compiled->GetSubShaderCount() == 0)
        return true;
    const ShaderLab::SubShader& subShader = compiled->GetActiveSubShader();
    if (pass < 0 || pass >= subShader.GetPassCount())
        return true;
    return QualityMaskAllows(subShader.GetPass(pass)->GetSoftVegetation());
}

ScriptingObjectPtr Material_get_shader(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(Self(self).GetShader());
}

void Material_set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    // A null or destroyed shader is handed on as null and does not raise, unlike in
    // Internal_CreateWithShader.
    Self(self).SetShader(Optional<Shader>(shader));
}

void Material_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int32_t id, const ColorRGBAf* color)
{
    Self(self).SetColor(id, *color);
}

// The result pointer comes ahead of the material, so a slot for this call must list its arguments
// in that order.
void Material_GetColor(ColorRGBAf* result, ScriptingObjectPtr self, int32_t id)
{
    *result = Self(self).GetColor(id);
}

void Material_SetTexture(ScriptingObjectPtr self, int32_t id, ScriptingObjectPtr texture)
{
    Self(self).SetTexture(id, Optional<Texture>(texture));
}

ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int32_t id)
{
    return ScriptingWrapperFor(Self(self).GetTexture(id));
}

void Material_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, int32_t id, const Matrix4x4f* matrix)
{
    Self(self).SetMatrix(id, *matrix);
}

void Material_SetFloat(ScriptingObjectPtr self, int32_t id, float value)
{
    Self(self).SetFloat(id, value);
}

float Material_GetFloat(ScriptingObjectPtr self, int32_t id)
{
    return Self(self).GetFloat(id);
}

bool Material_HasProperty(ScriptingObjectPtr self, int32_t id)
{
    return Self(self).HasProperty(id);
}

int32_t Material_get_passCount(ScriptingObjectPtr self)
{
    return Self(self).GetPassCount();
}

bool Material_SetPass(ScriptingObjectPtr self, int32_t pass)
{
    Material& material = Self(self);
    const int passCount = material.GetPassCount();
    // A bad index is logged against the material and answers false without raising. With two
    // passes, 0 and 1 go on and 2 is refused; with none, every index is.
    if (pass < 0 || pass >= passCount)
    {
        char message[512];
        // The write is bounded by the buffer, so a very long material name shortens the message.
        std::snprintf(message, sizeof(message),
                      "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", int(pass),
                      material.GetName(), passCount);
        ErrorStringObject(message, material.GetInstanceID());
        return false;
    }
    // This refusal logs nothing. Like the one above, it returns before the record is touched, so
    // the record still describes the last pass that got through.
    if (!QualityMaskTest(material, pass))
        return false;
    Shader* shader = material.GetShader();
    ImmediatePassRecord& record = GetImmediatePassRecord();
    // The shader is noted by instance ID and not by pointer, with 0 standing for no shader.
    record.shaderInstanceID = shader != nullptr ? shader->GetInstanceID() : 0;
    const VertexChannelBindings* channels = material.SetPass(pass, GetGlobalShaderState(), 0);
    // Stored even when null, so the record never pairs this shader with the channels of an earlier
    // pass.
    record.channels = channels;
    // False covers two cases the script cannot tell apart: SetPass gave no channels, or the pass
    // has an empty channel mask.
    return channels != nullptr && channels->channelMask != 0;
}

void Material_set_renderQueue(ScriptingObjectPtr self, int32_t queue)
{
    Self(self).SetCustomRenderQueue(queue);
}

void Material_Internal_CreateWithShader(ScriptingObjectPtr wrapper, ScriptingObjectPtr shader)
{
    Shader* native = Optional<Shader>(shader);
    // Checked before anything is created, so a raise leaves no material behind without a wrapper.
    if (native == nullptr)
        RaiseNullReferenceException();
    // Until this binding is made, the wrapper has no material for Self to find.
    BindScriptingObject(wrapper, Material::CreateMaterial(native, 0));
}

void Material_Internal_CreateWithMaterial(ScriptingObjectPtr wrapper, ScriptingObjectPtr source)
{
    Material* native = Optional<Material>(source);
    // A source that is null, destroyed or not a material raises here, since the copy below
    // dereferences it.
    if (native == nullptr)
        RaiseNullReferenceException();
    BindScriptingObject(wrapper, Material::CreateCopy(*native, 0));
}

void Material_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // Resolved first, so a missing material raises before the name is converted.
    Material& material = Self(self);
    material.EnableKeyword(ScriptingStringToCpp(name).c_str());
}

void Material_DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Material& material = Self(self);
    material.DisableKeyword(ScriptingStringToCpp(name).c_str());
}

ScriptingArrayPtr Material_get_shaderKeywords(ScriptingObjectPtr self)
{
    return StringVectorToScriptingArray(Self(self).GetShaderKeywords());
}

void Material_set_shaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr names)
{
    Material& material = Self(self);
    std::vector<std::string> list;
    // A null array counts as an empty one, so the material is given an empty keyword list.
    const int count = names != nullptr ? ScriptingArrayLength(names) : 0;
    list.reserve(size_t(count));
    // Array elements come back as plain objects; the cast relies on the managed array being an
    // array of strings.
    for (int i = 0; i < count; ++i)
        list.push_back(ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(names, i))));
    // The keywords are handed over in one call after all names are converted, so the material is
    // not touched while the list is being built.
    material.SetShaderKeywords(list);
}
} // namespace

// Names are matched as text at run time, so a misspelt one still builds and shows up as a missing
// method on the first script call. The INTERNAL_CALL_ prefixes are part of the names.
void RegisterMaterialInternalCalls()
{
    AddInternalCall("OrvexEngine.Material::get_shader", &Material_get_shader);
    AddInternalCall("OrvexEngine.Material::set_shader", &Material_set_shader);
    AddInternalCall("OrvexEngine.Material::INTERNAL_CALL_SetColor", &Material_INTERNAL_CALL_SetColor);
    AddInternalCall("OrvexEngine.Material::GetColor", &Material_GetColor);
    AddInternalCall("OrvexEngine.Material::SetTexture", &Material_SetTexture);
    AddInternalCall("OrvexEngine.Material::GetTexture", &Material_GetTexture);
    AddInternalCall("OrvexEngine.Material::INTERNAL_CALL_SetMatrix", &Material_INTERNAL_CALL_SetMatrix);
    AddInternalCall("OrvexEngine.Material::SetFloat", &Material_SetFloat);
    AddInternalCall("OrvexEngine.Material::GetFloat", &Material_GetFloat);
    AddInternalCall("OrvexEngine.Material::HasProperty", &Material_HasProperty);
    AddInternalCall("OrvexEngine.Material::get_passCount", &Material_get_passCount);
    AddInternalCall("OrvexEngine.Material::SetPass", &Material_SetPass);
    AddInternalCall("OrvexEngine.Material::set_renderQueue", &Material_set_renderQueue);
    AddInternalCall("OrvexEngine.Material::Internal_CreateWithShader", &Material_Internal_CreateWithShader);
    AddInternalCall("OrvexEngine.Material::Internal_CreateWithMaterial", &Material_Internal_CreateWithMaterial);
    AddInternalCall("OrvexEngine.Material::EnableKeyword", &Material_EnableKeyword);
    AddInternalCall("OrvexEngine.Material::DisableKeyword", &Material_DisableKeyword);
    AddInternalCall("OrvexEngine.Material::get_shaderKeywords", &Material_get_shaderKeywords);
    AddInternalCall("OrvexEngine.Material::set_shaderKeywords", &Material_set_shaderKeywords);
}
