#pragma once
// The dashboard's buttons: one class per dress, differing only in their
// stretchable background pictures for the normal and pressed states and in
// whether they take the standard title colours.
//
//   class                    normal / pressed picture                caps       colours
//   OFDefaultButton          as OFGreenBorderedButton
//   OFGreenBorderedButton    buttonImageName("Green") / ("GreenHit") half, 0    standard
//   OFRedBorderedButton      buttonImageName("Red") / ("RedHit")     half, 0    standard
//   OFGreyBorderedButton     OFButtonGrey.png for both               half, 0    standard
//   OFGreenButton            OFButtonSmallGreen(.png / Hit.png)      half, 0    standard
//   OFGreyButton             OFButtonSmallGrey(.png / Hit.png)       half, 0    standard
//   OFTextButton             none                                               standard
//   OFShadowedGreenButton    OFButtonShadowGreen.png (normal only)   20, 20     none
//   OFShadowedGreyButton     OFButtonShadowGrey.png (normal only)    20, 20     none
//   OFBevelButton            OFButtonBevel(.png / Hit.png)           0, 1       bevel
//
// "half" is floor(width / 2) of the picture. A button with a normal picture
// takes the picture's height. Standard colours: a title that is unset, black
// or the system's blue-grey (50, 79, 133) turns white with a dark grey
// shadow 1 point up; another colour chosen in an interface file stays. The
// bevel variant does the same with a half-transparent black shadow.
//
// A button may have an icon view (a sibling in its superview) that sits at
// its left edge and hides and shows with it; the title then makes room.
//
// Interface files dress a button by its class when it is loaded
// (registerClasses); code uses the convenience constructors. Main thread.
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFDefaultButton : public ui::Button {
public:
    enum class Dress {
        GreenBordered,
        RedBordered,
        GreyBordered,
        Green,
        Grey,
        Text,
        ShadowedGreen,
        ShadowedGrey,
        Bevel,
    };

    // "OFButton<name>.png", with "IPad" before the ending on a large screen.
    static std::string buttonImageName(const std::string& name);

    // A button of `dress` at `frame`, dressed.
    static core::Ref<OFDefaultButton> buttonWithDress(Dress dress, const gfx::Rect& frame);
    static core::Ref<OFDefaultButton> textButton(const gfx::Rect& frame);
    static core::Ref<OFDefaultButton> greenButton(const gfx::Rect& frame);
    // Normal picture by buttonImageName("Green"), pressed "OFButtonGreenHit.png".
    static core::Ref<OFDefaultButton> greenBorderedButton(const gfx::Rect& frame);
    static core::Ref<OFDefaultButton> redBorderedButton(const gfx::Rect& frame);

    // Dresses a button the way an interface file's class does.
    static void setupButton(OFDefaultButton& button, Dress dress);
    // Registers the classes for interface files.
    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithFrame(const gfx::Rect& frame, const char* normalImage, const char* hitImage);
    using ui::Button::initWithFrame;
    void awakeAfterUsingCoder() override;

    Dress dress() const { return m_dress; }
    void setTitleForAllStates(const std::string& title);
    // Hides or shows the icon with the button.
    void setHiddenWithIcon(bool hidden);
    void setIconImageView(ui::ImageView* icon);
    ui::ImageView* iconImageView() const { return m_iconImageView.get(); }
    void layoutSubviews() override;

protected:
    OFDefaultButton() = default;
    explicit OFDefaultButton(Dress dress) : m_dress(dress) {}

private:
    void setupBackgroundImage(const char* normalImage, const char* hitImage, int leftCap, int topCap,
                              bool halfWidthCap);
    void setupStandardButtonAttributes(bool bevel);
    void adjustTitleForIcon();

    Dress m_dress = Dress::GreenBordered;
    core::Ref<ui::ImageView> m_iconImageView;
};
