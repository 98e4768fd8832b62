// What the dialog tests do as a user does: find a control by its name, read
// it, type into it, click it, press OK or Cancel, and play a modal dialog
// that a click opens.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

namespace ui_test {

template <typename Widget>
Widget& Child(QWidget& dialog, const char* name) {
    auto* child = dialog.findChild<Widget*>(name);
    EXPECT_NE(child, nullptr) << name;
    return *child;
}

// A check box or radio button that its layout made wider than its text
// takes clicks only on its indicator and text, so it is clicked on its
// indicator; other buttons in their middle.
inline void Click(QWidget& dialog, const char* name) {
    QAbstractButton& button = Child<QAbstractButton>(dialog, name);
    QPoint where = button.rect().center();
    if (auto* check = qobject_cast<QCheckBox*>(&button)) {
        QStyleOptionButton option;
        option.initFrom(check);
        where = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check).center();
    } else if (auto* radio = qobject_cast<QRadioButton*>(&button)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        where = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio).center();
    }
    QTest::mouseClick(&button, Qt::LeftButton, Qt::KeyboardModifiers(), where);
}

inline bool Checked(QWidget& dialog, const char* name) {
    return Child<QCheckBox>(dialog, name).isChecked();
}

inline bool Enabled(QWidget& dialog, const char* name) {
    return Child<QWidget>(dialog, name).isEnabled();
}

inline QString Text(QWidget& dialog, const char* name) {
    return Child<QLineEdit>(dialog, name).text();
}

// Replaces what the line holds with text, typed key by key.
inline void Retype(QLineEdit& edit, const QString& text) {
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
}

inline void Retype(QWidget& dialog, const char* name, const QString& text) {
    Retype(Child<QLineEdit>(dialog, name), text);
}

inline QPushButton& BoxButton(QWidget& dialog, QDialogButtonBox::StandardButton which) {
    QPushButton* button = Child<QDialogButtonBox>(dialog, "buttonBox").button(which);
    EXPECT_NE(button, nullptr);
    return *button;
}

inline void Ok(QWidget& dialog) {
    QTest::mouseClick(&BoxButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
}

inline void Cancel(QWidget& dialog) {
    QTest::mouseClick(&BoxButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
}

// Clicks the control name, which opens a modal dialog, and plays that
// dialog with play once it is up.
inline void ClickOpeningModal(QWidget& dialog, const char* name, const std::function<void(QWidget&)>& play) {
    bool played = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        ASSERT_NE(modal, &dialog);
        play(*modal);
        played = true;
    });
    Click(dialog, name);
    EXPECT_TRUE(played) << name;
}

}  // namespace ui_test
