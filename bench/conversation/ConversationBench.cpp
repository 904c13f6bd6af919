// The conversation page beside a plain baseline:
//   Append_Page   a conversation of 500 posts on the conversation page; one
//                 post as the page's poller brings it (the page's refresh
//                 from the discovered records), the table scrolled to its
//                 last row, one frame
//   Append_Plain  a plain table view of the same 500 posts as prepared
//                 bubble cells with their heights known; one prepared cell
//                 inserted at the end, the table scrolled to it, one frame.
// Both conversations grow by one post an iteration. The program prints both
// times and their ratio (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include "bench/common/BenchSupport.h"
#include "bench/common/PageBenchStage.h"
#include "bench/common/PreparedRowsTable.h"
#include "online/dashboard/frame/OFFramedNavigationController.h"
#include "online/dashboard/loader/OFControllerLoader.h"
#include "online/pages/messaging/OFConversationCells.h"
#include "online/pages/messaging/OFConversationController.h"
#include "online/pages/samples/OFMessagingSamples.h"
#include "platform/ui/tables/TableView.h"

namespace {

constexpr size_t kPosts = 500;

bench::PageBenchStage& stage() {
    return bench::PageBenchStage::shared();
}

// The conversation page answering its load with the 500 posts.
class ConversationOf500 : public OFConversationController {
public:
    static core::Ref<ConversationOf500> page() {
        return core::makeInitialised(new ConversationOf500, [](ConversationOf500& made) {
            return made.initWithStyle(ui::TableViewStyle::Plain);
        });
    }
    void doIndexAction(const OFDelegate& success, const OFDelegate&) override {
        success.invoke(OFMessagingSamples::posts(kPosts).get());
    }
};

void Append_Page(benchmark::State& state) {
    bench::PageBenchStage& s = stage();
    core::Ref<ConversationOf500> page = ConversationOf500::page();
    page->setConversationId(std::string(OFMessagingSamples::kConversationId));
    page->setConversationUser(OFMessagingSamples::otherPlayer().get());
    bench::runPageAppend(state, *s.window, s.driver, *page, kPosts,
                         [](size_t id) { return OFMessagingSamples::post(id); });
}

// A post's bubble cell, as the conversation shows it.
core::Ref<ui::TableViewCell> preparedPost(size_t id) {
    core::Ref<ui::TableViewCell> made = OFControllerLoader::loadCell(OFConversationCell::kCellName, nullptr);
    if (auto* cell = dynamic_cast<OFTableCellHelper*>(made.get()))
        cell->changeResource(OFMessagingSamples::post(id).get());
    return made;
}

void Append_Plain(benchmark::State& state) {
    bench::PageBenchStage& s = stage();
    bench::runPlainAppend(state, *s.window, s.driver, kPosts, preparedPost);
}

BENCHMARK(Append_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(Append_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv, {{"500-post conversation: a polled post and the scroll", "Append_Page", "Append_Plain"}},
        "(320 x 480 headless; compositor frame, real time)");
}
