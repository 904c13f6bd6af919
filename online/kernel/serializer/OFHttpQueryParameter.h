#pragma once
// One HTTP request parameter collected by OFHttpNestedQueryStringWriter: a
// name (nested names such as high_scores[][score]) and either a text value
// (OFHttpAsciiParameter) or bytes with a data type (OFHttpBinaryParameter,
// data type "blob" for plain binary values).
//
// Contract for the request signing and sending code: names and text values
// are held exactly as given, unescaped (escaping belongs to whoever puts
// them on the wire: OFStringUtility); a nil text value reads as the empty
// text. A binary parameter's bytes are read from its memory sink when asked,
// so bytes written to the sink later (a nested stream's closing record) are
// included. getAsUrlParameter() escapes name and value ("name=value"; empty
// for a binary parameter). appendToMultipartFormData() appends one part's
// text without its boundary lines:
//   text:   Content-Disposition: form-data; name="N"\r\n \r\n VALUE \r\n
//   binary: Content-Disposition: form-data; name="N"; filename="N.T"\r\n
//           Content-Type: T\r\n Content-Transfer-Encoding: binary\r\n \r\n
//           BYTES \r\n
//
// OFSmartObjects; immutable once made except for the sink's bytes.
#include <string>

#include "online/kernel/serializer/OFBinarySink.h"
#include "online/kernel/serializer/OFISerializer.h"

class OFHttpQueryParameter : public OFSmartObject {
public:
    const std::string& getName() const { return m_name; }
    virtual bool isBinary() const = 0;
    virtual std::string getAsUrlParameter() const = 0;
    virtual void appendToMultipartFormData(std::string& body) const = 0;
    // The text value (empty for nil and for binary parameters).
    virtual std::string getValueAsString() const = 0;

protected:
    explicit OFHttpQueryParameter(std::string name) : m_name(std::move(name)) {}

private:
    std::string m_name;
};

class OFHttpAsciiParameter : public OFHttpQueryParameter {
public:
    OFHttpAsciiParameter(std::string name, OFText value)
        : OFHttpQueryParameter(std::move(name)), m_value(std::move(value)) {}

    const OFText& getValue() const { return m_value; }
    bool isBinary() const override { return false; }
    std::string getAsUrlParameter() const override;
    void appendToMultipartFormData(std::string& body) const override;
    std::string getValueAsString() const override { return m_value.value_or(std::string()); }

private:
    OFText m_value;
};

class OFHttpBinaryParameter : public OFHttpQueryParameter {
public:
    OFHttpBinaryParameter(std::string name, std::string dataType, OFBinaryMemorySink* data)
        : OFHttpQueryParameter(std::move(name)), m_dataType(std::move(dataType)), m_data(data) {}

    const std::string& getDataType() const { return m_dataType; }
    // Never null.
    OFBinaryMemorySink* getData() const { return m_data.get(); }
    bool isBinary() const override { return true; }
    std::string getAsUrlParameter() const override { return {}; }
    void appendToMultipartFormData(std::string& body) const override;
    std::string getValueAsString() const override { return {}; }

private:
    std::string m_dataType;
    OFPointer<OFBinaryMemorySink> m_data;
};
