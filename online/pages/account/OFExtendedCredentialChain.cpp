/*
 * Holds what a credential screen needs to resume a refused request and decides how that screen
 * ends. The post and its views may be set in either order, since both setters redraw through
 * showPost. continueAfter and abandon are the two endings, and m_done lets only the first one
 * called act; a request still held at destruction is abandoned.
 */
#include "online/pages/account/OFExtendedCredentialChain.h"

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/services/community/OFSocialNotificationService.h"

OFExtendedCredentialChain::~OFExtendedCredentialChain() {
    // The request and its loader keep each other (and the caller's delegates)
    // until the request is abandoned.
    if (m_request) m_request->abandonInLightOfASeriousError();
}

void OFExtendedCredentialChain::setSocialNotification(core::Object* notification) {
    m_post = core::keepAlive(notification);
    showPost();
}

void OFExtendedCredentialChain::setNotificationViews(OFImageView* image, ui::Label* text) {
    m_image = core::keepAlive(image);
    m_text.setLabel(text);
    showPost();
}

void OFExtendedCredentialChain::showPost() {
    auto* post = dynamic_cast<OFSocialNotification*>(m_post.get());
    m_text.setText(post ? post->text : std::string());
    const bool pictured = post && post->imageUrl && !post->imageUrl->empty();
    if (m_image) {
        m_image->setHidden(!pictured);
        if (pictured) m_image->setImageUrl(*post->imageUrl);
    }
    // Without a picture the text takes the picture's room too.
    if (ui::Label* label = m_text.label(); label && m_image) {
        const gfx::Rect picture = m_image->frame();
        gfx::Rect frame = label->frame();
        const float right = frame.origin.x + frame.size.width;
        // The right edge stays put while the left one moves, so repeated calls do not drift. With
        // the picture at x 20, width 48, and the text ending at 304, the text gets x 76, width 228
        // beside a picture, and x 20, width 284 without one.
        frame.origin.x = pictured ? picture.origin.x + picture.size.width + 8 : picture.origin.x;
        frame.size.width = right - frame.origin.x;
        label->setFrame(frame);
    }
}

void OFExtendedCredentialChain::dismiss(ui::ViewController* screen) {
    OFRootController* root = OFDashboard::getRootController();
    if (!root) return;
    if (root->contentController() == screen)
        OFDashboard::dismissRootController();
    else
        root->dismissNonFullScreenModalViewControllerAnimated(true);
}

void OFExtendedCredentialChain::continueAfter(ui::ViewController* screen) {
    if (m_done) return;
    m_done = true;
    const core::Ref<ui::ViewController> keep = core::keepAlive(screen);
    OFRootController* root = OFDashboard::getRootController();
    // Shown over the dashboard (not as its content): the next screen comes
    // the same way, since an overlay would wait for the dashboard to close.
    const bool overTheDashboard = root && root->contentController() != screen;
    // overTheDashboard has to be worked out before this call, which can change the content
    // controller it compares with.
    dismiss(screen);
    if (core::Ref<ui::ViewController> next = std::move(m_next)) {
        if (overTheDashboard && OFDashboard::isShowingFullScreen())
            root->presentNonFullScreenModalViewController(next.get(), true);
        else
            OFDashboard::presentModalOverlay(next.get());
        return;
    }
    // The request leaves the member before it is sent, so the destructor does not abandon it
    // afterwards.
    if (core::Ref<OFActionRequest> request = std::move(m_request)) request->dispatch();
}

void OFExtendedCredentialChain::abandon(ui::ViewController* screen) {
    if (m_done) return;
    m_done = true;
    const core::Ref<ui::ViewController> keep = core::keepAlive(screen);
    dismiss(screen);
    if (core::Ref<OFActionRequest> request = std::move(m_request)) request->abandonInLightOfASeriousError();
    // Where this is the last reference to another credential screen, that screen's chain is
    // destroyed and drops its own request in turn.
    m_next = nullptr;
}
