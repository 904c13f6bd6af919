#pragma once
// What a map shows a pin for: a coordinate, and the title and subtitle of
// its callout. A page derives its own annotations (its coordinate may
// change: the map reads it at every layout); PointAnnotation is the plain
// one with settable values.
//
// Ownership: the map view retains the annotations added to it, and an
// annotation view its annotation. Main thread only.
#include <string>

#include "platform/core/Location.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace ui {

class MapAnnotation : public core::Object {
public:
    virtual geo::Location coordinate() const = 0;
    // Empty: none. An annotation without a title shows no callout.
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }

protected:
    MapAnnotation() = default;
};

class PointAnnotation : public MapAnnotation {
public:
    static core::Ref<PointAnnotation> annotation(geo::Location coordinate, std::string title = {},
                                                 std::string subtitle = {});

    geo::Location coordinate() const override { return coordinate_; }
    void setCoordinate(geo::Location coordinate) { coordinate_ = coordinate; }
    std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

protected:
    PointAnnotation() = default;

private:
    geo::Location coordinate_;
    std::string title_;
    std::string subtitle_;
};

}  // namespace ui
