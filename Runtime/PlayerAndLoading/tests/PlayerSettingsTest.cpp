/*
 * Checks how player settings are stored, read back, corrected and used. The storage tests write
 * settings to bytes in either byte order, compare the generated type tree with that layout, and
 * read data that carries older field names. The others set fields directly and check the answers
 * derived from them: colour space, orientation, graphics API, audio session and default cursor.
 * Several tests replace process-wide hooks, the manager slot or the cursor state, and put them
 * back or clear them so that the next test starts from a known state.
 */
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A missing class 5 is taken as the sign that registration has not run yet, so tests sharing one
// process can call this repeatedly without registering the classes twice.
void EnsureClassesRegistered()
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(5) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
}

std::unique_ptr<PlayerSettings> MakeSettings()
{
    return std::make_unique<PlayerSettings>(kMemBaseObject, kCreateObjectDefault);
}

// Copies instead of casting because the offset need not be aligned for an int. The result is in
// native byte order, so it fits unswapped bytes only, and offset + 4 must lie within the vector.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Shared by the hook and the tests: the hook is a plain function without a user pointer, so it
// needs a place it can reach by itself.
std::vector<std::string>& LoggedErrors()
{
    static std::vector<std::string> logged;
    return logged;
}

void CaptureLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int, int)
{
    LoggedErrors().push_back(message);
}

// Older stored settings: the fields under the names they had before their renames.
class OlderPlayerSettings : public Object
{
public:
    OlderPlayerSettings() : Object(kMemBaseObject, kCreateObjectDefault) {}
    // The order of these calls fixes the order of the type tree, and the bytes written by hand in
    // SafeReadMapsTheRenamedFields have to follow it, including the padding after the one-byte
    // flag.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
        transfer.Transfer(defaultWebScreenHeight, "defaultWebScreenHeight");
        transfer.Transfer(enableHWStatistics, "enableHWStatistics");
        transfer.Align();
        transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
        transfer.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
    }
    // The root carries the name of the current class, not of this one, so the tree passes for one
    // of older PlayerSettings data.
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        BeginObjectTypeTreeField(transfer, this, "PlayerSettings");
        Transfer(transfer);
        EndObjectTypeTreeField(transfer);
    }

    int defaultWebScreenWidth = 1280;
    int defaultWebScreenHeight = 720;
    bool enableHWStatistics = false;
    std::string iPhoneBundleIdentifier = "com.example.old";
    std::string iPhoneBundleVersion = "0.9";
};
} // namespace

// The stored value is written as held; the object (writer and reader alike) then holds the converted one.
TEST(PlayerSettingsTest, StoredValuesConvertAfterTheirField)
{
    struct Case
    {
        const char* field;
        int PlayerSettings::*member;
        // Byte position in the unswapped stored form; the three fields tested lie next to each
        // other at 12, 16 and 20.
        size_t offset;
        int stored;
        int loaded;
    };
    // Each field has at least one value that is converted and one that passes through: a stored
    // resolution of 1 loads as 6 and 2 as 0, while 3 stays 3.
    const Case cases[] = {
        {"targetIOSGraphics", &PlayerSettings::targetIOSGraphics, 16, 9000, 4},
        {"targetIOSGraphics", &PlayerSettings::targetIOSGraphics, 16, 3, 3},
        {"targetResolution", &PlayerSettings::targetResolution, 20, 1, 6},
        {"targetResolution", &PlayerSettings::targetResolution, 20, 2, 0},
        {"targetResolution", &PlayerSettings::targetResolution, 20, 3, 3},
        {"targetGlesGraphics", &PlayerSettings::targetGlesGraphics, 12, 0, -1},
        {"targetGlesGraphics", &PlayerSettings::targetGlesGraphics, 12, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.stored));
        std::unique_ptr<PlayerSettings> written = MakeSettings();
        (*written).*c.member = c.stored;
        const std::vector<uint8_t> bytes = WriteStoredBytes(*written);
        EXPECT_EQ(c.stored, Int32At(bytes, c.offset));
        EXPECT_EQ(c.loaded, (*written).*c.member);
        for (bool swapped : {false, true})
        {
            // A fresh source is needed for each byte order, because writing has already converted
            // the first object. Using that one again would store 4 instead of 9000 and leave the
            // reader nothing to convert.
            std::unique_ptr<PlayerSettings> source = MakeSettings();
            (*source).*c.member = c.stored;
            std::unique_ptr<PlayerSettings> read = MakeSettings();
            ReadStoredBytes(*read, WriteStoredBytes(*source, swapped), swapped);
            EXPECT_EQ(c.loaded, (*read).*c.member);
        }
    }
}

TEST(PlayerSettingsTest, StoredFormRoundTripsInBothByteOrders)
{
    std::unique_ptr<PlayerSettings> source = MakeSettings();
    source->companyName = "Company";
    // Twenty-one characters end off a four-byte boundary, so the fields that follow are read
    // correctly only if writer and reader agree on the padding.
    source->productName = "Product of odd length";
    source->defaultCursor.SetInstanceID(0);
    source->cursorHotspot = Vector2f(2.0f, 3.0f);
    source->m_ShowOrvexSplashScreen = true;
    source->m_SettingsFlag47 = true;
    source->submitAnalytics = false;
    // Four different bytes with the top bit set, so a missed swap changes the value.
    source->xboxSpeechDB = 0xDEADBEEFu;
    // Two of the flags are cleared and others stay set, so a reader that takes them in the wrong
    // order is noticed.
    source->m_SupportedAspectRatios.others = false;
    source->m_SupportedAspectRatios.aspect5by4 = false;
    source->bundleIdentifier = "com.example.game";
    for (bool swapped : {false, true})
    {
        const std::vector<uint8_t> stored = WriteStoredBytes(*source, swapped);
        EXPECT_EQ(0u, stored.size() % 4);
        std::unique_ptr<PlayerSettings> read = MakeSettings();
        ReadStoredBytes(*read, stored, swapped);
        // Writing the copy again compares the whole stored form at once. A field left out by both
        // writing and reading would slip through that, which is why single fields are checked as
        // well.
        EXPECT_EQ(stored, WriteStoredBytes(*read, swapped));
        EXPECT_EQ("Product of odd length", read->productName);
        EXPECT_EQ(Vector2f(2.0f, 3.0f), read->cursorHotspot);
        EXPECT_TRUE(read->m_ShowOrvexSplashScreen);
        EXPECT_TRUE(read->m_SettingsFlag47);
        EXPECT_FALSE(read->submitAnalytics);
        EXPECT_EQ(0xDEADBEEFu, read->xboxSpeechDB);
        EXPECT_FALSE(read->m_SupportedAspectRatios.others);
        EXPECT_FALSE(read->m_SupportedAspectRatios.aspect5by4);
        EXPECT_TRUE(read->m_SupportedAspectRatios.aspect4by3);
        EXPECT_TRUE(read->m_SupportedAspectRatios.aspect16by9);
        EXPECT_EQ("com.example.game", read->bundleIdentifier);
    }
}

TEST(PlayerSettingsTest, TypeTreeFollowsTheStoredLayout)
{
    std::unique_ptr<PlayerSettings> settings = MakeSettings();
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*settings), tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("PlayerSettings", root.Type());
    EXPECT_EQ(6, root.Node().m_Version);

    const TypeTreeIterator profiler = FindTypeTreeNodeByPath(root, "AndroidProfiler");
    ASSERT_FALSE(profiler.IsNull());
    EXPECT_EQ(1, profiler.Node().m_ByteSize);
    // The padding is not part of the size: the node stays one byte long and the flag tells a
    // reader to align after it.
    EXPECT_NE(0u, profiler.Node().m_MetaFlag & kAlignBytesFlag);
    EXPECT_EQ(4, FindTypeTreeNodeByPath(root, "defaultScreenOrientation").Node().m_ByteSize);
    EXPECT_STREQ("unsigned int", FindTypeTreeNodeByPath(root, "xboxSpeechDB").Type());

    const TypeTreeIterator cursor = FindTypeTreeNodeByPath(root, "defaultCursor");
    ASSERT_FALSE(cursor.IsNull());
    EXPECT_STREQ("PPtr<Texture2D>", cursor.Type());
    EXPECT_STREQ("int", FindTypeTreeNodeByPath(cursor, "m_FileID").Type());
    EXPECT_STREQ("SInt64", FindTypeTreeNodeByPath(cursor, "m_PathID").Type());
    EXPECT_EQ(8, FindTypeTreeNodeByPath(cursor, "m_PathID").Node().m_ByteSize);
    const TypeTreeIterator hotspot = FindTypeTreeNodeByPath(root, "cursorHotspot");
    ASSERT_FALSE(hotspot.IsNull());
    EXPECT_STREQ("Vector2f", hotspot.Type());
    EXPECT_NE(0u, hotspot.Node().m_MetaFlag & 0x200000u);

    EXPECT_FALSE(FindTypeTreeNodeByPath(root, "Override IPod Music").IsNull());
    EXPECT_FALSE(FindTypeTreeNodeByPath(root, "Prepare IOS For Recording").IsNull());
    // The dotted path descends from the field through its Array node to the element, whose type is
    // checked here.
    EXPECT_STREQ("PPtr<Object>", FindTypeTreeNodeByPath(root, "preloadedAssets.Array.data").Type());

    // Held Others first, stored last.
    const TypeTreeIterator ratios = FindTypeTreeNodeByPath(root, "m_SupportedAspectRatios");
    ASSERT_FALSE(ratios.IsNull());
    EXPECT_STREQ("AspectRatios", ratios.Type());
    std::vector<std::string> names;
    // Siblings are visited in stored order, so the list of names shows the order of the flags in
    // the data.
    for (TypeTreeIterator child = ratios.FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    EXPECT_EQ((std::vector<std::string>{"4:3", "5:4", "16:10", "16:9", "Others"}), names);
}

TEST(PlayerSettingsTest, SafeReadMapsTheRenamedFields)
{
    PlayerSettings::InitializeClass();
    OlderPlayerSettings older;
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(older), tree, 0);
    StoredBytes stored;
    stored.U32(1280).U32(720).Byte(0).Align().Text("com.example.old").Text("0.9");
    std::vector<uint8_t> bytes = stored.Get();
    const size_t length = bytes.size();
    // The length is taken before the resize, so the cacher gets the 64 extra bytes as room in the
    // block but not as object data. The block pointer is fetched afterwards because resizing may
    // move the buffer.
    bytes.resize(length + 64);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, length, 0);
    std::unique_ptr<PlayerSettings> settings = MakeSettings();
    settings->TransferSafeRead(transfer);
    transfer.EndReadObject();
    // The older names arrive under the new ones: defaultWebScreenWidth fills
    // defaultScreenWidthWeb, and the zero byte of enableHWStatistics turns submitAnalytics off.
    EXPECT_EQ(1280, settings->defaultScreenWidthWeb);
    EXPECT_EQ(720, settings->defaultScreenHeightWeb);
    EXPECT_FALSE(settings->submitAnalytics);
    EXPECT_EQ("com.example.old", settings->bundleIdentifier);
    EXPECT_EQ("0.9", settings->bundleVersion);
    // Fields the older data lacks keep their defaults.
    EXPECT_EQ(1024, settings->defaultScreenWidth);
    EXPECT_EQ(60, settings->accelerometerFrequency);
}

TEST(PlayerSettingsTest, CheckConsistencyClampsRenderingPathAndColourSpace)
{
    struct Case
    {
        int renderingPath;
        int colorSpace;
        int mobilePath;
        int expectedPath;
        int expectedColorSpace;
    };
    // The rendering path is held to 0 to 3, so -5 becomes 0 and 7 becomes 3. The colour space is
    // held to 0 or 1, so 2 becomes 1 and -1 becomes 0. The mobile path comes through unchanged,
    // even as 9 or -2.
    const Case cases[] = {
        {-5, 0, 9, 0, 0},
        {7, 1, -2, 3, 1},
        {2, 2, 1, 2, 1},
        {0, -1, 5, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderingPath);
        std::unique_ptr<PlayerSettings> settings = MakeSettings();
        settings->m_RenderingPath = c.renderingPath;
        settings->m_ActiveColorSpace = c.colorSpace;
        settings->m_MobileRenderingPath = c.mobilePath;
        settings->CheckConsistency();
        EXPECT_EQ(c.expectedPath, settings->m_RenderingPath);
        EXPECT_EQ(c.expectedColorSpace, settings->m_ActiveColorSpace);
        EXPECT_EQ(c.mobilePath, settings->GetMobileRenderingPath());
    }
}

TEST(PlayerSettingsTest, ColourSpaceInUseNeedsSRGBSupport)
{
    struct Case
    {
        int stored;
        bool (*srgb)();
        int expected;
    };
    // A stored 1 drops to 0 only when a source is set and denies support; with no source it
    // stands. A stored 0 is not raised by available support.
    const Case cases[] = {
        {1, [] { return false; }, 0},
        {1, [] { return true; }, 1},
        {1, nullptr, 1},
        {0, [] { return true; }, 0},
    };
    for (const Case& c : cases)
    {
        SetSRGBSupportSource(c.srgb);
        std::unique_ptr<PlayerSettings> settings = MakeSettings();
        settings->m_ActiveColorSpace = c.stored;
        EXPECT_EQ(c.expected, settings->GetColorSpaceInUse());
        // This query takes no settings object, yet has to agree with the one alive in this pass.
        // Once the loop has destroyed the last of them, it reports the uninitialized value.
        EXPECT_EQ(c.expected, PlayerSettingsValue());
    }
    SetSRGBSupportSource(nullptr);
    // Without settings the engine-wide query has no colour space.
    EXPECT_EQ(kUninitializedColorSpace, PlayerSettingsValue());
}

TEST(PlayerSettingsTest, OrientationsAnswerTheirSwitch)
{
    std::unique_ptr<PlayerSettings> settings = MakeSettings();
    // The position in this array is the orientation code passed to IsOrientationAllowed, so the
    // order matters: 0 is portrait and 3 is landscape left.
    bool PlayerSettings::*const switches[4] = {
        &PlayerSettings::allowedAutorotateToPortrait, &PlayerSettings::allowedAutorotateToPortraitUpsideDown,
        &PlayerSettings::allowedAutorotateToLandscapeRight, &PlayerSettings::allowedAutorotateToLandscapeLeft};
    LoggedErrors().clear();
    SetLogMessageHook(&CaptureLog);
    // Switching off one orientation at a time and asking for all four shows up two codes that are
    // swapped, which setting all of them alike would hide.
    for (int off = 0; off < 4; ++off)
    {
        for (int i = 0; i < 4; ++i)
            (*settings).*switches[i] = i != off;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(i != off, settings->IsOrientationAllowed(i)) << "off " << off << " asked " << i;
    }
    EXPECT_TRUE(LoggedErrors().empty());
    // Codes just past either end, and one further on, are refused with exactly one message each.
    // The list is emptied per code so that messages do not add up.
    for (int bad : {4, -1, 5})
    {
        LoggedErrors().clear();
        EXPECT_FALSE(settings->IsOrientationAllowed(bad));
        EXPECT_EQ((std::vector<std::string>{"orientation out of range"}), LoggedErrors()) << bad;
    }
    // Without this, messages logged by later tests would still go to CaptureLog.
    SetLogMessageHook(nullptr);
}

TEST(PlayerSettingsTest, ConsumersReadTheirCodesFromTheFields)
{
    std::unique_ptr<PlayerSettings> settings = MakeSettings();
    // Pairs of stored code and result. The mapping is no plain shift: 2 gives 4 but 3 gives 3, and
    // codes outside 0 to 4 give -1.
    const int orientationCodes[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 5}, {5, -1}, {-1, -1}};
    for (const auto& c : orientationCodes)
    {
        settings->defaultScreenOrientation = c[0];
        EXPECT_EQ(c[1], settings->GetScreenManagerOrientation()) << c[0];
    }

    // The shell tries 4, 3, 2 and takes the first the settings accept.
    auto firstAccepted = [&](int target)
    {
        settings->targetIOSGraphics = target;
        for (int api : {4, 3, 2})
            if (settings->AcceptsGraphicsAPI(api))
                return api;
        return 0;
    };
    // A target of -1 leaves the choice open, so the first API tried wins. A target of 1 matches
    // none of the three and falls through to 0.
    EXPECT_EQ(4, firstAccepted(-1));
    EXPECT_EQ(4, firstAccepted(4));
    EXPECT_EQ(3, firstAccepted(3));
    EXPECT_EQ(2, firstAccepted(2));
    EXPECT_EQ(0, firstAccepted(1));

    // Recording outranks the music override: with both set the mode is 4, and the override gives 2
    // only without recording.
    const struct
    {
        bool recording;
        bool overrideMusic;
        int mode;
    } sessions[] = {{false, false, 1}, {false, true, 2}, {true, false, 4}, {true, true, 4}};
    for (const auto& c : sessions)
    {
        settings->prepareIOSForRecording = c.recording;
        settings->overrideIPodMusic = c.overrideMusic;
        EXPECT_EQ(c.mode, settings->GetAudioSessionMode());
    }
}

TEST(PlayerSettingsTest, TheClassTableProducesTheRealClassInSlotZero)
{
    EnsureClassesRegistered();
    EXPECT_FALSE(IsPlaceholderClass(PlayerSettings::kClassID));
    Object* object = CreateGameManagerFromCode(PlayerSettings::kClassID);
    ASSERT_NE(nullptr, object);
    PlayerSettings* settings = dynamic_cast<PlayerSettings*>(object);
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(4, settings->defaultScreenOrientation);
    EXPECT_EQ(-1, settings->targetIOSGraphics);
    EXPECT_EQ("com.Company.ProductName", settings->bundleIdentifier);
    EXPECT_TRUE(settings->GetCacheKeySuffix().empty());
    // The slot is shared by the whole process, so its former content is kept and put back. That
    // happens before the object is destroyed, so the slot never points to a dead object.
    Object* previous = ManagerPtrByIndex(kManagerIndexPlayerSettings);
    SetManagerPtrByIndex(kManagerIndexPlayerSettings, object);
    EXPECT_EQ(settings, GetPlayerSettingsPtr());
    EXPECT_EQ(settings, &GetPlayerSettings());
    SetManagerPtrByIndex(kManagerIndexPlayerSettings, nullptr);
    EXPECT_EQ(nullptr, GetPlayerSettingsPtr());
    SetManagerPtrByIndex(kManagerIndexPlayerSettings, previous);
    DestroySingleObject(object);
    EXPECT_EQ(kUninitializedColorSpace, PlayerSettingsValue());
}

class PlayerSettingsCursorTest : public ::testing::Test
{
protected:
    // Classes have to be registered before the texture's class ID can be looked up by name. The
    // cursor state is cleared first because it outlives a single test.
    void SetUp() override
    {
        EnsureClassesRegistered();
        CleanupCursorState();
        m_Texture = ProduceObject(ClassIDFromName("Texture2D"), 0, kMemBaseObject, kCreateObjectDefault);
        m_NotATexture = ProduceObject(1, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, m_Texture);
        ASSERT_NE(nullptr, m_NotATexture);
    }
    // Withdraws the device query a test may have set, so later loads do not consult it, and
    // destroys both objects because the fixture owns them.
    void TearDown() override
    {
        SetPlayerSettingsGfxDeviceQuery(nullptr);
        DestroySingleObject(m_Texture);
        DestroySingleObject(m_NotATexture);
        CleanupCursorState();
    }
    // Comparing floats exactly is fine here, as 2 and 3 have exact representations and the hotspot
    // is expected to arrive unchanged.
    static void ExpectEntry(const CursorState::Entry& entry, int32_t id, float x, float y)
    {
        EXPECT_EQ(0u, entry.reserved);
        EXPECT_EQ(id, entry.textureInstanceID);
        EXPECT_EQ(x, entry.hotspotX);
        EXPECT_EQ(y, entry.hotspotY);
    }

    Object* m_Texture = nullptr;
    Object* m_NotATexture = nullptr;
};

TEST_F(PlayerSettingsCursorTest, ATextureBecomesDefaultAndCurrentCursor)
{
    std::unique_ptr<PlayerSettings> settings = MakeSettings();
    settings->defaultCursor.SetInstanceID(m_Texture->GetInstanceID());
    settings->cursorHotspot = Vector2f(2.0f, 3.0f);
    settings->ApplyDefaultCursor();
    const CursorState* state = GetCursorState();
    ASSERT_NE(nullptr, state);
    ExpectEntry(state->defaultCursor, m_Texture->GetInstanceID(), 2.0f, 3.0f);
    ExpectEntry(state->currentCursor, m_Texture->GetInstanceID(), 2.0f, 3.0f);
    EXPECT_TRUE(state->changed);

    // A later load with a null, a missing or a non-texture reference leaves the cursor as it was.
    for (int32_t id : {0, 987654, m_NotATexture->GetInstanceID()})
    {
        // Fresh settings with a different hotspot: an unchanged 2, 3 proves that a rejected
        // reference does not even move the hotspot. The ID 987654 stands for an object that does
        // not exist.
        std::unique_ptr<PlayerSettings> later = MakeSettings();
        later->defaultCursor.SetInstanceID(id);
        later->cursorHotspot = Vector2f(9.0f, 9.0f);
        later->ApplyDefaultCursor();
        ExpectEntry(GetCursorState()->defaultCursor, m_Texture->GetInstanceID(), 2.0f, 3.0f);
        ExpectEntry(GetCursorState()->currentCursor, m_Texture->GetInstanceID(), 2.0f, 3.0f);
    }
}

TEST_F(PlayerSettingsCursorTest, AfterLoadAppliesTheCursorOnlyWithADevice)
{
    struct Case
    {
        int mode;
        bool (*device)();
        bool applied;
    };
    // The cursor is applied only when a device query is set, it returns true and the mode is 1 or
    // 2. Modes 0 and 3 skip it even with a device.
    const Case cases[] = {
        {1, nullptr, false},
        {1, [] { return false; }, false},
        {1, [] { return true; }, true},
        {2, [] { return true; }, true},
        {0, [] { return true; }, false},
        {3, [] { return true; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Cleared per case, otherwise the changed flag left by an applied case would make the
        // later cases for modes 0 and 3 look applied too.
        CleanupCursorState();
        SetPlayerSettingsGfxDeviceQuery(c.device);
        std::unique_ptr<PlayerSettings> settings = MakeSettings();
        settings->defaultCursor.SetInstanceID(m_Texture->GetInstanceID());
        settings->AfterLoad(c.mode);
        // After the clean-up there may be no state at all, which counts as not applied.
        EXPECT_EQ(c.applied, GetCursorState() != nullptr && GetCursorState()->changed);
    }
}
