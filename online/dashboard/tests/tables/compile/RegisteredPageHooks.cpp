// Compiled, never linked, by the test
// "Dashboard.ARegisteredPageLackingARequiredHookDoesNotCompile"
// (online/dashboard/CMakeLists.txt, cmake/CompileFails.cmake): as it is, the
// registration of the streaming list below must not compile (it streams but
// names no streamed request); with VT_COMPLETE_PAGE it must, so that the
// failure is the check's and not another error's.
#include <cstdint>
#include <string>

#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "platform/ui/layout/ClassRegistry.h"

class StreamingList : public OFTableSequenceControllerHelper {
public:
    void populateResourceMap(OFResourceControllerMap&) override {}
    void doIndexAction(const OFDelegate&, const OFDelegate&) override {}
    std::string noDataFoundMessage() override { return "No records"; }
    bool hasStreamingSections() override { return true; }
#ifdef VT_COMPLETE_PAGE
    void doIndexActionWithOffset(uint32_t, const OFDelegate&, const OFDelegate&) override {}
    std::string cellControllerNameForStreamingCells() override {
        return "Placeholder";
    }
#endif
};

void registerStreamingList(ui::ClassRegistry& registry) {
    registry.add<StreamingList, ui::TableViewController>("StreamingList");
}
