#pragma once
// The records of achievements: OFAchievement (XML "achievement"; the
// server's pages, the bootstrap's list and the offline configuration, and the
// rows of the local store) and OFUnlockedAchievement (XML
// "unlocked_achievement", one entry of the server's answer to an upload).
//
// The game reaches achievements through OFAchievementService (unlock,
// progress); a record here only carries values.
//
// Main thread. Records are values owned by the series or arrays that hold them.
#include <cstdint>
#include <optional>
#include <string>

#include "online/client/net/OFImageDownload.h"
#include "online/client/resource/OFResource.h"

class OFSqlQuery;

class OFAchievement : public OFResource {
public:
    static const OFResourceClass kClass;
    static core::Ref<core::Object> create();
    static core::Ref<OFAchievement> withId(const std::string& id);
    // A row of the definition queries (columns by name: id, title, description,
    // gamerscore, icon_file_name, is_secret, position, start_version,
    // end_version, unlocked_date). The percent is the caller's to set.
    static core::Ref<OFAchievement> fromLocalRow(OFSqlQuery& row);

    const char* getResourceName() const override { return "achievement"; }
    const char* getResourceDiscoveredNotification() const override {
        return "zaruzudiv_achievement_discovered";
    }
    const OFResourceDataMap& getDataMap() const override;

    bool isUnlocked() const { return percentComplete >= 100.0; }

    // The icon at iconUrl, reported to the achievement delegate
    // (OFAchievementProgress.h): from the shared image cache at once
    // (reported before this returns; null handle), else downloaded once
    // (OFRecordPicture). Releasing the record cancels its download.
    core::Ref<OFRequestHandle> getIcon();
    bool isDownloadingIcon() const { return !m_iconDownload.isEmpty(); }

    // XML setters (texts as the server sends them).
    void setTitle(const std::string& v) { title = v; }
    void setDescription(const std::string& v) { description = v; }
    void setGamerscoreFromString(const std::string& v);
    void setIconUrl(const std::string& v) { iconUrl = v; }
    void setIsSecretFromString(const std::string& v);
    void setPercentCompleteFromString(const std::string& v);
    void setIsUnlockedByComparedToUserFromString(const std::string& v);
    void setComparedToUserId(const std::string& v) { comparedToUserId = v; }
    // Unparsable text leaves no date (OFParseRecordDate).
    void setUnlockDateFromString(const std::string& v);
    void setPositionFromString(const std::string& v);
    void setEndVersion(const std::string& v) { endVersion = v; }
    void setStartVersion(const std::string& v) { startVersion = v; }

    std::string title;
    std::string description;
    uint32_t gamerscore = 0;
    std::string iconUrl;
    bool isSecret = false;
    double percentComplete = 0.0;
    std::optional<int64_t> unlockDate;  // seconds since 1970
    bool isUnlockedByComparedToUser = false;
    std::string comparedToUserId;
    std::string endVersion;
    std::string startVersion;
    uint32_t position = 0;

protected:
    OFAchievement() = default;

private:
    OFImageDownloadHolder m_iconDownload;
};

class OFUnlockedAchievement : public OFResource {
public:
    static const OFResourceClass kClass;
    static core::Ref<core::Object> create();
    const char* getResourceName() const override { return "unlocked_achievement"; }
    const OFResourceDataMap& getDataMap() const override;

    void setAchievement(const core::Ref<core::Object>& record);
    // "invalid" exactly marks an entry the server refused.
    void setResult(const std::string& v) { isInvalidResult = v == "invalid"; }
    void setPercentCompleteFromString(const std::string& v);

    core::Ref<OFAchievement> achievement;
    bool isInvalidResult = false;
    double percentComplete = 0.0;

protected:
    OFUnlockedAchievement() = default;
};
