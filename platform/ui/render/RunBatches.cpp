/*
 * Sorts a draw list's runs into batches in one pass, then lays them out. Each run gets its pixel
 * bounds, is dropped if it lands in none of the boxes, and otherwise joins an open batch or starts
 * a new one. A counting sort then writes the run indices batch by batch. The results are indices
 * into the list's runs, so they only make sense beside the list they were built from.
 */
#include "platform/ui/render/RunBatches.h"

#include <algorithm>

namespace ui {
namespace {

constexpr uint32_t kNone = ~0u;

}  // namespace

bool sameDrawState(const DrawRun& a, const DrawRun& b) {
    return a.kind == DrawRun::Kind::Triangles && b.kind == DrawRun::Kind::Triangles &&
           a.texture == b.texture && a.blend == b.blend && a.clip.stencil == b.clip.stencil;
}

void RunBatches::build(const DrawList& list, int width, int height, const std::vector<DrawClip>& boxes) {
    const std::vector<DrawRun>& runs = list.runs();
    const DrawVertex* vertices = list.vertices().data();
    bounds_.resize(runs.size());
    batchOf_.assign(runs.size(), kNone);
    open_.clear();
    for (uint32_t i = 0; i < runs.size(); ++i) {
        const DrawRun& run = runs[i];
        const PixelBounds b =
            run.count ? pixelBounds(vertices + run.first, run.count, run.clip, width, height) : PixelBounds{};
        bounds_[i] = b;
        const bool lands = std::any_of(boxes.begin(), boxes.end(), [&](const DrawClip& box) {
            return b.overlaps(PixelBounds{box.x, box.y, box.x + box.width, box.y + box.height});
        });
        if (!lands) continue;
        const bool fixed = run.kind != DrawRun::Kind::Triangles;
        uint32_t joined = kNone;
        if (!fixed) {
            // With 40 open batches stop is 8, so k goes from 39 down to 8.
            const size_t stop = open_.size() > kLookBack ? open_.size() - kLookBack : 0;
            for (size_t k = open_.size(); k-- > stop;) {
                const Open& batch = open_[k];
                if (batch.fixed) break;
                // Tested before the overlap, because a run that joins is drawn after the batch's
                // earlier runs and may cover them. Only the batches it passes must be clear of it.
                if (sameDrawState(runs[batch.run], run)) {
                    joined = uint32_t(k);
                    break;
                }
                if (batch.covered.overlaps(b)) break;
            }
        }
        if (joined == kNone) {
            joined = uint32_t(open_.size());
            open_.push_back(Open{i, b, fixed});
        } else {
            // The union can include pixels no run touches; that can only prevent a move, never
            // permit a wrong one.
            open_[joined].covered = open_[joined].covered.united(b);
        }
        batchOf_[i] = joined;
    }

    // The runs by batch, each batch's in list order (a counting sort).
    batches_.assign(open_.size(), Batch{});
    for (const uint32_t batch : batchOf_)
        if (batch != kNone) ++batches_[batch].count;
    uint32_t at = 0;
    // The counts return to zero to serve as write positions below: counts of 2 and 3 give firsts 0
    // and 2, and the fill restores them.
    for (Batch& batch : batches_) batch.first = at, at += batch.count, batch.count = 0;
    order_.resize(at);
    for (uint32_t i = 0; i < runs.size(); ++i) {
        if (batchOf_[i] == kNone) continue;
        Batch& batch = batches_[batchOf_[i]];
        order_[batch.first + batch.count++] = i;
    }
}

}  // namespace ui
