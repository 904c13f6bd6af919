#pragma once
// The base of every record the online service sends or receives, and the
// decoding of a reply's XML into records and a paginated series.
//
// A record class derives from OFResource, is made by an OFResourceClass
// factory (registered in a service's OFResourceNameMap under its element
// name) and overrides getResourceName() and getDataMap(). The base versions
// must not be reached: they log "Controller '<class>' forgot to override
// '<operation>'" and answer an empty name / a shared empty map.
//
// Decoding (resourcesFromXml): a "resource_sections" reply gives a series of
// OFTableSectionDescription (each with its own page) and the sections'
// "table_meta_data"; otherwise the "resources" element gives one series with
// its records in document order, its "pagination_header" and its
// "table_meta_data". Elements the name map does not know, and children
// without a field description, are skipped. A "server_notification" is never
// a record: it goes to the OFServerNotificationSink (banners) once each.
//
// Main thread; the document's scope stack must be at its bottom.
#include <cstddef>
#include <optional>
#include <string>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/kernel/resource/OFResourceDataMap.h"
#include "online/kernel/resource/OFResourceNameMap.h"
#include "online/kernel/xml/OFXmlDocument.h"
#include "online/kernel/xml/OFXmlElement.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFServerNotification;

// Receives the server notifications found in a reply, each decoded into its
// record (the front object shows them as banners; tests record the calls).
class OFServerNotificationSink {
public:
    virtual void showServerNotification(OFServerNotification& notification) = 0;

protected:
    virtual ~OFServerNotificationSink() = default;
};

class OFResource : public core::Object {
public:
    static constexpr const char* kServerNotificationElement = "server_notification";

    // Records of every class come from one block pool of the process (a
    // reply of hundreds of records makes as many at once, and frees them
    // together): a block of up to 256 bytes costs a list push or pop instead
    // of a trip through the general allocator; larger records, and every
    // record under the address sanitizer, use operator new. Any thread.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block, std::size_t bytes) noexcept;

    const std::optional<std::string>& resourceId() const { return m_resourceId; }
    void setResourceId(std::optional<std::string> id) { m_resourceId = std::move(id); }

    // Overridables (see the header comment).
    virtual const char* getResourceName() const;
    virtual const OFResourceDataMap& getDataMap() const;
    // The notification posted when records of the class are discovered
    // (polled or pushed); empty for records nobody announces.
    virtual const char* getResourceDiscoveredNotification() const { return ""; }
    // The text a field's getter gives back (a nested record's or a list's
    // field gives nullopt, as does a field without a getter).
    std::optional<std::string> fieldText(std::string_view name) const;

    // Fills the record: its "id" child (first unread one, marked read) becomes
    // the id (a record without one keeps its id), then each unread child with
    // a field description is handed to that field's setter in document order.
    void populateFromXml(OFXmlElement& element, const OFResourceNameMap& map);

    // The one-record array as XML (OFXmlResourceWriter).
    std::string toResourceArrayXml() const;

    // The whole reply (the document's scopes at the bottom).
    static core::Ref<OFPaginatedSeries> resourcesFromXml(OFXmlDocument& document,
                                                         const OFResourceNameMap& map,
                                                         OFServerNotificationSink* notifications);
    // A record for an element the map knows, else null.
    static core::Ref<OFResource> parseResource(OFXmlElement& element, const OFResourceNameMap& map);
    // A record of the given class, or null when the class does not make records.
    static core::Ref<OFResource> buildIdentifiedResource(OFXmlElement& element,
                                                         const OFResourceClass& recordClass,
                                                         const OFResourceNameMap& map);
    // The element's unread children that decode into records, in order.
    static OFResourceRecords parseNestedResourceArrayFromElement(OFXmlElement& element,
                                                                 const OFResourceNameMap& map);

protected:
    OFResource() = default;

private:
    std::optional<std::string> m_resourceId;
};
