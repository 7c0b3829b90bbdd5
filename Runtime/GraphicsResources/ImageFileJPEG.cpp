// JPEG through libjpeg (the IJG 6b interface, library version 62: the versions and structure sizes
// come from the installed headers). The library's standard error handler ends the process, so both
// directions install one that prints the library's text and long-jumps back. Functions that call
// into the library after setjmp keep nothing on their stack that needs a destructor.

#include "Runtime/GraphicsResources/ImageFiles.h"

#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
// jerror.h after jpeglib.h: its macros use the structures
#include <jerror.h>

namespace
{
constexpr size_t kJPEGOutputBufferSize = 65535;

// manager has to stay the first member: the library only knows a pointer to it, and
// PrintAndJumpBack casts that pointer back to the whole record to reach jump.
struct JPEGErrorManager
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// The library expects its error_exit not to return. The jump lands at the setjmp in WriteJPEGRows
// or ReadJPEGRows, so that function must still be running whenever an error can be raised.
[[noreturn]] void PrintAndJumpBack(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JPEGErrorManager*>(info->err)->jump, 1);
}

// The reader's own refusal, printed through the library's message table like its other texts.
constexpr int kJPEGBlocksPastDataMessage = 1000;
// Code 1000 selects the first entry, and its four %u take msg_parm.i[0] to i[3] in that order.
const char* const kJPEGAddonMessages[] = {
    "Image of %ux%u pixels has %u blocks, more than its %u bytes can code", nullptr};

// Every 8 x 8 block of every component is entropy coded in at least one bit, so a header whose
// blocks its bytes cannot code is refused before the library or the texture allocates for them.
void RefuseBlocksPastTheData(j_decompress_ptr info, size_t size, const Texture2D& texture)
{
    // A 16 x 16 picture with three components at full resolution has 2 x 2 blocks in each, 12 in
    // all: 2 bytes (16 bits) pass the test below and 1 byte does not. The 64-bit sum cannot wrap
    // for the sizes a header can hold.
    uint64_t blocks = 0;
    for (int c = 0; c < info->num_components; ++c)
        blocks +=
            uint64_t(info->comp_info[c].width_in_blocks) * uint64_t(info->comp_info[c].height_in_blocks);
    if (blocks <= uint64_t(size) * 8)
        return;
    // The texture would refuse these sizes too: say so as it would.
    if (info->image_width > JDIMENSION(kMaxTextureEdge) || info->image_height > JDIMENSION(kMaxTextureEdge))
        ErrorStringObject("Texture has out of range width / height", texture.GetInstanceID());
    info->err->msg_code = kJPEGBlocksPastDataMessage;
    info->err->msg_parm.i[0] = int(info->image_width);
    info->err->msg_parm.i[1] = int(info->image_height);
    // The parameters are ints, so larger counts are capped at the biggest int for the message.
    info->err->msg_parm.i[2] = int(std::min<uint64_t>(blocks, 0x7FFFFFFF));
    info->err->msg_parm.i[3] = int(std::min<size_t>(size, 0x7FFFFFFF));
    (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
}

// manager comes first for the same cast as in JPEGErrorManager. The library fills buffer, and the
// callbacks below append it to out; both belong to EncodeImageToJPEG.
struct JPEGDestination
{
    jpeg_destination_mgr manager;
    dynamic_array<uint8_t>* out;
    uint8_t* buffer;
};

void StartDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJPEGOutputBufferSize;
}

// Called when the buffer has run full. The whole buffer is appended, whatever free_in_buffer says
// at that moment, and then offered again from its start. TRUE tells the library to carry on; a
// failed append leaves through the long jump.
boolean FlushFullBuffer(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    if (!AppendBytes(*destination->out, destination->buffer, kJPEGOutputBufferSize))
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJPEGOutputBufferSize;
    return TRUE;
}

// Runs from jpeg_finish_compress for what is left in the buffer: with 65000 bytes still free, 535
// are appended.
void FlushLastBytes(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    const size_t used = kJPEGOutputBufferSize - destination->manager.free_in_buffer;
    if (!AppendBytes(*destination->out, destination->buffer, used))
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
}

bool WriteJPEGRows(jpeg_compress_struct* info, JPEGErrorManager* error, JPEGDestination* destination,
                   const ImageReference* image, int quality)
{
    // Has to precede the first library call, since even jpeg_create_compress can raise an error.
    if (setjmp(error->jump))
        return false;
    jpeg_create_compress(info);
    // Set after jpeg_create_compress, which clears the structure apart from the error manager and
    // would wipe an earlier value.
    info->dest = &destination->manager;
    info->image_width = JDIMENSION(image->GetWidth());
    info->image_height = JDIMENSION(image->GetHeight());
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    // FALSE lets the quantisation steps exceed 255 at very low qualities instead of holding them
    // to the baseline range.
    jpeg_set_quality(info, quality, FALSE);
    jpeg_start_compress(info, TRUE);
    // JPEG stores the top row first and the image keeps it last, so the rows are written from the
    // highest index down.
    for (int32_t y = image->GetHeight() - 1; y >= 0; --y)
    {
        JSAMPROW row = image->GetRowPtr(y);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

// temporary points at the caller's own pointer, so a buffer stored there while decoding can still
// be found and freed after a long jump.
struct JPEGDecodeState
{
    Texture2D* texture;
    bool compress;
    uint8_t** temporary;
};

bool ReadJPEGRows(jpeg_decompress_struct* info, JPEGErrorManager* error, const uint8_t* data, size_t size,
                  JPEGDecodeState* state)
{
    if (setjmp(error->jump))
        return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    RefuseBlocksPastTheData(info, size, *state->texture);
    // Must be set between jpeg_read_header, which chooses a default, and jpeg_start_decompress,
    // which fixes the output layout. The two choices give 4 and 3 bytes per pixel, as checked
    // below.
    info->out_color_space = state->compress ? JCS_EXT_RGBA : JCS_RGB;
    jpeg_start_decompress(info);
    const int width = int(info->output_width), height = int(info->output_height);
    if (height == 0 || info->output_components != (state->compress ? 4 : 3))
        return false;
    ImageReference image;
    if (!PrepareTextureForDecodedImage(*state->texture, state->compress ? kTexFormatDXT1 : kTexFormatRGB24, width,
                                       height, state->compress, image, *state->temporary))
        return false;
    // The decoder writes width * output_components bytes to each row without knowing the row's
    // size: 100 pixels take 400 bytes with compress set and 300 without.
    if (image.GetWidth() != width || image.GetHeight() != height ||
        image.GetRowBytes() < width * info->output_components)
        return false;
    while (info->output_scanline < info->output_height)
    {
        JSAMPROW row = image.GetRowPtr(height - 1 - int(info->output_scanline));
        // a memory source never suspends; no progress would loop for ever
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(info);
    return true;
}
} // namespace

bool EncodeImageToJPEG(const ImageReference& image, dynamic_array<uint8_t>& out, int quality)
{
    out.resize_uninitialized(0);
    if (!image.IsValid() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    // Declared out here because rows may point at it until WriteJPEGRows has returned. An image
    // that is already RGB24 is read directly, with no copy.
    Image converted;
    const ImageReference* rows = &image;
    if (image.GetFormat() != kTexFormatRGB24)
    {
        converted = Image(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
        if (!converted.IsValid())
            return false;
        converted.BlitImage(image, kImageBlitCopy);
        rows = &converted;
    }
    // Released by hand after the encoding, whether or not it worked, so no return may be added in
    // between. The delete must name the same alignment.
    auto* buffer = static_cast<uint8_t*>(::operator new[](kJPEGOutputBufferSize, std::align_val_t(16), std::nothrow));
    if (buffer == nullptr)
        return false;
    jpeg_compress_struct info;
    // If creation itself fails, the zeroed memory manager pointer lets jpeg_destroy_compress run
    // without releasing anything.
    std::memset(&info, 0, sizeof(info));
    JPEGErrorManager error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = PrintAndJumpBack;
    JPEGDestination destination{};
    destination.manager.init_destination = StartDestination;
    destination.manager.empty_output_buffer = FlushFullBuffer;
    destination.manager.term_destination = FlushLastBytes;
    destination.out = &out;
    destination.buffer = buffer;
    const bool written = WriteJPEGRows(&info, &error, &destination, rows, quality);
    jpeg_destroy_compress(&info);
    ::operator delete[](buffer, std::align_val_t(16));
    // Full buffers may have been appended before the error, so the partial file is dropped.
    if (!written)
        out.resize_uninitialized(0);
    return written && !out.empty();
}

bool DecodeJPEGIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& temporary)
{
    // After a success temporary may hold a buffer, which is then the caller's to release; after a
    // failure it is null.
    temporary = nullptr;
    if (data == nullptr || size == 0)
        return false;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof(info));
    JPEGErrorManager error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = PrintAndJumpBack;
    // These follow jpeg_std_error, which resets the add-on fields. First and last code are equal
    // because the table has one message.
    error.manager.addon_message_table = kJPEGAddonMessages;
    error.manager.first_addon_message = kJPEGBlocksPastDataMessage;
    error.manager.last_addon_message = kJPEGBlocksPastDataMessage;
    JPEGDecodeState state{&texture, compress, &temporary};
    const bool decoded = ReadJPEGRows(&info, &error, data, size, &state);
    // Runs on both outcomes, as ReadJPEGRows can return early without finishing the decompression.
    jpeg_destroy_decompress(&info);
    if (!decoded)
    {
        FreeDecodedImageTemporary(temporary);
        temporary = nullptr;
    }
    return decoded;
}
