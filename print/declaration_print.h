#pragma once
// The printed declaration ("ΔΗΛΩΣΗ ΑΤΟΜΙΚΟΥ ΠΡΟΓΡΑΜΜΑΤΟΣ ΣΠΟΥΔΩΝ &
// ΕΓΓΡΑΦΗΣ") of one registration: the validated copy carries the server's
// identification code (and its QR code) and goes to the printer; the plain
// copy carries the void mark and is shown in the preview.

#include <QList>
#include <QString>

#include "print/declaration_hours.h"
#include "print/page_model.h"

namespace velmora {
class Session;
}

namespace velmora::print {

// What the paper shows, read from the server (LoadDeclarationPaper) or
// built by hand in tests.
struct DeclarationPaper {
    QString institution, school, department;
    QString yearCaption, year, termCaption, term;
    QString voidMark;  // the plain copy's mark; empty on the validated copy
    QString code;      // the identification code; empty when none
    bool validated = false;
    Row student;            // the STUD row's fields
    QString origin;         // "(Απο Κατάταξη)", "(Απο Μετεγγραφή)" or empty
    QList<Row> classes;     // ID1, NAME, TELIKO_1, DIMO, FORTOSERG, XARAKTHR, PARAKOL_1, HOURS
    DeclHours hours;
    QString date;           // the registration's date, dd/mm/yyyy
    QString declarant;      // "O ΔΗΛΩΝ" / "Η ΔΗΛΟΥΣΑ"
    QString title;          // the document's title
};

// The plain copy's mark (its last three letters are Latin X).
QString VoidMarkText();
// The origin words of a student's KATAT and DTMETAGAPO.
QString OriginWords(const QString& katat, const QString& dtMetagApo);

// Reads the registration's paper through the session; for the validated
// copy asks the server for the identification code.
PageModel DeclarationPrintOut(const Session& session, const QString& student, const QString& registration,
                              bool validated);
DeclarationPaper LoadDeclarationPaper(const Session& session, const QString& student, const QString& registration,
                                      bool validated);

// The report of a paper.
BandedReport DeclarationReport(const DeclarationPaper& paper);

// The routine the session's services carry: builds the paper, then prints
// the validated copy or previews the plain one.
void ShowDeclPrint(const Session& session, const QString& student, const QString& registration, bool validated);

}  // namespace velmora::print
