#pragma once
// The shader-language scanner's entries (generated from ShaderLabLexer.l). A scanner failure
// (its own allocation failures, a broken buffer) is reported as a parse error and ends the token
// stream; a comment or directive error does the same.

#include <cstddef>

namespace ShaderLab
{
struct ParseContext;

// Copies the text (with two NUL bytes behind it), line 1, mode INITIAL. False when the copy failed.
bool ScanBegin(ParseContext& context, const char* text, size_t length);
// The next token kind (0 at the end of input or after a failure); its value goes to value, which is
// the parser's value union.
int ScanToken(ParseContext& context, void* value);
void ScanEnd(ParseContext& context);

// Tests: makes the scanner's allocations fail while the hook answers true for their size.
using ScannerAllocationFailureHook = bool (*)(size_t size);
void SetScannerAllocationFailureHook(ScannerAllocationFailureHook hook);

} // namespace ShaderLab
