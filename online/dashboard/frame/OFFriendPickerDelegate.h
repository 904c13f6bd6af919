#pragma once
// What a friend picker ("FriendPicker", online/pages/social) tells whoever
// opened it: the player picked, or that the player cancelled (by default
// nothing). The framed page stack answers a pick by comparing the local
// player with the picked one. A delegate that is a view controller anchors
// the picker's popover on a large screen at its right bar button.
// Main thread only.
class OFUser;

class OFFriendPickerDelegate {
public:
    virtual void pickerFinishedWithSelectedUser(OFUser* user) = 0;
    virtual void pickerCancelled() {}

protected:
    ~OFFriendPickerDelegate() = default;
};
