/*
 * Checks where TempString keeps its text and when that place changes: inside the object while the
 * text fits, otherwise in a 16-byte aligned block from the calling thread's temporary allocator.
 * Capacities are compared with those of std::string, so the expected numbers follow the standard
 * library in use. Comparing data() pointers shows whether a block was kept or replaced, and the
 * allocator's byte count shows that blocks are given back. The last test covers LabelledString,
 * which is copied and converted back to std::string.
 */
#include "Runtime/PlatformServices/TempString.h"

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace
{
bool IsInline(const TempString& text)
{
    const char* begin = reinterpret_cast<const char*>(&text);
    // Inline text lies within the object's own bytes; the end is exclusive, so a block that starts
    // right behind the object does not count.
    return text.data() >= begin && text.data() < begin + sizeof(text);
}

bool Aligned16(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % 16 == 0;
}

// What the standard string's own growth gives for a text of this length.
size_t LibraryCapacityFor(size_t length)
{
    const std::string text(length, 'r');
    std::string reference;
    // Assigning to an empty string goes through the growth rule, while constructing may allocate
    // the exact length. With libstdc++, 16 characters grow the inline 15 to twice that, 30, but 31
    // characters exceed the doubled size and get 31.
    reference.assign(text.data(), text.size());
    return reference.capacity();
}

TEST(TempStringTest, ShortTextsStayInlineAndLongerOnesTakeAlignedBlocks)
{
    EXPECT_EQ(TempString::InlineCapacity(), std::string().capacity());
    const size_t inlineCapacity = TempString::InlineCapacity();
    for (size_t length :
         {size_t(0), size_t(1), size_t(10), inlineCapacity, inlineCapacity + 1, size_t(31), size_t(100)})
    {
        SCOPED_TRACE(length);
        std::string text(length, 'a');
        TempString temp;
        temp.Init(text.data(), text.size());
        EXPECT_EQ(std::string(temp), text);
        EXPECT_EQ(IsInline(temp), length <= inlineCapacity);
        EXPECT_EQ(temp.capacity(), LibraryCapacityFor(length));
        if (!IsInline(temp))
        {
            EXPECT_TRUE(Aligned16(temp.data()));
        }
    }
}

// Heap blocks come from the calling thread's temporary allocator (label 89) and go back to it.
TEST(TempStringTest, BlocksComeFromAndReturnToTheThreadsTemporaryAllocator)
{
    // The thread's temporary allocator is fetched on the next line, so the allocators are set up
    // first.
    InitializeMainThreadAllocators();
    BaseAllocator* temporary = MemoryManagerTestAccess::GetThreadTempAllocator();
    ASSERT_NE(temporary, nullptr);
    const size_t before = temporary->GetAllocatedBytes();
    {
        TempString shortText("short");
        // A short text must cost the allocator nothing, so the count has not moved yet.
        EXPECT_EQ(temporary->GetAllocatedBytes(), before);
        // The std::string dies at the end of this statement, so longText needs its own copy in a
        // block.
        TempString longText(std::string(100, 'l').c_str());
        EXPECT_TRUE(temporary->Contains(longText.data()));
        EXPECT_GT(temporary->GetAllocatedBytes(), before);
    }
    EXPECT_EQ(temporary->GetAllocatedBytes(), before);
    {
        // Memory taken directly with the temporary label must come from the same allocator, and
        // the owner hands it back when the scope closes.
        FreeOwnedPointer owned(MallocWithLabel(64, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
        EXPECT_TRUE(temporary->Contains(owned.Get()));
    }
    EXPECT_EQ(temporary->GetAllocatedBytes(), before);
}

TEST(TempStringTest, ReserveKeepsTheTextAndMovesSmallOnesBackInline)
{
    const std::string forty(40, 'f');
    TempString temp;
    temp.Init(forty.data(), forty.size());
    const char* before = temp.data();
    const size_t capacity = temp.capacity();

    temp.reserve(10); // below the length: the length stays, and so does the block
    EXPECT_EQ(std::string(temp), forty);
    EXPECT_EQ(temp.data(), before);
    temp.reserve(capacity); // unchanged
    EXPECT_EQ(temp.data(), before);

    temp.reserve(200);
    EXPECT_GE(temp.capacity(), 200u);
    // Still above the 40 characters held, so the block may shrink: the new capacity has to land
    // from 50 up to 199 with the text intact.
    temp.reserve(50);
    EXPECT_GE(temp.capacity(), 50u);
    EXPECT_LT(temp.capacity(), 200u);
    EXPECT_EQ(std::string(temp), forty);

    temp.Init("short", 5);
    // Init with a short text reuses the block it already has; it takes an explicit reserve to move
    // the text inline.
    EXPECT_FALSE(IsInline(temp));
    temp.reserve(TempString::InlineCapacity());
    EXPECT_TRUE(IsInline(temp));
    EXPECT_EQ(std::string(temp), "short");
}

TEST(TempStringTest, GrowByAndAppendGrowLikeTheStandardString)
{
    TempString temp("0123456789");
    // The argument is the extra room, not the total: 10 characters plus 20 need a capacity of 30.
    temp.grow_by(20);
    EXPECT_GE(temp.capacity(), 30u);
    const char* grown = temp.data();
    temp.append("abcdefghijklmnopqrst", 20);
    EXPECT_EQ(temp.data(), grown); // the room was already there
    EXPECT_EQ(std::string(temp), "0123456789abcdefghijklmnopqrst");

    std::string reference("0123456789");
    TempString appended("0123456789");
    // Lengths run from 13 to 40 in steps of 3, so both strings leave the inline buffer and then
    // outgrow a block. With libstdc++ the capacity goes from 15 to 30 at length 16 and to 60 at
    // length 31.
    for (int i = 0; i < 10; ++i)
    {
        reference.append("xyz", 3);
        appended.append("xyz", 3);
        EXPECT_EQ(appended.capacity(), reference.capacity());
    }
}

TEST(TempStringTest, TooLongRequestsAreRefused)
{
    TempString temp("x");
    EXPECT_THROW(temp.reserve(TempString::kMaxLength + 1), std::length_error);
    EXPECT_THROW(temp.grow_by(TempString::kMaxLength), std::length_error);
    // The source holds one character, so the length must be refused before anything is read from
    // it.
    EXPECT_THROW(temp.append("y", TempString::kMaxLength), std::length_error);
    EXPECT_THROW(temp.Init("y", TempString::kMaxLength + 1), std::length_error);
    // None of the four refused calls may have touched the text.
    EXPECT_EQ(std::string(temp), "x");
}

TEST(TempStringTest, LabelledStringCopiesFromAndToStandardStrings)
{
    const std::string text(50, 'L');
    LabelledString<kMemString> labelled(text);
    LabelledString<kMemString> copy = labelled;
    EXPECT_EQ(copy.ToStdString(), text);
    LabelledString<> shared;
    shared.Init("shared", 6);
    EXPECT_EQ(shared.ToStdString(), "shared");
}
} // namespace
