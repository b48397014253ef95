#pragma once
// The few user-interface calls the data layer makes: a message, the SQL
// window and the wait cursor. The layer has no widgets; the program installs
// the windows of dialogs/ here at start-up (InstallDataLayerWindows), tests
// and tools install their own. Without a hook a message goes to the Qt
// warning log, a statement is not shown and the cursor stays as it is.

#include <QString>

#include <functional>

namespace velmora {

// The message window (OK only).
void SetShowMessHook(std::function<void(const QString&)> hook);
// The SQL window: shows a statement (not modally).
void SetShowSQLTextHook(std::function<void(const QString&)> hook);
// The SQL-wait cursor: set, then restored.
void SetWaitCursorHooks(std::function<void()> set, std::function<void()> restore);

void DataShowMess(const QString& text);
void DataShowSQLText(const QString& text);

// The SQL-wait cursor for the life of the object.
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
