#pragma once
// The character-mode text printer: one page of fixed-pitch text with bold,
// underline and italic spans, kept in the page record's exact byte layout
// (so a page goes to and from the page file as one block), sent to a
// printer port as characters and the escape sequences of the Epson, IBM
// Proprinter or HP PCL family, Windows Greek converted to the DOS Greek page.

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QIODevice;

namespace velmora::print {

// The printer settings (stored in the settings file, see
// printer_settings.h); the fresh values are the defaults.
struct TPrinterParams {
    int PrinterType = 1;  // 1 Epson, 2 IBM, 3 PCL
    int PaperType = 1;    // 1 narrow / A4 portrait, 2 wide / A4 landscape, 3 A3 portrait, 4 A3 landscape
    int NLQ = 0;          // near-letter quality; through Windows the font (0 Courier New, 1 Lucida Console)
    int PrinterPort = 1;  // LPT1..LPT9
    int PaperLengthIn = 11;
    int MarginLeft_Ch = 0;
    int MarginBotm_Ln = 0;
    int QRBotMargin = 10;  // mm, printing through Windows
    int QRTopMargin = 10;
    int WinPrint = 1;  // 1: pages drawn through the report engine, nothing to the port

    friend bool operator==(const TPrinterParams&, const TPrinterParams&) = default;
};

constexpr int kPageLines = 140;
constexpr int kLineChars = 250;
constexpr int kSpansPerLine = 20;
constexpr int kPageRecordSize = 47744;

struct Span {
    quint8 start = 0;  // column from 1
    quint8 bold = 0, underline = 0, italic = 0;
};

// One page (TPrintPage); lines are numbered from 1.
struct TPrintPage {
    int lineCount = 0;
    std::array<qint32, kPageLines> spanCount{};
    std::array<QByteArray, kPageLines> text;  // code page 1253, at most 250 bytes
    std::array<std::array<Span, kSpansPerLine>, kPageLines> spans{};
    std::array<QByteArray, kPageLines> tag;  // at most 5 bytes

    // The record's 47744 bytes, little-endian; bytes past a text's length are 0.
    QByteArray ToRecord() const;
    // Reads a record back; none when the size is wrong or a length is out of range.
    static std::optional<TPrintPage> FromRecord(const QByteArray& record);
};

struct PitchChoice {
    int pitch = 0;  // 0: not set (families or papers without a table)
    int widest = 0;
    bool condensed = false;
};
// The pitch for a print width; none when the width cannot be printed.
std::optional<PitchChoice> ChoosePitch(int family, int paper, int width);

// A byte of a line as the printer gets it: box-drawing codes 129..168 as
// the DOS box characters (code + 50), the rest from 1253 to 737.
char ToPrinterChar(char ch);

class TTextPrinter {
public:
    TTextPrinter();
    ~TTextPrinter();

    // Starts a job on a copy of the settings: opens the port (unless
    // printing through Windows) and chooses the pitch; false (and message
    // 16 shown) when the width cannot be printed. `output` replaces the
    // port (tests, a file); when null the port device of the settings is
    // opened: portDevice(n), or "LPT_n" in the current directory at debug
    // level 1 and above.
    bool StartJob(const TPrinterParams& params, int width, QIODevice* output = nullptr);
    void EndJob(bool reset);
    bool IsOpen() const { return open_; }

    int LinesPerPage() const;
    int MaxLineChars() const;
    const PitchChoice& Pitch() const { return pitch_; }

    // Texts are Windows Greek (QString encoded to 1253).
    void PutText(int column, int line, const QString& text, const QString& tag = {});
    void PutTextBytes(int column, int line, const QByteArray& text, const QByteArray& tag = {});
    void PutTextAttr(int column, int line, const QString& text, bool bold, bool underline, bool italic);
    void PrintPage();
    void FormFeed();
    void ClearPage();

    TPrintPage& Page() { return page_; }
    const TPrintPage& Page() const { return page_; }

    // The escape sequences of a family (exposed for tests and the preview).
    QByteArray AttributeSequence(int bold, int underline, int italic) const;
    QByteArray PitchSequence() const;
    QByteArray LineStart() const;
    QByteArray PageStart() const;
    QByteArray ResetSequence() const;

    // The port device of a port number (1..9): /dev/lp0../dev/lp8, or the
    // value of the named parameter "LPT<n>" when it is set.
    static QString PortDevice(int port);

private:
    void Write(const QByteArray& bytes);
    QByteArray PclAttributes(int bold, int underline, int italic) const;

    TPrinterParams params_;
    int width_ = 0;
    PitchChoice pitch_;
    bool open_ = false;
    QIODevice* out_ = nullptr;
    std::unique_ptr<QIODevice> ownPort_;
    TPrintPage page_;
};

}  // namespace velmora::print
