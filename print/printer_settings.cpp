/*
 * Keeps printer settings in a per-user settings file of bracketed sections and key=value lines,
 * and converts two parameter records to and from section text through field tables. Each read
 * loads the whole file as lines. Each write rebuilds every line and replaces the file through
 * QSaveFile. Loading follows a fixed order: if the section is missing, the legacy file is parsed
 * and saved as a new section, and then the section is read back and validated. The user number
 * behind the file name is a function-local static shared by the getter, the setter and
 * PrinterSettingsPath.
 */
#include "print/printer_settings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include "data/data_hooks.h"
#include "util/codepage.h"
#include "util/dates.h"
#include "util/errors.h"
#include "util/startup.h"
#include "util/strings.h"

namespace velmora::print {

namespace {

// Starts at 0, so until a user is set the path ends in "UPRM_000.ini".
int& SettingsUser() {
    static int user = 0;
    return user;
}

// ---- The settings file as lines.

QStringList ReadSettingsLines() {
    QFile file(PrinterSettingsPath());
    // A missing or unreadable file reads as no lines, which the callers treat as a file with no
    // sections.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // If any byte sequence is invalid UTF-8, the whole file is decoded again with DecodeWin1253.
    if (utf8.hasError()) text = DecodeWin1253(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops the empty element that a final newline leaves after the split, so a read-then-write
    // round trip does not add a blank line each time.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void WriteSettingsLines(const QStringList& lines) {
    const QString path = PrinterSettingsPath();
    // Written whole and renamed into place: a failed write leaves the old file.
    QSaveFile file(path);
    QByteArray bytes;
    // Every line, the last included, ends in CRLF and is stored as UTF-8, so a file first read
    // through the fallback decoding comes back as UTF-8.
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ActionError(QStringLiteral("Δεν γράφεται το αρχείο ") + path + QStringLiteral(": ") + file.errorString());
}

QString SectionName(const QString& line) {
    const QString t = line.trimmed();
    // A line such as "  [ETPRNDRV] " gives "ETPRNDRV". "[]" gives an empty name, which every
    // caller treats as an ordinary line.
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return {};
    return t.mid(1, t.size() - 2).trimmed();
}

// The line index of the section's header, or -1.
qsizetype FindSection(const QStringList& lines, const QString& section) {
    // With duplicate headers, the first one wins.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = SectionName(lines[i]);
        if (!name.isEmpty() && name.compare(section, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// The index after the section's last line.
qsizetype SectionEnd(const QStringList& lines, qsizetype header) {
    // Blank and non-pair lines belong to the section. For ["[A]","x=1","","[B]"] and header 0, the
    // end is 3.
    qsizetype end = header + 1;
    while (end < lines.size() && SectionName(lines[end]).isEmpty()) ++end;
    return end;
}

// A real as the legacy files hold it: "." as the decimal point.
bool LegacyReal(const QString& line, double& value) {
    bool ok = false;
    // The C locale accepts only "." as the decimal point, whatever the system locale is, so "0,6"
    // fails.
    const double x = QLocale::c().toDouble(line.trimmed(), &ok);
    if (ok) value = x;
    return ok;
}

bool LegacyInt(const QString& line, int& value) {
    bool ok = false;
    // On failure or overflow the target is left unchanged.
    const int x = line.trimmed().toInt(&ok);
    if (ok) value = x;
    return ok;
}

// Both bounds are inclusive. A NaN fails both comparisons and so gets the fallback.
int InRange(int x, int low, int high, int fallback) { return x >= low && x <= high ? x : fallback; }
double InRange(double x, double low, double high, double fallback) { return x >= low && x <= high ? x : fallback; }

QString Real(double x) { return NumStr(x, 4); }

// The first line whose key matches wins. A missing key gives an empty string.
QString ValueOf(const QStringList& lines, const QString& key) {
    for (const QString& line : lines)
        if (NameOfPair(line, QStringLiteral("=")).compare(key, Qt::CaseInsensitive) == 0)
            return ValueOfPair(line, QStringLiteral("=")).trimmed();
    return {};
}

}  // namespace

int PrinterSettingsUser() { return SettingsUser(); }
// A value such as 300 or -1 becomes 0, which selects UPRM_000.ini.
void SetPrinterSettingsUser(int user) { SettingsUser() = user >= 1 && user <= 255 ? user : 0; }

QString PrinterSettingsPath() {
    // Pads the user number to three digits, so user 7 gives "UPRM_007.ini".
    return StartDirSlash() + QStringLiteral("UPRM_") + QStringLiteral("%1").arg(SettingsUser(), 3, 10, QLatin1Char('0')) +
           QStringLiteral(".ini");
}

bool IniSectionExists(const QString& section) { return FindSection(ReadSettingsLines(), section) >= 0; }

QString ReadIniSection(const QString& section) {
    const QStringList lines = ReadSettingsLines();
    const qsizetype header = FindSection(lines, section);
    if (header < 0) return {};
    QStringList entries;
    // Keeps only lines that have a key, trimmed. Blank and other lines inside the section are
    // dropped.
    for (qsizetype i = header + 1; i < SectionEnd(lines, header); ++i)
        if (!NameOfPair(lines[i], QStringLiteral("=")).isEmpty()) entries.append(lines[i].trimmed());
    return entries.join(QLatin1Char('\n'));
}

void WriteIniSection(const QString& section, const QString& text) {
    // Returns before the file is read, so an empty text never creates the file.
    if (text.isEmpty()) return;
    QStringList lines = ReadSettingsLines();
    qsizetype header = FindSection(lines, section);
    if (header < 0) {
        // Puts one blank line between the new header and earlier content, unless the file is empty
        // or already ends in a blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        header = lines.size() - 1;
    }
    // Each pair is applied to the current lines, and the section end is recomputed because inserts
    // shift it. For "A=1\nA=2", A=1 is inserted first and then replaced by A=2.
    for (const QString& pair : text.split(QLatin1Char('\n'))) {
        const QString key = NameOfPair(pair, QStringLiteral("="));
        if (key.isEmpty()) continue;  // not a key=value line
        // The key keeps the spelling used in the text. A match on an existing line replaces that
        // line's spelling too.
        const QString entry = key + QLatin1Char('=') + ValueOfPair(pair, QStringLiteral("=")).trimmed();
        qsizetype end = SectionEnd(lines, header);
        bool replaced = false;
        for (qsizetype i = header + 1; i < end && !replaced; ++i)
            if (NameOfPair(lines[i], QStringLiteral("=")).compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = entry;
                replaced = true;
            }
        if (replaced) continue;
        // After the section's last entry, before the blank lines that part it from the next.
        while (end > header + 1 && lines[end - 1].trimmed().isEmpty()) --end;
        // For ["[A]","x=1","","[B]"], end 3 backs up to 2, so y=2 lands after x=1 and before the
        // blank line.
        lines.insert(end, entry);
    }
    WriteSettingsLines(lines);
}

void DeleteIniSection(const QString& section) {
    QStringList lines = ReadSettingsLines();
    const qsizetype header = FindSection(lines, section);
    if (header < 0) return;
    // Also removes the blank lines between this section and the next header.
    lines.erase(lines.begin() + header, lines.begin() + SectionEnd(lines, header));
    WriteSettingsLines(lines);
}

namespace {

// Each stored field: its key, its member, the allowed range and the value
// that replaces one outside it. The order is the stored order.
struct PrinterField {
    const char* key;
    // A pointer to member, so one loop can read and write any listed field.
    int TPrinterParams::*member;
    // Inclusive bounds.
    int low, high;
};
// The table order drives writing, parsing and validation, so a field added here takes part in all
// three.
const PrinterField kPrinterFields[] = {
    {"PrinterType", &TPrinterParams::PrinterType, 1, 3},
    {"PaperType", &TPrinterParams::PaperType, 1, 4},
    {"NLQ", &TPrinterParams::NLQ, 0, 1},
    {"PrinterPort", &TPrinterParams::PrinterPort, 1, 9},
    {"PaperLengthIn", &TPrinterParams::PaperLengthIn, 1, 15},
    {"MarginLeft_Ch", &TPrinterParams::MarginLeft_Ch, 0, 30},
    {"MarginBotm_Ln", &TPrinterParams::MarginBotm_Ln, 0, 30},
    {"WinPrint", &TPrinterParams::WinPrint, 0, 1},
    {"QRBotMargin", &TPrinterParams::QRBotMargin, 5, 100},
    {"QRTopMargin", &TPrinterParams::QRTopMargin, 5, 100},
};

struct VtssReal {
    const char* key;
    double TVtssParams::*member;
    double replacement;  // for a value outside 0.1..10
};
// Validation uses these replacements, not the struct's initialisers.
const VtssReal kVtssReals[] = {
    {"SSMLeft", &TVtssParams::SSMLeft, 0.6}, {"SSMRight", &TVtssParams::SSMRight, 0.6},
    {"SSMTop", &TVtssParams::SSMTop, 0.6},   {"SSMBot", &TVtssParams::SSMBot, 0.6},
    {"SSMXCf", &TVtssParams::SSMXCf, 1.0},   {"SSMYCf", &TVtssParams::SSMYCf, 0.9},
    {"OVXCf", &TVtssParams::OVXCf, 1.0},     {"OVYCf", &TVtssParams::OVYCf, 1.0},
};
struct VtssFlag {
    const char* key;
    int TVtssParams::*member;
};
const VtssFlag kVtssFlags[] = {{"SSUseExcel", &TVtssParams::SSUseExcel}, {"SSUseWord", &TVtssParams::SSUseWord}};

QString Entry(const char* key, const QString& value) { return QLatin1String(key) + QLatin1Char('=') + value; }

}  // namespace

TPrinterParams ValidPrinterParams(const TPrinterParams& p) {
    const TPrinterParams d;
    TPrinterParams v;
    // An out-of-range value, such as PaperType 7, takes the value of a default-constructed record.
    // Only members listed in the table are set from p.
    for (const PrinterField& f : kPrinterFields) v.*f.member = InRange(p.*f.member, f.low, f.high, d.*f.member);
    return v;
}

TVtssParams ValidVtssParams(const TVtssParams& p) {
    TVtssParams v;
    // SSMLeft 0.05 becomes 0.6. A value of exactly 10 is kept.
    for (const VtssReal& f : kVtssReals) v.*f.member = InRange(p.*f.member, 0.1, 10.0, f.replacement);
    for (const VtssFlag& f : kVtssFlags) v.*f.member = InRange(p.*f.member, 0, 1, 0);
    return v;
}

QString PrinterParamsText(const TPrinterParams& p) {
    QStringList lines;
    for (const PrinterField& f : kPrinterFields) lines.append(Entry(f.key, QString::number(p.*f.member)));
    return lines.join(QLatin1Char('\n'));
}

QString VtssParamsText(const TVtssParams& p) {
    QStringList lines;
    for (const VtssReal& f : kVtssReals) lines.append(Entry(f.key, Real(p.*f.member)));
    for (const VtssFlag& f : kVtssFlags) lines.append(Entry(f.key, QString::number(p.*f.member)));
    return lines.join(QLatin1Char('\n'));
}

TPrinterParams PrinterParamsFromText(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    TPrinterParams p;
    // Values are not validated here. LoadPrinterParams validates them afterwards.
    for (const PrinterField& f : kPrinterFields) p.*f.member = StrInt(ValueOf(lines, QLatin1String(f.key)));
    return p;
}

TVtssParams VtssParamsFromText(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    TVtssParams p;
    for (const VtssReal& f : kVtssReals) p.*f.member = StrFloat(ValueOf(lines, QLatin1String(f.key)));
    for (const VtssFlag& f : kVtssFlags) p.*f.member = StrInt(ValueOf(lines, QLatin1String(f.key)));
    return p;
}

TPrinterParams PrinterParamsFromLegacy(const QStringList& lines) {
    // A missing line reads as 0. For ["2","9","3"], PaperType 9 becomes 1, NLQ 3 becomes 0, and
    // the later fields are 0.
    auto at = [&lines](int i) { return i < lines.size() ? StrInt(lines[i].trimmed()) : 0; };
    TPrinterParams p;
    p.PrinterType = at(0);
    p.PaperType = at(1);
    if (p.PaperType < 1 || p.PaperType > 4) p.PaperType = 1;
    p.NLQ = at(2);
    if (p.NLQ > 1) p.NLQ = 0;
    p.PrinterPort = at(3);
    p.PaperLengthIn = at(4);
    p.MarginLeft_Ch = at(5);
    p.MarginBotm_Ln = at(6);
    p.WinPrint = at(7);
    return p;
}

bool VtssParamsFromLegacy(const QStringList& lines, TVtssParams& p) {
    // Values are written into p as they are read, so values parsed before a failure stay in p.
    double* required[] = {&p.SSMLeft, &p.SSMRight, &p.SSMTop, &p.SSMBot, &p.SSMXCf, &p.SSMYCf};
    int i = 0;
    for (double* value : required) {
        if (i >= lines.size() || !LegacyReal(lines[i], *value)) return false;
        ++i;
    }
    int* flags[] = {&p.SSUseExcel, &p.SSUseWord};
    for (int* flag : flags) {
        // Running out of lines after the six required ones counts as success. The later members
        // keep what p held.
        if (i >= lines.size()) return true;
        if (!LegacyInt(lines[i], *flag)) return false;
        ++i;
    }
    double* factors[] = {&p.OVXCf, &p.OVYCf};
    for (double* value : factors) {
        if (i >= lines.size()) return true;
        if (!LegacyReal(lines[i], *value)) return false;
        ++i;
    }
    return true;
}

TPrinterParams& GlobalPrinterParams() {
    static TPrinterParams params;
    return params;
}

TVtssParams& GlobalVtssParams() {
    static TVtssParams params;
    return params;
}

void LoadPrinterParams(TPrinterParams& params) {
    // When the legacy values are saved, WriteIniSection can throw ActionError, which is not caught
    // here.
    if (!IniSectionExists(kPrinterSection)) {
        ReadLegacyPrinterParams(params);
        SavePrinterParams(params);
    }
    // The result always comes from the stored text, so a freshly converted legacy file goes
    // through the same parsing and validation as later loads.
    params = ValidPrinterParams(PrinterParamsFromText(ReadIniSection(kPrinterSection)));
}

void ReadLegacyPrinterParams(TPrinterParams& params) {
    // The legacy file is looked up in the current directory, not the start directory.
    QFile file(QDir::current().filePath(kLegacyPrinterFile));
    if (file.open(QIODevice::ReadOnly)) {
        // Latin-1 decoding with a split on "\n" only. A leftover "\r" is removed by the trim in
        // each line parser.
        QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
        params = PrinterParamsFromLegacy(lines);
        return;
    }
    // Defaults are set before the message is shown.
    params = TPrinterParams{};
    DataShowMess(QStringLiteral("Το αρχείο παραμέτρων εκτυπωτή ") + kLegacyPrinterFile +
                 QStringLiteral(" δεν βρέθηκε! Χρησιμοποιώ Defaults "));
}

void SavePrinterParams(const TPrinterParams& params) { WriteIniSection(kPrinterSection, PrinterParamsText(params)); }

QString LegacyVtssFileName(int user) {
    // The field width is a minimum, so user 5 gives "VTINI05.PRM" and user 123 gives
    // "VTINI123.PRM".
    const QString own = user > 0 ? QStringLiteral("VTINI%1.PRM").arg(user, 2, 10, QLatin1Char('0'))
                                 : QStringLiteral("VTINI.PRM");
    // The fallback name is returned even when that file does not exist either. The open then fails
    // and the message is shown.
    return QFile::exists(QDir::current().filePath(own)) ? own : QStringLiteral("VTSSINI.PRM");
}

void LoadVTSSParams(int user, TVtssParams& params) {
    if (!IniSectionExists(kVtssSection)) {
        ReadLegacyVTSSParams(user, params);
        SaveVTSSParams(user, params);
    }
    params = ValidVtssParams(VtssParamsFromText(ReadIniSection(kVtssSection)));
}

void ReadLegacyVTSSParams(int user, TVtssParams& params) {
    DebugLog(QStringLiteral("LoadVTSSParams * -> User=") + QString::number(user));
    params = TVtssParams{};
    const QString name = LegacyVtssFileName(user);
    QFile file(QDir::current().filePath(name));
    bool read = false;
    if (file.open(QIODevice::ReadOnly)) {
        QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
        read = VtssParamsFromLegacy(lines, params);
    }
    // The message covers both an open failure and a parse failure. Values parsed before the
    // failure are kept.
    if (!read)
        DataShowMess(QStringLiteral("Δεν βρέθηκε το αρχείο ") + name + QStringLiteral("! Χρησιμοποιώ Default"));
    // Only the two scale factors are clamped here. The other fields are validated later, on load
    // and on save.
    if (params.SSMXCf < 0.1 || params.SSMXCf > 10) params.SSMXCf = 1;
    if (params.SSMYCf < 0.1 || params.SSMYCf > 10) params.SSMYCf = 0.9;
    DebugLog(QStringLiteral("LoadVTSSParams * <- "));
}

void SaveVTSSParams(int /*user*/, const TVtssParams& params) {
    // The user argument is ignored. The target file comes from PrinterSettingsPath.
    WriteIniSection(kVtssSection, VtssParamsText(ValidVtssParams(params)));
}

}  // namespace velmora::print
