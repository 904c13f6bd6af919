#pragma once
// What a status banner shows: its text, the bundle picture beside it, its
// category and type (what the game's notification delegate is told), and
// the data handed on to the screens that follow (the extended-credential
// flow receives notificationUserData).
//
// Main thread.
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
    static core::Ref<OFNotificationData> dataWithTextCategoryAndType(std::string text, int category,
                                                                     int type) {
        core::Ref<OFNotificationData> data = dataWithText(std::move(text), category);
        data->m_type = type;
        return data;
    }
    // A notice of its own with the same text, picture, category, type and data.
    core::Ref<OFNotificationData> copy() const {
        core::Ref<OFNotificationData> data = dataWithTextCategoryAndType(m_text, m_category, m_type);
        data->m_imageName = m_imageName;
        data->m_userData = m_userData;
        return data;
    }
    // Category 1: notices of calls made from dashboard pages.
    static core::Ref<OFNotificationData> foreGroundDataWithText(std::string text) {
        return dataWithText(std::move(text), 1);
    }

    const std::string& notificationText() const { return m_text; }
    int notificationCategory() const { return m_category; }
    int notificationType() const { return m_type; }
    const std::string& imageName() const { return m_imageName; }
    core::Object* notificationUserData() const { return m_userData.get(); }
    void setNotificationText(std::string text) { m_text = std::move(text); }
    void setImageName(std::string name) { m_imageName = std::move(name); }
    void setNotificationCategory(int category) { m_category = category; }
    void setNotificationType(int type) { m_type = type; }
    void setNotificationUserData(core::Object* data) { m_userData = core::keepAlive(data); }

protected:
    OFNotificationData() = default;

private:
    std::string m_text;
    std::string m_imageName;
    int m_category = 0;
    int m_type = 0;
    core::Ref<core::Object> m_userData;
};
