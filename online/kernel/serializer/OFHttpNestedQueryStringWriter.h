#pragma once
// The output serialiser that turns io(name, value) calls into HTTP request
// parameters with nested names, one parameter per value, in call order.
//
// Names: a value `score` is "score" outside any scope, "high_score[score]"
// inside the scope high_score, "scores[]" inside the series scope scores,
// "scores[][score]" inside a scope opened within that series, and
// "a[b][score]" inside a, then b. Series counts never become parameters.
//
// Values, as texts: bool "1"/"0", int "%d", unsigned int "%u" (never
// negative), long long "%lld", float and double "%f"; texts as given (a nil
// text gives an empty value); byte strings as UTF-8 text (bytes that are not
// UTF-8 give an empty value and a log line). Binary data becomes a binary
// parameter of type "blob" named by the value's own name, without scopes.
//
// A nested object may be written into a hash-keyed binary stream
// (createSerializerForInnerStreamOfType) and handed back
// (storeInnerStreamOfType), which adds it as a binary parameter named by the
// current scope, of type "OFBinarySdbmKeyedWriter".
//
// OFSmartObject; one thread at a time. Parameter contract: OFHttpQueryParameter.h.
#include <string>
#include <vector>

#include "online/kernel/serializer/OFHttpQueryParameter.h"
#include "online/kernel/serializer/OFISerializer.h"

class OFHttpNestedQueryStringWriter : public OFOutputSerializer {
    OF_DECLARE_RTTI();

public:
    using ParameterList = std::vector<OFPointer<OFHttpQueryParameter>>;

    OFHttpNestedQueryStringWriter();

    const ParameterList& getQueryParameters() const { return m_parameters; }
    void addAsciiParameter(const std::string& name, const OFText& value);
    // Wraps a copy of the data in a new memory sink; data type "blob".
    void addBlobParameter(const std::string& name, const OFData& data);

    // The scope part of a parameter name; "" with no open scope.
    const std::string& getCurrentScope() const { return m_scopeName; }
    // The full parameter name of a value named `key` in the current scope.
    std::string formatScoped(const OFISerializerKey& key) const;

    bool supportsKeys() const override { return true; }
    void serializeNumElementsInScopeSeries(unsigned int&) override {}
    const OFRTTI* beginDecodeType() override { return nullptr; }
    void endDecodeType() override {}
    void beginEncodeType(const OFRTTI*) override {}
    void endEncodeType() override {}
    OFPointer<OFISerializer> createSerializerForInnerStreamOfType(const OFRTTI* type) override;
    void storeInnerStreamOfType(OFISerializer* inner, const OFRTTI* type) override;

protected:
    void nviIo(const OFISerializerKey& key, bool& value) override;
    void nviIo(const OFISerializerKey& key, int& value) override;
    void nviIo(const OFISerializerKey& key, unsigned int& value) override;
    void nviIo(const OFISerializerKey& key, long long& value) override;
    void nviIo(const OFISerializerKey& key, float& value) override;
    void nviIo(const OFISerializerKey& key, double& value) override;
    void nviIo(const OFISerializerKey& key, std::string& bytes) override;
    void nviIo(const OFISerializerKey& key, OFText& text) override;
    void nviIo(const OFISerializerKey& key, OFData& data) override;
    void onScopePushed(const OFISerializerKey& key) override;
    void onScopePopped(const OFISerializerKey& key) override;

private:
    void addScoped(const OFISerializerKey& key, OFText value);

    ParameterList m_parameters;
    // getCurrentScope(), kept as scopes open and close, with its length
    // before each open scope.
    std::string m_scopeName;
    std::vector<size_t> m_scopeNameLengths;
};
