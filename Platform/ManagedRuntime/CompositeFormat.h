#pragma once
// Composite formatting as the class library's String.Format does it, in the invariant culture:
// items "{index[,alignment][:format]}", "{{" and "}}" for literal braces. A boxed number takes
// the format text (NumberFormat.h); any other argument prints its virtual ToString, a null one
// nothing. A malformed format, or an index beyond the arguments, raises System.FormatException.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <initializer_list>
#include <string>

namespace Managed
{
// The formatted text. `format` null raises System.ArgumentNullException; `args` may be null
// (no arguments).
StringObject* StringFormat(const StringObject* format, Array<ObjectHeader*>* args);
// The same for a UTF-8 format and a list of arguments (boxed values, strings, objects, or null).
StringObject* StringFormat(const char* format, std::initializer_list<ObjectHeader*> args);
// The formatted text as UTF-16, for callers that build longer texts.
std::u16string FormatComposite(const char16_t* format, int length, ObjectHeader* const* args, int count);
} // namespace Managed
