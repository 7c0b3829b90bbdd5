#pragma once
// The process-wide shader state: the current keyword state, the global property sheet (values
// set globally; texture environments fall back to it for their default texture) and the 24
// built-in texture environments. Created by a static initialiser (or the first use), freed at exit.

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/ShadersAndMaterials/PropertySheet.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

struct GlobalShaderState
{
    ShaderKeywordState keywords;
    ShaderLab::PropertySheet sheet;
    ShaderLab::TexEnv builtinTexEnvs[kShaderTexEnvCount];
};

// Created on first use.
GlobalShaderState& GetGlobalShaderState();
// Null until created and after the process's clean-up.
GlobalShaderState* GetGlobalShaderStatePtr();

// Built-in environment 0-23 (the texture table of the built-in parameters).
ShaderLab::TexEnv& GetBuiltinTexEnv(int index);

// The static-initialiser pair: the name registry, the built-in keywords and the global state at
// start-up; the global state freed at exit.
void InitializeShaderPropertyState();
void CleanupShaderPropertyState();

// The player's clean-up of the shader layer's statics until the shader runtime's shutdown takes
// it over: the keyword registry and the interned names go, and the global sheet and keyword bits
// are emptied since their ids would outlive the names.
void CleanupShaderPropertyStatics();
