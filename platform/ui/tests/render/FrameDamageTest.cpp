// What changed between two frames' draw lists: the boxes the compositor
// redraws (each change caught, old and new places both, nothing else), how
// they are joined, and when the whole target is redrawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/render/FrameDamage.h"

namespace {

using gfx::makeRect;
using ui::DrawClip;
using ui::DrawList;
using ui::FrameDamage;

constexpr int kW = 320, kH = 480;

struct Quad {
    gfx::Rect rect;
    uint32_t texture = 0;
    uint8_t alpha = 255;
    DrawClip clip{};
    gfx::Rect uv = makeRect(0, 0, 1, 1);
};

// The list a frame of `quads` builds, in order.
DrawList listOf(const std::vector<Quad>& quads) {
    DrawList list;
    for (const Quad& q : quads) {
        list.setTexture(q.texture);
        list.setClip(q.clip);
        const uint8_t colour[4] = {q.alpha, q.alpha, q.alpha, q.alpha};
        list.addQuad(gfx::AffineTransform{}, q.rect, q.uv, colour);
    }
    return list;
}

DrawClip box(int x, int y, int w, int h) {
    DrawClip c;
    c.scissor = true;
    c.x = x, c.y = y, c.width = w, c.height = h;
    return c;
}

// The boxes top to bottom, then left to right (their order is the damage's own).
std::string describe(std::vector<DrawClip> boxes) {
    std::sort(boxes.begin(), boxes.end(),
              [](const DrawClip& a, const DrawClip& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    std::string s;
    for (const DrawClip& b : boxes)
        s += "[" + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
             std::to_string(b.height) + "] ";
    return s.empty() ? "none" : s;
}

// A page: a background over the whole target, a picture, a bar of one
// colour, a frame's edge (one texel row of its picture stretched down), a
// badge; each but the first two in a run of its own.
std::vector<Quad> page() {
    return {{makeRect(0, 0, kW, kH)},
            {makeRect(10, 10, 50, 50), 5},
            {makeRect(0, 100, kW, 40)},
            {makeRect(300, 150, 8, 100), 6, 255, {}, makeRect(0, 0.5f, 1, 0)},
            {makeRect(200, 300, 40, 40), 0, 128}};
}

TEST(FrameDamage, TheFirstFrameIsWholeAndAnUnchangedOneIsNothing) {
    FrameDamage damage;
    const DrawList first = listOf(page());
    EXPECT_EQ(describe(damage.update(first, {}, kW, kH)), describe({box(0, 0, kW, kH)}));
    EXPECT_EQ(describe(damage.update(first, {}, kW, kH)), "none");
    damage.invalidate();
    EXPECT_EQ(describe(damage.update(first, {}, kW, kH)), describe({box(0, 0, kW, kH)}));
}

TEST(FrameDamage, EachChangeDamagesItsOldAndNewPlaceOnly) {
    struct Case {
        const char* what;
        void (*change)(std::vector<Quad>&);
        std::vector<uint32_t> changedTextures;
        std::vector<DrawClip> want;
    };
    const Case cases[] = {
        {"picture moved right",
         [](std::vector<Quad>& q) { q[1].rect.origin.x += 20; },
         {},
         {box(10, 10, 70, 50)}},
        {"picture moved far: two places",
         [](std::vector<Quad>& q) { q[1].rect.origin.y += 200; },
         {},
         {box(10, 10, 50, 50), box(10, 210, 50, 50)}},
        {"badge fainter", [](std::vector<Quad>& q) { q[4].alpha = 64; }, {}, {box(200, 300, 40, 40)}},
        {"picture's texture repainted", [](std::vector<Quad>&) {}, {5}, {box(10, 10, 50, 50)}},
        {"a texture nobody draws repainted", [](std::vector<Quad>&) {}, {9}, {}},
        {"badge's texture swapped",
         [](std::vector<Quad>& q) { q[4].texture = 7; },
         {},
         {box(200, 300, 40, 40)}},
        {"badge clipped: what it drew before goes too",
         [](std::vector<Quad>& q) { q[4].clip = box(0, 0, 220, kH); },
         {},
         {box(200, 300, 40, 40)}},
        {"bar slid down: the rows it left and the rows it took",
         [](std::vector<Quad>& q) { q[2].rect.origin.y += 10; },
         {},
         {box(0, 100, kW, 10), box(0, 140, kW, 10)}},
        {"edge grew upward: its new rows only",
         [](std::vector<Quad>& q) { q[3].rect = makeRect(300, 140, 8, 110); },
         {},
         {box(300, 140, 8, 10)}},
        {"edge moved sideways: all of it",
         [](std::vector<Quad>& q) { q[3].rect.origin.x += 4; },
         {},
         {box(300, 150, 12, 100)}},
        {"fractional move: whole pixels outward",
         [](std::vector<Quad>& q) { q[4].rect = makeRect(200.5f, 300.25f, 40, 40); },
         {},
         {box(200, 300, 41, 41)}},
    };
    for (const Case& c : cases) {
        FrameDamage damage;
        damage.update(listOf(page()), {}, kW, kH);
        std::vector<Quad> next = page();
        c.change(next);
        EXPECT_EQ(describe(damage.update(listOf(next), c.changedTextures, kW, kH)), describe(c.want))
            << c.what;
    }
}

TEST(FrameDamage, AnotherShapeOrTargetSizeIsWhole) {
    FrameDamage damage;
    damage.update(listOf(page()), {}, kW, kH);
    std::vector<Quad> more = page();
    more.push_back({makeRect(0, 0, 5, 5)});
    EXPECT_EQ(describe(damage.update(listOf(more), {}, kW, kH)), describe({box(0, 0, kW, kH)}));
    // Same quads split into other runs (the picture's texture now the background's).
    std::vector<Quad> rerun = more;
    rerun[1].texture = 0;
    EXPECT_EQ(describe(damage.update(listOf(rerun), {}, kW, kH)), describe({box(0, 0, kW, kH)}));
    EXPECT_EQ(describe(damage.update(listOf(rerun), {}, 640, 960)), describe({box(0, 0, 640, 960)}));
}

TEST(FrameDamage, BoxesNeverOverlapAndManyChangesBecomeOnePass) {
    // A banner band over the top and a strip down the left side that
    // crosses it: both covered, no pixel in two boxes, the rest untouched.
    std::vector<Quad> before = {
        {makeRect(0, 0, kW, kH)}, {makeRect(0, 0, kW, 100), 3}, {makeRect(0, 50, 8, 400), 4}};
    FrameDamage damage;
    damage.update(listOf(before), {}, kW, kH);
    std::vector<Quad> after = before;
    after[1].rect.origin.y = 10;
    after[2].rect.origin.y = 60;
    const std::vector<DrawClip> boxes = damage.update(listOf(after), {}, kW, kH);
    long covered = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        covered += long(boxes[i].width) * boxes[i].height;
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const DrawClip& a = boxes[i];
            const DrawClip& b = boxes[j];
            EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                         b.y < a.y + a.height)
                << describe(boxes);
        }
    }
    EXPECT_EQ(covered, long(kW) * 110 + 8L * (460 - 110)) << describe(boxes);

    // Small changes everywhere: at most kMaxBoxes boxes.
    std::vector<Quad> dots = {{makeRect(0, 0, kW, kH)}};
    for (int i = 0; i < 12; ++i)
        dots.push_back({makeRect(float(i * 25), float(i * 38), 4, 4), uint32_t(10 + i)});
    damage.update(listOf(dots), {}, kW, kH);
    std::vector<uint32_t> all;
    for (int i = 0; i < 12; ++i) all.push_back(uint32_t(10 + i));
    const std::vector<DrawClip> few = damage.update(listOf(dots), all, kW, kH);
    EXPECT_LE(few.size(), FrameDamage::kMaxBoxes) << describe(few);
    EXPECT_FALSE(few.empty());

    EXPECT_EQ(describe(damage.update(listOf(dots), {all[0]}, kW, kH)), describe({box(0, 0, 4, 4)}));

    // Most of the target changed (two bands, 92 %): one box, the whole target.
    const std::vector<Quad> bands = {
        {makeRect(0, 0, kW, kH)}, {makeRect(0, 0, kW, 200), 3}, {makeRect(0, 240, kW, 240), 4}};
    damage.update(listOf(bands), {}, kW, kH);
    EXPECT_EQ(describe(damage.update(listOf(bands), {3, 4}, kW, kH)), describe({box(0, 0, kW, kH)}));
}

}  // namespace
