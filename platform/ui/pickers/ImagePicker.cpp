// Sections: pictures · the grid · the picker
#include "platform/ui/pickers/ImagePicker.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/UserFolders.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/SquarePicture.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TableViewController.h"

namespace ui {
namespace {

// --- pictures --------------------------------------------------------------

bool gCameraAnswerLogged = false;

void logNoCamera() {
    if (gCameraAnswerLogged) return;
    gCameraAnswerLogged = true;
    core::log("ImagePicker: there is no camera: not available");
}

// Pictures that did not decode, logged once each.
std::set<std::string>& undecodable() {
    static std::set<std::string> paths;
    return paths;
}

core::Ref<gfx::Image> decodePicture(const std::string& path, int minimumSide = 0) {
    core::Ref<gfx::Image> pixels = gfx::Image::imageWithContentsOfFile(path, minimumSide);
    if (!pixels && undecodable().insert(path).second)
        core::log("ImagePicker: %s cannot be shown (not a PNG or JPEG picture this game can read)",
                  path.c_str());
    return pixels;
}

core::Ref<gfx::Image> croppedPixels(const gfx::Image& source, const gfx::Rect& crop) {
    const int x = int(crop.minX()), y = int(crop.minY()), width = int(crop.width()),
              height = int(crop.height());
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int row = 0; row < height; ++row)
        std::memcpy(rgba.data() + size_t(row) * size_t(width) * 4, source.pixel(x, y + row),
                    size_t(width) * 4);
    return gfx::Image::imageWithRGBA(rgba.data(), width, height, source.colorSpace(), source.alphaInfo(),
                                     source.bitsPerComponent());
}

// A square thumbnail of the picture's centre, at `side` pixels.
core::Ref<Image> thumbnailOf(const gfx::Image& pixels, int side) {
    core::Ref<gfx::BitmapContext> c = gfx::BitmapContext::create(
        nullptr, side, side, 8, side * 4, gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
    if (!c) return nullptr;
    c->setInterpolationQuality(gfx::InterpolationQuality::Bilinear);
    const gfx::Rect square = ImagePicker::centreSquare(pixels.width(), pixels.height());
    const float scale = float(side) / square.width();
    c->drawImage(gfx::makeRect(-square.minX() * scale, -square.minY() * scale, float(pixels.width()) * scale,
                               float(pixels.height()) * scale),
                 &pixels);
    return Image::withImage(c->createImage().get());
}

// --- the grid --------------------------------------------------------------

// One row of thumbnails; each is a button tagged with its picture's index.
class ThumbnailRowCell : public TableViewCell {
public:
    static core::Ref<ThumbnailRowCell> make(core::Object* target, core::SenderSelector tapped, int columns) {
        core::Ref<ThumbnailRowCell> cell(new ThumbnailRowCell);
        cell->initWithStyle(TableViewCellStyle::Default, "thumbnails");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->separatorView()->setHidden(true);
        for (int i = 0; i < columns; ++i) {
            core::Ref<Button> button = Button::buttonWithType(ButtonType::Custom);
            button->setFrame(gfx::makeRect(
                ImagePicker::kThumbnailGap +
                    float(i) * (ImagePicker::kThumbnailSize + ImagePicker::kThumbnailGap),
                ImagePicker::kThumbnailGap / 2, ImagePicker::kThumbnailSize, ImagePicker::kThumbnailSize));
            button->addTarget(target, tapped, ControlEvent::TouchUpInside);
            cell->contentView()->addSubview(button.get());
            cell->buttons_.push_back(button);
        }
        return cell;
    }
    // Shows the pictures from `first` on; a null image is a grey square that
    // cannot be tapped; past `count` the places stay empty.
    template <class ThumbnailAt>
    void show(size_t first, size_t count, ThumbnailAt&& thumbnailAt) {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            Button* button = buttons_[i].get();
            const size_t index = first + i;
            button->setHidden(index >= count);
            if (index >= count) continue;
            button->setTag(int32_t(index));
            core::Ref<Image> image = thumbnailAt(index);
            button->setImage(image.get(), ControlStateBit::Normal);
            button->setBackgroundColor(image ? Color::clearColor() : Color::colorWithWhite(0.75f, 1));
            button->setEnabled(image != nullptr);
        }
    }

private:
    ThumbnailRowCell() = default;
    std::vector<core::Ref<Button>> buttons_;
};

class PictureGridPage : public TableViewController {
public:
    static core::Ref<PictureGridPage> make(ImagePicker* picker) {
        core::Ref<PictureGridPage> page(new PictureGridPage);
        page->picker_ = picker;
        page->thumbnails_.resize(picker->library().pictures().size());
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
        return int((count + size_t(columns()) - 1) / size_t(columns()));
    }
    std::optional<float> tableViewHeightForRowAtIndexPath(TableView*, const IndexPath&) override {
        return ImagePicker::kThumbnailSize + ImagePicker::kThumbnailGap;
    }
    core::Ref<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table,
                                                            const IndexPath& path) override {
        core::Ref<TableViewCell> reused = table->dequeueReusableCellWithIdentifier("thumbnails");
        core::Ref<ThumbnailRowCell> cell(dynamic_cast<ThumbnailRowCell*>(reused.get()));
        if (!cell)
            cell = ThumbnailRowCell::make(
                this, core::SenderSelector(&PictureGridPage::thumbnailTapped, "thumbnailTapped"), columns());
        cell->show(size_t(path.row) * size_t(columns()), pictureCount(),
                   [this](size_t index) { return thumbnailAt(index); });
        return core::Ref<TableViewCell>(cell.get());
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*, const IndexPath&) override {
        return std::nullopt;  // the thumbnails are the buttons
    }

    void thumbnailTapped(core::Object* sender) {
        auto* button = dynamic_cast<Button*>(sender);
        const core::Ref<ImagePicker> picker = core::keepAlive(picker_);
        if (button && picker) picker->pickPictureAtIndex(size_t(button->tag()));
    }

protected:
    void viewDidLoad() override {
        TableViewController::viewDidLoad();
        TableView* table = tableView();
        table->setSeparatorStyle(TableViewSeparatorStyle::None);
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
            label->setNumberOfLines(3);
            label->setAutoresizingMask(Autoresizing::FlexibleWidth);
            message->addSubview(label.get());
        }
        table->setTableHeaderView(message.get());
    }

private:
    size_t pictureCount() const { return picker_->library().pictures().size(); }
    int columns() {
        const float width = tableView() ? tableView()->bounds().width() : 320;
        return std::max(1, int((width - ImagePicker::kThumbnailGap) /
                               (ImagePicker::kThumbnailSize + ImagePicker::kThumbnailGap)));
    }
    core::Ref<Image> thumbnailAt(size_t index) {
        Thumbnail& slot = thumbnails_[index];
        if (!slot.tried) {
            slot.tried = true;
            if (core::Ref<gfx::Image> pixels = decodePicture(picker_->library().pictures()[index].path))
                slot.image = thumbnailOf(*pixels, int(ImagePicker::kThumbnailSize));
        }
        return slot.image;
    }

    struct Thumbnail {
        core::Ref<Image> image;
        bool tried = false;
    };
    ImagePicker* picker_ = nullptr;  // not owned: the picker owns its pages
    std::vector<Thumbnail> thumbnails_;
};

}  // namespace

// --- the picker ------------------------------------------------------------

bool ImagePicker::isSourceTypeAvailable(ImagePickerSourceType type) {
    if (type != ImagePickerSourceType::Camera) return true;
    logNoCamera();
    return false;
}

core::Ref<ImagePicker> ImagePicker::imagePicker() {
    return imagePickerWithFolder(core::picturesFolder());
}

core::Ref<ImagePicker> ImagePicker::imagePickerWithFolder(const std::string& folder) {
    core::Ref<ImagePicker> picker(new ImagePicker);
    picker->library_ = PictureLibrary::scan(folder);
    picker->initWithRootViewController(PictureGridPage::make(picker.get()).get());
    return picker;
}

void ImagePicker::setSourceType(ImagePickerSourceType type) {
    if (isSourceTypeAvailable(type)) sourceType_ = type;
}

gfx::Rect ImagePicker::centreSquare(int width, int height) {
    return gfx::centredSquare(width, height);
}

bool ImagePicker::pickPictureAtIndex(size_t index) {
    if (index >= library_.pictures().size()) return false;
    const LibraryPicture& picture = library_.pictures()[index];
    core::Ref<gfx::Image> pixels = decodePicture(picture.path, minimumPictureSide_);
    if (!pixels) return false;
    PickedMedia media;
    media.path = picture.path;
    media.originalImage = Image::withImage(pixels.get());
    if (allowsEditing_) {
        media.cropRect = centreSquare(pixels->width(), pixels->height());
        media.editedImage = Image::withImage(croppedPixels(*pixels, media.cropRect).get());
    }
    const auto self = core::keepAlive(this);
    pickerDelegate_.call(
        [&](ImagePickerDelegate& d) { d.imagePickerControllerDidFinishPickingMediaWithInfo(this, media); });
    return true;
}

void ImagePicker::cancel() {
    const auto self = core::keepAlive(this);
    pickerDelegate_.call([&](ImagePickerDelegate& d) { d.imagePickerControllerDidCancel(this); });
}

}  // namespace ui
