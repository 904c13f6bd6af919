#pragma once
// A titled section of a table page: the decoding of a sectioned reply makes
// one per "resource_section" (its "name", "identifier" and records). The
// dashboard's table code will extend it; the decoding needs only these.
//
// Main thread.
#include <optional>
#include <string>

#include "online/client/OFPaginatedSeries.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFTableSectionDescription : public core::Object {
public:
    static core::Ref<OFTableSectionDescription> sectionWithTitle(std::optional<std::string> title,
                                                                 OFPaginatedSeries* page) {
        core::Ref<OFTableSectionDescription> section(new OFTableSectionDescription);
        section->title = std::move(title);
        section->page = core::keepAlive(page);
        return section;
    }

    std::optional<std::string> title;       // absent when the reply had no "name"
    std::optional<std::string> identifier;  // absent when the reply had no "identifier"
    core::Ref<OFPaginatedSeries> page;

protected:
    OFTableSectionDescription() = default;
};
