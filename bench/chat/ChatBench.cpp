// The chat room beside a plain baseline:
//   Append_Page   a room of 500 lines on the chat page; one line as the
//                 poller brings it (the page's refresh from the discovered
//                 records), the table scrolled to its last row, one frame
//   Append_Plain  a plain table view of the same 500 lines as prepared chat
//                 cells with their heights known; one prepared cell inserted
//                 at the end, the table scrolled to it, one frame.
// Both rooms grow by one line an iteration. The program prints both times
// and their ratio (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include "bench/common/BenchSupport.h"
#include "bench/common/PageBenchStage.h"
#include "bench/common/PreparedRowsTable.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/community/OFChatRoomController.h"
#include "online/pages/samples/OFCommunitySamples.h"
#include "platform/ui/tables/TableView.h"

namespace {

constexpr size_t kRoomLines = 500;

bench::PageBenchStage& stage() {
    return bench::PageBenchStage::shared();
}

// The chat page answering its load with the room's 500 lines.
class RoomOf500 : public OFChatRoomController {
public:
    static core::Ref<RoomOf500> page() {
        return core::makeInitialised(
            new RoomOf500, [](RoomOf500& made) { return made.initWithStyle(ui::TableViewStyle::Plain); });
    }
    void doIndexAction(const OFDelegate& success, const OFDelegate&) override {
        success.invoke(OFCommunitySamples::chatLines(kRoomLines).get());
    }
};

void Append_Page(benchmark::State& state) {
    bench::PageBenchStage& s = stage();
    core::Ref<RoomOf500> page = RoomOf500::page();
    page->setRoomInstance(OFCommunitySamples::room("Racers 1", 12, 20).get());
    bench::runPageAppend(state, *s.window, s.driver, *page, kRoomLines,
                         [](size_t id) { return OFCommunitySamples::chatLine(id); });
}

// A chat line's cell, as the room shows it.
core::Ref<ui::TableViewCell> preparedLine(size_t id) {
    core::Ref<ui::TableViewCell> made =
        OFControllerLoader::loadCell(OFChatRoomChatMessageCell::kCellName, nullptr);
    made->setFrame(gfx::makeRect(0, 0, 320, OFChatRoomChatMessageCell::kMinimumHeight));
    if (auto* cell = dynamic_cast<OFTableCellHelper*>(made.get()))
        cell->changeResource(OFCommunitySamples::chatLine(id).get());
    return made;
}

void Append_Plain(benchmark::State& state) {
    bench::PageBenchStage& s = stage();
    bench::runPlainAppend(state, *s.window, s.driver, kRoomLines, preparedLine);
}

BENCHMARK(Append_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(Append_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv, {{"500-line room: a polled line and the scroll", "Append_Page", "Append_Plain"}},
        "(320 x 480 headless; compositor frame, real time)");
}
