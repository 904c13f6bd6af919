#pragma once
// An event-driven XML reader: the delegate hears each start tag (with its
// attributes), each end tag and the character data between them, in
// document order, while the file is read. No document tree is kept.
//
// Namespaces are not processed (a prefixed name arrives as written), and
// external entities and DTDs are never loaded. A delegate refuses the
// document with abortParsing(); an exception thrown by a delegate call stops
// the parse and is rethrown from parse().
//
// One parse at a time per object; the delegate is not retained and must
// outlive the parse. Any thread.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace core {

class XmlEventParser;

// Attribute name → value of one start tag.
using XmlAttributes = std::map<std::string, std::string, std::less<>>;

class XmlEventParserDelegate {
public:
    virtual void didStartElement(XmlEventParser* parser, const std::string& name,
                                 const XmlAttributes& attributes) = 0;
    virtual void didEndElement(XmlEventParser* parser, const std::string& name) = 0;
    // Character data; one run of text may arrive in several pieces.
    virtual void foundCharacters(XmlEventParser*, std::string_view) {}
    virtual void parseErrorOccurred(XmlEventParser*, const std::string&) {}

protected:
    ~XmlEventParserDelegate() = default;
};

class XmlEventParser : public Object {
public:
    // Files larger than this are not read (64 MiB).
    static constexpr size_t kMaxFileSize = size_t(64) << 20;
    // Null when the file cannot be read or is larger than kMaxFileSize.
    static Ref<XmlEventParser> parserWithContentsOfFile(const std::string& path);
    static Ref<XmlEventParser> parserWithData(std::string data);

    bool initWithContentsOfFile(const std::string& path);
    bool initWithData(std::string data);

    void setDelegate(XmlEventParserDelegate* delegate) { delegate_ = delegate; }
    XmlEventParserDelegate* delegate() const { return delegate_; }

    // Reads the whole document; false on malformed XML or when the delegate
    // aborted (error() tells why, and the delegate has heard
    // parseErrorOccurred).
    bool parse();
    // From a delegate call during parse(): no further event is delivered and
    // parse() answers false with error() "line L, column C: <reason>" (the
    // first reason given counts). Outside a parse it does nothing.
    void abortParsing(const std::string& reason);
    // "" after a successful parse; else "line L, column C: reason".
    const std::string& error() const { return error_; }
    // The 1-based line and 0-based column of the event being delivered;
    // after a failed parse, where the error was found. 0 before any parse.
    unsigned long currentLine() const;
    unsigned long currentColumn() const;

protected:
    XmlEventParser() = default;

private:
    struct Callbacks;
    std::string data_;
    XmlEventParserDelegate* delegate_ = nullptr;
    std::string error_;
    std::string abortReason_;  // set by abortParsing() during a parse
    void* running_ = nullptr;  // the reader during parse(), else null
    unsigned long lastLine_ = 0;
    unsigned long lastColumn_ = 0;
};

}  // namespace core
