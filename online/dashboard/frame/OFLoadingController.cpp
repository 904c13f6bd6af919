#include "online/dashboard/frame/OFLoadingController.h"

#include "platform/gfx/SystemFont.h"
#include "platform/ui/views/Device.h"

namespace {

constexpr float kTextGap = 12;
constexpr float kTextHeight = 24;
constexpr float kTextSize = 16;

}  // namespace

core::Ref<OFLoadingController> OFLoadingController::loadingControllerWithText(std::string text) {
    core::Ref<OFLoadingController> c = core::makeInitialised(
        new OFLoadingController, [&](OFLoadingController& made) { return made.init(); });
    if (!c) return nullptr;
    c->m_text = std::move(text);
    return c;
}

void OFLoadingController::loadView() {
    using namespace ui::Autoresizing;
    const gfx::Rect screen = ui::Screen::mainScreen().bounds();
    const float w = screen.size.width, h = screen.size.height;
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, w, h));
    root->setBackgroundColor(ui::Color::colorWithWhite(0, kDimAlpha));
    root->setOpaque(false);
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    m_spinner = ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    m_spinner->setCenter(gfx::Point(w / 2, h / 2));
    m_spinner->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin |
                                   FlexibleBottomMargin);
    root->addSubview(m_spinner.get());
    if (!m_text.empty()) {
        const float y = m_spinner->frame().maxY() + kTextGap;
        m_label = ui::Label::labelWithFrame(gfx::makeRect(0, y, w, kTextHeight));
        m_label->setText(m_text);
        m_label->setFont(gfx::SystemFont::boldSystemFontOfSize(kTextSize).get());
        m_label->setTextColor(gfx::Color::white());
        m_label->setTextAlignment(gfx::TextAlignment::Center);
        m_label->setBackgroundColor(ui::Color::clearColor());
        m_label->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
        root->addSubview(m_label.get());
    }
    setView(root.get());
}

void OFLoadingController::showLoadingScreen() {
    view()->setHidden(false);
    m_spinner->startAnimating();
    m_showing = true;
}

void OFLoadingController::hide() {
    m_showing = false;
    if (!isViewLoaded()) return;
    m_spinner->stopAnimating();
    view()->removeFromSuperview();
}
