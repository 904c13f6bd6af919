#pragma once
// Picking a person, then one of their e-mail addresses or phone numbers,
// from the player's contacts (ContactsStore.h): a navigation stack whose
// first page, "All Contacts", lists the people A–Z in letter sections with
// an index strip, and whose second page shows the tapped person's photo,
// name and values (the displayed properties, e-mail addresses first by
// default). Every page has a Cancel button on the right.
//
// The delegate decides each step: a tapped person opens their page when
// peoplePickerShouldContinueAfterSelectingPerson answers true (the default);
// a tapped value is reported with its property and identifier and nothing
// more happens here (the picker has no action of its own for a value). The
// delegate usually dismisses the picker there, and on cancel. The picker
// sends nothing anywhere: what was picked is the delegate's.
//
// A store without people shows "No Contacts" and where the file is read from.
//
// Ownership: the picker retains its store, so a Person given to the
// delegate lives at least for the call; the delegate is weak. Main thread.
#include <vector>

#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/people/ContactsStore.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class PeoplePicker;

class PeoplePickerDelegate {
public:
    // True shows the person's values.
    virtual bool peoplePickerShouldContinueAfterSelectingPerson(PeoplePicker*, const Person&) { return true; }
    // `identifier` names the entry of person.values(property).
    virtual bool peoplePickerShouldContinueAfterSelectingPersonProperty(PeoplePicker*, const Person&,
                                                                        PersonProperty,
                                                                        int32_t /*identifier*/) {
        return false;
    }
    virtual void peoplePickerDidCancel(PeoplePicker*) {}

protected:
    ~PeoplePickerDelegate() = default;
};

class PeoplePicker : public NavigationController {
public:
    static constexpr const char* kListTitle = "All Contacts";
    static constexpr const char* kPersonTitle = "Info";

    // Over the contacts file at ContactsStore::defaultPath(), read now.
    static core::Ref<PeoplePicker> peoplePicker();
    // Over `store` (null: an empty one).
    static core::Ref<PeoplePicker> peoplePickerWithStore(ContactsStore* store);

    ContactsStore* store() const { return store_.get(); }

    template <class T>
    void setPeoplePickerDelegate(T* delegate) {
        pickerDelegate_.set(delegate);
    }
    PeoplePickerDelegate* peoplePickerDelegate() const { return pickerDelegate_.get(); }

    // Which values a person's page shows, in that order (default: e-mail
    // addresses, then phone numbers).
    const std::vector<PersonProperty>& displayedProperties() const { return displayedProperties_; }
    void setDisplayedProperties(std::vector<PersonProperty> properties);

    // The steps the pages take (also what a test or a script may drive).
    void selectPerson(const Person& person);
    void selectValue(const Person& person, PersonProperty property, int32_t identifier);
    void cancel();

protected:
    PeoplePicker() = default;

private:
    core::Ref<ContactsStore> store_;
    std::vector<PersonProperty> displayedProperties_{PersonProperty::Email, PersonProperty::Phone};
    WeakDelegate<PeoplePickerDelegate> pickerDelegate_;
};

}  // namespace ui
