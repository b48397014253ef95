#include "print/text_printer.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "data/data_hooks.h"
#include "util/codepage.h"
#include "util/startup.h"

namespace velmora::print {

namespace {

constexpr char ESC = 27;
// The span counts follow the 4-byte line count: 4 + 140 * 4 = 564.
constexpr int kTextOffset = 4 + kPageLines * 4;                         // 564
// Each text slot is a length byte plus 250 bytes: 564 + 140 * 251 = 35704.
constexpr int kSpanOffset = kTextOffset + kPageLines * (kLineChars + 1);  // 35704
// Each span takes 4 bytes, 20 per line: 35704 + 140 * 20 * 4 = 46904.
constexpr int kTagOffset = kSpanOffset + kPageLines * kSpansPerLine * 4;  // 46904
// Each tag slot is a length byte plus 5 bytes, so 46904 + 140 * 6 lands exactly on the 47744-byte
// record.
static_assert(kTagOffset + kPageLines * 6 == kPageRecordSize);

QByteArray Esc(const char* text) { return QByteArray(1, ESC) + QByteArray(text); }

}  // namespace

QByteArray TPrintPage::ToRecord() const {
    // The record starts zeroed, so unused text, span and tag bytes stay 0.
    QByteArray record(kPageRecordSize, '\0');
    char* data = record.data();
    qToLittleEndian<qint32>(lineCount, data);
    for (int i = 0; i < kPageLines; ++i) {
        qToLittleEndian<qint32>(spanCount[i], data + 4 + i * 4);
        char* line = data + kTextOffset + i * (kLineChars + 1);
        // Cutting the text to 250 bytes keeps its length within the single length byte.
        const QByteArray t = text[i].left(kLineChars);
        line[0] = static_cast<char>(t.size());
        memcpy(line + 1, t.constData(), t.size());
        for (int s = 0; s < kSpansPerLine; ++s) {
            char* e = data + kSpanOffset + (i * kSpansPerLine + s) * 4;
            e[0] = static_cast<char>(spans[i][s].start);
            e[1] = static_cast<char>(spans[i][s].bold);
            e[2] = static_cast<char>(spans[i][s].underline);
            e[3] = static_cast<char>(spans[i][s].italic);
        }
        char* g = data + kTagOffset + i * 6;
        const QByteArray tg = tag[i].left(5);
        g[0] = static_cast<char>(tg.size());
        memcpy(g + 1, tg.constData(), tg.size());
    }
    return record;
}

// Every line slot is read and checked, not just the first lineCount, so any bad length anywhere
// rejects the whole record.
std::optional<TPrintPage> TPrintPage::FromRecord(const QByteArray& record) {
    if (record.size() != kPageRecordSize) return std::nullopt;
    const char* data = record.constData();
    TPrintPage page;
    page.lineCount = qFromLittleEndian<qint32>(data);
    // A line count outside 0..140 rejects the record, as does a span count outside 0..20, a text
    // length over 250 or a tag length over 5.
    if (page.lineCount < 0 || page.lineCount > kPageLines) return std::nullopt;
    for (int i = 0; i < kPageLines; ++i) {
        page.spanCount[i] = qFromLittleEndian<qint32>(data + 4 + i * 4);
        if (page.spanCount[i] < 0 || page.spanCount[i] > kSpansPerLine) return std::nullopt;
        const char* line = data + kTextOffset + i * (kLineChars + 1);
        const int length = static_cast<unsigned char>(line[0]);
        if (length > kLineChars) return std::nullopt;
        page.text[i] = QByteArray(line + 1, length);
        for (int s = 0; s < kSpansPerLine; ++s) {
            const char* e = data + kSpanOffset + (i * kSpansPerLine + s) * 4;
            page.spans[i][s] = Span{static_cast<quint8>(e[0]), static_cast<quint8>(e[1]), static_cast<quint8>(e[2]),
                                    static_cast<quint8>(e[3])};
        }
        const char* g = data + kTagOffset + i * 6;
        const int tagLength = static_cast<unsigned char>(g[0]);
        if (tagLength > 5) return std::nullopt;
        page.tag[i] = QByteArray(g + 1, tagLength);
    }
    return page;
}

// Each row covers an inclusive width range for one family and paper. For example, Epson on narrow
// paper at width 100 matches the row 97..136 and gives pitch 10, condensed, with 136 the widest.
std::optional<PitchChoice> ChoosePitch(int family, int paper, int width) {
    struct Row {
        int family, paper, from, to, pitch, widest;
        bool condensed;
    };
    static const Row rows[] = {
        {1, 1, 1, 80, 10, 80, false},    {1, 1, 81, 96, 12, 96, false},   {1, 1, 97, 136, 10, 136, true},
        {1, 1, 137, 160, 12, 160, true}, {1, 2, 1, 136, 10, 136, false},  {1, 2, 137, 160, 12, 160, false},
        {1, 2, 161, 230, 10, 230, true}, {1, 2, 231, 250, 12, 255, true}, {3, 1, 1, 80, 10, 80, false},
        {3, 1, 81, 160, 20, 160, false}, {3, 2, 1, 110, 10, 110, false},  {3, 2, 111, 180, 16, 180, false},
        {3, 2, 181, 220, 20, 220, false},
    };
    // Family 2 is looked up in the family 1 rows.
    const int table = family == 2 ? 1 : family;  // the IBM family shares Epson's table
    // An unknown family or paper gets an empty choice (pitch 0) rather than none, so StartJob
    // still goes on and PitchSequence adds nothing.
    if ((table != 1 && table != 3) || (paper != 1 && paper != 2)) return PitchChoice{};
    for (const Row& r : rows)
        if (r.family == table && r.paper == paper && width >= r.from && width <= r.to)
            return PitchChoice{r.pitch, r.widest, r.condensed};
    // No row matched. This happens for widths of 0 or less and for widths past the table, such as
    // 170 on paper 1, and it makes StartJob fail.
    return std::nullopt;
}

char ToPrinterChar(char ch) {
    const auto b = static_cast<unsigned char>(ch);
    // For example, byte 129 is sent as 179 and byte 168 as 218, and no code page conversion is
    // applied to them.
    if (b >= 129 && b <= 168) return static_cast<char>(b + 50);
    return Win1253ToOem737(QByteArray(1, ch)).at(0);
}

TTextPrinter::TTextPrinter() = default;
TTextPrinter::~TTextPrinter() { EndJob(false); }

QString TTextPrinter::PortDevice(int port) {
    // Port 1 maps to /dev/lp0 unless a named parameter LPT1 is set, in which case that value is
    // used as the device.
    const QString configured = NamedParam(QStringLiteral("LPT") + QString::number(port), QString());
    return configured.isEmpty() ? QStringLiteral("/dev/lp") + QString::number(port - 1) : configured;
}

// Every call first resets the pitch, the output and the owned port, so nothing from an earlier job
// carries over.
bool TTextPrinter::StartJob(const TPrinterParams& params, int width, QIODevice* output) {
    params_ = params;
    width_ = width;
    pitch_ = PitchChoice{};
    out_ = nullptr;
    ownPort_.reset();
    // When printing through Windows, no port is opened and no pitch is checked, so the call always
    // succeeds.
    if (params_.WinPrint != 1) {
        if (output != nullptr) {
            out_ = output;
        } else {
            const QString device = DebugLevel >= 1
                                       ? QDir::current().filePath(QStringLiteral("LPT_") + QString::number(params_.PrinterPort))
                                       : PortDevice(params_.PrinterPort);
            auto file = std::make_unique<QFile>(device);
            // A port that cannot be opened prints nothing; the job goes on. A
            // missing device is not made as a plain file under /dev.
            QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
            // For a path outside /dev, such as the debug LPT_n file, the file is created when it
            // does not exist.
            if (device.startsWith(QStringLiteral("/dev/"))) mode |= QIODevice::ExistingOnly;
            // When opening fails, out_ stays null and Write drops everything, but the job still
            // runs.
            if (file->open(mode)) {
                out_ = file.get();
                ownPort_ = std::move(file);
            }
        }
        const auto choice = ChoosePitch(params_.PrinterType, params_.PaperType, width);
        if (!choice) {
            DataShowMess(QStringLiteral("Το πλάτος εκτύπωσης (%1) ξεπερνά τα καθορισμένα (στις παραμέτρους "
                                        "εκτυπωτή) όρια!")
                             .arg(width));
            // A refused width also drops the port, so nothing is written for this job.
            out_ = nullptr;
            ownPort_.reset();
            return false;
        }
        pitch_ = *choice;
    }
    // The page is emptied only once the job has been accepted.
    ClearPage();
    open_ = true;
    return true;
}

// EndJob does nothing unless a job is open. The destructor calls it with reset false, so no reset
// sequence is sent there.
void TTextPrinter::EndJob(bool reset) {
    if (!open_) return;
    if (params_.WinPrint != 1) {
        if (reset) Write(ResetSequence());
        out_ = nullptr;
        ownPort_.reset();
    }
    open_ = false;
}

// The page length in inches times 6, minus 2 and minus the bottom margin. With the defaults that
// is 11 * 6 - 2 - 0 = 64 lines.
int TTextPrinter::LinesPerPage() const { return params_.PaperLengthIn * 6 - 2 - params_.MarginBotm_Ln; }

int TTextPrinter::MaxLineChars() const {
    int widest = 0;
    if (params_.PaperType == 1) widest = 160;
    if (params_.PaperType == 2) widest = params_.PrinterType == 3 ? 210 : 255;
    // Papers 3 and 4 have no width here and give 0. Otherwise the left margin is subtracted: wide
    // paper on Epson with margin 5 gives 255 - 5 = 250.
    return widest == 0 ? 0 : widest - params_.MarginLeft_Ch;
}

void TTextPrinter::PutText(int column, int line, const QString& text, const QString& tag) {
    PutTextBytes(column, line, EncodeWin1253(text), EncodeWin1253(tag));
}

// Lines are counted from 1. lineCount grows to the highest line written, even when only spaces are
// placed.
void TTextPrinter::PutTextBytes(int column, int line, const QByteArray& text, const QByteArray& tag) {
    if (line < 1 || line > kPageLines) return;  // outside the page record
    if (page_.lineCount < line) page_.lineCount = line;
    QByteArray current = page_.text[line - 1];
    // A line shorter than the column is padded with spaces up to column - 1, then the text is
    // appended. For example, "AB" with column 5 becomes "AB" followed by two spaces, and the text
    // starts at column 5.
    if (current.size() < column) {
        current += QByteArray(column - 1 - current.size(), ' ');
        current += text;
    } else {
        if (column < 1) DataShowMess(QStringLiteral("Wrong Column :") + QString::number(column));
        const int before = static_cast<int>(current.size());
        // Otherwise the text overwrites the existing bytes from the column on, and anything past
        // the current end is appended.
        for (int i = 0; i < text.size(); ++i) {
            const int target = column + i;  // 1-based
            if (target >= 1 && target <= before)
                current[target - 1] = text[i];
            else
                current += text[i];
        }
    }
    // Each call replaces the line's tag, so a call with no tag clears a tag set earlier on that
    // line.
    page_.text[line - 1] = current.left(kLineChars);
    page_.tag[line - 1] = tag.left(5);
}

void TTextPrinter::PutTextAttr(int column, int line, const QString& text, bool bold, bool underline, bool italic) {
    PutText(column, line, text);
    if (line < 1 || line > kPageLines) return;
    qint32& count = page_.spanCount[line - 1];
    // The length is counted in encoded bytes, the same unit as the columns.
    const int length = static_cast<int>(EncodeWin1253(text).size());
    // The count goes up even once the 20 slots are full, so only the first 20 spans are stored.
    // PrintPage caps its reading at 20.
    auto add = [&](int start, int b, int u, int i) {
        if (count < kSpansPerLine)
            page_.spans[line - 1][count] = Span{static_cast<quint8>(start), static_cast<quint8>(b),
                                                static_cast<quint8>(u), static_cast<quint8>(i)};
        ++count;
    };
    // The opening span carries the attributes and the closing span returns to plain text just
    // after the text. "Total" at column 10 gives spans starting at 10 and at 15.
    add(column, bold, underline, italic);
    add(column + length, 0, 0, 0);
}

void TTextPrinter::ClearPage() { page_ = TPrintPage{}; }

void TTextPrinter::Write(const QByteArray& bytes) {
    if (out_ == nullptr || bytes.isEmpty()) return;
    // Errors of the port are left unreported: printing goes on without output.
    out_->write(bytes);
}

void TTextPrinter::FormFeed() {
    // Only the Epson and IBM families get a form feed character.
    if (params_.PrinterType == 1 || params_.PrinterType == 2) Write(QByteArray(1, '\f'));
}

// The PCL sequence sets every attribute each time, with the pitch taken from the chosen pitch and
// the quality from NLQ, so it does not depend on the previous state.
QByteArray TTextPrinter::PclAttributes(int bold, int underline, int italic) const {
    QByteArray s = underline == 1 ? Esc("&d3D") : Esc("&d@");
    s += Esc("(s2P");
    s += Esc("(s") + QByteArray::number(pitch_.pitch) + "H";
    s += Esc("(s12V");
    s += italic == 1 ? Esc("(s1S") : Esc("(s0S");
    s += bold == 1 ? Esc("(s3B") : Esc("(s0B");
    s += params_.NLQ == 1 ? Esc("(s2Q") : Esc("(s1Q");
    return s;
}

QByteArray TTextPrinter::AttributeSequence(int bold, int underline, int italic) const {
    if (params_.PrinterType == 3) return PclAttributes(bold, underline, italic);
    QByteArray s = bold == 1 ? Esc("E") : Esc("F");
    // Underline is sent as the raw byte 0 or 1 after the prefix.
    s += Esc("-") + QByteArray(1, static_cast<char>(underline));
    // Italic is only switched on the Epson family.
    if (params_.PrinterType == 1) s += italic == 1 ? Esc("4") : Esc("5");
    return s;
}

// Each call starts by cancelling condensed mode, then sets 10 or 12 pitch, then condensed when the
// chosen row asks for it. PCL gets its pitch inside PclAttributes instead.
QByteArray TTextPrinter::PitchSequence() const {
    QByteArray s;
    if (params_.PrinterType == 1) {
        s += '\x12';
        s += pitch_.pitch == 10 ? Esc("P") : Esc("M");
        if (pitch_.condensed) s += '\x0f';
    } else if (params_.PrinterType == 2) {
        s += Esc("F");
        s += '\x12';
        if (pitch_.pitch == 12) s += Esc(":");
        if (pitch_.condensed) s += '\x0f';
    }
    return s;
}

// Each line starts plain and at the chosen pitch, so an attribute still on at the end of one line
// does not reach the next line's margin.
QByteArray TTextPrinter::LineStart() const {
    if (params_.PrinterType == 3) return PclAttributes(0, 0, 0);
    if (params_.PrinterType == 1 || params_.PrinterType == 2) return AttributeSequence(0, 0, 0) + PitchSequence();
    return {};
}

QByteArray TTextPrinter::PageStart() const {
    switch (params_.PrinterType) {
        case 1: return Esc("2") + Esc("x") + QByteArray(1, static_cast<char>(params_.NLQ)) + LineStart();
        case 2:
            return Esc("I") + QByteArray(1, static_cast<char>(params_.NLQ == 1 ? 2 : 0)) + Esc("5") +
                   QByteArray(1, '\0') + Esc("2") + LineStart();
        case 3:
            return Esc("E") + Esc("&k0G") + Esc("&d@") + Esc("&s1C") + Esc("&l26A") +
                   (params_.PaperType == 2 ? Esc("&l1O") : Esc("&l0O")) + PclAttributes(0, 0, 0);
        default: return {};
    }
}

QByteArray TTextPrinter::ResetSequence() const {
    if (params_.PrinterType == 1) return Esc("@");
    if (params_.PrinterType == 3) return Esc("E");
    return {};
}

// When printing through Windows, nothing is written and the page is only cleared.
void TTextPrinter::PrintPage() {
    if (params_.WinPrint != 1) {
        Write(PageStart());
        for (int i = 0; i < page_.lineCount; ++i) {
            Write(LineStart());
            Write(QByteArray(params_.MarginLeft_Ch, ' '));
            const QByteArray& line = page_.text[i];
            if (!line.isEmpty()) {
                const int spans = std::min<int>(page_.spanCount[i], kSpansPerLine);
                // The loop runs to one past the last character so that a span starting just after
                // the text is still sent. "Total" at column 10 makes a 14-byte line whose closing
                // span at 15 is sent before the line ends.
                for (int j = 1; j <= line.size() + 1; ++j) {
                    for (int s = 0; s < spans; ++s) {
                        const Span& span = page_.spans[i][s];
                        // Spans are sent in stored order at their column, and several spans may
                        // fall on the same column.
                        if (span.start == j) Write(AttributeSequence(span.bold, span.underline, span.italic));
                    }
                    if (j <= line.size()) Write(QByteArray(1, ToPrinterChar(line[j - 1])));
                }
            }
            Write("\r\n");
        }
    }
    // The page is emptied after writing, so the next page starts from empty lines, no spans and no
    // tags.
    ClearPage();
    if (params_.WinPrint != 1) FormFeed();
}

}  // namespace velmora::print
