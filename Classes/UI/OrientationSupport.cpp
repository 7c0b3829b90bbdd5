/*
 * Turns orientation codes into rotations and back, and applies such a rotation to a view. Each
 * code from 1 to 4 stands for a fixed angle from portrait, and the difference between two of them
 * is one transform undone and the other applied. The way back measures a transform's angle and
 * looks up the code it leads to. Nothing is kept between calls, so the results depend on the
 * arguments, the OS flag and the view's present transform and bounds.
 */
#include "Classes/UI/OrientationSupport.h"

#include "Classes/OrvexShellState.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
const float kHalfTurn = 3.1415927f;
const float kQuarterTurn = 1.5707964f;

// A C assertion in the platform's form: the transform comes from the platform, never from data,
// so anything but a quarter-turn multiple is a programming error.
[[noreturn]] void FailRotationAssertion()
{
    std::fprintf(stderr,
                 "Assertion failed: (rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || "
                 "rotDeg == -180), function OrientationAfterTransform, file Classes/UI/OrientationSupport.mm, "
                 "line 61.\n");
    std::fflush(stderr);
    std::abort();
}
} // namespace

int ConvertToIosScreenOrientation(int orientation)
{
    return orientation > 4 ? 1 : orientation;
}

int ConvertToOrvexScreenOrientation(int interfaceOrientation)
{
    return interfaceOrientation > 4 ? 1 : interfaceOrientation;
}

UIKit::AffineTransform TransformForOrientation(int orientation)
{
    switch (orientation)
    {
    case 2: return UIKit::AffineTransformMakeRotation(kHalfTurn);
    case 3: return UIKit::AffineTransformMakeRotation(kQuarterTurn);
    case 4: return UIKit::AffineTransformMakeRotation(-kQuarterTurn);
    default: return UIKit::AffineTransformIdentity();
    }
}

UIKit::AffineTransform TransformBetweenOrientations(int from, int to)
{
    // Undoes the first rotation, then applies the second. From 3 to 4: -90 degrees, then another
    // -90, a half turn in all. Equal codes give no rotation.
    return UIKit::AffineTransformConcat(UIKit::AffineTransformInvert(TransformForOrientation(from)),
                                        TransformForOrientation(to));
}

int OrientationAfterTransform(int orientation, const UIKit::AffineTransform& transform)
{
    const double degrees = std::atan2(static_cast<double>(transform.b), static_cast<double>(transform.a)) *
                           57.29577951308232;
    // The angle is read from the cosine in a and the sine in b. Float rotations are not exact, so
    // something like 89.999997 has to be rounded before it is compared with whole degrees. A half
    // turn may come out as 180 or -180, depending on the sign of a tiny sine, and both are
    // accepted.
    const int rotDeg = static_cast<int>(std::lround(degrees));
    if (rotDeg != 0 && rotDeg != 90 && rotDeg != -90 && rotDeg != 180 && rotDeg != -180)
        FailRotationAssertion();
    if (rotDeg == 0)
        return orientation;
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", rotDeg);
        std::fflush(stdout);
        return orientation;
    }
    // Rows: orientation 1 to 4; columns: +90, -90, half turn.
    static const int kAfter[4][3] = {{3, 4, 2}, {4, 3, 1}, {2, 1, 4}, {1, 2, 3}};
    // 180 and -180 share the last column. Example: orientation 3 turned by +90 reads row 2, column
    // 0, and gives 2.
    const int column = rotDeg == 90 ? 0 : (rotDeg == -90 ? 1 : 2);
    return kAfter[orientation - 1][column];
}

void OrientView(UIKit::ViewController* controller, UIKit::View* view, int orientation)
{
    // Without a controller the current orientation is 0, whose transform is the identity, the same
    // as for portrait.
    const int current = ConvertToOrvexScreenOrientation(controller ? controller->InterfaceOrientation() : 0);
    const UIKit::AffineTransform target =
        os80OrNewer ? TransformBetweenOrientations(current, orientation) : TransformForOrientation(orientation);
    if (!view)
        return;
    const UIKit::Size size = view->Bounds().size;
    // The turn still missing from the view's present transform. It must be worked out before
    // SetTransform replaces that transform.
    const UIKit::AffineTransform relative =
        UIKit::AffineTransformConcat(UIKit::AffineTransformInvert(view->Transform()), target);
    view->SetTransform(target);
    const float w = size.width;
    const float h = size.height;
    // The old size is carried through the relative turn, and the absolute value drops the signs
    // the rotation brings. A 320 by 480 view given a quarter turn gets bounds of about 480 by 320;
    // a half turn keeps 320 by 480.
    view->SetBounds(UIKit::MakeRect(0.0f, 0.0f, std::fabs(w * relative.a + h * relative.c),
                                    std::fabs(w * relative.b + h * relative.d)));
}
