#pragma once
// The few user-interface calls the data layer makes: the message window and
// the SQL window of dialogs/. A hook set here replaces them (tests, tools);
// without a widget application messages go to the Qt warning log and the
// SQL window is skipped.

#include <QString>

#include <functional>

namespace velmora {

// The message window (OK only).
void SetShowMessHook(std::function<void(const QString&)> hook);
// The SQL window: shows a statement (not modally).
void SetShowSQLTextHook(std::function<void(const QString&)> hook);

void DataShowMess(const QString& text);
void DataShowSQLText(const QString& text);

// The SQL-wait cursor for the life of the object (nothing without a GUI
// application, as in tests and tools).
class SqlWaitCursor {
public:
    SqlWaitCursor();
    ~SqlWaitCursor();
    SqlWaitCursor(const SqlWaitCursor&) = delete;
    SqlWaitCursor& operator=(const SqlWaitCursor&) = delete;
    // Restores the cursor early (a failed open restores it before the SQL
    // window shows).
    void Restore();

private:
    bool set_ = false;
};

}  // namespace velmora
