#pragma once
// The Metal form of a display's surface record: the view's Metal layer and each frame's drawable,
// an optional offscreen colour texture and multisample colour texture, depth and stencil
// textures, and the engine render surfaces that describe them; and the frame bracket (frame
// numbering, the engine's Metal frame, completion report and commit). Everything runs on the main
// thread except the command buffer's completion handler, which only passes the frame number on.

#include <cstdint>

struct OrvexDisplaySurfaceMTL;

// Sets the shell-wide multisample-support flag.
void InitRenderingMTL();
void CreateSystemRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(OrvexDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(OrvexDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(OrvexDisplaySurfaceMTL* surface);
void CreateRenderBuffersMTL(OrvexDisplaySurfaceMTL* surface);
void DestroyRenderBuffersMTL(OrvexDisplaySurfaceMTL* surface);
// Frame start for the main display: numbering and the engine's Metal frame.
void PrepareFrameRenderingMTL();
// Per display: acquires the drawable and binds it.
void StartFrameRenderingMTL(OrvexDisplaySurfaceMTL* surface);
void PreparePresentMTL(OrvexDisplaySurfaceMTL* surface);
void PresentMTL(OrvexDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(OrvexDisplaySurfaceMTL* surface);
// Once per frame after every display ended: completion report and commit.
void TeardownFrameRenderingMTL();

// The shell-wide frame counter (the last number handed out).
uint32_t GetMetalFrameCounter();
// Back to 0 with the run's summary counts (tests and a new launch).
void ResetMetalFrameCounter();
// Waits for the committed buffers, then prints the run's counts: frames, drawables acquired and
// presented, buffers committed and completed, completions that reported another frame, and the
// Metal layer's validation errors (the player at its end under Metal).
void PrintMetalFrameSummary();
// Adds the shell's Metal entries (system device, queue, framework bundle, screen size and
// rendering set-up, frame start) to the device's shell hooks already installed.
void InstallMetalShellHooks();
