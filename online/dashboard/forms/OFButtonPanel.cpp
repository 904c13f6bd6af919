/*
 * Lays out a fixed number of slots in a grid under an optional header. Each slot holds either a
 * placeholder or an entry wrapping a caller's button, and setButton swaps one for the other in
 * place. Changes to slots made there only ask for layout; layoutSubviews then works out rows and
 * columns from the current bounds and hides the slots that do not fit.
 */
#include "online/dashboard/forms/OFButtonPanel.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/controls/Control.h"

core::Ref<OFButtonPanelEntry> OFButtonPanelEntry::entryWithButton(ui::View* button) {
    if (!button) return nullptr;
    // A button may come back disabled by disableButton, so it is made usable and visible again
    // here.
    if (auto* control = dynamic_cast<ui::Control*>(button)) control->setEnabled(true);
    button->setHidden(false);
    // Read before the button is moved to 0,0 below: the entry takes over the button's old frame,
    // and the button then fills the entry.
    const gfx::Rect frame = button->frame();
    core::Ref<OFButtonPanelEntry> entry = core::makeInitialised(
        new OFButtonPanelEntry, [&](OFButtonPanelEntry& e) { return e.initWithFrame(frame); });
    if (!entry) return nullptr;
    entry->m_button = core::keepAlive(button);
    button->setFrame(gfx::Rect{{0, 0}, frame.size});
    entry->addSubview(button);
    return entry;
}

void OFButtonPanelEntry::replaceDecoration(ui::Image* picture) {
    // The old picture goes first, so decorations do not pile up and a null picture simply removes
    // the present one.
    if (m_decoration) m_decoration->removeFromSuperview();
    m_decoration = nullptr;
    if (!picture) return;
    m_decoration = ui::ImageView::imageViewWithImage(picture);
    m_decoration->setContentMode(ui::ContentMode::Center);
    m_decoration->setFrame(m_button ? m_button->frame() : bounds());
    addSubview(m_decoration.get());
    bringSubviewToFront(m_decoration.get());
}

core::Ref<OFButtonPanel> OFButtonPanel::panelWithFrame(const gfx::Rect& frame, int maxButtonCount,
                                                       gfx::Size buttonSize, gfx::Size buttonSpacing,
                                                       ui::Image* emptyImage) {
    return core::makeInitialised(new OFButtonPanel, [&](OFButtonPanel& p) {
        return p.initWithFrame(frame, maxButtonCount, buttonSize, buttonSpacing, emptyImage);
    });
}

bool OFButtonPanel::initWithFrame(const gfx::Rect& frame, int maxButtonCount, gfx::Size buttonSize,
                                  gfx::Size buttonSpacing, ui::Image* emptyImage) {
    if (!ui::View::initWithFrame(frame)) return false;
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_maxButtonCount = maxButtonCount;
    m_buttonSize = buttonSize;
    m_buttonSpacing = buttonSpacing;
    m_emptyImage = core::keepAlive(emptyImage);
    removeAllButtons();
    return true;
}

void OFButtonPanel::configure(int maxButtonCount, gfx::Size buttonSize, gfx::Size buttonSpacing,
                              ui::Image* emptyImage) {
    m_maxButtonCount = maxButtonCount;
    m_buttonSize = buttonSize;
    m_buttonSpacing = buttonSpacing;
    m_emptyImage = core::keepAlive(emptyImage);
    m_slots.clear();
    removeAllButtons();
}

void OFButtonPanel::setMaxButtons(int count) {
    // A smaller count leaves the present slots alone; it takes effect when removeAllButtons
    // rebuilds them.
    const bool grows = count > m_maxButtonCount;
    m_maxButtonCount = count;
    if (grows) addPlaceholderButtons();
}

void OFButtonPanel::removeAllButtons() {
    for (const core::Ref<ui::View>& slot : m_slots) slot->removeFromSuperview();
    m_slots.clear();
    addPlaceholderButtons();
    setNeedsLayout();
}

void OFButtonPanel::addPlaceholderButtons() {
    const gfx::Rect frame{{0, 0}, m_buttonSize};
    // Tops up rather than rebuilds: with 2 slots and a maximum of 6 it adds 4. A count of zero or
    // less adds none.
    while (static_cast<int>(m_slots.size()) < m_maxButtonCount) {
        core::Ref<ui::View> placeholder;
        if (m_emptyImage) {
            core::Ref<ui::ImageView> image = ui::ImageView::imageViewWithImage(m_emptyImage.get());
            image->setContentMode(ui::ContentMode::Center);
            placeholder = image;
        } else {
            placeholder = ui::View::viewWithFrame(frame);
        }
        // Layout keeps each slot's own size, so an image placeholder has to be given the button
        // size here in place of the picture's.
        placeholder->setFrame(frame);
        addSubview(placeholder.get());
        m_slots.push_back(placeholder);
    }
}

void OFButtonPanel::setButton(ui::View* button, int position) {
    // Tested against the slots that exist, not m_maxButtonCount, because the two can differ after
    // setMaxButtons.
    if (position < 0 || position >= static_cast<int>(m_slots.size())) {
        core::log("OFButtonPanel: slot %d is outside the %zu slots; button not placed", position,
                  m_slots.size());
        return;
    }
    core::Ref<OFButtonPanelEntry> entry = OFButtonPanelEntry::entryWithButton(button);
    // The entry is made before the old slot is removed, so a null button leaves the slot as it
    // was.
    if (!entry) return;
    m_slots[position]->removeFromSuperview();
    addSubview(entry.get());
    m_slots[position] = entry;
    setNeedsLayout();
}

void OFButtonPanel::disableButton(ui::View* button, ui::Image* decoration) {
    for (const core::Ref<ui::View>& slot : m_slots) {
        auto* entry = dynamic_cast<OFButtonPanelEntry*>(slot.get());
        // Placeholders are not entries, so the cast skips them. A button that is in no slot
        // changes nothing, not even its enabled state.
        if (!entry || entry->button() != button) continue;
        if (auto* control = dynamic_cast<ui::Control*>(button)) control->setEnabled(false);
        entry->replaceDecoration(decoration);
    }
}

void OFButtonPanel::setHeaderView(ui::View* header) {
    if (m_header) m_header->removeFromSuperview();
    m_header = core::keepAlive(header);
    if (m_header) addSubview(m_header.get());
    setNeedsLayout();
}

void OFButtonPanel::layoutSubviews() {
    if (!m_header && m_slots.empty()) return;
    const float width = bounds().size.width;
    const float height = bounds().size.height;
    float top = 0;
    if (m_header) {
        const gfx::Size size = m_header->frame().size;
        m_header->setFrame(gfx::Rect{{std::round((width - size.width) / 2), 0}, size});
        top = size.height;
    }
    const float usable = height - top;
    const gfx::Size cell = m_buttonSize;
    const gfx::Size gap = m_buttonSpacing;
    // n rows need n cells but only n - 1 gaps, hence the extra gap on top: 200 usable with cells
    // of 60 and gaps of 10 gives 210 / 70 = 3 rows, which fill 200 exactly. The test before it
    // avoids dividing by zero.
    const int rows = cell.height + gap.height > 0
                         ? static_cast<int>(std::floor((gap.height + usable) / (gap.height + cell.height)))
                         : 0;
    const int columns = m_fixedNumColumns != 0 ? m_fixedNumColumns
                        : cell.width + gap.width > 0
                            ? static_cast<int>(std::floor((gap.width + width) / (gap.width + cell.width)))
                            : 0;
    const auto k = static_cast<float>(columns);
    const auto r = static_cast<float>(rows);
    // Centres the whole grid: 3 columns of 90 with gaps of 10 take 290, so a width of 320 starts
    // at 15. Fixed columns wider than the panel give a negative start and overhang both sides
    // equally.
    const float x0 = std::round((width - ((k - 1) * gap.width + k * cell.width)) / 2);
    float y = m_centeredVertically ? std::round(top + (usable - ((r - 1) * gap.height + r * cell.height)) / 2)
                                   : top;
    size_t next = 0;
    for (int row = 0; row < rows; ++row) {
        // Only the first row is raised by 15; y itself is unchanged, so the rows below keep their
        // places.
        const float rowY = (row == 0 && m_withNavBar && m_maxButtonCount >= 4) ? y - 15 : y;
        float x = x0;
        for (int c = 0; c < columns; ++c) {
            if (next < m_slots.size()) {
                ui::View* slot = m_slots[next++].get();
                slot->setFrame(gfx::Rect{{x, rowY}, slot->frame().size});
                // An earlier layout with less room may have hidden this slot.
                slot->setHidden(false);
            }
            x += cell.width + gap.width;
        }
        y += cell.height + gap.height;
    }
    // next carries on from the grid, so these are the slots left without a cell; with no rows or
    // columns that is all of them.
    for (; next < m_slots.size(); ++next) m_slots[next]->setHidden(true);
}
