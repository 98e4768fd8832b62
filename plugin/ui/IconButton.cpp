/*
 * Draws the button piece by piece through the current style, in the order frame, text, focus
 * rectangle, so that later pieces lie over earlier ones.
 */
#include "plugin/ui/IconButton.h"

#include <QApplication>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace lintel {

CIconButton::CIconButton(QWidget* parent) : QPushButton(parent) {}

void CIconButton::SetFaceName(const QString& face) {
    // Built from the application's font, not the button's, so a size or weight set on the button
    // before is dropped.
    QFont shown = QApplication::font();
    shown.setFamilies({face});
    setFont(shown);
}

void CIconButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // A checked button is drawn like one held down.
    const bool pushed = isDown() || isChecked();
    if (pushed) {
        option.state |= QStyle::State_Sunken;
    }
    painter.drawPrimitive(QStyle::PE_PanelButtonCommand, option);

    QRect textArea = rect();
    if (pushed) {
        textArea.translate(1, 1);
    }
    const bool enabled = isEnabled();
    // A disabled button shows no mnemonic: it cannot be reached by its key.
    const int flags = Qt::AlignCenter | (enabled ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
    style()->drawItemText(&painter, textArea, flags, palette(), enabled, text(), QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Measured from the whole button, so it stays put while the text shifts: 100 by 30 pixels
        // leaves 92 by 22.
        focus.rect = rect().adjusted(4, 4, -4, -4);
        focus.backgroundColor = palette().color(QPalette::Button);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace lintel
