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
    if (dataset == nullptr) return;
    dataset->ReadOnly = true;
    for (int f = 0; f < dataset->FieldCount(); ++f) dataset->FieldSettings(f).visible = false;
    for (const GridColumn& column : columns) {
        const int f = dataset->FindField(column.field);
        if (f < 0) continue;
        FieldDef& def = dataset->FieldSettings(f);
        def.visible = true;
        def.displayLabel = column.title;
        if (column.width > 0) def.displayWidth = column.width;
        if (!column.format.isEmpty()) def.displayFormat = column.format;
    }
    grid.Model()->RefreshColumns();
    // The fields come in the statement's order; the grid shows the listed one.
    QHeaderView* header = grid.horizontalHeader();
    int position = 0;
    for (const GridColumn& column : columns) {
        const int logical = grid.Model()->FieldColumn(column.field);
        if (logical < 0) continue;
        const int visual = header->visualIndex(logical);
        if (visual != position) header->moveSection(visual, position);
        ++position;
    }
    if (QWidget* window = grid.window(); window != nullptr && window != &grid) WidenToShowAllColumns(*window, grid);
}

void WidenToShowAllColumns(QWidget& window, const DataGridBase& grid) {
    // The grids of these windows span them, inside the layout's margins.
    int around = 0;
    if (const QLayout* layout = window.layout())
        around = layout->contentsMargins().left() + layout->contentsMargins().right();
    int wanted = std::max(window.width(), grid.WidthForAllColumns() + around);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    window.resize(wanted, window.height());
}

bool IsOwnLoadedStudent(const Session& session, const QString& studentCode) {
    if (studentCode.trimmed().isEmpty()) return false;
    if (studentCode.compare(session.LoginUser(), Qt::CaseInsensitive) != 0) return false;
    const TETInfoOb* user = session.UserRecord();
    return user != nullptr &&
           user->GetValue(QStringLiteral("ID")).trimmed().compare(studentCode.trimmed(), Qt::CaseInsensitive) == 0;
}

QString RowText(const Dataset& dataset, int row, const QString& field) {
    const int f = dataset.FindField(field);
    if (f < 0 || row < 0 || row >= dataset.RecordCount()) return {};
    return VarStr(dataset.CellValue(row, f));
}

double RowFloat(const Dataset& dataset, int row, const QString& field) {
    const int f = dataset.FindField(field);
    if (f < 0 || row < 0 || row >= dataset.RecordCount()) return 0;
    const QVariant v = dataset.CellValue(row, f);
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const double x = v.toDouble(&ok);
    return ok ? x : StrFloat(v.toString());
}

QString FieldNameOf(const Dataset& dataset, int field) {
    return field >= 0 && field < dataset.FieldCount() ? dataset.Field(field).name : QString();
}

QVariant Background(const QColor& colour) {
    if (!colour.isValid()) return {};
    return QBrush(colour);
}

}  // namespace velmora
