/*
 * Binds script-side sprite calls to the engine's native Sprite. Each getter turns the script
 * object it is handed into its native sprite, reads from it and hands the value back, structs
 * through a pointer argument and the rest as the return value. Creation goes the other way: it
 * builds and wakes a native sprite, then returns its script wrapper. The functions are local to
 * this file, so scripts reach them through the names that RegisterSpriteInternalCalls binds.
 */
#include "ScriptApi/SpriteInternalCalls.h"

#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <cstdint>

namespace
{
// A runtime sprite: a new (negative) instance ID, reset and woken as objects made at run time are.
Sprite* ProduceSpriteObject()
{
    Sprite* sprite = static_cast<Sprite*>(ProduceObject(Sprite::kClassID, 0, kMemSprites, kCreateObjectDefault));
    if (sprite == nullptr)
        return nullptr;
    sprite->Reset();
    sprite->AfterLoad(4);
    return sprite;
}

ScriptingObjectPtr Sprite_INTERNAL_CALL_Create(ScriptingObjectPtr texture, Rectf* rect, Vector2f* pivot,
                                               float pixelsToUnits, uint32_t extrude, int32_t meshType,
                                               Vector4f* border)
{
    // A missing texture (or one whose engine object is gone) gives no sprite rather than one
    // that every later call would trip over.
    Object* native = texture != nullptr ? static_cast<Object*>(GetCachedNativePointer(texture)) : nullptr;
    // This class test is what makes the static cast below valid: an object that is neither a
    // Texture2D nor derived from it gives null, just as a missing one does.
    if (native == nullptr || !native->IsDerivedFromClassID(Texture2D::kClassID))
        return nullptr;
    Texture2D* source = static_cast<Texture2D*>(native);
    Sprite* sprite = ProduceSpriteObject();
    if (sprite == nullptr)
        return nullptr;
    // The rectangle, pivot and border are read through their pointers with no null test, so the
    // caller must pass all three.
    sprite->Initialize(source, *rect, *pivot, pixelsToUnits, extrude, meshType, *border);
    // ProduceSpriteObject already woke the sprite, but in its freshly reset state; this call runs
    // after Initialize has given it a texture and rectangle.
    sprite->AfterLoad(4);
    return ScriptingWrapperFor(sprite);
}

void Sprite_get_rect(Rectf* result, ScriptingObjectPtr self)
{
    *result = GetNativeOrThrow<Sprite>(&self)->GetRect();
}

void Sprite_get_border(Vector4f* result, ScriptingObjectPtr self)
{
    *result = GetNativeOrThrow<Sprite>(&self)->GetBorder();
}

float Sprite_get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return GetNativeOrThrow<Sprite>(&self)->GetPixelsToUnits();
}

ScriptingObjectPtr Sprite_get_texture(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(GetNativeOrThrow<Sprite>(&self)->GetTexture());
}

void Sprite_get_textureRect(Rectf* result, ScriptingObjectPtr self)
{
    const SpriteRenderData& rd = GetNativeOrThrow<Sprite>(&self)->GetRenderData();
    // Just the low two bits are compared, so whatever else settingsRaw holds does not affect the
    // result. The test comes before the write: a packed sprite raises instead of reporting a
    // rectangle.
    if ((rd.settingsRaw & 3u) == kSpritePacked)
        RaiseOrvexException("Sprite is not rectangle-packed. TextureRect is invalid.");
    *result = rd.textureRect;
}

void DataUtility_GetInnerUV(Vector4f* result, ScriptingObjectPtr sprite)
{
    *result = GetSpriteInnerUV(*GetNativeOrThrow<Sprite>(&sprite));
}

void DataUtility_GetOuterUV(Vector4f* result, ScriptingObjectPtr sprite)
{
    *result = GetSpriteOuterUV(*GetNativeOrThrow<Sprite>(&sprite));
}

void DataUtility_GetPadding(Vector4f* result, ScriptingObjectPtr sprite)
{
    *result = GetSpritePadding(*GetNativeOrThrow<Sprite>(&sprite));
}

void DataUtility_Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* output)
{
    // Opposite borders are added: a border of (4, 6, 8, 2) gives a minimum size of (12, 8), and a
    // zero border gives (0, 0).
    const Vector4f& border = GetNativeOrThrow<Sprite>(&sprite)->GetBorder();
    *output = Vector2f(border.x + border.z, border.y + border.w);
}
} // namespace

void RegisterSpriteInternalCalls()
{
    // The texts hold the full type name and the method, with no parameter list.
    AddInternalCall("OrvexEngine.Sprite::INTERNAL_CALL_Create", &Sprite_INTERNAL_CALL_Create);
    AddInternalCall("OrvexEngine.Sprite::get_rect", &Sprite_get_rect);
    AddInternalCall("OrvexEngine.Sprite::get_border", &Sprite_get_border);
    AddInternalCall("OrvexEngine.Sprite::get_pixelsPerUnit", &Sprite_get_pixelsPerUnit);
    AddInternalCall("OrvexEngine.Sprite::get_texture", &Sprite_get_texture);
    AddInternalCall("OrvexEngine.Sprite::get_textureRect", &Sprite_get_textureRect);
    AddInternalCall("OrvexEngine.Sprites.DataUtility::GetInnerUV", &DataUtility_GetInnerUV);
    AddInternalCall("OrvexEngine.Sprites.DataUtility::GetOuterUV", &DataUtility_GetOuterUV);
    AddInternalCall("OrvexEngine.Sprites.DataUtility::GetPadding", &DataUtility_GetPadding);
    AddInternalCall("OrvexEngine.Sprites.DataUtility::Internal_GetMinSize", &DataUtility_Internal_GetMinSize);
}
