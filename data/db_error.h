#pragma once
// The error of a refused or failed database operation: a statement the server
// refused (its text is the server's own), a dropped connection, a wait that
// ran out, or a misuse of a dataset (a missing field, a post in browse
// state). Entry points catch it and show its text in the error box.

#include <QString>

#include <stdexcept>

namespace velmora {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace velmora
