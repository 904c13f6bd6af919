/*
 * Gives the community pages their common labels, text measurements, alerts and pushes. The push
 * helpers build on each other: the dead end first asks whether an error screen is showing, then
 * goes through pushOnStackOf, which tolerates a page without a navigation controller.
 */
#include "online/pages/community/OFCommunityLook.h"

#include "online/dashboard/dashboard/OFDashboard.h"
#include "platform/gfx/StringDrawing.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/navigation/NavigationController.h"

namespace OFCommunityLook {

core::Ref<ui::Label> addLabel(ui::View* parent, const gfx::Rect& frame, float size, bool bold,
                              gfx::Color color) {
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(frame);
    label->setFont(
        (bold ? gfx::SystemFont::boldSystemFontOfSize(size) : gfx::SystemFont::systemFontOfSize(size)).get());
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clearColor());
    // A null parent is allowed; the caller's Ref is then all that keeps the label alive.
    if (parent) parent->addSubview(label.get());
    return label;
}

float textHeight(const std::string& text, const gfx::SystemFont* font, float width) {
    // The huge height leaves the width as the only limit, so long text wraps in full and is not
    // cut short.
    return gfx::sizeWithFont(text, font, gfx::Size{width, 1.0e6f}, gfx::LineBreakMode::WordWrap).height;
}

float textWidth(const std::string& text, const gfx::SystemFont* font) {
    return gfx::sizeWithFont(text, font).width;
}

std::string playerText(const OFUser& user) {
    return user.lastPlayedGameName().empty() ? user.name() : gfx::isolated(user.name()) + " | ";
}

void showAlert(const std::string& title, const std::string& message, const std::string& button) {
    ui::AlertView::alertWithTitle(title, message, nullptr, button, {})->show();
}

bool pushOnStackOf(ui::ViewController& from, ui::ViewController* page) {
    ui::NavigationController* stack = from.navigationController();
    // Accepting a null page lets callers pass the result of a load straight in.
    if (!stack || !page) return false;
    stack->pushViewController(page, true);
    return true;
}

bool isShowingErrorScreen(ui::ViewController& page) {
    ui::NavigationController* stack = page.navigationController();
    if (!stack) return false;
    OFNavigationControllerTarget target(stack);
    return OFDashboard::isShowingErrorScreenInNavController(target);
}

void pushDeadEndUnlessShowingError(ui::ViewController& page, const std::string& message) {
    if (isShowingErrorScreen(page)) return;
    pushOnStackOf(page, OFDashboard::loadErrorScreen("DeadEndError", message).get());
}

}  // namespace OFCommunityLook
