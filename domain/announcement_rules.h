#pragma once
// Rules of the announcement windows: which panel of the new-announcement
// window is open for what the user has chosen so far, what is stored, and
// which links the desktop may open. Pure functions over plain values.

#include <QDate>
#include <QString>

namespace velmora {

// What an announcement is about (ANAKOIN.AFORA_TYPE).
namespace afora {
inline constexpr int kNotChosen = 0;
inline constexpr int kCourse = 1;
inline constexpr int kDepartment = 2;
inline constexpr int kTeachingStaff = 3;
inline constexpr int kStudents = 4;
inline constexpr int kPersonnel = 5;
}  // namespace afora

// The days an announcement is proposed to last.
inline constexpr int kAnnouncementDays = 60;
QDate ProposedExpiry(const QDate& serverDate);

// The link to a class's page on the institute's web server.
QString ClassPageLink(const QString& webServer, const QString& classCode);

// Which of the new-announcement window's panels is open.
enum class AnnouncementFocus { kAboutType, kDepartment, kCourse, kTitle };

struct AnnouncementPanels {
    bool aboutTypeEnabled = false;
    bool departmentEnabled = false;
    bool courseVisible = false;
    bool courseEnabled = false;
    bool mainEnabled = false;
    AnnouncementFocus focus = AnnouncementFocus::kAboutType;
    QString department;  // to choose in the department combo (empty: leave it)
    QString course;      // to choose in the course combo (empty: leave it)
    bool needsCourses = false;  // the course list must be (re)loaded first
    QString coursePrefix;       // for that list: the department of the subject
};

// The panels for the about-type and the subject code so far. coursesLoaded:
// the course list is loaded; subjectInCourses: the subject is one of its
// courses (only read for about-type 1 once the list is loaded).
AnnouncementPanels PanelsFor(int aboutType, const QString& subject, bool coursesLoaded, bool subjectInCourses);

// Choosing a department while the subject is no course yet makes it the
// subject (and the course list must be reloaded); the new subject.
QString SubjectAfterDepartment(const QString& subject, const QString& department, bool* reloadCourses);

// What a new announcement stores, or why it is refused.
struct AnnouncementToStore {
    QString refusal;   // the message; empty when it may be stored
    bool focusTitle = false;
    QString subject;   // AFORAID
    QString text;      // DSC: the title, then a line break and the text when there is one
};
AnnouncementToStore PrepareAnnouncement(int aboutType, const QString& subject, const QString& title,
                                        const QString& body, bool hasExpiry);

// The desktop opens only web and mail addresses; anything else (file:,
// javascript:, a program path) is refused.
bool IsOpenableLink(const QString& url);
QString LinkNotOpenedText(const QString& url);

}  // namespace velmora
