#pragma once
// Which cell controller shows a record: an ordered list of (record class,
// cell controller name) pairs. Look-ups match the exact class (no
// subclasses) and take the first pair.
//
// Made by a list page in viewDidLoad and kept for its life. Main thread.
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFResourceControllerMap : public core::Object {
public:
    static core::Ref<OFResourceControllerMap> map() {
        return core::Ref<OFResourceControllerMap>(new OFResourceControllerMap);
    }

    template <class Record>
    void addResource(std::string controllerName) {
        m_pairs.emplace_back(std::type_index(typeid(Record)), std::move(controllerName));
    }
    // Forgets every pair (the page fills it again).
    void clear() { m_pairs.clear(); }
    // Null record or a class never added: none.
    std::optional<std::string> controllerNameFor(const core::Object* record) const {
        const std::string* name = nameFor(record);
        return name ? std::optional<std::string>(*name) : std::nullopt;
    }
    // The same without a copy: null for none; valid while the map lives.
    const std::string* nameFor(const core::Object* record) const {
        if (!record) return nullptr;
        const std::type_info& type = typeid(*record);
        for (const auto& [recordType, name] : m_pairs)
            if (recordType == type) return &name;
        return nullptr;
    }

protected:
    OFResourceControllerMap() = default;

private:
    std::vector<std::pair<std::type_index, std::string>> m_pairs;
};
