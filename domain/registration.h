#pragma once
// The entry to the course declaration: who may open it, and the student's
// registration row (STUDREG) of the department's current registration
// period, found or created.

#include <QDate>
#include <QString>

#include <functional>

#include "data/session.h"

namespace velmora {

// Inserts the student's next registration row (SEM one more than his
// highest) for the period, dated the given day or, for a null date, the
// server's today, and commits. False, with nothing written and no message,
// unless the student's STATE on the server is 1.
bool NewRegistration(const Session& session, const QString& student, const QString& period, const QDate& date = QDate());

// The course declaration window, given the student code and the
// registration number; the program installs the student library's window.
using DeclarationWindowOpener = std::function<void(const QString& student, const QString& registration)>;
QString DeclarationWindowMissingText();

// The named parameter naming a login that may open its declaration while
// declarations are closed (for trying the declaration out of season);
// empty, and so nobody, unless set.
inline constexpr const char* kDeclarationTestLoginParam = "DHL_TEST_LOGIN";

// The main window's entry to the course declaration for the logged-in user
// (login, category and the STATE of the user's own record): checks that the
// user is a student, that declarations are open for his department and that
// he is active, finds or creates his registration of the current period and
// opens the declaration window (none: the message of
// DeclarationWindowMissingText). Refusals are shown in the message window.
// True when the window was opened.
bool OpenDeclaration(Session& session, const QString& login, Category category, const QString& userState,
                     const DeclarationWindowOpener& opener);

}  // namespace velmora
