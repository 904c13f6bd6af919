#pragma once
// What a status banner shows for a request: its text, its category and the
// data handed on to the screens that follow (the extended-credential flow
// receives notificationUserData). The banner code extends it.
//
// Immutable after creation; main thread.
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class OFNotificationData : public core::Object {
public:
    static core::Ref<OFNotificationData> dataWithText(std::string text, int category,
                                                      core::Object* userData = nullptr) {
        core::Ref<OFNotificationData> data(new OFNotificationData);
        data->m_text = std::move(text);
        data->m_category = category;
        data->m_userData = core::keepAlive(userData);
        return data;
    }
    const std::string& notificationText() const { return m_text; }
    int notificationCategory() const { return m_category; }
    core::Object* notificationUserData() const { return m_userData.get(); }

protected:
    OFNotificationData() = default;

private:
    std::string m_text;
    int m_category = 0;
    core::Ref<core::Object> m_userData;
};
