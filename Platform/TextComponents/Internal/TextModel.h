#pragma once
// What the kit's two texts share: the one-number format of SetText, the text comparison, the
// has-changed latch and the native objects behind wrappers.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

class Object;

namespace TMPro
{
// `format` with every "{0}" replaced by `number` in the invariant form (whole numbers without a
// point); a null format gives "".
Managed::StringObject* FormatWithNumber(const Managed::StringObject* format, double number);

// Equal texts: both null or empty, or the same characters.
bool SameText(const Managed::StringObject* left, const Managed::StringObject* right);

// A change marked during a frame is latched by that frame's graphic pass and then reads true
// through the updates of the next frame only, so each change is seen once.
struct ChangeLatch
{
    bool m_Pending = false;
    int32_t m_LatchedFrame = -1; // the frame whose graphic pass latched; -1: none

    void Mark() { m_Pending = true; }
    // In the graphic pass.
    void Latch();
    bool Read() const;
    void Clear();
};

// The engine object behind a wrapper (null for a null or destroyed one).
::Object* NativeOf(const Managed::WrapperObject* wrapper);
} // namespace TMPro
