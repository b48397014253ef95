#pragma once
// The error that ends the current user action with a text for the user.
// Entry points catch it and show the text in the message window.

#include <QString>

#include <stdexcept>

namespace velmora {

class ActionError : public std::runtime_error {
public:
    explicit ActionError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace velmora
