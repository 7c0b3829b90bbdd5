// OrvexEngine.LightmapSettings::set_lightmaps over a two-field record class (the scripted
// LightmapData comes with the rendering wrappers): the pairs reach the scene's settings as instance
// IDs, a dead texture counts as none, a null element raises and keeps the old list.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/LightmapSettingsInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The record as the native reads it: two object references, nothing else it relies on.
struct LightmapRecordProbe : Managed::ObjectHeader
{
    // Either reference may be null, which stands for a record without that texture.
    Managed::ObjectHeader* m_Light;
    Managed::ObjectHeader* m_Dir;
    static void RegisterManagedClass()
    {
        // The fields are registered under the names the native looks for; the class itself sits in
        // a test image, apart from the engine's.
        Managed::ClassBuilder<LightmapRecordProbe>("ScriptApiTests.dll", "OrvexEngine", "LightmapRecordProbe")
            .Field("m_Light", &LightmapRecordProbe::m_Light)
            .Field("m_Dir", &LightmapRecordProbe::m_Dir)
            .Done();
    }
};

// Filled by the first SetUp and read by the engineImage hook, which can capture nothing.
ScriptingImagePtr g_LightmapCallsImage = nullptr;

// Textures are the only engine objects these tests wrap, so any other class ID answers null.
ScriptingClassPtr LightmapCallsClassForClassID(int classID)
{
    return classID == Texture2D::kClassID ? Managed::ClassOf<OrvexEngine::Texture2D>() : nullptr;
}

using SetLightmaps = void(ScriptingArrayPtr);

class LightmapSettingsApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Class registration happens once per process; the calls, hooks and settings that follow
        // are set up afresh for every test.
        static const bool ready = []
        {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_LightmapCallsImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterLightmapSettingsInternalCalls();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &LightmapCallsClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_LightmapCallsImage; };
        SetScriptingManagerHooks(&hooks);
        // Resolved after the calls are registered. A failed lookup leaves null, which the first
        // test asserts against.
        m_SetLightmaps = ResolveInternalCall<SetLightmaps>("OrvexEngine.LightmapSettings::set_lightmaps");
        // The installed manager is remembered and replaced by settings made for this test, so
        // set_lightmaps writes to an object the test can inspect and the scene's own settings stay
        // untouched.
        m_Previous = ManagerPtrByIndex(kManagerIndexLightmapSettings);
        m_Settings = static_cast<LightmapSettings*>(
            ProduceObject(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_Settings);
    }
    void TearDown() override
    {
        // The previous manager goes back before the test's settings are destroyed, so the manager
        // table does not point at a dead object in between.
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_Previous);
        DestroySingleObject(m_Settings);
        for (Object* texture : m_Textures)
            DestroySingleObject(texture);
        SetScriptingManagerHooks(nullptr);
    }

    // Every texture made here is listed for TearDown to destroy. A test that destroys one earlier
    // has to take it off the list, or it would be destroyed twice.
    Texture2D* MakeTexture()
    {
        auto* texture = static_cast<Texture2D*>(
            ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        m_Textures.push_back(texture);
        return texture;
    }

    // Builds a script record holding the wrappers of two engine objects; a null object leaves a
    // null reference in its field.
    static ScriptingObjectPtr Record(Object* light, Object* dir)
    {
        auto* record =
            static_cast<LightmapRecordProbe*>(ScriptingObjectNew(Managed::ClassOf<LightmapRecordProbe>()));
        record->m_Light = light != nullptr ? ScriptingWrapperFor(light) : nullptr;
        record->m_Dir = dir != nullptr ? ScriptingWrapperFor(dir) : nullptr;
        return record;
    }

    // Copies the records into a script array in the order given. A null entry is stored as it is,
    // which is how the failing test gets its null element.
    static ScriptingArrayPtr Records(std::initializer_list<ScriptingObjectPtr> records)
    {
        ScriptingArrayPtr array =
            ScriptingArrayNew(Managed::ClassOf<LightmapRecordProbe>(), int(records.size()));
        int i = 0;
        for (ScriptingObjectPtr record : records)
            ScriptingArraySetElement(array, i++, record);
        return array;
    }

    SetLightmaps* m_SetLightmaps = nullptr;
    Object* m_Previous = nullptr;
    LightmapSettings* m_Settings = nullptr;
    std::vector<Object*> m_Textures;
};

TEST_F(LightmapSettingsApiTest, RecordsBecomeInstanceIDPairsInOrder)
{
    ASSERT_NE(m_SetLightmaps, nullptr);
    Texture2D* a = MakeTexture();
    Texture2D* b = MakeTexture();
    Texture2D* c = MakeTexture();
    // A wrapper whose texture was destroyed since names no texture.
    Texture2D* gone = MakeTexture();
    // Built while the last texture is still alive, since its wrapper has to exist before the
    // texture dies. The third record then keeps a wrapper with no texture behind it.
    ScriptingArrayPtr array = Records({Record(a, b), Record(nullptr, c), Record(gone, a)});
    DestroySingleObject(gone);
    // Removes the destroyed texture, which is the last entry because it was made last.
    m_Textures.pop_back();

    m_SetLightmaps(array);
    const dynamic_array<LightmapData>& list = m_Settings->GetLightmaps();
    ASSERT_EQ(list.size(), 3u);
    // The first record names both textures, the second has no light texture and the third a dead
    // one. The missing and the dead both read as instance ID 0, while the live partner in the same
    // record keeps its own ID.
    EXPECT_EQ(list[0].m_Lightmap.GetInstanceID(), a->GetInstanceID());
    EXPECT_EQ(list[0].m_IndirectLightmap.GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(list[1].m_Lightmap.GetInstanceID(), 0);
    EXPECT_EQ(list[1].m_IndirectLightmap.GetInstanceID(), c->GetInstanceID());
    EXPECT_EQ(list[2].m_Lightmap.GetInstanceID(), 0);
    EXPECT_EQ(list[2].m_IndirectLightmap.GetInstanceID(), a->GetInstanceID());
    // Applied: the IDs were rebuilt with the list.
    ASSERT_EQ(m_Settings->GetLightmapTextureIDs().size(), 3u);
    // Entry 1 is used since its two halves differ: only the indirect one has a texture, so a
    // swapped pair would show.
    EXPECT_EQ(m_Settings->GetLightmapTextureIDs()[1].indirect, c->GetTextureID());

    // A null array empties the list.
    m_SetLightmaps(nullptr);
    EXPECT_TRUE(m_Settings->GetLightmaps().empty());
    EXPECT_TRUE(m_Settings->GetLightmapTextureIDs().empty());
}

TEST_F(LightmapSettingsApiTest, NullElementRaisesAndKeepsTheOldList)
{
    Texture2D* a = MakeTexture();
    // The starting list has one entry with a light texture and no indirect one; the checks at the
    // end look for exactly that.
    m_SetLightmaps(Records({Record(a, nullptr)}));
    ASSERT_EQ(m_Settings->GetLightmaps().size(), 1u);

    // The null sits at index 2 with good records on both sides, so the native has read two
    // elements before it fails. The message counts from zero.
    ScriptingArrayPtr array = Records({Record(a, a), Record(a, a), nullptr, Record(a, a)});
    const Raised raised = CatchRaise([&] { m_SetLightmaps(array); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "Element 2 is null");
    ASSERT_EQ(m_Settings->GetLightmaps().size(), 1u);
    // The old entry's indirect ID is 0, while the rejected records all have the texture there. A
    // list overwritten before the failure would therefore show a nonzero ID, even if its size were
    // still 1.
    EXPECT_EQ(m_Settings->GetLightmaps()[0].m_IndirectLightmap.GetInstanceID(), 0);
}
} // namespace
