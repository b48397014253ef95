#pragma once
// The banded report engine's painting half: a page model painted on a
// printer, into a PDF file or in the print preview. Where no printer is
// installed, printing offers to save the paper as a PDF file instead.

#include <QString>

#include <functional>

#include "print/page_model.h"

class QPainter;
class QPrinter;
class QWidget;

namespace velmora::print {

enum class Destination { Printer, Preview };

// Paints every page; the painter is open on a device whose page is the
// model's whole sheet (no printer margins: the model has its own).
void PaintPages(const PageModel& model, QPainter& painter, QPrinter* printer);

// Writes the model as a PDF file; false with the reason when it cannot.
bool WritePdf(const PageModel& model, const QString& path, QString* error = nullptr);

// Hands the model to its destination: the print preview, or the default
// printer (a PDF file the user names when there is none). Returns when the
// preview is closed or the paper is out.
void ShowReport(const PageModel& model, Destination destination, QWidget* parent = nullptr);

// Where reports go instead (tests, or a program that collects papers);
// empty: the real destinations.
using ReportOutputHook = std::function<void(const PageModel& model, Destination destination)>;
void SetReportOutputHook(ReportOutputHook hook);

// The question asked when there is no printer; empty answer: not printed.
QString AskPdfFileName(const QString& title, QWidget* parent);

// True when the system has at least one printer.
bool HavePrinter();

}  // namespace velmora::print
