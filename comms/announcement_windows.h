#pragma once
// The announcement windows: TQV3InAnakoinF ("Καταχώρηση νέας ανακοίνωσης")
// posts one announcement of the logged-in sender, walking the user through
// what it is about one panel at a time; TQV3ANAKOINF lists and searches the
// announcements and opens their web or mail links.

#include <QDate>
#include <QString>
#include <QUrl>

#include <functional>

#include "comms/comms_grid.h"
#include "dialogs/f102_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace velmora {

class Session;
class TETASTA;
class TETDTEdit;
class TETDTPREdit;
class TETwwDBCBox1;
class TETwwDBGrid;

class TQV3InAnakoinF : public TF102Form {
    Q_OBJECT
public:
    // aboutType 0..5; subject: AFORAID so far (may be empty); classCode and
    // linkFlag 1: propose the class's web page as the link.
    TQV3InAnakoinF(Session& session, int aboutType, const QString& sender, const QString& subject,
                   const QString& classCode, int linkFlag, QWidget* parent = nullptr);

    // Opens the panel for what is chosen so far (after the window shows).
    void RunPanelLogic();
    // "Καταχώρηση": checks, stores and closes with OK; false when refused or
    // the insert failed (the window stays open).
    bool SaveClick();
    static QString InsertSQL(const QString& sender, int aboutType, const QString& subject, const QString& text,
                             const QString& url, const QDate& expiry);
    static QString CoursesSQL(const QString& prefix);

    UserPrompts prompts;

    int AboutType() const { return aboutType_; }
    QString Subject() const { return subject_; }
    bool CoursesLoaded() const { return coursesLoaded_; }

    QLineEdit* edSender() const { return edSender_; }
    TETwwDBCBox1* cbAfora() const { return cbAfora_; }
    TETwwDBCBox1* cbDept() const { return cbDept_; }
    TETwwDBCBox1* cbCourse() const { return cbCourse_; }
    QLineEdit* edTitle() const { return edTitle_; }
    QPlainTextEdit* mmText() const { return mmText_; }
    QLineEdit* edURL() const { return edURL_; }
    TETDTEdit* edExpiry() const { return edExpiry_; }
    QPushButton* btnSave() const { return btnSave_; }
    QPushButton* btnExit() const { return btnExit_; }
    QWidget* pnlAfora() const { return pnlAfora_; }
    QWidget* pnlDept() const { return pnlDept_; }
    QWidget* pnlCourse() const { return pnlCourse_; }
    QWidget* pnlMain() const { return pnlMain_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AboutTypeChosen(const QString& value);
    void DepartmentChosen(const QString& value);
    void CourseChosen(const QString& value);
    void LoadCourses(const QString& prefix);

    Session& session_;
    QString sender_;
    QString subject_;
    QString classCode_;
    int aboutType_ = 0;
    int linkFlag_ = 0;
    bool shown_ = false;
    bool coursesLoaded_ = false;

    QLineEdit* edSender_;
    QPushButton* btnExit_;
    QWidget* pnlAfora_;
    QWidget* pnlDept_;
    QWidget* pnlCourse_;
    QWidget* pnlMain_;
    TETwwDBCBox1* cbAfora_;
    TETwwDBCBox1* cbDept_;
    TETwwDBCBox1* cbCourse_;
    QLineEdit* edTitle_;
    QPlainTextEdit* mmText_;
    QLineEdit* edURL_;
    TETDTEdit* edExpiry_;
    QPushButton* btnSave_;
};

// Posts a new announcement; does nothing without a sender.
void NewAnnouncement(Session& session, int aboutType, const QString& sender, const QString& subject,
                     const QString& classCode, int linkFlag);

// The address of the institute's web server for the class-page links (the
// named parameter "WWW_ServerURL").
QString WebServerAddress();

class TQV3ANAKOINF : public TF102Form {
    Q_OBJECT
public:
    explicit TQV3ANAKOINF(Session& session, QWidget* parent = nullptr);

    // "Ανεύρεση": the list for the filters.
    void SearchClick();
    QString SearchSQL() const;
    // "Νέα Ανακοίνωση".
    void NewClick();
    // Double-click on a row: opens its link when it is a web or mail address.
    void OpenLinkOfRow(int row);
    // How links are opened (the desktop's browser or mail program by
    // default); tests watch it.
    std::function<bool(const QUrl&)> linkOpener;
    UserPrompts prompts;

    TETwwDBCBox1* cbAfora() const { return cbAfora_; }
    TETwwDBCBox1* cbDept() const { return cbDept_; }
    TETDTPREdit* edPeriod() const { return edPeriod_; }
    QCheckBox* chkActive() const { return chkActive_; }
    QPushButton* btnSearch() const { return btnSearch_; }
    QPushButton* btnNew() const { return btnNew_; }
    TETwwDBGrid* Grid() const { return grid_; }
    TETASTA* List() const { return list_; }

private:
    Session& session_;
    TETwwDBCBox1* cbAfora_;
    QWidget* pnlDept_;
    TETwwDBCBox1* cbDept_;
    TETDTPREdit* edPeriod_;
    QCheckBox* chkActive_;
    QPushButton* btnSearch_;
    QPushButton* btnNew_;
    TETASTA* list_;
    TETwwDBGrid* grid_;
};

// The announcement list (the staff button "Ανακοίνωσεις").
void ShowAnnouncements(Session& session);

}  // namespace velmora
