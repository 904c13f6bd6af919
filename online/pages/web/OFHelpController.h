#pragma once
// The dashboard's help: the service's page "help.iphone" in the web view
// page, titled "Help". Made by name: the controller loader's "Help"
// (registered by OFWebPages). Main thread only.
#include "online/pages/web/OFWebViewController.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFHelpController : public OFWebViewController {
public:
    static constexpr const char* kName = "Help";
    static constexpr const char* kAction = "help.iphone";
    static constexpr const char* kTitle = "Help";

    // Registers the class "OFHelpController" (the loader's "Help").
    static void registerClasses(ui::ClassRegistry& registry);

    std::string getAction() override { return kAction; }
    std::string getTitle() override { return kTitle; }

protected:
    OFHelpController() = default;
};
