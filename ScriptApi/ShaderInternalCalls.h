#pragma once
// The natives of OrvexEngine.Shader (7): support, global keywords, global property values and
// property ids. Register adds their names to the internal-call table (the player's registration
// list names it); the natives are declared for the tests.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>

struct ColorRGBAf;

void RegisterShaderInternalCalls();

bool Shader_get_isSupported(ScriptingObjectPtr self);
void Shader_EnableKeyword(ScriptingStringPtr keyword);
void Shader_DisableKeyword(ScriptingStringPtr keyword);
void Shader_INTERNAL_CALL_SetGlobalColor(int32_t nameID, ColorRGBAf* color);
void Shader_SetGlobalFloat(int32_t nameID, float value);
// A null texture clears the global texture.
void Shader_SetGlobalTexture(int32_t nameID, ScriptingObjectPtr texture);
// -1 for a null name.
int32_t Shader_PropertyToID(ScriptingStringPtr name);
