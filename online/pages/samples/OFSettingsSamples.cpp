/*
 * Makes settings data in memory and a settings page that needs no server. Rows are either switches
 * or links to another page, and addSection groups them under a title in the order given.
 * answeringPage wraps a list function in a controller whose loads call it and report success
 * before they return. Each load calls the function again, so a list that changes between loads
 * shows up on the next one.
 */
#include "online/pages/samples/OFSettingsSamples.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "online/client/resource/OFTableSectionDescription.h"
#include "online/services/users/OFCredentials.h"

namespace OFSettingsSamples {
namespace {

// A new record of class T made by its resource class, which always makes a T.
template <class T>
core::Ref<T> newRecord() {
    core::Ref<core::Object> made = T::kClass.create();
    auto* record = dynamic_cast<T*>(made.get());
    // Stopping here lets the callers fill the record without a null test.
    if (!record) std::abort();
    return core::keepAlive(record);
}

core::Ref<OFUserSetting> setting(int id, const char* name, const char* key, bool on) {
    core::Ref<OFUserSetting> record = newRecord<OFUserSetting>();
    record->setResourceId(std::to_string(id));
    record->name = name;
    record->key = key;
    // The value travels as text, "1" or "0", and valueType tells the reader to take it as a
    // switch.
    record->value = on ? "1" : "0";
    record->valueType = "bool";
    return record;
}

core::Ref<OFUserSettingPushController> pageRow(const char* title, const char* controller,
                                               const char* action) {
    core::Ref<OFUserSettingPushController> record = newRecord<OFUserSettingPushController>();
    record->settingTitle = title;
    record->controllerName = controller;
    // An empty action leaves selectorToCall as the record was created, so the row just opens its
    // page.
    if (*action) record->selectorToCall = action;
    return record;
}

// A section holds a series of its own, so the rows are wrapped in one before the section joins the
// outer list.
void addSection(OFPaginatedSeries& list, const char* title, const OFResourceRecords& rows) {
    list.addObject(OFTableSectionDescription::sectionWithTitle(
                       title, OFPaginatedSeries::paginatedSeriesFromArray(rows).get())
                       .get());
}

// The page answering its loads from a function.
class AnsweringSettings final : public OFUserSettingController {
public:
    explicit AnsweringSettings(std::function<core::Ref<OFPaginatedSeries>()> list) : list_(std::move(list)) {}
    // Success runs inside this call, so the caller must be ready for the answer before it asks.
    // The failure delegate is not used. The series is held by a temporary for the length of the
    // invoke, so a receiver that needs it later must take its own reference.
    void doIndexAction(const OFDelegate& success, const OFDelegate&) override {
        success.invoke(list_().get());
    }
    // The page number is ignored: any page gets the whole list.
    void doIndexActionWithPage(uint32_t, const OFDelegate& success, const OFDelegate&) override {
        success.invoke(list_().get());
    }

private:
    std::function<core::Ref<OFPaginatedSeries>()> list_;
};

}  // namespace

core::Ref<OFPaginatedSeries> sections() {
    core::Ref<OFPaginatedSeries> list = OFPaginatedSeries::paginatedSeries();
    addSection(
        *list, "Privacy",
        {setting(1, "Online presence", "presence", true), setting(2, "Notifications", "notifications", true),
         setting(3, "Share my location", "location", false)});
    addSection(*list, "Email", {setting(4, "Developer newsletter", "newsletter_open_ruzez", false)});
    addSection(*list, "Fanbase Permissions",
               {setting(5, "News Feed Integration", "fanbase_news_feed", true),
                setting(6, "Post to Fanbase", "fanbasestream", true),
                pageRow("Remove Fanbase", "RemoveCredential", "setupForFanbase")});
    addSection(*list, "Twitter Permissions",
               {setting(7, "Stream Integration", "twitter_stream", true),
                setting(8, "Post to Twitter", "twitterstream", false),
                pageRow("Remove Twitter", "RemoveCredential", "setupForTwitter")});
    // These rows pass an empty action, so no selector is set on them.
    addSection(*list, "Account",
               {pageRow("Change Email", "ChangeEmail", ""), pageRow("Change Password", "ChangePassword", ""),
                pageRow("Reset Password", "ResetPassword", ""),
                pageRow("Remove This Device", "RemoveDeviceFromAccount", "")});
    return list;
}

core::Ref<OFPaginatedSeries> manySwitches(size_t rows) {
    constexpr size_t kPerSection = 8;
    core::Ref<OFPaginatedSeries> list = OFPaginatedSeries::paginatedSeries();
    // Steps from one section's first row to the next. With 20 rows the sections hold 8, 8 and 4;
    // with 0 the list is empty.
    for (size_t first = 0; first < rows; first += kPerSection) {
        OFResourceRecords section;
        // The first bound cuts the last section short, the second ends a full one.
        for (size_t row = first; row < rows && row < first + kPerSection; ++row) {
            const std::string name = "Setting " + std::to_string(row + 1);
            // Ids and names count from 1 while the row counts from 0, so "Setting 1" is on and
            // "Setting 2" off. The key is the same for all of them.
            section.push_back(setting(int(row + 1), name.c_str(), "sample", row % 2 == 0));
        }
        const std::string title = "Section " + std::to_string(first / kPerSection + 1);
        addSection(*list, title.c_str(), section);
    }
    return list;
}

core::Ref<OFUserSettingController> answeringPage(std::function<core::Ref<OFPaginatedSeries>()> list) {
    // The style initialiser runs as part of making the page, so callers receive it already
    // initialised.
    return core::makeInitialised(new AnsweringSettings(std::move(list)), [](AnsweringSettings& page) {
        return page.initWithStyle(ui::TableViewStyle::Plain);
    });
}

core::Ref<OFPaginatedSeries> emailSignIn(const std::string& email) {
    core::Ref<OFHttpBasicCredential> credential = OFHttpBasicCredential::credential();
    credential->setText("email", email);
    // The flag is stored as text, like the address.
    credential->setText("verified", "true");
    return OFPaginatedSeries::paginatedSeriesFromArray({credential});
}

}  // namespace OFSettingsSamples
