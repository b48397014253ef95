/*
 * Holds the data layer's user-interface hooks in one function-local static. The Set functions fill
 * it, and each call reads it at the moment it runs, falling back or doing nothing when a hook is
 * missing.
 */
#include "data/data_hooks.h"

#include <QtDebug>

namespace velmora {

namespace {

struct Hooks {
    std::function<void(const QString&)> showMess;
    std::function<void(const QString&)> showSqlText;
    std::function<void()> setWaitCursor;
    std::function<void()> restoreCursor;
};

Hooks& H() {
    static Hooks hooks;
    return hooks;
}

}  // namespace

void SetShowMessHook(std::function<void(const QString&)> hook) { H().showMess = std::move(hook); }
void SetShowSQLTextHook(std::function<void(const QString&)> hook) { H().showSqlText = std::move(hook); }
void SetWaitCursorHooks(std::function<void()> set, std::function<void()> restore) {
    H().setWaitCursor = std::move(set);
    H().restoreCursor = std::move(restore);
}

void DataShowMess(const QString& text) {
    if (H().showMess) {
        H().showMess(text);
    } else {
        qWarning().noquote() << text;
    }
}

void DataShowSQLText(const QString& text) {
    if (H().showSqlText) H().showSqlText(text);
}

SqlWaitCursor::SqlWaitCursor() {
    // The cursor is set only when both hooks exist, so a set cursor always has a restore to match
    // it.
    if (H().setWaitCursor && H().restoreCursor) {
        H().setWaitCursor();
        set_ = true;
    }
}

SqlWaitCursor::~SqlWaitCursor() { Restore(); }

void SqlWaitCursor::Restore() {
    // Clearing set_ first runs the restore hook at most once, so an early Restore followed by the
    // destructor restores only once.
    if (set_) {
        set_ = false;
        if (H().restoreCursor) H().restoreCursor();
    }
}

}  // namespace velmora
