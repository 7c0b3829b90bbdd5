/*
 * Carries out the Graphics and GL calls of scripts on the active graphics device and through the
 * engine's blit and texture-drawing functions. Managed object arguments are first turned into
 * native pointers, with null where an object is missing or of the wrong class. The GL natives keep
 * no vertices themselves but pass them to the device, between Begin and End. The three matrix
 * stacks are the state held here between calls, and push and pop move them together so that their
 * depths stay equal.
 */
#include "ScriptApi/GraphicsInternalCalls.h"

#include "Runtime/CameraRendering/GUITexture.h"
#include "Runtime/CameraRendering/ImageFilters.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/MatrixStack.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/ShadersAndMaterials/ImmediatePassRecord.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "ScriptApi/Graphics.h"

#include <cstdint>

namespace
{
// The values index s_GLMatrixStacks and are the numbers GetGLMatrixStack accepts: world 0, view 1,
// projection 2. The last entry, 3, is the array size, so a new stack goes before it.
enum GLMatrixStackIndex
{
    kWorldStack,
    kViewStack,
    kProjectionStack,
    kGLMatrixStackCount
};

// Depth 1 with the identity on top from program start.
MatrixStack s_GLMatrixStacks[kGLMatrixStackCount];

// Null for a null wrapper, one whose object is gone, or one of another class.
template <typename T> T* GraphicsOptionalNative(ScriptingObjectPtr wrapper)
{
    Object* object = wrapper != nullptr ? static_cast<Object*>(GetCachedNativePointer(wrapper)) : nullptr;
    // The class test must come before the cast, because static_cast checks nothing at run time. A
    // subclass of T passes the test.
    return object != nullptr && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    Blit(GraphicsOptionalNative<Texture>(source), GraphicsOptionalNative<RenderTexture>(destination));
}

void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination,
                                    ScriptingObjectPtr material, int32_t pass, bool setRenderTarget)
{
    Material* native = GraphicsOptionalNative<Material>(material);
    if (native == nullptr)
    {
        // A missing material is logged and the blit dropped, with no exception for the script; a
        // null source or destination is passed on as null.
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    BlitWithMaterial(GraphicsOptionalNative<Texture>(source), GraphicsOptionalNative<RenderTexture>(destination),
                     *native, pass, setRenderTarget, -1);
}
// The engine's screen-rectangle texture draw; null wrappers pass no texture (which logs) or the
// shared material.
void Graphics_DrawTexture(OrvexEngine::InternalDrawTextureArguments* arguments)
{
    const OrvexEngine::Rect& r = arguments->screenRect;
    const OrvexEngine::Rect& s = arguments->sourceRect;
    const OrvexEngine::Color32& c = arguments->color;
    DrawGUITexture(Rectf(r.m_XMin, r.m_YMin, r.m_Width, r.m_Height), GraphicsOptionalNative<Texture>(arguments->texture),
                   Rectf(s.m_XMin, s.m_YMin, s.m_Width, s.m_Height), arguments->leftBorder, arguments->rightBorder,
                   arguments->topBorder, arguments->bottomBorder, ColorRGBA32(c.r, c.g, c.b, c.a),
                   GraphicsOptionalNative<Material>(arguments->mat));
}

void GL_Vertex3(float x, float y, float z)
{
    ActiveGfxDevice().ImmediateVertex(x, y, z);
}

void GL_TexCoord2(float x, float y)
{
    // Scripts give two coordinates; the third is fixed at 0.
    ActiveGfxDevice().ImmediateTexCoordAll(x, y, 0.0f);
}

void GL_Begin(int32_t mode)
{
    GfxPrimitiveType type;
    switch (mode)
    {
    case 4:
        type = kPrimitiveTriangles;
        break;
    case 5:
        type = kPrimitiveTriangleStrip;
        break;
    case 7:
        type = kPrimitiveQuads;
        break;
    case 1:
        type = kPrimitiveLines;
        break;
    default:
        // type has no value on this path, so the raise must not return.
        RaiseOrvexException("Invalid mode for GL.Begin");
    }
    // The vertex channels come from the current pass record, so a script sets up its pass before
    // Begin.
    ActiveGfxDevice().ImmediateBegin(type, GetImmediatePassRecord().channels);
}

void GL_End()
{
    ActiveGfxDevice().ImmediateEnd();
}

void GL_LoadOrtho()
{
    LoadOrthoProjection(-1.0f, 100.0f, false, ActiveGfxDevice());
}

void GL_PushMatrix()
{
    GfxDevice& device = ActiveGfxDevice();
    // The matrices are copied onto the stacks and the device is left as it is, so drawing goes on
    // with the same matrices until the script changes them.
    s_GLMatrixStacks[kViewStack].Push(device.GetViewMatrix());
    s_GLMatrixStacks[kWorldStack].Push(device.GetWorldMatrix());
    s_GLMatrixStacks[kProjectionStack].Push(device.GetProjectionMatrix());
}

void GL_PopMatrix()
{
    s_GLMatrixStacks[kWorldStack].Pop();
    s_GLMatrixStacks[kViewStack].Pop();
    s_GLMatrixStacks[kProjectionStack].Pop();
    GfxDevice& device = ActiveGfxDevice();
    // Setting the view resets the world matrix, so the world matrix comes after it.
    device.SetViewMatrix(s_GLMatrixStacks[kViewStack].GetTop());
    device.SetWorldMatrix(s_GLMatrixStacks[kWorldStack].GetTop());
    device.SetProjectionMatrix(s_GLMatrixStacks[kProjectionStack].GetTop());
}
} // namespace

MatrixStack& GetGLMatrixStack(int32_t index)
{
    // The index must be 0 to 2. The reference is to the live stack, so a push through it changes
    // what GL_PopMatrix reads.
    return s_GLMatrixStacks[index];
}

void RegisterGraphicsInternalCalls()
{
    AddInternalCall("OrvexEngine.Graphics::DrawTexture", &Graphics_DrawTexture);
    AddInternalCall("OrvexEngine.GL::Vertex3", &GL_Vertex3);
    AddInternalCall("OrvexEngine.GL::TexCoord2", &GL_TexCoord2);
    AddInternalCall("OrvexEngine.GL::Begin", &GL_Begin);
    AddInternalCall("OrvexEngine.GL::End", &GL_End);
    AddInternalCall("OrvexEngine.GL::LoadOrtho", &GL_LoadOrtho);
    AddInternalCall("OrvexEngine.GL::PushMatrix", &GL_PushMatrix);
    AddInternalCall("OrvexEngine.GL::PopMatrix", &GL_PopMatrix);
    // Only the plain managed Blit is registered under this name; the overload with a material
    // calls Internal_BlitMaterial, so the table can do without parameter lists.
    AddInternalCall("OrvexEngine.Graphics::Blit", &Graphics_Blit);
    AddInternalCall("OrvexEngine.Graphics::Internal_BlitMaterial", &Graphics_Internal_BlitMaterial);
}
