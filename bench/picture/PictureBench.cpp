// The profile picture's upload path beside a baseline doing the fixed work
// alone:
//   Square     the profile picture page's path: a 3000 × 2000 JPEG decoded
//              reduced as far as its shorter side stays at least 100 px
//              (375 × 250), its centred square averaged down to 50 × 50 and
//              encoded as JPEG
//   baseline   the same JPEG decoded whole, and the JPEG writer on a 50 × 50
//              buffer made beforehand
// The ratio is what cropping and scaling add (goal: at most 1.2). After the
// usual Google Benchmark table the pair prints ours, the baseline and their
// ratio (ours / baseline; below 1 is faster). Each side witnesses its work
// (bench::witnessWork): the pixels of the 50 × 50 squares it encoded after a
// picture was decoded.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/BenchSupport.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/JpegWriter.h"
#include "platform/gfx/SquarePicture.h"
#include "platform/gfx/testing/AssetMaker.h"

namespace {

constexpr int kWidth = 3000, kHeight = 2000, kSide = 50;
constexpr float kQuality = 0.8f;

struct Fixture {
    Fixture() {
        const assets::Bytes pixels = assets::pattern(kWidth, kHeight, [](int x, int y) {
            return assets::Rgba{uint8_t(x / 12), uint8_t(y / 8), uint8_t((x ^ y) & 0xff), 255};
        });
        jpeg = assets::encodeJpeg(pixels, kWidth, kHeight);
        prescaled.assign(size_t(kSide) * kSide * 4, 128);
    }
    assets::Bytes jpeg;
    std::vector<uint8_t> prescaled;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void Square_Ours(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<uint8_t> out;
    double written = 0;
    for (auto _ : state) {
        core::Ref<gfx::Image> picture =
            gfx::Image::imageWithData(f.jpeg.data(), f.jpeg.size(), gfx::squareSourceSide(kSide));
        out.clear();
        if (!picture || !gfx::encodeCentredSquareJpeg(*picture, kSide, kQuality, &out))
            state.SkipWithError("the picture path failed");
        else if (!out.empty())
            written += double(kSide) * kSide;
        benchmark::DoNotOptimize(out.data());
    }
    bench::witnessWork(state, written);
}

void Square_Baseline(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<uint8_t> out;
    double written = 0;
    for (auto _ : state) {
        core::Ref<gfx::Image> picture = gfx::Image::imageWithData(f.jpeg.data(), f.jpeg.size());
        benchmark::DoNotOptimize(picture.get());
        out.clear();
        if (!gfx::encodeJpeg(f.prescaled.data(), kSide, kSide, 4, size_t(kSide) * 4, kQuality, &out))
            state.SkipWithError("the JPEG writer failed");
        else if (picture && !out.empty())
            written += double(kSide) * kSide;
        benchmark::DoNotOptimize(out.data());
    }
    bench::witnessWork(state, written);
}

BENCHMARK(Square_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Square_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {{"3000 x 2000 JPEG to a 50 x 50 JPEG", "Square_Ours", "Square_Baseline"}},
                                "(per picture)");
}
