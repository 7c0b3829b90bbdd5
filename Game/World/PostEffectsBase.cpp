/*
 * Groundwork for full-screen image effects: it tests what the platform can do, makes materials
 * from shaders and draws a border round a render target. Start calls CheckResources, and the
 * checks leave their results in isSupported, supportHDRTextures and supportDX11. The CheckSupport
 * overloads build on one another, from no needs to depth to depth and HDR. A failed platform or
 * shader support check goes through NotSupported, which switches the component off and clears
 * isSupported.
 */
#include "Game/World/PostEffectsBase.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/SystemInfo.h"

using OrvexEngine::Material;
using OrvexEngine::Ref;
using OrvexEngine::Shader;

namespace
{
void PostEffectsLog(const std::string& text)
{
    OrvexEngine::Debug::Log(Managed::StringNew(text.c_str()));
}

void PostEffectsWarn(const std::string& text)
{
    OrvexEngine::Debug::LogWarning(Managed::StringNew(text.c_str()));
}

std::string PostEffectsText(OrvexEngine::Object* object)
{
    return Managed::StringToUTF8(object->ToString());
}
} // namespace

std::string PostEffectsBase::EffectText() const
{
    return Managed::StringToUTF8(ToString());
}

// Enabling the effect again drops an earlier failure, so the flag says nothing certain until the
// checks have run once more.
void PostEffectsBase::OnEnable()
{
    isSupported = true;
}

// The result can be ignored, because a failed check acts through NotSupported, which disables the
// component.
void PostEffectsBase::Start()
{
    CheckResources();
}

// Tests nothing itself: it warns and returns the flag as it stands, which is true straight after
// OnEnable.
bool PostEffectsBase::CheckResources()
{
    PostEffectsWarn("CheckResources () for " + EffectText() + " should be overwritten.");
    return isSupported;
}

bool PostEffectsBase::CheckSupport()
{
    return CheckSupport(false);
}

bool PostEffectsBase::CheckSupport(bool needDepth)
{
    using OrvexEngine::RenderTextureFormat;
    using OrvexEngine::SystemInfo;
    // Clears an earlier failure in the flag only; a component that NotSupported disabled stays
    // disabled.
    isSupported = true;
    // Both capabilities are recorded before the first early return, so they hold even when the
    // check fails. Lacking either is no failure here.
    supportHDRTextures = SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGBHalf);
    supportDX11 = SystemInfo::get_graphicsShaderLevel() >= 50 && SystemInfo::get_supportsComputeShaders();
    if (!SystemInfo::get_supportsImageEffects() || !SystemInfo::get_supportsRenderTextures())
    {
        NotSupported();
        return false;
    }
    if (!needDepth)
        return true;
    if (!SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::Depth))
    {
        NotSupported();
        return false;
    }
    // The depth bit is added to the mode the camera already has, since a plain assignment would
    // drop bits set for other effects. Without a camera on the object the check still succeeds.
    if (Ref<OrvexEngine::Camera> camera = GetComponent<OrvexEngine::Camera>())
        camera->set_depthTextureMode(static_cast<OrvexEngine::DepthTextureMode>(
            static_cast<int32_t>(camera->get_depthTextureMode()) |
            static_cast<int32_t>(OrvexEngine::DepthTextureMode::Depth)));
    return true;
}

bool PostEffectsBase::CheckSupport(bool needDepth, bool needHdr)
{
    // Must come first, as it fills supportHDRTextures for the test below. When it fails it has
    // already called NotSupported.
    if (!CheckSupport(needDepth))
        return false;
    if (needHdr && !supportHDRTextures)
    {
        NotSupported();
        return false;
    }
    return true;
}

void PostEffectsBase::NotSupported()
{
    set_enabled(false);
    isSupported = false;
}

// Only writes the warning; disabling the effect is left to NotSupported.
void PostEffectsBase::ReportAutoDisable()
{
    PostEffectsWarn("The image effect " + EffectText() +
                    " has been disabled as it's not supported on the current platform.");
}

// Returns a material for the shader, or null with the component disabled. A missing shader leaves
// isSupported as it was, while an unsupported one clears it through NotSupported.
Material* PostEffectsBase::CheckShaderAndCreateMaterial(Shader* s, Material* existing)
{
    if (!Ref<Shader>(s))
    {
        PostEffectsLog("Missing shader in " + EffectText());
        set_enabled(false);
        return nullptr;
    }
    // Callers pass back the material they got last time. It is reused while its shader is still
    // the same one, so repeated calls do not make new materials; a changed shader gets a new one.
    if (s->get_isSupported() && Ref<Material>(existing) && existing->get_shader() == s)
        return existing;
    if (!s->get_isSupported())
    {
        NotSupported();
        PostEffectsLog("The shader " + PostEffectsText(s) + " on effect " + EffectText() +
                       " is not supported on this platform!");
        return nullptr;
    }
    Material* made = Material::New(s);
    made->set_hideFlags(OrvexEngine::HideFlags::DontSave);
    return made;
}

// The milder variant: on failure it returns null but leaves the component enabled and isSupported
// untouched, so the caller has to test the result. An unsupported shader is not even logged.
Material* PostEffectsBase::CreateMaterial(Shader* s, Material* existing)
{
    if (!Ref<Shader>(s))
    {
        PostEffectsLog("Missing shader in " + EffectText());
        return nullptr;
    }
    if (Ref<Material>(existing) && existing->get_shader() == s && s->get_isSupported())
        return existing;
    if (!s->get_isSupported())
        return nullptr;
    Material* made = Material::New(s);
    made->set_hideFlags(OrvexEngine::HideFlags::DontSave);
    return made;
}

// The result is false for a supported shader too, so it tells nothing about support; only
// isSupported changes, and only when the shader is unsupported.
bool PostEffectsBase::CheckShader(Shader* s)
{
    PostEffectsLog("The shader " + PostEffectsText(s) + " on effect " + EffectText() +
                   " is not part of the Orvex 3.2f+ effects suite anymore. For best performance and quality, "
                   "please use the latest image-effects package.");
    if (!s->get_isSupported())
        NotSupported();
    return false;
}

// Draws the strips once for each pass of the material. dest must not be null, since its size is
// read, and it is still the active render target on return.
void PostEffectsBase::DrawBorder(OrvexEngine::RenderTexture* dest, Material* material)
{
    using OrvexEngine::GL;
    OrvexEngine::RenderTexture::set_active(dest);
    GL::PushMatrix();
    GL::LoadOrtho();
    // One pixel as a fraction of the target: at a width of 200, w is 0.005 and the right strip
    // runs from 0.995 to 1. The strips overlap in the corners, so corner pixels are drawn twice in
    // each pass.
    const float w = 1.0f / float(dest->get_width());
    const float h = 1.0f / float(dest->get_height());
    // Four one-pixel strips: left, right, bottom, top (x0, x1, y0, y1 in the 0..1 space).
    const float strips[4][4] = {
        {0.0f, w, 0.0f, 1.0f},
        {1.0f - w, 1.0f, 0.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, h},
        {0.0f, 1.0f, 1.0f - h, 1.0f},
    };
    constexpr float z = 0.1f;
    for (int32_t pass = 0; pass < material->get_passCount(); ++pass)
    {
        material->SetPass(pass);
        GL::Begin(7); // quads
        for (const auto& strip : strips)
        {
            // A texture coordinate applies to the vertex that follows it, so it has to be set
            // first. Each strip spans the whole texture, with v going from 1 at y0 down to 0 at
            // y1.
            GL::TexCoord2(0.0f, 1.0f);
            GL::Vertex3(strip[0], strip[2], z);
            GL::TexCoord2(1.0f, 1.0f);
            GL::Vertex3(strip[1], strip[2], z);
            GL::TexCoord2(1.0f, 0.0f);
            GL::Vertex3(strip[1], strip[3], z);
            GL::TexCoord2(0.0f, 0.0f);
            GL::Vertex3(strip[0], strip[3], z);
        }
        GL::End();
    }
    // Undoes the PushMatrix above, so the orthographic set-up does not reach later drawing.
    GL::PopMatrix();
}

void PostEffectsBase::RegisterManagedClass()
{
    using namespace Managed;
    using P = PostEffectsBase;
    // CheckSupport is overloaded, so the cast picks the version with two arguments, the only one
    // registered. The three flags are registered with family access, for derived effects.
    ClassBuilder<P>(kGameAssemblyFileName, "", "PostEffectsBase", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("supportHDRTextures", &P::supportHDRTextures, kFieldFamily)
        .Field("supportDX11", &P::supportDX11, kFieldFamily)
        .Field("isSupported", &P::isSupported, kFieldFamily)
        .Method<&P::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&P::Start>("Start", kMethodPrivate)
        .Method<&P::CheckResources>("CheckResources")
        .Method<static_cast<bool (P::*)(bool, bool)>(&P::CheckSupport)>("CheckSupport")
        .Method<&P::Dx11Support>("Dx11Support")
        .Method<&P::NotSupported>("NotSupported")
        .Method<&P::ReportAutoDisable>("ReportAutoDisable")
        .Method<&P::CheckShaderAndCreateMaterial>("CheckShaderAndCreateMaterial")
        .Method<&P::CreateMaterial>("CreateMaterial")
        .Method<&P::CheckShader>("CheckShader")
        .Method<&P::DrawBorder>("DrawBorder")
        .Done();
}
