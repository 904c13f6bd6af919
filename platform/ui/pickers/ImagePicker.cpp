// Sections: pictures · the grid · the picker
#include "platform/ui/pickers/ImagePicker.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/UserFolders.h"
#include "platform/gfx/SquarePicture.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TableViewController.h"
#include "platform/ui/pickers/ThumbnailLoader.h"

namespace ui {
namespace {

// --- pictures --------------------------------------------------------------

core::Ref<gfx::Image> decodePicture(const std::string& path, int minimumSide) {
    return gfx::Image::imageWithContentsOfFile(path, minimumSide);
}

// Copies the crop into a tightly packed buffer of 4 bytes a pixel and makes a new image from it.
// The crop's edges are cut to whole pixels, and the crop must lie inside the source, since the
// rows are read without a bounds check here. Colour space, alpha and bit depth are handed on from
// the source, because the bytes are copied unconverted.
core::Ref<gfx::Image> croppedPixels(const gfx::Image& source, const gfx::Rect& crop) {
    const int x = int(crop.minX()), y = int(crop.minY()), width = int(crop.width()),
              height = int(crop.height());
    // The sizes are widened before multiplying, so the product is not worked out in int.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    // Row by row, because a crop narrower than its source is not contiguous there. For a crop 2
    // pixels wide, row 1 is written from byte 8 on.
    for (int row = 0; row < height; ++row)
        std::memcpy(rgba.data() + size_t(row) * size_t(width) * 4, source.pixel(x, y + row),
                    size_t(width) * 4);
    return gfx::Image::imageWithRGBA(rgba.data(), width, height, source.colorSpace(), source.alphaInfo(),
                                     source.bitsPerComponent());
}

// --- the grid --------------------------------------------------------------

// A picture's place in the grid.
struct Thumbnail {
    // NotAsked becomes Loading in thumbnailAt, then Shown or Unshown in thumbnailArrived. No step
    // leads back, so a page asks for a picture once, even when it failed.
    enum class State { NotAsked, Loading, Shown, Unshown };
    State state = State::NotAsked;
    core::Ref<Image> image;  // when Shown
};

// One row of thumbnails; each is a button tagged with its picture's index,
// with a spinner over it while its thumbnail loads.
class ThumbnailRowCell : public TableViewCell {
public:
    // Builds a row with a fixed number of places, empty of pictures until show fills them. The
    // target and selector are shared by the row's buttons; the tag tells the pictures apart. The
    // style identifier must match the one the grid dequeues with, or rows would not be reused.
    static core::Ref<ThumbnailRowCell> make(core::Object* target, core::SenderSelector tapped, int columns) {
        core::Ref<ThumbnailRowCell> cell(new ThumbnailRowCell);
        cell->initWithStyle(TableViewCellStyle::Default, "thumbnails");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->separatorView()->setHidden(true);
        for (int i = 0; i < columns; ++i) {
            // One gap comes before the first thumbnail and one between neighbours. Half a gap lies
            // above; the row height of size plus gap leaves the other half below, so thumbnails of
            // adjacent rows stand a full gap apart.
            const gfx::Rect frame = gfx::makeRect(
                ImagePicker::kThumbnailGap +
                    float(i) * (ImagePicker::kThumbnailSize + ImagePicker::kThumbnailGap),
                ImagePicker::kThumbnailGap / 2, ImagePicker::kThumbnailSize, ImagePicker::kThumbnailSize);
            core::Ref<Button> button = Button::buttonWithType(ButtonType::Custom);
            button->setFrame(frame);
            button->addTarget(target, tapped, ControlEvent::TouchUpInside);
            cell->contentView()->addSubview(button.get());
            core::Ref<ActivityIndicator> spinner =
                ActivityIndicator::indicatorWithStyle(ActivityIndicatorStyle::Gray);
            spinner->setCenter({frame.midX(), frame.midY()});
            // The spinner lies over the button, so it must not take the touches meant for it.
            spinner->setUserInteractionEnabled(false);
            cell->contentView()->addSubview(spinner.get());
            // Pushed in column order: show and update find a picture's place by its distance from
            // the row's first index.
            cell->places_.push_back({button, spinner});
        }
        return cell;
    }
    // Shows the pictures from `first` on (thumbnailAt(index) gives each
    // place): a light square with a spinner while loading, a grey one that
    // cannot be tapped for a picture that cannot be shown; past `count` the
    // places stay empty.
    template <class ThumbnailAt>
    void show(size_t first, size_t count, ThumbnailAt&& thumbnailAt) {
        // Kept for update, which gets a picture's index and must tell whether this row holds it
        // now.
        first_ = first;
        for (size_t i = 0; i < places_.size(); ++i) {
            const size_t index = first + i;
            // With 10 pictures and 4 columns, the row starting at 8 shows 8 and 9 and empties its
            // last two places.
            if (index < count) {
                showPlace(places_[i], index, thumbnailAt(index));
            } else {
                // The hidden button also marks the place as empty for update. The spinner is
                // stopped because a reused row may still have it turning.
                places_[i].button->setHidden(true);
                places_[i].spinner->stopAnimating();
            }
        }
    }
    // The place of picture `index` shown again, when the row shows it.
    void update(size_t index, const Thumbnail& thumbnail) {
        // The order of the tests matters: the indexes are unsigned, so the subtraction would wrap
        // for an index before first_. In a row of 4 starting at 8, picture 10 is place 2, while 12
        // gives 4 and is left to the next row.
        if (index >= first_ && index - first_ < places_.size() && !places_[index - first_].button->isHidden())
            showPlace(places_[index - first_], index, thumbnail);
    }

private:
    struct Place {
        core::Ref<Button> button;
        core::Ref<ActivityIndicator> spinner;
    };
    ThumbnailRowCell() = default;

    // Sets each property whichever the state, since the place may still carry the look of another
    // picture from before the row was reused. NotAsked would come out in the darker grey, but
    // thumbnailAt has moved the slot on to Loading before a row sees it.
    static void showPlace(const Place& place, size_t index, const Thumbnail& thumbnail) {
        Button* button = place.button.get();
        const bool shown = thumbnail.state == Thumbnail::State::Shown;
        const bool loading = thumbnail.state == Thumbnail::State::Loading;
        button->setHidden(false);
        // thumbnailTapped reads this back as the index of the picture to pick.
        button->setTag(int32_t(index));
        button->setImage(shown ? thumbnail.image.get() : nullptr, ControlStateBit::Normal);
        button->setBackgroundColor(shown     ? Color::clearColor()
                                   : loading ? Color::colorWithWhite(0.92f, 1)
                                             : Color::colorWithWhite(0.75f, 1));
        button->setEnabled(shown);
        if (loading)
            place.spinner->startAnimating();
        else
            place.spinner->stopAnimating();
    }

    std::vector<Place> places_;
    size_t first_ = 0;
};

// The table of thumbnails. Thumbnails are asked for lazily, when the table wants the row they are
// in; results are kept in thumbnails_, so a row scrolled away and back is filled from there
// without loading again.
class PictureGridPage : public TableViewController {
public:
    static core::Ref<PictureGridPage> make(ImagePicker* picker, core::Ref<core::OperationQueue> queue) {
        core::Ref<PictureGridPage> page(new PictureGridPage);
        page->picker_ = picker;
        // One slot per picture, under the library's own indexes. The library must have been
        // scanned by now; the vector is not resized later, so references to slots stay good.
        page->thumbnails_.resize(picker->library().pictures().size());
        // The loader's results arrive on the main loop while the page lives
        // (it owns the loader): `this` is never reached after it is gone.
        page->loader_ =
            std::make_unique<ThumbnailLoader>(std::move(queue), int(ImagePicker::kThumbnailSize),
                                              [page = page.get()](ThumbnailLoader::Result result) {
                                                  page->thumbnailArrived(std::move(result));
                                              });
        page->initWithStyle(TableViewStyle::Plain);
        page->setTitle(ImagePicker::kTitle);
        page->navigationItem()->setRightBarButtonItem(
            BarButtonItem::itemWithSystemItem(BarButtonSystemItem::Cancel, picker,
                                              core::CallSelector(&ImagePicker::cancel, "cancel"))
                .get());
        return page;
    }

    int tableViewNumberOfRowsInSection(TableView*, int) override {
        const size_t count = pictureCount();
        // Rounds up, so a part-filled last row counts: 10 pictures in 4 columns give 13 / 4 = 3
        // rows, and no pictures give 3 / 4 = 0.
        return int((count + size_t(columns()) - 1) / size_t(columns()));
    }
    std::optional<float> tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&) override {
        return ImagePicker::kThumbnailSize + ImagePicker::kThumbnailGap;
    }
    core::Ref<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table,
                                                            const IndexPath& path) override {
        core::Ref<TableViewCell> reused = table->dequeueReusableCellWithIdentifier("thumbnails");
        // Null when nothing was there to reuse or the cell is of another type; a new row is made
        // then.
        core::Ref<ThumbnailRowCell> cell(dynamic_cast<ThumbnailRowCell*>(reused.get()));
        if (!cell)
            cell = ThumbnailRowCell::make(
                this, core::SenderSelector(&PictureGridPage::thumbnailTapped, "thumbnailTapped"), columns());
        // Row 2 of 4 columns starts at picture 8. Filling the row is also what starts the loading
        // of its thumbnails, through thumbnailAt.
        cell->show(size_t(path.row) * size_t(columns()), pictureCount(),
                   [this](size_t index) -> const Thumbnail& { return thumbnailAt(index); });
        return core::Ref<TableViewCell>(cell.get());
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*, const IndexPath&) override {
        return std::nullopt;  // the thumbnails are the buttons
    }

    size_t thumbnailsLoading() const { return loader_->pending(); }

    void thumbnailTapped(core::Object* sender) {
        auto* button = dynamic_cast<Button*>(sender);
        // Holds the picker through the pick, as the delegate told of it may let go of the picker,
        // and this page with it.
        const core::Ref<ImagePicker> picker = core::keepAlive(picker_);
        if (button && picker) picker->pickPictureAtIndex(size_t(button->tag()));
    }

protected:
    void viewDidLoad() override {
        TableViewController::viewDidLoad();
        TableView* table = tableView();
        table->setSeparatorStyle(TableViewSeparatorStyle::None);
        // The rest builds the message shown in place of an empty grid.
        if (pictureCount() > 0) return;
        const float width = table->bounds().width();
        core::Ref<View> message = View::viewWithFrame(gfx::makeRect(0, 0, width, 160));
        message->setAutoresizingMask(Autoresizing::FlexibleWidth);
        const gfx::Color gray{0.45f, 0.45f, 0.45f, 1};
        const struct {
            gfx::Rect frame;
            std::string text;
            core::Ref<gfx::SystemFont> font;
        } lines[] = {
            {gfx::makeRect(10, 60, width - 20, 30), "No Photos", gfx::SystemFont::boldSystemFontOfSize(22)},
            {gfx::makeRect(20, 96, width - 40, 54), "Pictures are read from " + picker_->library().folder(),
             gfx::SystemFont::systemFontOfSize(13)},
        };
        for (const auto& line : lines) {
            core::Ref<Label> label = Label::labelWithFrame(line.frame);
            label->setText(line.text);
            label->setFont(line.font.get());
            label->setTextColor(gray);
            label->setTextAlignment(gfx::TextAlignment::Center);
            // Leaves room for a long folder path to wrap.
            label->setNumberOfLines(3);
            label->setAutoresizingMask(Autoresizing::FlexibleWidth);
            message->addSubview(label.get());
        }
        table->setTableHeaderView(message.get());
    }

private:
    size_t pictureCount() const { return picker_->library().pictures().size(); }
    // After the gap at the left edge, each column takes a thumbnail and the gap to its right: with
    // a size of 90 and a gap of 10, a width of 320 would give 310 / 100 = 3. The minimum of 1 also
    // keeps the row count from dividing by zero. Without a table, a width of 320 is assumed.
    int columns() {
        const float width = tableView() ? tableView()->bounds().width() : 320;
        return std::max(1, int((width - ImagePicker::kThumbnailGap) /
                               (ImagePicker::kThumbnailSize + ImagePicker::kThumbnailGap)));
    }
    // Picture `index`'s place; asks for its thumbnail the first time.
    const Thumbnail& thumbnailAt(size_t index) {
        Thumbnail& slot = thumbnails_[index];
        if (slot.state == Thumbnail::State::NotAsked) {
            // Set before the load, so that showing the row again while it runs does not ask twice,
            // and a result could not be overwritten by Loading.
            slot.state = Thumbnail::State::Loading;
            loader_->load(index, picker_->library().pictures()[index].path);
        }
        return slot;
    }

    // Stores the result under the index given to load, then refreshes the row on screen that holds
    // it. A null thumbnail means failure, with the reason in result.problem.
    void thumbnailArrived(ThumbnailLoader::Result result) {
        Thumbnail& slot = thumbnails_[result.index];
        if (result.thumbnail) {
            slot.state = Thumbnail::State::Shown;
            slot.image = Image::withImage(result.thumbnail.get());
        } else {
            slot.state = Thumbnail::State::Unshown;
            picker_->logUnshown(picker_->library().pictures()[result.index].path, result.problem);
        }
        // The slot is already up to date, so without a view nothing is lost: show reads it when
        // the row is next filled. The same goes for rows that are not visible.
        if (!isViewLoaded()) return;
        for (TableViewCell* cell : tableView()->visibleCells())
            if (auto* row = dynamic_cast<ThumbnailRowCell*>(cell)) row->update(result.index, slot);
    }

    ImagePicker* picker_ = nullptr;  // not owned: the picker owns its pages
    std::vector<Thumbnail> thumbnails_;
    std::unique_ptr<ThumbnailLoader> loader_;
};

}  // namespace

// --- the picker ------------------------------------------------------------

bool ImagePicker::isSourceTypeAvailable(ImagePickerSourceType type) {
    return type != ImagePickerSourceType::Camera;
}

core::Ref<ImagePicker> ImagePicker::imagePicker() {
    return imagePickerWithFolder(core::picturesFolder());
}

core::Ref<ImagePicker> ImagePicker::imagePickerWithFolder(const std::string& folder) {
    core::Ref<ImagePicker> picker(new ImagePicker);
    // The scan and the queue come before the page, whose make sizes its slots by the library and
    // hands the queue to its loader.
    picker->library_ = PictureLibrary::scan(folder);
    picker->thumbnailQueue_ = core::OperationQueue::queueWithWorkers(kThumbnailWorkers);
    picker->initWithRootViewController(PictureGridPage::make(picker.get(), picker->thumbnailQueue_).get());
    return picker;
}

size_t ImagePicker::thumbnailsLoading() const {
    // The grid is the root, so it is looked for at the front of the stack; without it nothing
    // counts as loading.
    const auto* grid = viewControllers().empty()
                           ? nullptr
                           : dynamic_cast<const PictureGridPage*>(viewControllers().front().get());
    return grid ? grid->thumbnailsLoading() : 0;
}

void ImagePicker::setSourceType(ImagePickerSourceType type) {
    // A refused type leaves sourceType_ as it was, and is logged once per picker.
    if (isSourceTypeAvailable(type)) {
        sourceType_ = type;
    } else if (!cameraRefusalLogged_) {
        cameraRefusalLogged_ = true;
        core::log("ImagePicker: there is no camera: not available");
    }
}

void ImagePicker::logUnshown(const std::string& path, const std::string& problem) {
    // insert reports true just for a path not seen before, so a picture that fails both as a
    // thumbnail and when picked is logged once. The text goes through "%s" because a path may
    // contain percent signs.
    if (unshownLogged_.insert(path).second) core::log("ImagePicker: %s", problem.c_str());
}

gfx::Rect ImagePicker::centreSquare(int width, int height) {
    return gfx::centredSquare(width, height);
}

// Decodes the picture anew from its file, not from the thumbnail, and hands it to the delegate.
// False means an index out of range or a picture that could not be decoded, and the delegate is
// not called then; true does not depend on what the delegate does.
bool ImagePicker::pickPictureAtIndex(size_t index) {
    if (index >= library_.pictures().size()) return false;
    const LibraryPicture& picture = library_.pictures()[index];
    core::Ref<gfx::Image> pixels = decodePicture(picture.path, minimumPictureSide_);
    if (!pixels) {
        logUnshown(picture.path,
                   picture.path + " cannot be shown (not a PNG or JPEG picture this game can read)");
        return false;
    }
    PickedMedia media;
    media.path = picture.path;
    media.originalImage = Image::withImage(pixels.get());
    if (allowsEditing_) {
        // Measured on the decoded pixels, the same ones croppedPixels copies from. Without
        // editing, cropRect and editedImage keep their defaults.
        media.cropRect = centreSquare(pixels->width(), pixels->height());
        media.editedImage = Image::withImage(croppedPixels(*pixels, media.cropRect).get());
    }
    // The delegate may drop the last other reference to the picker while it is being called.
    const auto self = core::keepAlive(this);
    pickerDelegate_.call(
        [&](ImagePickerDelegate& d) { d.imagePickerControllerDidFinishPickingMediaWithInfo(this, media); });
    return true;
}

// Just tells the delegate; closing the picker is left to it. The reference guards against the
// picker being released during the call, as in pickPictureAtIndex.
void ImagePicker::cancel() {
    const auto self = core::keepAlive(this);
    pickerDelegate_.call([&](ImagePickerDelegate& d) { d.imagePickerControllerDidCancel(this); });
}

}  // namespace ui
