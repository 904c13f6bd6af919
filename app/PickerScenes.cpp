// Sections: contacts · pictures · scenes
#include "app/PickerScenes.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/UiHost.h"
#include "online/kernel/crypto/Base64.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/PngWriter.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/people/PeoplePicker.h"
#include "platform/ui/pickers/ImagePicker.h"
#include "platform/ui/popover/Popover.h"

namespace app {
namespace {

// --- contacts --------------------------------------------------------------

// An RGBA bitmap drawn y down from the top left, as the pictures are stored.
core::Ref<gfx::BitmapContext> topDownBitmap(int width, int height) {
    // The stride is width * 4 bytes, one byte for each of R, G, B and A with no padding: a 96
    // pixel wide bitmap has rows of 384 bytes. The PNG calls below pass the same stride, so the
    // two must change together.
    core::Ref<gfx::BitmapContext> c = gfx::BitmapContext::create(
        nullptr, width, height, 8, width * 4, gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);
    // The move has to come before the flip. Together they send y to height - y, so y = 0 lands on
    // the top row; flipped first, the same move would push the drawing outside the bitmap.
    c->translateCTM(0, float(height));
    c->scaleCTM(1, -1);
    return c;
}

// A round portrait of one colour with a lighter head and shoulders, as PNG.
std::vector<uint8_t> portraitPng(gfx::Color background) {
    constexpr int kSide = 96;
    core::Ref<gfx::BitmapContext> c = topDownBitmap(kSide, kSide);
    c->setFillColor(background);
    c->fillRect(gfx::makeRect(0, 0, kSide, kSide));
    c->setFillColor(gfx::Color{1, 1, 1, 0.85f});
    // The head spans x 30 to 66 and so is centred on the 96 pixel side. The shoulders' ellipse
    // below runs from y 58 to 128, past the bottom edge, so only its upper part shows.
    c->addEllipseInRect(gfx::makeRect(30, 14, 36, 40));
    c->fillPath();
    c->addEllipseInRect(gfx::makeRect(12, 58, 72, 70));
    c->fillPath();
    core::Ref<gfx::Image> image = c->createImage();
    std::vector<uint8_t> png;
    gfx::encodePng(image->rgba(), kSide, kSide, 4, size_t(kSide) * 4, &png);
    return png;
}

// A PHOTO property as address books write it: base64, folded.
std::string photoProperty(gfx::Color background) {
    const std::vector<uint8_t> png = portraitPng(background);
    // `size` goes in as the room available and comes back as the length written, which is why the
    // text is cut to it afterwards. If encoding fails the property is an empty string, and the
    // card is simply written without a photo.
    size_t size = EstimateBas64EncodedDataSize(png.size());
    std::string text(size, '\0');
    if (!Base64EncodeData(png.data(), png.size(), text.data(), &size)) return {};
    text.resize(size);
    std::string folded = "PHOTO;ENCODING=b;TYPE=PNG:";
    // Each line break in the encoded text becomes a line feed and a space, which marks a
    // continuation line in a vCard; without the space a reader would take the rest of the data for
    // a new property. Carriage returns are dropped, so "AB\r\nCD" becomes "AB\n CD".
    for (char ch : text) {
        if (ch == '\n')
            folded += "\n ";
        else if (ch != '\r')
            folded += ch;
    }
    return folded + "\n";
}

// An address book of the kinds of cards players' exports hold: 2.1 with
// quoted-printable names, 3.0 with types and a folded photo, 4.0 with links.
std::string sampleContacts() {
    // Ann Lee's card is built apart from the others because the photo is made at run time. It
    // holds two e-mail addresses and two phone numbers, and showPopover opens record 1 expecting
    // to find her.
    std::string text =
        "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\nFN:Ann Lee\nORG:Harbour Design\n"
        "EMAIL;TYPE=home:ann.lee@example.org\nEMAIL;TYPE=work:ann@harbour.example.com\n"
        "TEL;TYPE=cell:+44 20 7946 0958\nTEL;TYPE=home:+44 20 7946 0123\n" +
        photoProperty({0.35f, 0.55f, 0.80f, 1}) + "END:VCARD\n";
    // Bodies only; the loop below adds the BEGIN and END lines. The two quoted-printable names use
    // different charsets on purpose: =C9 is É in ISO-8859-1, while ü takes the two bytes =C3=BC in
    // UTF-8. The last card has an organisation and no person's name, and it starts with a digit,
    // so it has no letter of its own in an A-Z list.
    const char* const cards[] = {
        "VERSION:2.1\nN:Adams;Bob\nTEL;HOME;VOICE:555-0100\nEMAIL;INTERNET:bob.adams@example.net\n",
        "VERSION:3.0\nN:Bauer;Ingrid\nEMAIL;TYPE=work:i.bauer@example.de\n",
        "VERSION:3.0\nN:Delgado;Rosa\nTEL;TYPE=cell:+34 600 555 012\n",
        "VERSION:4.0\nFN:Nora Fitzgerald\nN:Fitzgerald;Nora;;;\nEMAIL:nora@example.ie\n",
        "VERSION:3.0\nN:Goldberg;Maya\nEMAIL;TYPE=home:maya.g@example.com\nTEL;TYPE=work:+1 212 555 0147\n",
        "VERSION:3.0\nN:Haddad;Farah\nTEL;TYPE=cell:+961 3 555 019\n",
        "VERSION:4.0\nN:Iyer;Kavya;;;\nEMAIL;TYPE=work:kavya.iyer@example.in\n"
        "TEL;VALUE=uri;TYPE=cell:tel:+91-98450-55501\n",
        "VERSION:3.0\nN:Laurent;Quentin\nEMAIL:q.laurent@example.fr\n",
        "VERSION:3.0\nN:Lindqvist;Gustav\nTEL;TYPE=cell:+46 70 555 01 23\n",
        "VERSION:2.1\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Marchand;=C9lodie\n"
        "EMAIL;INTERNET:elodie.marchand@example.fr\n",
        "VERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Jonas\nTEL;CELL:+49 151 5550 "
        "1234\n",
        "VERSION:3.0\nN:O'Connor;Liam\nEMAIL:liam.oconnor@example.ie\n",
        "VERSION:4.0\nN:Okonkwo;Chidi;;;\nEMAIL:chidi@example.ng\nTEL;TYPE=cell:+234 803 555 0199\n",
        "VERSION:3.0\nN:Ortiz;Carmen\nEMAIL;TYPE=home:carmen.ortiz@example.mx\n",
        "VERSION:3.0\nN:Price;Owen\nTEL;TYPE=home:+44 29 2018 0555\n",
        "VERSION:3.0\nN:Raman;Priya\nEMAIL;TYPE=work:priya.raman@example.com\n",
        "VERSION:3.0\nN:Tanaka;Hiroshi\nTEL;TYPE=cell:+81 90 5550 1234\n",
        "VERSION:3.0\nN:Whitfield;Dana\nEMAIL:dana.whitfield@example.com\n",
        "VERSION:3.0\nN:Wu;Sam\nTEL;TYPE=cell:+852 5550 1234\n",
        "VERSION:3.0\nORG:4 Wheels Garage\nTEL;TYPE=work:555-0199\n",
    };
    // The first literal is made a std::string because two plain character pointers cannot be
    // joined with +.
    for (const char* card : cards) text += std::string("BEGIN:VCARD\n") + card + "END:VCARD\n";
    return text;
}

// --- pictures --------------------------------------------------------------

struct PhotoLook {
    // The sky blends from skyTop down to skyBottom; ground fills the hills.
    gfx::Color skyTop, skyBottom, ground;
    // True draws a warm yellow disc, false a pale one for a moon.
    bool sun;
    // The bitmap's size in pixels. photo() places everything as a fraction of it, so one drawing
    // serves landscape, portrait and square.
    int width, height;
};

// A made-up photograph: a sky, a sun or moon, hills and a road.
core::Ref<gfx::Image> photo(const PhotoLook& look) {
    const int w = look.width, h = look.height;
    core::Ref<gfx::BitmapContext> c = topDownBitmap(w, h);
    // The gradient ends at 65% of the height, below the lowest point of the hills' edge at 62%, so
    // no undrawn strip is left between sky and ground. Keep that overlap when moving either.
    gfx::Gradient sky{{{0, look.skyTop}, {1, look.skyBottom}}};
    c->drawLinearGradient(sky, {0, 0}, {0, float(h) * 0.65f});
    c->setFillColor(look.sun ? gfx::Color{1, 0.92f, 0.55f, 1} : gfx::Color{0.95f, 0.95f, 0.9f, 1});
    // Both sides of the disc come from the width, which keeps it round in any shape of picture: at
    // 400 × 300 it is 64 × 64 with its corner at (248, 42).
    c->addEllipseInRect(
        gfx::makeRect(float(w) * 0.62f, float(h) * 0.14f, float(w) * 0.16f, float(w) * 0.16f));
    c->fillPath();
    // The hills' edge zigzags between 48% and 62% of the height, and the shape then closes along
    // the bottom corners. It is painted over the lower end of the sky.
    c->setFillColor(look.ground);
    c->beginPath();
    c->moveToPoint(0, float(h) * 0.62f);
    c->addLineToPoint(float(w) * 0.3f, float(h) * 0.5f);
    c->addLineToPoint(float(w) * 0.55f, float(h) * 0.6f);
    c->addLineToPoint(float(w), float(h) * 0.48f);
    c->addLineToPoint(float(w), float(h));
    c->addLineToPoint(0, float(h));
    c->closePath();
    c->fillPath();
    // The road comes last so that it lies on the hills. It widens from 6% of the width at the top
    // to 60% at the bottom, 24 to 240 pixels in a 400 pixel wide picture, which gives the depth.
    c->setFillColor(gfx::Color{0.25f, 0.25f, 0.28f, 1});
    c->beginPath();
    c->moveToPoint(float(w) * 0.47f, float(h) * 0.6f);
    c->addLineToPoint(float(w) * 0.53f, float(h) * 0.6f);
    c->addLineToPoint(float(w) * 0.8f, float(h));
    c->addLineToPoint(float(w) * 0.2f, float(h));
    c->closePath();
    c->fillPath();
    return c->createImage();
}

// A folder of its own with fourteen photographs (landscape, portrait and
// square); removed when the scene ends. Empty when it cannot be made.
std::string writeSamplePictures() {
    // mkdtemp replaces the six X's in place with a unique ending, so the string must be writable
    // and afterwards holds the real folder name.
    std::string folder = (std::filesystem::temp_directory_path() / "varnotrek-pictures-XXXXXX").string();
    if (!mkdtemp(folder.data())) return {};
    const PhotoLook looks[] = {
        {{0.35f, 0.6f, 0.95f, 1}, {0.8f, 0.9f, 1, 1}, {0.3f, 0.6f, 0.25f, 1}, true, 400, 300},
        {{0.95f, 0.45f, 0.2f, 1}, {1, 0.8f, 0.45f, 1}, {0.45f, 0.3f, 0.2f, 1}, true, 300, 400},
        {{0.05f, 0.07f, 0.2f, 1}, {0.2f, 0.25f, 0.45f, 1}, {0.1f, 0.15f, 0.12f, 1}, false, 400, 300},
        {{0.5f, 0.75f, 0.95f, 1}, {0.95f, 0.95f, 1, 1}, {0.85f, 0.75f, 0.5f, 1}, true, 320, 320},
        {{0.6f, 0.3f, 0.6f, 1}, {1, 0.6f, 0.5f, 1}, {0.2f, 0.2f, 0.3f, 1}, true, 400, 260},
        {{0.3f, 0.5f, 0.7f, 1}, {0.7f, 0.8f, 0.85f, 1}, {0.9f, 0.95f, 1, 1}, true, 300, 400},
    };
    // Six looks serve fourteen pictures. From the seventh on the sky's two colours are swapped, so
    // i = 6 is the first look again with its sky upside down.
    for (int i = 0; i < 14; ++i) {
        PhotoLook look = looks[i % 6];
        if (i >= 6) std::swap(look.skyTop, look.skyBottom);
        // The names run from IMG_0101.png to IMG_0114.png, all of one length, so sorting by name
        // keeps the order of writing.
        const std::string path = folder + "/IMG_0" + std::to_string(101 + i) + ".png";
        const core::Ref<gfx::Image> image = photo(look);
        std::string error;
        // A picture that cannot be written is logged and skipped; the folder then holds fewer than
        // fourteen.
        if (!gfx::writePngFile(path, image->rgba(), look.width, look.height, 4, size_t(look.width) * 4,
                               &error))
            core::log("ui-image-picker: %s", error.c_str());
    }
    return folder;
}

// --- scenes ----------------------------------------------------------------

core::Ref<ui::Label> titleLabel(const gfx::Rect& frame, const std::string& text) {
    core::Ref<ui::Label> label = ui::Label::labelWithFrame(frame);
    label->setText(text);
    label->setFont(gfx::SystemFont::boldSystemFontOfSize(17).get());
    label->setTextColor(gfx::Color{0.2f, 0.22f, 0.3f, 1});
    label->setBackgroundColor(ui::Color::clearColor());
    return label;
}

// The picker fills the screen as a modal page would.
void showFullScreen(UiHost& host, ui::Window* window, ui::ViewController* page) {
    // Callers hold the page only through references that end with their own function, so it is
    // handed to the host to stay alive while its view is on screen.
    page->view()->setFrame(window->bounds());
    window->addSubview(page->view());
    host.keeps(page);
    host.shows(page->view());
}

// The store and picker are temporaries that live until the whole call returns, long enough for
// showFullScreen to hand the page over.
void showPeoplePicker(UiHost& host, ui::Window* window) {
    showFullScreen(host, window,
                   ui::PeoplePicker::peoplePickerWithStore(
                       ui::ContactsStore::storeWithVCardText(sampleContacts(), "contacts.vcf").get())
                       .get());
}

void showImagePicker(UiHost& host, ui::Window* window) {
    const std::string folder = writeSamplePictures();
    // The folder name is captured by value because this runs after the function has returned. The
    // error_code form of remove_all reports failure without throwing, and an empty name means that
    // no folder was made.
    host.atEnd([folder] {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    });
    core::Ref<ui::ImagePicker> picker = ui::ImagePicker::imagePickerWithFolder(folder);
    picker->setAllowsEditing(true);
    showFullScreen(host, window, picker.get());
    // The grid as it shows once loaded: its rows ask for their thumbnails
    // as the page lays out, and what the workers made then arrives through
    // the main loop in the scene's first frame.
    picker->view()->layoutIfNeeded();
    // Blocks until the workers are done, so the first frame does not depend on their speed.
    picker->thumbnailQueue()->waitUntilAllOperationsAreFinished();
    // Finished thumbnails still count as loading here, since the main loop has not yet delivered
    // them. Zero therefore means that the layout requested none.
    if (picker->thumbnailsLoading() == 0) core::log("ui-image-picker: the grid asked for no thumbnails");
}

// A large screen's page with an "Add Contact" button, and the people picker
// in a popover from it, on Ann Lee's e-mail addresses and phone numbers.
void showPopover(UiHost& host, ui::Window* window) {
    core::Ref<ui::ViewController> page = ui::ViewController::viewController();
    page->setTitle("Invite Contacts");
    // The page goes on screen first, because the popover below is anchored to a button that must
    // already be in the window.
    core::Ref<ui::NavigationController> nav =
        ui::NavigationController::navigationControllerWithRootViewController(page.get());
    nav->view()->setFrame(window->bounds());
    window->addSubview(nav->view());
    page->view()->setBackgroundColor(ui::Color::colorWithRed(0.86f, 0.88f, 0.92f, 1));
    page->view()->addSubview(titleLabel(gfx::makeRect(24, 20, 400, 24), "Contacts To Invite").get());
    core::Ref<ui::Button> add = ui::Button::buttonWithType(ui::ButtonType::Custom);
    add->setFrame(gfx::makeRect(24, 60, 160, 40));
    add->setBackgroundColor(ui::Color::colorWithRed(0.2f, 0.45f, 0.8f, 1));
    add->setTitle("Add Contact", ui::ControlStateBit::Normal);
    page->view()->addSubview(add.get());
    host.keeps(nav.get());
    host.shows(nav->view());

    core::Ref<ui::PeoplePicker> picker = ui::PeoplePicker::peoplePickerWithStore(
        ui::ContactsStore::storeWithVCardText(sampleContacts(), "contacts.vcf").get());
    core::Ref<ui::Popover> popover = ui::Popover::popoverWithContentViewController(picker.get());
    // The rectangle is in the button's own coordinates, (0, 0, 160, 40), so the popover points at
    // the button wherever that sits on the page.
    popover->presentPopoverFromRect(add->bounds(), add.get(), ui::kPopoverArrowAny, false);
    const ui::ContactsStore* store = picker->store();
    // With no people read, the picker stays on its list.
    if (!store->people().empty()) picker->selectPerson(*store->personWithRecordId(1));
    host.keeps(popover.get());
    // The captured reference keeps the popover alive until it is dismissed at the scene's end.
    host.atEnd([popover] { popover->dismissPopoverAnimated(false); });
}

}  // namespace

void registerPickerScenes(SceneRegistry& registry) {
    registry.startGroup(kDemosGroup);
    registry.add("ui-people-picker", "the people picker's contacts A-Z from a sample address book",
                 [] { return sceneWithUi(showPeoplePicker); });
    registry.add("ui-image-picker", "the image picker's grid of a pictures folder of fourteen photographs",
                 [] { return sceneWithUi(showImagePicker); });
    // The last argument gives this scene the large screen that a popover needs; the other two take
    // the default.
    registry.add(
        "ui-popover", "a large screen's popover from a button with the people picker on one person",
        [] { return sceneWithUi(showPopover); }, kLargeScreen);
}

}  // namespace app
