#pragma once
// Rows many table pages share, each from its interface file:
//   OFDefaultLeadingCell ("DefaultLeading"): the first row of a page that
//     compares the local player with another: a header text with an
//     optional icon on the left and up to two player pictures on the right
//     (the compared player, then the local player); the header's area
//     shrinks and grows as icons come and go (10-point gaps);
//   OFPlainMessageTrailingCell ("PlainMessageTrailing"): one message label;
//   OFTrailingViewAllCell ("TrailingViewAll"): the label of a row that opens
//     the whole list.
// Made and reused by the table framework by name. The leading cell's
// left-icon target is not kept (the page that sets it owns the cell).
// Main thread only.
#include <string>

#include "online/client/resource/OFUser.h"
#include "online/dashboard/pictures/OFImageView.h"
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/core/Selector.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFDefaultLeadingCell : public OFTableCellHelper {
public:
    static constexpr float kIconGap = 10;

    ui::Label* headerLabel() const { return m_headerLabel.get(); }
    ui::View* headerContainerView() const { return m_headerContainerView.get(); }
    OFImageView* leftIconView() const { return m_leftIconView.get(); }
    OFImageView* rightIconView() const { return m_rightIconView.get(); }
    OFImageView* secondFromRightIconView() const { return m_secondFromRightIconView.get(); }
    void setHeaderLabel(ui::View* view);
    void setHeaderContainerView(ui::View* view);
    void setLeftIconView(ui::View* view);
    void setRightIconView(ui::View* view);
    void setSecondFromRightIconView(ui::View* view);

    // The right picture is the compared player's and the one beside it the
    // local player's; with no player, or the local one, only the local
    // player's picture shows, in the right icon.
    void populateRightIconsAsComparison(const OFUser* user);

    void enableLeftIconView();
    // The left icon with the bundle picture `defaultImage` until `url`'s
    // picture has come.
    void enableLeftIconViewWithImageUrl(const std::string& url, const std::string& defaultImage);
    void enableRightIconView();
    void enableSecondFromRightIconView();
    void enableBothRightIconViews();
    void disableRightIconView();
    void disableSecondFromRightIconView();
    // Both hidden; the header takes the cell's width less equal margins.
    void disableBothRightIconViews();

    // What a tap on the left icon runs (nothing until both are set).
    void setCallbackTarget(core::Object* target) { m_callbackTarget = target; }
    void setLeftIconSelector(core::CallSelector selector) { m_leftIconSelector = selector; }
    void onClickedLeftIcon();
    void onClickedRightIcon() {}
    void onClickedSecondFromRightIcon() {}

protected:
    OFDefaultLeadingCell() = default;

private:
    void enableRightAlignedView(OFImageView* icon);
    void disableRightAlignedView(OFImageView* icon);
    void setHeaderFrame(float x, float width);

    core::Ref<ui::Label> m_headerLabel;
    core::Ref<ui::View> m_headerContainerView;
    core::Ref<OFImageView> m_leftIconView;
    core::Ref<OFImageView> m_rightIconView;
    core::Ref<OFImageView> m_secondFromRightIconView;
    core::Object* m_callbackTarget = nullptr;
    core::CallSelector m_leftIconSelector;
};

// A trailing row with one label (the two below).
class OFOneLabelTrailingCell : public OFTableCellHelper {
public:
    void setLabel(ui::View* view) { m_label = core::keepAlive(dynamic_cast<ui::Label*>(view)); }

protected:
    OFOneLabelTrailingCell() = default;
    ui::Label* label() const { return m_label.get(); }

private:
    core::Ref<ui::Label> m_label;
};

class OFPlainMessageTrailingCell : public OFOneLabelTrailingCell {
public:
    ui::Label* messageLabel() const { return label(); }

protected:
    OFPlainMessageTrailingCell() = default;
};

class OFTrailingViewAllCell : public OFOneLabelTrailingCell {
public:
    ui::Label* viewAllLabel() const { return label(); }

protected:
    OFTrailingViewAllCell() = default;
};

struct OFCommonTableCells {
    // Registers the three cell classes with their outlets.
    static void registerClasses(ui::ClassRegistry& registry);
};
