/*
 * Holds what the student windows share: two entry points that open a window only for a student
 * session, the read-only column setup each window runs after opening its dataset, the check that a
 * student code is the session's own loaded record, and the colour-to-brush conversion for cell
 * hooks.
 */
#include "student/student_windows.h"

#include <QBrush>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>

#include <algorithm>

#include "controls/data_grid.h"
#include "data/dataset.h"
#include "data/session.h"
#include "student/grades_window.h"
#include "student/history_window.h"
#include "student/labgroups_window.h"
#include "student/programme_window.h"
#include "util/strings.h"

namespace velmora {

void OpenMyGrades(const Session& session, const QString& login) {
    if (session.IsStudent()) ShowProgrammeGrades(session, login);
}

void OpenOldDeclarations(const Session& session, const QString& login) {
    if (session.IsStudent()) ShowDeclHistory(session, login);
}

void SetGridColumns(DataGridBase& grid, const QList<GridColumn>& columns) {
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dataset* dataset = grid.GetDataset();
    // With no dataset, only the selection and edit settings apply; the columns and widening are
    // skipped.
    if (dataset == nullptr) return;
    dataset->ReadOnly = true;
    ShowGridColumns(grid, columns);
    // Widens only when the grid sits inside another window, never the grid itself.
    if (QWidget* window = grid.window(); window != nullptr && window != &grid) WidenWindowToGrid(*window, grid);
}

bool IsOwnLoadedStudent(const Session& session, const QString& studentCode) {
    if (studentCode.trimmed().isEmpty()) return false;
    // The login compare ignores case but does not trim the code, so a padded code fails here even
    // though the later ID compare trims both sides.
    if (studentCode.compare(session.LoginUser(), Qt::CaseInsensitive) != 0) return false;
    const TETInfoOb* user = session.UserRecord();
    return user != nullptr &&
           user->GetValue(QStringLiteral("ID")).trimmed().compare(studentCode.trimmed(), Qt::CaseInsensitive) == 0;
}

QVariant Background(const QColor& colour) {
    if (!colour.isValid()) return {};
    return QBrush(colour);
}

}  // namespace velmora
