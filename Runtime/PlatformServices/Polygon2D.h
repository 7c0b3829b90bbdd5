#pragma once
// The path list of a 2D polygon shape: every path is a closed outline of points. Serialized as
// "Polygon2D" with the field "m_Paths".

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstddef>
#include <vector>

class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;
    using Paths = std::vector<Path>;

    // Appends the outline paths of a sprite to the list (the sprite's outline generation, with
    // the sprite, detail and the rest bound by the caller).
    using AppendSpritePaths = void (*)(void* sprite, Paths& paths);

    // One path: the square (-1, -1), (-1, 1), (1, 1), (1, -1).
    Polygon2D();
    void Reset();

    // New paths are empty.
    void SetPathCount(size_t count);
    size_t GetPathCount() const { return m_Paths.size(); }
    // Index 0 on an empty list creates the path first; another index outside the list logs
    // "Failed setting path. Index is out of bounds." and changes nothing.
    void SetPath(int index, const Path& points);
    const Path& GetPath(size_t index) const { return m_Paths[index]; }
    const Paths& GetPaths() const { return m_Paths; }
    Paths& GetPathsForWriting() { return m_Paths; }

    // Replaces the paths with the sprite's outline and moves every point by offset (unless it is
    // exactly zero).
    void GenerateFromSprite(AppendSpritePaths generate, void* sprite, const Vector2f& offset);

    // Stored as "Polygon2D" { "m_Paths" }.
    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
    }

private:
    Paths m_Paths;
};
