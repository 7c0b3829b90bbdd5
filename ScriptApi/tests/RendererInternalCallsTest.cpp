// The Renderer natives: every name registered once, with the calling form the script class uses.
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "ScriptApi/RendererInternalCalls.h"

#include <gtest/gtest.h>

#include <string>

// Registers the Renderer natives and looks up each of the seventeen by its full name, with the
// signature the script side calls it by. The natives are resolved but not called, so the test
// needs neither a renderer nor a scene. A null result means that a name has no registration.
TEST(RendererInternalCallsTest, AllSeventeenResolveWithTheirSignatures)
{
    RegisterRendererInternalCalls();
    using Self = ScriptingObjectPtr;
    const std::string prefix = "OrvexEngine.Renderer::";
    // Returns a temporary string that lives until the end of the full expression, so the c_str()
    // pointer stays valid for the resolve call it is passed to.
    auto name = [&](const char* method) { return prefix + method; };
    EXPECT_NE(ResolveInternalCall<bool(Self)>(name("get_enabled").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, bool)>(name("set_enabled").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, bool)>(name("set_castShadows").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, bool)>(name("set_receiveShadows").c_str()), nullptr);
    // Self stands for any script object here, so it is the type of the returned material as well
    // as of the renderer.
    EXPECT_NE(ResolveInternalCall<Self(Self)>(name("get_material").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, Self)>(name("set_material").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<Self(Self)>(name("get_sharedMaterial").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, Self)>(name("set_sharedMaterial").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<ScriptingArrayPtr(Self)>(name("get_materials").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<ScriptingArrayPtr(Self)>(name("get_sharedMaterials").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, int32_t)>(name("set_lightmapIndex").c_str()), nullptr);
    // The four floats come back through the pointer, which is why the call itself returns nothing.
    EXPECT_NE(ResolveInternalCall<void(Self, Vector4f*)>(name("INTERNAL_get_lightmapScaleOffset").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, Self)>(name("SetPropertyBlock").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<int32_t(Self)>(name("get_sortingLayerID").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, int32_t)>(name("set_sortingLayerID").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<int32_t(Self)>(name("get_sortingOrder").c_str()), nullptr);
    EXPECT_NE(ResolveInternalCall<void(Self, int32_t)>(name("set_sortingOrder").c_str()), nullptr);
}
