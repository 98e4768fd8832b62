// A push button that paints its own face through the style: the frame, its
// text centred (one pixel further right and down while pushed), the
// mnemonic underlined, disabled text in the palette's disabled colours,
// and a focus rectangle.
#pragma once

#include <QPushButton>
#include <QString>

namespace lintel {

class CIconButton : public QPushButton {
    Q_OBJECT

public:
    explicit CIconButton(QWidget* parent = nullptr);

    // The face of the text's font, at the desktop's size; a face the system
    // lacks is replaced by the closest it has.
    void SetFaceName(const QString& face);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lintel
