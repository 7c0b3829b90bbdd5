#pragma once
// A property sheet: the shader property values of a material, a compiled shader's defaults or
// the global state (floats, vectors and colours, matrices, textures), keyed by property id. It is
// passive: it stores values and keeps each texture's derived vectors (_ST, _TexelSize, _HDR) up
// to date; nothing reaches the device when a value is set. Shared by reference count between the
// main thread and the render thread; written on the main thread only.

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

class Texture;

// The owner's change flag: a texture environment of the sheet sets it to 1 when a texture
// parameter (mip bias, UV scale) changes.
struct PropertySheetChangeRecord
{
    int32_t changed = 0;
};

namespace ShaderLab
{
class TexEnv;

class PropertySheet : public ThreadSharedObject
{
public:
    // A texture property: its environment (owned) and where its derived vectors live, either an
    // entry of this sheet's vectors or, for built-in names, the active device's built-in slot.
    struct TextureProperty
    {
        TexEnv* texEnv = nullptr;
        Vector4f* scaleOffsetValue = nullptr;
        Vector4f* texelSizeValue = nullptr;
        Vector4f* hdrValue = nullptr;
    };

    // Ordered by the id as a signed number (built-in ids first); nodes never move, so the
    // derived-vector pointers stay valid for the sheet's life.
    using Floats = std::map<int32_t, float>;
    using Vectors = std::map<int32_t, Vector4f>;
    using Matrices = std::map<int32_t, Matrix4x4f>;
    using TexEnvs = std::map<int32_t, TextureProperty>;
    using ColorIDs = std::set<int32_t>;
    using Buffers = std::map<int32_t, uint32_t>;

    PropertySheet() = default;
    // A sheet of its own (reference count 1, no owner notification) with copies of every value
    // and texture environment.
    PropertySheet(const PropertySheet& source);
    ~PropertySheet() override;

    // For sheets made with ORVEX_NEW(ShaderLab::PropertySheet, kMemShader).
    void Release() { ThreadSharedObject::Release(kMemShader); }

    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, const Vector4f& value);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& value);
    // A missing vector starts as (0, 0, 0, 0).
    void SetVectorComponent(FastPropertyName name, int component, float value);

    // Binds a texture (or none) and writes its derived vectors; answers the environment.
    TexEnv* SetTexture(FastPropertyName name, Texture* texture);
    // As SetTexture, with the tiling of a material's saved environment.
    TexEnv* SetTextureWithScaleOffset(FastPropertyName name, Texture* texture, float scaleX, float scaleY,
                                      float offsetX, float offsetY);
    // A raw device texture as 2D (render-loop textures); ID 0 binds none.
    TexEnv* SetTextureWithID(FastPropertyName name, TextureID textureID, int width, int height, float texelX,
                             float texelY, float uvScaleX, float uvScaleY);
    void SetTextureScale(FastPropertyName name, float x, float y);
    void SetTextureOffset(FastPropertyName name, float x, float y);
    // Word 0-3: tiling scale x, y, offset x, y.
    void SetTextureWord(FastPropertyName name, int word, float value);

    void AddColorProperty(FastPropertyName name) { m_ColorIDs.insert(name.index); }
    bool IsColorProperty(FastPropertyName name) const { return m_ColorIDs.count(name.index) != 0; }
    bool HasProperty(FastPropertyName name) const;
    // An estimate in bytes: the record and one map node per entry.
    size_t GetMemorySize() const;

    // Takes every environment out of its texture's user list (before the owner is destroyed).
    void DetachTextures();
    // Drops every value and environment (the global sheet at player clean-up).
    void Clear();

    const float* FindFloat(int32_t id) const;
    const Vector4f* FindVector(int32_t id) const;
    const Matrix4x4f* FindMatrix(int32_t id) const;
    TexEnv* FindTexEnv(int32_t id) const;
    const TextureProperty* FindTextureProperty(int32_t id) const;

    const Floats& GetFloatsMap() const { return m_Floats; }
    const Vectors& GetVectorsMap() const { return m_Vectors; }
    const Matrices& GetMatricesMap() const { return m_Matrices; }
    const TexEnvs& GetTexEnvsMap() const { return m_TexEnvs; }
    const ColorIDs& GetColorIDs() const { return m_ColorIDs; }
    const Buffers& GetBuffersMap() const { return m_Buffers; }

    PropertySheetChangeRecord* GetOwnerNotification() const { return m_OwnerNotification; }
    void SetOwnerNotification(PropertySheetChangeRecord* record) { m_OwnerNotification = record; }

private:
    TextureProperty& GetOrCreateTexture(FastPropertyName name);
    void ResolveTextureAux(FastPropertyName name, TextureProperty& property);
    Vector4f* ResolveAuxVector(FastPropertyName name, const char* suffix, const Vector4f& initial);
    void WriteBoundTextureVectors(TextureProperty& property, Texture* texture);
    void DeleteTexEnvs();

    Floats m_Floats;
    Vectors m_Vectors;
    Matrices m_Matrices;
    TexEnvs m_TexEnvs;
    ColorIDs m_ColorIDs;
    Buffers m_Buffers;
    PropertySheetChangeRecord* m_OwnerNotification = nullptr;
};
} // namespace ShaderLab
