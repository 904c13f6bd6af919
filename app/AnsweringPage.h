#pragma once
// A scene's list page of class Page answering every load at once (any page
// number) with what `reply` makes: the page's own code runs on sample
// records, no server. Main thread only.
#include <functional>
#include <utility>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/kernel/delegate/OFDelegate.h"
#include "platform/core/Ref.h"
#include "platform/ui/tables/TableView.h"

namespace app {

template <class Page>
class AnsweringPage : public Page {
public:
    using Reply = std::function<core::Ref<OFPaginatedSeries>()>;
    static core::Ref<AnsweringPage> page(Reply reply) {
        return core::makeInitialised(new AnsweringPage, [&](AnsweringPage& made) {
            made.reply_ = std::move(reply);
            return made.initWithStyle(ui::TableViewStyle::Plain);
        });
    }
    void doIndexAction(const OFDelegate& success, const OFDelegate&) override {
        success.invoke(reply_().get());
    }
    void doIndexActionWithPage(uint32_t, const OFDelegate& success, const OFDelegate&) override {
        success.invoke(reply_().get());
    }

private:
    Reply reply_;
};

}  // namespace app
