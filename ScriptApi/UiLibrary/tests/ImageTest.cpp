// Image as a component: what loading normalises, what the setters store and mark, the former
// field names, the native size, the layout answers, the drawn sprite and texture, and the alpha
// hit test as the graphic raycast asks it.

#include "ScriptApi/UiLibrary/tests/ImageTestSupport.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/ScriptSerializer.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/ValueTypeRoundTripSupport.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace ImageTest;
using OrvexEngine::Ref;
using OrvexEngine::UI::CanvasUpdateRegistry;
using OrvexEngine::UI::Graphic;
using OrvexEngine::UI::ILayoutElement;

// The tests compare the returned pointer with EXPECT_EQ against what the image hands back, so they
// rely on a native sprite keeping one and the same wrapper for as long as it lives.
OrvexEngine::Sprite* Wrapped(::Sprite* sprite)
{
    return static_cast<OrvexEngine::Sprite*>(ScriptingWrapperFor(sprite));
}

// --- Loading ---------------------------------------------------------------------------------

struct LoadCase
{
    // Becomes the test's name suffix through the lambda given to INSTANTIATE_TEST_SUITE_P, so it
    // must be unique in the table and hold just letters, digits and underscores, as gtest demands.
    const char* name;
    ImageFillMethod method;
    int32_t storedOrigin;
    float storedAmount;
    int32_t loadedOrigin;
    float loadedAmount;
};

// An origin the method does not have falls back to 0 and is not clamped to the nearest legal one:
// Vertical with 3 gives 0, not 1. Amounts, by contrast, are clamped to 0..1, so 1.5 gives 1 and
// -0.5 gives 0. The rows that keep their values guard against a reset that is too eager.
const LoadCase kLoadCases[] = {
    {"VerticalOriginThreeBecomesZero", ImageFillMethod::Vertical, 3, 0.5f, 0, 0.5f},
    {"HorizontalOriginOneStays", ImageFillMethod::Horizontal, 1, 0.5f, 1, 0.5f},
    {"HorizontalOriginTwoBecomesZero", ImageFillMethod::Horizontal, 2, 0.5f, 0, 0.5f},
    {"Radial360OriginThreeStays", ImageFillMethod::Radial360, 3, 0.5f, 3, 0.5f},
    {"Radial90OriginFourBecomesZero", ImageFillMethod::Radial90, 4, 0.5f, 0, 0.5f},
    {"ANegativeOriginBecomesZero", ImageFillMethod::Radial180, -1, 0.5f, 0, 0.5f},
    {"AnAmountOfOneAndAHalfBecomesOne", ImageFillMethod::Radial360, 0, 1.5f, 0, 1.0f},
    {"ANegativeAmountBecomesZero", ImageFillMethod::Horizontal, 0, -0.5f, 0, 0.0f},
};

class ImageLoadTest : public ImageFixture, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(ImageLoadTest, AfterDeserializeBringsTheFillIntoRange)
{
    const LoadCase& c = GetParam();
    Image* image = MakeImage({}, nullptr);
    // As the serializer leaves the fields, before the callback.
    image->m_FillMethod = c.method;
    // Written straight to the fields because the setters would spoil the input: set_fillAmount
    // would clamp 1.5 to 1 before the callback saw it, and set_fillMethod resets the origin when
    // the method changes.
    image->m_FillOrigin = c.storedOrigin;
    image->m_FillAmount = c.storedAmount;
    image->OnAfterDeserialize();
    EXPECT_EQ(image->m_FillOrigin, c.loadedOrigin);
    // Exact comparison is fine here, since 0, 0.5 and 1 have exact float representations.
    EXPECT_EQ(image->m_FillAmount, c.loadedAmount);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

// An image as older data stored it: the sprite under "m_Frame", the material under "m_Mat".
struct StoredImage : Managed::ObjectHeader
{
    Ref<OrvexEngine::Material> m_Mat;
    OrvexEngine::Color m_Color{1, 1, 1, 1};
    Ref<OrvexEngine::Sprite> m_Frame;
    int32_t m_Type = 0;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    // Holds the enum's number as a plain integer; the test below fills it with
    // int32_t(ImageFillMethod::Vertical) and the like.
    int32_t m_FillMethod = 4;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    int32_t m_FillOrigin = 0;

    // The strings given to Field are the names that reach the type tree, and so the names a load
    // has to match. A member added to the struct but not listed here would be absent from both the
    // tree and the bytes.
    static void RegisterManagedClass()
    {
        using S = StoredImage;
        Managed::ClassBuilder<S>(RecordingScripts::kRecordingImage, "Stored", "Image", nullptr,
                                 Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
            .Field("m_Mat", &S::m_Mat)
            .Field("m_Color", &S::m_Color)
            .Field("m_Frame", &S::m_Frame)
            .Field("m_Type", &S::m_Type)
            .Field("m_PreserveAspect", &S::m_PreserveAspect)
            .Field("m_FillCenter", &S::m_FillCenter)
            .Field("m_FillMethod", &S::m_FillMethod)
            .Field("m_FillAmount", &S::m_FillAmount)
            .Field("m_FillClockwise", &S::m_FillClockwise)
            .Field("m_FillOrigin", &S::m_FillOrigin)
            .Done();
    }
};

// The stored image's bytes, in a behaviour's node as stored data holds them, read into `image`
// against the stored layout, as a load of older data does (the serializer then calls
// OnAfterDeserialize).
void LoadStored(StoredImage* stored, Image* image)
{
    // The layout comes from the stored class and not from Image. That way the tree holds m_Frame
    // and m_Mat, and the read below can find the sprite and the material only by their former
    // names.
    TypeTree tree;
    {
        TypeTreeTransfer generate(tree, 0);
        // The name and type given here must be the ones the read side asks for in its own
        // BeginField, or the lookup there reports the field as absent.
        generate.BeginField("Base", "MonoBehaviour", nullptr, kNoTransferFlags);
        ScriptSerializer::TransferObject(generate, stored, stored->m_Class, nullptr, nullptr);
        generate.EndField();
    }
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write;
    write.SetupWrite(writer);
    // The fields are written without a surrounding BeginField, because the "Base" node has no
    // bytes of its own: it exists in the tree, and its data begins with the first field at offset
    // 0.
    ScriptSerializer::TransferObject(write, stored, stored->m_Class, nullptr, nullptr);
    // The write has to be completed before the writer's length and blocks are taken below.
    write.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer keeps its data in separate blocks of kBlockSize bytes, so they are joined into
    // one run: byte i lies in block i / kBlockSize at offset i % kBlockSize, which puts byte
    // kBlockSize first in block 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    ValueTypeRoundTrip::Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    SafeReadTransfer read;
    read.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    TypeConverterFunction converter = nullptr;
    // A failed ASSERT returns from this helper alone, which is why the helper returns void. The
    // calling test goes on, and its own expectations then see an image that was not filled.
    ASSERT_NE(SafeReadTransfer::kFieldAbsent, read.BeginField("Base", "MonoBehaviour", &converter, true));
    // The same transfer as above, but driven by Image's class record: the fields wanted are
    // Image's, while the bytes are located through the stored tree.
    ScriptSerializer::TransferObject(read, image, image->m_Class, nullptr, nullptr);
    read.EndField();
    read.EndReadObject();
}

TEST_F(ImageFixture, OlderDataLoadsItsFormerNamesAndIsBroughtIntoRange)
{
    // Must stay ahead of the manager call, since asking for the class here is what makes it known
    // in time to be taken up there.
    Managed::ClassOf<StoredImage>();
    ScriptComponentTest::EnsureLoadedManager(); // the stored class joins the manager's tables
    ::Sprite* sprite = MakeSprite({});
    // Tracked by instance ID like the fixture's own objects, so TearDown destroys it.
    auto* material = Track(static_cast<::Material*>(
        Object::Produce(::Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    material->Reset();

    auto* stored = static_cast<StoredImage*>(Managed::ObjectNewConstructed(Managed::ClassOf<StoredImage>()));
    stored->m_Mat = static_cast<OrvexEngine::Material*>(ScriptingWrapperFor(material));
    stored->m_Frame = Wrapped(sprite);
    stored->m_FillMethod = int32_t(ImageFillMethod::Vertical);
    // Both this and the amount are out of range for Vertical and should load as 0 and 1. The test
    // does not call OnAfterDeserialize itself, so those results show that the serializer did.
    stored->m_FillOrigin = 3;
    stored->m_FillAmount = 1.5f;
    Image* image = MakeImage({}, nullptr);
    LoadStored(stored, image);
    EXPECT_EQ(image->m_Sprite.Get(), Wrapped(sprite));
    EXPECT_EQ(image->m_Material.Get(), ScriptingWrapperFor(material));
    EXPECT_EQ(image->m_FillMethod, ImageFillMethod::Vertical);
    EXPECT_EQ(image->m_FillOrigin, 0);
    EXPECT_EQ(image->m_FillAmount, 1.0f);

    // The origin is still 3 from the first load, but Radial360 has such an origin, so this time it
    // must survive, as must 0.25. A fresh image is used so that nothing left from the first load
    // can pass for a result.
    stored->m_FillMethod = int32_t(ImageFillMethod::Radial360);
    stored->m_FillAmount = 0.25f;
    Image* radial = MakeImage({}, nullptr);
    LoadStored(stored, radial);
    EXPECT_EQ(radial->m_FillOrigin, 3);
    EXPECT_EQ(radial->m_FillAmount, 0.25f);
}

TEST_F(ImageFixture, TheSpriteAndTheMaterialAreAlsoReadUnderTheirFormerNames)
{
    struct Renamed
    {
        // The class that declares the field. The material belongs to Graphic, so it is looked up
        // in that record and not in Image's.
        Managed::ClassRecord* klass;
        const char* field;
        const char* former;
    } const renamed[] = {{Managed::ClassOf<Image>(), "m_Sprite", "m_Frame"},
                         {Managed::ClassOf<Graphic>(), "m_Material", "m_Mat"}};
    for (const Renamed& r : renamed)
    {
        // Without this flag a missing or renamed field would match nothing, and the loop would end
        // without having checked anything.
        bool found = false;
        for (const Managed::FieldRecord* field : r.klass->m_Fields)
            if (std::string(field->m_Name) == r.field)
            {
                found = true;
                // Asserted, not just expected, because the next line indexes the first entry.
                ASSERT_EQ(field->m_FormerNames.size(), 1u) << r.field;
                EXPECT_STREQ(field->m_FormerNames[0], r.former);
            }
        EXPECT_TRUE(found) << r.field;
    }
}

// --- Setters ---------------------------------------------------------------------------------

// The graphic's pending vertex rebuild, seen through the registry's queue.
bool VerticesMarked(Image* image)
{
    // Read from the flag on the graphic itself: a setter that changes something raises it, and the
    // rebuild in Update() clears it.
    return image->m_VertsDirty;
}

TEST_F(ImageFixture, ANewFillMethodResetsTheOriginAndTheSameOneChangesNothing)
{
    ImageShape shape;
    shape.type = ImageType::Filled;
    Image* image = MakeImage(shape, MakeSprite({}));
    image->set_fillOrigin(2);
    // Clears the marks left by MakeImage and set_fillOrigin; otherwise the flag would already be
    // up and the checks below would say nothing about set_fillMethod.
    Update();
    ASSERT_FALSE(VerticesMarked(image));

    image->set_fillMethod(ImageFillMethod::Radial360); // the current one
    EXPECT_EQ(image->get_fillOrigin(), 2);
    EXPECT_FALSE(VerticesMarked(image));

    image->set_fillMethod(ImageFillMethod::Radial90);
    EXPECT_EQ(image->get_fillOrigin(), 0);
    EXPECT_TRUE(VerticesMarked(image));
    Update();

    // Unlike loading, which brings an origin into range, the setter keeps 7 as it is.
    image->set_fillOrigin(7); // stored unchecked
    EXPECT_EQ(image->get_fillOrigin(), 7);
    image->set_fillAmount(1.5f);
    EXPECT_EQ(image->get_fillAmount(), 1.0f);
    // Clears the mark from the change to 1, so that the next check sees just the effect of setting
    // 3.
    Update();
    image->set_fillAmount(3.0f); // clamps to the stored value: nothing to do
    EXPECT_FALSE(VerticesMarked(image));
}

TEST_F(ImageFixture, AnOverrideSpriteIsDrawnWhileItLives)
{
    ::Sprite* own = MakeSprite({});
    ::Texture2D* otherTexture = MakeTexture(8, 8);
    ::Sprite* other = MakeSprite({8, 8}, otherTexture);
    Image* image = MakeImage({}, own);
    EXPECT_EQ(image->get_mainTexture().Get(), ScriptingWrapperFor(own->GetTexture()));

    image->set_overrideSprite(Wrapped(other));
    EXPECT_EQ(image->get_overrideSprite().Get(), Wrapped(other));
    EXPECT_EQ(image->get_mainTexture().Get(), ScriptingWrapperFor(otherTexture));
    // The interface's getters are static functions that take the object, so the cast merely
    // relabels the pointer and leaves the address alone. The width is the override's: 8 pixels at
    // 100 per unit, over the canvas's 100, gives 8 units.
    EXPECT_FLOAT_EQ(ILayoutElement::get_preferredWidth(reinterpret_cast<ILayoutElement*>(image)), 8.0f);

    // The override is not cleared through its setter. Once its native sprite is gone the getter
    // falls back to the image's own sprite, and the preferred width returns to 64. TearDown copes
    // with the early destruction because it looks objects up by instance ID and skips those it
    // does not find.
    DestroyObjectChecked(other, false);
    EXPECT_EQ(image->get_overrideSprite().Get(), Wrapped(own));
    EXPECT_FLOAT_EQ(ILayoutElement::get_preferredWidth(reinterpret_cast<ILayoutElement*>(image)), 64.0f);

    // With the override dead and no sprite of its own, the image falls back to the shared white
    // texture.
    image->set_sprite(nullptr);
    EXPECT_EQ(image->get_mainTexture().Get(), Graphic::s_WhiteTexture.Get());
}

TEST_F(ImageFixture, WithoutASpriteTheImageIsThePlainQuadInItsColour)
{
    ImageShape shape;
    // MakeImage uses just the size and the pivot, so x and y must agree with them to be true: -0.5
    // * 20 = -10 and -0.5 * 10 = -5.
    shape.rect = {-10, -5, 20, 10};
    shape.pivot = {0.5f, 0.5f};
    Image* image = MakeImage(shape, nullptr);
    image->set_color(OrvexEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    Update();
    const std::vector<UiVertex> v = RendererVertices(image);
    ASSERT_EQ(v.size(), 4u);
    // The corners run lower left, upper left, upper right, lower right. Vertex 2 is therefore the
    // upper right one, at y = -5 + 10 = 5 with a u of 1.
    EXPECT_EQ(v[0].position.x, -10.0f);
    EXPECT_EQ(v[2].position.y, 5.0f);
    EXPECT_EQ(v[2].uv0.x, 1.0f);
    EXPECT_EQ(v[0].color.r, 255);
    EXPECT_EQ(v[0].color.g, 0);
}

// The graphics' vertex lists are pooled and not zeroed between rebuilds: a rebuild with fewer
// vertices than the last one must give only its own, none of the earlier ones past them.
TEST_F(ImageFixture, ARebuildWithFewerVerticesGivesOnlyItsOwn)
{
    SpriteShape bordered;
    bordered.border = {16, 16, 16, 16};
    ImageShape shape;
    shape.type = ImageType::Sliced;
    Image* image = MakeImage(shape, MakeSprite(bordered));
    Update();
    // Four borders cut the sprite into 3 x 3 patches, the centre included, and 9 patches of 4
    // vertices make 36.
    ASSERT_EQ(RendererVertices(image).size(), 36u);

    image->set_type(ImageType::Simple);
    // Green tells new vertices from old ones: the earlier rebuild drew in white, so a leftover
    // vertex would show a red of 255 where 0 is expected.
    image->set_color(OrvexEngine::Color(0.0f, 1.0f, 0.0f, 1.0f));
    Update();
    const std::vector<UiVertex> v = RendererVertices(image);
    ASSERT_EQ(v.size(), 4u);
    const float xs[4] = {0.0f, 0.0f, 100.0f, 100.0f};
    const float ys[4] = {0.0f, 100.0f, 100.0f, 0.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[i].position.x, xs[i]) << i;
        EXPECT_EQ(v[i].position.y, ys[i]) << i;
        EXPECT_EQ(v[i].color.g, 255) << i;
        EXPECT_EQ(v[i].color.r, 0) << i;
    }
}

// --- Native size and layout ------------------------------------------------------------------

TEST_F(ImageFixture, NativeSizeIsTheSpritesRectInCanvasUnits)
{
    SpriteShape shape;
    shape.width = 64;
    shape.height = 32;
    Image* image = MakeImage({}, MakeSprite(shape));
    auto& rect = static_cast<::RectTransform&>(NativeOf(image).GetTransform());
    // The anchors are spread on purpose. A size delta equals the rect's size only when both
    // anchors coincide, so SetNativeSize has to bring them together first.
    rect.SetAnchorMin(Vector2f(0.25f, 0.5f));
    rect.SetAnchorMax(Vector2f(0.75f, 1.0f));
    image->SetNativeSize();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(64.0f, 32.0f));
    // The maximum anchor moves onto the minimum, which stays where it was.
    EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0.25f, 0.5f));
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0.25f, 0.5f));

    // Sprite pixels per unit over the canvas's reference: 200 over 100 halves it.
    shape.pixelsPerUnit = 200;
    image->set_sprite(Wrapped(MakeSprite(shape)));
    // Called through Graphic this time, to show that the base class's call reaches Image's own
    // version. The result is 64 / (200 / 100) = 32 by 32 / 2 = 16.
    Graphic::CallSetNativeSize(image);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(32.0f, 16.0f));

    Image* empty = MakeImage({}, nullptr);
    auto& emptyRect = static_cast<::RectTransform&>(NativeOf(empty).GetTransform());
    // An arbitrary size that must come through unchanged: without a sprite there is no native size
    // to apply.
    emptyRect.SetSizeDelta(Vector2f(5.0f, 6.0f));
    empty->SetNativeSize();
    EXPECT_EQ(emptyRect.GetSizeDelta(), Vector2f(5.0f, 6.0f));
}

TEST_F(ImageFixture, PreferredSizesAreTheSpritesOrItsBorders)
{
    SpriteShape shape;
    shape.width = 64;
    shape.height = 32;
    shape.border = {10, 4, 6, 2};
    ImageShape simple, sliced;
    sliced.type = ImageType::Sliced;
    auto* a = reinterpret_cast<ILayoutElement*>(MakeImage(simple, MakeSprite(shape)));
    auto* b = reinterpret_cast<ILayoutElement*>(MakeImage(sliced, MakeSprite(shape)));
    auto* none = reinterpret_cast<ILayoutElement*>(MakeImage(simple, nullptr));
    EXPECT_FLOAT_EQ(ILayoutElement::get_preferredWidth(a), 64.0f);
    EXPECT_FLOAT_EQ(ILayoutElement::get_preferredHeight(a), 32.0f);
    // A sliced image asks just for its borders, as its middle can shrink away: left 10 + right 6 =
    // 16 across, bottom 4 + top 2 = 6 up.
    EXPECT_FLOAT_EQ(ILayoutElement::get_preferredWidth(b), 16.0f);
    EXPECT_FLOAT_EQ(ILayoutElement::get_preferredHeight(b), 6.0f);
    EXPECT_FLOAT_EQ(ILayoutElement::get_preferredWidth(none), 0.0f);
    // These answers depend on neither the sprite nor the image type, so the three images must
    // agree.
    for (ILayoutElement* e : {a, b, none})
    {
        EXPECT_EQ(ILayoutElement::get_minWidth(e), 0.0f);
        EXPECT_EQ(ILayoutElement::get_flexibleWidth(e), -1.0f);
        EXPECT_EQ(ILayoutElement::get_flexibleHeight(e), -1.0f);
        EXPECT_EQ(ILayoutElement::get_layoutPriority(e), 0);
    }
}

// --- Alpha hit test --------------------------------------------------------------------------

class ImageAlphaTest : public ImageFixture
{
protected:
    // A 4 x 4 sprite whose left half has alpha 102/255 (0.4) and right half 128/255, in a
    // 100 x 100 image whose lower left corner is the canvas's origin.
    Image* HalfAndHalf(bool readable)
    {
        std::vector<ColorRGBA32> pixels(16);
        // The rows are alike, so a hit's height has no influence on the alpha and the tests can
        // vary x alone.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                pixels[size_t(y * 4 + x)] = ColorRGBA32(255, 255, 255, x < 2 ? 102 : 128);
        ::Texture2D* texture = MakeTexture(4, 4, &pixels);
        // Set after MakeTexture has filled the pixels, so the unreadable case differs from the
        // readable one in this flag alone.
        texture->SetIsReadable(readable);
        SpriteShape shape;
        shape.width = 4;
        shape.height = 4;
        return MakeImage({}, MakeSprite(shape, texture));
    }
    static bool Hit(Image* image, float x, float y)
    {
        // Asked through Graphic, so the call must be dispatched to the image's own alpha test.
        return Graphic::CallRaycast(image, Vector2(x, y), nullptr);
    }
};

TEST_F(ImageAlphaTest, AThresholdOfAHalfRefusesAPixelOfPointFourAndAcceptsHalf)
{
    // 25 and 75 units in are sprite columns 1 and 3 exactly (the bilinear sample weighs no other).
    Image* image = HalfAndHalf(true);
    EXPECT_TRUE(Hit(image, 25.0f, 50.0f)) << "threshold 1 asks nothing";
    image->set_eventAlphaThreshold(0.5f);
    EXPECT_FALSE(Hit(image, 25.0f, 50.0f));
    // 128/255 is about 0.502, just over the threshold, while the left half's 0.4 falls short of
    // it.
    EXPECT_TRUE(Hit(image, 75.0f, 50.0f));
    // Equal to the left half's alpha, 102/255: a pixel exactly at the threshold counts as hit.
    image->set_eventAlphaThreshold(0.4f);
    EXPECT_TRUE(Hit(image, 25.0f, 50.0f));
}

TEST_F(ImageAlphaTest, AnUnreadableTextureLogsTheErrorAndAccepts)
{
    Image* image = HalfAndHalf(false);
    RecordingScripts::LogCapture log;
    EXPECT_TRUE(Hit(image, 25.0f, 50.0f));
    EXPECT_TRUE(log.Entries().empty()) << "threshold 1 reads no pixel";

    image->set_eventAlphaThreshold(0.5f);
    // When the pixel cannot be read the point is accepted, so the image stays clickable and the
    // log carries the problem.
    EXPECT_TRUE(Hit(image, 25.0f, 50.0f));
    ASSERT_EQ(log.Entries().size(), 1u);
    const std::string& text = log.Entries()[0].message;
    // The message is checked as a beginning and an end, because the texture's name stands between
    // them and is not fixed by this test.
    const std::string start = "Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. "
                              "Texture '";
    const std::string end = "' is not readable, the texture memory can not be accessed from scripts. You can make "
                            "the texture readable in the Texture Import Settings. Also make sure to disable sprite "
                            "packing for this sprite.";
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap round
    // and substr would throw.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
}

TEST_F(ImageAlphaTest, SlicedImagesMapTheirMiddleOntoTheSpritesMiddle)
{
    // A 4 x 4 sprite with borders of 1: its columns 0 and 1 are at 0.4, 2 and 3 at 0.5. Stretched
    // sliced over 100 units, the left border stays 1 unit wide and the middle spans 1..99.
    std::vector<ColorRGBA32> pixels(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[size_t(y * 4 + x)] = ColorRGBA32(255, 255, 255, x < 2 ? 102 : 128);
    SpriteShape shape;
    shape.width = 4;
    shape.height = 4;
    shape.border = {1, 1, 1, 1};
    ImageShape sliced;
    sliced.type = ImageType::Sliced;
    Image* image = MakeImage(sliced, MakeSprite(shape, MakeTexture(4, 4, &pixels)));
    // With 1 unit of border on either side, 98 units cover the sprite's middle two pixels, so x
    // maps to 1 + (x - 1) / 98 * 2: about 1.59 at 30 and 2.61 at 80. The first blends alphas 102
    // and 128 and stays under a half; the second lies between two columns of 128.
    image->set_eventAlphaThreshold(0.5f);
    // 30 units in is 0.3 of the way through the middle: sprite x 1.6, mostly column 1.
    EXPECT_FALSE(Hit(image, 30.0f, 50.0f));
    // 80 units in: sprite x 2.6, between columns 2 and 3.
    EXPECT_TRUE(Hit(image, 80.0f, 50.0f));
}
} // namespace
