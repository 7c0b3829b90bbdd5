/*
 * Writes and reads two little-endian formats, packages of graphs and linked binaries, built from
 * the same input and output record helpers. A field added to a write helper needs the same place
 * in its read helper, and the minimum record sizes given to ReadCount must follow. The readers
 * lean on ByteReader's ok flag, which stays false after the first short read, so several fields
 * can be read in a row and checked once. A buffer is accepted only when it is consumed to its last
 * byte.
 */
#include "Platform/SubstanceKit/Internal/KitFormat.h"

namespace SubstanceKit
{
namespace
{
// The write helpers check no ranges. A type above kInputInt4 is written as it stands and refused
// only by ReadInputRecord.
void WriteInputRecord(Internal::ByteWriter& out, const WriterInput& input)
{
    out.Word(input.uid);
    out.Word(input.type);
    out.Text(input.name);
    for (float v : input.defaultValue)
        out.Float(v);
    out.Word(input.imageWidth);
    out.Word(input.imageHeight);
    out.Word(input.imageFormat);
}

bool ReadInputRecord(Internal::ByteReader& in, WriterInput& input)
{
    in.Word(input.uid);
    in.Word(input.type);
    in.Text(input.name);
    for (float& v : input.defaultValue)
        in.Float(v);
    in.Word(input.imageWidth);
    in.Word(input.imageHeight);
    in.Word(input.imageFormat);
    // Image sizes are stored as plain numbers, up to 1 << 11 = 2048, while output records store
    // the exponent itself, up to 11.
    return in.ok && input.type <= kInputInt4 && input.imageWidth <= (1u << Internal::kMaxLog2Size) &&
           input.imageHeight <= (1u << Internal::kMaxLog2Size);
}

void WriteOutputRecord(Internal::ByteWriter& out, const WriterOutput& output)
{
    out.Word(output.uid);
    out.Word(output.kind);
    out.Word(output.colorInputUID);
    out.Word(output.secondInputUID);
    out.Word(output.log2Width);
    out.Word(output.log2Height);
}

bool ReadOutputRecord(Internal::ByteReader& in, WriterOutput& output)
{
    in.Word(output.uid);
    in.Word(output.kind);
    in.Word(output.colorInputUID);
    in.Word(output.secondInputUID);
    in.Word(output.log2Width);
    in.Word(output.log2Height);
    return in.ok && output.kind <= kOutputTimeColor && output.log2Width <= Internal::kMaxLog2Size &&
           output.log2Height <= Internal::kMaxLog2Size;
}

// Counts are bounded by the bytes left, so a broken count cannot make a huge reservation.
bool ReadCount(Internal::ByteReader& in, uint32_t& count, size_t minimumRecordBytes)
{
    // With 100 bytes left and records of 24, at most 4 fit, so a count of 5 is refused. Dividing
    // the bytes left, rather than multiplying the count, cannot overflow.
    return in.Word(count) && size_t(count) <= (in.size - in.at) / minimumRecordBytes;
}
} // namespace

std::vector<uint8_t> WritePackage(const std::vector<WriterGraph>& graphs)
{
    Internal::ByteWriter out;
    out.Word(Internal::kPackageMagic);
    out.Word(Internal::kFormatVersion);
    // No total size is stored, unlike in WriteBinary; the reader finds the end by following the
    // counts.
    out.Word(uint32_t(graphs.size()));
    for (const WriterGraph& graph : graphs)
    {
        out.Text(graph.prototypeName);
        out.Word(uint32_t(graph.inputs.size()));
        for (const WriterInput& input : graph.inputs)
            WriteInputRecord(out, input);
        out.Word(uint32_t(graph.outputs.size()));
        for (const WriterOutput& output : graph.outputs)
            WriteOutputRecord(out, output);
    }
    return out.bytes;
}

namespace Internal
{
bool ReadPackage(const void* bytes, size_t size, std::vector<WriterGraph>& graphs)
{
    if (bytes == nullptr)
        return false;
    ByteReader in{static_cast<const uint8_t*>(bytes), size};
    uint32_t magic = 0, version = 0, count = 0;
    // The smallest graph takes 12 bytes: the name's length, the input count and the output count.
    if (!in.Word(magic) || magic != kPackageMagic || !in.Word(version) || version != kFormatVersion ||
        !ReadCount(in, count, 12))
        return false;
    // From here on a refusal leaves graphs partly filled, so its content counts only when the
    // result is true.
    graphs.assign(count, WriterGraph());
    for (WriterGraph& graph : graphs)
    {
        uint32_t inputs = 0, outputs = 0;
        // 40 bytes is an input with an empty name: six words make 24, and the default floats take
        // the other 16.
        if (!in.Text(graph.prototypeName) || !ReadCount(in, inputs, 40))
            return false;
        graph.inputs.resize(inputs);
        for (WriterInput& input : graph.inputs)
            if (!ReadInputRecord(in, input))
                return false;
        // An output record has no text, so its six words are exactly 24 bytes.
        if (!ReadCount(in, outputs, 24))
            return false;
        graph.outputs.resize(outputs);
        for (WriterOutput& output : graph.outputs)
            if (!ReadOutputRecord(in, output))
                return false;
    }
    return in.ok && in.at == in.size;
}

std::vector<uint8_t> WriteBinary(const LinkedBinary& binary)
{
    ByteWriter out;
    out.Word(kBinaryMagic);
    out.Word(0); // the total size, filled below
    out.Word(uint32_t(binary.inputs.size()));
    for (const LinkedInput& input : binary.inputs)
    {
        WriteInputRecord(out, input.input);
        out.Word(input.constant ? 1u : 0u);
        // The bits are kept, so -1 travels as 0xFFFFFFFF and ReadBinary turns it back into -1.
        for (int32_t v : input.constantValue)
            out.Word(uint32_t(v));
    }
    out.Word(uint32_t(binary.outputs.size()));
    for (const LinkedOutput& output : binary.outputs)
    {
        out.Word(output.uid);
        out.Word(output.pixelFormat);
        out.Word(output.mipmaps);
        for (const ChannelRecord& channel : output.shuffle.channels)
        {
            out.Word(channel.outputUID);
            out.Word(channel.channelIndex);
            out.Float(channel.levelMin);
            out.Float(channel.levelMax);
        }
        out.Word(output.shuffle.useLevels);
        out.Word(uint32_t(output.sources.size()));
        for (size_t i = 0; i < output.sources.size(); ++i)
        {
            WriteOutputRecord(out, output.sources[i]);
            // The UID lists may be shorter than sources; the gap is written as 0, which means no
            // such input. After reading, both lists are as long as sources.
            out.Word(i < output.sourceSizeInputs.size() ? output.sourceSizeInputs[i] : 0);
            out.Word(i < output.sourceTimeInputs.size() ? output.sourceTimeInputs[i] : 0);
        }
    }
    const uint32_t total = uint32_t(out.bytes.size());
    // The total goes into bytes 4 to 7, right after the magic, low byte first. A binary without
    // inputs and outputs is four words, so it stores 16, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        out.bytes[4 + i] = uint8_t(total >> (8 * i));
    return out.bytes;
}

bool ReadBinary(const void* bytes, size_t size, LinkedBinary& binary)
{
    if (bytes == nullptr)
        return false;
    ByteReader in{static_cast<const uint8_t*>(bytes), size};
    uint32_t magic = 0, total = 0, count = 0;
    // The stored total must equal the given size, so a cut or extended buffer is refused before
    // any record is read. An input needs at least 60 bytes: the 40 of a package input, 4 for the
    // constant flag and 16 for its four values.
    if (!in.Word(magic) || magic != kBinaryMagic || !in.Word(total) || total != size || !ReadCount(in, count, 60))
        return false;
    binary.inputs.assign(count, LinkedInput());
    for (LinkedInput& input : binary.inputs)
    {
        uint32_t constant = 0;
        if (!ReadInputRecord(in, input.input) || !in.Word(constant))
            return false;
        input.constant = constant != 0;
        for (int32_t& v : input.constantValue)
        {
            uint32_t word = 0;
            // The result can go unchecked: word is already 0, and a short read makes the ReadCount
            // after this loop fail.
            in.Word(word);
            v = int32_t(word);
        }
    }
    if (!ReadCount(in, count, 88))
        return false;
    binary.outputs.assign(count, LinkedOutput());
    for (LinkedOutput& output : binary.outputs)
    {
        in.Word(output.uid);
        in.Word(output.pixelFormat);
        in.Word(output.mipmaps);
        for (ChannelRecord& channel : output.shuffle.channels)
        {
            in.Word(channel.outputUID);
            in.Word(channel.channelIndex);
            in.Float(channel.levelMin);
            in.Float(channel.levelMax);
            if (channel.channelIndex > 3)
                return false;
        }
        in.Word(output.shuffle.useLevels);
        uint32_t sources = 0;
        // A source is an output record of 24 bytes and two UIDs, 32 in all, so 70 bytes left allow
        // at most 2.
        if (!ReadCount(in, sources, 32))
            return false;
        // All three lists get the same length first, so the loop can index each of them with i.
        output.sources.resize(sources);
        output.sourceSizeInputs.resize(sources);
        output.sourceTimeInputs.resize(sources);
        for (uint32_t i = 0; i < sources; ++i)
            if (!ReadOutputRecord(in, output.sources[i]) || !in.Word(output.sourceSizeInputs[i]) ||
                !in.Word(output.sourceTimeInputs[i]))
                return false;
    }
    // Bytes left over after the last output also make the binary invalid.
    return in.ok && in.at == in.size;
}
} // namespace Internal
} // namespace SubstanceKit
