// OrvexEngine.Shader: global keywords and values go to the process-wide shader state, which every
// pass reads when it chooses its programs and values.

#include "ScriptApi/ShaderInternalCalls.h"

#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include <string>

namespace
{
// The ID that Shader_PropertyToID gave out is the index itself, so it is wrapped again here
// without a lookup by name.
FastPropertyName PropertyOfID(int32_t nameID)
{
    FastPropertyName name;
    name.index = nameID;
    return name;
}
} // namespace

bool Shader_get_isSupported(ScriptingObjectPtr self)
{
    Object* object = GetNativeOrThrow<Object>(&self);
    // The class is checked before the cast; an object that is no Shader ends in the same
    // NullReferenceException as a missing one.
    Shader* shader = object->IsDerivedFromClassID(Shader::kClassID) ? static_cast<Shader*>(object) : nullptr;
    if (shader == nullptr)
        RaiseNullReferenceException();
    return shader->IsSupported();
}

void Shader_EnableKeyword(ScriptingStringPtr keyword)
{
    // Enabling and disabling resolve the name through the same call, so both act on the same
    // index. The temporary string lives until the end of the full expression, which keeps c_str()
    // valid during the call.
    const int index = ShaderKeyword::Create(ScriptingStringToCpp(keyword).c_str());
    GetGlobalShaderState().keywords.keywords.Enable(index);
}

void Shader_DisableKeyword(ScriptingStringPtr keyword)
{
    const int index = ShaderKeyword::Create(ScriptingStringToCpp(keyword).c_str());
    GetGlobalShaderState().keywords.keywords.Disable(index);
}

void Shader_INTERNAL_CALL_SetGlobalColor(int32_t nameID, ColorRGBAf* color)
{
    // The components go in as x, y, z, w in the order r, g, b, a, with no colour space conversion
    // here.
    GetGlobalShaderState().sheet.SetVector(PropertyOfID(nameID), Vector4f(color->r, color->g, color->b, color->a));
}

void Shader_SetGlobalFloat(int32_t nameID, float value)
{
    GetGlobalShaderState().sheet.SetFloat(PropertyOfID(nameID), value);
}

void Shader_SetGlobalTexture(int32_t nameID, ScriptingObjectPtr texture)
{
    // An object that is not a Texture is treated like a null reference: null is stored for the
    // property.
    Object* object = static_cast<Object*>(GetCachedNativePointer(texture));
    Texture* native =
        object != nullptr && object->IsDerivedFromClassID(Texture::kClassID) ? static_cast<Texture*>(object) : nullptr;
    GetGlobalShaderState().sheet.SetTexture(PropertyOfID(nameID), native);
}

int32_t Shader_PropertyToID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    // Names of the usual length are converted on the stack: scripts ask every frame.
    constexpr int kStackNameUnits = 64;
    if (name->m_Length <= kStackNameUnits)
    {
        // One UTF-16 unit becomes at most three UTF-8 bytes, so 64 units need at most 192 of these
        // 257 bytes and the terminator always fits.
        char utf8[4 * kStackNameUnits + 1];
        // Managed strings carry a length, while FastPropertyName reads up to a terminator, so the
        // conversion's byte count decides where the zero goes. An empty name skips the conversion
        // and puts it at index 0.
        const size_t bytes = name->m_Length > 0 ? Managed::UTF16ToUTF8(name->Chars(), name->m_Length, utf8) : 0;
        utf8[bytes] = '\0';
        return FastPropertyName(utf8).index;
    }
    // Longer names take the route through a std::string, which gives the same kind of index at the
    // cost of a temporary.
    return FastPropertyName(ScriptingStringToCpp(name).c_str()).index;
}

void RegisterShaderInternalCalls()
{
    // Each name has to match the managed declaration, and the function's parameters have to match
    // that method's, as the table links the two by this string.
    AddInternalCall("OrvexEngine.Shader::get_isSupported", &Shader_get_isSupported);
    AddInternalCall("OrvexEngine.Shader::EnableKeyword", &Shader_EnableKeyword);
    AddInternalCall("OrvexEngine.Shader::DisableKeyword", &Shader_DisableKeyword);
    AddInternalCall("OrvexEngine.Shader::INTERNAL_CALL_SetGlobalColor", &Shader_INTERNAL_CALL_SetGlobalColor);
    AddInternalCall("OrvexEngine.Shader::SetGlobalFloat", &Shader_SetGlobalFloat);
    AddInternalCall("OrvexEngine.Shader::SetGlobalTexture", &Shader_SetGlobalTexture);
    AddInternalCall("OrvexEngine.Shader::PropertyToID", &Shader_PropertyToID);
}
