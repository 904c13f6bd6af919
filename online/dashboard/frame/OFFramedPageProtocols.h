#pragma once
// What a page in a framed stack (OFFramedNavigationController) may offer
// the stack, each an interface the page class adds (the stack asks with a
// dynamic_cast). OFCustomBottomView (a view under the frame) stays with
// OFNavigationController, which slides the tab bar for it.
//
//   OFBannerProvider       a banner cell shown in the strip above the frame
//   OFFramedNavigationControllerBehavior
//                          the page decides whether the bar shows
//   OFProfileFrame         told when its user context changes
//   OFKeyboardAdjustment   room to keep free for the keyboard (large screens)
//
// Main thread only.
#include <string>

#include "platform/core/Object.h"

class OFUser;

class OFBannerProvider {
public:
    virtual bool isBannerAvailableNow() = 0;
    // The cell's controller name ("PlayerBanner").
    virtual std::string bannerCellControllerName() = 0;
    // The record the cell shows (a user for the player banner), may be null.
    virtual core::Object* getBannerResource() = 0;
    virtual void onBannerClicked() = 0;
    // The banner's picture was touched; the default is a click on the banner.
    virtual void bannerProfilePictureTouched() { onBannerClicked(); }

protected:
    ~OFBannerProvider() = default;
};

class OFFramedNavigationControllerBehavior {
public:
    virtual bool shouldShowNavBar() = 0;

protected:
    ~OFFramedNavigationControllerBehavior() = default;
};

class OFProfileFrame {
public:
    virtual void profileUsersChanged(OFUser* /*user*/, OFUser* /*comparedToUser*/) {}
    virtual bool supportsComparison() { return false; }

protected:
    ~OFProfileFrame() = default;
};

class OFKeyboardAdjustment {
public:
    // Points to keep free above the keyboard.
    virtual float _keyboardAdjustment() = 0;

protected:
    ~OFKeyboardAdjustment() = default;
};
