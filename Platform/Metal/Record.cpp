/*
 * Keeps the process-wide list of validation errors and answers questions about command buffer
 * records. Internal code formats a message, names the object and appends the error; readers take a
 * copy, a count or clear the list, all under one mutex. Records belong to their command buffers
 * and are read here without a lock.
 */
#include "Platform/Metal/Record.h"

#include "Platform/Metal/Internal/Objects.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Metal
{
namespace
{
struct ValidationList
{
    std::mutex mutex;
    std::vector<ValidationError> errors;
};

ValidationList& List()
{
    // Built on first call, which C++ makes thread-safe, so errors can be added even during static
    // initialization.
    static ValidationList list;
    return list;
}
} // namespace

namespace Internal
{
void AddValidationError(ValidationRule rule, std::string message)
{
    ValidationList& list = List();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.errors.push_back(ValidationError{rule, std::move(message)});
}

std::string Format(const char* format, ...)
{
    // Longer text is cut to 511 characters plus the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

std::string NameOf(const Object* object)
{
    const char* label = GetLabel(object);
    return label != nullptr ? std::string("'") + label + "'" : std::string("(unlabelled)");
}

uint64_t HashBytes(const void* bytes, size_t length)
{
    // FNV-1a: any change of the bytes a draw read should show.
    uint64_t hash = 14695981039346656037ull;
    // Unsigned bytes matter: a signed 0x80 would sign-extend and flip the high bits of the hash. A
    // length of 0 reads nothing and returns the starting value.
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i)
    {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
} // namespace Internal

std::vector<ValidationError> GetValidationErrors()
{
    ValidationList& list = List();
    std::lock_guard<std::mutex> lock(list.mutex);
    // The copy is made before the lock is released, so the caller can walk it while other threads
    // add errors.
    return list.errors;
}

size_t GetValidationErrorCount()
{
    ValidationList& list = List();
    std::lock_guard<std::mutex> lock(list.mutex);
    return list.errors.size();
}

void ClearValidationErrors()
{
    ValidationList& list = List();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.errors.clear();
}

const char* GetValidationRuleName(ValidationRule rule)
{
    switch (rule)
    {
    case ValidationRule::Encoder:
        return "encoder";
    case ValidationRule::Pipeline:
        return "pipeline";
    case ValidationRule::Bounds:
        return "bounds";
    case ValidationRule::Hazard:
        return "hazard";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

const CommandBufferRecord* GetRecord(const CommandBuffer* buffer)
{
    // The cast is unchecked and relies on every CommandBuffer being a CommandBufferImpl. The
    // result points inside the buffer and takes no reference, so the caller must keep the buffer
    // alive.
    return buffer != nullptr ? &static_cast<const Internal::CommandBufferImpl*>(buffer)->record : nullptr;
}

int CountCommands(const CommandBufferRecord* record, CommandKind kind)
{
    if (record == nullptr)
        return 0;
    int count = 0;
    for (const RecordedEncoder& encoder : record->encoders)
        for (const RecordedCommand& command : encoder.commands)
            count += command.kind == kind ? 1 : 0;
    return count;
}
} // namespace Metal
