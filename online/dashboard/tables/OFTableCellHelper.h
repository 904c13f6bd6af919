#pragma once
// The base of every dashboard table cell: it keeps the record it shows (for
// a leading or trailing cell, its section description), knows the table
// page that made it, and is told when its record changes so it can fill its
// views (onResourceChanged). OFTableCellHelperActionCell adds buttons that
// act on their row: each button's tag is passed to the page.
//
// Hooks: all optional, but populateViewDataMap is required of a cell that
// takes part in a form's view-data map; which cells a form maps is its run-time
// choice (cells are made by name), so a missing one is only said when the map
// reaches it: "Controller '<class>' forgot to override 'populateViewDataMap'".
// An action cell's page supplies actionPressedForTag (OFTableControllerHelper.h).
//
// Ownership: the cell owns its record; the link to its page is weak.
// Main thread only.
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/tables/TableViewCell.h"

class OFTableControllerHelper;
// Filled by the forms' view-data maps (OFViewDataMap.h); cells that take
// part in one override populateViewDataMap.
class OFViewDataMap;

class OFTableCellHelper : public ui::TableViewCell {
public:
    // The reuse identifier is the cell controller's name.
    static core::Ref<OFTableCellHelper> cellWithIdentifier(std::string reuseIdentifier);

    core::Object* resource() const { return m_resource.get(); }
    OFTableControllerHelper* owningTable() const;
    void setOwningTable(OFTableControllerHelper* table);

    // Keeps the record, calls onResourceChanged, then tells the owning page
    // (onCellResourceChanged).
    void changeResource(core::Object* record);
    // The same asked by `page` (alive while it asks): a page that owns the
    // cell is told without a look through the weak link.
    void changeResourceAskedBy(OFTableControllerHelper& page, core::Object* record);
    // Streaming lists: keeps the record and calls onResourceChangedWithCellIndex;
    // the page is not told.
    void changeResourceWithCellIndex(core::Object* record, size_t rowIndex);

    // Passes the style to both background views when they are
    // OFTableCellBackgroundView objects (after the page's default painting).
    void setEdgeStyle(int style);

    // ---- overridables
    // A cell answering true is measured once per controller name.
    virtual bool hasConstantHeight() const { return false; }
    virtual void onResourceChanged(core::Object* /*record*/) {}
    virtual void onResourceChangedWithCellIndex(core::Object* record, size_t /*rowIndex*/) {
        onResourceChanged(record);
    }
    // True: the page calls configureSelf instead of painting the defaults.
    virtual bool wantsToConfigureSelf() const { return false; }
    virtual void configureSelf(bool /*leading*/, bool /*trailing*/, bool /*odd*/) {}
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}
    // Throws "Controller '<class>' forgot to override 'populateViewDataMap'"
    // (above).
    virtual void populateViewDataMap(OFViewDataMap& map);

protected:
    OFTableCellHelper() = default;

private:
    core::Ref<core::Object> m_resource;
    core::Weak<core::Object> m_owningTable;
    OFTableControllerHelper* m_owningTableRaw = nullptr;
};

class OFTableCellHelperActionCell : public OFTableCellHelper {
public:
    static core::Ref<OFTableCellHelperActionCell> actionCellWithIdentifier(std::string reuseIdentifier);
    // The action of the cell's buttons: the page's actionPressedForTag with
    // the tag and this cell's row; nothing while the cell is not in a table.
    void buttonPressed(int tag);

protected:
    OFTableCellHelperActionCell() = default;
};
