#pragma once
// Strings whose heap blocks carry a memory label.
// - TempString: short-lived text on the calling thread's temporary allocator (label 89, 16-byte
//   aligned blocks). Short texts stay inline and never allocate; the inline size and the growth
//   are the standard library's (15 characters inline with g++). A TempString is grown, shrunk and
//   destroyed on the thread that made it.
// - LabelledString<Label>: the same over another fixed label; the engine's shared texts use 59.

#include "Runtime/ObjectModel/Memory/stl_allocator.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

using TempStringBase =
    std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAlloc, 16>>;

class TempString : public TempStringBase
{
public:
    // Longest text the named operations below accept; longer requests get std::length_error.
    static constexpr size_t kMaxLength = 2147483631;
    // Characters held without a heap block.
    static size_t InlineCapacity();

    using TempStringBase::TempStringBase;
    using TempStringBase::operator=;
    using TempStringBase::append;

    TempString() = default;
    TempString(const TempStringBase& other) : TempStringBase(other) {}
    TempString(TempStringBase&& other) noexcept : TempStringBase(std::move(other)) {}

    // Replaces the text with length characters of text.
    void Init(const char* text, size_t length);
    TempString& append(const char* text, size_t length);
    // Makes room for count more characters, growing as the standard string grows.
    void grow_by(size_t count);
    // Sets the capacity to at least the current length: a capacity that fits inline moves the text
    // back inline; an unchanged capacity does nothing.
    void reserve(size_t capacity);
};

extern template class std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAlloc, 16>>;

// first, then the separator only when first and second are both non-empty, then second.
TempString TempStringConcat3(std::string_view first, std::string_view separator, std::string_view second);
// FormatString into a TempString (same 10240-byte stack buffer and cut).
TempString FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Owns one temporary block (label 89) and frees it when destroyed.
class FreeOwnedPointer
{
public:
    explicit FreeOwnedPointer(void* block = nullptr) : m_Block(block) {}
    ~FreeOwnedPointer();
    FreeOwnedPointer(const FreeOwnedPointer&) = delete;
    FreeOwnedPointer& operator=(const FreeOwnedPointer&) = delete;

    void* Get() const { return m_Block; }

private:
    void* m_Block;
};

template <MemLabelIdentifier Label = kMemStaticString>
class LabelledString : public std::basic_string<char, std::char_traits<char>, stl_allocator<char, Label, 16>>
{
    using Base = std::basic_string<char, std::char_traits<char>, stl_allocator<char, Label, 16>>;

public:
    using Base::Base;
    using Base::operator=;

    LabelledString() = default;
    LabelledString(const Base& other) : Base(other) {}
    LabelledString(Base&& other) noexcept : Base(std::move(other)) {}
    LabelledString(const std::string& text) : Base(text.data(), text.size()) {}

    void Init(const char* text, size_t length) { this->assign(text, length); }
    std::string ToStdString() const { return std::string(this->data(), this->size()); }
};
