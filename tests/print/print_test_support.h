#pragma once
// Helpers of the print tests: the application object, the artifact folder,
// PDF files turned into PNG pages (pdftoppm) and text (pdftotext), and QR
// codes read back from a page picture (ZXingReader).

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QStringList>

#include "print/page_model.h"

namespace velmora::print::testing {

QApplication& PrintTestApp();

// build/test-artifacts/print/ (made when missing) and a file in it.
QString ArtifactPath(const QString& fileName);

// Runs a program; its standard output, or a null string when it could not
// run or failed (the reason in *error).
QString RunTool(const QString& program, const QStringList& arguments, QString* error = nullptr, int timeoutMs = 60000);

// Writes the PDF and its PNG pages (pdftoppm, 150 dpi): the PNG files.
QStringList WritePdfAndPages(const PageModel& model, const QString& pdfFileName);
// The text of a PDF file (pdftotext, laid out).
QString PdfText(const QString& pdfPath);
// The texts of the QR codes found on a picture.
QStringList DecodeQr(const QString& pngPath);

// The text items' texts of a page that lie in a band of heights (mm),
// left to right: one printed line.
QStringList LineAt(const Page& page, double topMm, double bottomMm);

}  // namespace velmora::print::testing
