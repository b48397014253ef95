/*
 * Keeps one program-wide table of numbered texts and turns a number into the text to show. AddMess
 * creates the table on first use and stores through MessageTable::Add, which keeps parallel key
 * and text lists. MessTextNo and MessTextNoFmt look a text up through MessText, format it, and
 * fall back to the number before the message window shows the result. Duplicate numbers go to a
 * replaceable reporter that logs a Qt warning until another one is installed.
 */
#include "dialogs/message_table.h"

#include "util/startup.h"
#include "util/strings.h"

#include <QtGlobal>
#include <memory>

namespace velmora {

namespace {

std::unique_ptr<MessageTable>& GlobalTable() {
    static std::unique_ptr<MessageTable> table;
    return table;
}

std::function<void(const QString&)>& DuplicateReporter() {
    static std::function<void(const QString&)> reporter = [](const QString& text) {
        qWarning("%s", qUtf8Printable(text));
    };
    return reporter;
}

// The base library has no string resources on this platform, so an
// unregistered number goes straight to the number text.
QString ResourceText(int /*number*/) { return {}; }

QString NumberedText(int number, const QString& text) {
    // An unregistered number still yields visible text: a fixed label followed by IntStrZ(number,
    // 3).
    if (text.isEmpty()) return QStringLiteral("Αριθμός : ") + IntStrZ(number, 3);
    // When DebugLevel is above zero, the number is also prefixed to registered texts.
    if (DebugLevel > 0) return IntStrZ(number, 3) + text;
    return text;
}

}  // namespace

// Keys are decimal text, and every lookup is a linear indexOf scan of keys_.
QString MessageTable::KeyOf(int number) { return QString::number(number).left(20); }

int MessageTable::Add(int number, const QString& text) {
    const QString key = KeyOf(number);
    const int existing = keys_.indexOf(key);
    if (existing >= 0) {
        DuplicateReporter()(QStringLiteral("Δύο Messages με το ίδιο Νο : ") + QString::number(number) +
                            QStringLiteral(" old=<") + texts_.at(existing) + QStringLiteral(">. New=<") + text +
                            QStringLiteral(">"));
        // The first text stays. A duplicate returns a zero-based index while a new entry returns
        // the count: the first Add of 5 returns 1, and a second Add of 5 returns 0.
        return existing;
    }
    keys_.append(key);
    // An empty text is stored as "_" so that Text answers empty only for unregistered numbers,
    // which MessTextNo relies on.
    texts_.append(text.isEmpty() ? QStringLiteral("_") : text);
    return keys_.size();
}

QString MessageTable::Text(int number) const {
    const int i = keys_.indexOf(KeyOf(number));
    return i >= 0 ? texts_.at(i) : QString();
}

void MessageTable::Clear() {
    keys_.clear();
    texts_.clear();
}

void CreateMessageTable() {
    if (!GlobalTable()) GlobalTable() = std::make_unique<MessageTable>();
}

void DestroyMessageTable() { GlobalTable().reset(); }

bool MessageTableCreated() { return GlobalTable() != nullptr; }

void RegisterProgramMessages() {
    CreateMessageTable();
    AddMess(5, QStringLiteral("Λάθος Αριθμητική Τιμή"));
    AddMess(6, QStringLiteral("Υποχρεωτικό Πεδίο !"));
    AddMess(16, QStringLiteral("Το πλάτος εκτύπωσης (%s) ξεπερνά τα καθορισμένα (στις παραμέτρους εκτυπωτή) όρια!"));
    AddMess(23, QStringLiteral("Δεν έχετε εξουσιοδότηση να εκτελέσετε την εργασία αυτή!"));
}

void SetDuplicateMessageReporter(std::function<void(const QString&)> reporter) {
    DuplicateReporter() = std::move(reporter);
}

int AddMess(int number, const QString& text) {
    CreateMessageTable();
    return GlobalTable()->Add(number, text);
}

QString MessText(int number) {
    // Before the table exists the answer is never empty, so MessTextNo shows this text instead of
    // the number fallback.
    if (!GlobalTable()) return QStringLiteral("MessNo:") + QString::number(number);
    return GlobalTable()->Text(number);
}

QString MessTextNo(int number) {
    QString text = MessText(number);
    if (text.isEmpty()) text = ResourceText(number);
    return NumberedText(number, text);
}

QString MessTextNoFmt(int number, const QStringList& args) {
    QString text = MessText(number);
    if (text.isEmpty()) text = ResourceText(number);
    // Only a found text is formatted, so the number fallback is never run through FormatMessage.
    if (!text.isEmpty()) text = FormatMessage(text, args);
    return NumberedText(number, text);
}

QString FormatMessage(const QString& format, const QStringList& args) {
    QString out;
    out.reserve(format.size());
    int next = 0;
    // Example: "a %s b %d %% %x" with args {"v"} gives "a v b  % %x". %d finds no argument left
    // and adds nothing, and the unknown directive is copied as it is.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'%' && i + 1 < format.size()) {
            const QChar directive = format.at(i + 1);
            if (directive == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (directive == u's' || directive == u'd') {
                if (next < args.size()) out += args.at(next);
                ++next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace velmora
