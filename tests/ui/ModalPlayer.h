// Plays the modal dialogs a command opens one after another: every few
// milliseconds it looks at the active modal dialog and, the first time it
// sees one, hands it to the next step of the script. The steps run inside
// the dialogs' own event loops, as a user's clicks would.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ui_test {

class ModalPlayer {
public:
    using Step = std::function<void(QWidget& dialog)>;

    explicit ModalPlayer(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(5);
    }

    // How many steps were played.
    std::size_t played() const { return next_; }
    // The window titles of the dialogs seen, in order.
    const std::vector<std::string>& titles() const { return titles_; }

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last_ || next_ >= steps_.size()) {
            return;
        }
        last_ = modal;
        titles_.push_back(modal->windowTitle().toStdString());
        steps_[next_++](*modal);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> last_;
    std::vector<std::string> titles_;
    QTimer timer_;
};

}  // namespace ui_test
