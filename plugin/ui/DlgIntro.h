// "Lintel Introduction": what the simple search is for, shown before it
// unless the user asked not to see it again. It ends with Accepted ("Start
// Using the Software"), kOpenUserGuide ("Open User Guide") or Rejected
// (Esc, the close box); "Show Help Info" opens the help and leaves it up.
//
// Control ids of the original template and the widgets that play them:
//   1 startButton   2033 helpButton   2034 userGuideButton   2032 doNotShowCheck
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DlgIntro;
}

namespace lintel {

class CDlgIntro : public QDialog {
    Q_OBJECT

public:
    static constexpr int kOpenUserGuide = 2034;

    explicit CDlgIntro(QWidget* parent);
    ~CDlgIntro() override;

    // Whether "Do not show this screen anymore" was checked when the dialog ended.
    bool DoNotShow() const { return doNotShow_; }

    void done(int result) override;

private:
    std::unique_ptr<Ui::DlgIntro> ui_;
    bool doNotShow_ = false;
};

}  // namespace lintel
