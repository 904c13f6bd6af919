// vCard text from arbitrary bytes: people and problems, never a crash. Small
// limits so the fuzzer reaches every refusal; whatever is kept must hold to
// them, and the store sorts it and keeps every view it hands out readable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/ui/people/ContactsStore.h"
#include "platform/ui/people/VCardReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet =
        (core::setLogSink([](std::string_view) {}), true);  // the store logs each problem
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ui::VCardLimits limits;
    limits.maxPeople = 8;
    limits.maxValuesPerProperty = 4;
    limits.maxTextBytes = 64;
    limits.maxPhotoBytes = 256;
    limits.maxProblemsKept = 4;
    const ui::VCardReading reading = ui::readVCards(std::string(text), limits);
    if (reading.people.size() > limits.maxPeople || reading.problems.size() > limits.maxProblemsKept ||
        reading.problemCount < reading.problems.size())
        std::abort();
    for (const ui::Person& person : reading.people) {
        if (person.emails.count() > limits.maxValuesPerProperty ||
            person.phones.count() > limits.maxValuesPerProperty ||
            person.imageData.size() > limits.maxPhotoBytes || person.firstName.size() > limits.maxTextBytes ||
            person.lastName.size() > limits.maxTextBytes)
            std::abort();
        for (const ui::LabeledValue& email : person.emails.entries())
            if (email.value.find('@') == std::string_view::npos) std::abort();
    }
    // Every byte the store's people view is read: one left pointing at
    // freed bytes is what the sanitizer then reports.
    const core::Ref<ui::ContactsStore> store = ui::ContactsStore::storeWithVCardText(text, "fuzz");
    for (const ui::Person& person : store->people()) {
        std::string all = person.displayName();
        all.append(person.organization).append(person.imageData.begin(), person.imageData.end());
        for (const ui::MultiValue* values : {&person.emails, &person.phones})
            for (const ui::LabeledValue& entry : values->entries())
                all.append(entry.label).append(entry.value);
        if (all.empty()) std::abort();  // a person always shows a name
    }
    return 0;
}
