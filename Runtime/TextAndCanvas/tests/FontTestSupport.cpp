/*
 * Gives the font tests surroundings they can control: a graphics device that keeps uploads, a log
 * catcher, glyphs with fixed boxes, and fonts made directly or through the file builder. Device,
 * log callback and glyph source are global hooks, put in place by a constructor and taken back by
 * the destructor, so such objects must be nested and not crossed. The callbacks are plain
 * functions without context, which is why their state lives in file-level variables. A request on
 * a dynamic font gets its pixels from RenderBox, passes them to the device, and TexelFromUploads
 * replays what the device kept.
 */
#include "Runtime/TextAndCanvas/tests/FontTestSupport.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/Log.h"

#include <map>

namespace FontTest
{
namespace
{
// The recorder that receives log lines, or null when none is alive. There is a single slot, so one
// recorder at a time is served.
LogRecorder* s_Recorder = nullptr;

void RecordLog(const std::string& message, const std::string&, int)
{
    if (s_Recorder != nullptr)
        s_Recorder->m_Messages.push_back(message);
}

struct Boxes
{
    bool active = false;
    // A negative width means no default, and characters without their own box then have no face.
    int defaultWidth = -1, defaultHeight = -1;
    std::map<int, std::pair<int, int>> boxes;
    // RenderBox returns a pointer into this buffer, which stays valid until the next render
    // overwrites it.
    std::vector<uint8_t> pixels;
    int renders = 0;
};
Boxes s_Boxes;

// Size and style are ignored, so a character has the same box in all of them. Null is returned
// both for a character without a box and for an empty box, but only the empty box fills in its
// sizes, vert and advance.
const uint8_t* RenderBox(Font&, int character, int, unsigned, int& width, int& height, int& pitch, Rectf& vert,
                         float& advance)
{
    // Counted before the early return, so attempts that find no face count too; the test on
    // retried characters relies on it.
    ++s_Boxes.renders;
    int w = s_Boxes.defaultWidth, h = s_Boxes.defaultHeight;
    auto found = s_Boxes.boxes.find(character);
    if (found != s_Boxes.boxes.end())
    {
        w = found->second.first;
        h = found->second.second;
    }
    if (w < 0)
        return nullptr;
    width = w;
    height = h;
    // Rows are packed without gaps, so the pitch equals the width.
    pitch = w;
    vert = Rectf(0.0f, float(h), float(w), -float(h));
    // One more than the width, so a test cannot mistake one for the other: a box 10 wide advances
    // by 11.
    advance = float(w + 1);
    s_Boxes.pixels.assign(size_t(w) * size_t(h), uint8_t(character & 0xFF));
    for (size_t i = 0; i < s_Boxes.pixels.size(); ++i)
        s_Boxes.pixels[i] = uint8_t((character & 0xFF) + i % 7); // rows tell apart, so rotations show
    return w * h != 0 ? s_Boxes.pixels.data() : nullptr;
}
} // namespace

void EnsureClasses()
{
    EnsureDataBuilderClassesRegistered();
}

// The old device and limit are saved in the initializer list, before the body makes this object
// the device.
UploadRecordingDevice::UploadRecordingDevice()
    : m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr), m_SavedMaxTextureSize(GetGraphicsCaps().maxTextureSize)
{
    SetGfxDevice(this);
    GetGraphicsCaps().maxTextureSize = 8192;
}

UploadRecordingDevice::~UploadRecordingDevice()
{
    GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
    SetGfxDevice(m_Previous);
}

void UploadRecordingDevice::UploadTextureSubData2D(TextureID, const uint8_t* data, int32_t dataSize, int32_t, int32_t x,
                                                   int32_t y, int32_t width, int32_t height, int32_t format, int32_t)
{
    // The bytes are copied because the glyph buffer is reused by the next render. A 60 x 60 glyph,
    // 3600 texels, is below the limit of 4096 and keeps its bytes.
    SubUpload upload{x, y, width, height, format, {}};
    // Whole-texture clears are kept as their size only.
    if (width * height <= 64 * 64)
        upload.bytes.assign(data, data + dataSize);
    m_SubUploads.push_back(std::move(upload));
}

// Whole-texture uploads through this call are dropped, so the recorded list holds sub-rectangle
// uploads only.
void UploadRecordingDevice::UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int32_t, int32_t, int32_t,
                                            int32_t, int32_t, uint32_t, int32_t, int32_t)
{
}

LogRecorder::LogRecorder()
{
    s_Recorder = this;
    SetLogCallback(&RecordLog, false);
}

LogRecorder::~LogRecorder()
{
    // The callback goes first, so no log line can arrive after the recorder is gone.
    SetLogCallback(nullptr, false);
    s_Recorder = nullptr;
}

int LogRecorder::Count(const std::string& text) const
{
    int n = 0;
    // A message adds 1 or 0, however often it contains the text.
    for (const std::string& message : m_Messages)
        n += message.find(text) != std::string::npos;
    return n;
}

FontHolder::FontHolder(bool dynamic, int fontSize)
{
    // The classes must be registered before ProduceObject can make one by its class ID.
    EnsureClasses();
    m_Font = static_cast<Font*>(ProduceObject(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Font->Reset();
    m_Font->SetName("Test Font");
    m_Font->m_FontSize = fontSize;
    if (dynamic)
    {
        m_Font->m_ConvertCase = kDynamicFontConvertCase;
        m_Font->m_FontNames = {"Test Family"};
        texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        // The font refers to its texture by instance ID. This has to be set before the rebuild,
        // which fails for a font without a texture.
        m_Font->m_Texture = PPtr<Texture>(texture->GetInstanceID());
        // As a load does: the texture at its first size.
        m_Font->RebuildGlyphTexture();
    }
}

FontHolder::~FontHolder()
{
    DestroySingleObject(m_Font);
    if (texture != nullptr)
        DestroySingleObject(texture);
}

FixedGlyphBoxes::FixedGlyphBoxes()
{
    // Starts from a clean state, so render counts and boxes of an earlier test do not carry over.
    s_Boxes = Boxes();
    s_Boxes.active = true;
    SetFontGlyphSourceForTests(&RenderBox);
}

FixedGlyphBoxes::~FixedGlyphBoxes()
{
    SetFontGlyphSourceForTests(nullptr);
    s_Boxes = Boxes();
}

void FixedGlyphBoxes::SetDefault(int width, int height)
{
    s_Boxes.defaultWidth = width;
    s_Boxes.defaultHeight = height;
}

void FixedGlyphBoxes::Set(int character, int width, int height)
{
    s_Boxes.boxes[character] = {width, height};
}

int FixedGlyphBoxes::RenderCount()
{
    return s_Boxes.renders;
}

BuiltFont::BuiltFont(const std::string& fontFieldsJson, const std::string& makeJson, bool withTexture)
{
    EnsureClasses();
    std::string json = "{\"file\": \"fonts\", \"objects\": [";
    if (withTexture)
        json += "{\"name\": \"Font Texture\", \"class\": \"Texture2D\", \"pathID\": 2, \"make\": {\"pixels\": "
                "\"solid\", \"size\": [256, 256], \"format\": 1, \"color\": [0, 0, 0, 0]}, \"fields\": "
                "{\"m_Name\": \"Font Texture\"}}, ";
    // The font gets path ID 1 with or without a texture, so it can be fetched as object 1 below.
    json += "{\"class\": \"Font\", \"pathID\": 1, ";
    if (!makeJson.empty())
        json += "\"make\": " + makeJson + ", ";
    json += "\"fields\": " + fontFieldsJson + "}]}";
    std::vector<UInt8> bytes;
    DataBuildOptions options;
    // On failure font stays null and error holds the reason, which callers check before use.
    if (!BuildSerializedFileFromJson(json, "fonts.json", options, bytes, error))
        return;
    m_File = new LoadedFile(bytes);
    if (!m_File->Ok())
    {
        error = "the built file does not load";
        return;
    }
    font = dynamic_cast<Font*>(m_File->At(1));
    if (font != nullptr)
        font->AfterLoad(1);
}

// The font belongs to the loaded file and goes with it. After a failed build m_File is null, and
// deleting null does nothing.
BuiltFont::~BuiltFont()
{
    delete m_File;
}

// Goes through the uploads from oldest to newest, so the last one covering the texel wins. With an
// upload at (1, 1) that is 10 wide, texel (3, 2) is byte 1 x 10 + 2 = 12. Uploads kept without
// bytes count as clears to 0.
uint8_t TexelFromUploads(const UploadRecordingDevice& device, int x, int y)
{
    uint8_t value = 0;
    for (const SubUpload& upload : device.m_SubUploads)
        if (x >= upload.x && x < upload.x + upload.width && y >= upload.y && y < upload.y + upload.height)
            value = upload.bytes.empty() ? 0 : upload.bytes[size_t(y - upload.y) * size_t(upload.width) + size_t(x - upload.x)];
    return value;
}
} // namespace FontTest
