#pragma once
// A small touch target with the resume button's background picture
// ("ZaruZudivResumeButtonBackground.png"): a touch that ends on it makes
// the target perform the action once, with no argument.
//
//   core::Ref<OFResumeView> resume =
//       OFResumeView::viewWithAction(CORE_SELECTOR(Game, resume), game);
//
// The view takes the picture's size; the picture sits at x 5 and its bottom
// at y 39 in landscape (the dashboard's orientation), 44 otherwise. Without
// the picture the view is empty and zero-sized.
//
// Ownership: the view owns its picture; the target is held weakly (a gone
// target is not called). Main thread only.
#include "platform/core/Selector.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/views/View.h"

class OFResumeView : public ui::View {
public:
    static constexpr const char* kBackgroundPicture = "ZaruZudivResumeButtonBackground.png";
    static constexpr float kPictureX = 5, kLandscapeBottom = 39, kPortraitBottom = 44;

    // Action first, then target.
    static core::Ref<OFResumeView> viewWithAction(core::CallSelector action, core::Object* target);

    ui::ImageView* backgroundView() const { return m_backgroundView.get(); }
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    OFResumeView() = default;

private:
    bool initWithAction(core::CallSelector action, core::Object* target);

    core::Ref<ui::ImageView> m_backgroundView;
    core::Weak<core::Object> m_target;
    core::CallSelector m_action;
};
