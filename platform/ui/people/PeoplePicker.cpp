// Sections: the people list · a person's page · the picker
#include "platform/ui/people/PeoplePicker.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TableViewController.h"

namespace ui {
namespace {

constexpr gfx::Color kLabelBlue{0.32f, 0.40f, 0.57f, 1};
// Reads at 5 : 1 on the grouped list's grey-blue.
constexpr gfx::Color kSecondaryGray{0.3f, 0.3f, 0.3f, 1};

// The first letter (UTF-8 sequence) of each of the first two words of a
// name: what stands in a person's photo box without a photo.
std::string initialsOf(std::string_view name) {
    std::string initials;
    bool atWordStart = true;
    // "Ada Lovelace" gives "AL": A is taken at the start, the space arms the next word, L makes
    // two and ends the loop. A single word gives one letter and an empty name gives none.
    for (size_t i = 0; i < name.size() && initials.size() < 8;) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The sequence length comes from the lead byte. A stray continuation byte counts as one,
        // so the index moves on even in malformed text, and substr cuts a sequence that the end of
        // the name breaks off.
        const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (c == ' ') {
            atWordStart = true;
        } else if (atWordStart) {
            initials += name.substr(i, length);
            atWordStart = false;
            // Counts code points by skipping continuation bytes (10xxxxxx). A test on size() would
            // stop too early: an accented É alone is already two bytes.
            if (std::count_if(initials.begin(), initials.end(),
                              [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }) == 2)
                break;
        }
        i += length;
    }
    return initials;
}

core::Ref<Label> pickerLabel(const gfx::Rect& frame, const std::string& text, core::Ref<gfx::SystemFont> font,
                             gfx::Color colour) {
    core::Ref<Label> label = Label::labelWithFrame(frame);
    label->setText(text);
    label->setFont(font.get());
    label->setTextColor(colour);
    // Lets what lies behind show through, such as the grey photo box under the initials.
    label->setBackgroundColor(Color::clearColor());
    return label;
}

// Both pages get this button, so the player can leave from either depth. Its target is the picker
// rather than the page, as the picker is what holds the delegate.
void addCancelButton(ViewController* page, PeoplePicker* picker) {
    page->navigationItem()->setRightBarButtonItem(
        BarButtonItem::itemWithSystemItem(BarButtonSystemItem::Cancel, picker,
                                          core::CallSelector(&PeoplePicker::cancel, "cancel"))
            .get());
}

// --- the people list -------------------------------------------------------

class PeopleListPage : public TableViewController {
public:
    static core::Ref<PeopleListPage> make(PeoplePicker* picker) {
        core::Ref<PeopleListPage> page(new PeopleListPage);
        // Set before the rest of the setup, because store() follows this pointer unchecked and the
        // table callbacks and viewDidLoad all go through store().
        page->picker_ = picker;
        page->initWithStyle(TableViewStyle::Plain);
        page->setTitle(PeoplePicker::kListTitle);
        addCancelButton(page.get(), picker);
        return page;
    }

    int numberOfSectionsInTableView(TableView*) override {
        // An empty store still reports one section; the row count and header title below answer 0
        // and nothing for it.
        return std::max<int>(1, int(store()->sections().size()));
    }
    int tableViewNumberOfRowsInSection(TableView*, int section) override {
        const auto& sections = store()->sections();
        // The cast turns a negative section into a huge number, so this one comparison rejects
        // both ends of the range.
        return size_t(section) < sections.size() ? int(sections[size_t(section)].count) : 0;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView*, int section) override {
        const auto& sections = store()->sections();
        if (size_t(section) >= sections.size()) return std::nullopt;
        return sections[size_t(section)].title;
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView*) override {
        std::vector<std::string> titles;
        // One title for each section, in the same order, so the title at position i names section
        // i.
        for (const auto& section : store()->sections()) titles.push_back(section.title);
        return titles;
    }
    core::Ref<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table,
                                                            const IndexPath& path) override {
        core::Ref<TableViewCell> cell = table->dequeueReusableCellWithIdentifier("person");
        if (!cell) {
            cell = TableViewCell::cellWithStyle(TableViewCellStyle::Default, "person");
            // Set only on a new cell, as each cell under this identifier gets the same font; the
            // text changes with the row and is set every time.
            cell->textLabel()->setFont(gfx::SystemFont::boldSystemFontOfSize(18).get());
        }
        cell->textLabel()->setText(personAt(path).displayName());
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView* table, const IndexPath& path) override {
        table->deselectRowAtIndexPath(path, true);
        // The delegate reached through selectPerson may let go of the picker, and the picker owns
        // this page. The local reference keeps both until the call has returned.
        const core::Ref<PeoplePicker> picker = core::keepAlive(picker_);
        if (picker) picker->selectPerson(personAt(path));
    }

protected:
    void viewDidLoad() override {
        TableViewController::viewDidLoad();
        // The rest builds a message for an empty store only; with people in it the table keeps no
        // header from here.
        if (!store()->people().empty()) return;
        // Where the contacts come from, so a player without any knows where to put them.
        TableView* table = tableView();
        const float width = table->bounds().width();
        core::Ref<View> message = View::viewWithFrame(gfx::makeRect(0, 0, width, 160));
        message->setAutoresizingMask(Autoresizing::FlexibleWidth);
        core::Ref<Label> title = pickerLabel(gfx::makeRect(10, 60, width - 20, 30), "No Contacts",
                                             gfx::SystemFont::boldSystemFontOfSize(22), kSecondaryGray);
        title->setTextAlignment(gfx::TextAlignment::Center);
        title->setAutoresizingMask(Autoresizing::FlexibleWidth);
        message->addSubview(title.get());
        const std::string& source = store()->source();
        // For a store made from a file this is the path it tried, present even when the file was
        // missing, because the store records it before reading. A store made from text shows the
        // name given with that text.
        if (!source.empty()) {
            core::Ref<Label> hint = pickerLabel(gfx::makeRect(20, 96, width - 40, 54), "Read from " + source,
                                                gfx::SystemFont::systemFontOfSize(13), kSecondaryGray);
            hint->setTextAlignment(gfx::TextAlignment::Center);
            hint->setNumberOfLines(3);
            hint->setAutoresizingMask(Autoresizing::FlexibleWidth);
            message->addSubview(hint.get());
        }
        table->setTableHeaderView(message.get());
        table->setSeparatorStyle(TableViewSeparatorStyle::None);
    }

private:
    ContactsStore* store() const { return picker_->store(); }
    const Person& personAt(const IndexPath& path) const {
        // Rows count within their section, so the section's start is added: if A holds people 0 to
        // 2 and B starts at 3, section 1 row 1 is person 4. Nothing is checked here, so the path
        // must fit the counts reported above. The reference points into the store and is good only
        // while the store lives.
        return store()->people()[store()->sections()[size_t(path.section)].first + size_t(path.row)];
    }

    PeoplePicker* picker_ = nullptr;  // not owned: the picker owns its pages
};

// --- a person's page -------------------------------------------------------

// A value row: the label small and blue at the left, the value in bold.
class PersonValueCell : public TableViewCell {
public:
    static constexpr float kLabelWidth = 72;

    static core::Ref<PersonValueCell> make() {
        core::Ref<PersonValueCell> cell(new PersonValueCell);
        // The identifier must match the one PersonPage dequeues with, or its cells would not be
        // found for reuse.
        cell->initWithStyle(TableViewCellStyle::Default, "value");
        // Both labels start with empty frames; layoutSubviews places them once the cell has a
        // size.
        cell->label_ = pickerLabel({}, "", gfx::SystemFont::boldSystemFontOfSize(13), kLabelBlue);
        cell->label_->setTextAlignment(gfx::TextAlignment::Right);
        cell->value_ = pickerLabel({}, "", gfx::SystemFont::boldSystemFontOfSize(15), gfx::Color::black());
        // A long value, such as an e-mail address, shrinks to fit its row, down to the 11 points
        // set next.
        cell->value_->setAdjustsFontSizeToFitWidth(true);
        cell->value_->setMinimumFontSize(11);
        cell->contentView()->addSubview(cell->label_.get());
        cell->contentView()->addSubview(cell->value_.get());
        return cell;
    }
    void show(const LabeledValue& entry) {
        // Both texts are replaced on every call, so a reused cell keeps nothing of the row it
        // showed before.
        label_->setText(std::string(entry.label));
        value_->setText(std::string(entry.value));
    }
    void layoutSubviews() override {
        // The base runs first, so that any change it makes to the content view is already in the
        // bounds read next.
        TableViewCell::layoutSubviews();
        const gfx::Size size = contentView()->bounds().size;
        label_->setFrame(gfx::makeRect(6, 0, kLabelWidth, size.height));
        // In a content view 300 wide the label spans 6 to 78 and the value 86 to 292, leaving 8
        // between them and 8 at the right. The max keeps a very narrow cell from giving a negative
        // width.
        value_->setFrame(
            gfx::makeRect(kLabelWidth + 14, 0, std::max(0.0f, size.width - kLabelWidth - 22), size.height));
    }

private:
    PersonValueCell() = default;
    core::Ref<Label> label_;
    core::Ref<Label> value_;
};

// Shows one person: a header with photo or initials, name and organization, then a section of
// values for each displayed property that has any. The sections are chosen once, in make, so a
// later setDisplayedProperties does not alter a page already open.
class PersonPage : public TableViewController {
public:
    static constexpr float kPhotoSize = 64;

    static core::Ref<PersonPage> make(PeoplePicker* picker, const Person& person) {
        core::Ref<PersonPage> page(new PersonPage);
        page->picker_ = picker;
        // The page holds the store itself, since person_ is a bare pointer into it and the page
        // might outlast the picker.
        page->store_ = core::keepAlive(picker->store());
        page->person_ = &person;
        // Sections follow the picker's order of properties, and one without values is left out, so
        // the table shows no empty groups.
        for (PersonProperty property : picker->displayedProperties())
            if (!person.values(property).empty()) page->sections_.push_back(property);
        page->initWithStyle(TableViewStyle::Grouped);
        page->setTitle(PeoplePicker::kPersonTitle);
        addCancelButton(page.get(), picker);
        return page;
    }

    // A person with nothing to show still gets one section without rows, which gives the footer
    // below a place to appear.
    int numberOfSectionsInTableView(TableView*) override { return std::max<int>(1, int(sections_.size())); }
    int tableViewNumberOfRowsInSection(TableView*, int section) override {
        return size_t(section) < sections_.size() ? int(valuesIn(section).count()) : 0;
    }
    std::optional<std::string> tableViewTitleForFooterInSection(TableView*, int) override {
        if (!sections_.empty()) return std::nullopt;
        return std::string("No e-mail address or phone number");
    }
    core::Ref<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table,
                                                            const IndexPath& path) override {
        core::Ref<TableViewCell> reused = table->dequeueReusableCellWithIdentifier("value");
        // The cast yields null both when the table had no spare cell and when the spare is of
        // another class, so the single test below covers both.
        core::Ref<PersonValueCell> cell(dynamic_cast<PersonValueCell*>(reused.get()));
        if (!cell) cell = PersonValueCell::make();
        cell->show(valuesIn(path.section).entries()[size_t(path.row)]);
        return core::Ref<TableViewCell>(cell.get());
    }
    void tableViewDidSelectRowAtIndexPath(TableView* table, const IndexPath& path) override {
        table->deselectRowAtIndexPath(path, true);
        const core::Ref<PeoplePicker> picker = core::keepAlive(picker_);
        // The delegate receives a reference to the person. Holding the store in a local keeps that
        // reference good even if this page, with its own store_, is destroyed during the call.
        const core::Ref<ContactsStore> store = store_;
        if (picker)
            picker->selectValue(*person_, sections_[size_t(path.section)],
                                valuesIn(path.section).entries()[size_t(path.row)].identifier);
    }

protected:
    void viewDidLoad() override {
        TableViewController::viewDidLoad();
        TableView* table = tableView();
        const float width = table->bounds().width();
        // The header is 88 high: 16 above the photo, 64 for it and 8 below.
        core::Ref<View> header = View::viewWithFrame(gfx::makeRect(0, 0, width, kPhotoSize + 24));
        header->setAutoresizingMask(Autoresizing::FlexibleWidth);
        core::Ref<ImageView> photo =
            ImageView::imageViewWithFrame(gfx::makeRect(20, 16, kPhotoSize, kPhotoSize));
        photo->setContentMode(ContentMode::ScaleAspectFill);
        photo->setClipsToBounds(true);
        photo->setBackgroundColor(Color::colorWithWhite(0.82f, 1));
        // Stays null both when the card has no photo and when its data does not decode, so either
        // case falls through to the initials; only the second is logged.
        core::Ref<Image> image;
        if (person_->hasImageData()) {
            image = Image::fromData(person_->imageData.data(), person_->imageData.size());
            if (image)
                photo->setImage(image.get());
            else
                core::log("Contacts: the photo of record %d does not decode", int(person_->recordId));
        }
        header->addSubview(photo.get());
        if (!image) {  // no photo: the initials in its box, not an empty square
            core::Ref<Label> initials =
                pickerLabel(photo->frame(), initialsOf(person_->displayName()),
                            gfx::SystemFont::boldSystemFontOfSize(26), gfx::Color::white());
            initials->setTextAlignment(gfx::TextAlignment::Center);
            photo->setBackgroundColor(Color::colorWithWhite(0.62f, 1));
            header->addSubview(initials.get());
        }
        // The text starts at 98, which is 14 past the photo's right edge at 84. In a table 320
        // wide that leaves the name 212, with 10 free at the right.
        const float textLeft = 20 + kPhotoSize + 14;
        // Where the displayed name is already the organization, a second line would only repeat
        // it.
        const bool hasOrganization =
            !person_->organization.empty() && person_->organization != person_->displayName();
        // Alone, the name's 24-point box at 36 is centred on 48, the middle of the photo. With an
        // organization it moves up to 26 and ends at 50, just above the second line at 52.
        core::Ref<Label> name = pickerLabel(
            gfx::makeRect(textLeft, hasOrganization ? 26 : 36, width - textLeft - 10, 24),
            person_->displayName(), gfx::SystemFont::boldSystemFontOfSize(20), gfx::Color::black());
        name->setAdjustsFontSizeToFitWidth(true);
        name->setMinimumFontSize(12);
        name->setAutoresizingMask(Autoresizing::FlexibleWidth);
        header->addSubview(name.get());
        if (hasOrganization) {
            core::Ref<Label> organization = pickerLabel(
                gfx::makeRect(textLeft, 52, width - textLeft - 10, 20), std::string(person_->organization),
                gfx::SystemFont::systemFontOfSize(15), kSecondaryGray);
            organization->setAutoresizingMask(Autoresizing::FlexibleWidth);
            header->addSubview(organization.get());
        }
        table->setTableHeaderView(header.get());
    }

private:
    // Needs a section below sections_.size(). The row count checks that first; the cell and
    // selection methods rely on it, as the placeholder section has no rows to ask about.
    const MultiValue& valuesIn(int section) const { return person_->values(sections_[size_t(section)]); }

    PeoplePicker* picker_ = nullptr;  // not owned: the picker owns its pages
    core::Ref<ContactsStore> store_;  // keeps person_ alive
    // Points at an element of the store's people vector, which stays put because the store does
    // not change once made.
    const Person* person_ = nullptr;
    std::vector<PersonProperty> sections_;  // the displayed properties the person has
};

}  // namespace

// --- the picker ------------------------------------------------------------

core::Ref<PeoplePicker> PeoplePicker::peoplePicker() {
    // Reads the contacts file anew for each picker, before returning. The temporary store lives to
    // the end of this statement, by which time the picker holds its own reference.
    return peoplePickerWithStore(ContactsStore::storeWithContentsOfFile(ContactsStore::defaultPath()).get());
}

core::Ref<PeoplePicker> PeoplePicker::peoplePickerWithStore(ContactsStore* store) {
    core::Ref<PeoplePicker> picker(new PeoplePicker);
    // A null store becomes an empty one, so the pages can use store() without a null test. It must
    // be set before the list page is made the root, as that page reads the contacts through the
    // picker.
    picker->store_ = store ? core::keepAlive(store) : ContactsStore::storeWithVCardText("");
    picker->initWithRootViewController(PeopleListPage::make(picker.get()).get());
    return picker;
}

void PeoplePicker::setDisplayedProperties(std::vector<PersonProperty> properties) {
    // Read when a person's page is made, so it counts for pages opened from now on.
    displayedProperties_ = std::move(properties);
}

void PeoplePicker::selectPerson(const Person& person) {
    // The delegate may release the picker while it answers, yet the push afterwards still needs
    // both this object and the person, which lives in the store. These two references carry them
    // through.
    const auto self = core::keepAlive(this);
    const core::Ref<ContactsStore> store = store_;
    const bool goOn = pickerDelegate_.ask(true, [&](PeoplePickerDelegate& d) {
        return d.peoplePickerShouldContinueAfterSelectingPerson(this, person);
    });
    // A yes opens the person's page; a no leaves the list as it is, for a delegate that wants only
    // the person.
    if (goOn) pushViewController(PersonPage::make(this, person).get(), true);
}

void PeoplePicker::selectValue(const Person& person, PersonProperty property, int32_t identifier) {
    // Held for the same reason as in selectPerson: the person is passed by reference into the
    // store, while the property and identifier are plain values.
    const auto self = core::keepAlive(this);
    const core::Ref<ContactsStore> store = store_;
    pickerDelegate_.ask(false, [&](PeoplePickerDelegate& d) {
        return d.peoplePickerShouldContinueAfterSelectingPersonProperty(this, person, property, identifier);
    });
}

void PeoplePicker::cancel() {
    const auto self = core::keepAlive(this);
    // Only tells the delegate; nothing here takes the picker off the screen, so closing it is the
    // delegate's part. The reference above lets it release the picker while doing so.
    pickerDelegate_.call([&](PeoplePickerDelegate& d) { d.peoplePickerDidCancel(this); });
}

}  // namespace ui
