/*
 * Rules of the announcement windows as functions of plain values: the proposed expiry, the class
 * page link, which panel of the new-announcement window opens, the checks before storing, and
 * which links may be opened. The caller runs PanelsFor again with the choices made so far.
 * SubjectAfterDepartment updates the subject when a department is picked, and PrepareAnnouncement
 * decides at storing time.
 */
#include "domain/announcement_rules.h"

#include <QUrl>

namespace velmora {

QDate ProposedExpiry(const QDate& serverDate) { return serverDate.addDays(kAnnouncementDays); }

QString ClassPageLink(const QString& webServer, const QString& classCode) {
    QString base = webServer;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QStringLiteral("/c1/N_Show_Classd1?p_clid=") + classCode;
}

AnnouncementPanels PanelsFor(int aboutType, const QString& subject, bool coursesLoaded, bool subjectInCourses) {
    // Each call starts from the defaults, with every panel disabled and focus on the about-type;
    // an unknown about-type returns these defaults unchanged.
    AnnouncementPanels p;
    p.courseVisible = aboutType == afora::kCourse;
    switch (aboutType) {
        case afora::kNotChosen:
            p.aboutTypeEnabled = true;
            p.focus = AnnouncementFocus::kAboutType;
            return p;
        case afora::kTeachingStaff:
        case afora::kStudents:
        case afora::kPersonnel:
            p.mainEnabled = true;
            p.focus = AnnouncementFocus::kTitle;
            return p;
        case afora::kDepartment:
            if (!subject.isEmpty()) {
                // The subject's first two characters select the department: subject "AB123"
                // selects "AB".
                p.department = subject.left(2);
                p.mainEnabled = true;
                p.focus = AnnouncementFocus::kTitle;
            } else {
                p.departmentEnabled = true;
                p.focus = AnnouncementFocus::kDepartment;
            }
            return p;
        case afora::kCourse:
            // Without the course list, the caller must load the courses of the subject's
            // department and call again; until then no panel is enabled.
            if (!coursesLoaded) {
                p.needsCourses = true;
                p.coursePrefix = subject.left(2);
            }
            if (!subject.isEmpty()) {
                p.department = subject.left(2);
                p.course = subject;
                if (coursesLoaded && !subjectInCourses) {
                    p.courseEnabled = true;
                    p.focus = AnnouncementFocus::kCourse;
                } else if (coursesLoaded) {
                    p.mainEnabled = true;
                    p.focus = AnnouncementFocus::kTitle;
                } else {
                    // Decided again once the list is there.
                    p.focus = AnnouncementFocus::kCourse;
                }
            } else {
                p.departmentEnabled = true;
                p.focus = AnnouncementFocus::kDepartment;
            }
            return p;
        default: return p;
    }
}

QString SubjectAfterDepartment(const QString& subject, const QString& department, bool* reloadCourses) {
    if (reloadCourses) *reloadCourses = false;
    // A subject of more than two characters is kept. A shorter one, empty or only a department, is
    // replaced by the chosen department, and the caller is told to reload the courses.
    // reloadCourses may be null.
    if (subject.size() > 2) return subject;
    if (reloadCourses) *reloadCourses = true;
    return department;
}

AnnouncementToStore PrepareAnnouncement(int aboutType, const QString& subject, const QString& title,
                                        const QString& body, bool hasExpiry) {
    AnnouncementToStore out;
    out.subject = subject;
    // Announcements for teaching staff, students or personnel store "-" as subject, so they pass
    // the subject check whatever was chosen.
    if (aboutType == afora::kTeachingStaff || aboutType == afora::kStudents || aboutType == afora::kPersonnel)
        out.subject = QStringLiteral("-");
    if (out.subject.isEmpty()) {
        out.refusal = QStringLiteral("Ποιον αφορά??");
        return out;
    }
    if (title.trimmed().isEmpty()) {
        out.refusal = QStringLiteral("Ο Τίτλος είναι υποχρεωτικός");
        out.focusTitle = true;
        return out;
    }
    if (!hasExpiry) {
        out.refusal = QStringLiteral("Η ημερομηνία λήξης είναι υποχρεωτική");
        out.focusTitle = true;
        return out;
    }
    // The title is kept as typed: only the emptiness test trims.
    out.text = title;
    if (!body.isEmpty()) out.text += QLatin1Char('\n') + body;
    // A subject of only spaces passes the emptiness check above and is stored as "-".
    if (out.subject.trimmed().isEmpty()) out.subject = QStringLiteral("-");
    return out;
}

bool IsOpenableLink(const QString& url) {
    const QString text = url.trimmed();
    if (text.isEmpty()) return false;
    // Strict parsing rejects malformed text. The scheme is compared without case, mailto needs an
    // address in its path, and http or https needs a host.
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("mailto")) return !parsed.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

QString LinkNotOpenedText(const QString& url) {
    return QStringLiteral("Ο σύνδεσμος δεν ανοίγει: μόνο διευθύνσεις http, https και mailto.\n") + url.trimmed();
}

}  // namespace velmora
