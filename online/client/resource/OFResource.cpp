/*
 * Decodes a reply's XML into records and supplies the behaviour the record classes share.
 * resourcesFromXml() chooses between the sectioned and the plain layout and walks the document
 * through its scope stack. For a single element, parseResource() finds the class by element name,
 * buildIdentifiedResource() makes the record and populateFromXml() fills it through its data map,
 * recursing for nested records. Each scope pushed here has to be popped again before the next
 * sibling is looked up, because lookups start from the current scope.
 */
#include "online/client/resource/OFResource.h"

#include <string_view>
#include <typeinfo>
#include <utility>

#include "online/client/resource/OFServerNotification.h"
#include "online/client/resource/OFTableSectionDescription.h"
#include "online/client/resource/OFXmlResourceWriter.h"
#include "online/kernel/xml/XMLBlockPool.h"
#include "platform/core/Log.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecordsPooled = false;  // each record its own block, so misuse is reported
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecordsPooled = false;
#else
constexpr bool kRecordsPooled = true;
#endif
#else
constexpr bool kRecordsPooled = true;
#endif

// Never destroyed: records may still be released while statics are destroyed.
xmlpool::BlockPool& recordPool() {
    static xmlpool::BlockPool* const pool = new xmlpool::BlockPool;
    return *pool;
}

void reportMissingOverride(const core::Object& record, const char* operation) {
    core::log("Controller '%s' forgot to override '%s'", record.className().c_str(), operation);
}

// Called with the scope that contains "resources" current, and leaves that scope current again.
// The framing elements are tested by name before the name map is asked, so they never become
// records of the page.
core::Ref<OFPaginatedSeries> seriesFromResourcesScope(OFXmlDocument& document, const OFResourceNameMap& map,
                                                      OFServerNotificationSink* notifications) {
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    document.pushNextScope("resources");
    while (OFXmlElement* element = document.readNextElement()) {
        // As a view, so that names of another length are told apart without
        // comparing their characters (most elements here are records).
        const std::string_view name = element->getName();
        if (name == "table_meta_data") {
            // A further "table_meta_data" element would replace the list set here, not add to it.
            series->setTableMetaDataObjects(OFResource::parseNestedResourceArrayFromElement(*element, map));
        } else if (name == OFPaginatedSeriesHeader::getElementName()) {
            // The series takes its own reference in setHeader(), so the temporary Ref may end with
            // this statement.
            series->setHeader(OFPaginatedSeriesHeader::paginationHeaderWithXmlElement(*element).get());
        } else if (name == OFResource::kServerNotificationElement) {
            // Skipped inside this branch, so that without a sink the element still does not reach
            // parseResource(), even if the map knows its name.
            if (!notifications) continue;
            if (core::Ref<OFServerNotification> notice = OFServerNotification::fromElement(*element))
                notifications->showServerNotification(*notice);
        } else if (core::Ref<OFResource> record = OFResource::parseResource(*element, map)) {
            series->appendObject(std::move(record));
        }
    }
    document.popScope();
    return series;
}

core::Ref<OFTableSectionDescription> parseSection(OFXmlDocument& document, const OFResourceNameMap& map,
                                                  OFServerNotificationSink* notifications) {
    std::optional<std::string> title;
    std::optional<std::string> identifier;
    std::string value;
    // Both texts belong to the section's own scope and are read before "resources" is pushed. One
    // that is not found stays nullopt, which differs from an empty text.
    if (document.nextValueAtCurrentScopeWithKey("name", &value)) title = value;
    if (document.nextValueAtCurrentScopeWithKey("identifier", &value)) identifier = value;
    core::Ref<OFPaginatedSeries> page = seriesFromResourcesScope(document, map, notifications);
    core::Ref<OFTableSectionDescription> section =
        OFTableSectionDescription::sectionWithTitle(std::move(title), page.get());
    section->identifier = std::move(identifier);
    return section;
}

}  // namespace

void* OFResource::operator new(std::size_t bytes) {
    // The same test stands in operator delete and the two must change together, since a block has
    // to return to the allocator it came from. A record of exactly kLargestBlock bytes is pooled;
    // one byte more goes to the general allocator.
    if (!kRecordsPooled || bytes > xmlpool::BlockPool::kLargestBlock) return ::operator new(bytes);
    return recordPool().allocate(bytes);
}

void OFResource::operator delete(void* block, std::size_t bytes) noexcept {
    if (!kRecordsPooled || bytes > xmlpool::BlockPool::kLargestBlock) {
        ::operator delete(block);
        return;
    }
    // The pool is given the size again, so it must equal the size passed to allocate().
    recordPool().deallocate(block, bytes);
}

const char* OFResource::getResourceName() const {
    reportMissingOverride(*this, "getResourceName");
    return "";
}

const OFResourceDataMap& OFResource::getDataMap() const {
    reportMissingOverride(*this, "getDataMap");
    // Static because callers receive a reference. With this map populateFromXml() still takes the
    // "id" and skips every other child.
    static const OFPointer<OFResourceDataMap> empty(new OFResourceDataMap);
    return *empty;
}

void OFResource::populateFromXml(OFXmlElement& element, const OFResourceNameMap& map) {
    // A record has a handful of children: a scan finds "id" without building
    // the element's name index (which costs several allocations per record).
    for (size_t i = 0; i < element.getChildCount(); ++i) {
        OFXmlElement* child = element.getChildAt(i);
        if (!child->isRead() && std::string_view(child->getName()) == "id") {
            // Marked read so that the loop below does not offer the id to a field setter as well.
            child->markRead();
            m_resourceId = child->getValue();
            break;
        }
    }
    const OFResourceDataMap& dataMap = getDataMap();
    while (OFXmlElement* child = element.dequeueNextUnreadChild()) {
        const OFResourceDataMap::FieldDescription* field = dataMap.getFieldDescription(child->getName());
        // The child has already been dequeued, so skipping it moves on to the next one and the
        // loop still ends.
        if (!field || !field->setter) continue;
        if (field->isResourceArray) {
            // List elements get their class from the name map, one by one. The single nested
            // record below gets it from the field description, whatever the child element is
            // called.
            field->setter(*this, parseNestedResourceArrayFromElement(*child, map));
        } else if (field->resourceClass) {
            // When no record can be made, the setter receives a null Ref; a field described by
            // offields::nested() is then set to null.
            field->setter(
                *this, core::Ref<core::Object>(buildIdentifiedResource(*child, *field->resourceClass, map)));
        } else {
            // Plain fields are passed as text, and the setter does the conversion to a number or
            // flag.
            field->setter(*this, child->getValue());
        }
    }
}

std::optional<std::string> OFResource::fieldText(std::string_view name) const {
    const OFResourceDataMap::FieldDescription* field = getDataMap().getFieldDescription(name);
    if (!field || !field->getter) return std::nullopt;
    OFResourceValue value = field->getter(*this);
    if (auto* text = std::get_if<std::string>(&value)) return std::move(*text);
    return std::nullopt;
}

std::string OFResource::toResourceArrayXml() const {
    // The list holds references to non-const records, hence the cast; the added reference goes
    // when the temporary list does.
    return OFXmlResourceWriter::xmlStringFromResources({core::keepAlive(const_cast<OFResource*>(this))});
}

core::Ref<OFPaginatedSeries> OFResource::resourcesFromXml(OFXmlDocument& document,
                                                          const OFResourceNameMap& map,
                                                          OFServerNotificationSink* notifications) {
    // When this succeeds the scope stays pushed until the popScope() at the end; when it fails,
    // the plain layout is read from the current scope.
    if (!document.pushNextUnreadScopeWithNameIfAvailable("resource_sections")) {
        return seriesFromResourcesScope(document, map, notifications);
    }
    core::Ref<OFPaginatedSeries> series = OFPaginatedSeries::paginatedSeries();
    if (document.pushNextUnreadScopeWithNameIfAvailable("table_meta_data")) {
        OFResourceRecords metaData;
        while (OFXmlElement* element = document.readNextElement()) {
            if (core::Ref<OFResource> record = parseResource(*element, map))
                metaData.push_back(std::move(record));
        }
        series->setTableMetaDataObjects(std::move(metaData));
        document.popScope();
    }
    while (document.pushNextUnreadScopeWithNameIfAvailable("resource_section")) {
        series->appendObject(parseSection(document, map, notifications));
        // Leaves the finished section, so that the loop condition looks for its next sibling and
        // not for a section inside it.
        document.popScope();
    }
    document.popScope();
    return series;
}

core::Ref<OFResource> OFResource::parseResource(OFXmlElement& element, const OFResourceNameMap& map) {
    const OFResourceClass* recordClass = map.getTypeNamed(element.getName());
    if (!recordClass) return nullptr;
    return buildIdentifiedResource(element, *recordClass, map);
}

core::Ref<OFResource> OFResource::buildIdentifiedResource(OFXmlElement& element,
                                                          const OFResourceClass& recordClass,
                                                          const OFResourceNameMap& map) {
    if (!recordClass.create) return nullptr;
    core::Ref<core::Object> object = recordClass.create();
    auto* record = dynamic_cast<OFResource*>(object.get());
    // `object` still owns what the factory made here, so an object of another class is released on
    // return.
    if (!record) return nullptr;
    // Filled while `object` holds the reference. The detach and adopt that follow move that one
    // count without changing it: it is 1 before and after for a newly made record.
    record->populateFromXml(element, map);
    object.detach();  // its count goes to the record's Ref
    return core::Ref<OFResource>::adopt(record);
}

OFResourceRecords OFResource::parseNestedResourceArrayFromElement(OFXmlElement& element,
                                                                  const OFResourceNameMap& map) {
    OFResourceRecords records;
    records.reserve(10);
    while (OFXmlElement* child = element.dequeueNextUnreadChild()) {
        // Children whose names the map does not know are dequeued too and leave no gap in the
        // list.
        if (core::Ref<OFResource> record = parseResource(*child, map)) records.push_back(std::move(record));
    }
    return records;
}
