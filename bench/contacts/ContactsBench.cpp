// The player's contacts file of 5,000 people (all three vCard versions,
// folded and quoted-printable lines, photos) read into a store sorted A–Z,
// beside a baseline that reads the same file and splits it into lines
// without understanding them: the least any reader has to do. After the
// usual Google Benchmark table, the row prints ours, the baseline and their
// ratio (ours / baseline; below 1 is faster). Each side witnesses its work
// (bench::witnessWork): the file's bytes got through (read whole into the
// store, every person in it; read and split into lines).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "platform/core/Documents.h"
#include "platform/core/ReadFile.h"
#include "platform/core/testing/TempDir.h"
#include "platform/ui/people/ContactsStore.h"
#include "platform/ui/testing/SampleContacts.h"

namespace {

constexpr size_t kPeople = 5000;

struct ContactsFile {
    ContactsFile() {
        const std::string text = ui::testing::sampleVCards(kPeople);
        if (!core::writeFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()))) {
            std::fprintf(stderr, "bench_contacts: cannot write %s\n", path.c_str());
            std::exit(1);
        }
        bytes = text.size();
    }
    core::testing::TempDir dir;
    std::string path = dir.file("contacts.vcf");
    size_t bytes = 0;
};

// Made on first use; removed with its folder when the process ends.
const ContactsFile& contactsFile() {
    static const ContactsFile file;
    return file;
}

void ReadAndSort_Ours(benchmark::State& state) {
    const ContactsFile& file = contactsFile();
    double read = 0;
    for (auto _ : state) {
        core::Ref<ui::ContactsStore> store = ui::ContactsStore::storeWithContentsOfFile(file.path);
        if (store->people().size() != kPeople || store->problemCount() != 0) {
            state.SkipWithError("the sample address book did not read whole");
            break;
        }
        read += double(file.bytes);
        benchmark::DoNotOptimize(store->sections().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes));
    bench::witnessWork(state, read);
}

// Reads the file and splits it at line ends, keeping each line's view.
void ReadAndSort_Baseline(benchmark::State& state) {
    const ContactsFile& file = contactsFile();
    std::vector<std::string_view> lines;
    double split = 0;
    for (auto _ : state) {
        const std::optional<std::string> text = core::readFile(file.path, ui::ContactsStore::kMaxFileBytes);
        if (!text) {
            state.SkipWithError("cannot read the sample address book");
            break;
        }
        lines.clear();
        const std::string_view all(*text);
        for (size_t start = 0; start < all.size();) {
            size_t end = all.find('\n', start);
            if (end == std::string_view::npos) end = all.size();
            lines.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
        if (!lines.empty()) split += double(text->size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes));
    bench::witnessWork(state, split);
}

BENCHMARK(ReadAndSort_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndSort_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv, {{"5,000 people read and sorted A-Z", "ReadAndSort_Ours", "ReadAndSort_Baseline"}});
}
