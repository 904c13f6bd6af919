#pragma once
// One row of a table: a content view holding the text label and the image
// view, a background view behind it and a selected background shown while
// the row is highlighted or selected, an accessory at the right, a
// separator line at the bottom, and in editing mode a delete control at the
// left. A table reuses cells by their reuse identifier (TableView.h);
// prepareForReuse() clears the row's state before a cell shows another row.
//
// Layout: the accessory takes 30 points at the right (its own width for an
// accessory view), the editing control 32 at the left; the content view the
// rest; in it the image view sits at the left at its image's size, the text
// label fills what remains with 10-point margins.
//
// Ownership: the cell owns its subviews; the table link is weak. Main
// thread only.
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/views/View.h"

namespace ui {

class Button;
class TableView;

enum class TableViewCellStyle : int { Default = 0 };
enum class TableViewCellSelectionStyle : int { None = 0, Blue = 1, Gray = 2 };
enum class TableViewCellAccessoryType : int {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3
};
enum class TableViewCellEditingStyle : int { None = 0, Delete = 1, Insert = 2 };

class TableViewCell : public View {
public:
    static constexpr float kAccessoryWidth = 30;
    static constexpr float kEditingControlWidth = 32;
    static constexpr float kDeleteButtonWidth = 64;

    static core::Ref<TableViewCell> cellWithStyle(TableViewCellStyle style, std::string reuseIdentifier);
    virtual bool initWithStyle(TableViewCellStyle style, std::string reuseIdentifier);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Called by the table before a reused cell shows another row: clears
    // selection, highlight, editing and the delete confirmation.
    virtual void prepareForReuse();

    View* contentView() const { return contentView_.get(); }
    Label* textLabel() const { return textLabel_.get(); }
    // Made on first use.
    ImageView* imageView();
    View* backgroundView() const { return backgroundView_.get(); }
    void setBackgroundView(View* view);
    View* selectedBackgroundView() const { return selectedBackgroundView_.get(); }
    void setSelectedBackgroundView(View* view);

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A custom accessory; replaces the type's look.
    View* accessoryView() const { return accessoryView_.get(); }
    void setAccessoryView(View* view);
    // The detail disclosure button, while that is the accessory.
    Button* accessoryButton() const { return accessoryButton_.get(); }

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    // Animated: the selected background fades over 0.2 s.
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    // The Delete button after a swipe or the editing control's tap.
    Button* deleteConfirmationButton() const { return deleteButton_.get(); }

    // The line under the row; hidden when the table has no separators.
    View* separatorView() const { return separator_.get(); }

    void layoutSubviews() override;
    void describeForDump(DumpInfo& info) const override;

protected:
    // Out of line: the cell's members include types only declared here.
    TableViewCell();
    ~TableViewCell() override;

private:
    friend class TableView;
    void showDeleteConfirmation(TableView* table);
    void hideDeleteConfirmation();
    void updateSelectedBackground(bool animated);
    void deleteTapped(core::Object* sender);
    void accessoryTapped(core::Object* sender);

    std::string reuseIdentifier_;
    core::Ref<View> contentView_;
    core::Ref<Label> textLabel_;
    core::Ref<ImageView> imageView_;
    core::Ref<View> backgroundView_;
    core::Ref<View> selectedBackgroundView_;
    core::Ref<View> accessoryView_;
    core::Ref<Button> accessoryButton_;
    core::Ref<Button> deleteButton_;
    core::Ref<View> separator_;
    core::Weak<TableView> table_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
};

}  // namespace ui
