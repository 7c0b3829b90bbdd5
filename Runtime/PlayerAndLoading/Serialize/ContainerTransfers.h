#pragma once
// Transfers of texts, pairs and maps (sequences are in SerializeTraits.h):
//   string            "string": "Array" of "char", the stream aligned after it
//   LabelledString    the same form over a labelled allocation
//   std::pair         "pair": "first", then "second"
//   std::map          "map": "Array" of "pair"
// These are templates over their element types, so their (short) bodies live here; they only
// forward to the backends' array operations.

#include "Runtime/PlatformServices/TempString.h"
#include "Runtime/PlayerAndLoading/Serialize/CachedReader.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"

#include <map>
#include <string>
#include <utility>

// Text bytes taken from the reader's active resource image: the stream holds (size, offset) in
// place of the characters. False when no image is active; an image that cannot give the bytes
// (logged by the reader) leaves the text empty.
bool ReadTextFromActiveResourceImage(CachedReader& reader, SInt32 size, SInt32 offset, const char*& outBytes);

template <class Text> struct SerializeTraitsForText : SerializeTraitsBase<Text>
{
    static constexpr size_t kMinStreamSize = 4; // the length
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const Text* = nullptr) { return CommonString::gLiteral_string; }

    template <class TransferFunction> static void Transfer(Text& data, TransferFunction& transfer)
    {
        // Only the stream readers have ReadArrayCount: while a class has made a resource image
        // active they take the text's bytes from it.
        if constexpr (requires { transfer.ReadArrayCount(size_t(1)); })
        {
            CachedReader& reader = transfer.GetCachedReader();
            if (reader.GetActiveResourceImage() != nullptr)
            {
                SInt32 size = 0;
                SInt32 offset = 0;
                transfer.TransferBasicData(size);
                transfer.TransferBasicData(offset);
                const char* bytes = nullptr;
                if (ReadTextFromActiveResourceImage(reader, size, offset, bytes) && bytes != nullptr)
                    data.assign(bytes, size_t(size));
                else
                    data.clear();
                return;
            }
        }
        transfer.TransferSTLStyleArray(data);
        transfer.Align();
    }
};

template <class Allocator>
struct SerializeTraits<std::basic_string<char, std::char_traits<char>, Allocator>>
    : SerializeTraitsForText<std::basic_string<char, std::char_traits<char>, Allocator>>
{
};
template <MemLabelIdentifier Label>
struct SerializeTraits<LabelledString<Label>> : SerializeTraitsForText<LabelledString<Label>>
{
};
template <> struct SerializeTraits<TempString> : SerializeTraitsForText<TempString>
{
};

template <class First, class Second> struct SerializeTraits<std::pair<First, Second>> : SerializeTraitsBase<std::pair<First, Second>>
{
    static constexpr size_t kMinStreamSize =
        SerializeTraits<First>::kMinStreamSize + SerializeTraits<Second>::kMinStreamSize;
    static constexpr bool MightContainPPtr()
    {
        return SerializeTraits<First>::MightContainPPtr() || SerializeTraits<Second>::MightContainPPtr();
    }
    static const char* GetTypeString(const std::pair<First, Second>* = nullptr) { return CommonString::gLiteral_pair; }
    template <class TransferFunction> static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, CommonString::gLiteral_first);
        transfer.Transfer(data.second, CommonString::gLiteral_second);
    }
};

template <class Key, class Mapped, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Mapped, Compare, Allocator>> : SerializeTraitsBase<std::map<Key, Mapped, Compare, Allocator>>
{
    static constexpr size_t kMinStreamSize = 4; // the count
    static constexpr bool MightContainPPtr()
    {
        return SerializeTraits<Key>::MightContainPPtr() || SerializeTraits<Mapped>::MightContainPPtr();
    }
    static const char* GetTypeString(const std::map<Key, Mapped, Compare, Allocator>* = nullptr)
    {
        return CommonString::gLiteral_map;
    }
    template <class TransferFunction>
    static void Transfer(std::map<Key, Mapped, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};
