// The help link and the button that paints its own face, on real widgets.
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "plugin/ui/HyperLink.h"
#include "plugin/ui/IconButton.h"
#include "tests/ui/DialogFixture.h"
#include "tests/ui/UrlCatcher.h"

namespace ui_test {
namespace {

using lintel::CHyperLink;
using lintel::CIconButton;

// A wide window with the link at the left of a row, as dialogs place it,
// and a plain label beside it for the pointer to move to.
class HyperLinkTest : public DialogTest {
protected:
    // The window is made far wider than the link's text, so that a link stretched by the layout
    // would show in the width test. A fatal failure in here keeps the test body from running.
    void SetUp() override {
        DialogTest::SetUp();
        window_.resize(400, 60);
        auto* row = new QHBoxLayout(&window_);
        link_ = new CHyperLink(&window_);
        link_->setText("What is scripting for?");
        link_->SetLinkText("SearchActionScript.htm");
        link_->SetToolTipText("Click to read about scripts");
        row->addWidget(link_);
        // Takes the spare width of the row and leaves bare window to the right of the link, where
        // the tests move the pointer to end a hover.
        row->addStretch();
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    bool Underlined() const { return link_->font().underline(); }
    QColor Shown() const { return link_->palette().color(QPalette::WindowText); }

    // Parent and owner of the link: it deletes link_ together with itself, so link_ is never
    // deleted here.
    QWidget window_;
    CHyperLink* link_ = nullptr;
};

TEST_F(HyperLinkTest, KeepsItsTextAndTakesOnlyItsTextsWidthAtItsLeftEdge) {
    EXPECT_EQ(link_->text(), "What is scripting for?");
    EXPECT_EQ(link_->LinkText(), "SearchActionScript.htm");
    EXPECT_EQ(link_->toolTip(), "Click to read about scripts");
    EXPECT_EQ(link_->cursor().shape(), Qt::PointingHandCursor);
    // The width is measured in the underlined font, the one shown on hover, and on a copy so that
    // the link itself stays as it is.
    QFont underlined = link_->font();
    underlined.setUnderline(true);
    const int textWidth = QFontMetrics(underlined).horizontalAdvance(link_->text());
    EXPECT_GE(link_->width(), textWidth);
    EXPECT_LE(link_->width(), textWidth + 4) << "the row's spare width is not the link's";
    EXPECT_EQ(link_->x(), window_.layout()->contentsMargins().left());
}

TEST_F(HyperLinkTest, HoveringUnderlinesAndGreysTheLinkUntilThePointerLeaves) {
    EXPECT_FALSE(Underlined());
    EXPECT_EQ(Shown(), QColor(0, 0, 128));

    QTest::mouseMove(link_, link_->rect().center());
    EXPECT_TRUE(link_->IsHovering());
    EXPECT_TRUE(Underlined());
    EXPECT_EQ(Shown(), QColor(62, 62, 62));
    // Taken while the link is underlined and compared after the pointer has left, so a width that
    // follows the font would fail.
    const QSize hoveredSize = link_->size();

    QTest::mouseMove(&window_, QPoint(window_.width() - 10, window_.height() / 2));
    EXPECT_FALSE(link_->IsHovering());
    EXPECT_FALSE(Underlined()) << "the plain font is back once the pointer has left";
    EXPECT_EQ(Shown(), QColor(0, 0, 128));
    EXPECT_EQ(link_->size(), hoveredSize) << "hovering never moves the neighbours";
}

TEST_F(HyperLinkTest, AClickOpensTheHelpTopicAndTheLinkStaysNavy) {
    const UrlCatcher catcher;
    QTest::mouseMove(link_, link_->rect().center());
    QTest::mouseClick(link_, Qt::LeftButton, {}, link_->rect().center());
    ASSERT_EQ(catcher.opened().size(), 1);
    EXPECT_TRUE(catcher.opened().front().isLocalFile());
    EXPECT_EQ(catcher.opened().front().fileName(), "SearchActionScript.htm");
    // The pointer has not moved since the click, so the click itself has to end the hover. Being
    // visited shows in the flag but not in the colour.
    EXPECT_TRUE(link_->IsVisited());
    EXPECT_FALSE(link_->IsHovering());
    EXPECT_EQ(Shown(), QColor(0, 0, 128));

    QTest::mouseMove(&window_, QPoint(window_.width() - 10, window_.height() / 2));
    EXPECT_EQ(Shown(), QColor(0, 0, 128));
    EXPECT_FALSE(Underlined());

    // The left click above has already been counted, so an unchanged count of 1 means that this
    // one opened nothing.
    QTest::mouseClick(link_, Qt::RightButton, {}, link_->rect().center());
    EXPECT_EQ(catcher.opened().size(), 1) << "only the left button follows a link";
}

TEST_F(HyperLinkTest, ALinkThatNamesNoHelpTopicOpensNothing) {
    const UrlCatcher catcher;
    link_->SetHelpTopic(false);
    QTest::mouseClick(link_, Qt::LeftButton, {}, link_->rect().center());
    EXPECT_TRUE(catcher.opened().isEmpty());
}

TEST_F(HyperLinkTest, ALabelWithoutTextShowsItsTopic) {
    // No setText comes before SetLinkText here, so the topic has to fill in both the text and the
    // tooltip.
    CHyperLink bare;
    bare.SetLinkText("PageKeywords.htm");
    EXPECT_EQ(bare.text(), "PageKeywords.htm");
    EXPECT_EQ(bare.toolTip(), "PageKeywords.htm");
}

// The box around the dark pixels inside the button's frame.
QRect InkBox(const QImage& image, int darkerThan) {
    // Starts as a null rectangle, which a union ignores, so the first dark pixel sets the box and
    // an image without one gives an empty box. The margin of 6 pixels leaves out the frame: of a
    // 140 x 32 face, columns 6 to 133 and rows 6 to 25 are read.
    QRect box;
    for (int y = 6; y < image.height() - 6; ++y) {
        for (int x = 6; x < image.width() - 6; ++x) {
            if (qGray(image.pixel(x, y)) < darkerThan) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

int DarkestInside(const QImage& image) {
    int darkest = 255;
    for (int y = 6; y < image.height() - 6; ++y) {
        for (int x = 6; x < image.width() - 6; ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    return darkest;
}

class IconButtonTest : public DialogTest {
protected:
    QImage Face(const QString& text, bool enabled, bool down) {
        // The button is never shown; grab renders it off screen, and the fixed size makes two
        // faces comparable pixel by pixel.
        CIconButton button;
        button.SetFaceName("Tahoma");
        button.setText(text);
        button.resize(140, 32);
        button.setEnabled(enabled);
        button.setDown(down);
        return button.grab().toImage();
    }
};

TEST_F(IconButtonTest, APushedFaceShowsItsTextOnePixelFurtherRightAndDown) {
    const QRect up = InkBox(Face("Add Files...", true, false), 100);
    const QRect pushed = InkBox(Face("Add Files...", true, true), 100);
    ASSERT_FALSE(up.isEmpty());
    EXPECT_EQ(pushed.topLeft() - up.topLeft(), QPoint(1, 1));
    EXPECT_EQ(pushed.size(), up.size());
}

TEST_F(IconButtonTest, TheTextIsCentredAndItsMnemonicUnderlinedOnlyWhileEnabled) {
    const QImage plain = Face("Add Files...", true, false);
    const QRect plainInk = InkBox(plain, 100);
    const QPoint centre = plainInk.center();
    EXPECT_NEAR(centre.x(), plain.width() / 2, 2);
    EXPECT_NEAR(centre.y(), plain.height() / 2, 3);

    const QRect mnemonic = InkBox(Face("&Add Files...", true, false), 100);
    EXPECT_NEAR(mnemonic.left(), plainInk.left(), 1) << "the & itself is not drawn";
    // No letter of this text reaches below the baseline, so lower ink can only be the underline.
    EXPECT_GT(mnemonic.bottom(), plainInk.bottom()) << "the underline under the A";

    const QImage disabled = Face("&Add Files...", false, false);
    EXPECT_GT(DarkestInside(disabled), DarkestInside(plain) + 40) << "disabled text is drawn lighter";
    // Fainter than the face's own shading, darker than the paper around it.
    const int faint = (DarkestInside(disabled) + 255) / 2;
    // The limit lies halfway between the disabled ink and white, so a darkest grey of 155 gives
    // 205.
    EXPECT_EQ(InkBox(disabled, faint), InkBox(Face("Add Files...", false, false), faint))
        << "no underline on a disabled face";
}

TEST_F(IconButtonTest, TheFaceTakesTheDesktopsSizeWhateverFamilyStandsInForTahoma) {
    CIconButton button;
    button.SetFaceName("Tahoma");
    EXPECT_EQ(button.font().pointSizeF(), QApplication::font().pointSizeF());
    // The asked family stays in the list even where it is not installed; QFontInfo names the font
    // really used.
    EXPECT_TRUE(button.font().families().contains("Tahoma"));
    EXPECT_FALSE(QFontInfo(button.font()).family().isEmpty());
}

}  // namespace
}  // namespace ui_test
