#pragma once
// PostEffectsBase: the base of the camera image effects. It checks that the device can run an
// effect (image effects, render textures, the depth or half-float formats it needs), makes the
// effect's materials from its shaders and switches the effect off, with a warning, where it
// cannot run. An effect has its own CheckResources, run at its Start.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/RenderingClasses.h"

#include <string>

struct PostEffectsBase : OrvexEngine::MonoBehaviour
{
    bool supportHDRTextures = true;
    bool supportDX11 = false;
    bool isSupported = true;

    void OnEnable();
    void Start();
    // An effect hides this with its own check, and its own Start that runs it.
    bool CheckResources();
    bool CheckSupport();
    bool CheckSupport(bool needDepth);
    bool CheckSupport(bool needDepth, bool needHdr);
    bool Dx11Support() const { return supportDX11; }
    void NotSupported();
    void ReportAutoDisable();
    OrvexEngine::Material* CheckShaderAndCreateMaterial(OrvexEngine::Shader* s,
                                                        OrvexEngine::Material* existing);
    OrvexEngine::Material* CreateMaterial(OrvexEngine::Shader* s, OrvexEngine::Material* existing);
    bool CheckShader(OrvexEngine::Shader* s);
    void DrawBorder(OrvexEngine::RenderTexture* dest, OrvexEngine::Material* material);

    static void RegisterManagedClass();

protected:
    // The object's text form in the messages ("Run Camera (Blur)").
    std::string EffectText() const;
};
