#pragma once
// The student's smaller windows (grades, declaration history, study
// programme, laboratory groups) and what they share: the read-only grid
// layout and cell colours, and who may open a window about a student.

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include "controls/data_grid.h"

class QWidget;

namespace velmora {

class Dataset;
class Session;

// What the main window's student buttons open (the program installs them,
// app/window_libraries.cpp): the grades and the earlier declarations of the
// login, for a student only.
void OpenMyGrades(const Session& session, const QString& login);
void OpenOldDeclarations(const Session& session, const QString& login);

// Makes the grid read-only with whole-row selection, and shows exactly these
// fields, in this order; every other field of the dataset is hidden; the
// window widens to show them all (up to the screen). Run it after each
// open, since an open rebuilds the fields.
void SetGridColumns(DataGridBase& grid, const QList<GridColumn>& columns);

// A window about a student opens only for the session's logged-in student
// himself, once his record has been loaded.
bool IsOwnLoadedStudent(const Session& session, const QString& studentCode);


// The cell colours of the windows.
namespace cell {
inline const QColor kYellow{255, 255, 0};
inline const QColor kSilver{192, 192, 192};
inline const QColor kLime{0, 255, 0};
inline const QColor kAqua{0, 255, 255};
inline const QColor kFuchsia{255, 0, 255};
}  // namespace cell

// A background for the cell style hook; nothing for an invalid colour.
QVariant Background(const QColor& colour);

}  // namespace velmora
