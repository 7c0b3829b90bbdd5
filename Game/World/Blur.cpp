#include "Game/World/Blur.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/Vector4.h"

#include <algorithm>

using OrvexEngine::FilterMode;
using OrvexEngine::Graphics;
using OrvexEngine::Ref;
using OrvexEngine::RenderTexture;

bool Blur::CheckResources()
{
    CheckSupport(false);
    blurMaterial = CheckShaderAndCreateMaterial(blurShader.Get(), blurMaterial);
    if (!isSupported)
        ReportAutoDisable();
    return isSupported;
}

void Blur::Start()
{
    CheckResources();
}

void Blur::OnDisable()
{
    if (Ref<OrvexEngine::Texture2D>(m_StoredRT))
        OrvexEngine::Object::DestroyImmediate(Ref<OrvexEngine::Object>(m_StoredRT));
    m_StoredRT = nullptr;
    if (Ref<OrvexEngine::Material>(blurMaterial))
        OrvexEngine::Object::DestroyImmediate(Ref<OrvexEngine::Object>(blurMaterial));
    blurMaterial = nullptr;
}

void Blur::OnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    // Without its material (no shader) the frame passes through as on an unsupported device.
    if (!CheckResources() || !Ref<OrvexEngine::Material>(blurMaterial))
    {
        Graphics::Blit(source, destination);
        return;
    }
    // The snapshot stays frozen, whatever the size does, until the effect is disabled.
    if (Ref<OrvexEngine::Texture2D>(m_StoredRT))
    {
        Graphics::Blit(m_StoredRT, destination);
        return;
    }
    // The stored downsample is level data: a negative shift or one past the frame's smaller side
    // would be undefined or give a 0 x 0 target, so it is kept to what leaves both sides a pixel.
    const int32_t width = source->get_width();
    const int32_t height = source->get_height();
    int32_t shift = std::clamp(downsample, 0, 30);
    while (shift > 0 && ((width >> shift) < 1 || (height >> shift) < 1))
        --shift;
    Managed::StringObject* parameter = Managed::StringNew("_Parameter");
    const float widthMod = 1.0f / float(1 << shift);
    blurMaterial->SetVector(parameter, {blurSize * widthMod, -blurSize * widthMod, 0.0f, 0.0f});
    source->set_filterMode(FilterMode::Bilinear);
    const int32_t w = width >> shift;
    const int32_t h = height >> shift;

    RenderTexture* rt = RenderTexture::GetTemporary(w, h, 0, source->get_format());
    rt->set_filterMode(FilterMode::Bilinear);
    Graphics::Blit(source, rt, blurMaterial, 0);
    const int32_t passOffset = blurType == 0 ? 0 : 2;
    for (int32_t i = 0; i < blurIterations; ++i)
    {
        const float offset = float(i);
        blurMaterial->SetVector(parameter,
                                {blurSize * widthMod + offset, -blurSize * widthMod - offset, 0.0f, 0.0f});
        // Vertical, then horizontal.
        RenderTexture* rt2 = RenderTexture::GetTemporary(w, h, 0, source->get_format());
        rt2->set_filterMode(FilterMode::Bilinear);
        Graphics::Blit(rt, rt2, blurMaterial, 1 + passOffset);
        RenderTexture::ReleaseTemporary(rt);
        rt = rt2;
        rt2 = RenderTexture::GetTemporary(w, h, 0, source->get_format());
        rt2->set_filterMode(FilterMode::Bilinear);
        Graphics::Blit(rt, rt2, blurMaterial, 2 + passOffset);
        RenderTexture::ReleaseTemporary(rt);
        rt = rt2;
    }
    // Read the last pass's target back into the snapshot (made the active target here, whatever
    // the blit left active).
    RenderTexture::set_active(rt);
    // One level only: the snapshot is drawn at the source's size, never minified.
    OrvexEngine::Texture2D* snapshot =
        OrvexEngine::Texture2D::New(w, h, OrvexEngine::TextureFormat::ARGB32, false);
    snapshot->ReadPixels(OrvexEngine::Rect(0.0f, 0.0f, float(w), float(h)), 0, 0);
    snapshot->Apply();
    m_StoredRT = snapshot;
    Graphics::Blit(m_StoredRT, destination);
    RenderTexture::ReleaseTemporary(rt);
}

void Blur::RegisterManagedClass()
{
    using namespace Managed;
    using B = Blur;
    ClassBuilder<B>(kGameAssemblyFileName, "", "Blur", ClassOf<PostEffectsBase>())
        .Field("downsample", &B::downsample)
        .Field("blurSize", &B::blurSize)
        .Field("blurIterations", &B::blurIterations)
        .Field("blurType", &B::blurType)
        .Field("blurShader", &B::blurShader)
        .Field("blurMaterial", &B::blurMaterial, kFieldPrivate)
        .Field("m_StoredRT", &B::m_StoredRT, kFieldPrivate)
        .Method<&B::CheckResources>("CheckResources")
        .Method<&B::Start>("Start", kMethodPrivate)
        .Method<&B::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&B::OnRenderImage>("OnRenderImage", kMethodPrivate)
        .Done();
}
