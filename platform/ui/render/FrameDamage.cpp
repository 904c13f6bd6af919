/*
 * Finds the boxes of a target to redraw by comparing a new draw list with a remembered copy of the
 * last one. update() drives it: wholeTarget() or compare() fills boxes_, merge() joins those boxes
 * and cuts them apart, and only then does the new list replace the old copy. compare() reads both
 * lists at the same positions, so it runs only once sameShape() has agreed. The size is stored
 * before either path, since wholeTarget() and merge() read it from the members.
 */
#include "platform/ui/render/FrameDamage.h"

#include <algorithm>
#include <cmath>

namespace ui {

const std::vector<DrawClip>& FrameDamage::update(const DrawList& next,
                                                 const std::vector<uint32_t>& changedTextures, int width,
                                                 int height) {
    boxes_.clear();
    const bool whole = !valid_ || width != width_ || height != height_ || !sameShape(next);
    width_ = width, height_ = height;
    if (whole)
        wholeTarget();
    else
        compare(next, changedTextures, width, height);
    merge();
    // Must come after compare(), which still reads the old copies.
    lastVertices_.assign(next.vertices().begin(), next.vertices().end());
    lastRuns_.assign(next.runs().begin(), next.runs().end());
    valid_ = true;
    clips_.clear();
    for (const Box& b : boxes_) {
        DrawClip clip;
        clip.scissor = true;
        clip.x = b.x0, clip.y = b.y0, clip.width = b.x1 - b.x0, clip.height = b.y1 - b.y0;
        clips_.push_back(clip);
    }
    // The caller gets a reference to clips_, whose contents the next update() replaces.
    return clips_;
}

FrameDamage::Box FrameDamage::boxOf(const DrawVertex* first, uint32_t count, const DrawClip& clip, int width,
                                    int height) {
    return pixelBounds(first, count, clip, width, height);
}

FrameDamage::Box FrameDamage::unite(const Box& a, const Box& b) {
    return a.united(b);
}

bool FrameDamage::sameShape(const DrawList& next) const {
    const std::vector<DrawRun>& runs = next.runs();
    // Equal sizes here, with equal first and count below, are what let compare() use one index for
    // both frames. Texture, blend, clip and vertex values are left to compare(), as they damage
    // single quads, not the whole target.
    if (runs.size() != lastRuns_.size() || next.vertices().size() != lastVertices_.size()) return false;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].kind != lastRuns_[i].kind || runs[i].first != lastRuns_[i].first ||
            runs[i].count != lastRuns_[i].count)
            return false;
    return true;
}

void FrameDamage::compare(const DrawList& next, const std::vector<uint32_t>& changedTextures, int width,
                          int height) {
    const std::vector<DrawVertex>& vertices = next.vertices();
    const auto sameVertex = [](const DrawVertex& a, const DrawVertex& b) {
        return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.r == b.r && a.g == b.g &&
               a.b == b.b && a.a == b.a;
    };
    for (size_t i = 0; i < next.runs().size(); ++i) {
        const DrawRun& now = next.runs()[i];
        const DrawRun& was = lastRuns_[i];
        // A change of state damages every quad of the run, even where no vertex moved.
        const bool sameState = now.texture == was.texture && now.blend == was.blend && now.clip == was.clip;
        const bool repainted = now.texture && std::find(changedTextures.begin(), changedTextures.end(),
                                                        now.texture) != changedTextures.end();
        // A quad of a triangle run is its six vertices; any other run is one shape.
        const uint32_t step = now.kind == DrawRun::Kind::Triangles ? 6 : now.count;
        // A run without vertices that is not of triangles has a step of 0; the test on step keeps
        // it from looping forever.
        for (uint32_t at = now.first; at + step <= now.first + now.count && step > 0; at += step) {
            const DrawVertex* a = &vertices[at];
            const DrawVertex* b = &lastVertices_[at];
            const bool same = sameState && std::equal(a, a + step, b, sameVertex);
            if (same && !repainted) continue;
            const Box shown = boxOf(a, step, now.clip, width, height);
            // A repainted texture rules this shortcut out: the pixels both places cover may then
            // look different too.
            if (!same && !repainted && sameState && step == 6 && onlyEdgesChange(a, b, now.texture)) {
                // What both places cover, in whole pixels, looks the same in both.
                const Box both{int(std::ceil(std::max(std::min(a[0].x, a[1].x), std::min(b[0].x, b[1].x)))),
                               int(std::ceil(std::max(std::min(a[0].y, a[2].y), std::min(b[0].y, b[2].y)))),
                               int(std::floor(std::min(std::max(a[0].x, a[1].x), std::max(b[0].x, b[1].x)))),
                               int(std::floor(std::min(std::max(a[0].y, a[2].y), std::max(b[0].y, b[2].y))))};
                // A quad 200 tall that slides from x 10..110 to 14..114 has 14..110 in both
                // places, so only the strips 10..14 and 110..114 are damaged. Rounding the shared
                // box inwards leaves pixels covered only in part on the damaged side.
                edges_.clear();
                subtract(unite(shown, boxOf(b, step, was.clip, width, height)), both, edges_);
                for (const Box& edge : edges_) add(edge);
                continue;
            }
            // The new place needs painting; the old one needs it too if the quad differs, to bring
            // back what lay behind it. A quad that is the same but repainted has just one place.
            add(shown);
            if (!same) add(boxOf(b, step, was.clip, width, height));
        }
    }
}

bool FrameDamage::onlyEdgesChange(const DrawVertex* a, const DrawVertex* b, uint32_t texture) {
    // Corners: 0 top left, 1 top right, 2 bottom left, 4 bottom right.
    const auto aligned = [](const DrawVertex* q) {
        // Exact float comparison is meant: a quad even slightly turned takes the full path, which
        // damages more but needs no such assumption.
        return q[0].y == q[1].y && q[2].y == q[4].y && q[0].x == q[2].x && q[1].x == q[4].x;
    };
    if (!aligned(a) || !aligned(b)) return false;
    // Everything is measured against a[0], so this asks for one colour within each quad and for
    // the same colour in both frames.
    for (int i = 0; i < 6; ++i)
        if (a[i].r != a[0].r || a[i].g != a[0].g || a[i].b != a[0].b || a[i].a != a[0].a ||
            b[i].r != a[0].r || b[i].g != a[0].g || b[i].b != a[0].b || b[i].a != a[0].a)
            return false;
    if (texture == 0) return true;   // one colour all over
    const auto columnsAlike = [&] {  // each column one texel row: v never changes
        for (int i = 0; i < 6; ++i)
            if (a[i].v != a[0].v || b[i].v != a[0].v) return false;
        // With x and u fixed at both sides, a pixel column samples the same texel column before
        // and after, whatever happened to y.
        return a[0].x == b[0].x && a[1].x == b[1].x && a[0].u == b[0].u && a[1].u == b[1].u &&
               a[2].u == a[0].u && a[4].u == a[1].u && b[2].u == b[0].u && b[4].u == b[1].u;
    };
    const auto rowsAlike = [&] {  // each row one texel column: u never changes
        for (int i = 0; i < 6; ++i)
            if (a[i].u != a[0].u || b[i].u != a[0].u) return false;
        // The same with the axes swapped: y and v are fixed, so only x may have changed.
        return a[0].y == b[0].y && a[2].y == b[2].y && a[0].v == b[0].v && a[2].v == b[2].v &&
               a[1].v == a[0].v && a[4].v == a[2].v && b[1].v == b[0].v && b[4].v == b[2].v;
    };
    return columnsAlike() || rowsAlike();
}

int64_t FrameDamage::waste(const Box& a, const Box& b) {
    const Box both{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // The shared part is taken away twice with the two areas, so it is added back once. For 0..10
    // and 5..15, both 10 tall: 150 - 100 - 100 + 50 = 0. For boxes that lie apart this counts on
    // area() being 0 for the inverted `both`.
    return unite(a, b).area() - a.area() - b.area() + both.area();
}

void FrameDamage::add(const Box& box) {
    if (box.empty()) return;
    // Most boxes join one already there (a quad's old and new places, a run of neighbours).
    for (Box& b : boxes_)
        if (waste(b, box) <= kWasteWorthAPass) {
            // The first box that fits is taken, not the best, and the grown box is not checked
            // against the others. boxes_ may therefore hold overlaps until merge() removes them.
            b = unite(b, box);
            return;
        }
    boxes_.push_back(box);
}

void FrameDamage::merge() {
    const int64_t target = int64_t(width_) * height_;
    const auto mostOfTheTarget = [&] {
        int64_t covered = 0;
        for (const Box& b : boxes_) covered += b.area();
        // Three quarters without a division: on 1000 × 800 the limit is 600000 pixels. The areas
        // are simply added, so before the boxes are made disjoint an overlap counts twice.
        return covered * 4 >= target * 3;
    };
    // A lone box is one pass already and overlaps nothing, so it stays as it is, however large.
    if (boxes_.size() <= 1) return;
    // Much moved: one pass over the whole target costs less than many.
    if (mostOfTheTarget()) return wholeTarget();
    // Each join below scans every pair again, which grows with the cube of the number of boxes;
    // this bounds that work.
    if (boxes_.size() > kManyBoxes) {
        Box all = boxes_.front();
        for (const Box& b : boxes_) all = unite(all, b);
        boxes_.assign(1, all);
        if (mostOfTheTarget()) wholeTarget();
        return;
    }
    // Join the pair that wastes least (pixels of their union in neither), as
    // long as that is about a tile or fewer than kMaxBoxes remain.
    while (boxes_.size() > 1) {
        size_t bestI = 0, bestJ = 1;
        int64_t least = INT64_MAX;
        for (size_t i = 0; i < boxes_.size(); ++i)
            for (size_t j = i + 1; j < boxes_.size(); ++j)
                if (const int64_t w = waste(boxes_[i], boxes_[j]); w < least) least = w, bestI = i, bestJ = j;
        // Both conditions are needed to stop: with seven boxes or more the cheapest pair is joined
        // whatever it wastes.
        if (boxes_.size() <= kMaxBoxes && least > kWasteWorthAPass) break;
        boxes_[bestI] = unite(boxes_[bestI], boxes_[bestJ]);
        // bestJ is greater than bestI, so erasing it does not shift the box just grown.
        boxes_.erase(boxes_.begin() + std::ptrdiff_t(bestJ));
    }
    // No pixel in two boxes (the renderer draws a run once in each box it
    // reaches): each box keeps only what the boxes before it leave.
    std::vector<Box> disjoint, pieces, cut;
    for (const Box& box : boxes_) {
        // An earlier box can split this one into up to four pieces, or leave none, so the final
        // count may exceed kMaxBoxes.
        pieces.assign(1, box);
        for (const Box& earlier : disjoint) {
            cut.clear();
            for (const Box& piece : pieces) subtract(piece, earlier, cut);
            pieces.swap(cut);
        }
        disjoint.insert(disjoint.end(), pieces.begin(), pieces.end());
    }
    boxes_.swap(disjoint);
    if (mostOfTheTarget()) wholeTarget();
}

void FrameDamage::subtract(const Box& b, const Box& cut, std::vector<Box>& out) {
    if (!overlap(b, cut)) {
        out.push_back(b);
        return;
    }
    const int y0 = std::max(b.y0, cut.y0), y1 = std::min(b.y1, cut.y1);
    // The strips above and below take the full width, the sides only the rows between, so no two
    // parts overlap. Cutting 20..60 × 30..50 out of 100 × 100 gives 3000 + 5000 + 400 + 800 = 9200
    // pixels. Without the overlap test above, y0 could lie below y1 and the strips would reach
    // outside `b`.
    const Box parts[] = {
        {b.x0, b.y0, b.x1, y0}, {b.x0, y1, b.x1, b.y1}, {b.x0, y0, cut.x0, y1}, {cut.x1, y0, b.x1, y1}};
    for (const Box& part : parts)
        if (!part.empty()) out.push_back(part);
}

bool FrameDamage::overlap(const Box& a, const Box& b) {
    return a.overlaps(b);
}

void FrameDamage::wholeTarget() {
    boxes_.assign(1, Box{0, 0, width_, height_});
}

}  // namespace ui
