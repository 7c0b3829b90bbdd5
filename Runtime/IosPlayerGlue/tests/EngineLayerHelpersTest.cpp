/*
 * Feeds known inputs to the engine layer helpers and reads the results back through the scripting
 * and object calls. The version cases reach the helper through a shell entry that reads a global,
 * so a case sets the global, installs the entry and resets the caches before it asks. The string
 * tests go from C++ to script objects and back, and the texture test looks the new object up by
 * its instance ID.
 */
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/ObjectModel/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* g_SystemVersion = nullptr;

const char* SystemVersionEntry()
{
    return g_SystemVersion;
}

struct VersionCase
{
    const char* system; // null: the platform gives none
    const char* wanted;
    bool atLeast;
};

// "10.3" is at least "5.0" because 10 > 5, though as text it sorts first, and it is below "10.10"
// because 3 < 10. A missing part counts as zero: "5" meets "5.0", while "5.0" misses "5.0.1". The
// last number does not fit 64 bits and must still count as more than 5.
const VersionCase kVersionCases[] = {
    {"5.0", "5.0", true},
    {"5.0.1", "5.0", true},
    {"10.3", "5.0", true},
    {"4.3.5", "5.0", false},
    {"5", "5.0", true},
    {"5.0", "5.0.0", true},
    {"5.0", "5.0.1", false},
    {"10.3", "10.10", false},
    {"8.1.2", "8.1", true},
    {"", "5.0", false},
    {nullptr, "5.0", false},
    {"7.0", "", true},
    {"99999999999999999999999.0", "5.0", true},
};

class SystemVersionTest : public GlueTest, public ::testing::WithParamInterface<VersionCase>
{
};
} // namespace

TEST_P(SystemVersionTest, ComparesThePartsAsNumbers)
{
    const VersionCase& c = GetParam();
    g_SystemVersion = c.system;
    ShellEntries entries;
    entries.systemVersion = &SystemVersionEntry;
    SetShellEntries(entries);
    // Without this, a version remembered from the case before could answer for this one.
    ResetShellServiceCaches();
    EXPECT_EQ(c.atLeast, SystemVersionAtLeast(c.wanted))
        << (c.system ? c.system : "(none)") << " at least " << c.wanted;
}

INSTANTIATE_TEST_SUITE_P(Versions, SystemVersionTest, ::testing::ValuesIn(kVersionCases));

TEST(ScriptingStringHelpersTest, StringsKeepTheirBytesAndOrder)
{
    // The length is given because a literal alone would end at the NUL and leave just "a".
    const std::string withNul("a\0b", 3);
    ScriptingStringPtr text = ScriptingStringFromStdString(withNul);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(withNul, ScriptingStringToCpp(text));

    const std::vector<std::string> strings = {"first", "", "gr\xC3\xBC\xC3\x9F"};
    ScriptingArrayPtr array = StringVectorToScriptingArray(strings);
    ASSERT_NE(nullptr, array);
    // The class must be string[]: an object[] could hold the same elements but would fail a
    // script's cast.
    EXPECT_EQ(ScriptingArrayClassOf(Managed::Corlib().m_String, 1), ScriptingObjectGetClass(ScriptingObjectPtr(array)));
    ASSERT_EQ(3, ScriptingArrayLength(array));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strings[size_t(i)],
                  ScriptingStringToCpp(static_cast<ScriptingStringPtr>(ScriptingArrayGetElement(array, i))));
}

TEST(ScriptingStringHelpersTest, AnEmptyVectorGivesAnEmptyArrayNotNull)
{
    ScriptingArrayPtr array = StringVectorToScriptingArray({});
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(0, ScriptingArrayLength(array));
    EXPECT_EQ(ScriptingArrayClassOf(Managed::Corlib().m_String, 1), ScriptingObjectGetClass(ScriptingObjectPtr(array)));
}

TEST(CreateTexture2DObjectTest, MakesARegisteredTextureWithTheLabel)
{
    EnsureBridgeEngineClasses();
    Texture2D* texture = CreateTexture2DObject(4, kMemTexture);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(28, texture->GetClassID());
    // The class's own object, not the class table's stand-in: it can hold pixels.
    EXPECT_TRUE(texture->InitTexture(2, 2, 4, 0, 1, 0));
    EXPECT_EQ(texture->GetDataWidth(), 2);
    // The nonzero ID and the lookup together show that the texture is registered, not merely
    // allocated.
    EXPECT_NE(0, texture->GetInstanceID());
    EXPECT_EQ(texture, FindObjectInMemory(texture->GetInstanceID()));
    EXPECT_EQ(kMemTexture, texture->GetMemoryLabel());
    Texture2D* other = CreateTexture2DObject(0, kMemTexture);
    ASSERT_NE(nullptr, other);
    EXPECT_NE(texture->GetInstanceID(), other->GetInstanceID());
    // Registered objects outlive the test unless they are destroyed here.
    DestroySingleObject(other);
    DestroySingleObject(texture);
}
