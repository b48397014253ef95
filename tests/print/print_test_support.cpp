/*
 * Helpers for the print tests that put their output in an artifact folder and run outside tools
 * through one process runner. A PDF becomes PNG pages through pdftoppm and text through pdftotext,
 * and a PNG is scanned for QR codes through ZXingReader. RunTool returns a null string on failure
 * and a non-null string on success, even when the output is empty, and that is how each caller
 * tells a failed run from one that printed nothing. LineAt works on the page model alone and runs
 * no tool.
 */
#include "print_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

#include "print/report_output.h"
#include "tests/support/test_application.h"

namespace velmora::print::testing {

// Every print test gets its application through this one call, so all the tests in the run share
// the same application object.
QApplication& PrintTestApp() { return velmora::testing::TestApplication("print_tests"); }

QString ArtifactPath(const QString& fileName) {
    // The shuffled run goes on beside the plain one: its files go apart so
    // the two never write the same file at once.
    const QString dir = QStringLiteral(VELMORA_PRINT_ARTIFACT_DIR) +
                        (GTEST_FLAG_GET(shuffle) ? QStringLiteral("/shuffled") : QString());
    // mkpath succeeds when the folder already exists, so repeated calls are harmless.
    QDir().mkpath(dir);
    return QDir(dir).filePath(fileName);
}

// The run has three stages, each with its own limit: 10 s to start, timeoutMs to finish, then a
// zero exit code. Any stage that fails returns a null string and, when error is given, the reason.
QString RunTool(const QString& program, const QStringList& arguments, QString* error, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        if (error) *error = program + QStringLiteral(" did not start");
        return {};
    }
    if (!process.waitForFinished(timeoutMs)) {
        // A process that has been killed is waited for again so it is reaped before the QProcess
        // object is destroyed.
        process.kill();
        process.waitForFinished();
        if (error) *error = program + QStringLiteral(" took too long");
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // A successful run that printed nothing can yield a null string, so it is turned into an
    // empty, non-null one and is not taken for a failure.
    return out.isNull() ? QStringLiteral("") : out;
}

QStringList WritePdfAndPages(const PageModel& model, const QString& pdfFileName) {
    const QString pdf = ArtifactPath(pdfFileName);
    QString error;
    EXPECT_TRUE(WritePdf(model, pdf, &error)) << error.toStdString();
    // Drops the four characters of ".pdf" to get the page prefix: "a/b.pdf" becomes "a/b", and
    // pdftoppm then writes "a/b-1.png" and so on.
    const QString stem = pdf.left(pdf.size() - 4);
    // Old pages of an earlier run must not be taken for this one's.
    const QFileInfo info(stem);
    for (const QString& old : QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*.png")}))
        QFile::remove(QDir(info.path()).filePath(old));
    const QString out = RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"),
                                                             QStringLiteral("-png"), pdf, stem},
                                &error);
    // An empty output is still a success here, because RunTool keeps failure apart as a null
    // string.
    EXPECT_FALSE(out.isNull()) << error.toStdString();
    QStringList pages;
    // The pages are listed by name, so they come in page order as long as their numbers have the
    // same width.
    for (const QString& png : QDir(info.path()).entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files,
                                                          QDir::Name))
        pages.append(QDir(info.path()).filePath(png));
    return pages;
}

QString PdfText(const QString& pdfPath) {
    QString error;
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")}, &error);
    EXPECT_FALSE(text.isNull()) << error.toStdString();
    return text;
}

QStringList DecodeQr(const QString& pngPath) {
    QString error;
    const QString out = RunTool(QStringLiteral("ZXingReader"),
                                {QStringLiteral("-format"), QStringLiteral("QRCode"), QStringLiteral("-1"), pngPath}, &error);
    QStringList texts;
    // A failed run, whatever its reason, counts as no codes found, and the error text is dropped.
    if (out.isNull()) return texts;  // none found
    // One line per symbol: file name, format and the text in quotes.
    static const QRegularExpression quoted(QStringLiteral("QRCode \"(.*)\"\\s*$"));
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = quoted.match(line);
        if (m.hasMatch()) texts.append(m.captured(1));
    }
    return texts;
}

// The band includes its top and excludes its bottom, each moved up by 1e-6. For the band 10..15,
// an item with its top at 10 is kept and one at 15 is left for the next band. Text items with
// empty text are skipped.
QStringList LineAt(const Page& page, double topMm, double bottomMm) {
    QList<const PageItem*> items;
    for (const PageItem& item : page.items)
        if (item.kind == ItemKind::Text && item.rectMm.top() >= topMm - 1e-6 && item.rectMm.top() < bottomMm - 1e-6 &&
            !item.text.isEmpty())
            items.append(&item);
    // Ordering by left edge puts the texts in reading order, whatever order the page stored them
    // in.
    std::sort(items.begin(), items.end(),
              [](const PageItem* a, const PageItem* b) { return a->rectMm.left() < b->rectMm.left(); });
    QStringList texts;
    for (const PageItem* item : items) texts.append(item->text);
    return texts;
}

}  // namespace velmora::print::testing
