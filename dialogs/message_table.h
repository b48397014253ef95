#pragma once
// The numbered message table: texts registered at start-up and looked up by
// number wherever the program reports something. Holds no widgets; the
// message window only shows what these routines compute.

#include <QString>
#include <QStringList>
#include <functional>

namespace velmora {

class MessageTable {
public:
    // Adds a text under a number. Returns the new number of entries, or, when
    // the number is already registered, the index of the existing entry (the
    // first text stays and the duplicate is reported).
    int Add(int number, const QString& text);
    // The registered text, or an empty text when the number is not registered.
    QString Text(int number) const;
    int Count() const { return keys_.size(); }
    void Clear();

private:
    static QString KeyOf(int number);
    QStringList keys_;
    QStringList texts_;
};

// Creates the program-wide table (the start-up's "create the lists" step).
// Until this runs, MessText answers "MessNo:" followed by the number.
void CreateMessageTable();
// Drops the program-wide table again (used by tests and at shutdown).
void DestroyMessageTable();
bool MessageTableCreated();

// Registers the texts this program shows by number.
void RegisterProgramMessages();

// Where AddMess reports a duplicate number; the message window installs
// ShowMess here. By default the report goes to the Qt warning log.
void SetDuplicateMessageReporter(std::function<void(const QString&)> reporter);

int AddMess(int number, const QString& text);
QString MessText(int number);
QString MessTextNo(int number);
QString MessTextNoFmt(int number, const QStringList& args);

// Fills %s placeholders left to right with the arguments ("%%" is a percent
// sign); placeholders without an argument are left empty.
QString FormatMessage(const QString& format, const QStringList& args);

}  // namespace velmora
