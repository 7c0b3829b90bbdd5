#pragma once
// The binary formatter's save-file codec: one object graph in the .NET Remoting Binary Format
// (MS-NRBF), little-endian. The writer covers what the game's save records hold: serializable
// classes with Boolean, Int32, Single and Double fields, one-dimensional arrays of those, the
// rectangular Int32[,], and references to serializable classes and one-dimensional arrays of
// them. Records come out as the class library writes them: header, library, class records
// (class-with-id for a later instance of the same class), the referenced arrays and objects after
// their referrer, in the order first met, then the message end.
//
// The reader is restricted, because save files and database texts are outside input: it accepts
// exactly the record kinds above, only the root class the caller names and the classes its
// fields name, members by exact name and type, arrays within the caller's limits, unique ids,
// references of the declared type only and nothing after the end. Anything else is refused with
// the offset and the reason; nothing of a refused graph reaches the caller.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Managed
{
struct ClassRecord;
struct ObjectHeader;

// The most elements one array field may hold in a file: `length0` for T[], `length0` x `length1`
// for T[,]. An array field without a limit is bounded by the bytes the file holds.
struct BinaryFormatterArrayLimit
{
    const char* m_ClassName;
    const char* m_FieldName;
    int32_t m_Length0;
    int32_t m_Length1;
};

// Appends the graph of `root` to out. False with the reason when a class is not serializable or a
// field has a kind the codec does not write (out is then as it was).
bool BinaryFormatterSerialize(ObjectHeader* root, std::vector<uint8_t>& out, std::string* error = nullptr);

// Decodes one graph whose root is an instance of exactly `rootClass`. Objects start zeroed, so a
// member the file lacks stays 0 or null. Null with "<reason> at offset <n>" in `error` on refusal.
ObjectHeader* BinaryFormatterDeserialize(const uint8_t* data, size_t size, ClassRecord* rootClass,
                                         const std::vector<BinaryFormatterArrayLimit>& limits, std::string* error);

// The same, raising System.Runtime.Serialization.SerializationException with that text (for
// scripts).
ObjectHeader* BinaryFormatterDeserializeOrRaise(const uint8_t* data, size_t size, ClassRecord* rootClass,
                                                const std::vector<BinaryFormatterArrayLimit>& limits);
// Serializes, raising SerializationException when the graph cannot be written.
void BinaryFormatterSerializeOrRaise(ObjectHeader* root, std::vector<uint8_t>& out);

// A copy of the graph of `root` through the codec: it shares no object with the source.
ObjectHeader* BinaryFormatterDeepClone(ObjectHeader* root);

// System.Runtime.Serialization.SerializationException's class (registered on first use).
ClassRecord* SerializationExceptionClass();
} // namespace Managed
