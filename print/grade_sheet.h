#pragma once
// The grade sheet of a class: the draft (sheet kind 1) at any time, the
// definitive sheet (kind 2) after the final delivery, with the server's
// code (and its QR code), the place and date and the teacher's name.

#include <QList>
#include <QString>

#include "print/page_model.h"

namespace velmora {
class Session;
}

namespace velmora::print {

enum class SheetOrder { Natural = 0, Name = 1, StudentId = 2, FinalGrade = 3 };

struct GradeSheetPaper {
    QString institution, school, department;
    QString title;  // "Βαθμολογία μαθήματος (Οριστική)" or "(Προσωρινή)"
    QString classCode, courseTitle;
    QString yearCaption, year, termCaption, term;
    QString dt1, dt2, dt3, dt0;  // the delivery dates
    QString printDate;
    bool definitive = false;  // sheet kind 2: footer and code
    QString code;             // the code label, "ID=" + code on the definitive sheet
    QString placeAndDate, teacher;
    bool laboratory = false;
    QList<Row> students;  // AA, DSC, PEREISAG, DEG1, DEG2, DEG3, DEG, COMM
};

// The sort question's options, in order (answers 1 to 3).
QStringList SheetOrderOptions();
// The students' statement for a class and an answer of the sort question.
QString SheetStudentsSql(const QString& classCode, int answer);

GradeSheetPaper LoadGradeSheet(const Session& session, const QString& classCode, int sheetKind, int sortAnswer);
BandedReport GradeSheetReport(const GradeSheetPaper& paper);
PageModel GradeSheetPrintOut(const Session& session, const QString& classCode, int sheetKind, int sortAnswer);

// The routine the session's services carry: asks the order, builds the
// sheet and shows it in the preview.
void PrintGradeSheet(const Session& session, const QString& classCode, int sheetKind);

}  // namespace velmora::print
