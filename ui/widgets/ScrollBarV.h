// lumenui::ScrollBarV: the vertical scroll bar.
#pragma once

#include "ui/widgets/ScrollBar.h"

namespace lumenui
{

// Fixes ScrollBarAlong to axis 1 and tells the base which skin parts to use through the
// getSkinName overrides. It adds no state of its own.
class ScrollBarV : public ScrollBarAlong<1>
{
public:
    explicit ScrollBarV(const stratum::String& name);
    ScrollBarV* clone() const override;
    stratum::String getClassName() const override;

    stratum::String getSkinNameBackground() const override { return "v_background"; }
    stratum::String getSkinNameSliderNormal() const override { return "v_slider_normal"; }
    stratum::String getSkinNameSliderHover() const override { return "v_slider_hover"; }
    stratum::String getSkinNameSliderPushed() const override { return "v_slider_pushed"; }
    // Forward is down and backward is up, so forward goes towards larger y. The background and
    // slider names need their "v_" prefix to stay apart from the horizontal bar's.
    stratum::String getSkinNameForwardNormal() const override { return "down_normal"; }
    stratum::String getSkinNameForwardHover() const override { return "down_hover"; }
    stratum::String getSkinNameForwardPushed() const override { return "down_pushed"; }
    stratum::String getSkinNameBackwardNormal() const override { return "up_normal"; }
    stratum::String getSkinNameBackwardHover() const override { return "up_hover"; }
    stratum::String getSkinNameBackwardPushed() const override { return "up_pushed"; }

    static Object* createInstance(const stratum::String& name);
};

} // namespace lumenui
