// A 1,000-entry high-score batch (leaderboard id, score, flag per entry)
// through the kernel's serialisers, each beside a plain baseline that does
// the same work by hand: the query-string writer against names and values
// formatted into a vector of pairs; the hashed-key binary writer against
// appending the same bytes to a vector; the binary reader (check the whole
// stream, then read every value by key) against one pass that decodes the
// records in order.
// Also 1,000 delegate calls on the main thread against std::function calls.
// Each side witnesses its work (bench::witnessWork): the parameters or bytes
// written, the entries read back, the calls that reached the target.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/CountingNew.h"
#include "online/kernel/delegate/OFDelegate.h"
#include "online/kernel/serializer/OFBinaryKeyedReader.h"
#include "online/kernel/serializer/OFBinaryKeyedWriter.h"
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"
#include "platform/core/RunLoop.h"

namespace {

// Entries per batch and also calls per delegate iteration, so one iteration in this program stands
// for 1,000 operations. The row labels in main spell the number out and have to follow any change
// here.
constexpr int kEntries = 1000;

struct Entry {
    std::string leaderboardId;
    long long score;
    bool hasBlob;
    // The binary readers need this for entries.resize(). Because it is defaulted in the class,
    // resize() zeroes score and hasBlob before the stream fills them; a plain local "Entry e;"
    // would leave both unset.
    Entry() = default;
    Entry(std::string id, long long s, bool blob) : leaderboardId(std::move(id)), score(s), hasBlob(blob) {}
    // One field list serves both directions: io() takes the members by reference, so a writer
    // reads them and a reader fills them. The three names are also hashed by hand in
    // BM_BinaryWrite_Plain and must match there.
    void serialize(OFISerializer* s) {
        s->io("leaderboard_id", leaderboardId);
        s->io("score", score);
        s->io("has_blob", hasBlob);
    }
};

// Built on the first call and shared afterwards. Entry 3, for example, is odd and a multiple of
// three, so it becomes "623114", 3000, true. Both ids are six characters long, which gives the
// binary records one size.
const std::vector<Entry>& batch() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> v;
        for (int i = 0; i < kEntries; ++i)
            v.emplace_back(i % 2 ? "623114" : "623124", 1000LL * i, i % 3 == 0);
        return v;
    }();
    return entries;
}

// Takes the entries as non-const because serialize() works on references that a reader could fill;
// callers therefore pass their own copy of batch(). The count goes out before the entries, since a
// reader has to size its vector first. The series scope closes when this function returns.
void writeBatch(OFISerializer& s, std::vector<Entry>& entries) {
    OFISerializer::Scope series(&s, "high_scores", true);
    auto count = static_cast<unsigned int>(entries.size());
    s.serializeNumElementsInScopeSeries(count);
    for (Entry& e : entries) s.serialize("entry", e);
}

// Entries read back whole (their leaderboard named).
double entriesRead(const std::vector<Entry>& entries) {
    double read = 0;
    // The bool adds 1 for a named entry and 0 for an empty one, so a full batch gives 1,000.
    for (const Entry& e : entries) read += !e.leaderboardId.empty();
    return read;
}

void BM_QueryString_Ours(benchmark::State& state) {
    std::vector<Entry> entries = batch();
    double written = 0;
    {
        // The counter lives in its own block, so the copy of the batch above and the witness call
        // below fall outside it.
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            // A new writer per iteration, so parameters from one batch do not pile up in the next
            // and construction is part of the measured cost.
            OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
            writeBatch(*writer, entries);
            benchmark::DoNotOptimize(writer->getQueryParameters().data());
            written += double(writer->getQueryParameters().size());
        }
    }
    bench::witnessWork(state, written);
}
BENCHMARK(BM_QueryString_Ours)->Unit(benchmark::kMicrosecond);

void BM_QueryString_Plain(benchmark::State& state) {
    const std::vector<Entry>& entries = batch();
    double written = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            std::vector<std::pair<std::string, std::string>> parameters;
            // Three parameters per entry, 3,000 in all, reserved at once so the vector does not
            // regrow while it is filled.
            parameters.reserve(entries.size() * 3);
            for (const Entry& e : entries) {
                // The longest 64-bit value, -9223372036854775808, takes 20 characters and a
                // terminator, so 24 bytes are enough.
                char score[24];
                std::snprintf(score, sizeof score, "%lld", e.score);
                parameters.emplace_back("high_scores[][leaderboard_id]", e.leaderboardId);
                parameters.emplace_back("high_scores[][score]", score);
                parameters.emplace_back("high_scores[][has_blob]", e.hasBlob ? "1" : "0");
            }
            benchmark::DoNotOptimize(parameters.data());
            written += double(parameters.size());
        }
    }
    bench::witnessWork(state, written);
}
BENCHMARK(BM_QueryString_Plain)->Unit(benchmark::kMicrosecond);

// Produces the stream that both read benchmarks decode, and whose length gives the byte counts for
// throughput.
std::string binaryBatch() {
    std::vector<Entry> entries = batch();
    OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
    {
        // The writer is released at the end of this block, before the sink is read, so whatever it
        // still emits on destruction is in the buffer. The sink outlives it through the outer
        // pointer.
        OFPointer<OFISerializer> writer(new OFBinarySdbmKeyedWriter(sink.get()));
        writeBatch(*writer, entries);
    }
    // The length is passed explicitly because the stream contains zero bytes, at which a C-string
    // constructor would stop.
    return std::string(reinterpret_cast<const char*>(sink->getDataBuffer()), sink->getDataSize());
}

void BM_BinaryWrite_Ours(benchmark::State& state) {
    std::vector<Entry> entries = batch();
    double written = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            OFPointer<OFBinaryMemorySink> sink(new OFBinaryMemorySink);
            {
                OFPointer<OFISerializer> writer(new OFBinarySdbmKeyedWriter(sink.get()));
                writeBatch(*writer, entries);
            }
            benchmark::DoNotOptimize(sink->getDataBuffer());
            written += double(sink->getDataSize());
        }
    }
    bench::witnessWork(state, written);
    // The extra batch is encoded after the timed loop, so it adds nothing to the measured time.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(binaryBatch().size()));
}
BENCHMARK(BM_BinaryWrite_Ours)->Unit(benchmark::kMicrosecond);

// Lowest byte first: 1000 (0x3E8) is appended as E8 03 00 00.
void appendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Lays out one value as the tag '&', four bytes of key, four bytes of size, then the payload. The
// header is thus 9 bytes, the figure the offsets in BM_BinaryRead_Plain rely on. The payload is
// copied in the machine's own byte order.
void appendValue(std::vector<uint8_t>& out, uint32_t key, const void* bytes, uint32_t size) {
    out.push_back('&');
    appendU32(out, key);
    appendU32(out, size);
    const auto* b = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), b, b + size);
}

void BM_BinaryWrite_Plain(benchmark::State& state) {
    const std::vector<Entry>& entries = batch();
    // The keys are hashed once before timing, so the loop below only appends bytes.
    const uint32_t root = OFSdbmHashedString::hash("root"), series = OFSdbmHashedString::hash("high_scores"),
                   count = OFSdbmHashedString::hash("num_elements"),
                   entry = OFSdbmHashedString::hash("entry"), id = OFSdbmHashedString::hash("leaderboard_id"),
                   score = OFSdbmHashedString::hash("score"), blob = OFSdbmHashedString::hash("has_blob");
    double written = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            std::vector<uint8_t> out;
            // '$' and a key open a scope, 5 bytes in all, and '*' closes one. Root and series stay
            // open around the entries.
            out.push_back('$');
            appendU32(out, root);
            out.push_back('$');
            appendU32(out, series);
            const auto n = static_cast<uint32_t>(entries.size());
            appendValue(out, count, &n, 4);
            for (const Entry& e : entries) {
                out.push_back('$');
                appendU32(out, entry);
                appendValue(out, id, e.leaderboardId.data(), static_cast<uint32_t>(e.leaderboardId.size()));
                // The size is fixed at 8, which requires a 64-bit long long; the plain reader
                // copies the same 8 bytes back.
                appendValue(out, score, &e.score, 8);
                const uint8_t flag = e.hasBlob ? 1 : 0;
                appendValue(out, blob, &flag, 1);
                out.push_back('*');
            }
            // These two close the series and then the root. In total the stream takes 10 bytes for
            // the two openings, 13 for the count, 48 per entry and 2 here: 48,025 bytes.
            out.push_back('*');
            out.push_back('*');
            benchmark::DoNotOptimize(out.data());
            written += double(out.size());
        }
    }
    bench::witnessWork(state, written);
}
BENCHMARK(BM_BinaryWrite_Plain)->Unit(benchmark::kMicrosecond);

void BM_BinaryRead_Ours(benchmark::State& state) {
    const std::string bytes = binaryBatch();
    double read = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            OFPointer<OFISerializer> reader(new OFBinarySdbmKeyedReader(new OFBinaryMemorySource(bytes)));
            std::vector<Entry> entries;
            // Declared after the reader, so it is destroyed first and the scope closes while the
            // reader still exists.
            OFISerializer::Scope series(reader.get(), "high_scores", true);
            // Starts at zero, so a count that is not found would leave no entries to read and the
            // witness would fall short.
            unsigned int count = 0;
            reader->serializeNumElementsInScopeSeries(count);
            entries.resize(count);
            for (Entry& e : entries) reader->serialize("entry", e);
            benchmark::DoNotOptimize(entries.data());
            read += entriesRead(entries);
        }
    }
    bench::witnessWork(state, read);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BinaryRead_Ours)->Unit(benchmark::kMicrosecond);

// Decodes the records in stream order, trusting their layout: the least a
// reader of this stream can do.
void BM_BinaryRead_Plain(benchmark::State& state) {
    const std::string bytes = binaryBatch();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Copies through memcpy because offsets in the stream are not aligned to four bytes. The
    // result is in host order, so it matches appendU32 on a little-endian machine.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, data + at, 4);
        return v;
    };
    double read = 0;
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state) {
            std::vector<Entry> entries;
            size_t at = 10;  // past the root and the series
            // Steps over the count value: tag, key, size and a 4-byte payload. That moves from 10
            // to 23, and the count itself sits at 19, hence the "at - 4" below.
            at += 1 + 4 + 4 + 4;
            entries.resize(u32(at - 4));
            for (Entry& e : entries) {
                // Skips the entry's '$' and key. From here "at" points at the '&' of the id, so
                // its size is 5 bytes on and its text 9 bytes on.
                at += 5;
                const uint32_t idSize = u32(at + 5);
                e.leaderboardId.assign(bytes.data() + at + 9, idSize);
                at += 9 + idSize;
                std::memcpy(&e.score, data + at + 9, 8);
                // A 9-byte header plus the 8-byte score, leaving "at" on the tag of the flag.
                at += 17;
                e.hasBlob = data[at + 9] != 0;
                // A 9-byte header and one flag byte, then the '*' that closes the entry. With a
                // six-character id the loop has advanced 5 + 15 + 17 + 11 = 48 bytes.
                at += 10 + 1;
            }
            benchmark::DoNotOptimize(entries.data());
            read += entriesRead(entries);
        }
    }
    bench::witnessWork(state, read);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BinaryRead_Plain)->Unit(benchmark::kMicrosecond);

// The receiver for both delegate benchmarks. The constructor is protected, so outside code obtains
// one through make(), already held by a Ref.
class Target : public core::Object, public OFCallbackable {
public:
    static core::Ref<Target> make() { return core::Ref<Target>(new Target); }
    bool canReceiveCallbacksNow() override { return true; }
    void done(core::Object*, core::Object*) { ++calls; }
    int calls = 0;

protected:
    Target() = default;
};

void BM_Delegates_Ours(benchmark::State& state) {
    core::RunLoop::initMain();
    auto target = Target::make();
    // Made once, before timing, so the loop measures invocation and not construction.
    const OFDelegate delegate(target.get(), CORE_SELECTOR(Target, done));
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state)
            for (int i = 0; i < kEntries; ++i) delegate.invoke(nullptr);
    }
    benchmark::DoNotOptimize(target->calls);
    bench::witnessWork(state, target->calls);
}
BENCHMARK(BM_Delegates_Ours)->Unit(benchmark::kMicrosecond);

void BM_Delegates_Function(benchmark::State& state) {
    auto target = Target::make();
    // The lambda holds its own Ref, which keeps the target alive as long as the function exists.
    // It asks canReceiveCallbacksNow() before calling.
    const std::function<void(core::Object*)> call = [t = target](core::Object* result) {
        if (t->canReceiveCallbacksNow()) t->done(result, nullptr);
    };
    {
        bench::AllocationCounter counter(state);
        for (auto _ : state)
            for (int i = 0; i < kEntries; ++i) call(nullptr);
    }
    benchmark::DoNotOptimize(target->calls);
    bench::witnessWork(state, target->calls);
}
BENCHMARK(BM_Delegates_Function)->Unit(benchmark::kMicrosecond);

}  // namespace

// Each row gives a label, the kernel's benchmark and its baseline. The names are plain strings
// that must equal the registered function names, so renaming a benchmark means editing its row
// too.
int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {{"query string, 1,000 entries", "BM_QueryString_Ours", "BM_QueryString_Plain"},
         {"binary write, 1,000 entries", "BM_BinaryWrite_Ours", "BM_BinaryWrite_Plain"},
         {"binary read, 1,000 entries", "BM_BinaryRead_Ours", "BM_BinaryRead_Plain"},
         {"1,000 delegate calls", "BM_Delegates_Ours", "BM_Delegates_Function"}},
        "(real time per batch; the baselines are hand-written code doing the same "
        "work without checks; the reader checks the whole stream first)");
}
