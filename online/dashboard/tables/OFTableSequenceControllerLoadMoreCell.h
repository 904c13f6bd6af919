#pragma once
// The trailing row of a paged list: how many records are shown, how many
// the next page adds ("Load 25 More" / "Showing 25 of 95"), "Loading" with a
// spinning indicator while the page is requested, and "No More To Load"
// once the last page is in. Its record is its section; the labels follow
// the header of the section's last merged page.
//
// Views by tag: 1 the activity indicator, 2 the main label, 3 the secondary
// label. Main thread only.
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/tables/OFTableCellHelper.h"

class OFTableSequenceControllerLoadMoreCell : public OFTableCellHelper {
public:
    static constexpr const char* kControllerName = "TableSequenceControllerLoadMore";
    static constexpr int kIndicatorTag = 1, kMainLabelTag = 2, kSecondaryLabelTag = 3;

    static core::Ref<OFTableSequenceControllerLoadMoreCell> loadMoreCell();

    OFPaginatedSeriesHeader* lastLoadedPageHeader() const { return m_lastLoadedPageHeader.get(); }
    void setIsLoading(bool loading);
    const std::string& mainText() const;
    const std::string& secondaryText() const;

    void onResourceChanged(core::Object* record) override;
    // Always 50 points, whatever the page says: measured once.
    bool hasConstantHeight() const override { return true; }

protected:
    OFTableSequenceControllerLoadMoreCell() = default;

private:
    core::Ref<OFPaginatedSeriesHeader> m_lastLoadedPageHeader;
};
