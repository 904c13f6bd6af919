/*
 * Builds a view around one picture and turns a touch ending inside it into a call on the target;
 * the size taken from the picture at creation is also the area touches are tested against.
 */
#include "online/dashboard/dashboard/OFResumeView.h"

#include "online/dashboard/loader/OFControllerLoader.h"
#include "platform/ui/views/Touch.h"

core::Ref<OFResumeView> OFResumeView::viewWithAction(core::CallSelector action, core::Object* target) {
    return core::makeInitialised(new OFResumeView,
                                 [&](OFResumeView& made) { return made.initWithAction(action, target); });
}

bool OFResumeView::initWithAction(core::CallSelector action, core::Object* target) {
    if (!initWithFrame(gfx::Rect{})) return false;
    m_action = action;
    m_target = core::Weak<core::Object>(target);
    core::Ref<ui::Image> picture = ui::Image::named(kBackgroundPicture);
    m_backgroundView = ui::ImageView::imageViewWithImage(picture.get());
    m_backgroundView->setAutoresizingMask(ui::Autoresizing::None);
    setFrame(m_backgroundView->frame());
    // The constants fix the bottom edge, so y depends on the height: a picture 30 high in
    // landscape lands at 39 - 30 = 9.
    const float bottom = OFControllerLoader::device().landscape ? kLandscapeBottom : kPortraitBottom;
    const gfx::Size size = m_backgroundView->frame().size;
    m_backgroundView->setFrame(gfx::makeRect(kPictureX, bottom - size.height, size.width, size.height));
    addSubview(m_backgroundView.get());
    return true;
}

void OFResumeView::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    for (const auto& touch : touches) {
        if (!bounds().containsPoint(touch->locationInView(this))) continue;
        if (core::Ref<core::Object> target = m_target.lock()) m_action(target.get());
        // The first touch inside ends the loop, so two fingers lifted together still give one
        // call.
        return;
    }
    ui::View::touchesEnded(touches, event);
}
