/*
 * Feeds a document held whole in memory to expat in one call and passes its events on to a
 * delegate. The factories fill data_ from a file or a string; parse() then creates a reader,
 * points its handlers at a Callbacks on the stack and runs it to the end. A delegate can end the
 * run through abortParsing() or by an exception. While running_ is set, position and abort calls
 * go to the live reader.
 */
#include "platform/core/XmlEventParser.h"

#include <expat.h>

#include <exception>
#include <limits>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"

namespace core {

// Trampolines from expat's C call-backs to the delegate. An exception must not
// cross expat's C frames: it is caught, the parser stopped, and it is
// rethrown once XML_Parse has returned.
struct XmlEventParser::Callbacks {
    XmlEventParser* self;
    XML_Parser parser;
    std::exception_ptr pending;

    // An empty-element tag shows why the test comes first: expat reports its end even when its
    // start handler stopped the parser.
    template <class F>
    void guarded(F&& f) {
        // After an abort expat may still deliver the events of the current
        // buffer: they are dropped.
        if (pending || !self->abortReason_.empty()) return;
        try {
            f();
        } catch (...) {
            // Once pending is set, no later delegate call runs that could replace the first
            // exception. XML_FALSE makes the stop final, so XML_Parse returns an error, not a
            // suspended status.
            pending = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }

    static void start(void* data, const XML_Char* name, const XML_Char** attrs) {
        auto* c = static_cast<Callbacks*>(data);
        c->guarded([&] {
            XmlAttributes attributes;
            // Names and values alternate up to a null: {"id", "7", null} gives one entry, id with
            // value 7, and the loop ends at i = 2.
            for (int i = 0; attrs[i]; i += 2) attributes.emplace(attrs[i], attrs[i + 1]);
            c->self->delegate_->didStartElement(c->self, name, attributes);
        });
    }
    static void end(void* data, const XML_Char* name) {
        auto* c = static_cast<Callbacks*>(data);
        c->guarded([&] { c->self->delegate_->didEndElement(c->self, name); });
    }
    static void characters(void* data, const XML_Char* s, int len) {
        auto* c = static_cast<Callbacks*>(data);
        // The text is not null-terminated, so len bounds it; the view is valid only during this
        // call.
        c->guarded([&] { c->self->delegate_->foundCharacters(c->self, std::string_view(s, size_t(len))); });
    }
    // Refuses every external entity: nothing outside the document is read.
    static int externalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                              const XML_Char*) {
        // Expat takes this zero as a handler failure, so a reference to an external entity fails
        // the parse instead of being skipped silently.
        return XML_STATUS_ERROR;
    }
};

Ref<XmlEventParser> XmlEventParser::parserWithContentsOfFile(const std::string& path) {
    return core::makeInitialised(new XmlEventParser,
                                 [&](XmlEventParser& parser) { return parser.initWithContentsOfFile(path); });
}

Ref<XmlEventParser> XmlEventParser::parserWithData(std::string data) {
    return core::makeInitialised(
        new XmlEventParser, [&](XmlEventParser& parser) { return parser.initWithData(std::move(data)); });
}

bool XmlEventParser::initWithContentsOfFile(const std::string& path) {
    Error error;
    std::optional<std::string> data = readFile(path, kMaxFileSize, &error);
    if (!data) {
        if (error.code == kFileTooLarge)
            log("XML: %s is larger than %zu bytes; not read", path.c_str(), kMaxFileSize);
        return false;
    }
    return initWithData(std::move(*data));
}

bool XmlEventParser::initWithData(std::string data) {
    data_ = std::move(data);
    return true;
}

// After parse() the reader is gone, so the position it saved answers instead.
unsigned long XmlEventParser::currentLine() const {
    return running_ ? XML_GetCurrentLineNumber(static_cast<XML_Parser>(running_)) : lastLine_;
}

unsigned long XmlEventParser::currentColumn() const {
    return running_ ? XML_GetCurrentColumnNumber(static_cast<XML_Parser>(running_)) : lastColumn_;
}

void XmlEventParser::abortParsing(const std::string& reason) {
    if (!running_ || !abortReason_.empty()) return;
    // An empty abortReason_ means that nobody aborted, so an empty reason needs a text of its own.
    abortReason_ = reason.empty() ? std::string("parsing aborted") : reason;
    XML_StopParser(static_cast<XML_Parser>(running_), XML_FALSE);
}

// Leaves data_ as it is, so the same object can parse again. An abort reason left from an earlier
// run would mute every event of this one, hence the clearing.
bool XmlEventParser::parse() {
    error_.clear();
    abortReason_.clear();
    // XML_Parse takes the length as an int, so a larger size would not survive the cast below.
    if (data_.size() > size_t(std::numeric_limits<int>::max())) {
        error_ = "document too large";
        if (delegate_) delegate_->parseErrorOccurred(this, error_);
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        error_ = "out of memory";
        return false;
    }
    Callbacks callbacks{this, parser, nullptr};
    running_ = parser;
    XML_SetUserData(parser, &callbacks);
    // The handlers call through delegate_, so they are set only when there is one; without it the
    // parse just checks that the document is well-formed.
    if (delegate_) {
        XML_SetElementHandler(parser, &Callbacks::start, &Callbacks::end);
        XML_SetCharacterDataHandler(parser, &Callbacks::characters);
    }
    XML_SetExternalEntityRefHandler(parser, &Callbacks::externalEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const XML_Status status = XML_Parse(parser, data_.data(), int(data_.size()), XML_TRUE);
    // With an exception pending, error_ stays empty, as the exception carries the failure. An
    // abort also ends in an error status, and its reason replaces expat's message.
    if (status != XML_STATUS_OK && !callbacks.pending) {
        error_ =
            format("line %lu, column %lu: %s", static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                   static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser)),
                   abortReason_.empty() ? XML_ErrorString(XML_GetErrorCode(parser)) : abortReason_.c_str());
    }
    // The position can be read only before the free. Clearing running_ keeps a delegate that asks
    // for the position or aborts inside parseErrorOccurred() away from the freed reader.
    lastLine_ = XML_GetCurrentLineNumber(parser);
    lastColumn_ = XML_GetCurrentColumnNumber(parser);
    running_ = nullptr;
    XML_ParserFree(parser);
    // Rethrown after the free so that the reader does not leak; parseErrorOccurred() is not called
    // on this path.
    if (callbacks.pending) std::rethrow_exception(callbacks.pending);
    if (!error_.empty()) {
        if (delegate_) delegate_->parseErrorOccurred(this, error_);
        return false;
    }
    return true;
}

}  // namespace core
