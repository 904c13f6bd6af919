/*
 * Builds the message page either from its interface file or, when that gives no such controller,
 * from code. Both ways end in the same setMessage call, and both hand their label to the one
 * m_message.
 */
#include "online/dashboard/tables/OFEmptyDataSetController.h"

#include "online/dashboard/loader/OFControllerLoader.h"

void OFEmptyDataSetController::registerClasses(ui::ClassRegistry& r) {
    r.add<OFEmptyDataSetController, ui::ViewController>("OFEmptyDataSetController", [] {
         return core::Ref<OFEmptyDataSetController>(new OFEmptyDataSetController);
     }).outlet("messageView", &OFEmptyDataSetController::setMessageView);
}

core::Ref<OFEmptyDataSetController> OFEmptyDataSetController::emptyDataSetWithMessage(
    const std::string& message, core::Object* owner) {
    // Registered before the load, so that the class and its outlet are known when the interface
    // file is read; the look-up keeps a second call from adding the class again.
    if (!ui::ClassRegistry::shared().find("OFEmptyDataSetController"))
        registerClasses(ui::ClassRegistry::shared());
    core::Ref<ui::ViewController> loaded = OFControllerLoader::load("EmptyDataSet", owner);
    core::Ref<OFEmptyDataSetController> c =
        core::keepAlive(dynamic_cast<OFEmptyDataSetController*>(loaded.get()));
    // The cast gives null both for a failed load and for a controller of another class, so either
    // ends in the page made here.
    if (!c)
        c = core::makeInitialised(new OFEmptyDataSetController,
                                  [](OFEmptyDataSetController& made) { return made.init(); });
    if (c) c->setMessage(message);
    return c;
}

void OFEmptyDataSetController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 120));
    root->setBackgroundColor(ui::Color::colorWithRed(0.08f, 0.13f, 0.24f, 1));  // navy: white reads on it
    core::Ref<ui::Label> text = ui::Label::labelWithFrame(gfx::makeRect(20, 16, 280, 88));
    text->setTextColor(gfx::Color::white());
    text->setNumberOfLines(0);
    text->setTextAlignment(gfx::TextAlignment::Center);
    text->setBackgroundColor(ui::Color::clearColor());
    text->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(text.get());
    setMessageView(text.get());
    setView(root.get());
}
