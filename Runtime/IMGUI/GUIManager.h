#pragma once
// The immediate-mode GUI's drawing back end: the GUI materials, the clip texture that masks every
// GUI draw to the current clip rectangle, the texture and text draws, the GUI default font, the
// built-in default font and the default skin. Everything is made on first use on the main thread
// and kept for the run (hide flags 61). Between two GUI draws only the clip texture matrix changes.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <cstdint>

// Qualified where used: the scripting API has classes of the same names.
class Font;
class Material;
class Object;
class Texture;
class Texture2D;
class Shader;
class GUIStyle;
struct TextMeshCacheEntry;

// The clip texture's size and name: a 16 x 16 alpha texture, 0 on its one-texel border, 255 inside.
constexpr int kGUIClipTextureSize = 16;
constexpr const char* kGUIClipTextureName = "OrvexGUIClip";

// Materials over "Internal-GUITextureBlit.shader", "Internal-GUITextureClip.shader" (every GUI
// texture) and "Internal-GUITextureClipText.shader" (every GUI text); null without the shader.
// Making one also makes the clip texture.
::Material* GetGUIBlitMaterial();
::Material* GetGUIBlendMaterial();
::Material* GetGUITextMaterial();

// Makes the clip texture and publishes it as the global "_GUIClipTexture" (once).
void EnsureGUIClipTexture();
// Null before EnsureGUIClipTexture.
::Texture2D* GetGUIClipTexture();

// The matrix that maps the rectangle (in the current clip's local pixels) onto the clip texture's
// inner texels [0.0625, 0.9375]; everything outside falls on the transparent border. A rectangle
// without area (w <= 0 or h <= 0) maps every point onto the border (scale 0, translation 0): nothing
// shows, and no infinity or NaN reaches the device.
Matrix4x4f CalcGUIClipTextureMatrix(const Rectf& rect);
// Stores CalcGUIClipTextureMatrix in the device's built-in "_GUIClipTextureMatrix".
void SetGUIClipTextureMatrix(const Rectf& rect);
// False for a rectangle that clips everything away (no width or no height).
bool IsGUIClipRectDrawable(const Rectf& rect);

// The texture nine-sliced into the rectangle (borders in pixels) with the blend material, the
// colour as 8-bit RGBA in the vertices.
void DrawGUITextureClipped(const Rectf& rect, ::Texture* texture, int left, int right, int top, int bottom,
                           const ColorRGBAf& color);
// Draws a laid-out text at its anchor position in the text rectangle with the text material
// (white "_Color", the style's font texture); the colour is in the vertices.
void DrawGUIText(const ::GUIStyle& style, const Rectf& rect, ::TextMeshCacheEntry* text);

// The GUI default font: the given font, or with none the built-in "Arial.ttf" (0 when missing).
// Called with none at graphics start and by the scripts' GUIStyle.SetDefaultFont.
void SetDefaultFont(::Font* font);
// The GUI default font, or null.
::Font* GetGUIDefaultFont();
// The built-in "Arial.ttf", loaded once and kept; null with the plain log "Couldn't load default
// font or font material!" on every failed attempt.
::Font* LoadDefaultFont();
// The built-in skin object "GameSkin/GameSkin.guiskin", loaded once when asked; null when missing.
::Object* GetDefaultSkin();
// The font's texture, else the "_MainTex" of its material, else null.
::Texture* GetFontTexture(::Font* font);

// A = A intersected with B (no negative sizes).
void IntersectRect(Rectf& a, const Rectf& b);

// Tests: the shaders the three materials use in place of the built-in ones (null: the built-in one).
void SetGUIShadersForTests(::Shader* blit, ::Shader* blend, ::Shader* text);
// Tests: forgets the kept materials, clip texture, fonts and skin (the objects stay with their owners).
void ResetGUIManagerForTests();
