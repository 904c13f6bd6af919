#pragma once
// Choosing a picture: a navigation stack whose page "Photos" shows the
// picture library (PictureLibrary.h: the player's pictures folder, or one
// given) as a grid of square thumbnails, with a Cancel button on the right.
// There is no camera: asking whether one is available answers no, and
// asking a picker for it as the source keeps the library; each picker logs
// the first such request.
//
// A tapped thumbnail decodes the picture and hands the delegate the
// original and, when allowsEditing is on, the edited image: the largest
// centred square of the original at its full resolution (the crop is in
// PickedMedia). With a minimum picture side set, a large JPEG is decoded
// reduced as far as its shorter side stays at least that many pixels
// (Image.h), and the original, the square and its crop are of that smaller
// picture.
//
// Thumbnails are made off the main thread (ThumbnailLoader.h) as their rows
// first come on screen, and kept while the picker lives: until one arrives
// its place is a light square with a spinner, which cannot be tapped. A
// picture larger than the decoders take is passed over from its header,
// unread; it and a picture that cannot be decoded (not PNG or JPEG inside)
// show a grey square that cannot be picked (logged once per picture).
//
// The picker sends nothing anywhere and never writes: what was picked is
// the delegate's, which usually dismisses the picker then and on cancel.
//
// Ownership: the delegate is weak. The picker owns its page, which owns the
// thumbnail loader, and the queue its thumbnails are made on: a picker let
// go while thumbnails load drops them (the workers finish the decodes they
// started and free them; nothing calls back into the picker).
// Threads: main thread; only the decodes run on the queue's workers.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/core/OperationQueue.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/pickers/PictureLibrary.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class ImagePicker;

enum class ImagePickerSourceType : int { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

struct PickedMedia {
    core::Ref<Image> originalImage;
    // Null unless allowsEditing.
    core::Ref<Image> editedImage;
    // The edited image's part of the original, in pixels (rows top first).
    gfx::Rect cropRect;
    std::string path;
};

class ImagePickerDelegate {
public:
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker*, const PickedMedia&) {}
    virtual void imagePickerControllerDidCancel(ImagePicker*) {}

protected:
    ~ImagePickerDelegate() = default;
};

class ImagePicker : public NavigationController {
public:
    static constexpr const char* kTitle = "Photos";
    static constexpr float kThumbnailSize = 75;
    static constexpr float kThumbnailGap = 4;
    // The threads the thumbnails are decoded on.
    static constexpr uint32_t kThumbnailWorkers = 2;

    // The library and the saved-photos album are the pictures folder; the camera is never available.
    static bool isSourceTypeAvailable(ImagePickerSourceType type);

    // Over core::picturesFolder(), read now.
    static core::Ref<ImagePicker> imagePicker();
    static core::Ref<ImagePicker> imagePickerWithFolder(const std::string& folder);

    ImagePickerSourceType sourceType() const { return sourceType_; }
    // The camera is refused (the source stays; the picker's first refusal
    // is logged).
    void setSourceType(ImagePickerSourceType type);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    // 0 (the default): a picked picture comes whole.
    int minimumPictureSide() const { return minimumPictureSide_; }
    void setMinimumPictureSide(int side) { minimumPictureSide_ = side; }

    template <class T>
    void setImagePickerDelegate(T* delegate) {
        pickerDelegate_.set(delegate);
    }
    ImagePickerDelegate* imagePickerDelegate() const { return pickerDelegate_.get(); }

    const PictureLibrary& library() const { return library_; }
    // The thumbnails asked for (their rows came on screen) that have not
    // arrived yet.
    size_t thumbnailsLoading() const;
    // The queue the thumbnails are decoded on (a test or a scene may wait
    // on it; a result still comes through the main run loop after that).
    core::OperationQueue* thumbnailQueue() const { return thumbnailQueue_.get(); }

    // The steps the grid takes (also what a test or a script may drive):
    // false when the picture cannot be decoded (nothing is told then).
    bool pickPictureAtIndex(size_t index);
    void cancel();

    // The largest centred square of `pixels`, in pixels.
    static gfx::Rect centreSquare(int width, int height);

    // Logs that the picture at `path` cannot be shown, once a picture for
    // this picker (its grid and its picks both say so).
    void logUnshown(const std::string& path, const std::string& problem);

protected:
    ImagePicker() = default;

private:
    PictureLibrary library_;
    core::Ref<core::OperationQueue> thumbnailQueue_;
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    int minimumPictureSide_ = 0;
    WeakDelegate<ImagePickerDelegate> pickerDelegate_;
    bool cameraRefusalLogged_ = false;
    std::set<std::string> unshownLogged_;
};

}  // namespace ui
