/*
 * Lays text out into meshes and keeps them in a list keyed by font, text and layout settings, so
 * that a repeated request gets the mesh made earlier. A request searches the list, generates an
 * entry on a miss and stamps it with the current font frame; the trim destroys entries by that
 * stamp, and a flush destroys the whole list. The cursor functions work on the positions stored in
 * an entry, moved into the caller's rectangle by the same anchor offset. The list owns its
 * entries, while meshes and fonts are held by instance ID and looked up again before use.
 */
#include "Runtime/TextAndCanvas/TextMeshCache.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMesh.h"
#include "Runtime/TextAndCanvas/TextMeshGenerator.h"
#include "Runtime/TextAndCanvas/TextRenderingModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Owning pointers: an entry leaves this list only through DestroyEntry, which also destroys its
// mesh.
std::vector<TextMeshCacheEntry*> s_Entries;
int s_Generations = 0;
int s_DefaultFont = 0; // instance ID, kept for the process once loaded
bool s_DefaultFontOverridden = false;
Font* s_DefaultFontOverride = nullptr;
// The empty entry of a request that has no font at all: not cached.
TextMeshCacheEntry s_EmptyEntry;

constexpr int kTrimAfterFrames = 5;
constexpr int kTextMeshHideFlags = 0x3D;

// Rounds half up when pixel correct: 2.5 gives 3 and -2.5 gives -2.
float Snapped(float v, bool pixelCorrect)
{
    return pixelCorrect ? std::floor(v + 0.5f) : v;
}

// Finds the mesh by its ID and not through entry->mesh, because that pointer dangles once
// something else has destroyed the mesh.
void DestroyEntry(TextMeshCacheEntry* entry)
{
    if (Mesh* mesh = DereferenceAs<Mesh>(entry->meshID))
        DestroySingleObject(mesh);
    delete entry;
}

// Fills bounds, mesh and cursor positions from the entry's own key fields. It serves both a new
// entry and one whose mesh has gone, so it must not depend on the arguments of the request.
void GenerateEntry(TextMeshCacheEntry& entry, Font& font)
{
    ++s_Generations;
    std::vector<UIVertex> vertices;
    TextMeshGeneratorSettings settings;
    settings.color = entry.color;
    settings.fontSize = entry.fontSize;
    // Only the width limits the layout here. Lines wrap at it, and the height is left unlimited.
    settings.extents = Vector2f(entry.width, kTextUnlimitedExtent);
    settings.richText = entry.richText;
    settings.fontStyle = entry.fontStyle;
    settings.lineSpacing = entry.lineSpacing;
    settings.alignment = entry.alignment;
    settings.tabSize = int(entry.tabSize);
    settings.pixelCorrect = entry.pixelCorrect;
    TextMeshGenerator generator(entry.text.data(), int(entry.text.size()), font, settings, vertices);
    // Prepare comes first: it sets the count used for the reserve below and sizes the buffers that
    // GenerateAll writes into.
    generator.Prepare();
    generator.GetIndices(0).reserve(size_t(generator.GetCount()) * 6);
    generator.GenerateAll();
    entry.bounds = generator.GetBounds();

    Mesh* mesh = DereferenceAs<Mesh>(entry.meshID);
    // A produced mesh goes through Reset and AfterLoad before it gets any data. If none can be
    // produced the entry stays without a mesh, and the next matching request tries again.
    if (mesh == nullptr)
    {
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (mesh == nullptr)
            return;
        mesh->Reset();
        mesh->AfterLoad(4);
        mesh->SetHideFlags(kTextMeshHideFlags);
        entry.meshID = mesh->GetInstanceID();
    }
    else
        mesh->Clear(true);
    entry.mesh = mesh;
    // Four vertices for each code unit and four more for the end of the text, so "AB" gives 12.
    // Spaces and markup have vertices too, but no triangles refer to them.
    const uint32_t count = uint32_t(vertices.size());
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uvs(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i] = Vector2f(vertices[i].uv0[0], vertices[i].uv0[1]);
    }
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors32(colors.data(), count);
    mesh->SetUVs(0, uvs.data(), count);
    // One submesh for each material number up to the highest in use. A number without glyphs keeps
    // its empty submesh, so the later ones don't move down.
    mesh->SetSubMeshCount(uint32_t(generator.GetMaterialCount()), false);
    for (int material = 0; material < generator.GetMaterialCount(); ++material)
    {
        const std::vector<uint16_t>& indices = generator.GetIndices(material);
        if (!indices.empty())
            mesh->SetTrianglesUInt16(material, indices.data(), uint32_t(indices.size()));
    }
    // The box starts as the point at the origin and grows by two opposite corners of the text
    // bounds, so it contains the origin as well as the text. Right-aligned text 60 wide spans -60
    // to 0 in x.
    MinMaxAABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    box.Encapsulate(Vector3f(entry.bounds.x, entry.bounds.y, 0.0f));
    box.Encapsulate(
        Vector3f(entry.bounds.x + entry.bounds.width, entry.bounds.y + entry.bounds.height, 0.0f));
    mesh->SetBounds(AABB(box));
    mesh->SetChannelsDirty(mesh->GetAvailableChannels(), true);

    // Not reached when no mesh could be made: a new entry then has no positions, and
    // GetCursorPosition answers (0, 0) for it.
    entry.cursorPositions = generator.GetCursorPositions();
}

TextMeshCacheEntry* CacheGetTextMesh(const uint16_t* text, int length, Font* font, int anchor, int alignment,
                                     float width, float tabSize, float lineSpacing, bool richText,
                                     bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle)
{
    return GetTextMesh(text, length, font, anchor, alignment, width, tabSize, lineSpacing, richText,
                       pixelCorrect, color, fontSize, fontStyle);
}

void FlushOnSceneUnload()
{
    FlushTextMeshCache();
}
} // namespace

Font* GetBuiltinTextFont()
{
    // The override comes before the lookup, so a test font is used even when the built-in one is
    // already loaded.
    if (s_DefaultFontOverridden)
        return s_DefaultFontOverride;
    if (Font* font = DereferenceAs<Font>(s_DefaultFont))
        return font;
    Object* resource = GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf");
    Font* font = dynamic_cast<Font*>(resource);
    // A failed load stores 0 and nothing else, so the next call asks for the resource again.
    s_DefaultFont = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

void SetBuiltinTextFontForTests(Font* font)
{
    s_DefaultFontOverridden = font != nullptr;
    s_DefaultFontOverride = font;
}

// Normalises the arguments first, then searches, then generates. The normalised values are what is
// compared and stored, so requests that differ only in ways without effect share one entry.
TextMeshCacheEntry* GetTextMesh(const uint16_t* text, int length, Font* font, int anchor, int alignment,
                                float width, float tabSize, float lineSpacing, bool richText,
                                bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetBuiltinTextFont();
    // The same static entry serves each request without a font and is reset every time, so a
    // pointer from an earlier request sees the reset too.
    if (font == nullptr)
    {
        // Nothing to lay out with: an entry without a mesh, so every caller's "no mesh" path runs.
        s_EmptyEntry = TextMeshCacheEntry();
        return &s_EmptyEntry;
    }
    // A null text counts as empty and a negative length as 0. The comparison below skips memcmp
    // for length 0, where text may be null.
    length = text != nullptr ? std::max(length, 0) : 0;
    bool warn = false;
    // Overrides are zeroed before the search, so sizes 12 and 20 of a non-dynamic font find the
    // same entry. The warning waits until the search has failed, which keeps a text drawn each
    // frame from logging each frame.
    if (!font->IsDynamic() && (fontSize != 0 || fontStyle != 0))
    {
        warn = true;
        fontSize = 0;
        fontStyle = 0;
    }
    // Anchors 0 to 8 number a grid of three columns row by row: anchor 5 is the middle row's right
    // column, and 5 % 3 = 2 selects right alignment.
    if (alignment == 3 && anchor >= 0 && anchor <= 8)
        alignment = anchor % 3;

    const int fontID = font->GetInstanceID();
    const int frame = GetFontFrameCount();
    for (TextMeshCacheEntry* entry : s_Entries)
    {
        // With anchor 9 the first match in creation order wins, so the returned entry may carry
        // any anchor and alignment.
        if (entry->font != fontID ||
            (anchor != 9 && (entry->anchor != anchor || entry->alignment != alignment)))
            continue;
        if (entry->width != width || entry->tabSize != tabSize || entry->lineSpacing != lineSpacing ||
            entry->fontSize != fontSize || entry->fontStyle != fontStyle || entry->richText != richText ||
            entry->pixelCorrect != pixelCorrect || entry->color.r != color.r || entry->color.g != color.g ||
            entry->color.b != color.b || entry->color.a != color.a)
            continue;
        // The text is compared last, after the cheaper fields, and its length before its contents.
        if (entry->text.size() != size_t(length) ||
            (length != 0 && std::memcmp(entry->text.data(), text, size_t(length) * sizeof(uint16_t)) != 0))
            continue;
        entry->mesh = DereferenceAs<Mesh>(entry->meshID);
        if (entry->mesh == nullptr) // destroyed under the cache: made again
            GenerateEntry(*entry, *font);
        entry->lastUsed = frame;
        return entry;
    }

    if (warn)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    auto* entry = new TextMeshCacheEntry;
    entry->font = fontID;
    entry->anchor = anchor == 9 ? 0 : anchor;
    entry->alignment = alignment;
    entry->pixelCorrect = pixelCorrect;
    entry->width = width;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->fontSize = fontSize;
    entry->fontStyle = fontStyle;
    entry->color = color;
    entry->text.assign(text, text + length);
    GenerateEntry(*entry, *font);
    entry->lastUsed = frame;
    // The entry joins the list only after its generation, so a flush that came in between would
    // not delete it.
    s_Entries.push_back(entry);
    return entry;
}

// The generator has already aligned each line around x = 0, so horizontally the column's edge or
// centre is enough. Vertically the text starts at 0 and its height has to be taken off: in a
// rectangle at y 10 of height 100, text 20 high in the middle row gets (10 + 110 - 20) * 0.5 = 50.
Vector2f GetTextAnchorOffset(const TextMeshCacheEntry& entry, const Rectf& rect)
{
    if (entry.anchor < 0 || entry.anchor > 8)
        return Vector2f(0.0f, 0.0f);
    float x = rect.x;
    if (entry.anchor % 3 == 1)
        x = rect.x + rect.width * 0.5f;
    else if (entry.anchor % 3 == 2)
        x = rect.x + rect.width;
    float y = rect.y;
    if (entry.anchor / 3 == 1)
        y = (rect.y + (rect.y + rect.height) - entry.bounds.height) * 0.5f;
    else if (entry.anchor / 3 == 2)
        y = rect.y + rect.height - entry.bounds.height;
    return Vector2f(Snapped(x, entry.pixelCorrect), Snapped(y, entry.pixelCorrect));
}

Vector2f GetCursorPosition(TextMeshCacheEntry* entry, const Rectf& rect, int index)
{
    if (entry == nullptr || entry->cursorPositions.empty())
        return Vector2f(0.0f, 0.0f);
    index = index < 0 ? 0 : std::min(index, int(entry->text.size()));
    // The same length limit as in TextMeshGenerator::Prepare. The clamp to the stored positions
    // that follows keeps the read in range for a text that was cut off.
    if (4 * int64_t(index) + 4 >= 65536)
        index = kTextMaxCodeUnits;
    index = std::min(index, int(entry->cursorPositions.size()) - 1);
    const Vector2f offset = GetTextAnchorOffset(*entry, rect);
    const Vector2f& p = entry->cursorPositions[size_t(index)];
    return Vector2f(p.x + offset.x, p.y + offset.y);
}

// A binary search over the cursor positions, which relies on them running down the lines and
// rightwards within a line. A position wins when the point lies on its line and between the
// midpoints to its neighbours: with positions at x 0, 10 and 20, x = 14 gives index 1 and x = 16
// gives index 2.
int GetCursorIndex(TextMeshCacheEntry* entry, const Rectf& rect, const Vector2f& point)
{
    if (entry == nullptr)
        return 0;
    const Vector2f o = GetTextAnchorOffset(*entry, rect);
    const float x = point.x - o.x;
    const float y = point.y - o.y;
    Font* font = DereferenceAs<Font>(entry->font);
    // Without the font the height stays 0 and no position can match a line; the search then ends
    // at the last position not below the point.
    float h = 0.0f;
    if (font != nullptr)
    {
        h = entry->fontSize != 0 && font->m_FontSize != 0
                ? font->m_LineSpacing * float(entry->fontSize) / float(font->m_FontSize)
                : font->m_LineSpacing;
        h = Snapped(h, entry->pixelCorrect);
    }
    const std::vector<Vector2f>& positions = entry->cursorPositions;
    const int n = int(positions.size());
    int low = 0, high = n - 1;
    while (low <= high)
    {
        const int m = (low + high) / 2;
        const Vector2f& c = positions[size_t(m)];
        if (c.y <= y - h)
        {
            low = m + 1;
            continue;
        }
        if (c.y > y)
        {
            high = m - 1;
            continue;
        }
        // At the end of a line the neighbour is taken to be 10000 units away, so points far past
        // the text still select the line's last position. The left side does the same at a line's
        // start.
        const float right = m + 1 < n && positions[size_t(m + 1)].y == c.y
                                ? (c.x + positions[size_t(m + 1)].x) * 0.5f
                                : (c.x + 10000.0f) * 0.5f;
        if (right < x)
        {
            low = m + 1;
            continue;
        }
        const float left = m > 0 && positions[size_t(m - 1)].y == c.y
                               ? (c.x + positions[size_t(m - 1)].x) * 0.5f
                               : (c.x - 10000.0f) * 0.5f;
        if (left > x)
        {
            high = m - 1;
            continue;
        }
        return m;
    }
    // No exact match: high is the last position before the point. It is -1 for a point ahead of
    // the first position, or when there are no positions, and both give 0.
    return high < 0 ? 0 : high;
}

void FlushTextMeshCache()
{
    for (size_t i = s_Entries.size(); i-- > 0;)
        DestroyEntry(s_Entries[i]);
    s_Entries.clear();
}

void TrimTextMeshCache()
{
    const int frame = GetFontFrameCount();
    // Walks backwards so that an erase doesn't disturb the indices still to be visited. An entry
    // last used in frame 10 survives frame 15 and goes in frame 16.
    for (size_t i = s_Entries.size(); i-- > 0;)
    {
        if (frame - s_Entries[i]->lastUsed > kTrimAfterFrames)
        {
            DestroyEntry(s_Entries[i]);
            s_Entries.erase(s_Entries.begin() + std::ptrdiff_t(i));
        }
    }
}

const std::vector<TextMeshCacheEntry*>& GetTextMeshCacheEntries()
{
    // This is the live list, not a copy: a later request, trim or flush changes it and may delete
    // the entries.
    return s_Entries;
}

int GetTextMeshCacheGenerationCount()
{
    return s_Generations;
}

void InstallTextMeshCache()
{
    TextMeshCacheOperations operations;
    operations.getTextMesh = &CacheGetTextMesh;
    operations.getCursorPosition = &GetCursorPosition;
    operations.getCursorIndex = &GetCursorIndex;
    operations.flushTextMeshCache = &FlushTextMeshCache;
    SetTextMeshCacheOperations(operations);
    TextMeshRebuildHooks hooks;
    hooks.flushTextMeshCache = &FlushTextMeshCache;
    hooks.rebuildAllTextMeshes = &RebuildAllTextMeshComponents;
    SetTextMeshRebuildHooks(hooks);
    PlayerLoopHooks.TextRenderingFrameStart = &TrimTextMeshCache;
    GlobalCallbacks::Get().didUnloadScene.Register(&FlushOnSceneUnload);
}

// The scene callback and the rebuild hooks go first, then the entries, and the module's operations
// last. Unregister needs the same function that InstallTextMeshCache registered.
void RemoveTextMeshCache()
{
    GlobalCallbacks::Get().didUnloadScene.Unregister(&FlushOnSceneUnload);
    SetTextMeshRebuildHooks(TextMeshRebuildHooks());
    FlushTextMeshCache();
    SetTextMeshCacheOperations(TextMeshCacheOperations());
}
