#pragma once
// The system activity spinner: a small view with a style that animates while asked to. Nothing
// is drawn; the state is kept. Main thread.

#include "Platform/UIKit/View.h"

namespace UIKit
{
enum class ActivityIndicatorStyle
{
    kWhiteLarge = 0,
    kWhite = 1,
    kGray = 2,
};

class ActivityIndicatorView : public View
{
public:
    // The platform's sizes: 37 points square for the large style, 20 otherwise. A style outside
    // 0 to 2 is taken as kWhite (as the platform draws unknown styles).
    explicit ActivityIndicatorView(int style);

    static ObjectClass& StaticClass();
    ObjectClass& GetClass() const override;

    ActivityIndicatorStyle Style() const { return m_Style; }
    void StartAnimating() { m_Animating = true; }
    void StopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }

private:
    ActivityIndicatorStyle m_Style;
    bool m_Animating = false;
};
} // namespace UIKit
