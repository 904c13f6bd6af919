#pragma once
// Sample settings, made in memory for the scenes, the tests and the
// benchmark (realistic enough to show, no server): the settings list as the
// server sends it (titled sections of switches and rows that open a page,
// with the two integration rows the page drops), a long list of switches,
// a settings page that answers its loads with a list at once, and the
// player's e-mail sign-in as the change-email form asks for it.
// Main thread only.
#include <cstddef>
#include <functional>
#include <string>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/pages/account/OFUserSettingController.h"

namespace OFSettingsSamples {

// "Privacy" (online presence on, notifications on, location off), "Email"
// (the newsletter), "Fanbase Permissions" and "Twitter Permissions" (each
// with its integration row, its posting switch and its removal row) and
// "Account" (change e-mail, change password, reset password, remove this
// device).
core::Ref<OFPaginatedSeries> sections();
// `rows` switches in sections of eight ("Section 1" …), alternately on and off.
core::Ref<OFPaginatedSeries> manySwitches(size_t rows);
// A settings page whose every load answers `list()` at once.
core::Ref<OFUserSettingController> answeringPage(std::function<core::Ref<OFPaginatedSeries>()> list);
// The player's e-mail credential (verified, for `email`) alone in a series,
// as the current-address lookup answers it.
core::Ref<OFPaginatedSeries> emailSignIn(const std::string& email);

}  // namespace OFSettingsSamples
