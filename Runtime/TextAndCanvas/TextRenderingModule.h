#pragma once
// The text rendering module: its interface object (how the engine core reaches text rendering),
// its class registrations and its line of the static-module table ("TextRendering").

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>

class Font;
struct TextMeshCacheEntry;

namespace TextRendering
{
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    // The cached text mesh of a text, font and settings (made when missing).
    virtual TextMeshCacheEntry* GetTextMesh(const uint16_t* text, int length, Font* font, int anchor, int alignment,
                                       float width, float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                       ColorRGBA32 color, int fontSize, int fontStyle) = 0;
    virtual Vector2f GetCursorPosition(TextMeshCacheEntry* entry, const Rectf& rect, int index) = 0;
    virtual int GetCursorIndex(TextMeshCacheEntry* entry, const Rectf& rect, const Vector2f& point) = 0;
    virtual void FlushTextMeshCache() = 0;
    virtual int CountCharactersThatFit(Font* font, const uint16_t* text, int length, float width, int size,
                                       unsigned style) = 0;
};
} // namespace TextRendering

// The text mesh cache's operations (TextMeshCache.h), installed by the module's set-up; without
// them the module answers null, zero and nothing.
struct TextMeshCacheOperations
{
    TextMeshCacheEntry* (*getTextMesh)(const uint16_t* text, int length, Font* font, int anchor, int alignment, float width,
                                  float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                  ColorRGBA32 color, int fontSize, int fontStyle) = nullptr;
    Vector2f (*getCursorPosition)(TextMeshCacheEntry* entry, const Rectf& rect, int index) = nullptr;
    int (*getCursorIndex)(TextMeshCacheEntry* entry, const Rectf& rect, const Vector2f& point) = nullptr;
    void (*flushTextMeshCache)() = nullptr;
};
void SetTextMeshCacheOperations(const TextMeshCacheOperations& operations);

class TextRenderingModule : public TextRendering::ITextRendering
{
public:
    TextMeshCacheEntry* GetTextMesh(const uint16_t* text, int length, Font* font, int anchor, int alignment, float width,
                               float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                               int fontSize, int fontStyle) override;
    Vector2f GetCursorPosition(TextMeshCacheEntry* entry, const Rectf& rect, int index) override;
    int GetCursorIndex(TextMeshCacheEntry* entry, const Rectf& rect, const Vector2f& point) override;
    void FlushTextMeshCache() override;
    int CountCharactersThatFit(Font* font, const uint16_t* text, int length, float width, int size,
                               unsigned style) override;
};

// The module's classes (Font, then GUIText and TextMesh once built), in the class table's order.
void RegisterTextRenderingClasses();
// Static module registration: set-up into list 0, an empty entry into list 1, tear-down into list 2.
void RegisterTextRenderingModuleCallbacks();
// Set-up: the module object, registered with SetTextRenderingModule, and RebuildAllDynamicFonts
// on graphics start. Tear-down undoes both and flushes the text mesh cache.
void CreateTextRenderingModule();
void DestroyTextRenderingModule();
