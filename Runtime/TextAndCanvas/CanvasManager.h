#pragma once
// The canvas manager: the ordered list of root canvases (every active canvas without a parent and
// every nested one that overrides sorting) and, per canvas, the renderers whose state changed
// since their canvas last copied it. Sets are keyed by the canvas's instance ID and copied in
// renderer instance-ID order, so copies run in the same order every run. Main thread only.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>
#include <map>

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    CanvasManager();
    ~CanvasManager();
    CanvasManager(const CanvasManager&) = delete;
    CanvasManager& operator=(const CanvasManager&) = delete;

    // Overlays go after every listed canvas of an equal or smaller sorting order; others append.
    void AddCanvas(Canvas& canvas);
    // Leaves the root list; its dirty set goes too unless keepDirty (a move back into the nested
    // list keeps its renderers' marks).
    void RemoveCanvas(Canvas& canvas, bool keepDirty = false);
    bool IsRootCanvas(const Canvas& canvas) const;
    int IndexOfRootCanvas(const Canvas& canvas) const;
    // Overlays by sorting order, camera canvases farther plane first; world canvases stay.
    void SortRootCanvases();
    const dynamic_array<Canvas*>& GetRootCanvases() const { return m_RootCanvases; }

    void AddDirtyRenderer(const Canvas& canvas, CanvasRenderer& renderer);
    void RemoveDirtyRenderer(CanvasRenderer& renderer);
    // Drops the canvas's set; its renderers' bits stay set.
    void DropDirtySet(int32_t canvasInstanceID);
    size_t GetDirtyRendererCount(const Canvas& canvas) const;
    // Each renderer of the canvas's set copies its changes into its instructions, in renderer
    // instance-ID order; the set is emptied.
    void CopyDirtyRenderers(const Canvas& canvas);

    // The frame hooks' work.
    void UpdateRootCanvasRects();
    void PlaceCameraCanvases();

private:
    // The ID travels with the pointer: the copy sorts without touching the renderers.
    struct DirtyEntry
    {
        int32_t instanceID;
        CanvasRenderer* renderer;
    };
    using DirtySet = dynamic_array<DirtyEntry>;

    // The set of the canvas marked last (a frame marks many renderers of one canvas in a row);
    // map nodes stay put until erased, and every erase forgets it.
    DirtySet& DirtySetOf(int32_t canvasID);

    dynamic_array<Canvas*> m_RootCanvases;
    std::map<int32_t, DirtySet> m_DirtyRenderers;
    int32_t m_LastDirtyCanvasID = 0;
    DirtySet* m_LastDirtySet = nullptr;
};

CanvasManager* GetCanvasManagerPtr();
CanvasManager& GetCanvasManager();
void CreateCanvasManager();
void DestroyCanvasManager();

// Invokes the scripts' OrvexEngine.Canvas.SendWillRenderCanvases (looked up once; nothing
// without it).
void SendWillRenderCanvases();
// Forgets the looked-up method (when the scripts' classes change: tests, a new script domain).
void ResetWillRenderCanvasesLookup();
// Fills the canvas entries of the player loop's hook table.
void InstallCanvasPlayerLoopHooks();
} // namespace UI
