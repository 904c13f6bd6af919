#pragma once
// What the first-run and account screens share: asking the live first-run
// frame for its full-screen frame, loading a screen of a known class by name,
// the "Now Playing" line, and the plain views these screens are built from.
// Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "online/client/front/OFClientContext.h"
#include "online/client/resource/OFUser.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "platform/core/Log.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/TextField.h"

class OFAccountSetupBaseController;

namespace OFAccountFlow {

// Tells the live first-run frame (none: nothing).
void setIntroFrameFullscreen(bool fullscreen);
// Whether `stack` is the live first-run frame's own stack.
bool isFirstRunStack(const ui::NavigationController* stack);

// The game's name and the account a screen shows: the running client's,
// unless the screen's maker set others (a scene, a preview).
class ShownAccount {
public:
    void setApplicationName(std::string name) { m_name = std::move(name); }
    void setUser(OFUser* user) { m_user = core::keepAlive(user); }
    std::string applicationName() const;
    std::string userName() const;
    uint32_t gamerScore() const;
    // The account's picture address (empty: none).
    std::string profilePictureUrl() const;

private:
    std::optional<std::string> m_name;
    core::Ref<OFUser> m_user;
};

// The stored access tokens, set aside while the device signs in as another
// account: put back when that sign-in fails, forgotten once it succeeded.
class SetAsideTokens {
public:
    // Keeps the provider's tokens (when it has both) and removes them, so
    // the next bootstrap signs in anew.
    void setAside();
    // Gives the provider the kept tokens again (nothing when none were kept).
    void putBack();
    void forget() { m_tokens.reset(); }

private:
    std::optional<std::pair<std::string, std::string>> m_tokens;
};

// The dead end "ZaruZudiv was unable to log you in …" pushed, animated, on
// `stack` (nothing without one): a sign-in as another account that failed.
void pushUnableToLogIn(ui::NavigationController* stack);

// "Now Playing <name>".
std::string nowPlayingText(const std::string& applicationName);

// The account pages' button faces, each dark enough for the white title:
// the page's main step, a secondary way out, and the two networks'.
inline constexpr gfx::Color kMainButtonFace{0.18f, 0.37f, 0.7f, 1};
inline constexpr gfx::Color kOtherButtonFace{0.36f, 0.39f, 0.44f, 1};
inline constexpr gfx::Color kFanbaseButtonFace{0.23f, 0.35f, 0.6f, 1};
inline constexpr gfx::Color kTwitterButtonFace{0.1f, 0.42f, 0.66f, 1};

// The plain pieces of the screens' views, added to `parent`.
core::Ref<ui::Label> addLabel(ui::View* parent, const gfx::Rect& frame, float size, bool bold);
core::Ref<ui::Button> addButton(ui::View* parent, const gfx::Rect& frame, const std::string& title,
                                const gfx::Color& color);
core::Ref<ui::TextField> addField(ui::View* parent, const gfx::Rect& frame, int32_t tag,
                                  const std::string& placeholder, bool secure);
// The screens' background, 320 × 416.
core::Ref<ui::View> screenView();

// The session the pages answer to: the program's current context, else the
// running client's.
OFClientContext& clientContext();

// The player can log in with an e-mail address and password.
bool playerHasEmailSignIn();
// The dashboard is turned to landscape.
bool isDashboardInLandscape();

// The distance-unit option doubles as the location-sharing state.
inline constexpr int64_t kLocationSharingOnNoFix = 0;
inline constexpr int64_t kLocationSharingOff = 1;
// On: sharing on with no location yet, and a location search started. Off:
// sharing off and the held location dropped.
void setLocationSharing(bool on);
// Connects or disconnects the running presence service (none: logged).
void setPresenceConnected(bool connected);
// `form` set to add a credential to the account and pushed, animated, on
// `nav` (or the dashboard's active stack when `nav` is null). Nothing for a
// null form (its load has logged) or with no stack.
void pushAddingCredential(OFAccountSetupBaseController* form, ui::NavigationController* nav);
// Shows `sheet` in the dashboard's top-level view, else in `fallback`.
void showInTopLevelView(ui::ActionSheet& sheet, ui::View* fallback);
// A one-button alert ("OK").
void showAlert(const std::string& title, const std::string& message);

}  // namespace OFAccountFlow
