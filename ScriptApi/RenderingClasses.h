#pragma once
// The rendering wrappers: renderers, mesh filters, meshes, shaders, materials, textures, render
// textures, sprites and the lightmap, render and quality settings. Each member forwards to one
// native through its slot (the *InternalCalls.cpp files); what is done here is the shorter
// overloads' default arguments, the property-name overloads of Material (PropertyToID on every
// call, nothing cached) and Material's conversions: SetInt stores a float, GetInt truncates toward
// zero, and a vector is the colour of the same name.

#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector4.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct Array;
}

namespace OrvexEngine
{
struct Color32;
struct MaterialPropertyBlock;
struct Vector3;
enum class RenderTextureFormat : int32_t;

enum class FilterMode : int32_t
{
    Point = 0,
    Bilinear = 1,
    Trilinear = 2,
};

enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};

enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};

enum class TextureFormat : int32_t
{
    Alpha8 = 1, ARGB4444 = 2, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, RGB565 = 7, R16 = 9, DXT1 = 10, DXT5 = 12,
    RGBA4444 = 13, BGRA32 = 14, RHalf = 15, RGHalf = 16, RGBAHalf = 17, RFloat = 18, RGFloat = 19,
    RGBAFloat = 20, YUY2 = 21, PVRTC_RGB2 = 30, PVRTC_RGBA2 = 31, PVRTC_RGB4 = 32, PVRTC_RGBA4 = 33,
    ETC_RGB4 = 34, ATC_RGB4 = 35, ATC_RGBA8 = 36, EAC_R = 41, EAC_R_SIGNED = 42, EAC_RG = 43,
    EAC_RG_SIGNED = 44, ETC2_RGB = 45, ETC2_RGBA1 = 46, ETC2_RGBA8 = 47, ASTC_RGB_4x4 = 48,
    ASTC_RGB_5x5 = 49, ASTC_RGB_6x6 = 50, ASTC_RGB_8x8 = 51, ASTC_RGB_10x10 = 52, ASTC_RGB_12x12 = 53,
    ASTC_RGBA_4x4 = 54, ASTC_RGBA_5x5 = 55, ASTC_RGBA_6x6 = 56, ASTC_RGBA_8x8 = 57, ASTC_RGBA_10x10 = 58,
    ASTC_RGBA_12x12 = 59,
};

void RegisterManagedClass(FilterMode*);
void RegisterManagedClass(RenderTextureReadWrite*);
void RegisterManagedClass(SpriteMeshType*);
void RegisterManagedClass(TextureFormat*);

struct Texture : Object
{
    // Virtual on the script side: a render texture answers through its own natives.
    int32_t get_width() const;
    int32_t get_height() const;
    void set_filterMode(FilterMode value);

    static void RegisterManagedClass();
};

// The 2D texture (engine class 28); cube maps derive from it on the engine side only.
struct Texture2D : Texture
{
    // The constructor (width, height): ARGB32 with mipmaps, not linear, no native texture.
    void Construct(int32_t width, int32_t height);
    // Not linear, no native texture.
    void Construct(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    static Texture2D* New(int32_t width, int32_t height);
    static Texture2D* New(int32_t width, int32_t height, TextureFormat format, bool mipmap);

    static Texture2D* get_whiteTexture();
    Color GetPixelBilinear(float u, float v);
    bool LoadImage(Managed::Array<uint8_t>* data);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // Updates mip maps and stays readable.
    void Apply();
    // Recalculates mip maps.
    void ReadPixels(Rect source, int32_t destX, int32_t destY);
    Managed::Array<uint8_t>* EncodeToPNG();
    Managed::Array<uint8_t>* EncodeToJPG(int32_t quality);
    // Quality 75.
    Managed::Array<uint8_t>* EncodeToJPG();

    static void RegisterManagedClass();
};

struct RenderTexture : Texture
{
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format,
                                       RenderTextureReadWrite readWrite, int32_t antiAliasing);
    // Read-write Default, anti-aliasing 1.
    static RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format);
    static void ReleaseTemporary(RenderTexture* temp);
    int32_t get_width() const;
    int32_t get_height() const;
    RenderTextureFormat get_format() const;
    static void set_active(RenderTexture* value);

    static void RegisterManagedClass();
};

// The shader asset (engine class 48).
struct Shader : Object
{
    bool get_isSupported() const;
    static void EnableKeyword(Managed::StringObject* keyword);
    static void DisableKeyword(Managed::StringObject* keyword);
    static void SetGlobalColor(int32_t nameID, Color color);
    static void SetGlobalFloat(int32_t nameID, float value);
    static void SetGlobalTexture(int32_t nameID, Texture* tex);
    static int32_t PropertyToID(Managed::StringObject* name);

    static void RegisterManagedClass();
};

// A shader with its property values (engine class 21).
struct Material : Object
{
    void Construct(Shader* shader);
    void Construct(Material* source);
    static Material* New(Shader* shader);
    static Material* New(Material* source);

    Shader* get_shader() const;
    void set_shader(Shader* value);
    // "_Color".
    void set_color(Color value);
    // "_MainTex".
    Texture* get_mainTexture();
    void set_mainTexture(Texture* value);
    void SetColor(Managed::StringObject* propertyName, Color color);
    void SetColor(int32_t nameID, Color color);
    Color GetColor(int32_t nameID);
    void SetVector(Managed::StringObject* propertyName, Vector4 vector);
    void SetVector(int32_t nameID, Vector4 vector);
    Vector4 GetVector(int32_t nameID);
    void SetTexture(Managed::StringObject* propertyName, Texture* texture);
    void SetTexture(int32_t nameID, Texture* texture);
    Texture* GetTexture(Managed::StringObject* propertyName);
    Texture* GetTexture(int32_t nameID);
    void SetMatrix(int32_t nameID, Matrix4x4 matrix);
    void SetFloat(Managed::StringObject* propertyName, float value);
    void SetFloat(int32_t nameID, float value);
    float GetFloat(int32_t nameID);
    void SetInt(Managed::StringObject* propertyName, int32_t value);
    int32_t GetInt(int32_t nameID);
    bool HasProperty(Managed::StringObject* propertyName);
    bool HasProperty(int32_t nameID);
    int32_t get_passCount() const;
    bool SetPass(int32_t pass);
    void set_renderQueue(int32_t value);
    void EnableKeyword(Managed::StringObject* keyword);
    void DisableKeyword(Managed::StringObject* keyword);
    Managed::Array<Managed::StringObject*>* get_shaderKeywords();
    void set_shaderKeywords(Managed::Array<Managed::StringObject*>* value);

    static void RegisterManagedClass();
};

// A rectangle of a texture for 2D drawing (engine class 213).
struct Sprite : Object
{
    // 100 pixels per unit, no extrusion, a tight mesh, no border.
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot);
    Rect get_rect() const;
    float get_pixelsPerUnit() const;
    Texture2D* get_texture() const;
    Rect get_textureRect() const;
    Vector4 get_border() const;

    static void RegisterManagedClass();
};

namespace Sprites
{
struct DataUtility : Managed::ObjectHeader
{
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    static Vector4 GetPadding(Sprite* sprite);
    static Vector2 GetMinSize(Sprite* sprite);

    static void RegisterManagedClass();
};
} // namespace Sprites

// The base of every drawable component (engine class 25).
struct Renderer : Component
{
    bool get_enabled() const;
    void set_enabled(bool value);
    void set_castShadows(bool value);
    void set_receiveShadows(bool value);
    // The renderer's own copy (made on first access).
    Material* get_material();
    void set_material(Material* value);
    Material* get_sharedMaterial() const;
    void set_sharedMaterial(Material* value);
    Managed::Array<Material*>* get_materials();
    Managed::Array<Material*>* get_sharedMaterials() const;
    void set_lightmapIndex(int32_t value);
    Vector4 get_lightmapScaleOffset() const;
    // Null clears the renderer's block.
    void SetPropertyBlock(MaterialPropertyBlock* properties);
    int32_t get_sortingLayerID() const;
    void set_sortingLayerID(int32_t value);
    int32_t get_sortingOrder() const;
    void set_sortingOrder(int32_t value);

    static void RegisterManagedClass();
};

struct Mesh;

// Draws one sprite (engine class 212); its sorting is the renderer's.
struct SpriteRenderer : Renderer
{
    static void RegisterManagedClass();
};

struct SkinnedMeshRenderer : Renderer
{
    Mesh* get_sharedMesh() const;
    Bounds get_localBounds() const;
    void set_localBounds(Bounds value);

    static void RegisterManagedClass();
};

// Names the mesh its game object shows (engine class 33).
struct MeshFilter : Component
{
    void set_mesh(Mesh* value);
    Mesh* get_sharedMesh() const;
    void set_sharedMesh(Mesh* value);

    static void RegisterManagedClass();
};

// The geometry asset (engine class 43). The array setters check nothing here: the natives do.
struct Mesh : Object
{
    void Construct();
    static Mesh* New();
    void set_vertices(Managed::Array<Vector3>* value);
    void set_normals(Managed::Array<Vector3>* value);
    void set_tangents(Managed::Array<Vector4>* value);
    void set_uv(Managed::Array<Vector2>* value);
    void set_uv2(Managed::Array<Vector2>* value);
    void set_colors32(Managed::Array<Color32>* value);
    void set_triangles(Managed::Array<int32_t>* value);
    Bounds get_bounds() const;
    void set_bounds(Bounds value);
    void RecalculateBounds();
    void MarkDynamic();

    static void RegisterManagedClass();
};

// A plain holder of two texture references.
struct LightmapData : Managed::ObjectHeader
{
    Texture2D* m_Light = nullptr;
    Texture2D* m_Dir = nullptr;

    void set_lightmapFar(Texture2D* value) { m_Light = value; }

    static void RegisterManagedClass();
};

struct LightmapSettings : Managed::ObjectHeader
{
    static void set_lightmaps(Managed::Array<LightmapData*>* value);
    static void RegisterManagedClass();
};

struct RenderSettings : Managed::ObjectHeader
{
    static void set_ambientLight(Color value);
    static void RegisterManagedClass();
};

struct QualitySettings : Managed::ObjectHeader
{
    static Managed::Array<Managed::StringObject*>* get_names();
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges);
    static void set_masterTextureLimit(int32_t value);
    static void set_antiAliasing(int32_t value);
    static void RegisterManagedClass();
};
} // namespace OrvexEngine
