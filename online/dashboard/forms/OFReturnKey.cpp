/*
 * Holds the first responder behind a page's views and turns a Return press into a call of the
 * stored action.
 */
#include "online/dashboard/forms/OFReturnKey.h"

#include <utility>

core::Ref<OFReturnKey> OFReturnKey::make(std::function<void()> pressed) {
    return core::makeInitialised(new OFReturnKey, [&](OFReturnKey& key) {
        key.m_pressed = std::move(pressed);
        return key.initWithFrame(gfx::kRectZero);
    });
}

void OFReturnKey::showIn(ui::View& page) {
    setFrame(page.bounds());
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    page.insertSubviewAtIndex(this, 0);
    becomeFirstResponder();
}

void OFReturnKey::leave() {
    resignFirstResponder();
    removeFromSuperview();
}

// The action may drop the page's hold on this key, so the extra reference keeps m_pressed alive
// until the call returns.
void OFReturnKey::insertReturn() {
    const core::Ref<OFReturnKey> keep = core::keepAlive(this);
    if (m_pressed) m_pressed();
}
