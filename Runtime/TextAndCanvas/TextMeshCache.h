#pragma once
// The text mesh cache: the meshes of recently drawn texts, laid out once per text and settings and
// drawn every frame from the same mesh. Entries not asked for during the last 5 frames are
// destroyed by the per-frame trim; font texture rebuilds, scene unloads and the module's tear-down
// flush the whole cache. Callers ask again every frame and never keep an entry. Main thread only.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>
#include <vector>

class Font;
class Mesh;

struct TextMeshCacheEntry
{
    Mesh* mesh = nullptr; // null for the empty entry of a request without any font
    int meshID = 0;       // the mesh may go before the entry (an unload at shut-down): it is looked up
    int font = 0;         // instance ID
    Rectf bounds;
    int anchor = 0;
    bool pixelCorrect = false;
    float width = 0.0f;
    int alignment = 0;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = true;
    int fontSize = 0;
    int fontStyle = 0;
    ColorRGBA32 color;
    std::vector<uint16_t> text;
    std::vector<Vector2f> cursorPositions;
    int lastUsed = 0; // frame of the last request that returned it
};

// The entry for a text and settings, generated when missing; never null. An anchor of 9 matches
// entries of any anchor and alignment; alignment 3 becomes the anchor's column.
TextMeshCacheEntry* GetTextMesh(const uint16_t* text, int length, Font* font, int anchor, int alignment,
                                float width, float tabSize, float lineSpacing, bool richText,
                                bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle);
// The cursor position of code unit `index` (clamped into the text) placed in the rectangle.
Vector2f GetCursorPosition(TextMeshCacheEntry* entry, const Rectf& rect, int index);
// The code unit nearest to a point in the rectangle.
int GetCursorIndex(TextMeshCacheEntry* entry, const Rectf& rect, const Vector2f& point);
void FlushTextMeshCache();
void TrimTextMeshCache();
// Where the anchor of the entry's text sits in the rectangle.
Vector2f GetTextAnchorOffset(const TextMeshCacheEntry& entry, const Rectf& rect);

// The built-in "Arial.ttf", loaded on first need and kept (null when it cannot be loaded).
Font* GetBuiltinTextFont();
// Tests: the font used in place of the built-in one (null: the built-in resource again).
void SetBuiltinTextFontForTests(Font* font);

// The entries in creation order (tests and the text components' checks).
const std::vector<TextMeshCacheEntry*>& GetTextMeshCacheEntries();
// How many entries were generated since the process started (tests).
int GetTextMeshCacheGenerationCount();

// The module's set-up installs the cache: the module interface's operations, the font rebuild
// hooks, the per-frame trim and the flush on scene unload; the tear-down removes them and flushes.
void InstallTextMeshCache();
void RemoveTextMeshCache();
