#include "plugin/ui/HyperLink.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPalette>

#include "plugin/ui/HelpTopics.h"

namespace lintel {

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) {
    // The label is only as wide as its text, so that the pointer turns into
    // a hand over the words and not over empty space beside them.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setTextFormat(Qt::PlainText);
    ShowState();
}

void CHyperLink::SetLinkText(const QString& topic) {
    topic_ = topic;
    if (text().isEmpty()) {
        setText(topic);
    }
    if (toolTip().isEmpty()) {
        setToolTip(LinkText());
    }
    updateGeometry();
}

QString CHyperLink::LinkText() const {
    return topic_.isEmpty() ? text() : topic_;
}

void CHyperLink::SetToolTipText(const QString& text) {
    setToolTip(text);
}

void CHyperLink::SetHelpTopic(bool isHelpTopic) {
    isHelpTopic_ = isHelpTopic;
}

QColor CHyperLink::TextColour() const {
    if (hovering_) {
        return kHoverColour;
    }
    return visited_ ? kVisitedColour : kLinkColour;
}

QSize CHyperLink::sizeHint() const {
    // Measured in the underlined font, so that hovering never changes the size.
    QFont underlined = font();
    underlined.setUnderline(true);
    const QFontMetrics metrics(underlined);
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(text()) + margins.left() + margins.right() + 2 * margin(),
            metrics.height() + margins.top() + margins.bottom() + 2 * margin()};
}

QSize CHyperLink::minimumSizeHint() const {
    return sizeHint();
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    pointerInside_ = true;
    StartHovering();
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    pointerInside_ = false;
    StopHovering();
    QLabel::leaveEvent(event);
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event) {
    // After a click the pointer may still be over the link: the next move
    // shows it hovered again.
    pointerInside_ = true;
    StartHovering();
    QLabel::mouseMoveEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    hovering_ = false;
    if (isHelpTopic_) {
        OpenHelpTopic(LinkText().toStdString());
    }
    visited_ = true;
    ShowState();
    event->accept();
    emit Clicked();
}

void CHyperLink::changeEvent(QEvent* event) {
    // A font set from outside becomes the plain font; the underline is ours.
    if (event->type() == QEvent::FontChange && !applyingFont_) {
        ShowState();
    }
    QLabel::changeEvent(event);
}

void CHyperLink::StartHovering() {
    if (hovering_) {
        return;
    }
    hovering_ = true;
    ShowState();
}

void CHyperLink::StopHovering() {
    hovering_ = false;
    ShowState();
}

void CHyperLink::ShowState() {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, TextColour());
    setPalette(colours);
    QFont shown = font();
    // Underlined while the pointer is over the link, also in the moment
    // after a click, until it leaves.
    shown.setUnderline(hovering_ || pointerInside_);
    applyingFont_ = true;
    setFont(shown);
    applyingFont_ = false;
    update();
}

}  // namespace lintel
