/*
 * Builds three kinds of table row for the posting page: a message editor, a network row and a
 * fixed hint line. The rows decide nothing about posting. The page's controller pushes texts,
 * pictures, ticks and connection state in, then reads the message and ticks back out. Each row
 * creates its subviews in initWithStyle, and the setters use those subviews without a null check,
 * so a row must be initialised before it is configured. Icon look-ups may answer later than the
 * call that asked.
 */
#include "online/pages/social/OFSendSocialNotificationCells.h"

#include <cmath>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/pages/shell/OFPageViews.h"
#include "online/services/community/OFSocialNotificationService.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/text/Utf8Text.h"

using namespace OFPageViews;

namespace OFSendSocialNotificationCells {

// These are the full class names. The controller asks the loader for cells by the shorter
// kCellName strings, so the two sets of names are not interchangeable.
void registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFSendSocialNotificationSubmitTextCell, ui::TableViewCell>(
        "OFSendSocialNotificationSubmitTextCell");
    registry.add<OFSendSocialNotificationCell, ui::TableViewCell>("OFSendSocialNotificationCell");
    registry.add<OFNotConnectedToSocialNetworkCell, ui::TableViewCell>("OFNotConnectedToSocialNetworkCell");
}

}  // namespace OFSendSocialNotificationCells

// --- the text cell ------------------------------------------------------------------------------

bool OFSendSocialNotificationSubmitTextCell::initWithStyle(ui::TableViewCellStyle style,
                                                           std::string reuseIdentifier) {
    // A failed base set-up returns before any subview exists, leaving the members null; such a
    // cell must not be used.
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 96));
    ui::View* content = contentView();
    m_gameIcon = addPicture(content, gfx::makeRect(10, 10, 48, 48));
    m_prePopulatedText = addLabel(content, gfx::makeRect(68, 6, 242, 46), kLineFontSize, true, kRowText, 0);
    // fitLineFont reads this value back as the lower end of its search, so it has to be set before
    // the first line is fitted.
    m_prePopulatedText->setMinimumFontSize(10);
    m_message = ui::TextField::textFieldWithFrame(gfx::makeRect(68, 56, 242, 30));
    m_message->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    m_message->setBackgroundColor(ui::Color::whiteColor());
    m_message->setPlaceholder("Add a message");
    m_message->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_message->setReturnKeyType(ui::ReturnKeyType::Done);
    // Being the field's delegate is what brings each edit to shouldChangeCharactersInRange;
    // without this line the message limit would not be applied.
    m_message->setDelegate(this);
    content->addSubview(m_message.get());
    return true;
}

// The text goes in before the fit, because the fit measures what the label holds at that moment.
// The font is chosen anew for each text, so a short line after a long one grows back.
void OFSendSocialNotificationSubmitTextCell::setPrePopulatedLine(const std::string& text) {
    m_prePopulatedText->setText(text);
    fitLineFont();
}

void OFSendSocialNotificationSubmitTextCell::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    fitLineFont();  // the label's width follows the table's
}

void OFSendSocialNotificationSubmitTextCell::fitLineFont() {
    // The largest size from the cell's own down to the label's minimum whose
    // wrapped lines fit the label, measured as the label draws them.
    ui::fitWrappedTextFont(*m_prePopulatedText, m_prePopulatedText->frame().size, kLineFontSize,
                           std::floor(m_prePopulatedText->minimumFontSize()), true);
}

// Asks the service for the URL and falls back to gameIconUrl in three cases: there is no service,
// the request fails, or the answer holds no usable URL.
void OFSendSocialNotificationSubmitTextCell::setSocialNotificationImageName(
    OFSocialNotificationService* service, const std::string& imageName, const std::string& gameIconUrl) {
    if (!service) {
        setIconUrl(gameIconUrl);
        return;
    }
    // The answer may come after the row is gone, so the callbacks hold it weakly and lock it only
    // while setting the icon. They copy gameIconUrl because the reference parameter need not
    // outlive this call.
    const core::Weak<OFSendSocialNotificationSubmitTextCell> cell(this);
    auto showUrl = [cell](const std::string& url) {
        if (core::Ref<OFSendSocialNotificationSubmitTextCell> alive = cell.lock()) alive->setIconUrl(url);
    };
    auto bridge = OFCallbackBridge<OFPaginatedSeries>::make(
        [showUrl, gameIconUrl](OFPaginatedSeries* series) {
            // The count is tested before the first object is read, and an object of another type
            // becomes null through the cast, so both end in the fallback below.
            auto* image =
                series && series->count() > 0 ? dynamic_cast<OFImageUrl*>(series->objectAtIndex(0)) : nullptr;
            showUrl(image && !image->url.empty() ? image->url : gameIconUrl);
        },
        [showUrl, gameIconUrl](const OFFailure&) { showUrl(gameIconUrl); });
    service->getImageUrlForNotificationImageNamed(imageName, bridge->onSuccess(), bridge->onFailure());
}

void OFSendSocialNotificationSubmitTextCell::setDefaultImageName(const std::string& name) {
    m_gameIcon->setDefaultImage(ui::Image::named(name).get());
}

void OFSendSocialNotificationSubmitTextCell::setIconUrl(const std::string& url) {
    m_gameIcon->setImageUrl(url);
}

// The range counts bytes of the UTF-8 text while the limit counts code points, so the replaced
// bytes are converted before comparing. With a limit of 20 and 20 characters present, replacing 3
// by 3 gives 20 and passes; replacing 3 by 5 gives 22 and is refused.
bool OFSendSocialNotificationSubmitTextCell::changeKeepsLimit(const std::string& text, ui::TextRange range,
                                                              const std::string& replacement,
                                                              uint32_t maxCharacters) {
    // Clamping keeps substr from throwing on a start past the end. For a 5-byte text, location 4
    // and length 10 become the bytes from 4 to 5.
    const size_t from = std::min(range.location, text.size());
    const size_t to = std::min(from + range.length, text.size());
    const size_t replaced = ui::utf8::codePointCount(std::string_view(text).substr(from, to - from));
    const size_t added = ui::utf8::codePointCount(replacement);
    const size_t after = ui::utf8::codePointCount(text) - replaced + added;
    // The second test matters when the text is already over the limit, since
    // setMaxMessageCharacters does not trim it: with 25 characters and a limit of 20, replacing 2
    // by 1 leaves 24 and still passes.
    return after <= maxCharacters || added <= replaced;  // shortening is always allowed
}

// The replacement is judged as a whole: a paste that is too long is refused, not cut to fit.
bool OFSendSocialNotificationSubmitTextCell::shouldChangeCharactersInRange(ui::TextField* field,
                                                                           ui::TextRange range,
                                                                           const std::string& replacement) {
    return changeKeepsLimit(field->text(), range, replacement, m_maxMessageCharacters);
}

bool OFSendSocialNotificationSubmitTextCell::textFieldShouldReturn(ui::TextField* field) {
    field->resignFirstResponder();
    return false;
}

// --- a network row ------------------------------------------------------------------------------

bool OFSendSocialNotificationCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 50));
    ui::View* content = contentView();
    m_connectedView = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 50));
    m_notConnectedView = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 50));
    // Both halves cover the same area of the row and are built once; refreshViews picks the one
    // that shows.
    for (ui::View* part : {m_connectedView.get(), m_notConnectedView.get()}) {
        part->setBackgroundColor(ui::Color::clearColor());
        part->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        content->addSubview(part);
    }
    m_sendToNetworkCheckBoxView = addIcon(m_connectedView.get(), gfx::makeRect(12, 14, 22, 22));
    m_connectedNetworkIcon = addIcon(m_connectedView.get(), gfx::makeRect(44, 13, 24, 24));
    m_postToNetworkLabel =
        addLabel(m_connectedView.get(), gfx::makeRect(78, 14, 230, 22), 16, true, kRowText);
    m_connectToNetworkImage = addIcon(m_notConnectedView.get(), gfx::makeRect(12, 13, 24, 24));
    m_connectToNetworkLabel =
        addLabel(m_notConnectedView.get(), gfx::makeRect(46, 14, 262, 22), 16, false, kRowDetail);
    // Until a connection is reported the row counts as unconnected. Without this call both halves
    // would be visible on top of each other. The tick box has no picture yet; setChecked supplies
    // it.
    refreshViews();
    return true;
}

// Fills both halves whatever the connection state, so a later setConnectedToNetwork only has to
// swap them.
void OFSendSocialNotificationCell::setNetwork(int32_t type, const std::string& connectText,
                                              const std::string& postText, const std::string& connectImage,
                                              const std::string& connectedIcon) {
    m_networkType = type;
    m_connectToNetworkLabel->setText(connectText);
    m_postToNetworkLabel->setText(postText);
    showBundleImage(m_connectToNetworkImage.get(), connectImage);
    showBundleImage(m_connectedNetworkIcon.get(), connectedIcon);
}

// Leaves the tick alone: an unconnected row can still report checked() as true, so code that picks
// networks to post to must test both.
void OFSendSocialNotificationCell::setConnectedToNetwork(bool connected) {
    m_connectedToNetwork = connected;
    refreshViews();
}

void OFSendSocialNotificationCell::setChecked(bool checked) {
    m_checked = checked;
    showBundleImage(m_sendToNetworkCheckBoxView.get(), checked ? kChecked : kUnchecked);
}

void OFSendSocialNotificationCell::refreshViews() {
    m_connectedView->setHidden(!m_connectedToNetwork);
    m_notConnectedView->setHidden(m_connectedToNetwork);
}

// --- the line while nothing is linked -----------------------------------------------------------

bool OFNotConnectedToSocialNetworkCell::initWithStyle(ui::TableViewCellStyle style,
                                                      std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 60));
    // The label is not kept in a member because its text is set once and does not change.
    addLabel(contentView(), gfx::makeRect(12, 6, 296, 48), 15, true, kRowText, 2)->setText(kText);
    return true;
}
