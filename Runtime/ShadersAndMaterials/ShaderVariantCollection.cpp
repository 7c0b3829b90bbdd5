/*
 * Keeps a list of shader variants, each a keyword set and a pass type grouped by shader, and warms
 * them up by drawing with them once. WarmUp sets up a frame, matrices and an invisible triangle,
 * then ForEachVariant finds the pass for each entry and calls WarmUpVariant, which applies it and
 * draws. The visitor works through the global keyword state, so WarmUp saves that before the walk
 * and puts it back afterwards. In serialized data the keywords are stored as text.
 */
#include "Runtime/ShadersAndMaterials/ShaderVariantCollection.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <cstring>
#include <string>

ORVEX_IMPLEMENT_OBJECT_CLASS(ShaderVariantCollection)

namespace
{
// The object model cannot see this class: this module provides the class table's line 200.
const bool s_ShaderVariantCollectionProvided = [] {
    // Runs while static objects are initialized; the bool exists only to give the call a place
    // there.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ShaderVariantCollection));
    return true;
}();

// The warm-up triangle: three vertices of every classic mesh channel (position, normal, colour,
// two texture coordinates, tangent), all zero, so it covers no pixel.
constexpr uint32_t kWarmUpVertexStride = 60;
constexpr uint32_t kWarmUpVertexCount = 3;

// Describes only the channels in the mask; the others keep the layout's defaults. The offsets must
// match the stride: the tangent starts at 44 and takes four floats, 16 bytes, which ends at 60.
VertexChannelLayout WarmUpLayout(uint32_t channelMask)
{
    struct Channel
    {
        int channel;
        uint8_t offset;
        uint8_t format; // 0 float, 2 unsigned byte
        uint8_t dimension;
    };
    static const Channel kChannels[] = {
        {kShaderChannelVertex, 0, 0, 3},     {kShaderChannelNormal, 12, 0, 3},    {kShaderChannelColor, 24, 2, 4},
        {kShaderChannelTexCoord0, 28, 0, 2}, {kShaderChannelTexCoord1, 36, 0, 2}, {kShaderChannelTangent, 44, 0, 4},
    };
    VertexChannelLayout layout;
    for (const Channel& c : kChannels)
    {
        if (!(channelMask & (1u << c.channel)))
            continue;
        ChannelInfo& info = layout.channels[c.channel];
        info.stream = 0;
        info.offset = c.offset;
        info.format = c.format;
        info.dimension = c.dimension;
    }
    return layout;
}

// The one-triangle chunk of the device's dynamic VBO; null when the device has none.
DynamicVBO* CreateDummyTriangle(GfxDevice& device)
{
    if (device.GetRenderer() == kGfxRendererNone)
        return nullptr;
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // A failed or empty chunk counts as no triangle, and WarmUp then visits no variant at all.
    if (vbo == nullptr ||
        !vbo->GetChunk(kWarmUpVertexStride, kWarmUpVertexCount, 0, kPrimitiveTriangles, &vertices, nullptr) ||
        vertices == nullptr)
        return nullptr;
    // Clears 3 times 60, or 180 bytes. Chunk memory is not assumed to be zero, and the triangle
    // has to collapse to a point.
    std::memset(vertices, 0, kWarmUpVertexStride * kWarmUpVertexCount);
    // Three vertices and no indices were used. The chunk is filled once and drawn again for each
    // variant, so nothing else should take a chunk from this VBO during the walk.
    vbo->ReleaseChunk(kWarmUpVertexCount, 0);
    return vbo;
}

void WarmUpVariant(Shader& shader, int subShaderIndex, ShaderLab::Pass& pass,
                   const ShaderVariantCollection::VariantInfo& variant, DynamicVBO* triangle, void*)
{
    (void)subShaderIndex;
    GlobalShaderState& globals = GetGlobalShaderState();
    // Replaces the global keywords and does not restore them; WarmUp does that after the last
    // variant.
    globals.keywords.keywords = variant.keywords;
    const ShaderLab::PropertySheet* sheet = shader.GetCompiledShader()->GetDefaultProperties();
    const VertexChannelBindings* channels = pass.ApplyPass(0, sheet, globals, &shader, 0);
    // Without bindings there is nothing to feed the draw, though the pass has been applied by
    // then.
    if (channels == nullptr || triangle == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    triangle->DrawChunk(*channels, device.GetVertexDeclaration(WarmUpLayout(channels->channelMask)));
}
} // namespace

// The text is made before the transfer when writing and parsed after it when reading; the other
// order would store an empty string or parse one.
template <class TransferFunction> void ShaderVariantCollection::VariantInfo::Transfer(TransferFunction& transfer)
{
    std::string text;
    if (!transfer.IsReading())
        ShaderKeywordSet::ToString(keywords, text);
    transfer.Transfer(text, "keywords");
    if (transfer.IsReading())
        ShaderKeywordSet::FromString(text.c_str(), keywords);
    transfer.Transfer(passType, "passType");
}

template <class TransferFunction> void ShaderVariantCollection::ShaderInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(variants, "variants");
}

ShaderVariantCollection::ShaderVariantCollection(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

ShaderVariantCollection::~ShaderVariantCollection() = default;

template <class TransferFunction> void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Every backend's map read empties the map first, so reading replaces the list.
    transfer.Transfer(m_Shaders, "m_Shaders");
}

ORVEX_IMPLEMENT_TRANSFER(ShaderVariantCollection)

void ShaderVariantCollection::AddVariant(Shader* shader, int32_t passType, const ShaderKeywordSet& keywords)
{
    // Variants are appended without a search for duplicates, so one added twice is visited twice.
    // A null shader is filed under instance id 0.
    VariantInfo variant;
    variant.keywords = keywords;
    variant.passType = passType;
    m_Shaders[PPtr<Shader>(shader != nullptr ? shader->GetInstanceID() : 0)].variants.push_back(variant);
}

void ShaderVariantCollection::ForEachVariant(VariantVisitor visitor, DynamicVBO* triangle, void* user)
{
    const int maximumLOD = Shader::GetGlobalMaximumLOD();
    // The visitor must not add variants to this collection, since the map and its lists are being
    // walked.
    for (const auto& [reference, info] : m_Shaders)
    {
        Object* object = PPtrDereference(reference.GetInstanceID());
        // References that no longer lead to a shader are skipped, and the entry stays in the list.
        if (object == nullptr || !object->IsDerivedFromClassID(Shader::kClassID))
            continue;
        Shader& shader = *static_cast<Shader*>(object);
        ShaderLab::CompiledShader* compiled = shader.GetCompiledShader();
        if (compiled == nullptr)
            continue;
        for (const VariantInfo& variant : info.variants)
        {
            if (variant.passType < 0 || variant.passType >= ShaderLab::kPassTypeCount)
                continue;
            for (int s = 0; s < compiled->GetSubShaderCount(); ++s)
            {
                const ShaderLab::SubShader& subShader = compiled->GetSubShader(s);
                // With a maximum LOD of 200, a subshader of LOD 300 is passed over and the next
                // one of 200 or less is searched.
                if (subShader.lod > maximumLOD || subShader.GetPassCount() == 0)
                    continue;
                ShaderLab::Pass* found = nullptr;
                for (ShaderLab::Pass* pass : subShader.GetPasses())
                    if (pass->GetPassType() == variant.passType)
                    {
                        found = pass;
                        break;
                    }
                if (found == nullptr)
                    continue;
                // The first subshader with such a pass decides, whatever kind the pass is.
                if (found->GetKind() == ShaderLab::Pass::kKindNormal)
                    visitor(shader, s, *found, variant, triangle, user);
                break;
            }
        }
    }
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the checks below, so a call with an empty list or no device also counts as the
    // one warm-up. Variants added later are not drawn by another call.
    m_WarmedUp = true;
    if (m_Shaders.empty() || !GfxDeviceExists())
        return;

    GfxDevice& device = GetGfxDevice();
    // Only a frame begun here is ended here; a caller's own frame stays open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            // Balances the BeginFrame above before giving up.
            device.EndFrame();
            return;
        }
    }

    if (DynamicVBO* triangle = CreateDummyTriangle(device))
    {
        // The projection set below would otherwise stay in force for whatever is drawn next.
        DeviceMatricesState savedMatrices;
        savedMatrices.Capture(device);
        // The triangle is degenerate, so no device's half-texel convention changes what it covers.
        LoadOrthoProjection(-1.0f, 100.0f, true, device);

        GlobalShaderState& globals = GetGlobalShaderState();
        // A copy, not a reference, because WarmUpVariant overwrites the global set for each
        // variant.
        const ShaderKeywordSet savedKeywords = globals.keywords.keywords;
        ForEachVariant(&WarmUpVariant, triangle, nullptr);
        globals.keywords.keywords = savedKeywords;

        savedMatrices.Restore();
    }

    if (beganFrame)
        device.EndFrame();
}
