#pragma once
// Compiling a controller source's "make": {"controller": ...} into the asset's constant: its
// parameters, layers and state machines given by name, IDs from the names' checksums and every
// hashed text in the asset's table of strings.

#include <cstdint>
#include <functional>
#include <string>

class AnimatorController;
class JsonValue;

// The instance ID of the clip source of that name in the same file; false when there is none.
using ControllerClipResolver = std::function<bool(const std::string& name, int32_t& instanceID)>;

// False with why set on a malformed make or a name that names nothing. A state's "behaviours"
// name script behaviours of the same file, found through resolveBehaviour.
bool MakeController(AnimatorController& controller, const JsonValue& make, const ControllerClipResolver& resolveClip,
                    std::string& why, const ControllerClipResolver* resolveBehaviour = nullptr);
