/*
 * Gives C++ code typed wrappers over the engine's rendering internal calls and registers the
 * matching managed classes. A call runs from a wrapper method to a static slot, which pairs a C++
 * signature with the full managed signature it stands for. Single color, vector and bounds values
 * are converted to the native math types on the way in and back on the way out, while enums cross
 * as int32_t and objects, strings and arrays as general scripting pointers that the wrappers cast
 * back. The RegisterManagedClass functions list the methods under their managed names, and the New
 * functions make a managed object and run Construct on it before handing it out.
 */
#include "ScriptApi/RenderingClasses.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/MaterialPropertyBlock.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Vector3.h"

#include <cstring>

namespace OrvexEngine
{
namespace
{
using RenderingObjectPtr = ScriptingObjectPtr;
using RenderingStringPtr = ScriptingStringPtr;
using RenderingArrayPtr = ScriptingArrayPtr;

// Texture
InternalCallSlot<int32_t(RenderingObjectPtr)> s_TextureGetWidth{"OrvexEngine.Texture::Internal_GetWidth(OrvexEngine.Texture)"};
// The text here names the texture itself as a parameter, so the managed method is static and takes
// the object explicitly. Text and C++ type therefore both show one parameter.
InternalCallSlot<int32_t(RenderingObjectPtr)> s_TextureGetHeight{"OrvexEngine.Texture::Internal_GetHeight(OrvexEngine.Texture)"};
// For an instance method the text leaves the object out, but the C++ type still has it first: the
// text names just FilterMode, while the slot takes the object and an int32_t. The compiler can't
// compare the text with the type, so a change to one has to be matched by hand in the other.
InternalCallSlot<void(RenderingObjectPtr, int32_t)> s_TextureSetFilterMode{
    "OrvexEngine.Texture::set_filterMode(OrvexEngine.FilterMode)"};
// Texture2D
InternalCallSlot<void(RenderingObjectPtr, int32_t, int32_t, int32_t, bool, bool, intptr_t)> s_Texture2DCreate{
    "OrvexEngine.Texture2D::Internal_Create(OrvexEngine.Texture2D,System.Int32,System.Int32,OrvexEngine.TextureFormat,"
    "System.Boolean,System.Boolean,System.IntPtr)"};
// A static property, so neither the text nor the C++ type has an object.
InternalCallSlot<RenderingObjectPtr()> s_Texture2DWhite{"OrvexEngine.Texture2D::get_whiteTexture()"};
// A struct result comes back through a pointer placed ahead of the object. The order is result,
// object, then the arguments in the text, and the text shows just the two floats.
InternalCallSlot<void(ColorRGBAf*, RenderingObjectPtr, float, float)> s_Texture2DGetPixelBilinear{
    "OrvexEngine.Texture2D::GetPixelBilinear(System.Single,System.Single)"};
InternalCallSlot<bool(RenderingObjectPtr, RenderingArrayPtr)> s_Texture2DLoadImage{"OrvexEngine.Texture2D::LoadImage(System.Byte[])"};
InternalCallSlot<void(RenderingObjectPtr, bool, bool)> s_Texture2DApply{"OrvexEngine.Texture2D::Apply(System.Boolean,System.Boolean)"};
// A struct marked & in the text is a pointer in the C++ type. This slot is typed with the managed
// Rect, unlike the sprite slots below with their Rectf, so ReadPixels can hand over its argument
// without converting it.
InternalCallSlot<void(RenderingObjectPtr, Rect*, int32_t, int32_t, bool)> s_Texture2DReadPixels{
    "OrvexEngine.Texture2D::INTERNAL_CALL_ReadPixels(OrvexEngine.Texture2D,OrvexEngine.Rect&,System.Int32,System.Int32,"
    "System.Boolean)"};
InternalCallSlot<RenderingArrayPtr(RenderingObjectPtr)> s_Texture2DEncodeToPNG{"OrvexEngine.Texture2D::EncodeToPNG()"};
InternalCallSlot<RenderingArrayPtr(RenderingObjectPtr, int32_t)> s_Texture2DEncodeToJPG{"OrvexEngine.Texture2D::EncodeToJPG(System.Int32)"};
// RenderTexture
InternalCallSlot<RenderingObjectPtr(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> s_RenderTextureGetTemporary{
    "OrvexEngine.RenderTexture::GetTemporary(System.Int32,System.Int32,System.Int32,OrvexEngine.RenderTextureFormat,"
    "OrvexEngine.RenderTextureReadWrite,System.Int32)"};
// The object is an ordinary argument of a static method here, not the object the method is called
// on. ReleaseTemporary passes its parameter straight into it.
InternalCallSlot<void(RenderingObjectPtr)> s_RenderTextureReleaseTemporary{
    "OrvexEngine.RenderTexture::ReleaseTemporary(OrvexEngine.RenderTexture)"};
InternalCallSlot<int32_t(RenderingObjectPtr)> s_RenderTextureGetWidth{
    "OrvexEngine.RenderTexture::Internal_GetWidth(OrvexEngine.RenderTexture)"};
InternalCallSlot<int32_t(RenderingObjectPtr)> s_RenderTextureGetHeight{
    "OrvexEngine.RenderTexture::Internal_GetHeight(OrvexEngine.RenderTexture)"};
// The enum result is typed as int32_t, and RenderTexture::get_format casts it back to
// RenderTextureFormat.
InternalCallSlot<int32_t(RenderingObjectPtr)> s_RenderTextureGetFormat{"OrvexEngine.RenderTexture::get_format()"};
// The pointer is the value being set, not an object whose property changes: the property is
// static, so one setting serves for the class as a whole.
InternalCallSlot<void(RenderingObjectPtr)> s_RenderTextureSetActive{"OrvexEngine.RenderTexture::set_active(OrvexEngine.RenderTexture)"};
// Shader
InternalCallSlot<bool(RenderingObjectPtr)> s_ShaderIsSupported{"OrvexEngine.Shader::get_isSupported()"};
InternalCallSlot<void(RenderingStringPtr)> s_ShaderEnableKeyword{"OrvexEngine.Shader::EnableKeyword(System.String)"};
InternalCallSlot<void(RenderingStringPtr)> s_ShaderDisableKeyword{"OrvexEngine.Shader::DisableKeyword(System.String)"};
// The global setters take a property ID and a value with no material. The color pointer is not
// const, so the caller must pass a modifiable local.
InternalCallSlot<void(int32_t, ColorRGBAf*)> s_ShaderSetGlobalColor{
    "OrvexEngine.Shader::INTERNAL_CALL_SetGlobalColor(System.Int32,OrvexEngine.Color&)"};
InternalCallSlot<void(int32_t, float)> s_ShaderSetGlobalFloat{
    "OrvexEngine.Shader::SetGlobalFloat(System.Int32,System.Single)"};
InternalCallSlot<void(int32_t, RenderingObjectPtr)> s_ShaderSetGlobalTexture{
    "OrvexEngine.Shader::SetGlobalTexture(System.Int32,OrvexEngine.Texture)"};
// Turns a property name into the int32_t ID that the other property slots expect. The name
// overloads in Material go through this slot first.
InternalCallSlot<int32_t(RenderingStringPtr)> s_ShaderPropertyToID{"OrvexEngine.Shader::PropertyToID(System.String)"};
// Material
InternalCallSlot<void(RenderingObjectPtr, RenderingObjectPtr)> s_MaterialCreateWithShader{
    "OrvexEngine.Material::Internal_CreateWithShader(OrvexEngine.Material,OrvexEngine.Shader)"};
// The object being built comes first and the material it is built from second. Both have the same
// C++ type, so swapping them would still compile.
InternalCallSlot<void(RenderingObjectPtr, RenderingObjectPtr)> s_MaterialCreateWithMaterial{
    "OrvexEngine.Material::Internal_CreateWithMaterial(OrvexEngine.Material,OrvexEngine.Material)"};
InternalCallSlot<RenderingObjectPtr(RenderingObjectPtr)> s_MaterialGetShader{"OrvexEngine.Material::get_shader()"};
// Getter and setter differ in C++ type, yet many setters in this list share one type, here two
// object pointers. A text pasted into the wrong slot would compile, so check the name as well as
// the type.
InternalCallSlot<void(RenderingObjectPtr, RenderingObjectPtr)> s_MaterialSetShader{"OrvexEngine.Material::set_shader(OrvexEngine.Shader)"};
InternalCallSlot<void(RenderingObjectPtr, int32_t, const ColorRGBAf*)> s_MaterialSetColor{
    "OrvexEngine.Material::INTERNAL_CALL_SetColor(OrvexEngine.Material,System.Int32,OrvexEngine.Color&)"};
// The result pointer comes first here, while the setter above takes its value pointer last. The
// difference follows the managed side: this method returns a Color, the setter receives one by
// reference.
InternalCallSlot<void(ColorRGBAf*, RenderingObjectPtr, int32_t)> s_MaterialGetColor{"OrvexEngine.Material::GetColor(System.Int32)"};
InternalCallSlot<void(RenderingObjectPtr, int32_t, RenderingObjectPtr)> s_MaterialSetTexture{
    "OrvexEngine.Material::SetTexture(System.Int32,OrvexEngine.Texture)"};
InternalCallSlot<RenderingObjectPtr(RenderingObjectPtr, int32_t)> s_MaterialGetTexture{"OrvexEngine.Material::GetTexture(System.Int32)"};
InternalCallSlot<void(RenderingObjectPtr, int32_t, const Matrix4x4f*)> s_MaterialSetMatrix{
    "OrvexEngine.Material::INTERNAL_CALL_SetMatrix(OrvexEngine.Material,System.Int32,OrvexEngine.Matrix4x4&)"};
InternalCallSlot<void(RenderingObjectPtr, int32_t, float)> s_MaterialSetFloat{
    "OrvexEngine.Material::SetFloat(System.Int32,System.Single)"};
InternalCallSlot<float(RenderingObjectPtr, int32_t)> s_MaterialGetFloat{"OrvexEngine.Material::GetFloat(System.Int32)"};
InternalCallSlot<bool(RenderingObjectPtr, int32_t)> s_MaterialHasProperty{"OrvexEngine.Material::HasProperty(System.Int32)"};
InternalCallSlot<int32_t(RenderingObjectPtr)> s_MaterialGetPassCount{"OrvexEngine.Material::get_passCount()"};
InternalCallSlot<bool(RenderingObjectPtr, int32_t)> s_MaterialSetPass{"OrvexEngine.Material::SetPass(System.Int32)"};
InternalCallSlot<void(RenderingObjectPtr, int32_t)> s_MaterialSetRenderQueue{"OrvexEngine.Material::set_renderQueue(System.Int32)"};
InternalCallSlot<void(RenderingObjectPtr, RenderingStringPtr)> s_MaterialEnableKeyword{"OrvexEngine.Material::EnableKeyword(System.String)"};
InternalCallSlot<void(RenderingObjectPtr, RenderingStringPtr)> s_MaterialDisableKeyword{"OrvexEngine.Material::DisableKeyword(System.String)"};
// The C++ type says just that an array comes back. That its elements are strings is stated by the
// cast in Material::get_shaderKeywords.
InternalCallSlot<RenderingArrayPtr(RenderingObjectPtr)> s_MaterialGetShaderKeywords{"OrvexEngine.Material::get_shaderKeywords()"};
InternalCallSlot<void(RenderingObjectPtr, RenderingArrayPtr)> s_MaterialSetShaderKeywords{
    "OrvexEngine.Material::set_shaderKeywords(System.String[])"};
// Sprite and DataUtility
InternalCallSlot<RenderingObjectPtr(RenderingObjectPtr, Rectf*, Vector2f*, float, uint32_t, int32_t, Vector4f*)> s_SpriteCreate{
    "OrvexEngine.Sprite::INTERNAL_CALL_Create(OrvexEngine.Texture2D,OrvexEngine.Rect&,OrvexEngine.Vector2&,"
    "System.Single,System.UInt32,OrvexEngine.SpriteMeshType,OrvexEngine.Vector4&)"};
// Same layout as the other struct-returning getters: result pointer first, then the sprite.
InternalCallSlot<void(Rectf*, RenderingObjectPtr)> s_SpriteGetRect{"OrvexEngine.Sprite::get_rect()"};
InternalCallSlot<float(RenderingObjectPtr)> s_SpriteGetPixelsPerUnit{"OrvexEngine.Sprite::get_pixelsPerUnit()"};
InternalCallSlot<RenderingObjectPtr(RenderingObjectPtr)> s_SpriteGetTexture{"OrvexEngine.Sprite::get_texture()"};
InternalCallSlot<void(Rectf*, RenderingObjectPtr)> s_SpriteGetTextureRect{"OrvexEngine.Sprite::get_textureRect()"};
InternalCallSlot<void(Vector4f*, RenderingObjectPtr)> s_SpriteGetBorder{"OrvexEngine.Sprite::get_border()"};
InternalCallSlot<void(Vector4f*, RenderingObjectPtr)> s_DataUtilityGetInnerUV{
    "OrvexEngine.Sprites.DataUtility::GetInnerUV(OrvexEngine.Sprite)"};
InternalCallSlot<void(Vector4f*, RenderingObjectPtr)> s_DataUtilityGetOuterUV{
    "OrvexEngine.Sprites.DataUtility::GetOuterUV(OrvexEngine.Sprite)"};
InternalCallSlot<void(Vector4f*, RenderingObjectPtr)> s_DataUtilityGetPadding{
    "OrvexEngine.Sprites.DataUtility::GetPadding(OrvexEngine.Sprite)"};
// Here the output is a declared by-reference parameter of the managed method, so it follows the
// sprite. In the three DataUtility slots above it is a return value and goes first.
InternalCallSlot<void(RenderingObjectPtr, Vector2f*)> s_DataUtilityGetMinSize{
    "OrvexEngine.Sprites.DataUtility::Internal_GetMinSize(OrvexEngine.Sprite,OrvexEngine.Vector2&)"};
// Renderer, SkinnedMeshRenderer, MeshFilter
InternalCallSlot<bool(RenderingObjectPtr)> s_RendererGetEnabled{"OrvexEngine.Renderer::get_enabled()"};
InternalCallSlot<void(RenderingObjectPtr, bool)> s_RendererSetEnabled{"OrvexEngine.Renderer::set_enabled(System.Boolean)"};
InternalCallSlot<void(RenderingObjectPtr, bool)> s_RendererSetCastShadows{"OrvexEngine.Renderer::set_castShadows(System.Boolean)"};
InternalCallSlot<void(RenderingObjectPtr, bool)> s_RendererSetReceiveShadows{
    "OrvexEngine.Renderer::set_receiveShadows(System.Boolean)"};
InternalCallSlot<RenderingObjectPtr(RenderingObjectPtr)> s_RendererGetMaterial{"OrvexEngine.Renderer::get_material()"};
// The setters for the renderer's own material and for the shared one have identical C++ types, and
// just the text tells them apart.
InternalCallSlot<void(RenderingObjectPtr, RenderingObjectPtr)> s_RendererSetMaterial{"OrvexEngine.Renderer::set_material(OrvexEngine.Material)"};
InternalCallSlot<RenderingObjectPtr(RenderingObjectPtr)> s_RendererGetSharedMaterial{"OrvexEngine.Renderer::get_sharedMaterial()"};
InternalCallSlot<void(RenderingObjectPtr, RenderingObjectPtr)> s_RendererSetSharedMaterial{
    "OrvexEngine.Renderer::set_sharedMaterial(OrvexEngine.Material)"};
InternalCallSlot<RenderingArrayPtr(RenderingObjectPtr)> s_RendererGetMaterials{"OrvexEngine.Renderer::get_materials()"};
InternalCallSlot<RenderingArrayPtr(RenderingObjectPtr)> s_RendererGetSharedMaterials{"OrvexEngine.Renderer::get_sharedMaterials()"};
InternalCallSlot<void(RenderingObjectPtr, int32_t)> s_RendererSetLightmapIndex{
    "OrvexEngine.Renderer::set_lightmapIndex(System.Int32)"};
// An INTERNAL_get_ accessor has its output as a declared parameter, so the object comes first and
// the pointer last, the reverse of the sprite border getter.
InternalCallSlot<void(RenderingObjectPtr, Vector4f*)> s_RendererGetLightmapScaleOffset{
    "OrvexEngine.Renderer::INTERNAL_get_lightmapScaleOffset(OrvexEngine.Vector4&)"};
// The property block travels as a managed object, with no conversion of its contents in this
// layer.
InternalCallSlot<void(RenderingObjectPtr, RenderingObjectPtr)> s_RendererSetPropertyBlock{
    "OrvexEngine.Renderer::SetPropertyBlock(OrvexEngine.MaterialPropertyBlock)"};
InternalCallSlot<int32_t(RenderingObjectPtr)> s_RendererGetSortingLayerID{"OrvexEngine.Renderer::get_sortingLayerID()"};
InternalCallSlot<void(RenderingObjectPtr, int32_t)> s_RendererSetSortingLayerID{
    "OrvexEngine.Renderer::set_sortingLayerID(System.Int32)"};
InternalCallSlot<int32_t(RenderingObjectPtr)> s_RendererGetSortingOrder{"OrvexEngine.Renderer::get_sortingOrder()"};
InternalCallSlot<void(RenderingObjectPtr, int32_t)> s_RendererSetSortingOrder{"OrvexEngine.Renderer::set_sortingOrder(System.Int32)"};
InternalCallSlot<RenderingObjectPtr(RenderingObjectPtr)> s_SkinnedGetSharedMesh{"OrvexEngine.SkinnedMeshRenderer::get_sharedMesh()"};
InternalCallSlot<void(RenderingObjectPtr, AABB*)> s_SkinnedGetLocalBounds{
    "OrvexEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds(OrvexEngine.Bounds&)"};
// The input is const here and the output of the getter above is not, which lets set_localBounds
// pass a const local.
InternalCallSlot<void(RenderingObjectPtr, const AABB*)> s_SkinnedSetLocalBounds{
    "OrvexEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds(OrvexEngine.Bounds&)"};
InternalCallSlot<void(RenderingObjectPtr, RenderingObjectPtr)> s_MeshFilterSetMesh{"OrvexEngine.MeshFilter::set_mesh(OrvexEngine.Mesh)"};
InternalCallSlot<RenderingObjectPtr(RenderingObjectPtr)> s_MeshFilterGetSharedMesh{"OrvexEngine.MeshFilter::get_sharedMesh()"};
InternalCallSlot<void(RenderingObjectPtr, RenderingObjectPtr)> s_MeshFilterSetSharedMesh{"OrvexEngine.MeshFilter::set_sharedMesh(OrvexEngine.Mesh)"};
// Mesh
InternalCallSlot<void(RenderingObjectPtr)> s_MeshCreate{"OrvexEngine.Mesh::Internal_Create(OrvexEngine.Mesh)"};
// The vertex attribute setters share one C++ type, and the element type appears just in the text.
// The typed parameters of the Mesh wrappers are what keep a Vector4 array from being passed where
// Vector3 elements are expected.
InternalCallSlot<void(RenderingObjectPtr, RenderingArrayPtr)> s_MeshSetVertices{"OrvexEngine.Mesh::set_vertices(OrvexEngine.Vector3[])"};
InternalCallSlot<void(RenderingObjectPtr, RenderingArrayPtr)> s_MeshSetNormals{"OrvexEngine.Mesh::set_normals(OrvexEngine.Vector3[])"};
InternalCallSlot<void(RenderingObjectPtr, RenderingArrayPtr)> s_MeshSetTangents{"OrvexEngine.Mesh::set_tangents(OrvexEngine.Vector4[])"};
InternalCallSlot<void(RenderingObjectPtr, RenderingArrayPtr)> s_MeshSetUv{"OrvexEngine.Mesh::set_uv(OrvexEngine.Vector2[])"};
InternalCallSlot<void(RenderingObjectPtr, RenderingArrayPtr)> s_MeshSetUv2{"OrvexEngine.Mesh::set_uv2(OrvexEngine.Vector2[])"};
InternalCallSlot<void(RenderingObjectPtr, RenderingArrayPtr)> s_MeshSetColors32{"OrvexEngine.Mesh::set_colors32(OrvexEngine.Color32[])"};
InternalCallSlot<void(RenderingObjectPtr, RenderingArrayPtr)> s_MeshSetTriangles{"OrvexEngine.Mesh::set_triangles(System.Int32[])"};
// The bounds use the same layout as the skinned mesh ones: object first, then a pointer to an AABB
// that the getter fills and the setter reads.
InternalCallSlot<void(RenderingObjectPtr, AABB*)> s_MeshGetBounds{"OrvexEngine.Mesh::INTERNAL_get_bounds(OrvexEngine.Bounds&)"};
InternalCallSlot<void(RenderingObjectPtr, const AABB*)> s_MeshSetBounds{"OrvexEngine.Mesh::INTERNAL_set_bounds(OrvexEngine.Bounds&)"};
InternalCallSlot<void(RenderingObjectPtr)> s_MeshRecalculateBounds{"OrvexEngine.Mesh::RecalculateBounds()"};
InternalCallSlot<void(RenderingObjectPtr)> s_MeshMarkDynamic{"OrvexEngine.Mesh::MarkDynamic()"};
// Settings
InternalCallSlot<void(RenderingArrayPtr)> s_LightmapSettingsSetLightmaps{
    "OrvexEngine.LightmapSettings::set_lightmaps(OrvexEngine.LightmapData[])"};
// A static setter, so the color pointer is the sole argument. It is not const, which is why
// set_ambientLight keeps a modifiable local.
InternalCallSlot<void(ColorRGBAf*)> s_RenderSettingsSetAmbientLight{
    "OrvexEngine.RenderSettings::INTERNAL_set_ambientLight(OrvexEngine.Color&)"};
InternalCallSlot<RenderingArrayPtr()> s_QualityGetNames{"OrvexEngine.QualitySettings::get_names()"};
InternalCallSlot<void(int32_t, bool)> s_QualitySetLevel{
    "OrvexEngine.QualitySettings::SetQualityLevel(System.Int32,System.Boolean)"};
InternalCallSlot<void(int32_t)> s_QualitySetMasterTextureLimit{
    "OrvexEngine.QualitySettings::set_masterTextureLimit(System.Int32)"};
InternalCallSlot<void(int32_t)> s_QualitySetAntiAliasing{"OrvexEngine.QualitySettings::set_antiAliasing(System.Int32)"};

// Drops const so that const getters can use slots whose object parameter is not const. Use it from
// getters; the non-const methods pass this directly.
RenderingObjectPtr RenderingSelfOf(const Managed::ObjectHeader* object)
{
    return const_cast<Managed::ObjectHeader*>(object);
}

// Copies the channels one by one in r, g, b, a order, with no clamping or color space change.
// Material::SetVector relies on this, because it sends plain vector components through the color
// path.
ColorRGBAf RenderingToNative(Color c)
{
    return ColorRGBAf(c.r, c.g, c.b, c.a);
}

// The exact reverse of RenderingToNative for colors, so a value taken through both comes out
// unchanged.
Color RenderingFromNative(const ColorRGBAf& c)
{
    return Color(c.r, c.g, c.b, c.a);
}

// The RenderingFromNative overloads are picked by the native argument type, so a getter gets the
// right managed type from the type of its local.
Vector4 RenderingFromNative(const Vector4f& v)
{
    return Vector4(v.x, v.y, v.z, v.w);
}

// Both sides hold a corner plus a size, not two corners. A native rectangle at (10, 20) that is 30
// wide and 40 high becomes Rect(10, 20, 30, 40).
Rect RenderingFromNative(const Rectf& r)
{
    return Rect(r.x, r.y, r.width, r.height);
}

// Center and extents cross unscaled, so the two types must give extents the same meaning. A value
// with center (0, 2, 0) and extents (1, 2, 1) arrives as the same six numbers, with no halving or
// doubling.
AABB RenderingToNative(const Bounds& b)
{
    AABB out;
    out.m_Center = Vector3f(b.m_Center.x, b.m_Center.y, b.m_Center.z);
    out.m_Extent = Vector3f(b.m_Extents.x, b.m_Extents.y, b.m_Extents.z);
    return out;
}

// Undoes RenderingToNative(Bounds) field by field. If one direction ever gains a scale or an axis
// change, the other needs the inverse, or reading bounds and writing them back would alter them.
Bounds RenderingFromNative(const AABB& b)
{
    Bounds out;
    out.m_Center = Vector3(b.m_Center.x, b.m_Center.y, b.m_Center.z);
    out.m_Extents = Vector3(b.m_Extent.x, b.m_Extent.y, b.m_Extent.z);
    return out;
}

// Registers an enum as a sealed type with no parent, fields or methods, so its named values are
// not listed here. The type argument and the name string are given separately and must be kept in
// step by the caller.
template <typename E> void RegisterRenderingEnum(const char* name)
{
    Managed::ClassBuilder<E>(kEngineAssemblyFileName, kEngine, name, nullptr, kSealed).Done();
}
} // namespace

// These overloads are chosen by pointer type alone. The parameter has no name and is not read, so
// its value plays no part.
void RegisterManagedClass(FilterMode*) { RegisterRenderingEnum<FilterMode>("FilterMode"); }
void RegisterManagedClass(RenderTextureReadWrite*) { RegisterRenderingEnum<RenderTextureReadWrite>("RenderTextureReadWrite"); }
void RegisterManagedClass(SpriteMeshType*) { RegisterRenderingEnum<SpriteMeshType>("SpriteMeshType"); }
void RegisterManagedClass(TextureFormat*) { RegisterRenderingEnum<TextureFormat>("TextureFormat"); }

// Texture

int32_t Texture::get_width() const { return s_TextureGetWidth(RenderingSelfOf(this)); }
int32_t Texture::get_height() const { return s_TextureGetHeight(RenderingSelfOf(this)); }
// The cast to int32_t hands over the enum's number as it is, so the C++ values of FilterMode have
// to match those the engine uses.
void Texture::set_filterMode(FilterMode value) { s_TextureSetFilterMode(this, int32_t(value)); }

void Texture::RegisterManagedClass()
{
    // The size getters are registered as virtual, which lets RenderTexture register its own
    // versions under the same names. The class is public and not sealed, as Texture2D and
    // RenderTexture name it as their parent.
    Managed::ClassBuilder<Texture>(kEngineAssemblyFileName, kEngine, "Texture", Managed::ClassOf<Object>(),
                                   Managed::kTypeAttrPublic)
        .Method<&Texture::get_width>("get_width", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Texture::get_height>("get_height", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Texture::set_filterMode>("set_filterMode")
        .Done();
}

// Texture2D

void Texture2D::Construct(int32_t width, int32_t height) { Construct(width, height, TextureFormat::ARGB32, true); }

// The constructor that does the work; the two-argument one calls it with ARGB32 and mipmaps on, so
// new Texture2D(64, 64) equals (64, 64, ARGB32, true).
void Texture2D::Construct(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    // The last two arguments, the second bool and the pointer-sized integer, are fixed here, so
    // callers of this wrapper can't choose them.
    s_Texture2DCreate(this, width, height, int32_t(format), mipmap, false, 0);
}

// ObjectNew supplies the managed object, and Construct then makes the internal create call on it.
// Both steps are needed: without the second, the object would be returned with the create call
// never made.
Texture2D* Texture2D::New(int32_t width, int32_t height)
{
    auto* made = static_cast<Texture2D*>(Managed::ObjectNew(Managed::ClassOf<Texture2D>()));
    made->Construct(width, height);
    return made;
}

// Repeats the two steps for the full argument list. The New functions are C++ helpers and are not
// registered below, where the Construct overloads appear as constructors instead.
Texture2D* Texture2D::New(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    auto* made = static_cast<Texture2D*>(Managed::ObjectNew(Managed::ClassOf<Texture2D>()));
    made->Construct(width, height, format, mipmap);
    return made;
}

// The slot returns a general object pointer, and the static_cast makes no check at run time. It is
// right as long as the text of the slot names a property that returns a Texture2D.
Texture2D* Texture2D::get_whiteTexture() { return static_cast<Texture2D*>(s_Texture2DWhite()); }

Color Texture2D::GetPixelBilinear(float u, float v)
{
    // The local starts at zero, so the conversion below reads defined values even if the call
    // writes nothing. The other struct getters follow the same pattern.
    ColorRGBAf result{};
    s_Texture2DGetPixelBilinear(&result, this, u, v);
    return RenderingFromNative(result);
}

bool Texture2D::LoadImage(Managed::Array<uint8_t>* data) { return s_Texture2DLoadImage(this, data); }
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) { s_Texture2DApply(this, updateMipmaps, makeNoLongerReadable); }
// Short form with both flags filled in: mipmaps are updated and the texture is not made
// unreadable.
void Texture2D::Apply() { Apply(true, false); }

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
{
    // source is a by-value parameter, so its address points at this function's own copy and is
    // good just until the call returns. The final flag is fixed to true and is not offered to
    // callers.
    s_Texture2DReadPixels(this, &source, destX, destY, true);
}

Managed::Array<uint8_t>* Texture2D::EncodeToPNG()
{
    // The slot yields a general array pointer; the cast states that the elements are bytes, which
    // the compiler can't confirm.
    return static_cast<Managed::Array<uint8_t>*>(s_Texture2DEncodeToPNG(this));
}

Managed::Array<uint8_t>* Texture2D::EncodeToJPG(int32_t quality)
{
    return static_cast<Managed::Array<uint8_t>*>(s_Texture2DEncodeToJPG(this, quality));
}

// Uses quality 75 when the caller gives none.
Managed::Array<uint8_t>* Texture2D::EncodeToJPG() { return EncodeToJPG(75); }

void Texture2D::RegisterManagedClass()
{
    using namespace Managed;
    using Construct2 = void (Texture2D::*)(int32_t, int32_t);
    using Construct4 = void (Texture2D::*)(int32_t, int32_t, TextureFormat, bool);
    using Apply2 = void (Texture2D::*)(bool, bool);
    using Apply0 = void (Texture2D::*)();
    using Jpg1 = Array<uint8_t>* (Texture2D::*)(int32_t);
    using Jpg0 = Array<uint8_t>* (Texture2D::*)();
    // Overloaded methods need the static_cast to a named member pointer type, as &Texture2D::Apply
    // alone doesn't say which overload is meant. Two entries may share a name such as .ctor or
    // Apply, since their parameter lists differ. A new overload needs its own alias and its own
    // line.
    ClassBuilder<Texture2D>(kEngineAssemblyFileName, kEngine, "Texture2D", ClassOf<Texture>(), kSealed)
        .Method<static_cast<Construct2>(&Texture2D::Construct)>(".ctor")
        .Method<static_cast<Construct4>(&Texture2D::Construct)>(".ctor")
        .Method<&Texture2D::get_whiteTexture>("get_whiteTexture")
        .Method<&Texture2D::GetPixelBilinear>("GetPixelBilinear")
        .Method<&Texture2D::LoadImage>("LoadImage")
        .Method<static_cast<Apply2>(&Texture2D::Apply)>("Apply")
        .Method<static_cast<Apply0>(&Texture2D::Apply)>("Apply")
        .Method<&Texture2D::ReadPixels>("ReadPixels")
        .Method<&Texture2D::EncodeToPNG>("EncodeToPNG")
        .Method<static_cast<Jpg1>(&Texture2D::EncodeToJPG)>("EncodeToJPG")
        .Method<static_cast<Jpg0>(&Texture2D::EncodeToJPG)>("EncodeToJPG")
        .Done();
}

// RenderTexture

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                           RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                           int32_t antiAliasing)
{
    // Both enums go over as plain numbers. Width, height, depth and antialiasing are all int32_t
    // as well, so the compiler won't notice swapped arguments; the order must follow the text of
    // the slot.
    return static_cast<RenderTexture*>(
        s_RenderTextureGetTemporary(width, height, depthBuffer, int32_t(format), int32_t(readWrite), antiAliasing));
}

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                           RenderTextureFormat format)
{
    // Fills in default read-write handling and an antialiasing value of 1: GetTemporary(256, 128,
    // 24, format) becomes (256, 128, 24, format, Default, 1).
    return GetTemporary(width, height, depthBuffer, format, RenderTextureReadWrite::Default, 1);
}

// The counterpart of GetTemporary: a texture obtained there is handed back here, and the caller
// should not use the pointer afterwards.
void RenderTexture::ReleaseTemporary(RenderTexture* temp) { s_RenderTextureReleaseTemporary(temp); }
// Goes to the RenderTexture slot and not to the one Texture::get_width uses, so the two classes
// ask the engine through different internal calls.
int32_t RenderTexture::get_width() const { return s_RenderTextureGetWidth(RenderingSelfOf(this)); }
int32_t RenderTexture::get_height() const { return s_RenderTextureGetHeight(RenderingSelfOf(this)); }

RenderTextureFormat RenderTexture::get_format() const
{
    return static_cast<RenderTextureFormat>(s_RenderTextureGetFormat(RenderingSelfOf(this)));
}

void RenderTexture::set_active(RenderTexture* value) { s_RenderTextureSetActive(value); }

void RenderTexture::RegisterManagedClass()
{
    using namespace Managed;
    using Get6 = RenderTexture* (*)(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite, int32_t);
    using Get4 = RenderTexture* (*)(int32_t, int32_t, int32_t, RenderTextureFormat);
    // The word override has special meaning just in certain places of a class declaration, so it
    // is a legal variable name here. It holds the flags of the two size getters, which must be
    // virtual to match those registered on Texture.
    const uint16_t override = kMethodPublic | kMethodVirtual;
    ClassBuilder<RenderTexture>(kEngineAssemblyFileName, kEngine, "RenderTexture", ClassOf<Texture>(), kSealed)
        .Method<static_cast<Get6>(&RenderTexture::GetTemporary)>("GetTemporary")
        .Method<static_cast<Get4>(&RenderTexture::GetTemporary)>("GetTemporary")
        .Method<&RenderTexture::ReleaseTemporary>("ReleaseTemporary")
        .Method<&RenderTexture::get_width>("get_width", override)
        .Method<&RenderTexture::get_height>("get_height", override)
        .Method<&RenderTexture::get_format>("get_format")
        .Method<&RenderTexture::set_active>("set_active")
        .Done();
}

// Shader

bool Shader::get_isSupported() const { return s_ShaderIsSupported(RenderingSelfOf(this)); }
void Shader::EnableKeyword(Managed::StringObject* keyword) { s_ShaderEnableKeyword(keyword); }
void Shader::DisableKeyword(Managed::StringObject* keyword) { s_ShaderDisableKeyword(keyword); }

void Shader::SetGlobalColor(int32_t nameID, Color color)
{
    // The local serves two ends: it holds the native layout, and it is modifiable, as the slot's
    // non-const pointer demands.
    ColorRGBAf local = RenderingToNative(color);
    s_ShaderSetGlobalColor(nameID, &local);
}

void Shader::SetGlobalFloat(int32_t nameID, float value) { s_ShaderSetGlobalFloat(nameID, value); }
void Shader::SetGlobalTexture(int32_t nameID, Texture* tex) { s_ShaderSetGlobalTexture(nameID, tex); }
// The link between the name and ID forms of the property methods. Code that sets one property
// often can keep the ID and call the int32_t overloads, which skip this lookup.
int32_t Shader::PropertyToID(Managed::StringObject* name) { return s_ShaderPropertyToID(name); }

void Shader::RegisterManagedClass()
{
    // Shader has no constructor entry, so this registration offers no managed way to build one.
    // None of its methods is overloaded, so no casts are needed.
    Managed::ClassBuilder<Shader>(kEngineAssemblyFileName, kEngine, "Shader", Managed::ClassOf<Object>(), kSealed)
        .Method<&Shader::get_isSupported>("get_isSupported")
        .Method<&Shader::EnableKeyword>("EnableKeyword")
        .Method<&Shader::DisableKeyword>("DisableKeyword")
        .Method<&Shader::SetGlobalColor>("SetGlobalColor")
        .Method<&Shader::SetGlobalFloat>("SetGlobalFloat")
        .Method<&Shader::SetGlobalTexture>("SetGlobalTexture")
        .Method<&Shader::PropertyToID>("PropertyToID")
        .Done();
}

// Material

void Material::Construct(Shader* shader) { s_MaterialCreateWithShader(this, shader); }
// Builds this material from another one. source is the second argument of the slot, and this, the
// new object, the first.
void Material::Construct(Material* source) { s_MaterialCreateWithMaterial(this, source); }

Material* Material::New(Shader* shader)
{
    auto* made = static_cast<Material*>(Managed::ObjectNew(Managed::ClassOf<Material>()));
    made->Construct(shader);
    return made;
}

// Chosen over the Shader version by the pointer type of the argument. A bare nullptr fits both
// overloads and won't compile without a cast.
Material* Material::New(Material* source)
{
    auto* made = static_cast<Material*>(Managed::ObjectNew(Managed::ClassOf<Material>()));
    made->Construct(source);
    return made;
}

Shader* Material::get_shader() const { return static_cast<Shader*>(s_MaterialGetShader(RenderingSelfOf(this))); }
void Material::set_shader(Shader* value) { s_MaterialSetShader(this, value); }
// Takes the longest route to the engine: a managed string is obtained, turned into an ID, and the
// color is then set by ID. A caller that does this often can go straight to SetColor with a stored
// ID.
void Material::set_color(Color value) { SetColor(Managed::StringNew("_Color"), value); }
// Reads the property named _MainTex, the same name set_mainTexture writes. The two strings have to
// stay equal, or the getter would look at a different property from the one that was set.
Texture* Material::get_mainTexture() { return GetTexture(Managed::StringNew("_MainTex")); }
void Material::set_mainTexture(Texture* value) { SetTexture(Managed::StringNew("_MainTex"), value); }

void Material::SetColor(Managed::StringObject* propertyName, Color color)
{
    // The name overloads differ from the ID overloads by this lookup alone, so a change in
    // behavior belongs in the ID version, where both paths meet.
    SetColor(Shader::PropertyToID(propertyName), color);
}

void Material::SetColor(int32_t nameID, Color color)
{
    const ColorRGBAf local = RenderingToNative(color);
    s_MaterialSetColor(this, nameID, &local);
}

Color Material::GetColor(int32_t nameID)
{
    ColorRGBAf result{};
    s_MaterialGetColor(&result, this, nameID);
    return RenderingFromNative(result);
}

// Vectors have no slot of their own and travel as colors, with x, y, z, w becoming r, g, b, a. For
// example, (0.5, 2, -1, 0) is sent as r 0.5, g 2, b -1, a 0. Clamping or color correction added to
// the color path would damage such values.
void Material::SetVector(Managed::StringObject* propertyName, Vector4 vector)
{
    SetColor(propertyName, Color(vector.x, vector.y, vector.z, vector.w));
}

void Material::SetVector(int32_t nameID, Vector4 vector)
{
    SetColor(nameID, Color(vector.x, vector.y, vector.z, vector.w));
}

Vector4 Material::GetVector(int32_t nameID)
{
    // Reads the value as a color and relabels the channels, the mirror image of SetVector.
    // Changing the channel order in one needs the same change in the other.
    const Color c = GetColor(nameID);
    return Vector4(c.r, c.g, c.b, c.a);
}

void Material::SetTexture(Managed::StringObject* propertyName, Texture* texture)
{
    SetTexture(Shader::PropertyToID(propertyName), texture);
}

void Material::SetTexture(int32_t nameID, Texture* texture) { s_MaterialSetTexture(this, nameID, texture); }

Texture* Material::GetTexture(Managed::StringObject* propertyName)
{
    return GetTexture(Shader::PropertyToID(propertyName));
}

Texture* Material::GetTexture(int32_t nameID) { return static_cast<Texture*>(s_MaterialGetTexture(this, nameID)); }

void Material::SetMatrix(int32_t nameID, Matrix4x4 matrix)
{
    static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f), "both are 16 floats, column-major");
    Matrix4x4f local;
    // Copies the 64 bytes as they are, with no transpose. The assert above compares sizes alone,
    // so if one type switched to row-major order the code would still build and the matrix would
    // arrive transposed.
    std::memcpy(&local, &matrix, sizeof(local));
    s_MaterialSetMatrix(this, nameID, &local);
}

void Material::SetFloat(Managed::StringObject* propertyName, float value)
{
    SetFloat(Shader::PropertyToID(propertyName), value);
}

void Material::SetFloat(int32_t nameID, float value) { s_MaterialSetFloat(this, nameID, value); }
float Material::GetFloat(int32_t nameID) { return s_MaterialGetFloat(this, nameID); }
// Stores the integer as a float. Whole numbers are exact up to 16777216; beyond that neighbors
// merge, so 16777217 is sent as 16777216. Don't use it for large IDs or bit masks.
void Material::SetInt(Managed::StringObject* propertyName, int32_t value) { SetFloat(propertyName, float(value)); }

// The reading side of SetInt: there is no integer slot, so the value is fetched as a float first.
int32_t Material::GetInt(int32_t nameID)
{
    // Truncation toward zero: 2.9 gives 2, -2.9 gives -2.
    return int32_t(GetFloat(nameID));
}

// Even a question about an unknown name goes through PropertyToID first, and the ID it returns is
// then tested on this material.
bool Material::HasProperty(Managed::StringObject* propertyName) { return HasProperty(Shader::PropertyToID(propertyName)); }
bool Material::HasProperty(int32_t nameID) { return s_MaterialHasProperty(this, nameID); }
int32_t Material::get_passCount() const { return s_MaterialGetPassCount(RenderingSelfOf(this)); }
// The bool comes from the engine and is passed on, so the caller is the one to act on it.
bool Material::SetPass(int32_t pass) { return s_MaterialSetPass(this, pass); }
void Material::set_renderQueue(int32_t value) { s_MaterialSetRenderQueue(this, value); }
void Material::EnableKeyword(Managed::StringObject* keyword) { s_MaterialEnableKeyword(this, keyword); }
void Material::DisableKeyword(Managed::StringObject* keyword) { s_MaterialDisableKeyword(this, keyword); }

Managed::Array<Managed::StringObject*>* Material::get_shaderKeywords()
{
    return static_cast<Managed::Array<Managed::StringObject*>*>(s_MaterialGetShaderKeywords(this));
}

// Hands over the array pointer itself; the strings are not looked at or copied in this function.
void Material::set_shaderKeywords(Managed::Array<Managed::StringObject*>* value)
{
    s_MaterialSetShaderKeywords(this, value);
}

void Material::RegisterManagedClass()
{
    using namespace Managed;
    using M = Material;
    using ByShader = void (M::*)(Shader*);
    using ByMaterial = void (M::*)(M*);
    using ColorByName = void (M::*)(StringObject*, Color);
    using ColorById = void (M::*)(int32_t, Color);
    using VectorByName = void (M::*)(StringObject*, Vector4);
    using VectorById = void (M::*)(int32_t, Vector4);
    using SetTextureByName = void (M::*)(StringObject*, Texture*);
    using SetTextureById = void (M::*)(int32_t, Texture*);
    using GetTextureByName = Texture* (M::*)(StringObject*);
    using GetTextureById = Texture* (M::*)(int32_t);
    using FloatByName = void (M::*)(StringObject*, float);
    using FloatById = void (M::*)(int32_t, float);
    using HasByName = bool (M::*)(StringObject*);
    using HasById = bool (M::*)(int32_t);
    // Property methods with name and ID forms get two lines under one name, told apart by the
    // aliases above. GetColor, GetVector, SetMatrix, GetFloat and GetInt are listed by ID alone,
    // and SetInt by name alone. The class is not sealed, unlike Shader and Mesh.
    ClassBuilder<M>(kEngineAssemblyFileName, kEngine, "Material", ClassOf<Object>(), kTypeAttrPublic)
        .Method<static_cast<ByShader>(&M::Construct)>(".ctor")
        .Method<static_cast<ByMaterial>(&M::Construct)>(".ctor")
        .Method<&M::get_shader>("get_shader")
        .Method<&M::set_shader>("set_shader")
        .Method<&M::set_color>("set_color")
        .Method<&M::get_mainTexture>("get_mainTexture")
        .Method<&M::set_mainTexture>("set_mainTexture")
        .Method<static_cast<ColorByName>(&M::SetColor)>("SetColor")
        .Method<static_cast<ColorById>(&M::SetColor)>("SetColor")
        .Method<&M::GetColor>("GetColor")
        .Method<static_cast<VectorByName>(&M::SetVector)>("SetVector")
        .Method<static_cast<VectorById>(&M::SetVector)>("SetVector")
        .Method<&M::GetVector>("GetVector")
        .Method<static_cast<SetTextureByName>(&M::SetTexture)>("SetTexture")
        .Method<static_cast<SetTextureById>(&M::SetTexture)>("SetTexture")
        .Method<static_cast<GetTextureByName>(&M::GetTexture)>("GetTexture")
        .Method<static_cast<GetTextureById>(&M::GetTexture)>("GetTexture")
        .Method<&M::SetMatrix>("SetMatrix")
        .Method<static_cast<FloatByName>(&M::SetFloat)>("SetFloat")
        .Method<static_cast<FloatById>(&M::SetFloat)>("SetFloat")
        .Method<&M::GetFloat>("GetFloat")
        .Method<&M::SetInt>("SetInt")
        .Method<&M::GetInt>("GetInt")
        .Method<static_cast<HasByName>(&M::HasProperty)>("HasProperty")
        .Method<static_cast<HasById>(&M::HasProperty)>("HasProperty")
        .Method<&M::get_passCount>("get_passCount")
        .Method<&M::SetPass>("SetPass")
        .Method<&M::set_renderQueue>("set_renderQueue")
        .Method<&M::EnableKeyword>("EnableKeyword")
        .Method<&M::DisableKeyword>("DisableKeyword")
        .Method<&M::get_shaderKeywords>("get_shaderKeywords")
        .Method<&M::set_shaderKeywords>("set_shaderKeywords")
        .Done();
}

// Sprite and DataUtility

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot)
{
    // With this scale, a region 200 pixels wide gives a sprite 2 units wide, because 200 / 100 =
    // 2. It is fixed, so callers of this overload can't pick another.
    constexpr float kPixelsPerUnit = 100.0f;
    // Copies start and size, the same four numbers in the same order that
    // RenderingFromNative(Rectf) uses in the other direction.
    Rectf localRect(rect.m_XMin, rect.m_YMin, rect.m_Width, rect.m_Height);
    Vector2f localPivot(pivot.x, pivot.y);
    // A border of zero on the four sides, so get_border of a sprite made here has no border to
    // report from this call.
    Vector4f border(0.0f, 0.0f, 0.0f, 0.0f);
    // Besides the three converted arguments, the call fixes the scale, a zero for the unsigned
    // parameter, the Tight mesh type and the empty border. The locals are passed by address and go
    // out of scope when the function returns.
    return static_cast<Sprite*>(s_SpriteCreate(texture, &localRect, &localPivot, kPixelsPerUnit, 0u,
                                               int32_t(SpriteMeshType::Tight), &border));
}

Rect Sprite::get_rect() const
{
    Rectf result{};
    s_SpriteGetRect(&result, RenderingSelfOf(this));
    return RenderingFromNative(result);
}

float Sprite::get_pixelsPerUnit() const { return s_SpriteGetPixelsPerUnit(RenderingSelfOf(this)); }
Texture2D* Sprite::get_texture() const { return static_cast<Texture2D*>(s_SpriteGetTexture(RenderingSelfOf(this))); }

// Same steps as get_rect but through a different slot. The two ask different questions, so one
// can't stand in for the other.
Rect Sprite::get_textureRect() const
{
    Rectf result{};
    s_SpriteGetTextureRect(&result, RenderingSelfOf(this));
    return RenderingFromNative(result);
}

// A Vector4 carries the border's four numbers, copied in the order the engine gives them.
Vector4 Sprite::get_border() const
{
    Vector4f result(0.0f, 0.0f, 0.0f, 0.0f);
    s_SpriteGetBorder(&result, RenderingSelfOf(this));
    return RenderingFromNative(result);
}

void Sprite::RegisterManagedClass()
{
    // Create is static and is the one way listed here to get a sprite, as no constructor is
    // registered.
    Managed::ClassBuilder<Sprite>(kEngineAssemblyFileName, kEngine, "Sprite", Managed::ClassOf<Object>(), kSealed)
        .Method<&Sprite::Create>("Create")
        .Method<&Sprite::get_rect>("get_rect")
        .Method<&Sprite::get_pixelsPerUnit>("get_pixelsPerUnit")
        .Method<&Sprite::get_texture>("get_texture")
        .Method<&Sprite::get_textureRect>("get_textureRect")
        .Method<&Sprite::get_border>("get_border")
        .Done();
}

namespace Sprites
{
namespace
{
// Shared body of the three getters that return a Vector4 for a sprite. The slot is taken by
// reference, so the static slot itself is called and not a copy. A slot fits just if it takes the
// result pointer first and the sprite second.
Vector4 DataUtilitySpriteVector(InternalCallSlot<void(Vector4f*, RenderingObjectPtr)>& slot, Sprite* sprite)
{
    Vector4f result(0.0f, 0.0f, 0.0f, 0.0f);
    slot(&result, sprite);
    return RenderingFromNative(result);
}
} // namespace

// The three getters differ in nothing but the slot they name, so that name alone decides which
// values come back.
Vector4 DataUtility::GetInnerUV(Sprite* sprite) { return DataUtilitySpriteVector(s_DataUtilityGetInnerUV, sprite); }
Vector4 DataUtility::GetOuterUV(Sprite* sprite) { return DataUtilitySpriteVector(s_DataUtilityGetOuterUV, sprite); }
Vector4 DataUtility::GetPadding(Sprite* sprite) { return DataUtilitySpriteVector(s_DataUtilityGetPadding, sprite); }

// Can't use the helper above: the output has two components instead of four, and this slot takes
// the sprite before the output pointer.
Vector2 DataUtility::GetMinSize(Sprite* sprite)
{
    Vector2f output(0.0f, 0.0f);
    s_DataUtilityGetMinSize(sprite, &output);
    return Vector2(output.x, output.y);
}

void DataUtility::RegisterManagedClass()
{
    // Registered under OrvexEngine.Sprites, unlike the other classes here, which use kEngine. The
    // namespace must agree with the prefix in the slot texts for DataUtility.
    Managed::ClassBuilder<DataUtility>(kEngineAssemblyFileName, "OrvexEngine.Sprites", "DataUtility", nullptr, kSealed)
        .Method<&DataUtility::GetInnerUV>("GetInnerUV")
        .Method<&DataUtility::GetOuterUV>("GetOuterUV")
        .Method<&DataUtility::GetPadding>("GetPadding")
        .Method<&DataUtility::GetMinSize>("GetMinSize")
        .Done();
}
} // namespace Sprites

// Renderer, SkinnedMeshRenderer, MeshFilter

bool Renderer::get_enabled() const { return s_RendererGetEnabled(RenderingSelfOf(this)); }
void Renderer::set_enabled(bool value) { s_RendererSetEnabled(this, value); }
void Renderer::set_castShadows(bool value) { s_RendererSetCastShadows(this, value); }
void Renderer::set_receiveShadows(bool value) { s_RendererSetReceiveShadows(this, value); }
// Asks for the renderer's own material instance, whereas get_sharedMaterial asks for the shared
// one. Changing one for the other decides whether later edits touch this renderer's material or
// the shared one.
Material* Renderer::get_material() { return static_cast<Material*>(s_RendererGetMaterial(this)); }
void Renderer::set_material(Material* value) { s_RendererSetMaterial(this, value); }
Material* Renderer::get_sharedMaterial() const { return static_cast<Material*>(s_RendererGetSharedMaterial(RenderingSelfOf(this))); }
void Renderer::set_sharedMaterial(Material* value) { s_RendererSetSharedMaterial(this, value); }

// Returns the renderer's own instances as an array, the plural of get_material. The cast supplies
// the element type.
Managed::Array<Material*>* Renderer::get_materials()
{
    return static_cast<Managed::Array<Material*>*>(s_RendererGetMaterials(this));
}

Managed::Array<Material*>* Renderer::get_sharedMaterials() const
{
    return static_cast<Managed::Array<Material*>*>(s_RendererGetSharedMaterials(RenderingSelfOf(this)));
}

void Renderer::set_lightmapIndex(int32_t value) { s_RendererSetLightmapIndex(this, value); }

Vector4 Renderer::get_lightmapScaleOffset() const
{
    // This slot fills the vector last in its argument list, so the object comes first in the call
    // below, unlike in the sprite getters.
    Vector4f local(0.0f, 0.0f, 0.0f, 0.0f);
    s_RendererGetLightmapScaleOffset(RenderingSelfOf(this), &local);
    return RenderingFromNative(local);
}

// Passes the managed block object on as it is. Per-renderer values take this route, apart from the
// material setters above.
void Renderer::SetPropertyBlock(MaterialPropertyBlock* properties) { s_RendererSetPropertyBlock(this, properties); }
int32_t Renderer::get_sortingLayerID() const { return s_RendererGetSortingLayerID(RenderingSelfOf(this)); }
void Renderer::set_sortingLayerID(int32_t value) { s_RendererSetSortingLayerID(this, value); }
int32_t Renderer::get_sortingOrder() const { return s_RendererGetSortingOrder(RenderingSelfOf(this)); }
void Renderer::set_sortingOrder(int32_t value) { s_RendererSetSortingOrder(this, value); }

void Renderer::RegisterManagedClass()
{
    // Derives from Component and is not sealed, because SpriteRenderer and SkinnedMeshRenderer are
    // registered with it as parent. Methods listed here are therefore not repeated in those two.
    Managed::ClassBuilder<Renderer>(kEngineAssemblyFileName, kEngine, "Renderer", Managed::ClassOf<Component>(),
                                    Managed::kTypeAttrPublic)
        .Method<&Renderer::get_enabled>("get_enabled")
        .Method<&Renderer::set_enabled>("set_enabled")
        .Method<&Renderer::set_castShadows>("set_castShadows")
        .Method<&Renderer::set_receiveShadows>("set_receiveShadows")
        .Method<&Renderer::get_material>("get_material")
        .Method<&Renderer::set_material>("set_material")
        .Method<&Renderer::get_sharedMaterial>("get_sharedMaterial")
        .Method<&Renderer::set_sharedMaterial>("set_sharedMaterial")
        .Method<&Renderer::get_materials>("get_materials")
        .Method<&Renderer::get_sharedMaterials>("get_sharedMaterials")
        .Method<&Renderer::set_lightmapIndex>("set_lightmapIndex")
        .Method<&Renderer::get_lightmapScaleOffset>("get_lightmapScaleOffset")
        .Method<&Renderer::SetPropertyBlock>("SetPropertyBlock")
        .Method<&Renderer::get_sortingLayerID>("get_sortingLayerID")
        .Method<&Renderer::set_sortingLayerID>("set_sortingLayerID")
        .Method<&Renderer::get_sortingOrder>("get_sortingOrder")
        .Method<&Renderer::set_sortingOrder>("set_sortingOrder")
        .Done();
}

Mesh* SkinnedMeshRenderer::get_sharedMesh() const { return static_cast<Mesh*>(s_SkinnedGetSharedMesh(RenderingSelfOf(this))); }

// Fetches a native AABB and converts it, so the caller gets its own copy. Editing the returned
// Bounds changes nothing until it is passed to set_localBounds.
Bounds SkinnedMeshRenderer::get_localBounds() const
{
    AABB local{};
    s_SkinnedGetLocalBounds(RenderingSelfOf(this), &local);
    return RenderingFromNative(local);
}

// The way to change part of the bounds is to read them with get_localBounds, alter the copy and
// write the whole value back here.
void SkinnedMeshRenderer::set_localBounds(Bounds value)
{
    const AABB local = RenderingToNative(value);
    s_SkinnedSetLocalBounds(this, &local);
}

void SpriteRenderer::RegisterManagedClass()
{
    // Adds no methods of its own; registering the type with Renderer as parent is what gives
    // managed code the class and the inherited methods.
    Managed::ClassBuilder<SpriteRenderer>(kEngineAssemblyFileName, kEngine, "SpriteRenderer",
                                          Managed::ClassOf<Renderer>(), kSealed)
        .Done();
}

void SkinnedMeshRenderer::RegisterManagedClass()
{
    Managed::ClassBuilder<SkinnedMeshRenderer>(kEngineAssemblyFileName, kEngine, "SkinnedMeshRenderer",
                                               Managed::ClassOf<Renderer>(), kSealed)
        .Method<&SkinnedMeshRenderer::get_sharedMesh>("get_sharedMesh")
        .Method<&SkinnedMeshRenderer::get_localBounds>("get_localBounds")
        .Method<&SkinnedMeshRenderer::set_localBounds>("set_localBounds")
        .Done();
}

// set_mesh and set_sharedMesh take the same argument but go to different slots, so they are
// separate requests to the engine and not aliases.
void MeshFilter::set_mesh(Mesh* value) { s_MeshFilterSetMesh(this, value); }
Mesh* MeshFilter::get_sharedMesh() const { return static_cast<Mesh*>(s_MeshFilterGetSharedMesh(RenderingSelfOf(this))); }
void MeshFilter::set_sharedMesh(Mesh* value) { s_MeshFilterSetSharedMesh(this, value); }

void MeshFilter::RegisterManagedClass()
{
    Managed::ClassBuilder<MeshFilter>(kEngineAssemblyFileName, kEngine, "MeshFilter", Managed::ClassOf<Component>(),
                                      kSealed)
        .Method<&MeshFilter::set_mesh>("set_mesh")
        .Method<&MeshFilter::get_sharedMesh>("get_sharedMesh")
        .Method<&MeshFilter::set_sharedMesh>("set_sharedMesh")
        .Done();
}

// Mesh

void Mesh::Construct() { s_MeshCreate(this); }

// Same two steps as the texture and material factories, with no arguments to pass on. The mesh has
// no vertices or triangles from this function; the setters below supply them.
Mesh* Mesh::New()
{
    auto* made = static_cast<Mesh*>(Managed::ObjectNew(Managed::ClassOf<Mesh>()));
    made->Construct();
    return made;
}

// The attribute setters pass the whole array in one call and don't compare its length with the
// other arrays, so keeping the lengths consistent is up to the caller.
void Mesh::set_vertices(Managed::Array<Vector3>* value) { s_MeshSetVertices(this, value); }
void Mesh::set_normals(Managed::Array<Vector3>* value) { s_MeshSetNormals(this, value); }
void Mesh::set_tangents(Managed::Array<Vector4>* value) { s_MeshSetTangents(this, value); }
void Mesh::set_uv(Managed::Array<Vector2>* value) { s_MeshSetUv(this, value); }
void Mesh::set_uv2(Managed::Array<Vector2>* value) { s_MeshSetUv2(this, value); }
void Mesh::set_colors32(Managed::Array<Color32>* value) { s_MeshSetColors32(this, value); }
// The array is a flat list of int32_t, three per triangle as is usual for triangle lists: {0, 1,
// 2, 2, 1, 3} describes two triangles over four vertices.
void Mesh::set_triangles(Managed::Array<int32_t>* value) { s_MeshSetTriangles(this, value); }

// Returns a converted copy, as the skinned mesh version does. Changes to it reach the mesh just
// through set_bounds.
Bounds Mesh::get_bounds() const
{
    AABB local{};
    s_MeshGetBounds(RenderingSelfOf(this), &local);
    return RenderingFromNative(local);
}

void Mesh::set_bounds(Bounds value)
{
    const AABB local = RenderingToNative(value);
    s_MeshSetBounds(this, &local);
}

// Asks the engine to work out the bounds itself, where set_bounds supplies them by hand. Whichever
// of the two runs last decides the stored value.
void Mesh::RecalculateBounds() { s_MeshRecalculateBounds(this); }
void Mesh::MarkDynamic() { s_MeshMarkDynamic(this); }

void Mesh::RegisterManagedClass()
{
    // Construct is registered as the constructor, so managed code creating a Mesh takes the same
    // path as Mesh::New. get_bounds and set_bounds carry the property names, although their slots
    // are named INTERNAL_get_bounds and INTERNAL_set_bounds.
    Managed::ClassBuilder<Mesh>(kEngineAssemblyFileName, kEngine, "Mesh", Managed::ClassOf<Object>(), kSealed)
        .Method<&Mesh::Construct>(".ctor")
        .Method<&Mesh::set_vertices>("set_vertices")
        .Method<&Mesh::set_normals>("set_normals")
        .Method<&Mesh::set_tangents>("set_tangents")
        .Method<&Mesh::set_uv>("set_uv")
        .Method<&Mesh::set_uv2>("set_uv2")
        .Method<&Mesh::set_colors32>("set_colors32")
        .Method<&Mesh::set_triangles>("set_triangles")
        .Method<&Mesh::get_bounds>("get_bounds")
        .Method<&Mesh::set_bounds>("set_bounds")
        .Method<&Mesh::RecalculateBounds>("RecalculateBounds")
        .Method<&Mesh::MarkDynamic>("MarkDynamic")
        .Done();
}

// Settings

void LightmapData::RegisterManagedClass()
{
    // The one class here that registers fields as well as methods: the names are tied to the C++
    // members through member pointers. Renaming or moving a member means checking the name string
    // beside it too.
    Managed::ClassBuilder<LightmapData>(kEngineAssemblyFileName, kEngine, "LightmapData", nullptr, kSealed)
        .Field("m_Light", &LightmapData::m_Light, Managed::kFieldPrivate)
        .Field("m_Dir", &LightmapData::m_Dir, Managed::kFieldPrivate)
        .Method<&LightmapData::set_lightmapFar>("set_lightmapFar")
        .Done();
}

// Takes the full array of lightmaps in one call; there is no per-entry setter in this class.
// Renderer::set_lightmapIndex is the per-renderer side, a number sent through its own slot.
void LightmapSettings::set_lightmaps(Managed::Array<LightmapData*>* value) { s_LightmapSettingsSetLightmaps(value); }

void LightmapSettings::RegisterManagedClass()
{
    Managed::ClassBuilder<LightmapSettings>(kEngineAssemblyFileName, kEngine, "LightmapSettings", nullptr, kSealed)
        .Method<&LightmapSettings::set_lightmaps>("set_lightmaps")
        .Done();
}

// Converts like Shader::SetGlobalColor and needs a modifiable local for the same reason. The
// setting is static, so no object is passed.
void RenderSettings::set_ambientLight(Color value)
{
    ColorRGBAf local = RenderingToNative(value);
    s_RenderSettingsSetAmbientLight(&local);
}

void RenderSettings::RegisterManagedClass()
{
    Managed::ClassBuilder<RenderSettings>(kEngineAssemblyFileName, kEngine, "RenderSettings", nullptr, kSealed)
        .Method<&RenderSettings::set_ambientLight>("set_ambientLight")
        .Done();
}

Managed::Array<Managed::StringObject*>* QualitySettings::get_names()
{
    // The cast names the elements as managed strings. Positions in this array are the natural
    // source for the index given to SetQualityLevel.
    return static_cast<Managed::Array<Managed::StringObject*>*>(s_QualityGetNames());
}

// Takes an index, not a name, and passes it on without a range check. The flag is sent along
// unchanged, so the caller decides whether costly changes are applied.
void QualitySettings::SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    s_QualitySetLevel(index, applyExpensiveChanges);
}

void QualitySettings::set_masterTextureLimit(int32_t value) { s_QualitySetMasterTextureLimit(value); }
void QualitySettings::set_antiAliasing(int32_t value) { s_QualitySetAntiAliasing(value); }

void QualitySettings::RegisterManagedClass()
{
    // Registered without a parent and without a constructor, like the other settings classes that
    // hold static methods alone.
    Managed::ClassBuilder<QualitySettings>(kEngineAssemblyFileName, kEngine, "QualitySettings", nullptr, kSealed)
        .Method<&QualitySettings::get_names>("get_names")
        .Method<&QualitySettings::SetQualityLevel>("SetQualityLevel")
        .Method<&QualitySettings::set_masterTextureLimit>("set_masterTextureLimit")
        .Method<&QualitySettings::set_antiAliasing>("set_antiAliasing")
        .Done();
}
} // namespace OrvexEngine
