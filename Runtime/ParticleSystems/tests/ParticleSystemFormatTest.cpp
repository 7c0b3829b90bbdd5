// The stored form of a particle system: every module through the stream writer and the native,
// swapped and converting readers (written back byte for byte), the settings' checks on read, a
// converting read of data without a module, and the byte order of the swapped settings.
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace FormatTest
{
// Joins the writer's blocks into one array. Byte i lies in block i / kBlockSize at offset i %
// kBlockSize, so i == kBlockSize is the first byte of the second block. The length comes from
// FileLength because the last block need not be full.
std::vector<uint8_t> Collect(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Returns the system's stored bytes in native or swapped order. CompleteWriting has to run before
// Collect, which reads the length and the blocks straight from the writer.
std::vector<uint8_t> Write(ParticleSystem& system, bool swapped)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupWrite(writer);
        system.Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        system.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    return Collect(writer);
}

// The two stream readers take the fields in the code's own order and need data of exactly that
// layout; the two safe readers go by the stored tree and can meet data with other fields.
enum class Reader
{
    kStream,
    kSwappedStream,
    kSafeRead,
    kSwappedSafeRead,
};

// Decides both which form of the bytes a test writes and which flag the converting read gets, so
// the two cannot disagree.
bool IsSwapped(Reader reader)
{
    return reader == Reader::kSwappedStream || reader == Reader::kSwappedSafeRead;
}

// Reads exactly the bytes (a copy of that size, so ASan sees any over-read); the converting
// reads go by the given stored tree.
void Read(ParticleSystem& system, const std::vector<uint8_t>& bytes, Reader reader, const TypeTree& tree)
{
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    // Taken after the resize, which may move the buffer. Its address serves as a table with a
    // single entry, so the whole copy is one block.
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (reader == Reader::kStream)
    {
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, bytes.size());
        system.TransferStreamRead(transfer);
        // A stream reader has no tree to tell it where it is, so ending exactly at the last byte
        // is the proof that it read as many bytes as were written.
        EXPECT_EQ(transfer.EndRead(), bytes.size());
    }
    else if (reader == Reader::kSwappedStream)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        system.TransferStreamReadSwapped(transfer);
        EXPECT_EQ(transfer.EndRead(), bytes.size());
    }
    else
    {
        SafeReadTransfer transfer;
        // One reader class serves both byte orders here: the flag tells it to swap, and the tree
        // supplies the layout.
        transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), IsSwapped(reader) ? UInt32(kSwapEndianess) : 0u);
        system.TransferSafeRead(transfer);
        transfer.EndReadObject();
    }
}

// Builds the type tree from a live system. The tests use it as the stored layout for the
// converting reads and to list the fields.
void TreeOf(ParticleSystem& system, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, &system, sizeof(ParticleSystem));
    system.TransferTypeTree(transfer);
}

// Every module enabled with a value off its default.
void MakeEveryModuleNonDefault(ParticleSystem& system)
{
    ParticleSystemSettings& settings = system.GetSettings();
    settings.lengthInSec = 3.5f;
    settings.startDelay = 0.25f;
    settings.speed = 1.5f;
    // Four different bytes, so a word that is swapped wrongly, or not at all, reads back as
    // another number.
    settings.randomSeed = 0x01020304u;
    // With prewarm the only true one, these four are stored as 0, 1, 0, 0, the pattern that the
    // byte order test expects right after the four words.
    settings.looping = false;
    settings.prewarm = true;
    settings.playOnAwake = false;
    settings.moveWithTransform = false;
    system.GetInitialModule().startLifetime.scalar = 7.0f;
    system.GetInitialModule().gravityModifier = 0.5f;
    system.GetInitialModule().maxNumParticles = 321;
    system.GetShapeModule().enabled = true;
    system.GetShapeModule().radius = 2.0f;
    system.GetEmissionModule().rate.scalar = 12.0f;
    system.GetSizeModule().enabled = true;
    system.GetSizeModule().curve.scalar = 3.0f;
    system.GetRotationModule().enabled = true;
    system.GetRotationModule().curve.scalar = 0.75f;
    system.GetColorModule().enabled = true;
    system.GetColorModule().gradient.maxColor = ColorRGBA32(1, 2, 3, 4);
    system.GetUVModule().enabled = true;
    system.GetUVModule().tilesX = 4;
    system.GetVelocityModule().enabled = true;
    system.GetVelocityModule().y.scalar = 2.0f;
    system.GetForceModule().enabled = true;
    system.GetForceModule().randomizePerFrame = true;
    system.GetExternalForcesModule().enabled = true;
    system.GetExternalForcesModule().multiplier = 2.5f;
    system.GetClampVelocityModule().enabled = true;
    system.GetClampVelocityModule().dampen = 0.5f;
    system.GetSizeBySpeedModule().enabled = true;
    system.GetSizeBySpeedModule().range = Vector2f(1.0f, 4.0f);
    system.GetRotationBySpeedModule().enabled = true;
    system.GetRotationBySpeedModule().range = Vector2f(2.0f, 5.0f);
    system.GetColorBySpeedModule().enabled = true;
    // The lower end stays well below the upper one in this range. A range with equal ends would be
    // altered by the check on read, as the test of data without a module shows, and would not
    // write back identically.
    system.GetColorBySpeedModule().range = Vector2f(0.5f, 6.0f);
    CollisionModule& collision = system.GetCollisionModule();
    collision.enabled = true;
    collision.type = 1;
    collision.bounce = 0.5f;
    collision.quality = 1;
    collision.voxelSize = 2.0f;
    collision.collisionMessages = true;
    system.GetSubModule().enabled = true;
}

// The fields of a system stored before the colour-by-speed module existed.
struct SystemWithoutColorBySpeed
{
    // The same type name as the real class, so the tree made from this struct has the root type of
    // a stored particle system.
    static const char* GetTypeString() { return "ParticleSystem"; }
    // The names and their order follow the real system's list, with ColorBySpeedModule left out
    // between RotationBySpeedModule and CollisionModule. A changed name or type would test
    // something other than a missing module.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        // The settings are transferred one by one, which makes them direct children of the root as
        // in the real system, not a nested node.
        transfer.Transfer(settings.lengthInSec, "lengthInSec");
        transfer.Transfer(settings.startDelay, "startDelay");
        transfer.Transfer(settings.speed, "speed");
        transfer.Transfer(settings.randomSeed, "randomSeed");
        transfer.Transfer(settings.looping, "looping");
        transfer.Transfer(settings.prewarm, "prewarm");
        transfer.Transfer(settings.playOnAwake, "playOnAwake");
        transfer.Transfer(settings.moveWithTransform, "moveWithTransform");
        transfer.Transfer(initial, "InitialModule");
        transfer.Transfer(shape, "ShapeModule");
        transfer.Transfer(emission, "EmissionModule");
        transfer.Transfer(size, "SizeModule");
        transfer.Transfer(rotation, "RotationModule");
        transfer.Transfer(color, "ColorModule");
        transfer.Transfer(uv, "UVModule");
        transfer.Transfer(velocity, "VelocityModule");
        transfer.Transfer(force, "ForceModule");
        transfer.Transfer(externalForces, "ExternalForcesModule");
        transfer.Transfer(clampVelocity, "ClampVelocityModule");
        transfer.Transfer(sizeBySpeed, "SizeBySpeedModule");
        transfer.Transfer(rotationBySpeed, "RotationBySpeedModule");
        transfer.Transfer(collision, "CollisionModule");
        transfer.Transfer(sub, "SubModule");
    }
    PPtr<GameObject> gameObject;
    ParticleSystemSettings settings;
    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    CollisionModule collision;
    SubModule sub;
};

// m_GameObject's file and path IDs come first.
constexpr size_t kSettingsAt = 12;

class ParticleSystemFormatTest : public ParticleTest::ParticleWorld
{
protected:
    // Makes a bare system through the object factory, with no game object set up for it, and notes
    // it in m_Made. A test may call this many times and need not destroy anything itself.
    ParticleSystem& Make()
    {
        Object* object = Object::Produce(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Made.push_back(object);
        return static_cast<ParticleSystem&>(*object);
    }
    void TearDown() override
    {
        // The systems belong to this fixture, so they are destroyed here, before the world they
        // were made in is torn down.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        ParticleWorld::TearDown();
    }
    std::vector<Object*> m_Made;
};

// Each reader fills a fresh system, which is then written again in native form and compared with
// the original's native bytes. One comparison thus covers every stored field, whichever order the
// bytes were read in.
TEST_F(ParticleSystemFormatTest, EveryModuleWritesBackIdenticallyFromEveryReader)
{
    ParticleSystem& original = Make();
    MakeEveryModuleNonDefault(original);
    TypeTree tree;
    TreeOf(original, tree);
    const std::vector<uint8_t> native = Write(original, false);
    const std::vector<uint8_t> swapped = Write(original, true);
    // Swapping moves bytes within a value and adds none, so the sizes agree. The contents must
    // differ, or the swapped readers would be tested on native data.
    ASSERT_EQ(native.size(), swapped.size());
    EXPECT_NE(native, swapped);
    for (Reader reader : {Reader::kStream, Reader::kSwappedStream, Reader::kSafeRead, Reader::kSwappedSafeRead})
    {
        SCOPED_TRACE(int(reader));
        ParticleSystem& read = Make();
        Read(read, IsSwapped(reader) ? swapped : native, reader, tree);
        EXPECT_EQ(Write(read, false), native);
        // Reading has to set this flag, since whatever was derived from the former module values
        // no longer fits the new ones.
        EXPECT_TRUE(read.GetRuntime().invalidateProcedural);
        // These direct checks guard against a field that is neither written nor read: the byte
        // comparison alone would not notice it.
        EXPECT_TRUE(read.GetCollisionModule().enabled && read.GetSubModule().enabled);
        EXPECT_EQ(read.GetSettings().randomSeed, 0x01020304u);
    }
}

TEST_F(ParticleSystemFormatTest, TheFieldsAreStoredInOrder)
{
    ParticleSystem& system = Make();
    TypeTree tree;
    TreeOf(system, tree);
    std::vector<std::string> names;
    // Visits only the root's direct children, so the fields inside the modules are not listed; the
    // modules appear as one name each.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.emplace_back(child.Name());
    EXPECT_EQ(std::string(tree.Root().Type()), "ParticleSystem");
    EXPECT_EQ(names, (std::vector<std::string>{
                         "m_GameObject", "lengthInSec", "startDelay", "speed", "randomSeed", "looping", "prewarm",
                         "playOnAwake", "moveWithTransform", "InitialModule", "ShapeModule", "EmissionModule",
                         "SizeModule", "RotationModule", "ColorModule", "UVModule", "VelocityModule", "ForceModule",
                         "ExternalForcesModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule",
                         "ColorBySpeedModule", "CollisionModule", "SubModule"}));
    const TypeTreeIterator sub = FindTypeTreeNodeByPath(tree.Root(), "SubModule");
    std::vector<std::string> subNames;
    // Type and name are joined, so a reference that keeps its name but is stored as another type
    // fails as well.
    for (TypeTreeIterator child = sub.FirstChild(); !child.IsNull(); child = child.NextSibling())
        subNames.emplace_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(subNames, (std::vector<std::string>{
                            "enabled:bool", "subEmitterBirth:PPtr<ParticleSystem>",
                            "subEmitterBirth1:PPtr<ParticleSystem>", "subEmitterCollision:PPtr<ParticleSystem>",
                            "subEmitterCollision1:PPtr<ParticleSystem>", "subEmitterDeath:PPtr<ParticleSystem>",
                            "subEmitterDeath1:PPtr<ParticleSystem>"}));
}

TEST_F(ParticleSystemFormatTest, ReadsCheckTheSettings)
{
    // The first three values are stored and the last three are expected after the read.
    struct Case
    {
        float length, delay, speed;
        float readLength, readDelay, readSpeed;
    };
    // The first row lies below the limits: length 0 becomes 0.1, and the negative delay and speed
    // become 0. In the second row only the length is too large, 200000 becoming 100000, while
    // delay 3 and speed 0.5 come back unchanged.
    const Case cases[] = {
        {0.0f, -1.0f, -2.0f, 0.1f, 0.0f, 0.0f},
        {200000.0f, 3.0f, 0.5f, 100000.0f, 3.0f, 0.5f},
    };
    TypeTree tree;
    // One tree serves all cases, because the layout does not depend on the values a system holds.
    TreeOf(Make(), tree);
    for (const Case& c : cases)
        for (Reader reader : {Reader::kStream, Reader::kSwappedStream, Reader::kSafeRead, Reader::kSwappedSafeRead})
        {
            // Names the reader in a failure message, as the same expectations run for all four.
            SCOPED_TRACE(int(reader));
            ParticleSystem& stored = Make();
            stored.GetSettings().lengthInSec = c.length;
            stored.GetSettings().startDelay = c.delay;
            stored.GetSettings().speed = c.speed;
            // The check after writing changes the source only once its bytes are out.
            const std::vector<uint8_t> bytes = Write(stored, IsSwapped(reader));
            ParticleSystem& read = Make();
            // The out-of-range values are in the bytes themselves, so the corrected results can
            // only come from the reading side.
            Read(read, bytes, reader, tree);
            EXPECT_EQ(read.GetSettings().lengthInSec, c.readLength);
            EXPECT_EQ(read.GetSettings().startDelay, c.readDelay);
            EXPECT_EQ(read.GetSettings().speed, c.readSpeed);
        }
}

TEST_F(ParticleSystemFormatTest, DataWithoutAModuleKeepsItsValuesAndChecksThem)
{
    // The tree and the bytes both come from this struct, so they agree with each other and differ
    // from the current layout by one module.
    SystemWithoutColorBySpeed old;
    old.collision.bounce = 0.25f;
    TypeTree tree;
    GenerateTypeTree(old, tree);
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    transfer.Transfer(old, "Base");
    // Finishes the writer before Collect copies its bytes, in the same order as in Write.
    transfer.CompleteWriting();
    const std::vector<uint8_t> bytes = Collect(writer);

    ParticleSystem& read = Make();
    // Set before the read, with equal ends, so that two things show: y still being 5 means the
    // absent module was left alone, and x having moved means the check ran on it all the same.
    read.GetColorBySpeedModule().range = Vector2f(5.0f, 5.0f);
    // Only a converting read can be used here. A stream reader would take the collision module's
    // bytes for the colour-by-speed module and be out of step from there on.
    Read(read, bytes, Reader::kSafeRead, tree);
    // The collision module follows the gap, so its value arriving intact shows that the reader
    // found its place again after the absent module.
    EXPECT_EQ(read.GetCollisionModule().bounce, 0.25f);
    EXPECT_FALSE(read.GetColorBySpeedModule().enabled);
    // The check keeps the lower end 0.001 below the upper one: 5 and 5 become 4.999 and 5. The
    // expected value is computed in float as well, so the exact comparison holds.
    EXPECT_EQ(read.GetColorBySpeedModule().range.x, 5.0f - 0.001f);
    EXPECT_EQ(read.GetColorBySpeedModule().range.y, 5.0f);
    EXPECT_TRUE(read.GetRuntime().invalidateProcedural);
}

TEST_F(ParticleSystemFormatTest, TheSwappedFormSwapsTheFourWordsAndNotTheFourBooleans)
{
    ParticleSystem& system = Make();
    MakeEveryModuleNonDefault(system);
    const std::vector<uint8_t> native = Write(system, false);
    const std::vector<uint8_t> swapped = Write(system, true);
    // The words are length, delay, speed and seed, at offsets 12, 16, 20 and 24. Each is mirrored
    // within its own four bytes: for word 0, swapped byte 12 equals native byte 15, and swapped
    // byte 15 equals native byte 12.
    for (size_t word = 0; word < 4; ++word)
        for (size_t b = 0; b < 4; ++b)
            EXPECT_EQ(swapped[kSettingsAt + word * 4 + b], native[kSettingsAt + word * 4 + 3 - b]);
    const uint8_t bools[] = {0, 1, 0, 0}; // looping, prewarm, playOnAwake, moveWithTransform
    for (size_t b = 0; b < 4; ++b)
    {
        // The booleans take one byte each, at offsets 28 to 31, directly after the words. Were
        // they swapped as a group of four, the 1 would move from the second place to the third.
        EXPECT_EQ(native[kSettingsAt + 16 + b], bools[b]);
        EXPECT_EQ(swapped[kSettingsAt + 16 + b], bools[b]);
    }
    float length = 0.0f;
    // Copied out with memcpy because the byte array gives no guarantee of a float at that address.
    // Reading 3.5 also confirms that the settings start at kSettingsAt and that the native form
    // needs no conversion.
    std::memcpy(&length, native.data() + kSettingsAt, 4);
    EXPECT_EQ(length, 3.5f);
}
} // namespace FormatTest
