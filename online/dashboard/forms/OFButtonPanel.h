#pragma once
// A fixed number of equally sized button slots laid out in a grid centred
// across the panel, under an optional header view (the game's profile page
// uses it for its feature buttons). A slot without a button shows a
// placeholder: the empty-slot picture, or an empty view. A button can be
// shown disabled with a decoration picture over it (OFButtonPanelEntry wraps
// one button and its decoration).
//
// Layout (layoutSubviews): rows R = floor((spacing.h + A) / (spacing.h +
// button.h)) in the height A left under the header; columns K =
// fixedNumColumns, or floor((spacing.w + W) / (spacing.w + button.w)). The
// grid is centred horizontally; with centredVertically it is centred in A,
// otherwise it starts right under the header (at 0 without one), so a header
// never lies under the first row. With withNavBar and four or more slots the
// first row sits 15 points higher. Slots past R x K are hidden.
//
// Ownership: the panel holds its slots and header as subviews and in its own
// array. Main thread only.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/views/View.h"

class OFButtonPanelEntry : public ui::View {
public:
    // Enables and shows the button, and wraps it at the button's frame (the
    // button moves to the entry's origin).
    static core::Ref<OFButtonPanelEntry> entryWithButton(ui::View* button);
    // Replaces the decoration: none for a null picture, else an image view
    // of it at the button's frame, in front.
    void replaceDecoration(ui::Image* picture);
    ui::View* button() const { return m_button.get(); }
    ui::ImageView* decoration() const { return m_decoration.get(); }

protected:
    OFButtonPanelEntry() = default;

private:
    core::Ref<ui::View> m_button;
    core::Ref<ui::ImageView> m_decoration;
};

class OFButtonPanel : public ui::View {
public:
    static core::Ref<OFButtonPanel> panelWithFrame(const gfx::Rect& frame, int maxButtonCount,
                                                   gfx::Size buttonSize, gfx::Size buttonSpacing,
                                                   ui::Image* emptyImage);
    using ui::View::initWithFrame;
    bool initWithFrame(const gfx::Rect& frame, int maxButtonCount, gfx::Size buttonSize,
                       gfx::Size buttonSpacing, ui::Image* emptyImage);

    // New values and a fresh slot array of placeholders. The old slots' views
    // stay on the panel: clear it with removeAllButtons first.
    void configure(int maxButtonCount, gfx::Size buttonSize, gfx::Size buttonSpacing, ui::Image* emptyImage);
    // Grows the slot count with placeholders; a smaller count keeps the slots.
    void setMaxButtons(int count);
    int maxButtonCount() const { return m_maxButtonCount; }
    // Takes every slot off the panel and refills with placeholders.
    void removeAllButtons();
    // Puts `button` (wrapped in an entry) in slot `position`; a position
    // outside the slots is refused with a log line.
    void setButton(ui::View* button, int position);
    // For every entry wrapping `button`: disables it (when it is a control)
    // and shows `decoration` over it. A button in no slot changes nothing.
    void disableButton(ui::View* button, ui::Image* decoration);

    void setHeaderView(ui::View* header);
    ui::View* headerView() const { return m_header.get(); }
    void setWithNavBar(bool on) { m_withNavBar = on; }
    bool withNavBar() const { return m_withNavBar; }
    void setFixedNumColumns(int columns) { m_fixedNumColumns = columns; }
    int fixedNumColumns() const { return m_fixedNumColumns; }
    void setCenteredVertically(bool on) { m_centeredVertically = on; }
    bool centeredVertically() const { return m_centeredVertically; }

    // The slots in order: entries or placeholders.
    const std::vector<core::Ref<ui::View>>& slots() const { return m_slots; }

    void layoutSubviews() override;

protected:
    OFButtonPanel() = default;

private:
    void addPlaceholderButtons();

    int m_maxButtonCount = 0;
    gfx::Size m_buttonSize;
    gfx::Size m_buttonSpacing;
    core::Ref<ui::Image> m_emptyImage;
    std::vector<core::Ref<ui::View>> m_slots;
    core::Ref<ui::View> m_header;
    bool m_centeredVertically = false;
    int m_fixedNumColumns = 0;
    bool m_withNavBar = false;
};
