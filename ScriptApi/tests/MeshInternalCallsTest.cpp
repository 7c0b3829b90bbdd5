/*
 * Calls the mesh natives by their registered names, as scripts reach them, and checks the effect
 * on the native Mesh behind the managed wrapper. A wrapper is first allocated, then bound by
 * Internal_Create, and only then passed to setters. The fixture installs the manager hooks and a
 * log callback whose messages collect in one shared list, which is how the tests tell a refused
 * call from an accepted one. The last test covers the skinned renderer's natives with null
 * renderers only.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/MeshInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using MeshWrapper = ScriptingObjectPtr;

// The name is joined to the class prefix, so "set_uv" looks up "OrvexEngine.Mesh::set_uv". The
// caller spells out the signature, which has to match the native's own parameters.
template <typename Signature> Signature* MeshCall(const char* method)
{
    return ResolveInternalCall<Signature>((std::string("OrvexEngine.Mesh::") + method).c_str());
}

// Filled by the first SetUp and kept for the whole process. It is a global so that the captureless
// engineImage hook can return it; Array looks up its element classes in it.
ScriptingImagePtr g_MeshEngineImage = nullptr;

// Knows the mesh class alone; any other class ID gets null.
ScriptingClassPtr MeshClassForClassID(int classID)
{
    return classID == Mesh::kClassID ? Managed::ClassOf<OrvexEngine::Mesh>() : nullptr;
}

// The list outlives each test, so SetUp has to empty it or one test's messages would count in the
// next.
std::vector<std::string>& MeshCallErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

// Keeps the text of whatever the callback receives and drops the other two arguments, so an empty
// list means no message of any kind arrived.
void RecordMeshCallLog(const std::string& message, const std::string&, int)
{
    MeshCallErrors().push_back(message);
}

class MeshInternalCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_MeshEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterMeshInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &MeshClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_MeshEngineImage; };
        SetScriptingManagerHooks(&hooks);
        MeshCallErrors().clear();
        SetLogCallback(&RecordMeshCallLog, true);
    }
    void TearDown() override
    {
        // The callback goes first, so nothing logged while the meshes are destroyed is recorded.
        // The hooks are removed last and are still in place during that destruction.
        SetLogCallback(nullptr, true);
        for (Mesh* mesh : m_Meshes)
            DestroyObjectChecked(mesh, false);
        SetScriptingManagerHooks(nullptr);
    }

    // A mesh made by the script-side constructor, with its wrapper.
    MeshWrapper NewMesh()
    {
        // Allocation alone leaves the wrapper unbound; Internal_Create makes the native mesh,
        // whose pointer is then read back from the wrapper. m_Meshes keeps it for TearDown to
        // destroy.
        MeshWrapper wrapper = ScriptingObjectNew(Managed::ClassOf<OrvexEngine::Mesh>());
        MeshCall<void(MeshWrapper)>("Internal_Create")(wrapper);
        Mesh* mesh = static_cast<Mesh*>(GetCachedNativePointer(wrapper));
        m_Meshes.push_back(mesh);
        return wrapper;
    }
    // Dereferences without a check, so the wrapper must be one that is bound to a mesh, as NewMesh
    // returns it.
    static Mesh& Native(MeshWrapper wrapper) { return *static_cast<Mesh*>(GetCachedNativePointer(wrapper)); }

    // The data is copied as raw bytes, so elementSize must be the size of the named element class:
    // 12 for a Vector3 of three floats, 16 for a Vector4. With a count of 0 the copy is skipped,
    // as there is no element 0 to address.
    static ScriptingArrayPtr Array(const char* elementClass, const void* data, int count, int elementSize)
    {
        ScriptingClassPtr element = ScriptingClassFromName(g_MeshEngineImage, "OrvexEngine", elementClass);
        ScriptingArrayPtr array = ScriptingArrayNew(element, count);
        if (count > 0)
            std::memcpy(ScriptingArrayElementAddress(array, 0, elementSize), data, size_t(count) * size_t(elementSize));
        return array;
    }
    static ScriptingArrayPtr IntArray(const std::vector<int32_t>& values)
    {
        ScriptingArrayPtr array = ScriptingArrayNew(Managed::Corlib().m_Int32, int(values.size()));
        std::memcpy(ScriptingArrayElementAddress(array, 0, 4), values.data(), values.size() * 4);
        return array;
    }

    std::vector<Mesh*> m_Meshes;
};

// A unit square in the XZ plane, with y at 0 throughout.
const Vector3f kQuad[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};

TEST_F(MeshInternalCallsTest, CreateBindsAMeshAndSettersFillIt)
{
    MeshWrapper mesh = NewMesh();
    ASSERT_NE(GetCachedNativePointer(mesh), nullptr);
    EXPECT_NE(Native(mesh).GetInternalMeshID(), 0u);
    MeshCall<void(MeshWrapper, ScriptingArrayPtr)>("set_vertices")(mesh, Array("Vector3", kQuad, 4, 12));
    MeshCall<void(MeshWrapper, ScriptingArrayPtr)>("set_triangles")(mesh, IntArray({0, 2, 1, 1, 2, 3}));
    EXPECT_EQ(Native(mesh).GetVertexCount(), 4u);
    EXPECT_EQ(Native(mesh).GetIndexCount(), 6u);
    // Nothing called RecalculateBounds, so the setters alone must have produced these bounds: x
    // and z run from 0 to 1 and y stays 0, which puts the centre at (0.5, 0, 0.5).
    AABB bounds;
    MeshCall<void(MeshWrapper, AABB*)>("INTERNAL_get_bounds")(mesh, &bounds);
    EXPECT_EQ(bounds.GetCenter(), Vector3f(0.5f, 0, 0.5f));
    // The second argument is the extent, not the maximum corner, so (4, 5, 6) comes back unchanged
    // from GetExtent.
    const AABB wide(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    MeshCall<void(MeshWrapper, const AABB*)>("INTERNAL_set_bounds")(mesh, &wide);
    EXPECT_EQ(Native(mesh).GetLocalAABB().GetExtent(), Vector3f(4, 5, 6));
    // A null array removes the channel.
    MeshCall<void(MeshWrapper, ScriptingArrayPtr)>("set_normals")(mesh, Array("Vector3", kQuad, 4, 12));
    EXPECT_TRUE(Native(mesh).GetVertexDataRecord().HasChannel(kShaderChannelNormal));
    MeshCall<void(MeshWrapper, ScriptingArrayPtr)>("set_normals")(mesh, nullptr);
    EXPECT_FALSE(Native(mesh).GetVertexDataRecord().HasChannel(kShaderChannelNormal));
    EXPECT_TRUE(MeshCallErrors().empty());
}

TEST_F(MeshInternalCallsTest, TrianglesLeaveOneSubMesh)
{
    MeshWrapper mesh = NewMesh();
    MeshCall<void(MeshWrapper, ScriptingArrayPtr)>("set_vertices")(mesh, Array("Vector3", kQuad, 4, 12));
    // Starting from three submeshes shows that set_triangles brings the count back to one, with
    // all three indices in submesh 0.
    Native(mesh).SetSubMeshCount(3);
    MeshCall<void(MeshWrapper, ScriptingArrayPtr)>("set_triangles")(mesh, IntArray({0, 1, 2}));
    EXPECT_EQ(Native(mesh).GetSubMeshCount(), 1);
    EXPECT_EQ(Native(mesh).GetSubMeshFull(0).indexCount, 3u);
}

// One refused call and its expected log text. The element field also picks the signature the test
// calls with: null for no array, "Int32" for an index array, anything else for a one-element array
// of that class.
struct RefusedSetter
{
    const char* method;
    const char* element; // null: no array argument
    const char* text;
};

class MeshNonReadableTest : public MeshInternalCallsTest, public ::testing::WithParamInterface<RefusedSetter>
{
};

TEST_P(MeshNonReadableTest, SetterLogsItsTextAndChangesNothing)
{
    const RefusedSetter& c = GetParam();
    MeshWrapper mesh = NewMesh();
    // The name is set because the expected texts quote it.
    Native(mesh).SetName("rock");
    Native(mesh).SetIsReadable(false);
    // Sixteen zero floats, of which Array copies the first four (16 bytes) as one element.
    const float values[16] = {};
    if (c.element == nullptr)
        MeshCall<void(MeshWrapper)>(c.method)(mesh);
    else if (std::string(c.element) == "Int32")
        MeshCall<void(MeshWrapper, ScriptingArrayPtr)>(c.method)(mesh, IntArray({0, 0, 0}));
    else
        MeshCall<void(MeshWrapper, ScriptingArrayPtr)>(c.method)(mesh, Array(c.element, values, 1, 16));
    // An assertion that stops the test, since the next line reads element 0.
    ASSERT_EQ(MeshCallErrors().size(), 1u);
    EXPECT_EQ(MeshCallErrors()[0], c.text);
    EXPECT_EQ(Native(mesh).GetVertexCount(), 0u);
    EXPECT_EQ(Native(mesh).GetAvailableChannels(), 0u);
}

// Every array setter but set_triangles gets a Vector4, even set_vertices, which takes Vector3
// elsewhere: the refusal is expected whatever the elements are. The method also names the test
// case, so each may appear only once. The text need not repeat the method's name: set_colors32
// reports "colors".
INSTANTIATE_TEST_SUITE_P(
    Setters, MeshNonReadableTest,
    ::testing::Values(RefusedSetter{"set_vertices", "Vector4", "Not allowed to access vertices on mesh 'rock'"},
                      RefusedSetter{"set_normals", "Vector4", "Not allowed to access normals on mesh 'rock'"},
                      RefusedSetter{"set_tangents", "Vector4", "Not allowed to access tangents on mesh 'rock'"},
                      RefusedSetter{"set_uv", "Vector4", "Not allowed to access uv on mesh 'rock'"},
                      RefusedSetter{"set_uv2", "Vector4", "Not allowed to access uv2 on mesh 'rock'"},
                      RefusedSetter{"set_colors32", "Vector4", "Not allowed to access colors on mesh 'rock'"},
                      RefusedSetter{"set_triangles", "Int32", "Not allowed to access triangles on mesh 'rock'"},
                      RefusedSetter{"RecalculateBounds", nullptr,
                                    "Not allowed to call RecalculateBounds() on mesh 'rock'"}),
    [](const ::testing::TestParamInfo<RefusedSetter>& info) { return std::string(info.param.method); });

// Unlike the setters above, this refusal logs nothing, so only the flag shows it. Repeating the
// call once the mesh is readable proves that the native does work and that readability made the
// difference.
TEST_F(MeshInternalCallsTest, MarkDynamicOnANonReadableMeshIsSilent)
{
    MeshWrapper mesh = NewMesh();
    Native(mesh).SetIsReadable(false);
    MeshCall<void(MeshWrapper)>("MarkDynamic")(mesh);
    EXPECT_TRUE(MeshCallErrors().empty());
    EXPECT_FALSE(Native(mesh).GetIsDynamic());
    Native(mesh).SetIsReadable(true);
    MeshCall<void(MeshWrapper)>("MarkDynamic")(mesh);
    EXPECT_TRUE(Native(mesh).GetIsDynamic());
}

TEST_F(MeshInternalCallsTest, ANullWrapperRaisesNullReference)
{
    const Raised raised = CatchRaise([] { MeshCall<void(MeshWrapper)>("RecalculateBounds")(nullptr); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(raised.className, "NullReferenceException");
}

// The skinned renderer's three natives are registered; a null renderer raises as every native does.
TEST_F(MeshInternalCallsTest, SkinnedRendererCallsRaiseOnANullRenderer)
{
    // The full names are spelled out because MeshCall adds the Mesh class prefix.
    auto getMesh = ResolveInternalCall<ScriptingObjectPtr(ScriptingObjectPtr)>(
        "OrvexEngine.SkinnedMeshRenderer::get_sharedMesh");
    auto getBounds = ResolveInternalCall<void(ScriptingObjectPtr, AABB*)>(
        "OrvexEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds");
    auto setBounds = ResolveInternalCall<void(ScriptingObjectPtr, const AABB*)>(
        "OrvexEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds");
    // Checked before use, since calling through a null function pointer would crash the run
    // instead of failing the test.
    ASSERT_NE(getMesh, nullptr);
    ASSERT_NE(getBounds, nullptr);
    ASSERT_NE(setBounds, nullptr);
    // Gives both bounds natives a valid box, so the null renderer is the only thing left to raise
    // about.
    AABB box;
    for (const Raised& raised : {CatchRaise([&] { getMesh(nullptr); }), CatchRaise([&] { getBounds(nullptr, &box); }),
                                 CatchRaise([&] { setBounds(nullptr, &box); })})
    {
        EXPECT_TRUE(raised.raised);
        EXPECT_EQ(raised.className, "NullReferenceException");
    }
}
} // namespace
