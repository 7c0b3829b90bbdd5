/*
 * Forwards the managed Graphics and GL calls to their natives through call slots and describes the
 * classes to the managed runtime. A call enters a static method, which passes its arguments to the
 * slot whose text names the managed method and its parameter types. The Blit with a material also
 * adds a fixed argument of its own. GL calls build on one another: a script brackets its vertices
 * with Begin and End, and its matrix changes with PushMatrix and PopMatrix.
 */
#include "ScriptApi/Graphics.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
InternalCallSlot<void(InternalDrawTextureArguments*)> s_GraphicsDrawTexture{
    "OrvexEngine.Graphics::DrawTexture(OrvexEngine.InternalDrawTextureArguments&)"};
// The slot takes plain ScriptingObjectPtr where the managed signature names Texture and
// RenderTexture, so the class of an argument is tested by the native, not here.
InternalCallSlot<void(ScriptingObjectPtr, ScriptingObjectPtr)> s_GraphicsBlit{
    "OrvexEngine.Graphics::Blit(OrvexEngine.Texture,OrvexEngine.RenderTexture)"};
InternalCallSlot<void(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr, int32_t, bool)> s_GraphicsBlitMaterial{
    "OrvexEngine.Graphics::Internal_BlitMaterial(OrvexEngine.Texture,OrvexEngine.RenderTexture,"
    "OrvexEngine.Material,System.Int32,System.Boolean)"};

InternalCallSlot<void(float, float, float)> s_GLVertex3{"OrvexEngine.GL::Vertex3(System.Single,System.Single,System.Single)"};
InternalCallSlot<void(float, float)> s_GLTexCoord2{"OrvexEngine.GL::TexCoord2(System.Single,System.Single)"};
InternalCallSlot<void(int32_t)> s_GLBegin{"OrvexEngine.GL::Begin(System.Int32)"};
InternalCallSlot<void()> s_GLEnd{"OrvexEngine.GL::End()"};
InternalCallSlot<void()> s_GLLoadOrtho{"OrvexEngine.GL::LoadOrtho()"};
InternalCallSlot<void()> s_GLPushMatrix{"OrvexEngine.GL::PushMatrix()"};
InternalCallSlot<void()> s_GLPopMatrix{"OrvexEngine.GL::PopMatrix()"};
} // namespace

void InternalDrawTextureArguments::RegisterManagedClass()
{
    using T = InternalDrawTextureArguments;
    // Each Field call ties a managed field name to a C++ member, so a member added to the struct
    // needs its own entry here to be known to the runtime.
    Managed::ClassBuilder<T>(kEngineAssemblyFileName, kEngine, "InternalDrawTextureArguments", nullptr,
                             Managed::kTypeAttrSealed)
        .Field("screenRect", &T::screenRect)
        .Field("texture", &T::texture)
        .Field("sourceRect", &T::sourceRect)
        .Field("leftBorder", &T::leftBorder)
        .Field("rightBorder", &T::rightBorder)
        .Field("topBorder", &T::topBorder)
        .Field("bottomBorder", &T::bottomBorder)
        .Field("color", &T::color)
        .Field("mat", &T::mat)
        .Done();
}

void Graphics::DrawTexture(InternalDrawTextureArguments* arguments) { s_GraphicsDrawTexture(arguments); }
void Graphics::Blit(Texture* source, RenderTexture* dest) { s_GraphicsBlit(source, dest); }

void Graphics::Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass)
{
    // The last argument is the native's setRenderTarget. Scripts cannot choose it: this overload
    // always asks for the destination to be made the render target.
    s_GraphicsBlitMaterial(source, dest, mat, pass, true);
}

void Graphics::RegisterManagedClass()
{
    using Blit2 = void (*)(Texture*, RenderTexture*);
    using Blit4 = void (*)(Texture*, RenderTexture*, Material*, int32_t);
    // Blit is overloaded, so its plain address would be ambiguous; the casts to Blit2 and Blit4
    // choose one overload each, and both are registered under the same managed name.
    Managed::ClassBuilder<Graphics>(kEngineAssemblyFileName, kEngine, "Graphics", nullptr, kSealed)
        .Method<&Graphics::DrawTexture>("DrawTexture", Managed::kMethodPrivate)
        .Method<static_cast<Blit2>(&Graphics::Blit)>("Blit")
        .Method<static_cast<Blit4>(&Graphics::Blit)>("Blit")
        .Done();
}

void GL::Vertex3(float x, float y, float z) { s_GLVertex3(x, y, z); }
void GL::TexCoord2(float x, float y) { s_GLTexCoord2(x, y); }
void GL::Begin(int32_t mode) { s_GLBegin(mode); }
void GL::End() { s_GLEnd(); }
void GL::LoadOrtho() { s_GLLoadOrtho(); }
void GL::PushMatrix() { s_GLPushMatrix(); }
void GL::PopMatrix() { s_GLPopMatrix(); }

void GL::RegisterManagedClass()
{
    Managed::ClassBuilder<GL>(kEngineAssemblyFileName, kEngine, "GL", nullptr, kSealed)
        .Method<&GL::Vertex3>("Vertex3")
        .Method<&GL::TexCoord2>("TexCoord2")
        .Method<&GL::Begin>("Begin")
        .Method<&GL::End>("End")
        .Method<&GL::LoadOrtho>("LoadOrtho")
        .Method<&GL::PushMatrix>("PushMatrix")
        .Method<&GL::PopMatrix>("PopMatrix")
        .Done();
}
} // namespace OrvexEngine
