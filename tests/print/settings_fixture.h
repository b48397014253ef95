/*
 * Each test gets a fresh temporary directory, set as both the start directory and the current
 * directory. Messages go into told_ through the show-message hook instead of being shown. Files
 * are read and written by name inside that directory, and TearDown puts back the previous
 * directories.
 */
#pragma once
// A fresh start directory (also the current directory) for the tests of the
// printer settings, with the messages shown collected instead of shown.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "data/data_hooks.h"
#include "util/startup.h"

namespace velmora::print::testing {

class SettingsDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing temporary directory stops the test here, before any directory is switched.
        ASSERT_TRUE(dir_.isValid());
        oldStart_ = StartDir();
        oldCurrent_ = QDir::currentPath();
        SetStartDir(dir_.path());
        QDir::setCurrent(dir_.path());
        // told_ collects each message in order, so a test can check both the exact messages and
        // how many there were.
        SetShowMessHook([this](const QString& text) { told_.append(text); });
    }
    void TearDown() override {
        // The hook is cleared first, because it captures this fixture, which is about to be
        // destroyed.
        SetShowMessHook(nullptr);
        QDir::setCurrent(oldCurrent_);
        SetStartDir(oldStart_);
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    void WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray ReadFile(const QString& name) const {
        QFile file(Path(name));
        // A file that cannot be opened reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QStringList told_;

private:
    QString oldStart_, oldCurrent_;
};

}  // namespace velmora::print::testing
