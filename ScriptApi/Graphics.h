#pragma once
// OrvexEngine.Graphics and OrvexEngine.GL: static forwarders to their natives
// (GraphicsInternalCalls.h). GL draws in immediate mode with the pass a script last set up; its
// push and pop keep the device's world, view and projection matrices.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/Rect.h"

#include <cstdint>

namespace OrvexEngine
{
struct Material;
struct RenderTexture;
struct Texture;

// What Graphics.DrawTexture hands its native by address. The references are pointer-sized, so the
// fields keep their order, not the 32-bit offsets.
struct InternalDrawTextureArguments
{
    Rect screenRect{};
    Texture* texture = nullptr;
    Rect sourceRect{};
    int32_t leftBorder = 0, rightBorder = 0, topBorder = 0, bottomBorder = 0;
    Color32 color{};
    Material* mat = nullptr;

    static void RegisterManagedClass();
};

struct Graphics : Managed::ObjectHeader
{
    static void DrawTexture(InternalDrawTextureArguments* arguments);
    // A null destination is the screen.
    static void Blit(Texture* source, RenderTexture* dest);
    // Through the material's pass, setting the destination as the render target.
    static void Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass);

    static void RegisterManagedClass();
};

struct GL : Managed::ObjectHeader
{
    static void Vertex3(float x, float y, float z);
    static void TexCoord2(float x, float y);
    // 1 lines, 4 triangles, 5 a triangle strip, 7 quads; any other mode raises OrvexException.
    static void Begin(int32_t mode);
    static void End();
    static void LoadOrtho();
    static void PushMatrix();
    static void PopMatrix();

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
