// The page process's job and reply as bytes, and its work (PageJob.h).
//
// A field is a number (8 bytes, little end first) or a text (its length as
// a number, then its bytes); a list is its count, then its items.
#include "platform/web/PageJob.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace web {
namespace {

// Builds a message as one flat byte string. Nothing in the bytes names a field or its type, so a
// Reader has to ask for the same kinds in the same order as they were written.
class Writer {
public:
    // Shifts the value down eight bits at a time, so the bytes don't depend on the machine's own
    // byte order: 258 becomes 02 01 and then six zero bytes.
    void number(uint64_t value) {
        for (int i = 0; i < 8; ++i) bytes_.push_back(char((value >> (8 * i)) & 0xff));
    }
    // The length goes first, so the text may hold zero bytes or anything else without escaping:
    // "ab" takes ten bytes, eight for the length 2 and two for the letters.
    void text(std::string_view value) {
        number(value.size());
        bytes_.append(value);
    }
    // Sends the float's bit pattern, not a rounded decimal, so the reader gets back exactly the
    // same value. The upper four bytes of the number stay zero.
    void real(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        number(bits);
    }
    // Moves the buffer out, so this is the last call on a Writer.
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Walks over bytes it doesn't own: they must outlive the Reader. Each read checks before it moves
// at_ and returns false on failure, and ok_ then stays false, so ended() can't succeed after a
// failed read.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool number(uint64_t* value) {
        // at_ never passes the end, so the subtraction can't wrap; with 5 bytes left the read
        // fails and at_ stays put.
        if (bytes_.size() - at_ < 8) return fail();
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(bytes_[at_ + size_t(i)])) << (8 * i);
        at_ += 8;
        *value = v;
        return true;
    }
    // Refuses a value above the length of the whole message. List readers resize to the count
    // before reading any item, so a damaged count can't ask for more items than the message has
    // bytes.
    template <class T>
    bool count(T* value) {
        uint64_t v = 0;
        if (!number(&v) || v > uint64_t(bytes_.size())) return fail();  // no count past the bytes
        *value = T(v);
        return true;
    }
    // Accepts 0 and 1 only; any other number fails the read instead of counting as true.
    bool flag(bool* value) {
        uint64_t v = 0;
        if (!number(&v) || v > 1) return fail();
        *value = v == 1;
        return true;
    }
    // Undoes the writers' cast from int to uint64_t, which extends the sign: -1 travels as eight
    // ff bytes and comes back as -1.
    bool integer(int* value) {
        uint64_t v = 0;
        if (!number(&v)) return false;
        *value = int(int64_t(v));
        return true;
    }
    bool text(std::string* value) {
        size_t length = 0;
        // count() bounds the length by the whole message; the second test bounds it by what is
        // left after at_, so substr takes exactly that many bytes.
        if (!count(&length) || bytes_.size() - at_ < length) return fail();
        value->assign(bytes_.substr(at_, length));
        at_ += length;
        return true;
    }
    bool real(float* value) {
        uint64_t v = 0;
        // A float fills only the low 32 bits, so a number with higher bits set was not written by
        // real().
        if (!number(&v) || v > 0xffffffffu) return fail();
        const uint32_t bits = uint32_t(v);
        std::memcpy(value, &bits, sizeof bits);
        return true;
    }
    // Also demands that all bytes were used: a message with extra bytes at its end is refused like
    // a short one.
    bool ended() const { return ok_ && at_ == bytes_.size(); }

private:
    bool fail() {
        ok_ = false;
        return false;
    }
    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

void writeSize(Writer& w, gfx::Size size) {
    w.real(size.width);
    w.real(size.height);
}

bool readSize(Reader& r, gfx::Size* size) {
    return r.real(&size->width) && r.real(&size->height);
}

void writeSizes(Writer& w, const std::vector<size_t>& list) {
    w.number(list.size());
    for (size_t n : list) w.number(n);
}

bool readSizes(Reader& r, std::vector<size_t>* list) {
    size_t n = 0;
    if (!r.count(&n)) return false;
    list->resize(n);
    for (size_t& item : *list)
        if (!r.count(&item)) return false;
    return true;
}

void writeTexts(Writer& w, const std::vector<std::string>& list) {
    w.number(list.size());
    for (const std::string& s : list) w.text(s);
}

bool readTexts(Reader& r, std::vector<std::string>* list) {
    size_t n = 0;
    if (!r.count(&n)) return false;
    list->resize(n);
    for (std::string& s : *list)
        if (!r.text(&s)) return false;
    return true;
}

void writeLongOptions(Writer& w, const std::vector<LongOptionText>& list) {
    w.number(list.size());
    for (const LongOptionText& o : list) {
        w.number(o.valueAt);
        w.number(o.hasValue ? 1 : 0);
        w.number(o.textFrom);
        w.number(o.shownTo);
        w.number(o.textTo);
    }
}

bool readLongOptions(Reader& r, std::vector<LongOptionText>* list) {
    size_t n = 0;
    if (!r.count(&n)) return false;
    list->resize(n);
    for (LongOptionText& o : *list)
        if (!r.count(&o.valueAt) || !r.flag(&o.hasValue) || !r.count(&o.textFrom) || !r.count(&o.shownTo) ||
            !r.count(&o.textTo))
            return false;
    return true;
}

void writeLimits(Writer& w, const HtmlLimits& l) {
    w.number(l.maxBytes);
    w.number(uint64_t(l.maxElements));
    w.number(uint64_t(l.maxDepth));
    w.number(uint64_t(l.maxTextRuns));
    w.number(uint64_t(l.maxTableNesting));
    w.number(l.maxStyleMatches);
    w.number(l.maxStyleSteps);
    w.number(l.parseBudgetBytes);
}

// The byte and step limits are read with number(), not count(), because a limit may well be larger
// than the message that carries it. The fields are assigned even when a read failed, so the result
// counts only when this returns true.
bool readLimits(Reader& r, HtmlLimits* l) {
    uint64_t bytes = 0, matches = 0, steps = 0, budget = 0;
    const bool ok = r.number(&bytes) && r.integer(&l->maxElements) && r.integer(&l->maxDepth) &&
                    r.integer(&l->maxTextRuns) && r.integer(&l->maxTableNesting) && r.number(&matches) &&
                    r.number(&steps) && r.number(&budget);
    l->maxBytes = size_t(bytes);
    l->maxStyleMatches = size_t(matches);
    l->maxStyleSteps = size_t(steps);
    l->parseBudgetBytes = size_t(budget);
    return ok;
}

// The page process's resources: the style sheets the view sent; no pictures.
class SentResources : public WebResources {
public:
    // Copies the sheets into a map; if a URL occurs twice, the first one stays.
    explicit SentResources(const std::vector<std::pair<std::string, std::string>>& sheets)
        : sheets_(sheets.begin(), sheets.end()) {}
    const gfx::Image* image(const std::string&) override { return nullptr; }
    // The pointer leads into the map, which nothing changes after construction, so it holds as
    // long as this object does.
    const std::string* styleSheet(const std::string& url) override {
        auto it = sheets_.find(url);
        return it == sheets_.end() ? nullptr : &it->second;
    }
    void want(const std::string&, Kind) override {}

private:
    std::map<std::string, std::string> sheets_;
};

// Tests only (PageJob::TestAction): never returns.
[[noreturn]] void actForTests(PageJob::TestAction action) {
    switch (action) {
        case PageJob::TestAction::Allocate:
            for (;;) {
                constexpr size_t kChunk = size_t(16) << 20;
                char* chunk = new char[kChunk];
                std::memset(chunk, 1, kChunk);  // resident, not only reserved
            }
        case PageJob::TestAction::Abort:
            std::abort();
        case PageJob::TestAction::Wait:
            // pause() returns after a handled signal, hence the loop.
            for (;;) ::pause();
        case PageJob::TestAction::Spin:
        case PageJob::TestAction::None:
            break;
    }
    // The atomic addition gives the endless loop an effect; the language lets a compiler assume
    // that a loop without any will end.
    std::atomic<uint64_t> spins{0};
    for (;;) spins.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// The order of the writes is the format: a field added here must be read at the same place in
// decodePageJob. options.resources is a pointer and isn't sent; runPageJob sets its own.
std::string encodePageJob(const PageJob& job) {
    Writer w;
    const WebDocument::CheckedPage& p = job.page;
    w.text(p.url);
    w.text(p.text);
    w.text(p.charset);
    w.number(p.receivedBytes);
    writeTexts(w, p.styleSheets);
    writeSizes(w, p.cuts);
    w.number(p.countedBytes);
    writeLongOptions(w, p.longOptions);
    const WebDocument::Options& o = job.options;
    writeSize(w, o.viewport);
    writeLimits(w, o.limits);
    w.number(o.bodyAttributes.size());
    // An attribute without a value still writes three fields, with flag 0 and an empty text, which
    // keeps it apart from one whose value is empty (flag 1).
    for (const auto& [name, value] : o.bodyAttributes) {
        w.text(name);
        w.number(value ? 1 : 0);
        w.text(value.value_or(""));
    }
    w.text(o.charset);
    w.number(o.receivedBytes);
    w.number(o.markupChecked ? 1 : 0);
    writeSizes(w, o.cutPoints);
    writeLongOptions(w, o.longOptions);
    w.number(uint64_t(o.shownHeight));
    w.number(uint64_t(job.layoutWidth));
    w.number(uint64_t(job.layoutDownTo));
    w.number(job.styleSheets.size());
    for (const auto& [url, text] : job.styleSheets) {
        w.text(url);
        w.text(text);
    }
    w.number(job.wantsDump ? 1 : 0);
    w.number(uint64_t(job.testAction));
    return w.take();
}

// On false the job may be partly filled and must not be used. Body attributes are added to those
// already in the job, so start with a fresh one.
bool decodePageJob(std::string_view bytes, PageJob* job) {
    Reader r(bytes);
    WebDocument::CheckedPage& p = job->page;
    WebDocument::Options& o = job->options;
    if (!r.text(&p.url) || !r.text(&p.text) || !r.text(&p.charset) || !r.count(&p.receivedBytes) ||
        !readTexts(r, &p.styleSheets) || !readSizes(r, &p.cuts) || !r.count(&p.countedBytes) ||
        !readLongOptions(r, &p.longOptions) || !readSize(r, &o.viewport) || !readLimits(r, &o.limits))
        return false;
    size_t attributes = 0;
    if (!r.count(&attributes)) return false;
    for (size_t i = 0; i < attributes; ++i) {
        std::string name, value;
        bool present = false;
        if (!r.text(&name) || !r.flag(&present) || !r.text(&value)) return false;
        o.bodyAttributes[name] = present ? std::optional<std::string>(value) : std::nullopt;
    }
    size_t sheets = 0;
    int action = 0;
    if (!r.text(&o.charset) || !r.count(&o.receivedBytes) || !r.flag(&o.markupChecked) ||
        !readSizes(r, &o.cutPoints) || !readLongOptions(r, &o.longOptions) || !r.integer(&o.shownHeight) ||
        !r.integer(&job->layoutWidth) || !r.integer(&job->layoutDownTo) || !r.count(&sheets))
        return false;
    job->styleSheets.resize(sheets);
    for (auto& [url, text] : job->styleSheets)
        if (!r.text(&url) || !r.text(&text)) return false;
    // The range is checked before the cast to the enum. Wait is the upper bound: an action
    // numbered above it is refused until this test is changed.
    if (!r.flag(&job->wantsDump) || !r.integer(&action) || action < 0 ||
        action > int(PageJob::TestAction::Wait))
        return false;
    job->testAction = PageJob::TestAction(action);
    return r.ended();
}

// Writes every field whether or not the page was built, so the reader needs no second layout for a
// refusal.
std::string encodePageReply(const PageReply& reply) {
    Writer w;
    w.number(reply.built ? 1 : 0);
    w.text(reply.refusal);
    writeSize(w, reply.contentSize);
    w.text(reply.title);
    w.text(reply.dump);
    return w.take();
}

// The chain stops at the first failed read, leaving later fields untouched; ended() comes last
// because it can only judge once all fields are read.
bool decodePageReply(std::string_view bytes, PageReply* reply) {
    Reader r(bytes);
    return r.flag(&reply->built) && r.text(&reply->refusal) && readSize(r, &reply->contentSize) &&
           r.text(&reply->title) && r.text(&reply->dump) && r.ended();
}

// Builds the page, lays it out and only then reads its size and dump, which follow from the
// layout. When the build fails, the reply carries the refusal that build() was handed to fill.
PageReply runPageJob(const PageJob& job) {
    if (job.testAction != PageJob::TestAction::None) actForTests(job.testAction);
    // Declared before the page, so it is destroyed after it: the options given to the page point
    // here.
    SentResources resources(job.styleSheets);
    WebDocument::Options options = job.options;
    options.resources = &resources;
    PageReply reply;
    std::unique_ptr<WebDocument> page = WebDocument::build(job.page, options, &reply.refusal);
    if (!page) return reply;
    page->layout(job.layoutWidth, job.layoutDownTo);
    reply.built = true;
    reply.contentSize = page->contentSize();
    reply.title = page->title();
    if (job.wantsDump) reply.dump = page->dump();
    return reply;
}

}  // namespace web
