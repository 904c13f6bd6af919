/*
 * Builds the plain annotation in one call, with its coordinate and both texts set before the
 * caller gets it.
 */
#include "platform/ui/map/MapAnnotation.h"

namespace ui {

core::Ref<PointAnnotation> PointAnnotation::annotation(geo::Location coordinate, std::string title,
                                                       std::string subtitle) {
    core::Ref<PointAnnotation> a(new PointAnnotation);
    a->coordinate_ = coordinate;
    a->title_ = std::move(title);
    a->subtitle_ = std::move(subtitle);
    return a;
}

}  // namespace ui
