#pragma once
// What the dashboard asks of the error screens it pushes. The screens are
// pages (online/pages/shell: "DeadEndError", "ServerMaintenanceNotice"),
// made by name through the controller loader, so the dashboard reaches them
// through this face only. Main thread only.
#include <string>

class OFErrorScreen {
public:
    virtual const std::string& message() const = 0;
    // Shown in the message label once the view has one.
    virtual void setMessage(std::string message) = 0;
    // The button that switches the dashboard to its offline mode.
    virtual void setOfflineButtonShown(bool shown) = 0;
    virtual bool isOfflineButtonShown() const = 0;
    // The screen's bar offers no way back (applied when it appears).
    virtual void setHidesBackButton(bool hides) = 0;
    virtual bool hidesBackButton() const = 0;

protected:
    ~OFErrorScreen() = default;
};
