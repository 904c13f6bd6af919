/*
 * Registers shared table cells with the interface-file loader and lays out the leading cell's
 * header around its icons. The loader creates a cell through its registered factory and hands over
 * its views through the outlet setters; later calls show or hide icons. Showing an icon only ever
 * pulls the header's edge in, and hiding a right icon only ever pushes it out, so repeating a call
 * changes nothing more. Outlets may be missing, so the layout methods test each view before using
 * it.
 */
#include "online/pages/shell/OFCommonTableCells.h"

#include "online/client/front/ZaruZudiv.h"
#include "platform/ui/images/Image.h"

namespace {

// A cell class made by the interface file, named by its short name.
template <class Cell>
core::Ref<Cell> makeNamedCell(const char* name) {
    // The cells' constructors are protected; a derived type can reach them, which lets this
    // factory create one.
    struct Made : Cell {};
    core::Ref<Cell> cell(new Made);
    // The name is given to the cell at initialisation, and a cell that fails to initialise is
    // dropped and reported as null.
    if (!cell->initWithStyle(ui::TableViewCellStyle::Default, name)) return nullptr;
    return cell;
}

// The one-label cells' outlet setter, as a member of `Cell`.
template <class Cell>
constexpr auto labelSetter() {
    // The setter belongs to the base class, so its address has the base's member type. The cast
    // makes it a member of the cell being registered.
    return static_cast<void (Cell::*)(ui::View*)>(&OFOneLabelTrailingCell::setLabel);
}

}  // namespace

void OFCommonTableCells::registerClasses(ui::ClassRegistry& r) {
    // The outlet and action strings are what the interface file uses to reach the cell, so they
    // must match the names there.
    r.add<OFDefaultLeadingCell, ui::View>(
         "OFDefaultLeadingCell", [] { return makeNamedCell<OFDefaultLeadingCell>("DefaultLeading"); })
        .outlet("headerLabel", &OFDefaultLeadingCell::setHeaderLabel)
        .outlet("headerContainerView", &OFDefaultLeadingCell::setHeaderContainerView)
        .outlet("leftIconView", &OFDefaultLeadingCell::setLeftIconView)
        .outlet("rightIconView", &OFDefaultLeadingCell::setRightIconView)
        .outlet("secondFromRightIconView", &OFDefaultLeadingCell::setSecondFromRightIconView)
        .action("onClickedLeftIcon", &OFDefaultLeadingCell::onClickedLeftIcon)
        .action("onClickedRightIcon", &OFDefaultLeadingCell::onClickedRightIcon)
        .action("onClickedSecondFromRightIcon", &OFDefaultLeadingCell::onClickedSecondFromRightIcon);
    r.add<OFPlainMessageTrailingCell, ui::View>("OFPlainMessageTrailingCell", [] {
         return makeNamedCell<OFPlainMessageTrailingCell>("PlainMessageTrailing");
     }).outlet("messageLabel", labelSetter<OFPlainMessageTrailingCell>());
    r.add<OFTrailingViewAllCell, ui::View>("OFTrailingViewAllCell", [] {
         return makeNamedCell<OFTrailingViewAllCell>("TrailingViewAll");
     }).outlet("textLabel", labelSetter<OFTrailingViewAllCell>());
    // The leading cell's icons need this class. It may already be registered, so it is added only
    // when the lookup finds nothing.
    if (!r.find("OFImageView"))
        r.add<OFImageView, ui::View>("OFImageView", [] { return OFImageView::imageViewWithFrame({}); });
}

// --- outlets --------------------------------------------------------------------------------------

void OFDefaultLeadingCell::setHeaderLabel(ui::View* view) {
    // A view of another type casts to null, which leaves the outlet unset.
    m_headerLabel = core::keepAlive(dynamic_cast<ui::Label*>(view));
}

void OFDefaultLeadingCell::setHeaderContainerView(ui::View* view) {
    // Any view will do here, as only its frame is used.
    m_headerContainerView = core::keepAlive(view);
}

void OFDefaultLeadingCell::setLeftIconView(ui::View* view) {
    // The icon setters accept only an OFImageView, as the cell later loads pictures into them.
    m_leftIconView = core::keepAlive(dynamic_cast<OFImageView*>(view));
}

void OFDefaultLeadingCell::setRightIconView(ui::View* view) {
    m_rightIconView = core::keepAlive(dynamic_cast<OFImageView*>(view));
}

void OFDefaultLeadingCell::setSecondFromRightIconView(ui::View* view) {
    m_secondFromRightIconView = core::keepAlive(dynamic_cast<OFImageView*>(view));
}

// --- pictures -------------------------------------------------------------------------------------

void OFDefaultLeadingCell::populateRightIconsAsComparison(const OFUser* user) {
    // The right icon shows in both cases below; only the second one depends on who is compared.
    enableRightIconView();
    const core::Ref<OFUser> local = ZaruZudiv::localUser();
    if (user && !user->isLocalUser()) {
        enableSecondFromRightIconView();
        if (m_secondFromRightIconView) m_secondFromRightIconView->useProfilePictureFromUser(local.get());
        if (m_rightIconView) m_rightIconView->useProfilePictureFromUser(user);
    } else {
        if (m_rightIconView) m_rightIconView->useProfilePictureFromUser(local.get());
        // With the right icon still showing, this lets the header grow back over the second icon's
        // place.
        disableSecondFromRightIconView();
    }
}

// --- header layout --------------------------------------------------------------------------------

void OFDefaultLeadingCell::setHeaderFrame(float x, float width) {
    if (!m_headerContainerView) return;
    // Only the horizontal position and width change; the vertical ones stay as the interface file
    // set them.
    gfx::Rect f = m_headerContainerView->frame();
    f.origin.x = x;
    f.size.width = width;
    m_headerContainerView->setFrame(f);
}

void OFDefaultLeadingCell::enableRightAlignedView(OFImageView* icon) {
    if (!icon) return;
    icon->setHidden(false);
    if (!m_headerContainerView) return;
    const gfx::Rect header = m_headerContainerView->frame();
    // The header must end 10 points before the icon. With the icon at x = 270 the limit is 260, so
    // a header from 10 to 300 becomes 250 wide; one that already ends earlier is left alone.
    const float limit = icon->frame().origin.x - kIconGap;
    if (header.maxX() > limit) setHeaderFrame(header.origin.x, limit - header.origin.x);
}

void OFDefaultLeadingCell::disableRightAlignedView(OFImageView* icon) {
    if (!icon) return;
    // Hidden first, because the test below must count this icon as hidden.
    icon->setHidden(true);
    if (!m_headerContainerView) return;
    // A missing icon counts as hidden.
    const bool bothHidden = (!m_rightIconView || m_rightIconView->isHidden()) &&
                            (!m_secondFromRightIconView || m_secondFromRightIconView->isHidden());
    // With both hidden the header may reach the right icon's far edge. With just the second one
    // hidden it may reach that icon's far edge, which leaves the right picture uncovered.
    OFImageView* reference = bothHidden ? m_rightIconView.get() : m_secondFromRightIconView.get();
    if (!reference) return;
    const gfx::Rect header = m_headerContainerView->frame();
    if (reference->frame().maxX() > header.maxX())
        setHeaderFrame(header.origin.x, reference->frame().maxX() - header.origin.x);
}

void OFDefaultLeadingCell::enableRightIconView() {
    enableRightAlignedView(m_rightIconView.get());
}

void OFDefaultLeadingCell::enableSecondFromRightIconView() {
    enableRightAlignedView(m_secondFromRightIconView.get());
}

void OFDefaultLeadingCell::enableBothRightIconViews() {
    // The order doesn't matter: each call only lowers the header's right edge, so the smaller of
    // the two limits wins.
    enableSecondFromRightIconView();
    enableRightIconView();
}

void OFDefaultLeadingCell::disableRightIconView() {
    disableRightAlignedView(m_rightIconView.get());
}

void OFDefaultLeadingCell::disableSecondFromRightIconView() {
    disableRightAlignedView(m_secondFromRightIconView.get());
}

void OFDefaultLeadingCell::disableBothRightIconViews() {
    if (m_rightIconView) m_rightIconView->setHidden(true);
    if (m_secondFromRightIconView) m_secondFromRightIconView->setHidden(true);
    if (!m_headerContainerView) return;
    const float x = m_headerContainerView->frame().origin.x;
    // Measured from the cell's width, not the icons' frames, so it works without either icon. With
    // x = 10 in a 320-point cell the header is 300 wide.
    setHeaderFrame(x, frame().size.width - 2 * x);
}

void OFDefaultLeadingCell::enableLeftIconView() {
    if (!m_leftIconView) return;
    m_leftIconView->setHidden(false);
    if (!m_headerContainerView) return;
    const gfx::Rect header = m_headerContainerView->frame();
    const float start = m_leftIconView->frame().maxX() + kIconGap;
    // Moves the left edge and keeps the right one. An icon ending at 50 makes the header start at
    // 60, so one from 10 to 300 shrinks to a width of 240.
    if (start > header.origin.x) setHeaderFrame(start, header.maxX() - start);
}

void OFDefaultLeadingCell::enableLeftIconViewWithImageUrl(const std::string& url,
                                                          const std::string& defaultImage) {
    enableLeftIconView();
    if (!m_leftIconView) return;
    m_leftIconView->setDefaultImage(ui::Image::named(defaultImage).get());
    m_leftIconView->setImageUrl(url);
}

void OFDefaultLeadingCell::onClickedLeftIcon() {
    // The target is a plain pointer, so it must stay alive, or be set to null, for as long as the
    // cell can be tapped.
    if (m_callbackTarget && m_leftIconSelector) m_leftIconSelector(m_callbackTarget);
}
