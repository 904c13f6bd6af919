#pragma once
// A small non-validating XML 1.0 parser with namespace support, driven by
// handler procedures (no tree is kept; OFXmlDocument builds one).
//
// Input is pulled from a host procedure in blocks and converted to UTF-8
// (UTF-8, ISO-8859-1 and US-ASCII input are supported); handlers always see
// UTF-8. Failures are error codes with a message text, line and column, and
// a parse result of 0; nothing is thrown past XMLParser_Parse.
//
// One parser record is used by one thread at a time.
#include <cstddef>
#include <cstdint>

// Input procedure: fills `buffer` with up to `wanted` bytes, stores the count
// in `*delivered`; returns 0 while more may follow, 1 at the end of input, or
// a negative reader failure code.
using XML_InputProc = int (*)(uint8_t* buffer, int wanted, int* delivered, void* inputData);

// Reader results (input procedures may return the failure codes).
enum : int {
    BIS_EOF = -1,
    BIS_ERR_INPUT = -36,
    BIS_ERR_ENCODING = -37,
    BIS_ERR_SEEK = -38,
    BIS_ERR_MAXBUF = -39,
    BIS_ERR_MEMALLOC = -40,
};

// Parser error codes; XMLParser::ErrorString holds the formatted message.
enum XMLERRCODE : int {
    ERR_XMLP_NONE = 0,
    ERR_XMLP_MEMORY_ALLOC = 1,
    ERR_XMLP_READER_FATAL = 2,
    ERR_XMLP_INVALID_TOKEN = 3,
    ERR_XMLP_INVALID_NAME = 4,
    ERR_XMLP_INVALID_END_TAG = 5,
    ERR_XMLP_UNDEF_ENTITY = 6,
    ERR_XMLP_WS_NOT_ALLOWED = 7,
    ERR_XMLP_WS_REQUIRED = 8,
    ERR_XMLP_UNCLOSED_TAG = 9,
    ERR_XMLP_EXPECTED_FOUND = 10,
    ERR_XMLP_EXPECTED_TOKEN = 11,
    ERR_XMLP_MULTIPLE_TOP = 12,
    ERR_XMLP_INVALID_AT_TOP = 13,
    ERR_XMLP_UNDEF_NSPREFIX = 14,
    ERR_XMLP_DUPL_ATTRIBUTE = 15,
    ERR_XMLP_ENCODING = 16,
    ERR_XMLP_UNSUP_ENCODING = 17,
    ERR_XMLP_INVALID_DECL = 18,
    ERR_XMLP_INVALID_ATT_VALUE = 19,
    ERR_XMLP_ABORT = 20,
    ERR_XMLP_ILLEGAL_CHAR = 21,
    ERR_XMLP_RECURSIVE_ENTITY = 22,
    ERR_XMLP_IO = 23,
    ERR_XMLP_SWITCH_ENCODING = 24,
};

// Flags (XMLParser::XMLFlags); the default is XMLFLAG_NAMESPACES | XMLFLAG_DEFAULT_BIT2.
enum : int {
    XMLFLAG_NAMESPACES = 1 << 0,
    XMLFLAG_NAMESPACE_PREFIXES = 1 << 1,  // keep xmlns attributes in the attribute vector
    XMLFLAG_DEFAULT_BIT2 = 1 << 2,
    XMLFLAG_PRESERVE_WS_ATTRIBUTES = 1 << 5,
    XMLFLAG_PRESERVE_GENERAL_ENTITIES = 1 << 6,  // accepted; DTD strings are never freed early here
    XMLFLAG_SPLIT_CHARACTERS = 1 << 8,           // character runs arrive in pieces of 4091 bytes
    XMLFLAG_CHECK_ENCODING_ONLY = 1 << 9,
};

// One attribute as the start-element handler sees it. Strings are UTF-8,
// zero-terminated and valid only during the handler call.
struct XMLRuntimeAtt {
    const char* qname;
    const char* value;
    const char* uri;
    const char* localName;
};

// A handler result of XML_ABORT stops the parse with error 20.
constexpr int XML_ABORT = 1;
constexpr int XML_OK = 0;

struct XMLParser;
using XML_EventHandler = int (*)(void* userData);
using XML_StartElementHandler = int (*)(void* userData, const char* uri, const char* localName,
                                        const char* qName, const XMLRuntimeAtt* atts, int attCount);
using XML_EndElementHandler = int (*)(void* userData, const char* uri, const char* localName,
                                      const char* qName);
using XML_CharactersHandler = int (*)(void* userData, const char* chars, int length);
using XML_ProcessingInstructionHandler = int (*)(void* userData, const char* target, const char* data);
using XML_XmlDeclHandler = int (*)(void* userData, const char* version, const char* encoding,
                                   const char* standalone);
using XML_StartDTDHandler = int (*)(void* userData, const char* name, const char* publicId,
                                    const char* systemId, int hasInternalSubset);
using XML_EncodingAliasHandler = const char* (*)(void* userData, const char* declaredName);
using XML_ErrorHandler = void (*)(XMLParser* parser);

struct XMLParserState;

struct XMLParser {
    void* UserData;
    int XMLFlags;
    int ErrorCode;
    char ErrorString[128];
    int ErrorLine;
    int ErrorColumn;

    XML_EventHandler startDocumentHandler;
    XML_EventHandler endDocumentHandler;
    XML_EventHandler startCDATAHandler;
    XML_EventHandler endCDATAHandler;
    XML_EventHandler endDTDHandler;
    XML_CharactersHandler charactersHandler;
    XML_CharactersHandler ignorableWhitespaceHandler;
    XML_CharactersHandler commentHandler;
    XML_EncodingAliasHandler encodingAliasHandler;
    XML_StartElementHandler startElementHandler;
    XML_EndElementHandler endElementHandler;
    XML_ProcessingInstructionHandler processingInstructionHandler;
    XML_StartDTDHandler startDTDHandler;
    XML_XmlDeclHandler xmlDeclHandler;
    XML_ErrorHandler errorHandler;

    // The bytes the input procedure will deliver, when the caller knows
    // (0: not known). The whole input is gathered before parsing; with the
    // size known, room for it is made once instead of growing block by block.
    size_t InputSizeHint;

    // Attributes the document's start tags may still hold, namespace
    // declarations included. Each attribute takes one as the tag parser
    // reaches it; an attribute met when none is left stops the parse there,
    // inside its tag, with ERR_XMLP_ABORT, before the tag's remaining
    // attributes are read. XMLParser_Create sets SIZE_MAX (no bound); a
    // handler may change it during the parse.
    size_t AttributesLeft;

    XMLParserState* state;  // private to the parser
};

// Allocates a parser (flags 5, no handlers, no attribute bound) into *out and returns it; null
// (and *out null) when memory runs out.
XMLParser* XMLParser_Create(XMLParser** out);
// Parses one whole document: 1 without error, else 0 with ErrorCode set.
// `encoding` (or null) is applied before any byte is read.
int XMLParser_Parse(XMLParser* parser, XML_InputProc input, void* inputData, const char* encoding);
// The same on a document already in memory: `data` (`size` bytes, which
// must stay unchanged until the call returns) is read where it stands when
// it is UTF-8, without a copy; InputSizeHint plays no part.
int XMLParser_ParseMemory(XMLParser* parser, const char* data, size_t size, const char* encoding);
// Frees the parser; null is accepted.
void XMLParser_Free(XMLParser* parser);
// 1-based line and column (in characters) of the reading position; -1 when
// there is no parser or no input yet.
int XMLParser_GetCurrentLine(XMLParser* parser);
int XMLParser_GetCurrentColumn(XMLParser* parser);

// The message format of an error code ("" for an unknown code).
const char* XMLParser_ErrorFormat(int code);
