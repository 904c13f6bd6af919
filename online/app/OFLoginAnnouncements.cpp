/*
 * Joins the session's participants for exactly its own lifetime, so the session holds no pointer
 * to a destroyed object, and turns each login check with a positive user id into one download
 * request.
 */
#include "online/app/OFLoginAnnouncements.h"

#include "online/client/front/OFClientContext.h"
#include "online/client/front/OFClientServices.h"
#include "online/services/community/OFAnnouncementService.h"

OFLoginAnnouncements::OFLoginAnnouncements() {
    OFSessionParticipants::add(this);
}

OFLoginAnnouncements::~OFLoginAnnouncements() {
    OFSessionParticipants::remove(this);
}

void OFLoginAnnouncements::loginChecked(const std::string& userId) {
    if (OFUserIdValue(userId) <= 0) return;
    if (OFAnnouncementService* announcements = OFClientServices::get<OFAnnouncementService>())
        announcements->downloadAnnouncements();
}
