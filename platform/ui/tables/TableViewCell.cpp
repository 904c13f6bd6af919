/*
 * Keeps one table row's subviews in step with its state. Setters swap a subview or change a flag
 * and then ask for layout; layoutSubviews() later works out the frames afresh from the bounds and
 * from which subviews exist. Selection and highlight take another path, through
 * updateSelectedBackground(), which changes alpha and the label rather than frames. Taps on the
 * cell's two buttons go to the table over the weak link table_, so they do nothing once the table
 * is gone.
 */
#include "platform/ui/tables/TableViewCell.h"

#include "platform/core/Selector.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/tables/TableView.h"

namespace ui {

TableViewCell::TableViewCell() = default;
TableViewCell::~TableViewCell() = default;

namespace {
constexpr float kMargin = 10;

// Blue is the fallback for any style but Gray. None never gets here, because
// updateSelectedBackground() builds no view for it.
Color selectionColor(TableViewCellSelectionStyle style) {
    // Dark enough for the selected row's white text to read at 4.5 : 1 or more.
    return style == TableViewCellSelectionStyle::Gray ? Color::colorWithWhite(0.42f, 1)
                                                      : Color::colorWithRed(0.02f, 0.44f, 0.78f, 1);
}
}  // namespace

// Makes exactly a TableViewCell, so a subclass needs a factory of its own. The identifier is moved
// out inside the lambda, which may therefore run only once.
core::Ref<TableViewCell> TableViewCell::cellWithStyle(TableViewCellStyle style, std::string reuseIdentifier) {
    return core::makeInitialised(new TableViewCell, [&](TableViewCell& c) {
        return c.initWithStyle(style, std::move(reuseIdentifier));
    });
}

// The style is ignored: every cell gets the same parts. The frames suit a 320 × 44 row and only
// hold until layoutSubviews() replaces them.
bool TableViewCell::initWithStyle(TableViewCellStyle, std::string reuseIdentifier) {
    if (!View::initWithFrame(gfx::makeRect(0, 0, 320, 44))) return false;
    reuseIdentifier_ = std::move(reuseIdentifier);
    setBackgroundColor(Color::colorWithWhite(1, 1));
    contentView_ = View::viewWithFrame(bounds());
    addSubview(contentView_.get());
    textLabel_ = Label::labelWithFrame(gfx::makeRect(kMargin, 0, 300, 44));
    // Without a fill of its own the label lets the selected background behind it show through.
    textLabel_->setBackgroundColor(std::nullopt);
    contentView_->addSubview(textLabel_.get());
    separator_ = View::viewWithFrame(gfx::makeRect(0, 43, 320, 1));
    separator_->setBackgroundColor(Color::colorWithWhite(0.88f, 1));
    separator_->setUserInteractionEnabled(false);
    addSubview(separator_.get());
    return true;
}

// Writes both flags directly and updates once, without a fade, instead of going through the two
// virtual setters. Text, image and accessory stay, so whoever fills the row must set them again.
void TableViewCell::prepareForReuse() {
    selected_ = highlighted_ = false;
    hideDeleteConfirmation();
    updateSelectedBackground(false);
    setAlpha(1);
}

ImageView* TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = ImageView::imageViewWithFrame(gfx::makeRect(0, 0, 0, 0));
        contentView_->addSubview(imageView_.get());
        setNeedsLayout();
    }
    return imageView_.get();
}

// The old view is removed while the member still holds it, so passing the current view again is
// fine. Index 0 puts it behind the selected background too. Null just takes the old one away.
void TableViewCell::setBackgroundView(View* view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = core::Ref<View>(view);
    if (view) insertSubviewAtIndex(view, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(View* view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = core::Ref<View>(view);
    if (view) {
        // Directly below the content view means above a background view, which sits at index 0.
        insertSubviewBelowSubview(view, contentView_.get());
        // Gives the new view its alpha at once: 1 on a row already selected or highlighted,
        // otherwise 0. An alpha set by the caller is overwritten.
        updateSelectedBackground(false);
    }
    setNeedsLayout();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    // The button exists only while its type is set, and layoutSubviews() relies on that. Setting
    // the same type twice keeps the existing button.
    if (type == TableViewCellAccessoryType::DetailDisclosureButton && !accessoryButton_) {
        accessoryButton_ = Button::buttonWithType(ButtonType::DetailDisclosure);
        accessoryButton_->addTarget(this, CORE_SELECTOR(TableViewCell, accessoryTapped),
                                    ControlEvent::TouchUpInside);
        addSubview(accessoryButton_.get());
    } else if (type != TableViewCellAccessoryType::DetailDisclosureButton && accessoryButton_) {
        accessoryButton_->removeFromSuperview();
        accessoryButton_ = nullptr;
    }
    setNeedsLayout();
    markDirty();
}

void TableViewCell::setAccessoryView(View* view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = core::Ref<View>(view);
    if (view) addSubview(view);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    // A repeated call with the same value must not start a second fade.
    if (selected_ == selected) return;
    selected_ = selected;
    updateSelectedBackground(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    updateSelectedBackground(animated);
}

void TableViewCell::updateSelectedBackground(bool animated) {
    // Either flag is enough, so a row that is selected before its highlight is cleared stays lit
    // without a gap.
    const bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (show && !selectedBackgroundView_) {
        selectedBackgroundView_ = View::viewWithFrame(bounds());
        selectedBackgroundView_->setBackgroundColor(selectionColor(selectionStyle_));
        // Set before the animation block opens, so that a fade in starts from 0.
        selectedBackgroundView_->setAlpha(0);
        insertSubviewBelowSubview(selectedBackgroundView_.get(), contentView_.get());
        setNeedsLayout();
    }
    // Comes before the return below, so the label loses its highlight even when no background was
    // ever made.
    textLabel_->setHighlighted(show);
    if (!selectedBackgroundView_) return;
    if (animated) {
        ViewAnimation::beginAnimations("selection", nullptr);
        ViewAnimation::setAnimationDuration(ViewAnimation::kDefaultDuration);
    }
    selectedBackgroundView_->setAlpha(show ? 1 : 0);
    if (animated) ViewAnimation::commitAnimations();
}

// The animation argument is unused; the content moves at the next layout. Leaving editing also
// takes down the Delete button.
void TableViewCell::setEditing(bool editing, bool) {
    if (editing_ == editing) return;
    editing_ = editing;
    if (!editing) hideDeleteConfirmation();
    setNeedsLayout();
    markDirty();
}

void TableViewCell::showDeleteConfirmation(TableView* table) {
    // Set before the early return, so a second call still updates the table that deleteTapped()
    // will use.
    table_ = core::Weak<TableView>(table);
    if (deleteButton_) return;
    deleteButton_ = Button::buttonWithType(ButtonType::Custom);
    deleteButton_->setTitle("Delete", ControlState(0));
    deleteButton_->setBackgroundColor(Color::colorWithRed(0.85f, 0.1f, 0.1f, 1));
    deleteButton_->addTarget(this, CORE_SELECTOR(TableViewCell, deleteTapped), ControlEvent::TouchUpInside);
    addSubview(deleteButton_.get());
    // Placed now: a tap may come before the next frame lays the cell out.
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
    if (!deleteButton_) return;
    deleteButton_->removeFromSuperview();
    deleteButton_ = nullptr;
    setNeedsLayout();
}

void TableViewCell::deleteTapped(core::Object*) {
    // The locked reference keeps the table alive until commitDelete() returns.
    if (const core::Ref<TableView> table = table_.lock()) table->commitDelete(this);
}

void TableViewCell::accessoryTapped(core::Object*) {
    if (const core::Ref<TableView> table = table_.lock()) table->accessoryTapped(this);
}

// Takes room from both sides and gives the content view what is left. For a 320 × 44 row in
// editing with Delete up, left is 32 and right 256, so the content is 224 wide and the label 224 -
// 10 - 10 = 204.
void TableViewCell::layoutSubviews() {
    const gfx::Size s = bounds().size;
    if (backgroundView_) backgroundView_->setFrame(gfx::makeRect(0, 0, s.width, s.height));
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(gfx::makeRect(0, 0, s.width, s.height));
    separator_->setFrame(gfx::makeRect(0, s.height - 1, s.width, 1));

    float left = editing_ ? kEditingControlWidth : 0;
    float right = s.width;
    // Only the first match takes room: Delete, then a custom view, then the detail button, then
    // the plain types. With the detail button, right is 320 - 34 = 286.
    if (deleteButton_) {
        right -= kDeleteButtonWidth;
        deleteButton_->setFrame(gfx::makeRect(right, 6, kDeleteButtonWidth - 6, s.height - 12));
    } else if (accessoryView_) {
        const gfx::Size a = accessoryView_->bounds().size;
        right -= a.width + kMargin;
        accessoryView_->setFrame(gfx::makeRect(right, (s.height - a.height) / 2, a.width, a.height));
    } else if (accessoryButton_) {
        right -= kAccessoryWidth + 4;
        accessoryButton_->setFrame(gfx::makeRect(right, (s.height - 31) / 2, 29, 31));
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        right -= kAccessoryWidth;
    }
    // Clamped at 0 for rows too narrow for their controls. One point less in height leaves the
    // separator's line free.
    contentView_->setFrame(gfx::makeRect(left, 0, std::max(0.0f, right - left), s.height - 1));

    float textLeft = kMargin;
    // An image view without an image takes no room. A 40 × 30 image in a 44-point row sits at y =
    // (43 - 30) / 2 = 6.5 and moves the text to 50. Images are not scaled, so a taller one gets a
    // negative y.
    if (imageView_ && imageView_->image()) {
        const gfx::Size i = imageView_->image()->size();
        imageView_->setFrame(gfx::makeRect(0, (s.height - 1 - i.height) / 2, i.width, i.height));
        textLeft = i.width + kMargin;
    }
    const float cw = contentView_->bounds().size.width;
    textLabel_->setFrame(gfx::makeRect(textLeft, 0, std::max(0.0f, cw - textLeft - kMargin), s.height - 1));
}

void TableViewCell::describeForDump(DumpInfo& info) const {
    // The base class writes first, and the cell appends only what is set, so a plain row without
    // an identifier adds nothing.
    View::describeForDump(info);
    if (!reuseIdentifier_.empty()) info.props.push_back("reuse=" + quotedForDump(reuseIdentifier_));
    if (selected_) info.flags.push_back("selected");
    if (highlighted_) info.flags.push_back("highlighted");
    if (editing_) info.flags.push_back("editing");
    if (deleteButton_) info.flags.push_back("deleteConfirmation");
}

}  // namespace ui
