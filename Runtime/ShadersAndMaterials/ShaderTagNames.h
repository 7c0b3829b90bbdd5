#pragma once
// Tag names and values of subshaders and passes ("LightMode", "Queue", "ForwardBase", ...) as
// small integers: one process-wide table, compared without regard to ASCII letter case, ids
// handed out 0, 1, 2, ... in order of first use. Main thread only.

namespace ShaderLab
{
// The id of a text, interning it on first sight.
int InternTagName(const char* text);
// The text an id was interned from (as first written), or "<unknown tag>".
const char* GetTagName(int id);
// Empties the table (shader-language shutdown); ids start from 0 again.
void CleanupTagNames();

} // namespace ShaderLab
