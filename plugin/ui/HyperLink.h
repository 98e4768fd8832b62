// A label that behaves like a link to one of the module's help topics:
// navy text, dark grey and underlined while the mouse is over it, a hand
// cursor, a tooltip, and a click that opens the topic.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace lintel {

class CHyperLink : public QLabel {
    Q_OBJECT

public:
    static inline const QColor kLinkColour{0, 0, 128};
    static inline const QColor kVisitedColour{0, 0, 128};
    static inline const QColor kHoverColour{62, 62, 62};

    explicit CHyperLink(QWidget* parent = nullptr);

    // The help topic the link opens ("PageKeywords.htm"); a label without
    // text of its own shows the topic.
    void SetLinkText(const QString& topic);
    // The topic, or the label's text while no topic was set.
    QString LinkText() const;
    void SetToolTipText(const QString& text);
    // Whether the link text names a help topic; without, a click opens nothing.
    void SetHelpTopic(bool isHelpTopic);

    bool IsHovering() const { return hovering_; }
    bool IsVisited() const { return visited_; }
    // The colour the text is drawn in now.
    QColor TextColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click on the link, after a help topic it names was opened.
    void Clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void StartHovering();
    void StopHovering();
    void ShowState();

    QString topic_;
    bool isHelpTopic_ = true;
    bool hovering_ = false;
    bool pointerInside_ = false;
    bool visited_ = false;
    bool applyingFont_ = false;
};

}  // namespace lintel
