// The text decoders' first use and throughput.
//
// First page (cold): a 4 KB page decoded, with nothing set up beforehand
// (the tables are constant data), against the same work as it was before
// the tables were compiled in: the encoding's table read from the C
// library's iconv, pointer by pointer, then the page converted by iconv
// (Shift_JIS: JIS X 0208 from CP932; Big5: the Hong Kong table and plain
// Big5's; GB18030: its two-byte table). Goal: a first page costs no more
// than a page.
//
// Throughput: a 1 MiB page decoded, against iconv converting the same bytes
// to UTF-8 into a buffer it was given (ours grows its string as it goes and
// checks every sequence itself): the decoders' loops are what they were
// before the tables were compiled in.
//
// Each side witnesses its work (bench::witnessWork): the UTF-8 bytes it
// wrote.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "platform/encoding/TextDecoders.h"

namespace {

// A page of `bytes` bytes repeating one encoding's text, markup around it.
std::string pageOf(std::string_view text, size_t bytes) {
    std::string page = "<p>";
    while (page.size() < bytes) page.append(text).append(" <b>1</b> ");
    return page;
}

struct Sample {
    const char* encoding;
    const char* iconvName;
    std::string text;     // a sentence in the encoding
    size_t rows, perRow;  // its table's pointers, as the old first use read them
};

const Sample kSamples[] = {
    // "日本語のページです" in Shift_JIS.
    {"shift_jis", "CP932", "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x79\x81\x5B\x83\x57\x82\xC5\x82\xB7", 60,
     188},
    // "中文網頁" in Big5.
    {"big5", "BIG5-HKSCS", "\xA4\xA4\xA4\xE5\xBA\xF4\xAD\xB6", 126, 157},
    // "中文网页" in GB18030.
    {"gb18030", "GB18030", "\xD6\xD0\xCE\xC4\xCD\xF8\xD2\xB3", 126, 190},
};

// Converts `bytes` through an open converter; the bytes converted.
size_t convert(iconv_t cd, std::string_view bytes, std::string& out) {
    out.resize(bytes.size() * 3 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    out.resize(out.size() - outLeft);
    return bytes.size() - inLeft;
}

// The old first use: each two-byte pointer's bytes converted alone (leads
// from 0x81, `perRow` trail bytes from 0x40), the answers kept.
std::vector<char32_t> tableThroughIconv(const char* name, size_t rows, size_t perRow) {
    iconv_t cd = iconv_open("UTF-32LE", name);
    std::vector<char32_t> table(rows * perRow);
    for (size_t p = 0; p < table.size(); ++p) {
        const char bytes[2] = {char(0x81 + p / perRow), char(0x40 + p % perRow)};
        char32_t codePoint = 0;
        char* in = const_cast<char*>(bytes);
        size_t inLeft = 2;
        char* o = reinterpret_cast<char*>(&codePoint);
        size_t outLeft = 4;
        iconv(cd, &in, &inLeft, &o, &outLeft);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        table[p] = codePoint;
    }
    iconv_close(cd);
    return table;
}

void BM_FirstPageOurs(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    const std::string page = pageOf(sample.text, 4096);
    const encoding::TextEncoding* encoding = encoding::textEncodingNamed(sample.encoding);
    double written = 0;
    for (auto _ : state) {
        const std::string text = encoding::decodeText(page, *encoding);
        benchmark::DoNotOptimize(text.data());
        written += double(text.size());
    }
    bench::witnessWork(state, written);
}
BENCHMARK(BM_FirstPageOurs)->DenseRange(0, 2);

void BM_FirstPageTableFromIconv(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    const std::string page = pageOf(sample.text, 4096);
    std::string out;
    double written = 0;
    for (auto _ : state) {
        std::vector<char32_t> table = tableThroughIconv(sample.iconvName, sample.rows, sample.perRow);
        if (state.range(0) == 1) {  // Big5 read both tables
            std::vector<char32_t> plain = tableThroughIconv("BIG5", sample.rows, sample.perRow);
            benchmark::DoNotOptimize(plain.data());
        }
        benchmark::DoNotOptimize(table.data());
        iconv_t cd = iconv_open("UTF-8", sample.iconvName);
        benchmark::DoNotOptimize(convert(cd, page, out));
        iconv_close(cd);
        written += double(out.size());
    }
    bench::witnessWork(state, written);
}
BENCHMARK(BM_FirstPageTableFromIconv)->DenseRange(0, 2);

void BM_PageOurs(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    const std::string page = pageOf(sample.text, 1 << 20);
    const encoding::TextEncoding* encoding = encoding::textEncodingNamed(sample.encoding);
    double written = 0;
    for (auto _ : state) {
        const std::string text = encoding::decodeText(page, *encoding);
        benchmark::DoNotOptimize(text.data());
        written += double(text.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    bench::witnessWork(state, written);
}
BENCHMARK(BM_PageOurs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PageIconv(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    const std::string page = pageOf(sample.text, 1 << 20);
    iconv_t cd = iconv_open("UTF-8", sample.iconvName);
    std::string out;
    double written = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert(cd, page, out));
        written += double(out.size());
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    bench::witnessWork(state, written);
}
BENCHMARK(BM_PageIconv)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(
        argc, argv,
        {
            {"Shift_JIS first 4 KB page", "BM_FirstPageOurs/0", "BM_FirstPageTableFromIconv/0"},
            {"Big5 first 4 KB page", "BM_FirstPageOurs/1", "BM_FirstPageTableFromIconv/1"},
            {"GB18030 first 4 KB page", "BM_FirstPageOurs/2", "BM_FirstPageTableFromIconv/2"},
            {"Shift_JIS 1 MiB page", "BM_PageOurs/0", "BM_PageIconv/0"},
            {"Big5 1 MiB page", "BM_PageOurs/1", "BM_PageIconv/1"},
            {"GB18030 1 MiB page", "BM_PageOurs/2", "BM_PageIconv/2"},
        },
        "(real time per iteration; the baselines of the first page read the table "
        "through iconv, as before)");
}
