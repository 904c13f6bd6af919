// The "OFZLHDR0" container: packing (serializedDataFromData) and unpacking
// (uncompressedDataFromSerializedData) of save-game-like bytes, each beside
// zlib's compress2 at the default level and uncompress into a buffer of the
// known size — the same zlib work without the container around it. Each side
// witnesses its work (bench::witnessWork): the bytes of the compressed stream
// it wrote out (the container's header left out, so both count the same
// stream), or of the data it unpacked.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "bench/common/BenchSupport.h"
#include "online/kernel/storage/OFCompressableData.h"

namespace {

// Records of a save game: repeated field names, counters and some noise, so
// the stream compresses about 4:1 like real game data.
std::string saveGameBytes(size_t size) {
    std::string out;
    out.reserve(size + 64);
    uint32_t noise = 12345;
    for (uint32_t i = 0; out.size() < size; ++i) {
        noise = noise * 1103515245u + 12345u;
        out += "<ship id=\"" + std::to_string(i) + "\" hull=\"" + std::to_string(noise % 1000) +
               "\" fuel=\"" + std::to_string((noise >> 10) % 100000) + "\"/>";
        out.push_back(char(noise >> 24));
    }
    out.resize(size);
    return out;
}

void BM_Pack_Ours(benchmark::State& state) {
    const std::string blob = saveGameBytes(size_t(state.range(0)));
    double written = 0;
    for (auto _ : state) {
        std::string packed = OFCompressableData::serializedDataFromData(blob);
        benchmark::DoNotOptimize(packed.data());
        if (packed.size() > OFCompressableData::kHeaderSize)
            written += double(packed.size() - OFCompressableData::kHeaderSize);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    bench::witnessWork(state, written);
}

void BM_Pack_Zlib(benchmark::State& state) {
    const std::string blob = saveGameBytes(size_t(state.range(0)));
    std::string out(compressBound(uLong(blob.size())), '\0');
    double written = 0;
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                      reinterpret_cast<const Bytef*>(blob.data()), uLong(blob.size()),
                      Z_DEFAULT_COMPRESSION) == Z_OK)
            written += double(length);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    bench::witnessWork(state, written);
}

void BM_Unpack_Ours(benchmark::State& state) {
    const std::string packed =
        OFCompressableData::serializedDataFromData(saveGameBytes(size_t(state.range(0))));
    double written = 0;
    for (auto _ : state) {
        auto blob = OFCompressableData::uncompressedDataFromSerializedData(packed);
        benchmark::DoNotOptimize(blob->data());
        written += double(blob->size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    bench::witnessWork(state, written);
}

void BM_Unpack_Zlib(benchmark::State& state) {
    const std::string packed =
        OFCompressableData::serializedDataFromData(saveGameBytes(size_t(state.range(0))));
    const std::string stream = packed.substr(OFCompressableData::kHeaderSize);
    std::string out(size_t(state.range(0)), '\0');
    double written = 0;
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size())) == Z_OK)
            written += double(length);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    bench::witnessWork(state, written);
}

#define BLOB_SIZES Arg(1 << 10)->Arg(50 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Pack_Ours)->BLOB_SIZES;
BENCHMARK(BM_Pack_Zlib)->BLOB_SIZES;
BENCHMARK(BM_Unpack_Ours)->BLOB_SIZES;
BENCHMARK(BM_Unpack_Zlib)->BLOB_SIZES;

}  // namespace

int main(int argc, char** argv) {
    // zlib allocates about 256 KB per stream. The C library serves the first
    // such blocks by mapping pages and maps less once one was freed; one
    // round trip first puts both sides in that state, whichever runs first.
    const std::string warmUp = saveGameBytes(1 << 20);
    benchmark::DoNotOptimize(OFCompressableData::uncompressedDataFromSerializedData(
        OFCompressableData::serializedDataFromData(warmUp)));
    return bench::runWithRatios(argc, argv,
                                {{"pack 1 KB", "BM_Pack_Ours/1024", "BM_Pack_Zlib/1024"},
                                 {"pack 50 KB", "BM_Pack_Ours/51200", "BM_Pack_Zlib/51200"},
                                 {"pack 256 KB", "BM_Pack_Ours/262144", "BM_Pack_Zlib/262144"},
                                 {"pack 1 MB", "BM_Pack_Ours/1048576", "BM_Pack_Zlib/1048576"},
                                 {"unpack 1 KB", "BM_Unpack_Ours/1024", "BM_Unpack_Zlib/1024"},
                                 {"unpack 50 KB", "BM_Unpack_Ours/51200", "BM_Unpack_Zlib/51200"},
                                 {"unpack 256 KB", "BM_Unpack_Ours/262144", "BM_Unpack_Zlib/262144"},
                                 {"unpack 1 MB", "BM_Unpack_Ours/1048576", "BM_Unpack_Zlib/1048576"}},
                                "(real time per iteration; the baseline is zlib alone at the same level, "
                                "into buffers made once)");
}
