#pragma once
// What a touched notification does (a banner's or the dashboard strip's
// tap): the command objects of OFInputResponse.h implement it. A view that
// holds one takes every touch inside it (its own hit test answers itself)
// and runs it when a touch ends inside its bounds.
//
// Main thread.
#include "platform/core/Object.h"
#include "platform/ui/View.h"

class OFNotificationInputResponse : public core::Object {
public:
    virtual void respondToInput() = 0;
};

// True when a touch of `touches` ends inside `view`'s bounds.
bool OFTouchEndsInside(const ui::View& view, const ui::TouchSet& touches);
