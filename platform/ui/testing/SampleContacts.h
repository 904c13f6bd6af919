#pragma once
// A made-up address book of any size as vCard text, for the contacts
// benchmark and the vCard fuzz seeds: the same text for the same count.
// Cards cycle through the three versions as address books export them —
// 2.1 with bare types and quoted-printable names (accented, soft breaks),
// 3.0 with CRLF lines and a folded note, 4.0 with "tel:" and "mailto:"
// values — with one to three e-mail addresses and phone numbers each, and
// every ninth card a small base64 PNG photo. The first 400 people share
// twenty names (ties, accents), later ones carry a number after the last name.
//
// Plain function; any thread.
#include <cstddef>
#include <string>

namespace ui::testing {

std::string sampleVCards(size_t people);

}  // namespace ui::testing
