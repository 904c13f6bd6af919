/*
 * Turns a view tree into text, walking it depth-first. Each step takes its geometry from the model
 * or the presentation, may drop the whole subtree, appends its line to one shared string and
 * passes the children a clip rectangle in window coordinates, narrowed where the view clips. A
 * null clip means nothing clips yet, which is how the walk starts.
 */
#include "platform/ui/testing/Dump.h"

#include <cmath>

#include "platform/core/Format.h"
#include "platform/ui/views/Window.h"

namespace ui::testing {
namespace {

std::string rectText(const gfx::Rect& r) {
    return "(" + dumpNumber(r.origin.x) + "," + dumpNumber(r.origin.y) + "," + dumpNumber(r.size.width) +
           "," + dumpNumber(r.size.height) + ")";
}

// The frame of a view whose geometry is `p`.
gfx::Rect frameOf(const Presentation& p) {
    // Centred on the origin, so the transform acts about the view's centre: 20 × 20 bounds at
    // centre (10,10) become (-10,-10,20,20), then (0,0,20,20). The origin of the bounds plays no
    // part.
    gfx::Rect local{{-p.bounds.size.width / 2, -p.bounds.size.height / 2}, p.bounds.size};
    gfx::Rect box = p.transform.isIdentity() ? local : p.transform.apply(local);
    return box.offsetBy(p.center.x, p.center.y);
}

Presentation modelOf(const View& v) {
    return {v.center(), v.bounds(), v.transform(), v.alpha(), v.backgroundColor()};
}

class Dumper {
public:
    explicit Dumper(const DumpOptions& options) : options_(options) {}

    void view(const View& v, int depth, const gfx::Rect& clip) {
        const Presentation p = options_.presentation ? v.presentation() : modelOf(v);
        const gfx::Rect inWindow = v.convertRectToView(v.bounds(), nullptr);
        if (options_.visibleOnly) {
            if (v.isHidden() || p.alpha <= 0.01f) return;
            // An empty view stays in, since its subviews may still reach outside it.
            if (!clip.isNull() && !inWindow.intersects(clip) && !inWindow.isEmpty()) return;
        }
        // The root has no superview, so it shows its own frame even when window coordinates are
        // asked for.
        line(v, p, depth, options_.windowCoordinates && v.superview() ? inWindow : frameOf(p));
        gfx::Rect inner = clip;
        if (v.clipsToBounds()) inner = clip.isNull() ? inWindow : clip.intersection(inWindow);
        for (const auto& child : v.subviews()) view(*child, depth + 1, inner);
    }

    std::string text() const { return out_; }

private:
    void line(const View& v, const Presentation& p, int depth, const gfx::Rect& frame) {
        DumpInfo info;
        v.describeForDump(info);
        std::string l(static_cast<size_t>(depth) * 2, ' ');
        l += v.className();
        if (!v.debugName().empty()) l += " " + v.debugName();
        if (v.tag() != 0) l += core::format(" #%d", v.tag());
        l += " " + rectText(frame);
        if (v.isHidden()) l += " hidden";
        if (!v.isUserInteractionEnabled()) l += " noinput";
        if (v.clipsToBounds()) l += " clip";
        if (v.isFirstResponder()) l += " first";
        if (auto* window = dynamic_cast<const Window*>(&v); window && window->isKeyWindow()) l += " key";
        for (const std::string& flag : info.flags) l += " " + flag;
        if (v.isMultipleTouchEnabled()) l += " multi";
        if (p.alpha != 1) l += " alpha=" + dumpNumber(p.alpha);
        // A 20 × 20 view scaled by 2 has a 40 × 40 frame, so its bounds are written too.
        const bool plainBounds = p.bounds.origin == gfx::kPointZero && p.bounds.size == frame.size;
        if (!plainBounds) l += " bounds=" + rectText(p.bounds);
        if (!p.transform.isIdentity()) {
            const gfx::AffineTransform& t = p.transform;
            l += " transform=[" + dumpNumber(t.a) + " " + dumpNumber(t.b) + " " + dumpNumber(t.c) + " " +
                 dumpNumber(t.d) + " " + dumpNumber(t.tx) + " " + dumpNumber(t.ty) + "]";
        }
        if (p.backgroundColor) l += " bg=" + p.backgroundColor->hexString();
        for (const std::string& prop : info.props) l += " " + prop;
        if (info.text) l += " " + quotedForDump(*info.text);
        out_ += l + "\n";
    }

    // Held by reference, so the options must outlive the dumper.
    const DumpOptions& options_;
    std::string out_;
};

}  // namespace

std::string dumpNumber(float value) {
    // A finite value gets two decimals, so stripping zeros stops at the point at the latest: 100
    // goes from "100.00" to "100." to "100". -0.001 ends up as "-0", hence the last check.
    std::string s = core::format("%.2f", static_cast<double>(value));
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string dump(const View* root, const DumpOptions& options) {
    if (!root) return "";
    Dumper dumper(options);
    dumper.view(*root, 0, gfx::Rect::null());
    return dumper.text();
}

}  // namespace ui::testing
