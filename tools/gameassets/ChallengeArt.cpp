// The challenge and posting pages' pictures: a challenge's status badges
// (new, won, lost, tied), the icon of a challenge sent to several players,
// and the social networks' connect and connected marks.
#include <cmath>
#include <string>
#include <tuple>

#include "tools/gameassets/Families.h"
#include "tools/gameassets/Palette.h"

namespace gameassets {
namespace {

// A round status badge with a white mark drawn by `mark`.
template <class Mark>
Canvas statusBadge(gfx::Color face, Mark mark) {
    Canvas c(26, 26);
    c.fillOutlined(circle(13, 13, 12), face, pal::white, 1.5f);
    mark(c);
    return c;
}

Canvas newBadge() {
    Canvas c(26, 26);
    c.fill(star(13, 13, 10, 9, 12.5f), pal::hudYellow);
    c.text("OFChallengeIconNew.png", "NEW", TextStyle{Face::Bold, 8, pal::navy}, 13, 13, 22);
    return c;
}

// Two players side by side, the one behind a little higher.
Canvas multiPeopleIcon() {
    Canvas c(32, 32);
    c.fill(roundedRect(16, 16, 30, 30, 5), pal::navyLight);
    for (const auto& [x, y, tone] :
         {std::tuple{20.f, 12.f, pal::teal}, std::tuple{12.f, 10.f, pal::heroOrange}}) {
        c.fill(circle(x, y + 11, 4.5f), tone);
        c.fill(ellipse(x, y, 7, 5.5f), tone);
    }
    return c;
}

// A network's mark: its letter on its colour; faded while not connected.
Canvas networkMark(const char* picture, const char* letter, gfx::Color face, bool connected) {
    Canvas c(24, 24);
    c.fill(roundedRect(12, 12, 22, 22, 5), connected ? face : pal::concrete);
    c.text(picture, letter, TextStyle{Face::Bold, 15, pal::white}, 12, 12, 20);
    if (!connected) c.multiplyAlpha([](int, int) { return 0.8f; });
    return c;
}

}  // namespace

void makeChallengeArt(Output& out) {
    out.png("OFChallengeIconNew.png", newBadge(), PngKind::RGBA);
    out.png("OFChallengeIconWon.png",
            statusBadge(pal::grass, [](Canvas& c) { c.stroke(tick(13, 13, 14), pal::white, 3); }),
            PngKind::RGBA);
    out.png("OFChallengeIconLost.png",
            statusBadge(pal::kerbRed, [](Canvas& c) { c.stroke(cross(13, 13, 10), pal::white, 3); }),
            PngKind::RGBA);
    out.png("OFChallengeIconTied.png",
            statusBadge(pal::navySelected,
                        [](Canvas& c) {
                            c.fillRect(Rect{{7, 9}, {12, 3}}, pal::white);
                            c.fillRect(Rect{{7, 14}, {12, 3}}, pal::white);
                        }),
            PngKind::RGBA);
    out.png("OFMultiPeopleChallengeIcon.png", multiPeopleIcon(), PngKind::RGBA);
    const struct {
        const char* network;
        const char* letter;
        gfx::Color face;
    } networks[] = {{"Twitter", "t", pal::teal}, {"Fanbase", "f", pal::navySelected}};
    for (const auto& n : networks) {
        const std::string connect = std::string("OFConnectTo") + n.network + ".png";
        const std::string connected = std::string("OFConnectedTo") + n.network + ".png";
        out.png(connect, networkMark(connect.c_str(), n.letter, n.face, false), PngKind::RGBA);
        out.png(connected, networkMark(connected.c_str(), n.letter, n.face, true), PngKind::RGBA);
    }
}

}  // namespace gameassets
