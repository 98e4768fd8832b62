// While it lives, the host's alerts (a note, a yes-or-no question) are
// message boxes over the window instead of lines on standard error.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace host::window {

class MessageBoxAlerts {
public:
    explicit MessageBoxAlerts(QWidget& window);
    // The alerts go where they went before.
    ~MessageBoxAlerts();
    MessageBoxAlerts(const MessageBoxAlerts&) = delete;
    MessageBoxAlerts& operator=(const MessageBoxAlerts&) = delete;

private:
    std::function<void(const std::string&)> previousNote_;
    std::function<bool(const std::string&)> previousConfirm_;
};

}  // namespace host::window
