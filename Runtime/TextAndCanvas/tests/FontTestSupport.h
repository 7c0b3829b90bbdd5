#pragma once
// What the font tests share: the engine's classes (FreeType started by the Font class's start), a
// device recording sub-rectangle uploads, a log recorder, fonts and textures made and destroyed
// with a holder, and fixed glyph boxes in place of FreeType.

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/TextAndCanvas/Font.h"

#include <string>
#include <vector>

class Texture2D;
class LoadedFile;

namespace FontTest
{
void EnsureClasses();

struct SubUpload
{
    int x, y, width, height, format;
    std::vector<uint8_t> bytes;
};

// Installs itself as the device (and a 4096 texture limit) while it lives.
class UploadRecordingDevice : public GfxDevice
{
public:
    UploadRecordingDevice();
    ~UploadRecordingDevice() override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t dataSize, int32_t mipLevel, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace) override;
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace,
                         int32_t usage) override;
    std::vector<SubUpload> m_SubUploads;

private:
    GfxDevice* m_Previous;
    int m_SavedMaxTextureSize;
};

// Records every log line while it lives.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    int Count(const std::string& text) const;
    std::vector<std::string> m_Messages;
};

// A font (and for a dynamic one its Alpha8 texture, rebuilt as a load does), destroyed with the
// holder.
class FontHolder
{
public:
    explicit FontHolder(bool dynamic, int fontSize = 16);
    ~FontHolder();
    FontHolder(const FontHolder&) = delete;
    FontHolder& operator=(const FontHolder&) = delete;
    Font* operator->() const { return m_Font; }
    Font& operator*() const { return *m_Font; }
    Texture2D* texture = nullptr;

private:
    Font* m_Font;
};

// Fixed glyph boxes: every character renders a width x height box of the value (character & 0xFF),
// advance = width + 1, vert at (0, height); a character without a box has no face.
struct GlyphBox
{
    int character, width, height;
};
class FixedGlyphBoxes
{
public:
    FixedGlyphBoxes();
    ~FixedGlyphBoxes();
    // Every character gets this box unless one is set for it.
    void SetDefault(int width, int height);
    void Set(int character, int width, int height);
    static int RenderCount();
};

// A serialized file of one font made by the builder from its JSON fields (and "make"), with an
// Alpha8 texture "Font Texture" when `withTexture`; the font is read back and AfterLoad(1) runs.
class BuiltFont
{
public:
    BuiltFont(const std::string& fontFieldsJson, const std::string& makeJson, bool withTexture = true);
    ~BuiltFont();
    BuiltFont(const BuiltFont&) = delete;
    BuiltFont& operator=(const BuiltFont&) = delete;
    Font* font = nullptr;
    std::string error;

private:
    LoadedFile* m_File = nullptr;
};

// The font's texture texel at (x, y) from the recorded uploads (0 when none wrote it).
uint8_t TexelFromUploads(const UploadRecordingDevice& device, int x, int y);
} // namespace FontTest
