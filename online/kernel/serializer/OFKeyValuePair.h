#pragma once
// Two small carriers of the serialiser's folder:
//  - OFKeyValuePair: a text key and a retained object value (both may be
//    empty / null); releasing the pair releases the value.
//  - OFISerializerOCWrapper: a serialiser carried as an object argument. It
//    does not hold a reference: the serialiser must outlive the wrapper.
// core::Objects; one thread at a time.
#include <string>
#include <utility>

#include "online/kernel/serializer/OFISerializer.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFKeyValuePair : public core::Object {
public:
    static core::Ref<OFKeyValuePair> pairWithKey(OFText key, core::Object* value) {
        core::Ref<OFKeyValuePair> pair(new OFKeyValuePair);
        pair->setKey(std::move(key));
        pair->setValue(value);
        return pair;
    }
    static core::Ref<OFKeyValuePair> pair() { return core::Ref<OFKeyValuePair>(new OFKeyValuePair); }

    const OFText& key() const { return m_key; }
    core::Object* value() const { return m_value.get(); }
    void setKey(OFText key) { m_key = std::move(key); }
    void setValue(core::Object* value) { m_value = core::keepAlive(value); }

protected:
    OFKeyValuePair() = default;

private:
    OFText m_key;
    core::Ref<core::Object> m_value;
};

class OFISerializerOCWrapper : public core::Object {
public:
    static core::Ref<OFISerializerOCWrapper> wrapperWithStream(OFISerializer* stream) {
        core::Ref<OFISerializerOCWrapper> wrapper(new OFISerializerOCWrapper);
        wrapper->m_stream = stream;
        return wrapper;
    }
    OFISerializer* stream() const { return m_stream; }

protected:
    OFISerializerOCWrapper() = default;

private:
    OFISerializer* m_stream = nullptr;
};
