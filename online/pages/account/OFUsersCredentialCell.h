#pragma once
// The credential cell: the view tagged 1 (an image view) shows the button
// image of the credential's type, or none; the view tagged 2 (a label)
// shows its cell text, hidden when there is none (the table of types:
// online/pages/social/OFKnownCredentials.h).
//
// Main thread.
#include "online/dashboard/tables/OFTableCellHelper.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

class OFUsersCredentialCell : public OFTableCellHelper {
public:
    static constexpr int32_t kImageTag = 1;
    static constexpr int32_t kTextTag = 2;
    static void registerClasses(ui::ClassRegistry& registry);

    // The page showing the cell (not owned).
    ui::ViewController* owner() const { return m_owner; }
    void setOwner(ui::ViewController* owner) { m_owner = owner; }

    // `record` is an OFUsersCredential; any other record changes nothing.
    void onResourceChanged(core::Object* record) override;

protected:
    OFUsersCredentialCell() = default;

private:
    ui::ViewController* m_owner = nullptr;
};
