#pragma once
// The two kinds of touch delegates the touch dispatcher serves.
//
// Targeted delegates see one touch at a time: ccTouchBegan answers whether
// the delegate claims the touch, and only a claimed touch's later phases
// reach it. Standard delegates see the set of touches of each event that no
// targeted delegate swallowed.
//
// Both are mixed into core::Object subclasses (layers, menus), which the
// dispatcher retains while they are registered. Which optional callbacks a
// delegate implements is declared when it registers, as a bit mask of the
// kCCTouch...Bit values (a default body cannot be told apart from a real one);
// the dispatcher calls only the declared ones, except ccTouchBegan, which a
// targeted delegate always gets.
#include <cstdint>

#include "platform/ui/views/Touch.h"

// The four touch types, indexing the dispatcher's table.
enum ccTouchType : uint32_t {
    kCCTouchBegan = 0,
    kCCTouchMoved = 1,
    kCCTouchEnded = 2,
    kCCTouchCancelled = 3,
    kCCTouchMax = 4,
};

// The callback bits of the touch types.
inline constexpr int32_t kCCTouchBeganBit = 1 << 0;
inline constexpr int32_t kCCTouchMovedBit = 1 << 1;
inline constexpr int32_t kCCTouchEndedBit = 1 << 2;
inline constexpr int32_t kCCTouchCancelledBit = 1 << 3;
inline constexpr int32_t kCCTouchAllBits =
    kCCTouchBeganBit | kCCTouchMovedBit | kCCTouchEndedBit | kCCTouchCancelledBit;

class CCTargetedTouchDelegate {
public:
    // Required: true claims the touch (its later phases come here).
    virtual bool ccTouchBegan(ui::Touch* touch, ui::Event* event) = 0;
    // Optional: the bodies here do nothing.
    virtual void ccTouchMoved(ui::Touch* touch, ui::Event* event) {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchEnded(ui::Touch* touch, ui::Event* event) {
        (void)touch;
        (void)event;
    }
    virtual void ccTouchCancelled(ui::Touch* touch, ui::Event* event) {
        (void)touch;
        (void)event;
    }

protected:
    ~CCTargetedTouchDelegate() = default;
};

class CCStandardTouchDelegate {
public:
    // All optional: the bodies here do nothing.
    virtual void ccTouchesBegan(const ui::TouchSet& touches, ui::Event* event) {
        (void)touches;
        (void)event;
    }
    virtual void ccTouchesMoved(const ui::TouchSet& touches, ui::Event* event) {
        (void)touches;
        (void)event;
    }
    virtual void ccTouchesEnded(const ui::TouchSet& touches, ui::Event* event) {
        (void)touches;
        (void)event;
    }
    virtual void ccTouchesCancelled(const ui::TouchSet& touches, ui::Event* event) {
        (void)touches;
        (void)event;
    }

protected:
    ~CCStandardTouchDelegate() = default;
};
