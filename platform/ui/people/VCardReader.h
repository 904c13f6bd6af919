#pragma once
// Reads people from vCard text (versions 2.1, 3.0 and 4.0): the contacts
// file the player keeps (ContactsStore.h). Only what the people picker
// shows is kept: the names (N, FN, ORG), the photo, the e-mail addresses and
// the phone numbers with their labels; other properties are skipped.
//
// What it understands: lines ending in LF, CRLF or CR CR LF (any run of CRs
// before the LF); a UTF-8 byte-order mark at the start; folded lines (a line
// starting with a blank continues the one before); property groups
// ("item1.EMAIL");
// parameters with quoted values; 2.1's bare type parameters; the
// quoted-printable encoding with its soft line breaks, and base64 ("b");
// the charsets UTF-8 (the default), US-ASCII, ISO-8859-1 and Windows-1252,
// turned into UTF-8; backslash escapes; "mailto:" and "tel:" values (a
// tel: link's number keeps its extension, "+1-418-656-9254;ext=102", so the
// number chosen reaches the person, not the switchboard; its other
// parameters are dropped); photos as base64 or as a data: link.
//
// What it refuses, each with a problem naming the line (never a crash, and
// never a value stored wrong):
//   - a whole card: a line that is not "name[;params]:value", a version
//     other than 2.1, 3.0 or 4.0, a BEGIN:VCARD inside a card, a card the
//     text ends in (the other cards are kept);
//   - one value: an unknown encoding or charset, bytes that are not valid
//     in the charset, a control character, a text longer than maxTextBytes,
//     an e-mail address without '@', a phone number without a digit or with
//     anything but printable ASCII, more than maxValuesPerProperty values;
//   - the photo: a link (never fetched), a photo that is not base64, larger
//     than maxPhotoBytes, or not a PNG or JPEG by its signature;
//   - everything after maxPeople people (one problem).
// Text outside cards other than blank lines is a problem too, and skipped.
//
// A person without N (or with an empty one) takes FN, trimmed of blanks, as
// the first name; a blank FN is no name (Person::displayName then falls back
// to the organisation, the first e-mail address or phone number).
// Record ids are 1, 2, … over the people kept, in file order.
//
// The people are views (Person.h) into the reading's storage, which holds
// the text itself and a copy of only the values decoding changed: they are
// valid while the reading (or the store it is handed to) lives.
//
// Plain function; any thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/people/PeopleStorage.h"
#include "platform/ui/people/Person.h"

namespace ui {

struct VCardLimits {
    size_t maxPeople = 20000;
    size_t maxValuesPerProperty = 50;  // e-mail addresses, phone numbers per person
    size_t maxTextBytes = 1024;        // one name, address or number, decoded
    size_t maxPhotoBytes = 1 << 20;    // decoded
    size_t maxProblemsKept = 100;      // the rest are only counted
};

struct VCardProblem {
    size_t line = 0;  // from 1: the first physical line of the property or card
    std::string message;
};

struct VCardReading {
    std::unique_ptr<PeopleStorage> storage;  // what the people point into (never null from readVCards)
    std::vector<Person> people;              // file order
    std::vector<VCardProblem> problems;      // the first maxProblemsKept
    size_t problemCount = 0;                 // all of them
};

// Takes the text over: the people point into it. `personRead`, when given,
// is called with each person kept, in file order, as their card ends (the
// person is final then; its bytes are still in the cache).
VCardReading readVCards(std::string text, const VCardLimits& limits = {},
                        const std::function<void(const Person&)>& personRead = {});

}  // namespace ui
