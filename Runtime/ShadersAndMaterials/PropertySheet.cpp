/*
 * Stores shader property values in maps keyed by property id and keeps the three derived vectors
 * of each texture in step with its TexEnv. Every texture setter goes through GetOrCreateTexture,
 * which makes the environment and finds where _ST, _TexelSize and _HDR live. The setter then
 * changes the environment first and copies the result out through those pointers. The pointers aim
 * at nodes of m_Vectors or at slots of the device, so vector entries must not be erased while a
 * texture entry still refers to them.
 */
#include "Runtime/ShadersAndMaterials/PropertySheet.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <cassert>
#include <string>

namespace ShaderLab
{
namespace
{
// A tree node's links and colour, as the estimate counts them.
constexpr size_t kSheetMapNodeHeader = 4 * sizeof(void*);
// With 8-byte pointers the header is 32 bytes, so a small node counts 40, a vector node 52 and a
// matrix node 100.
constexpr size_t kSheetSmallNode = kSheetMapNodeHeader + 2 * sizeof(int32_t);
constexpr size_t kSheetVectorNode = kSheetMapNodeHeader + sizeof(int32_t) + 4 * sizeof(float);
constexpr size_t kSheetMatrixNode = kSheetMapNodeHeader + sizeof(int32_t) + 16 * sizeof(float);

// Tiling 1 and offset 0: a texture without its own _ST value shows unscaled.
const Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
const Vector4f kDefaultTexelSize(1.0f, 1.0f, 1.0f, 1.0f);

// Only reports a mismatch. The callers have bound the texture by then, and it stays bound.
void CheckSheetDimension(const TexEnv& env, Texture& texture, FastPropertyName name)
{
    const int textureDimension = texture.GetDimension();
    if (env.m_PropertyDimension == kTexEnvDimAny || env.m_PropertyDimension == textureDimension)
        return;
    const std::string message = std::string("Error assigning ") + TextureDimensionName(textureDimension) +
                                " texture to " + TextureDimensionName(env.m_PropertyDimension) +
                                " texture property '" + name.GetName() + "': Dimensions must match";
    ErrorString(message.c_str());
}
} // namespace

// The plain values are copied in the initialiser list, but m_TexEnvs is not: its entries hold an
// owning pointer and pointers into the source's vectors, so each one is rebuilt here. The base is
// default-constructed so that the source's reference count is not taken over.
PropertySheet::PropertySheet(const PropertySheet& source)
    : ThreadSharedObject(), m_Floats(source.m_Floats), m_Vectors(source.m_Vectors), m_Matrices(source.m_Matrices),
      m_ColorIDs(source.m_ColorIDs), m_Buffers(source.m_Buffers), m_OwnerNotification(nullptr)
{
    for (const auto& [id, sourceProperty] : source.m_TexEnvs)
    {
        TextureProperty property;
        property.texEnv = new TexEnv(*sourceProperty.texEnv);
        property.texEnv->m_OwnerSheet = this;
        FastPropertyName name;
        name.index = id;
        // All three pointers are still null, so each is looked up afresh. m_Vectors already holds
        // the copied entries, so the lookup finds this sheet's own nodes and not the source's.
        ResolveTextureAux(name, property);
        *property.scaleOffsetValue = *sourceProperty.scaleOffsetValue;
        *property.texelSizeValue = *sourceProperty.texelSizeValue;
        *property.hdrValue = *sourceProperty.hdrValue;
        // A copy that shows the source's texture follows its UV scale in this sheet's _ST.
        if (sourceProperty.texEnv->m_ScaleOffsetValue != nullptr)
            property.texEnv->m_ScaleOffsetValue = property.scaleOffsetValue;
        m_TexEnvs.emplace(id, property);
    }
}

PropertySheet::~PropertySheet()
{
    DeleteTexEnvs();
}

// The map holds raw owning pointers, so clearing it alone would leak the environments.
void PropertySheet::DeleteTexEnvs()
{
    for (auto& entry : m_TexEnvs)
        delete entry.second.texEnv;
    m_TexEnvs.clear();
}

void PropertySheet::Clear()
{
    // Goes first: the texture entries point into m_Vectors, which is emptied below.
    DeleteTexEnvs();
    m_Buffers.clear();
    m_ColorIDs.clear();
    m_Matrices.clear();
    m_Vectors.clear();
    m_Floats.clear();
}

void PropertySheet::SetFloat(FastPropertyName name, float value)
{
    // Overwrites in place when the id exists, so a pointer from FindFloat stays valid and sees the
    // new value.
    m_Floats[name.index] = value;
}

// A name such as _MainTex_ST reaches the same node that the texture entry points to. The
// environment is not told, so the next SetTexture on _MainTex replaces the value with the
// environment's own.
void PropertySheet::SetVector(FastPropertyName name, const Vector4f& value)
{
    m_Vectors[name.index] = value;
}

void PropertySheet::SetMatrix(FastPropertyName name, const Matrix4x4f& value)
{
    m_Matrices[name.index] = value;
}

void PropertySheet::SetVectorComponent(FastPropertyName name, int component, float value)
{
    assert(component >= 0 && component < 4);
    // An existing vector is kept and only one component changes. Setting component 1 to 5 on a
    // missing vector gives (0, 5, 0, 0).
    auto [entry, inserted] = m_Vectors.try_emplace(name.index, Vector4f::zero);
    entry->second[component] = value;
}

// Joins name and suffix, "_MainTex" and "_ST" giving "_MainTex_ST", and answers where that vector
// lives. A built-in name leads to the device's slot, which is not set to the initial value.
Vector4f* PropertySheet::ResolveAuxVector(FastPropertyName name, const char* suffix, const Vector4f& initial)
{
    const std::string text = std::string(name.GetName()) + suffix;
    int builtin = -1;
    // Without a device there is no built-in block: the sheet keeps the vector itself.
    if (FindBuiltinVectorParam(text.c_str(), &builtin) && GfxDeviceExists())
        return &GetGfxDevice().GetBuiltinParamValues().GetVector(builtin);
    const FastPropertyName auxName(text.c_str());
    // try_emplace keeps a value that was set before the texture, so the initial one applies only
    // to a new entry.
    return &m_Vectors.try_emplace(auxName.index, initial).first->second;
}

void PropertySheet::ResolveTextureAux(FastPropertyName name, TextureProperty& property)
{
    // The first intern makes sure the built-in lookups exist.
    FastPropertyName::InitializeRegistry();
    // Only null pointers are filled, so a repeated call on a resolved entry changes nothing.
    if (property.scaleOffsetValue == nullptr)
        property.scaleOffsetValue = ResolveAuxVector(name, "_ST", kDefaultScaleOffset);
    if (property.texelSizeValue == nullptr)
        property.texelSizeValue = ResolveAuxVector(name, "_TexelSize", kDefaultTexelSize);
    if (property.hdrValue == nullptr)
        property.hdrValue = ResolveAuxVector(name, "_HDR", TextureHDRDecodeVector(nullptr));
}

// Answers a reference into the map, which stays valid while other textures are added. A new entry
// gets its derived vectors at once, so the setters can write through the pointers without a null
// test.
PropertySheet::TextureProperty& PropertySheet::GetOrCreateTexture(FastPropertyName name)
{
    const auto found = m_TexEnvs.find(name.index);
    if (found != m_TexEnvs.end())
        return found->second;
    TextureProperty property;
    property.texEnv = new TexEnv();
    property.texEnv->m_OwnerSheet = this;
    ResolveTextureAux(name, property);
    return m_TexEnvs.emplace(name.index, property).first->second;
}

// With no texture, _TexelSize returns to (1, 1, 1, 1), so nothing of the previous texture is left
// behind.
void PropertySheet::WriteBoundTextureVectors(TextureProperty& property, Texture* texture)
{
    *property.texelSizeValue = texture != nullptr ? TextureTexelSizeVector(*texture) : kDefaultTexelSize;
    *property.hdrValue = TextureHDRDecodeVector(texture);
}

TexEnv* PropertySheet::SetTexture(FastPropertyName name, Texture* texture)
{
    TextureProperty& property = GetOrCreateTexture(name);
    ResolveTextureAux(name, property);
    TexEnv& env = *property.texEnv;
    if (texture != nullptr)
    {
        env.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, property.scaleOffsetValue);
        WriteBoundTextureVectors(property, texture);
        CheckSheetDimension(env, *texture, name);
    }
    else
    {
        // Unbinding keeps the entry and its environment, so HasProperty still answers true for the
        // name.
        env.SetTexture(0, kTexEnvDimNone, nullptr, property.scaleOffsetValue);
        WriteBoundTextureVectors(property, nullptr);
    }
    *property.scaleOffsetValue = env.GetScaleOffset();
    return &env;
}

TexEnv* PropertySheet::SetTextureWithScaleOffset(FastPropertyName name, Texture* texture, float scaleX, float scaleY,
                                                 float offsetX, float offsetY)
{
    TextureProperty& property = GetOrCreateTexture(name);
    ResolveTextureAux(name, property);
    TexEnv& env = *property.texEnv;
    if (texture != nullptr)
        env.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, property.scaleOffsetValue);
    else
        env.SetTexture(0, kTexEnvDimNone, nullptr, property.scaleOffsetValue);
    // Offset and scale go into the environment before _ST is read back from it below; the other
    // way round, _ST would show the old tiling.
    env.SetOffset(offsetX, offsetY);
    env.SetScale(scaleX, scaleY);
    *property.scaleOffsetValue = env.GetScaleOffset();
    WriteBoundTextureVectors(property, texture);
    if (texture != nullptr)
        CheckSheetDimension(env, *texture, name);
    return &env;
}

// There is no Texture object to ask, so the caller supplies the size and texel values. _TexelSize
// holds the texel values in x and y and the size in z and w.
TexEnv* PropertySheet::SetTextureWithID(FastPropertyName name, TextureID textureID, int width, int height,
                                        float texelX, float texelY, float uvScaleX, float uvScaleY)
{
    TextureProperty& property = GetOrCreateTexture(name);
    ResolveTextureAux(name, property);
    TexEnv& env = *property.texEnv;
    if (textureID != 0)
    {
        env.SetTexture(textureID, kTexEnvDim2D, nullptr, property.scaleOffsetValue);
        // Must come before GetScaleOffset is read below, so that _ST is taken from the environment
        // with its new UV scale.
        env.SetUVScale(uvScaleX, uvScaleY);
        *property.texelSizeValue = Vector4f(texelX, texelY, float(width), float(height));
    }
    else
    {
        env.SetTexture(0, kTexEnvDimNone, nullptr, property.scaleOffsetValue);
        *property.texelSizeValue = kDefaultTexelSize;
    }
    *property.scaleOffsetValue = env.GetScaleOffset();
    *property.hdrValue = TextureHDRDecodeVector(nullptr);
    return &env;
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTexture(name);
    TexEnv& env = *property.texEnv;
    env.SetScale(x, y);
    // The environment keeps the plain scale, while _ST gets it times the UV scale: a scale of 2
    // with a UV scale of 0.5 stores 1.
    property.scaleOffsetValue->x = x * env.m_UVScale[0];
    property.scaleOffsetValue->y = y * env.m_UVScale[1];
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TextureProperty& property = GetOrCreateTexture(name);
    property.texEnv->SetOffset(x, y);
    // Offsets are stored as given; the UV scale applies to the tiling only.
    property.scaleOffsetValue->z = x;
    property.scaleOffsetValue->w = y;
}

void PropertySheet::SetTextureWord(FastPropertyName name, int word, float value)
{
    assert(word >= 0 && word < 4);
    TextureProperty& property = GetOrCreateTexture(name);
    TexEnv& env = *property.texEnv;
    env.SetScaleOffsetComponent(word, value);
    // Words 0 and 1 are tiling and take the UV scale; words 2 and 3 are offsets and use factor 1.
    const float factor = word == 0 ? env.m_UVScale[0] : word == 1 ? env.m_UVScale[1] : 1.0f;
    (*property.scaleOffsetValue)[word] = value * factor;
}

// An id marked with AddColorProperty alone does not count: a value must have been stored.
bool PropertySheet::HasProperty(FastPropertyName name) const
{
    const int32_t id = name.index;
    return m_Floats.count(id) != 0 || m_Vectors.count(id) != 0 || m_Matrices.count(id) != 0 ||
           m_TexEnvs.count(id) != 0 || m_Buffers.count(id) != 0;
}

// Three floats and one vector add 3 * 40 + 52 = 172 bytes to the record with 8-byte pointers. A
// texture counts as one vector node, without its TexEnv object.
size_t PropertySheet::GetMemorySize() const
{
    return sizeof(PropertySheet) + (m_Floats.size() + m_ColorIDs.size() + m_Buffers.size()) * kSheetSmallNode +
           (m_Vectors.size() + m_TexEnvs.size()) * kSheetVectorNode + m_Matrices.size() * kSheetMatrixNode;
}

// The environments stay in the map and remain owned by the sheet.
void PropertySheet::DetachTextures()
{
    for (auto& entry : m_TexEnvs)
        entry.second.texEnv->Detach();
}

const float* PropertySheet::FindFloat(int32_t id) const
{
    const auto found = m_Floats.find(id);
    return found != m_Floats.end() ? &found->second : nullptr;
}

// Null when absent. Derived vectors kept in this sheet are found here too, but not those that live
// in a device slot.
const Vector4f* PropertySheet::FindVector(int32_t id) const
{
    const auto found = m_Vectors.find(id);
    return found != m_Vectors.end() ? &found->second : nullptr;
}

const Matrix4x4f* PropertySheet::FindMatrix(int32_t id) const
{
    const auto found = m_Matrices.find(id);
    return found != m_Matrices.end() ? &found->second : nullptr;
}

// The sheet keeps ownership: the pointer is good until Clear or the sheet's end.
TexEnv* PropertySheet::FindTexEnv(int32_t id) const
{
    const auto found = m_TexEnvs.find(id);
    return found != m_TexEnvs.end() ? found->second.texEnv : nullptr;
}

const PropertySheet::TextureProperty* PropertySheet::FindTextureProperty(int32_t id) const
{
    const auto found = m_TexEnvs.find(id);
    return found != m_TexEnvs.end() ? &found->second : nullptr;
}
} // namespace ShaderLab
