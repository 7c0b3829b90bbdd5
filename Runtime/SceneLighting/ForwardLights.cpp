/*
 * Decides how each light reaches an object and later loads that choice into the shader state.
 * Setup sorts an object's lights into one main light, pixel lights, vertex lights and spherical
 * harmonics, and appends a block with pointers to the chosen records to a shared buffer, returning
 * its byte offset. While drawing, the base-light function loads the main and vertex lights from
 * such a block, and the add-light function loads one pixel light at a time. Fades stored in the
 * block let a light move between these roles without a visible jump. Vertex-lit objects take a
 * shorter path through the device's fixed light slots.
 */
#include "Runtime/SceneLighting/ForwardLights.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/ViewportRects.h"
#include "Runtime/ObjectModel/Memory/StackDynamicArray.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Internal/LightProbeFlags.h"
#include "Runtime/SceneLighting/RendererLightProbes.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <algorithm>
#include <cstring>

namespace
{
// Four fit because each coordinate of the vertex lights is packed into one four-component vector.
constexpr int kMaxForwardVertexLights = 4;
constexpr int kMaxVertexLitLights = 8;
// Importance gaps of at least this much (an important light's bias) never cross-fade.
constexpr float kImportantGap = 1000.0f;

// Positions in the device's built-in vector and matrix tables. The vertex light colours are
// addressed as kVecLightColor0 + i, so that index and the three after it belong together.
enum
{
    kVecLightColor0 = 0,
    kVecWorldSpaceLightPos0 = 33,
    kVecLightColorForward0 = 34,
    kVec4LightPosX0 = 73,
    kVec4LightPosY0 = 74,
    kVec4LightPosZ0 = 75,
    kVec4LightAtten0 = 76,
    kMatLightMatrix0 = 14,
};

FastPropertyName LightTexture0Name()
{
    // Interned at each use: the shader layer's shutdown resets the names.
    FastPropertyName name;
    name.Init("_LightTexture0");
    return name;
}

int DeviceMaxLights()
{
    return std::max(0, GetGraphicsCaps().maxLights);
}

// The direction towards a directional light: its rotation applied to (0, 0, -1).
Vector3f DirectionTowardsLight(const Light& light)
{
    // Row 2 of the world-to-local matrix is the light's z axis in world space, up to its length.
    // Normalising removes scale, and a zero row falls back to (0, 0, -1), the same answer an
    // identity matrix gives.
    const Matrix4x4f& w = light.GetWorldToLocalMatrix();
    const Vector3f forward(w.Get(2, 0), w.Get(2, 1), w.Get(2, 2));
    const float length = Magnitude(forward);
    return length > 0.0f ? -forward / length : Vector3f(0.0f, 0.0f, -1.0f);
}

BuiltinShaderParamValues& Builtins()
{
    return GetGfxDevice().GetBuiltinParamValues();
}

// The w component tells shaders what they got: 0 for a direction, 1 for a position.
void SetLightPositionAndMatrix(const Light& light)
{
    BuiltinShaderParamValues& values = Builtins();
    if (light.GetType() == kLightDirectional)
    {
        const Vector3f toLight = DirectionTowardsLight(light);
        values.GetVector(kVecWorldSpaceLightPos0) = Vector4f(toLight.x, toLight.y, toLight.z, 0.0f);
    }
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        values.GetVector(kVecWorldSpaceLightPos0) = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    light.CalculateLightTextureMatrix(light.GetWorldToLocalMatrix(), values.GetMatrix(kMatLightMatrix0));
}

// Appends `size` bytes at the next 8-byte boundary; answers the offset.
size_t AppendBlock(ForwardLightsBuffer& buffer, size_t size)
{
    // Rounds up to a multiple of 8 so that the pointers in the block are aligned: size 13 gives
    // offset 16. An offset is returned because growing the buffer may move its bytes.
    const size_t offset = (buffer.size() + 7) & ~size_t(7);
    buffer.resize_uninitialized(offset + size);
    return offset;
}

// How far a light stands above the next one, relative to the gap between its neighbours.
// Importances 5, 3, 1 give 2 / 4.001, about 0.5; a light level with the one after it gets 0. The
// small constant keeps equal neighbours from dividing by zero.
float CrossFade(float before, float at, float after)
{
    return std::clamp((at - after) / (before - after + 0.001f), 0.0f, 1.0f);
}
} // namespace

void InitLightTexturePropertyName()
{
    // The returned name is dropped; making it is what interns the string.
    LightTexture0Name();
}

// Folds a light into the harmonics as if it were directional, so a local light is reduced to one
// direction and one attenuation seen from the object's centre.
void AddLightToSH(const VisibleNode& node, const Light& light, SphericalHarmonicsL2& sh, float weight)
{
    Vector3f direction;
    ColorRGBAf color = light.GetFinalColor();
    if (light.GetType() == kLightDirectional)
        direction = DirectionTowardsLight(light);
    else
    {
        const Vector3f v = light.GetWorldPosition() - node.worldAABB.GetCenter();
        const float length = Magnitude(v);
        // A light at the centre has no direction, and dividing by a length near zero would blow
        // up.
        direction = length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
        const float extents2 = SqrMagnitude(node.localAABB.GetExtent());
        // Distance is never taken as shorter than the object's own extents, so a light near the
        // centre of a big object does not count at full strength.
        float attenuation = light.AttenuateApprox(std::max(length * length, extents2));
        // With squared extents of 100 and a squared range of 25, the attenuation is cut to a
        // quarter.
        const float range2 = light.GetRange() * light.GetRange();
        // A light inside a large object reaches only part of it.
        if (extents2 > range2)
            attenuation *= range2 / extents2;
        color = color * attenuation;
    }
    sh.AddDirectionalLight(direction, color.r * weight, color.g * weight, color.b * weight);
}

// Walks the entries once to give each light a role, then works out the fades at the two borders
// between roles. The fades compare an entry with its neighbours, so the entries are expected in
// falling order of importance. The block keeps pointers into the camera's records, so those must
// stay in place for as long as the buffer is used.
size_t SetupObjectForwardLights(ForwardLightsBuffer& buffer, const PerObjectLightEntry* entries, int entryCount,
                                const ActiveLights& lights, const VisibleNode& node,
                                const ForwardLightSettings& settings)
{
    const uint8_t flags = settings.flags;
    const bool lightmapped = (flags & kForwardLightsLightmapped) != 0;
    const bool vertexLit = (flags & kForwardLightsVertexLit) != 0;
    const bool noAddPasses = (flags & kForwardLightsNoAddPasses) != 0;
    // The mask keeps the shift below 32.
    const uint32_t layerBit = 1u << (uint32_t(node.renderer->GetLayer()) & 31u);
    const bool probeLit = IsRendererLitByLightProbes(*node.renderer, GetLightProbeFlags());

    // An object lit by off-screen lights drops them for forward rendering. Both lists hold the
    // usual few lights on the stack.
    StackDynamicArray<PerObjectLightEntry, 16> onScreenSlots(kMemTempAlloc);
    dynamic_array<PerObjectLightEntry>& onScreen = *onScreenSlots;
    if (!vertexLit && node.lightData != 0)
    {
        onScreen.reserve(size_t(std::max(entryCount, 0)));
        for (int i = 0; i < entryCount; ++i)
            if (!lights.lights[size_t(entries[i].lightIndex)].isOffscreenGroup)
                onScreen.push_back(entries[i]);
        // From here on the indices count the filtered entries, so the neighbours used for fading
        // are on-screen lights too.
        entries = onScreen.data();
        entryCount = int(onScreen.size());
    }
    auto record = [&](int i) -> const ActiveLight& { return lights.lights[size_t(entries[i].lightIndex)]; };

    ForwardLightsBlock block;
    block.mainLight = nullptr;
    block.pixelLightCount = 0;
    block.vertexLightCount = 0;
    // A fade of 1 means full strength, which is what stays when no cross-fade applies.
    block.lastPixelLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;

    // Pixel lights, then vertex lights; the cross-fade may add p's light once more.
    StackDynamicArray<const ActiveLight*, 16> pixelSlots(kMemTempAlloc);
    dynamic_array<const ActiveLight*>& pixel = *pixelSlots;
    pixel.reserve(size_t(std::max(entryCount, 0)));
    // One spare element beyond the larger of the two limits.
    const ActiveLight* vertex[kMaxVertexLitLights + 1];
    int vertexCount = 0;

    if (vertexLit)
    {
        // Vertex-lit objects get neither ambient nor probe light through the block, just the first
        // lights the device can take, up to eight.
        block.sh.SetZero();
        const int n = std::min(std::min(DeviceMaxLights(), kMaxVertexLitLights), entryCount);
        for (int i = 0; i < n; ++i)
            vertex[vertexCount++] = &record(i);
    }
    else
    {
        // The main light comes from the camera's records, not from the object's entries, so its
        // layer has to be tested here. A cookie rules it out, and so does a probe-lit object when
        // the light is of the lightmapped-realtime kind.
        if (const ActiveLight* main = lights.GetMainLight())
            if ((main->cullingMask & layerBit) != 0 && !main->hasCookie &&
                !(probeLit && main->lightmappingKind == kActiveLightLightmappedRealtime))
                block.mainLight = main;
        if (probeLit)
            block.sh.SetZero();
        else
            block.sh = settings.ambientSH;

        // An index into entries, not into pixel; -1 until an automatic light takes the last pixel
        // slot.
        int lastAutoPixel = -1;
        for (int i = 0; i < entryCount; ++i)
        {
            const ActiveLight& r = record(i);
            const int mode = r.renderMode;
            const bool realtimeOnLightmapped = lightmapped && r.lightmappingKind == kActiveLightRealtime;
            // The camera's main light is record 0, which is how its entry is recognised and kept
            // from being counted twice.
            if (entries[i].lightIndex == 0 && block.mainLight != nullptr && !realtimeOnLightmapped)
                continue;
            // Without a main light so far, the first directional light that qualifies takes the
            // place.
            if (block.mainLight == nullptr && r.lightType == kLightDirectional && mode != kLightRenderModeNotImportant &&
                !r.hasCookie && !realtimeOnLightmapped)
            {
                block.mainLight = &r;
                continue;
            }
            // Important lights get a pixel slot whatever the limit; automatic ones do so while
            // slots remain. Without add passes there are no pixel lights at all, and they move on
            // to the cheaper roles.
            const bool pixelLight =
                !noAddPasses && (mode == kLightRenderModeImportant ||
                                 (mode == kLightRenderModeAuto && int(pixel.size()) < settings.maxPixelLights));
            if (pixelLight)
            {
                // An important light arriving after the limit was reached goes in before the faded
                // one: X, A plus B becomes X, B, A.
                if (lastAutoPixel >= 0)
                {
                    // The add loop fades the last pixel light: keep the faded light last.
                    const ActiveLight* faded = pixel.back();
                    pixel.back() = &r;
                    pixel.push_back(faded);
                }
                else
                {
                    pixel.push_back(&r);
                    // The automatic light that fills the last slot is the one on the border, so it
                    // is the one to cross-fade.
                    if (int(pixel.size()) == settings.maxPixelLights && mode != kLightRenderModeImportant)
                        lastAutoPixel = i;
                }
                continue;
            }
            // On a lightmapped object the remaining lights are dropped rather than added as vertex
            // lights or harmonics.
            if (lightmapped)
                continue;
            // Vertex slots hold positions, so directional lights go to the harmonics, as do local
            // lights once the four slots are full.
            if (r.lightType == kLightDirectional || vertexCount == kMaxForwardVertexLights)
                AddLightToSH(node, *r.light, block.sh, 1.0f);
            else
                vertex[vertexCount++] = &r;
        }

        const int countBeforeFade = int(pixel.size()) + vertexCount;
        bool pushedOut = false;
        // Both neighbours are read below, so the first and the last entry cannot fade.
        if (lastAutoPixel >= 1 && lastAutoPixel < entryCount - 1)
        {
            const int p = lastAutoPixel;
            const float before = entries[p - 1].importance;
            const float at = entries[p].importance;
            const float after = entries[p + 1].importance;
            if (before - after < kImportantGap)
            {
                // The pixel pass gets f, and the remaining 1 - f goes to the harmonics or a vertex
                // slot. Importances 5, 3, 1 split the light about half and half, and it fades over
                // instead of popping.
                const float f = CrossFade(before, at, after);
                block.lastPixelLightFade = f;
                if (!lightmapped)
                {
                    const ActiveLight& faded = record(p);
                    if (faded.lightType == kLightDirectional)
                        AddLightToSH(node, *faded.light, block.sh, 1.0f - f);
                    else
                    {
                        // With four vertex lights already present, the last one gives way to the
                        // faded pixel light.
                        pushedOut = vertexCount == kMaxForwardVertexLights;
                        const int keep = pushedOut ? vertexCount - 1 : vertexCount;
                        // Source and destination overlap, which memcpy does not allow. Moving up
                        // keeps the order and frees slot 0, where the base-light setup looks for
                        // the faded light.
                        std::memmove(vertex + 1, vertex, size_t(keep) * sizeof(vertex[0]));
                        vertex[0] = pixel.back();
                        vertexCount = keep + 1;
                    }
                }
            }
        }

        if (vertexCount > 0)
        {
            // The entry taken for the last vertex light. Two pixel and four vertex lights make it
            // entry 5, or entry 4 when the fourth vertex light was pushed out.
            const int k = pushedOut ? countBeforeFade - 2 : countBeforeFade - 1;
            if (k >= 1 && k < entryCount - 1)
            {
                const float before = entries[k - 1].importance;
                const float after = entries[k + 1].importance;
                if (before - after < kImportantGap)
                    block.lastVertexLightFade = CrossFade(before, entries[k].importance, after);
            }
        }
    }

    // The probes' lighting at the bounds centre takes the ambient's place (zeroed above).
    if (probeLit && !vertexLit)
    {
        SphericalHarmonicsL2 probes;
        // When there is no probe lighting to add, the harmonics hold just the lights folded in
        // above.
        if (GetRendererLightProbes(*node.renderer, node.worldAABB.GetCenter(), probes))
            block.sh += probes;
    }

    block.pixelLightCount = int32_t(pixel.size());
    block.vertexLightCount = vertexCount;
    // The counts are filled in first because the block's size has to cover the pointers behind it.
    const size_t offset = AppendBlock(buffer, block.GetSize());
    // Taken after the append, which may have moved the buffer.
    uint8_t* at = buffer.data() + offset;
    std::memcpy(at, &block, sizeof(block));
    // The pointers follow the fixed part directly, pixel lights first and then vertex lights, so
    // the pixel count is also the offset of the first vertex light.
    const ActiveLight** references = reinterpret_cast<const ActiveLight**>(at + sizeof(block));
    if (!pixel.empty())
        std::memcpy(references, pixel.data(), pixel.size() * sizeof(void*));
    if (vertexCount > 0)
        std::memcpy(references + pixel.size(), vertex, size_t(vertexCount) * sizeof(void*));
    return offset;
}

// Writes a colour for all four vertex slots on each call, because the built-in values and keywords
// are global and would otherwise carry over from the object drawn before.
void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    BuiltinShaderParamValues& values = Builtins();
    const int v = std::min(int(block.vertexLightCount), kMaxForwardVertexLights);
    const ActiveLight* const* vertexLights = block.GetVertexLights();
    float posX[4], posY[4], posZ[4], atten[4];
    for (int i = 0; i < kMaxForwardVertexLights; ++i)
    {
        if (i < v)
        {
            const Light& light = *vertexLights[i]->light;
            float factor = 1.0f;
            // When a pixel light was cross-faded into slot 0, it receives what the add pass leaves
            // over: a pixel fade of 0.75 gives 0.25 here. This test comes first, so it also wins
            // when slot 0 is the only light.
            if (i == 0 && block.lastPixelLightFade != 1.0f)
                factor = 1.0f - block.lastPixelLightFade;
            else if (i == v - 1)
                factor = block.lastVertexLightFade;
            const Vector3f& p = light.GetWorldPosition();
            posX[i] = p.x;
            posY[i] = p.y;
            posZ[i] = p.z;
            const float range = light.GetRange();
            // Falls with the square of the range: range 5 gives 1, range 10 gives 0.25.
            atten[i] = 25.0f / (range * range);
            const ColorRGBAf c = light.GetFinalColor() * factor;
            values.GetVector(kVecLightColor0 + i) = Vector4f(c.r, c.g, c.b, c.a);
        }
        else
        {
            // A black colour switches the unused slot off.
            posX[i] = posY[i] = posZ[i] = 0.0f;
            atten[i] = 1.0f;
            values.GetVector(kVecLightColor0 + i) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }

    ShaderKeywordSet& keywords = GetGlobalShaderState().keywords.keywords;
    // The index is -1 until the light list has been initialised, and then the keyword is left
    // alone.
    const int vertexKeyword = GetVertexLightKeywordIndex();
    if (v > 0)
    {
        // Stored by coordinate: the first vector holds the x of all four lights, the next their y,
        // then their z.
        values.GetVector(kVec4LightPosX0) = Vector4f(posX[0], posX[1], posX[2], posX[3]);
        values.GetVector(kVec4LightPosY0) = Vector4f(posY[0], posY[1], posY[2], posY[3]);
        values.GetVector(kVec4LightPosZ0) = Vector4f(posZ[0], posZ[1], posZ[2], posZ[3]);
        values.GetVector(kVec4LightAtten0) = Vector4f(atten[0], atten[1], atten[2], atten[3]);
        if (vertexKeyword >= 0)
            keywords.Enable(vertexKeyword);
    }
    else if (vertexKeyword >= 0)
        keywords.Disable(vertexKeyword);

    // The main light is directional in both places that choose it, so w is 0 without a type check.
    // When there is none, just the forward colour is cleared, and the direction and matrix keep
    // their old values.
    if (block.mainLight != nullptr)
    {
        const Light& light = *block.mainLight->light;
        const Vector3f toLight = DirectionTowardsLight(light);
        values.GetVector(kVecWorldSpaceLightPos0) = Vector4f(toLight.x, toLight.y, toLight.z, 0.0f);
        light.CalculateLightTextureMatrix(light.GetWorldToLocalMatrix(), values.GetMatrix(kMatLightMatrix0));
        light.SetLightKeywords();
        light.SetLightColorAndTexture(1.0f);
    }
    else
        values.GetVector(kVecLightColorForward0) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

// Replaces the light position, matrix, keywords and colour of the previous light, so it has to run
// before each add pass is drawn.
void SetupForwardAddLight(const Light& light, float fade)
{
    SetLightPositionAndMatrix(light);
    light.SetLightKeywords();
    light.SetLightColorAndTexture(fade);
}

void Light::SetLightColorAndTexture(float factor) const
{
    const ColorRGBAf c = GetFinalColor() * factor;
    Builtins().GetVector(kVecLightColorForward0) = Vector4f(c.r, c.g, c.b, c.a);
    // A light without a texture leaves the global sheet as it is.
    if (Texture* texture = GetLightTexture())
        GetGlobalShaderState().sheet.SetTexture(LightTexture0Name(), texture);
}

// Builds the matrix from world space to the light's texture space. The range or cookie size is a
// divisor and must not be zero.
void Light::CalculateLightTextureMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    Matrix4x4f scale;
    switch (GetTextureMatrixKind())
    {
    case kLightTextureMatrixSpot:
    {
        const float inverseRange = 1.0f / m_Range;
        scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        Matrix4x4f projection;
        projection.SetIdentity();
        // Puts a multiple of the scaled z into w, so the later divide by w narrows the cone to
        // -0.5..0.5. With m_CotanHalfSpotAngle 1, a point at z = range and x = range scales to x 1
        // and w 2, giving 0.5 at the edge.
        projection.SetRow(3, Vector4f(0.0f, 0.0f, 2.0f / m_CotanHalfSpotAngle, 0.0f));
        out = projection * scale * worldToLight;
        break;
    }
    case kLightTextureMatrixPoint:
    {
        const float inverseRange = 1.0f / m_Range;
        scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        // A point at exactly the light's range ends up at length 1.
        out = scale * worldToLight;
        break;
    }
    case kLightTextureMatrixDirectionalCookie:
    {
        const float inverseSize = 1.0f / m_CookieSize;
        // Scaling by the size and shifting by 0.5 maps the cookie's width to 0..1: x = size / 2
        // gives 1, x = -size / 2 gives 0. Depth is flattened to 0.
        scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        out = translate * scale * worldToLight;
        break;
    }
    // Other kinds need no matrix, and out keeps its previous contents.
    default:
        break;
    }
}

void Light::SetupVertexLight(int slot, float factor)
{
    // The cached light data is rebuilt when it is marked invalid, but the colour is written on
    // each call because the factor can differ between uses.
    if (!m_VertexLightValid)
        ComputeVertexLight();
    m_VertexLight.color[0] = m_FinalColor.r * factor;
    m_VertexLight.color[1] = m_FinalColor.g * factor;
    m_VertexLight.color[2] = m_FinalColor.b * factor;
    m_VertexLight.color[3] = 1.0f;
    GetGfxDevice().SetLight(slot, m_VertexLight);
}

void SetupVertexLights(int count, const ActiveLight* const* lights)
{
    // The device's limit caps the count, and a negative count becomes 0, which leaves no slot set.
    const int n = std::max(0, std::min(count, DeviceMaxLights()));
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->fade);
    // n is the number of lights set and also the first slot not in use.
    GetGfxDevice().DisableLights(n);
}

// The short form for vertex-lit objects: it takes the first entries as they come, with no roles,
// fades or harmonics. As above, the pointers follow the block and refer to the camera's records.
size_t SetupVertexLitLights(ForwardLightsBuffer& buffer, const PerObjectLightEntry* entries, int entryCount,
                            const ActiveLights& lights)
{
    // The same n sizes the block and bounds the loop that fills it.
    const int n = std::max(0, std::min(std::min(DeviceMaxLights(), kMaxVertexLitLights), entryCount));
    VertexLitLightsBlock block;
    block.lightCount = n;
    const size_t offset = AppendBlock(buffer, block.GetSize());
    uint8_t* at = buffer.data() + offset;
    std::memcpy(at, &block, sizeof(block));
    const ActiveLight** references = reinterpret_cast<const ActiveLight**>(at + sizeof(block));
    for (int i = 0; i < n; ++i)
        references[i] = &lights.lights[size_t(entries[i].lightIndex)];
    return offset;
}

// Scales a rectangle given in viewport fractions to pixels. An x of 0.25 in a viewport 800 wide
// gives 200, and a viewport starting at 100 moves it to 300 unless noOffset is set.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool noOffset, GfxDevice& device)
{
    Rectf pixels(lightRect.x * viewport.width, lightRect.y * viewport.height, lightRect.width * viewport.width,
                 lightRect.height * viewport.height);
    if (!noOffset)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    int32_t rect[4];
    RoundRectToInt(pixels, rect);
    // The flip works on the rounded integers, so rounding must come first.
    FlipRectForActiveTarget(device, rect);
    device.SetScissorRect(rect);
}

// Puts back the scissor state the caller saved before SetLightScissorRect; a saved value other
// than 1 turns the scissor off and ignores the rectangle.
void RestoreScissorRect(int savedScissorEnabled, const int32_t savedRect[4], GfxDevice& device)
{
    if (savedScissorEnabled == 1)
        device.SetScissorRect(savedRect);
    else
        device.DisableScissor();
}
