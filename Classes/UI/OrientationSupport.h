#pragma once
// Orientation helpers of the shell: conversions between the engine's screen orientation codes
// and the platform's interface orientations (the same numbers: 1 portrait, 2 upside down,
// 3 landscape right, 4 landscape left, 0 unknown), the rotation transform of an orientation, the
// orientation reached through a rotation, and re-orienting a view. Main thread.

#include "Platform/UIKit/Geometry.h"

namespace UIKit
{
class View;
class ViewController;
} // namespace UIKit

// 0 to 4 unchanged; anything above 4 is portrait (1).
int ConvertToIosScreenOrientation(int orientation);
int ConvertToOrvexScreenOrientation(int interfaceOrientation);

// 2: a half turn, 3: +pi/2, 4: -pi/2; any other value the identity.
UIKit::AffineTransform TransformForOrientation(int orientation);
// inverse(TransformForOrientation(from)) then TransformForOrientation(to).
UIKit::AffineTransform TransformBetweenOrientations(int from, int to);
// The orientation reached from orientation through the transform's rotation. The rotation must
// be a multiple of 90 degrees (assertion); an orientation outside 1 to 4 prints
// "rotation unhandled: %d\n" and is answered unchanged.
int OrientationAfterTransform(int orientation, const UIKit::AffineTransform& transform);
// Gives the view the transform and bounds of that orientation, relative to the controller's
// interface orientation (from OS 8 on) or to portrait (before).
void OrientView(UIKit::ViewController* controller, UIKit::View* view, int orientation);
