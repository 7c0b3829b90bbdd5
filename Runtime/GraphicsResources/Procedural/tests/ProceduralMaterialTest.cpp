// Procedural materials on the test's thread: packing on the kit's call log, input rules, the $time
// animation, memory budgets, image inputs, the disk cache and the stored forms.
#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Platform/SubstanceKit/SubstanceKitTestControl.h"
#include "Platform/SubstanceKit/SubstanceKitWriter.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Procedural/tests/ProceduralTestSupport.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace
{
namespace Kit = SubstanceKit::TestControl;

// Returns the bytes by value, so a test can keep them while the texture is generated again. The
// index is the place in the material's texture list and must be below its size.
std::vector<uint8_t> BakedOf(ProceduralMaterial* material, size_t index = 0)
{
    return material->GetTextures()[index]->GetBakedData();
}

// Serializes the object into the plain stream form that ReadObject takes. Writing may change the
// object itself: a material with an empty prototype name has it filled in here.
std::vector<uint8_t> WriteObject(Object& object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    object.TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    // The length is taken after CompleteWriting, when the writer has received everything.
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer stores its data in blocks of kBlockSize, so byte i lies in block i / kBlockSize
    // at offset i % kBlockSize.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Reads the fields back over an existing object. The final check demands that reading consumes
// exactly as many bytes as writing produced, so a field handled by one side and not by the other
// fails here.
void ReadObject(Object& object, const std::vector<uint8_t>& bytes)
{
    // The cacher takes a pointer to a writable block, and the input is const, so it works on a
    // copy passed as one single block.
    std::vector<uint8_t> copy(bytes);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size());
    object.TransferStreamRead(transfer);
    EXPECT_EQ(transfer.EndRead(), bytes.size());
}

// --- Packing ---

TEST_F(ProceduralTest, PackagePushedOncePerPrototypeAndAgainForARepeatedOne)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    Kit::SetRecording(true);
    ProceduralMaterialSpec flat;
    ProceduralMaterialSpec second;
    second.prototype = "Second";
    second.outputUID = 200;
    second.colorInputUID = 2;
    // The two materials use different graphs of one archive, so a single push of the package
    // serves both.
    PackSubstances({MakeMaterial(archive, flat), MakeMaterial(archive, second)});
    EXPECT_EQ(Kit::CountCalls(Kit::TakeCallLog(), "LinkerHandlePushAssemblyMemory"), 1);

    ProceduralMaterial* a = MakeMaterial(archive, flat);
    ProceduralMaterial* b = MakeMaterial(archive, flat);
    // Empties the log, so that the next count covers the coming pack alone.
    Kit::TakeCallLog();
    // Both materials now want the graph "Flat". One push provides that graph once, so the package
    // has to be pushed a second time, though both still end up on one shared handle.
    PackSubstances({a, b});
    EXPECT_EQ(Kit::CountCalls(Kit::TakeCallLog(), "LinkerHandlePushAssemblyMemory"), 2);
    ASSERT_NE(a->GetSubstanceHandle(), nullptr);
    EXPECT_EQ(a->GetSubstanceHandle(), b->GetSubstanceHandle());
    // The second push renamed the repeated graph's UIDs; each material asks for its own output.
    EXPECT_NE(a->GetTextures()[0]->declaredUID, b->GetTextures()[0]->declaredUID);
    // The push marks on the archive belong to one pack. If they stayed set, a later pack would
    // take the package for already pushed.
    EXPECT_FALSE(archive->pushedToLinker);
    EXPECT_TRUE(archive->pushedPrototypes.empty());
}

TEST_F(ProceduralTest, FailedSelectionMarksOnlyItsMaterial)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterialSpec one;
    // With one texture, the first material has a single output to select.
    one.textureCount = 1;
    ProceduralMaterialSpec two;
    two.prototype = "Second";
    two.outputUID = 200;
    two.colorInputUID = 2;
    ProceduralMaterial* first = MakeMaterial(archive, one);
    ProceduralMaterial* second = MakeMaterial(archive, two);
    // Selections run from the last material to the first: the first select is the second's.
    Kit::FailCall("LinkerHandleSelectOutputs", 2, 42);
    PackSubstances({first, second});
    // The failure stays with the material whose selection failed: it gets no handle, while the
    // other one is still linked and usable.
    EXPECT_TRUE(second->HasFlag(kProceduralBroken));
    EXPECT_EQ(second->GetSubstanceHandle(), nullptr);
    EXPECT_FALSE(first->HasFlag(kProceduralBroken));
    EXPECT_NE(first->GetSubstanceHandle(), nullptr);
    EXPECT_TRUE(LogHas("Failed to pack substance (Substance_Linker_Select_Select, 42)"));
}

TEST_F(ProceduralTest, RuntimeCopyPackedAloneReusesTheStoredBinary)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterial* source = MakeMaterial(archive, ProceduralMaterialSpec());
    ProceduralMaterial* copy = source->Clone();
    ProceduralMaterial* second = source->Clone();
    // The clones join the fixture's object list, so that they are cleaned up with the objects the
    // helpers made.
    m_Objects.push_back(copy);
    m_Objects.push_back(second);
    ASSERT_TRUE(copy->HasFlag(kProceduralRuntimeCopy));
    Kit::SetRecording(true);
    // Packing a runtime copy alone links once and stores the linked binary in the archive under
    // the prototype name.
    PackSubstances({copy});
    EXPECT_EQ(Kit::CountCalls(Kit::TakeCallLog(), "LinkerHandleLink"), 1);
    EXPECT_TRUE(archive->HasLinkedData("Flat"));
    // The second copy has the same prototype, so it finds the stored binary: no link at all, just
    // one handle initialised from that data.
    PackSubstances({second});
    const std::vector<std::string> log = Kit::TakeCallLog();
    EXPECT_EQ(Kit::CountCalls(log, "LinkerHandleLink"), 0);
    EXPECT_EQ(Kit::CountCalls(log, "HandleInit"), 1);
    EXPECT_NE(second->GetSubstanceHandle(), nullptr);
    EXPECT_FALSE(second->HasFlag(kProceduralBroken));
}

TEST_F(ProceduralTest, LinkedDataSavedTwiceKeepsTheFirst)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    // The arrays differ in length and content, so the size and the last byte below show which of
    // the two was kept.
    const uint8_t a[3] = {1, 2, 3}, b[2] = {9, 9};
    EXPECT_TRUE(archive->SaveLinkedData("P", a, 3));
    // A second save under the same name is refused, logged and answered with false. The 3 bytes
    // saved first stay as they were.
    EXPECT_FALSE(archive->SaveLinkedData("P", b, 2));
    EXPECT_EQ(archive->GetLinkedDataSize("P"), 3u);
    EXPECT_EQ(archive->GetLinkedData("P")[2], 3);
    EXPECT_TRUE(LogHas("Trying to save linked substance data to a package that already has it"));
}

TEST_F(ProceduralTest, Argb32OutputPutsRedInSlotOneAndAlphaInSlotZero)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterialSpec desc;
    desc.flags = kProceduralReadable;
    // Half alpha differs from the full red, so swapped channels would show. 0.5 * 255 is 127.5,
    // which is stored as 128.
    desc.color[3] = 0.5f;
    ProceduralMaterial* material = MakeMaterial(archive, desc);
    // The format must be set before the material is packed, because packing is where the output
    // channels are put in order.
    material->GetTextures()[0]->SetTextureFormat(kTexFormatARGB32);
    ProcessAll();
    const std::vector<uint8_t> baked = BakedOf(material);
    ASSERT_EQ(baked.size(), 4u * 4u * 4u);
    EXPECT_EQ(baked[0], 128); // A
    EXPECT_EQ(baked[1], 255); // R
    EXPECT_EQ(baked[2], 0);
    EXPECT_EQ(baked[3], 0);
}

TEST_F(ProceduralTest, CompressedOutputFormatFailsTheShuffle)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterialSpec desc;
    desc.format = 0; // PVRTC
    ProceduralMaterial* material = MakeMaterial(archive, desc);
    // Packing alone is enough here: the shuffle step belongs to it, so the material is broken
    // before anything is computed.
    PackSubstances({material});
    EXPECT_TRUE(material->HasFlag(kProceduralBroken));
    EXPECT_TRUE(LogHas("Failed to pack substance (ShuffleOutputs, 4)"));
}

TEST_F(ProceduralTest, MaterialWithoutTexturesIsBrokenAndNeverLinked)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterialSpec desc;
    desc.textureCount = 0;
    ProceduralMaterial* material = MakeMaterial(archive, desc);
    // The material is broken as soon as it is made, with no pack run. It must not count as
    // processing either, or whoever waits for it would never see it finish.
    EXPECT_TRUE(material->HasFlag(kProceduralBroken));
    EXPECT_FALSE(material->IsProcessing());
}

// --- Inputs ---

struct InputCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits or underscores.
    const char* name;
    int internalType;
    int type;
    bool clamp;
    float minimum, maximum;
    // The values an enum input accepts, in order. The order matters, since a value that matches
    // none of them falls back to the first.
    std::vector<int> enumItems;
    float given;
    float expected; // NaN: stays NaN
};

class ProceduralInputTest : public ProceduralTest, public testing::WithParamInterface<InputCase>
{
};

TEST_P(ProceduralInputTest, AppliesTheRule)
{
    const InputCase& c = GetParam();
    ProceduralMaterialSpec desc;
    desc.loadingBehavior = 0;
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), desc);
    SubstanceInput input;
    input.name = "v";
    input.internalType = c.internalType;
    input.type = c.type;
    input.minimum = c.minimum;
    input.maximum = c.maximum;
    input.flags = c.clamp ? uint32_t(kSubstanceInputClamp) : 0u;
    for (int item : c.enumItems)
        input.enumValues.push_back({item, "item"});
    // The input is added to the material directly and is not part of the package, so the case
    // tests the material's own rule and needs no computation.
    material->m_Inputs.push_back(input);
    SubstanceValue value;
    value.scalar[0] = c.given;
    material->ApplyInputValue("v", value);
    // The input is looked up again by name, because push_back stored a copy and the local variable
    // never sees the change.
    const float result = material->FindInput("v")->value.scalar[0];
    // NaN compares unequal even to itself, so EXPECT_EQ could not confirm it.
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(result));
    else
        EXPECT_EQ(result, c.expected);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Integers are cut toward zero: -1.7 gives -1, not -2. Clamping brings 10.6 to 10 and -3.7 to 0,
// and lets NaN through. An enum value is compared by its whole part: 5.9 counts as 5, matches none
// of 1, 4 and 9 and takes the first item, while 4.99 counts as 4, matches and is kept as 4.99.
INSTANTIATE_TEST_SUITE_P(Rules, ProceduralInputTest,
                         testing::Values(InputCase{"ClampedIntHigh", 4, 1, true, 0, 10, {}, 10.6f, 10.0f},
                                         InputCase{"ClampedIntLow", 4, 1, true, 0, 10, {}, -3.7f, 0.0f},
                                         InputCase{"UnclampedInt", 4, 1, false, 0, 10, {}, -1.7f, -1.0f},
                                         InputCase{"ClampedFloatNaN", 0, 1, true, 0, 1, {}, kNaN, kNaN},
                                         InputCase{"EnumNoMatch", 4, 7, true, 0, 10, {1, 4, 9}, 5.9f, 1.0f},
                                         InputCase{"EnumMatch", 0, 7, false, 0, 10, {1, 4, 9}, 4.99f, 4.99f}),
                         [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST_F(ProceduralTest, SameValueMarksNothingAndImageTypesCompareNothing)
{
    ProceduralMaterialSpec desc;
    desc.loadingBehavior = 4;
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), desc);
    SubstanceInput& color = *material->FindInput("color");
    // Clears the flags the input was made with, so that a change mark found below can come from
    // ApplyInputValue alone.
    color.flags = 0;
    SubstanceValue same;
    // Copies all four components of the colour. One that differed would make the value count as
    // changed.
    std::copy(color.value.scalar, color.value.scalar + 4, same.scalar);
    material->ApplyInputValue("color", same);
    // An equal value marks neither the input nor the material, so it causes no new generation.
    EXPECT_EQ(color.flags & kSubstanceInputChanged, 0u);
    EXPECT_FALSE(material->HasFlag(kProceduralInputsChanged));

    // Internal types 5 to 7 have no component count: nothing compared or copied.
    SubstanceInput text;
    text.name = "text";
    text.internalType = 6;
    text.type = 1;
    text.value.scalar[0] = 7.0f;
    material->m_Inputs.push_back(text);
    SubstanceValue other;
    other.scalar[0] = 1.0f;
    // The given 1 differs from the stored 7, so the 7 found afterwards shows that the value was
    // not copied.
    material->ApplyInputValue("text", other);
    EXPECT_EQ(material->FindInput("text")->value.scalar[0], 7.0f);
}

TEST_F(ProceduralTest, StoredFormsFollowTheirRules)
{
    // Format 7 reads back as 0 and generates PVRTC_RGBA4.
    ProceduralMaterialSpec desc;
    desc.loadingBehavior = 0;
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), desc);
    ProceduralTexture* texture = material->GetTextures()[0];
    texture->m_Format = 7;
    // The object is read back over itself. In memory it still held 7 until then, so the 0 comes
    // from the stored form.
    ReadObject(*texture, WriteObject(*texture));
    EXPECT_EQ(texture->m_Format, 0);
    texture->ComputeTextureFormat();
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatPVRTC_RGBA4);

    // An empty prototype name takes the object's name; inputs read back must push, not hint.
    material->SetName("Rock");
    material->m_PrototypeName.clear();
    material->SetStoredFlags(0x10000);
    // The input is stored with the hint mark alone. Reading must replace it by the push mark, not
    // add to it, which is why the check below compares the whole flag word.
    material->FindInput("color")->flags = kSubstanceInputHintPending;
    const std::vector<uint8_t> stored = WriteObject(*material);
    // These two checks look at the live object before anything is read: writing itself filled in
    // the prototype name and left no mark of changed inputs.
    EXPECT_EQ(material->m_PrototypeName, "Rock");
    EXPECT_EQ(material->GetFlags() & kProceduralInputsChanged, 0u);
    ReadObject(*material, stored);
    EXPECT_EQ(material->FindInput("color")->flags, uint32_t(kSubstanceInputMustPush));
    EXPECT_EQ(material->m_PrototypeName, "Rock");
}

// Data of version 2 or below keeps one "m_MaximumSize": 10 reads as 10 x 10. Today's data keeps
// both sizes.
TEST_F(ProceduralTest, OldDataReadsItsMaximumSizeAsBothSizes)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterial* material = MakeMaterial(archive, ProceduralMaterialSpec());
    // Versions 2 and 1 take the old path. Version 5 is the counter-check, which keeps the names
    // and must keep both sizes.
    for (const int version : {2, 1, 5})
    {
        SCOPED_TRACE(version);
        // The two sizes differ, so that the result shows which of them the height was taken from.
        material->m_Width = 10;
        material->m_Height = 7;
        const std::vector<uint8_t> bytes = WriteObject(*material);
        TypeTree tree;
        {
            // The type tree describes the layout of the bytes just written. The inner scope ends
            // the transfer before the tree is edited.
            TypeTreeTransfer transfer(tree, 0, material, sizeof(ProceduralMaterial));
            material->TransferTypeTree(transfer);
        }
        // The version is on the root node and tells the reader how old the data is. The bytes
        // themselves stay as today's code wrote them.
        tree.NodeAt(0).m_Version = SInt16(version);
        if (version <= 2)
        {
            TypeTreeIterator width = FindTypeTreeNodeByPath(tree.Root(), "m_Width");
            ASSERT_FALSE(width.IsNull());
            // Renaming the node turns the stored width 10 into the old single field. The m_Height
            // node stays in the tree with its 7, which the old rule has to override.
            tree.SetName(width, "m_MaximumSize");
        }
        // Overwrites both sizes, so that the 10 and 7 expected below can come from the read alone.
        material->m_Width = 1;
        material->m_Height = 1;
        std::vector<uint8_t> copy(bytes);
        // Makes the block one byte longer than the data, so that the data ends inside the block
        // and not at its edge. The cacher gets both lengths.
        copy.resize(bytes.size() + 1);
        uint8_t* block = copy.data();
        MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
        SafeReadTransfer transfer;
        transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
        material->TransferSafeRead(transfer);
        transfer.EndReadObject();
        EXPECT_EQ(material->m_Width, 10);
        // Old data gives 10 x 10, since its single size serves both. Version 5 still gives 10 x 7.
        EXPECT_EQ(material->m_Height, version <= 2 ? 10 : 7);
    }
}

// --- Animation ---

TEST_F(ProceduralTest, TimeQueuedOnlyOnceTheRateHasPassed)
{
    ProceduralMaterialSpec desc;
    desc.loadingBehavior = 0;
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), desc);
    SubstanceInput time;
    time.name = "$time";
    time.internalType = 0;
    material->m_Inputs.push_back(time);
    // The rate is in milliseconds, while the times passed below are in seconds.
    EXPECT_EQ(material->m_AnimationUpdateRate, 42);
    // 30 ms have passed since time 0, less than 42, so the input keeps its 0.
    material->UpdateAnimation(0.030f);
    EXPECT_EQ(material->FindInput("$time")->value.scalar[0], 0.0f);
    // 50 ms since time 0 exceed 42, so the time is queued and remembered as the last update.
    material->UpdateAnimation(0.050f);
    EXPECT_EQ(material->FindInput("$time")->value.scalar[0], 0.050f);
    // Only 30 ms have passed since the update at 0.050, so nothing is queued. The rate counts from
    // the last queued time, not from the last call.
    material->UpdateAnimation(0.080f);
    EXPECT_EQ(material->FindInput("$time")->value.scalar[0], 0.050f);
    EXPECT_EQ(material->lastAnimationTime, 0.050f);
}

// --- Budget ---

TEST_F(ProceduralTest, BudgetsFollowTheTable)
{
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), ProceduralMaterialSpec());
    PackSubstances({material});
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    // Drops the budgets set during packing, so that the list below holds just the calls made here.
    Kit::TakeBudgetLog();
    // Without the first flag the handle gets the idle budget of one byte. With it, the handle gets
    // the working budget of its level, 64 MiB at first. The second flag raises the level by one.
    System().ApplyMemoryBudget(material, false, false);
    System().ApplyMemoryBudget(material, true, false);
    for (int i = 0; i < 3; ++i)
        System().ApplyMemoryBudget(material, true, true);
    const std::vector<uint32_t> budgets = Kit::TakeBudgetLog();
    // The three raises give 128 MiB, 256 MiB and then 0, which stands for no limit and is the last
    // level, 3.
    EXPECT_EQ(budgets, (std::vector<uint32_t>{1, 64u << 20, 128u << 20, 256u << 20, 0}));
    EXPECT_EQ(material->GetComputeBudgetLevel(), 3);
    // With no limit the kit asks for nothing more.
    System().QueueRebuild(material);
    ProcessAll();
    EXPECT_EQ(material->GetComputeBudgetLevel(), 3);
}

// The kit keeps the last budget it took when it refuses a new one: a computation at the last level
// (no limit) can then still be short of memory and ask for more, and the answer is to change nothing
// (a further step would wrap to the smallest budget).
TEST_F(ProceduralTest, ARaiseAtTheLastBudgetLevelChangesNothing)
{
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), ProceduralMaterialSpec());
    ProcessAll();
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    // Each raise goes up one level, so three of them bring the material from level 0 to the last
    // one, 3.
    for (int i = 0; i < 3; ++i)
        System().ApplyMemoryBudget(material, true, true);
    ASSERT_EQ(material->GetComputeBudgetLevel(), 3);
    // The kit holds the cache budget (one byte) and refuses the computation's own.
    System().ApplyMemoryBudget(material, false, false);
    Kit::TakeBudgetLog();
    // Both logs are emptied here, since the checks at the end allow no budget and no message from
    // before.
    TakeLog();
    Kit::FailCall("HandleSetHardResources", 1, 7);
    SubstanceValue red;
    // Alpha stays 0, so the value differs from the (1, 0, 0, 1) the material was made with, and
    // the rebuild has something to compute.
    red.scalar[0] = 1.0f;
    material->QueueInputValue("color", red);
    System().QueueRebuild(material);
    ProcessAll();
    EXPECT_EQ(material->GetComputeBudgetLevel(), 3);
    // Only the cache budget comes back once the computation is over; a wrapped raise would have set
    // the smallest working budget.
    for (uint32_t budget : Kit::TakeBudgetLog())
        EXPECT_EQ(budget, 1u);
    // The whole log is compared: the refused budget is reported once, and the request for more
    // memory adds no message.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Failed to set substance memory budget"}));
}

TEST_F(ProceduralTest, TwoRequestsOnOneHandleKeepTheWorkingBudget)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterialSpec second;
    second.prototype = "Second";
    second.outputUID = 200;
    second.colorInputUID = 2;
    // The two materials use different graphs of one archive, so they are linked together and share
    // one handle and its budget.
    MakeMaterial(archive, ProceduralMaterialSpec());
    MakeMaterial(archive, second);
    Kit::TakeBudgetLog();
    ProcessOne(); // links both, computes the first
    ProcessOne();
    // After the first computation another request still waits on the same handle, so its budget is
    // not lowered. The one byte is set once the second is done, which saves releasing and
    // rebuilding the kit's memory in between.
    EXPECT_EQ(Kit::TakeBudgetLog(), (std::vector<uint32_t>{64u << 20, 64u << 20, 1}));
}

// --- Image inputs ---

class ProceduralImageTest : public ProceduralTest
{
protected:
    // Makes a material of the "Tint" graph, which combines a colour with an image, and asks for
    // its textures. The image input uses the given pixel format; a null source leaves the input
    // without a texture. The caller still has to run ProcessAll.
    ProceduralMaterial* MakeTint(Texture2D* source, uint32_t pixelFormat)
    {
        std::vector<uint8_t> package = ProceduralTestPackage();
        // The standard package already asks for its image in RGB8, so a package is written here
        // just for the other formats.
        if (pixelFormat != SubstanceKit::kPixelRGB8)
        {
            // The same graphs with the image asked in another format.
            using namespace SubstanceKit;
            WriterGraph tint{"Tint", {}, {}};
            WriterInput color;
            color.uid = 3;
            color.type = kInputFloat4;
            color.name = "color";
            tint.inputs.push_back(color);
            WriterInput image;
            image.uid = 4;
            image.type = kInputImage;
            image.name = "image";
            image.imageWidth = 1;
            image.imageHeight = 2;
            image.imageFormat = pixelFormat;
            tint.inputs.push_back(image);
            WriterOutput out;
            out.uid = 300;
            out.kind = kOutputTint;
            out.colorInputUID = 3;
            out.secondInputUID = 4;
            // Sizes are given as powers of two: 0 and 1 mean 1 x 2 texels, the size of the image.
            // At 4 bytes a texel this is the 8 bytes the tests expect.
            out.log2Width = 0;
            out.log2Height = 1;
            tint.outputs.push_back(out);
            package = WritePackage({tint});
        }
        ProceduralMaterialSpec desc;
        desc.prototype = "Tint";
        desc.outputUID = 300;
        desc.colorInputUID = 3;
        desc.flags = kProceduralReadable;
        // White leaves the image's colours as they are, so the baked texels show what the kit
        // received.
        desc.color[0] = desc.color[1] = desc.color[2] = desc.color[3] = 1.0f;
        desc.loadingBehavior = 0;
        ProceduralMaterial* material = MakeMaterial(MakeArchive(package), desc);
        SubstanceInput image;
        image.name = "image";
        image.type = 8;
        image.internalType = 5;
        image.internalIdentifier = 4;
        // Ties the image to output 300, the one the material's texture asks for, so that a new
        // image affects that texture.
        image.alteredTexturesUID.insert(300);
        // The input refers to its texture by instance ID, and 0 means none. An ID can outlive its
        // object, which the test with the destroyed source relies on.
        image.value.texture.SetInstanceID(source != nullptr ? source->GetInstanceID() : 0);
        material->m_Inputs.push_back(image);
        // References are resolved after the image input is added, or its texture would be left
        // out, and before the rebuild that reads it.
        material->ResolveReferences();
        material->RebuildTextures();
        return material;
    }
    // Makes a readable image one texel wide and two high. Its rows differ, dark (30, 60, 90) then
    // white, so that a change of row order shows, and the three dark channels differ, so that a
    // channel swap shows too.
    Texture2D* MakeSource()
    {
        auto* texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(1, 2, kTexFormatRGB24, 0, 1, 0);
        ColorRGBA32 pixels[2];
        pixels[0].r = 30, pixels[0].g = 60, pixels[0].b = 90, pixels[0].a = 255;
        pixels[1].r = pixels[1].g = pixels[1].b = pixels[1].a = 255;
        texture->SetPixels32(0, pixels, 2);
        m_Objects.push_back(texture);
        return texture;
    }
};

TEST_F(ProceduralImageTest, RgbInputReachesTheKitRowSwapped)
{
    ProceduralMaterial* material = MakeTint(MakeSource(), SubstanceKit::kPixelRGB8);
    ProcessAll();
    const std::vector<uint8_t> baked = BakedOf(material);
    ASSERT_EQ(baked.size(), 8u);
    // The source's second row, white, comes first in the output, and its first row follows.
    EXPECT_EQ(std::vector<uint8_t>(baked.begin(), baked.begin() + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(baked.begin() + 4, baked.end()), (std::vector<uint8_t>{30, 60, 90, 255}));
}

TEST_F(ProceduralImageTest, LuminanceInputAveragesTheChannels)
{
    ProceduralMaterial* material = MakeTint(MakeSource(), SubstanceKit::kPixelL8);
    ProcessAll();
    const std::vector<uint8_t> baked = BakedOf(material);
    ASSERT_EQ(baked.size(), 8u);
    EXPECT_EQ(baked[0], 255);
    // Byte 4 starts the second texel, which holds the source's first row: (30 + 60 + 90) / 3 = 60.
    EXPECT_EQ(baked[4], 60);
}

TEST_F(ProceduralImageTest, DestroyedSourceGivesTransparentBlack)
{
    Texture2D* source = MakeSource();
    ProceduralMaterial* material = MakeTint(source, SubstanceKit::kPixelRGB8);
    // The source leaves the fixture's list before it is destroyed, or the cleanup would destroy it
    // a second time. The material already exists and is left with an ID that finds no object.
    std::erase(m_Objects, static_cast<Object*>(source));
    DestroySingleObject(source);
    ProcessAll();
    const std::vector<uint8_t> baked = BakedOf(material);
    ASSERT_EQ(baked.size(), 8u);
    // RGB24 keeps no alpha: the kit reads the image as opaque.
    EXPECT_EQ(std::vector<uint8_t>(baked.begin(), baked.begin() + 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(ProceduralImageTest, UnreadableSourceGivesOpaqueRedWithTheMessages)
{
    // A texture without CPU data cannot be read.
    auto* empty = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Reset without InitTexture leaves a live object with no pixels. Unlike a destroyed source it
    // is found, so it takes the error path and not the black one.
    empty->Reset();
    m_Objects.push_back(empty);
    ProceduralMaterial* material = MakeTint(empty, SubstanceKit::kPixelRGB8);
    ProcessAll();
    const std::vector<uint8_t> baked = BakedOf(material);
    ASSERT_EQ(baked.size(), 8u);
    // The generation still completes, and the unreadable image is replaced by opaque red, so the
    // mistake shows in the picture as well as in the log.
    EXPECT_EQ(std::vector<uint8_t>(baked.begin(), baked.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_TRUE(LogHas("Incorrect ProceduralMaterial input"));
    EXPECT_TRUE(LogHas("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport"));
}

// --- Disk cache ---

class ProceduralCacheTest : public ProceduralTest
{
protected:
    void SetUp() override
    {
        ProceduralTest::SetUp();
        // The process ID keeps test processes that run at the same time apart. The folder is
        // removed first, in case an earlier process with the same ID left files that would be read
        // as cache hits.
        m_Root = std::filesystem::temp_directory_path() / ("orvex_procedural_cache_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_Root);
        // The file systems and the root folder must be in place before the manager is initialised,
        // since it works on both.
        CreateFileSystemRegistry();
        SetDiskCacheRoot(m_Root.string());
        GetDiskCacheManager().Initialize();
    }
    void TearDown() override
    {
        // The base fixture ends first, while the cache its materials use still exists. The folder
        // is deleted last, when nothing uses it any more.
        ProceduralTest::TearDown();
        GetDiskCacheManager().Cleanup();
        SetDiskCacheRoot("");
        DestroyFileSystemRegistry();
        std::filesystem::remove_all(m_Root);
    }
    // Makes a material that uses the disk cache (behaviour 4). The hash is fixed, so two materials
    // made here share one cache folder and the second finds the files of the first.
    ProceduralMaterial* MakeCached(SubstanceArchive* archive)
    {
        ProceduralMaterialSpec desc;
        desc.loadingBehavior = 4;
        ProceduralMaterial* material = MakeMaterial(archive, desc);
        material->m_Hash = Hash128(0x1122334455667788ull, 0x99);
        return material;
    }
    std::filesystem::path m_Root;
};

TEST_F(ProceduralCacheTest, WrittenOnceThenReadBackWithoutComputing)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterial* first = MakeCached(archive);
    ProcessAll();
    EXPECT_TRUE(first->HasFlag(kProceduralCacheWritten));
    // The file is named after the output's package UID, 100.
    const std::string file = first->GetCacheFolder() + "/100.cache";
    ASSERT_TRUE(std::filesystem::exists(file));
    // A header of 16 bytes, then the 4 x 4 texels of 4 bytes: 80 bytes in all.
    EXPECT_EQ(std::filesystem::file_size(file), 16u + 4u * 4u * 4u);

    ProceduralMaterial* second = MakeCached(archive);
    Kit::SetRecording(true);
    ProcessAll();
    // No outputs pushed means that the kit computed nothing. The uploaded width of 4 then shows
    // that the texture was filled from the file.
    EXPECT_EQ(Kit::CountCalls(Kit::TakeCallLog(), "HandlePushOutputs"), 0);
    EXPECT_EQ(second->GetTextures()[0]->GetUploadedParameters().width, 4);
}

TEST_F(ProceduralCacheTest, WrongSizeWordDeletesTheFileAndComputes)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    MakeCached(archive);
    ProcessAll();
    // Made with the same hash once the file is written, and not yet processed, so the file can be
    // damaged before it is read.
    ProceduralMaterial* second = MakeCached(archive);
    const std::string file = second->GetCacheFolder() + "/100.cache";
    {
        std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
        // Offset 12 is the last word of the 16-byte header. It is changed to 4 while the file's
        // length stays right, so the header alone gives the damage away. The scope closes the
        // stream, which puts the change on disk before the file is read.
        stream.seekp(12);
        const uint32_t wrong = 4u;
        stream.write(reinterpret_cast<const char*>(&wrong), 4);
    }
    Kit::SetRecording(true);
    ProcessAll();
    const std::vector<std::string> calls = Kit::TakeCallLog();
    EXPECT_GE(Kit::CountCalls(calls, "HandlePushOutputs"), 1);
    // Deleted, computed and written again whole.
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 16u + 4u * 4u * 4u);
    EXPECT_EQ(second->GetTextures()[0]->GetUploadedParameters().width, 4);
}

// The device's folders while it lives, recording which files are kept out of its backups.
struct BackupRecordingFolders : PlatformFolderInterface
{
    // Installs itself for as long as it lives, and the destructor takes it out again, so no
    // pointer to a dead local object stays behind.
    explicit BackupRecordingFolders(std::string root) : m_Root(std::move(root)) { SetPlatformFolderInterface(this); }
    ~BackupRecordingFolders() override { SetPlatformFolderInterface(nullptr); }
    std::string BundlePath() override { return m_Root; }
    std::string DocumentsPath() override { return m_Root; }
    std::string LibraryPath() override { return m_Root; }
    std::string CachesPath() override { return m_Root; }
    bool SetFileNoBackupFlag(const char* path, bool flag) override
    {
        // Keeps path and flag in one string, such as "<path>=1", so that a test can count exact
        // calls or search by path.
        m_Calls.push_back(std::string(path) + (flag ? "=1" : "=0"));
        return true;
    }
    std::string m_Root;
    std::vector<std::string> m_Calls;
};

TEST_F(ProceduralCacheTest, AWrittenFileIsKeptOutOfBackupsAndAFailedOneIsNot)
{
    BackupRecordingFolders folders(m_Root.string());
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterial* material = MakeCached(archive);
    ProcessAll();
    const std::string file = material->GetCacheFolder() + "/100.cache";
    ASSERT_TRUE(std::filesystem::exists(file));
    // The finished file is marked exactly once, with the flag set.
    EXPECT_EQ(std::count(folders.m_Calls.begin(), folders.m_Calls.end(), file + "=1"), 1);

    // A write that cannot complete (a folder stands where the file goes) marks nothing.
    folders.m_Calls.clear();
    ProceduralMaterialSpec desc;
    desc.loadingBehavior = 0;
    ProceduralMaterial* other = MakeMaterial(archive, desc);
    other->m_Hash = Hash128(0x5566778899aabbccull, 0x42);
    ProceduralTexture* texture = other->GetTextures()[0];
    // The package UID sits in the upper half of the stored value, so this texture's file is named
    // 77.cache.
    texture->m_SubstanceTextureUID = uint64_t(77) << 32;
    // The folder has the very name of the file and is not empty, so it can be neither opened as a
    // file nor removed by a plain delete.
    std::filesystem::create_directories(other->GetCacheFolder() + "/77.cache/inside");
    SubstanceKit::Texture record;
    // WriteCacheFile gets a hand-made result in place of one from the kit: 64 bytes for the single
    // 4 x 4 level, with spare room behind it.
    std::vector<uint8_t> pixels(4 * 4 * 4 + 64, 7);
    record.buffer = pixels.data();
    record.level0Width = 4;
    record.level0Height = 4;
    record.mipmapCount = 1;
    texture->SetTextureFormat(kTexFormatRGBA32);
    std::string path;
    EXPECT_FALSE(other->WriteCacheFile(texture, record, path));
    // The path is filled in even when the write fails, and the count below relies on it.
    EXPECT_EQ(path, other->GetCacheFolder() + "/77.cache");
    // Only the failed file counts: the first material's other textures may still be marked now.
    EXPECT_EQ(std::count_if(folders.m_Calls.begin(), folders.m_Calls.end(),
                            [&](const std::string& call) { return call.rfind(path, 0) == 0; }),
              0);
}

TEST_F(ProceduralCacheTest, NamesPrintUnsignedUIDsAndHexBytes)
{
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterialSpec desc;
    desc.loadingBehavior = 0;
    ProceduralMaterial* a = MakeMaterial(archive, desc);
    ProceduralMaterial* b = MakeMaterial(archive, desc);
    // Printed as plain decimals, both hashes would begin with "1230" and share a folder. With two
    // hex digits a byte they begin with "011700" and "0c0300".
    a->m_Hash.hashData.bytes[0] = 1, a->m_Hash.hashData.bytes[1] = 23, a->m_Hash.hashData.bytes[2] = 0;
    b->m_Hash.hashData.bytes[0] = 12, b->m_Hash.hashData.bytes[1] = 3, b->m_Hash.hashData.bytes[2] = 0;
    EXPECT_NE(a->GetCacheFolder(), b->GetCacheFolder());
    EXPECT_NE(a->GetCacheFolder().find("011700"), std::string::npos);

    ProceduralTexture* texture = a->GetTextures()[0];
    // 3000000000 does not fit a signed 32-bit number and would print as -1294967296, so the file
    // name shows that the UID is treated as unsigned.
    texture->m_SubstanceTextureUID = uint64_t(3000000000u) << 32;
    SubstanceKit::Texture record;
    std::vector<uint8_t> pixels(4 * 4 * 4 + 4 * 4 + 4 + 1 + 64, 7);
    record.buffer = pixels.data();
    record.level0Width = 4;
    record.level0Height = 4;
    record.mipmapCount = 1;
    texture->SetTextureFormat(kTexFormatRGBA32);
    std::string path;
    EXPECT_TRUE(a->WriteCacheFile(texture, record, path));
    EXPECT_EQ(std::filesystem::path(path).filename().string(), "3000000000.cache");
}
} // namespace

namespace
{
// --- Hooks ---

TEST_F(ProceduralTest, RendererCopyOfAProceduralMaterialIsAProceduralRuntimeCopy)
{
    ProceduralMaterial* source = MakeMaterial(MakeArchive(ProceduralTestPackage()), ProceduralMaterialSpec());
    Material* copy = Material::InstantiateForRenderer(source, 12345, true);
    ASSERT_NE(copy, nullptr);
    m_Objects.push_back(copy);
    // The copy must be of the procedural class, not a plain material. The cast below depends on
    // it.
    ASSERT_EQ(copy->GetClassID(), ProceduralMaterial::kClassID);
    auto* procedural = static_cast<ProceduralMaterial*>(copy);
    EXPECT_EQ(std::string(copy->GetName()), "Flat (Instance)");
    EXPECT_TRUE(procedural->HasFlag(kProceduralRuntimeCopy));
    EXPECT_TRUE(procedural->HasFlag(kProceduralCloneTextures));
    // The object's name gains " (Instance)" but the prototype name does not, so the copy still
    // refers to the graph "Flat" in the package.
    EXPECT_EQ(procedural->m_PrototypeName, "Flat");
    // Asking again with the copy itself and the same arguments returns that copy, so repeated
    // calls do not pile up instances.
    EXPECT_EQ(Material::InstantiateForRenderer(copy, 12345, true), copy);
}

TEST_F(ProceduralTest, LoadsWaitForTheirGenerationAndShutdownDropsTheQueue)
{
    LoadOperationHooks& hooks = GetLoadOperationHooks();
    ASSERT_NE(hooks.proceduralLoadFinished, nullptr);
    // The load begins before its material is made. It then counts as unfinished until that
    // material has been generated or dropped.
    hooks.beginProceduralLoad();
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), ProceduralMaterialSpec());
    EXPECT_FALSE(hooks.proceduralLoadFinished());
    EXPECT_TRUE(GetPreloadManagerHooks().proceduralMaterialsBusy());
    // Linking turns the waiting material into exactly one queued request, which is what the update
    // below has to remove.
    System().LinkPendingMaterials();
    EXPECT_EQ(System().CountQueuedRequests(material), 1);
    // The thread, woken by the update, may take the request first; either way none stays queued.
    System().Update(1);
    EXPECT_EQ(System().CountQueuedRequests(material), 0);
    System().WaitUntilIdle();
    EXPECT_TRUE(hooks.proceduralLoadFinished());
}
// A material no pushed input alters (its only inputs are the size and seed, which flag 0x20 keeps
// back): the placeholder is no content, so the texture answers 0 x 0 with no mips until its first
// result, and that result is produced because the output was never uploaded.
TEST_F(ProceduralTest, AnOutputNoInputAltersIsStillProducedOnceAndIsZeroBySizeUntilThen)
{
    // A device that takes the uploads (and draws nothing), so the placeholder goes up.
    struct DeviceScope
    {
        GfxDevice device;
        // Remembers the installed device, or null if there is none. Member initialisers run before
        // the constructor's body, so this is read before the new device replaces it.
        GfxDevice* previous = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        DeviceScope() { SetGfxDevice(&device); }
        ~DeviceScope() { SetGfxDevice(previous); }
    } deviceScope;
    ProceduralMaterialSpec desc;
    desc.loadingBehavior = 0;
    desc.flags = kProceduralConstSizeAndSeed;
    ProceduralMaterial* material = MakeMaterial(MakeArchive(ProceduralTestPackage()), desc);
    // Replaces the inputs the helper made with two that name the output as altered but are never
    // pushed under this flag. No input change can therefore ask for the output.
    material->m_Inputs.clear();
    SubstanceInput size;
    size.name = "$outputsize";
    size.internalType = 8;
    size.internalIdentifier = 5;
    size.value.scalar[0] = size.value.scalar[1] = 2.0f;
    size.alteredTexturesUID.insert(desc.outputUID);
    material->m_Inputs.push_back(size);
    SubstanceInput seed;
    seed.name = "$randomseed";
    seed.internalType = 4;
    seed.internalIdentifier = 7;
    seed.alteredTexturesUID.insert(desc.outputUID);
    material->m_Inputs.push_back(seed);
    ProceduralTexture* texture = material->GetTextures()[0];
    ASSERT_EQ(texture->GetUploadState(), ProceduralTexture::kPlaceholderUploaded);
    // The placeholder is on the device, yet the texture reports no size, so a caller cannot
    // mistake the single placeholder pixel for the result.
    EXPECT_EQ(texture->GetDataWidth(), 0);
    EXPECT_EQ(texture->GetDataHeight(), 0);
    EXPECT_EQ(texture->CountMipmaps(), 0);
    EXPECT_EQ(texture->GetUploadedParameters(), TextureParameters());

    // The material is linked on its own first, so that the rebuild below starts from an existing
    // handle and any result comes from that request.
    System().QueueLink(material);
    System().WaitUntilIdle();
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    System().QueueRebuild(material);
    System().WaitUntilIdle();
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->CountMipmaps(), 1);
    // The textures leave the device while it is still installed.
    for (ProceduralTexture* each : material->GetTextures())
        each->UnloadFromGfxDevice(true);
}

// The preload manager's forced update (its shutdown) goes to the system as the discarding update.
TEST_F(ProceduralTest, ThePreloadShutdownsForcedUpdateDropsQueuedGeneration)
{
    PreloadManagerHooks& preload = GetPreloadManagerHooks();
    ASSERT_NE(preload.updateProceduralMaterials, nullptr);
    SubstanceArchive* archive = MakeArchive(ProceduralTestPackage());
    ProceduralMaterial* material = MakeMaterial(archive, ProceduralMaterialSpec());
    System().LinkPendingMaterials();
    ASSERT_EQ(System().CountQueuedRequests(material), 1);
    // A second material waits to be linked: the thread the update wakes links first, and the link
    // lock held here keeps it there, so only the discarding update can empty the queue.
    ProceduralMaterial* waiting = MakeMaterial(archive, ProceduralMaterialSpec());
    {
        // The queue is checked while this lock is still held. Once it is released, the thread
        // could link the second material and go on to its requests.
        MutexAutoLock holdTheThread(System().GetLinkMutex());
        preload.updateProceduralMaterials(true);
        EXPECT_EQ(System().CountQueuedRequests(material), 0);
    }
    System().WaitUntilIdle();
    // Dropped work counts as finished, or a shutdown that waits for the generation would never
    // end.
    EXPECT_TRUE(System().IsGenerationComplete());
    // The dropped request never reaches its textures; the material linked afterwards is generated.
    for (ProceduralTexture* texture : material->GetTextures())
        EXPECT_NE(texture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    for (ProceduralTexture* texture : waiting->GetTextures())
        EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
}
} // namespace
