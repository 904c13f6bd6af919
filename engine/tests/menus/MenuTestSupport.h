#pragma once
// Test-only nodes for the menu suite: an item that logs what the menu sends
// it, a tintable node standing in for sprites and labels, and a call-back
// target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItem.h"
#include "engine/testing/TouchTestSupport.h"

namespace menutest {

using Log = std::vector<std::string>;

// A plain item of a given size that logs "name.selected", "name.unselected"
// and "name.activate" (the last only when it is enabled, as the base calls
// its call-back then).
class LoggingItem : public CCMenuItem {
public:
    static core::Ref<LoggingItem> make(std::string name, Log* log, gfx::Size size = {100, 40}) {
        core::Ref<LoggingItem> item(new LoggingItem);
        item->initWithBlock([log, name](core::Object*) { log->push_back(name + ".activate"); });
        item->setContentSize(size);
        item->name_ = std::move(name);
        item->log_ = log;
        return item;
    }
    void selected() override {
        log_->push_back(name_ + ".selected");
        CCMenuItem::selected();
    }
    void unselected() override {
        log_->push_back(name_ + ".unselected");
        CCMenuItem::unselected();
    }

private:
    std::string name_;
    Log* log_ = nullptr;
};

// A node that can be tinted and faded, logging "name.draw" when drawn.
class Swatch : public CCNode, public CCRGBAProtocol {
public:
    static core::Ref<Swatch> make(std::string name, Log* log, gfx::Size size = {60, 30}) {
        core::Ref<Swatch> s(new Swatch);
        s->init();
        s->setContentSize(size);
        s->name_ = std::move(name);
        s->log_ = log;
        return s;
    }
    void draw() override { log_->push_back(name_ + ".draw"); }
    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override { color_ = color; }
    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }

private:
    std::string name_;
    Log* log_ = nullptr;
    ccColor3B color_{255, 255, 255};
    uint8_t opacity_ = 255;
};

// A call-back target with both selector forms.
class Target : public core::Object {
public:
    static core::Ref<Target> make(Log* log) {
        core::Ref<Target> t(new Target);
        t->log_ = log;
        return t;
    }
    void play() { log_->push_back("play()"); }
    void onItem(core::Object* sender) {
        log_->push_back(core::format("onItem(%s)", sender->className().c_str()));
    }

private:
    Log* log_ = nullptr;
};

}  // namespace menutest
