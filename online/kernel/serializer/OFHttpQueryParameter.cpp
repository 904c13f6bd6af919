/*
 * Renders one parameter for the wire, either as an escaped name=value pair or as the headers and
 * body of a single multipart part.
 */
#include "online/kernel/serializer/OFHttpQueryParameter.h"

#include "online/kernel/serializer/OFStringUtility.h"

std::string OFHttpAsciiParameter::getAsUrlParameter() const {
    // Each side is escaped separately, so the "=" between them stays a plain separator.
    return OFStringUtility::convertToValidParameter(getName()) + "=" +
           OFStringUtility::convertToValidParameter(getValueAsString());
}

void OFHttpAsciiParameter::appendToMultipartFormData(std::string& body) const {
    body += "Content-Disposition: form-data; name=\"" + getName() + "\"\r\n";
    body += "\r\n";
    body += getValueAsString();
    body += "\r\n";
}

void OFHttpBinaryParameter::appendToMultipartFormData(std::string& body) const {
    body += "Content-Disposition: form-data; name=\"" + getName() + "\"; filename=\"" + getName() + "." +
            m_dataType + "\"\r\n";
    body += "Content-Type: " + m_dataType + "\r\n";
    body += "Content-Transfer-Encoding: binary\r\n";
    body += "\r\n";
    // Appended by pointer and length, so zero bytes inside the data do not cut it short.
    body.append(reinterpret_cast<const char*>(m_data->getDataBuffer()), m_data->getDataSize());
    body += "\r\n";
}
