#pragma once
// The view a map shows for one annotation: an image (the bounds take its
// size), placed with its centre at the annotation's point plus
// `centerOffset`, and what its callout shows beside the annotation's title
// and subtitle: a left and a right accessory view. The map keeps views
// only for annotations on screen; one that leaves goes to the map's reuse
// queue under its reuse identifier (prepareForReuse is called), and the
// delegate takes it back with dequeueReusableAnnotationViewWithIdentifier.
//
// A view that is not enabled cannot be selected; one that cannot show a
// callout is selected without one. Subclasses add their own subviews
// (pictures, badges) above the image.
//
// Ownership: the view retains its annotation and its accessory views; the
// map it is on is a plain back link the map sets and clears. Main thread.
#include <string>

#include "platform/core/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/map/MapAnnotation.h"
#include "platform/ui/views/View.h"

namespace ui {

class MapView;

class AnnotationView : public View {
public:
    static core::Ref<AnnotationView> annotationViewWithAnnotation(MapAnnotation* annotation,
                                                                  const std::string& reuseIdentifier);
    virtual bool initWithAnnotation(MapAnnotation* annotation, const std::string& reuseIdentifier);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    MapAnnotation* annotation() const { return annotation_.get(); }
    void setAnnotation(MapAnnotation* annotation) { annotation_ = core::Ref<MapAnnotation>(annotation); }

    Image* image() const;
    // Shows `image` (null: none) and gives the bounds its size, the centre
    // kept.
    void setImage(Image* image);
    gfx::Point centerOffset() const { return centerOffset_; }
    void setCenterOffset(gfx::Point offset);
    // Where the callout's arrow points, from the top centre of the frame.
    gfx::Point calloutOffset() const { return calloutOffset_; }
    void setCalloutOffset(gfx::Point offset);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool can);
    View* leftCalloutAccessoryView() const { return leftAccessory_.get(); }
    void setLeftCalloutAccessoryView(View* view);
    View* rightCalloutAccessoryView() const { return rightAccessory_.get(); }
    void setRightCalloutAccessoryView(View* view);

    bool isSelected() const { return selected_; }
    // The map calls it when the annotation is selected or deselected; the
    // base keeps the flag.
    virtual void setSelected(bool selected, bool animated);
    // Called as the view goes into the reuse queue; the base does nothing.
    virtual void prepareForReuse() {}

    // A map pin in `colour`: a round head on a short needle, the needle's
    // tip at the bottom centre (kPinTipOffset is the centre offset that puts
    // the tip on the point). Made at the main screen's scale.
    static core::Ref<Image> pinImage(const gfx::Color& colour);
    static constexpr gfx::Size kPinSize{20, 34};
    static constexpr gfx::Point kPinTipOffset{0, -17};

    void describeForDump(DumpInfo& info) const override;

protected:
    AnnotationView() = default;

private:
    friend class MapView;
    // The map lays out again when what it places changed.
    void mapNeedsLayout() const;

    std::string reuseIdentifier_;
    core::Ref<MapAnnotation> annotation_;
    core::Ref<ImageView> imageView_;
    core::Ref<View> leftAccessory_;
    core::Ref<View> rightAccessory_;
    gfx::Point centerOffset_;
    gfx::Point calloutOffset_;
    MapView* map_ = nullptr;  // not owned: the map owns this view while it shows it
    bool enabled_ = true;
    bool canShowCallout_ = false;
    bool selected_ = false;
};

}  // namespace ui
