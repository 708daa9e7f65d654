// lumenui::ScrollBarH: the horizontal scroll bar.
#pragma once

#include "ui/widgets/ScrollBar.h"

namespace lumenui
{

// Fixes ScrollBarAlong to axis 0 and tells the base which skin parts to use through the
// getSkinName overrides. It adds no state of its own.
class ScrollBarH : public ScrollBarAlong<0>
{
public:
    explicit ScrollBarH(const stratum::String& name);
    ScrollBarH* clone() const override;
    stratum::String getClassName() const override;

    stratum::String getSkinNameBackground() const override { return "h_background"; }
    stratum::String getSkinNameSliderNormal() const override { return "h_slider_normal"; }
    stratum::String getSkinNameSliderHover() const override { return "h_slider_hover"; }
    stratum::String getSkinNameSliderPushed() const override { return "h_slider_pushed"; }
    // Forward is right and backward is left on this axis. The arrow names carry no "h_" prefix,
    // yet they cannot clash with the vertical bar's, which use up and down.
    stratum::String getSkinNameForwardNormal() const override { return "right_normal"; }
    stratum::String getSkinNameForwardHover() const override { return "right_hover"; }
    stratum::String getSkinNameForwardPushed() const override { return "right_pushed"; }
    stratum::String getSkinNameBackwardNormal() const override { return "left_normal"; }
    stratum::String getSkinNameBackwardHover() const override { return "left_hover"; }
    stratum::String getSkinNameBackwardPushed() const override { return "left_pushed"; }

    static Object* createInstance(const stratum::String& name);
};

} // namespace lumenui
