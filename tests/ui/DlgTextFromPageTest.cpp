// "Select Area" over real documents opened through the host of this
// process: the area in four units, the fields checked on OK, the unit kept
// in the profile, the sample page's information, drags on the preview of
// pages in every rotation, the zoom, and the area taken from a text
// selection made in the host's viewer.
#include "plugin/ui/DlgTextFromPage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRubberBand>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "plugin/engine/AcrobatDoc.h"
#include "plugin/engine/PageGeometry.h"
#include "plugin/host/HostFiles.h"
#include "plugin/host/HostViewer.h"
#include "plugin/ui/DialogHost.h"
#include "plugin/ui/PageViewControl.h"
#include "plugin/ui/Profile.h"
#include "tests/fixtures/PdfBuilder.h"
#include "tests/ui/DialogFixture.h"

namespace lintel {
namespace {

using fixtures::StandardFont;

// These numbers are at once the positions in the unitsCombo list and the values kept in the
// profile, so changing the order of the list changes what a stored choice means.
constexpr int kInches = 0;
constexpr int kCentimeters = 1;
constexpr int kMillimeters = 2;
constexpr int kPoints = 3;

const std::string kNumberMessage = "Please enter a number.";
const std::string kRangeMessage = "Please enter a number between 0 and 100000.";
const QString kTextInfo = "The current sample page has searchable text elements.";
const QString kNoTextInfo =
    "The current sample page has no searchable text elements. It is not possible to extract any text from "
    "this page.";
const QString kNoPreviewInfo =
    "No sample page preview is available. Open a sample document before using this dialog.";

// The line a selection is made around, and where it lies.
constexpr double kTotalX = 72;
// Measured up from the bottom of the page, as PDF does; from the top of a 792 point page the line
// lies at 792 - 570 = 222.
constexpr double kTotalBaseline = 570;
const std::string kTotalLine = "Total due: 1,250.00";

// Pages 1 to 4 are turned by 0, 90, 180 and 270 degrees; each has text and
// a dark block at user (400, 100) - (450, 150). Page 5 has no text.
fixtures::PdfBuilder SampleDocument() {
    fixtures::PdfBuilder builder;
    // The order fixes the page numbers: page n is turned by (n - 1) * 90 degrees, and kRotations
    // relies on that.
    for (const int rotation : {0, 90, 180, 270}) {
        fixtures::PageBuilder& page = builder.AddPage({.rotation = rotation});
        page.AddText(
            {.x = 72, .y = 720, .font = StandardFont::HelveticaBold, .size = 24, .text = "Invoice 2024-117"});
        page.AddRawContent("0 0 0 RG 1 w 72 706 m 540 706 l S");
        const char* lines[] = {"Orrery Instruments Ltd, 14 Harbour Road", "Customer: Northwind Survey Office",
                               "Date: 12 March 2024", "Item 1: Brass astrolabe, restored",
                               "Item 2: Shipping"};
        // Five lines at steps of 18 points run from 680 down to 608, which leaves the total at 570
        // well clear, so a selection around it picks up no other line.
        double baseline = 680;
        for (const char* line : lines) {
            page.AddText({.x = 72, .y = baseline, .text = line});
            baseline -= 18;
        }
        page.AddText(
            {.x = kTotalX, .y = kTotalBaseline, .font = StandardFont::HelveticaBold, .text = kTotalLine});
        // The fill comes to a grey of about 76, well under the limit of 128 in IsDark.
        page.AddRawContent("0.2 0.3 0.5 rg 400 100 50 50 re f");
    }
    builder.AddPage().AddRawContent("0.85 0.85 0.85 rg 72 72 468 648 re f");
    return builder;
}

sdk::Fixed Fixed(double points) {
    return HostDoubleToFixed(points);
}

double Points(sdk::Fixed value) {
    return HostFixedToDouble(value);
}

// View coordinates run from the top left of the page as displayed, so top is the smaller number.
// In the page's own coordinates, as used for text selections and the zoom region, top is the
// larger one.
sdk::FixedRect ViewRect(double left, double top, double right, double bottom) {
    return {Fixed(left), Fixed(top), Fixed(right), Fixed(bottom)};
}

// The preview's scale for a page shown width x height points large.
double ScaleOf(QSize client, double width, double height) {
    // The smaller ratio makes the whole page fit: a client of 306 x 594 gives a page of 612 x 792
    // the ratios 0.5 and 0.75, and 0.5 is taken.
    return std::min(client.width() / width, client.height() / height);
}

bool IsDark(QRgb pixel) {
    // Pure red counts as dark too, with a grey of 87, so the tests that look for the block open
    // with an empty area and keep the frame away from it.
    return qGray(pixel) < 128;
}

bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Whether a pixel within one of (x, y) is red: the frame's edges are
// rounded to whole pixels.
bool RedNear(const QImage& image, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (image.valid(x + dx, y + dy) && IsRed(image.pixel(x + dx, y + dy))) {
                return true;
            }
        }
    }
    return false;
}

class AreaDialogTest : public ui_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        path_ = folder_.Write("sample.pdf", SampleDocument());
        ASSERT_TRUE(document_.Open(path_.string()));
    }

    void TearDown() override {
        // Runs in the reverse order of SetUp. The tests' dialogs are locals and are gone by now,
        // so none still holds the document's handle.
        document_.Close();
        DialogTest::TearDown();
    }

    // Has to be called before Open: the dialog takes its unit from the profile when it is opened.
    // The profile lies in the test's scratch folder, so a test that does not call this starts
    // without a stored unit.
    static void UseUnit(int unit) { ASSERT_TRUE(CProfile().WriteInt("TextFromPage", "Units", unit)); }

    // The dialog over the sample document (or none), shown, with its preview painted.
    std::unique_ptr<CDlgTextFromPage> Open(const sdk::FixedRect& area, bool withDocument = true) {
        // Area, message and document are set before the dialog is shown. The check in here is
        // EXPECT because ASSERT cannot be used in a function that returns a value. The final
        // repaint draws at once instead of waiting for the event loop.
        auto dialog = std::make_unique<CDlgTextFromPage>(DialogParent());
        dialog->SetArea(area);
        dialog->SetMessage("Select the part of the page where the invoice total is printed.");
        dialog->SetDocument(withDocument ? document_.Handle() : nullptr);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        Preview(*dialog).repaint();
        return dialog;
    }

    template <typename Widget>
    static Widget& Child(const QDialog& dialog, const char* name) {
        // The object name and the widget class both have to match, at any depth below the dialog.
        // The names are what ties these tests to the dialog's layout.
        Widget* child = dialog.findChild<Widget*>(name);
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }

    static CPageViewControl& Preview(const QDialog& dialog) {
        return Child<CPageViewControl>(dialog, "preview");
    }

    // The order is by pairs: left, right, top, bottom. FixedRect goes left, top, right, bottom, so
    // index 1 is the right edge here and not the top.
    static std::array<QLineEdit*, 4> Edges(const QDialog& dialog) {
        return {&Child<QLineEdit>(dialog, "leftEdit"), &Child<QLineEdit>(dialog, "rightEdit"),
                &Child<QLineEdit>(dialog, "topEdit"), &Child<QLineEdit>(dialog, "bottomEdit")};
    }

    // Left, right, top, bottom as the fields show them.
    static std::vector<QString> Fields(const QDialog& dialog) {
        std::vector<QString> texts;
        for (const QLineEdit* field : Edges(dialog)) {
            texts.push_back(field->text());
        }
        return texts;
    }

    static std::vector<double> Numbers(const QDialog& dialog) {
        std::vector<double> numbers;
        for (const QString& text : Fields(dialog)) {
            // Text that is no number turns into 0 here, so it shows up as a wrong value wherever
            // the expected one is not near 0.
            numbers.push_back(text.toDouble());
        }
        return numbers;
    }

    static void Type(QLineEdit& field, const QString& text) {
        // The old text is deleted by key first, because typing an empty text sends no key and
        // would leave the field as it was.
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
        QTest::keyClicks(&field, text);
    }

    static void ShowPage(const QDialog& dialog, int pageNumber) {
        QSpinBox& spin = Child<QSpinBox>(dialog, "pageSpin");
        // Selected digits are replaced by the typed ones; otherwise the new digit would join the
        // number already there.
        spin.selectAll();
        QTest::keyClicks(&spin, QString::number(pageNumber));
        Preview(dialog).repaint();
    }

    static void Click(const QDialog& dialog, const char* name) {
        QTest::mouseClick(&Child<QAbstractButton>(dialog, name), Qt::LeftButton);
    }

    static void ClickOk(const QDialog& dialog) {
        QTest::mouseClick(Child<QDialogButtonBox>(dialog, "buttonBox").button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    }

    static void Drag(CPageViewControl& preview, QPoint from, QPoint to) {
        // The points are pixels of the preview, not points of the page. The repaint at the end
        // puts the new frame or zoom on screen before the caller looks.
        QTest::mousePress(&preview, Qt::LeftButton, {}, from);
        QTest::mouseMove(&preview, to);
        QTest::mouseRelease(&preview, Qt::LeftButton, {}, to);
        preview.repaint();
    }

    // Kept so that a test can open the same file a second time, in the host's viewer; document_ is
    // the dialog's sample.
    std::filesystem::path path_;
    CAcrobatDoc document_;
};

struct UnitCase {
    const char* name;
    int unit;
    std::vector<QString> fields;
};

TEST_F(AreaDialogTest, TheAreaIsShownInTheStoredUnitAndComesBackWhole) {
    // 72 points are an inch, so the edges are 1, 7.5, 0.5 and 1.5 inches; times 2.54 the right
    // edge is 19.05 centimetres.
    const sdk::FixedRect area = ViewRect(72, 36, 540, 108);
    const UnitCase cases[] = {
        {"inches", kInches, {"1", "7.5", "0.5", "1.5"}},
        {"centimetres", kCentimeters, {"2.54", "19.05", "1.27", "3.81"}},
        {"millimetres", kMillimeters, {"25.4", "190.5", "12.7", "38.1"}},
        {"points", kPoints, {"72", "540", "36", "108"}},
    };
    for (const UnitCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        UseUnit(entry.unit);
        const auto dialog = Open(area);
        EXPECT_EQ(Child<QComboBox>(*dialog, "unitsCombo").currentIndex(), entry.unit);
        EXPECT_EQ(Fields(*dialog), entry.fields);
        ClickOk(*dialog);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Compared exactly: going through the text of the fields must not move an edge by the
        // smallest fraction.
        EXPECT_EQ(dialog->Area(), area);
    }
    EXPECT_TRUE(alerts_.empty());
}

TEST_F(AreaDialogTest, EachPairIsStoredSmallerFirst) {
    const auto dialog = Open(ViewRect(0, 0, 0, 0));
    const std::array<QLineEdit*, 4> edges = Edges(*dialog);
    // Both pairs are typed the wrong way round: 5 and 2 inches become 144 and 360 points, 9 and 4
    // become 288 and 648.
    Type(*edges[0], "5");
    Type(*edges[1], "2");
    Type(*edges[2], "9");
    Type(*edges[3], "4");
    ClickOk(*dialog);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // Inches, the unit without a stored choice.
    EXPECT_EQ(dialog->Area(), ViewRect(144, 288, 360, 648));
}

TEST_F(AreaDialogTest, AnotherUnitReadsTheSameNumbersAnew) {
    UseUnit(kPoints);
    const auto dialog = Open(ViewRect(10, 20, 300, 400));
    Type(*Edges(*dialog)[0], "1");
    // The digits stay and only their meaning changes: 20 points become 20 inches, or 1440 points,
    // and 400 become 28800.
    Child<QComboBox>(*dialog, "unitsCombo").setCurrentIndex(kInches);
    EXPECT_EQ(Fields(*dialog), (std::vector<QString>{"1", "300", "20", "400"}));
    // The preview's frame moved with it: the page's crop box starts at 0.
    EXPECT_EQ(Preview(*dialog).AreaRect().left, Fixed(72));
    ClickOk(*dialog);
    EXPECT_EQ(dialog->Area(), ViewRect(72, 1440, 21600, 28800));
    EXPECT_EQ(CProfile().GetInt("TextFromPage", "Units", -1), kInches);
}

TEST_F(AreaDialogTest, CancelGivesTheAreaBackAsItWasSet) {
    const sdk::FixedRect area = ViewRect(72.25, 36, 540, 108);
    const auto dialog = Open(area);
    // The typed 3 has to be dropped, and the quarter point in the area must survive too, though a
    // field in points would show it as 72.3.
    Type(*Edges(*dialog)[0], "3");
    Child<QDialogButtonBox>(*dialog, "buttonBox").button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->Area(), area);
    EXPECT_EQ(CProfile().GetInt("TextFromPage", "Units", -1), -1) << "nothing stored on Cancel";
}

struct FieldCase {
    const char* text;
    std::string message;  // empty: accepted
};

TEST_F(AreaDialogTest, OkRefusesAnythingButANumberFromZeroTo100000) {
    UseUnit(kPoints);
    const FieldCase cases[] = {
        {"abc", kNumberMessage},
        {"", kNumberMessage},
        {"12x", kNumberMessage},
        {"-1", kRangeMessage},
        {"100000.5", kRangeMessage},
        {"1e6", kRangeMessage},
        {"0", ""},
        {"100000", ""},
        {" 42.5 ", ""},
    };
    for (const FieldCase& entry : cases) {
        SCOPED_TRACE(entry.text);
        alerts_.clear();
        const auto dialog = Open(ViewRect(72, 36, 540, 108));
        Type(*Edges(*dialog)[3], entry.text);
        ClickOk(*dialog);
        if (entry.message.empty()) {
            EXPECT_TRUE(alerts_.empty());
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            // The top edge stays at 36 and the pair is put in order, so a typed 0 ends up as the
            // top and the bottom is 36. The blanks around 42.5 are ignored.
            EXPECT_EQ(dialog->Area().bottom, Fixed(std::max(36.0, QString(entry.text).toDouble())));
        } else {
            // Exactly one alert is expected. 1e6 is read as a number and so gets the range
            // message, while 12x fails as a whole.
            EXPECT_EQ(alerts_, std::vector<std::string>{entry.message});
            EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
            EXPECT_NE(dialog->result(), QDialog::Accepted);
        }
    }
}

TEST_F(AreaDialogTest, TheChosenUnitIsKeptInTheProfile) {
    {
        const auto dialog = Open(ViewRect(72, 36, 540, 108));
        EXPECT_EQ(Child<QComboBox>(*dialog, "unitsCombo").currentText(), "Inches") << "nothing stored yet";
        // This also gives the fields a new meaning, but only the stored unit counts: the second
        // dialog is handed its own area.
        Child<QComboBox>(*dialog, "unitsCombo").setCurrentIndex(kMillimeters);
        ClickOk(*dialog);
    }
    EXPECT_EQ(CProfile().GetInt("TextFromPage", "Units", -1), kMillimeters);
    {
        const auto dialog = Open(ViewRect(72, 36, 540, 108));
        EXPECT_EQ(Child<QComboBox>(*dialog, "unitsCombo").currentText(), "Millimeters");
        EXPECT_EQ(Fields(*dialog), (std::vector<QString>{"25.4", "190.5", "12.7", "38.1"}));
    }
}

TEST_F(AreaDialogTest, AStoredUnitOutsideTheListSelectsNoneAndTheFieldsHoldPoints) {
    // 7 lies past the four known units, so the fields fall back to points with one decimal. 72.25
    // shows as 72.3, and OK reads the fields back, which is why the area changes by that rounding.
    UseUnit(7);
    const auto dialog = Open(ViewRect(72.25, 36, 540, 108));
    EXPECT_EQ(Child<QComboBox>(*dialog, "unitsCombo").currentIndex(), -1);
    EXPECT_EQ(Fields(*dialog), (std::vector<QString>{"72.3", "540", "36", "108"}));
    ClickOk(*dialog);
    EXPECT_EQ(dialog->Area(), ViewRect(72.3, 36, 540, 108));
    EXPECT_EQ(CProfile().GetInt("TextFromPage", "Units", -1), 7) << "no unit chosen, none stored";
}

TEST_F(AreaDialogTest, TheInformationTellsWhetherTheSamplePageHasText) {
    const auto dialog = Open(ViewRect(72, 36, 540, 108));
    const QLabel& text = Child<QLabel>(*dialog, "infoTextLabel");
    const QLabel& icon = Child<QLabel>(*dialog, "infoIconLabel");
    EXPECT_EQ(text.text(), kTextInfo);
    EXPECT_TRUE(icon.isHidden());
    ShowPage(*dialog, 5);
    EXPECT_EQ(Preview(*dialog).PageIndex(), 4);
    EXPECT_EQ(text.text(), kNoTextInfo);
    EXPECT_FALSE(icon.isHidden());
    ShowPage(*dialog, 2);
    EXPECT_EQ(text.text(), kTextInfo);
    EXPECT_TRUE(icon.isHidden());
}

TEST_F(AreaDialogTest, WithoutADocumentThereIsNoPreview) {
    const auto dialog = Open(ViewRect(72, 36, 540, 108), false);
    EXPECT_EQ(Child<QLabel>(*dialog, "infoTextLabel").text(), kNoPreviewInfo);
    EXPECT_FALSE(Child<QLabel>(*dialog, "infoIconLabel").isHidden());
    for (const char* name : {"pageSpin", "preview", "setFromSelectionButton"}) {
        EXPECT_FALSE(Child<QWidget>(*dialog, name).isEnabled()) << name;
    }
    CPageViewControl& preview = Preview(*dialog);
    EXPECT_EQ(preview.PageIndex(), -1);
    EXPECT_EQ(preview.cursor().shape(), Qt::ArrowCursor);
    // "No Preview Available" is written across the middle, on the button face.
    const QImage shot = preview.grab().toImage();
    const int middle = shot.height() / 2;
    // Counts dark pixels over the full width in the 18 rows around the middle, so the check does
    // not depend on the font or the exact place of the letters. A quarter of the way down the face
    // has to be bare.
    int dark = 0;
    for (int x = 0; x < shot.width(); ++x) {
        for (int y = middle - 6; y < middle + 12; ++y) {
            dark += IsDark(shot.pixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_FALSE(IsDark(shot.pixel(shot.width() / 2, shot.height() / 4)));
    // The fields still work and OK still gives them.
    Type(*Edges(*dialog)[0], "2");
    ClickOk(*dialog);
    // No unit is stored, so the typed 2 means inches, and 2 * 72 = 144.
    EXPECT_EQ(dialog->Area().left, Fixed(144));
}

// A page of the sample, how large it is shown upright, and where its dark
// block lies in view coordinates.
struct RotationCase {
    int pageNumber;
    double shownWidth;
    double shownHeight;
    // Left, top, width and height in points of the page as displayed, before any scaling.
    QRectF block;
};

// Derived from the block at (400, 100) - (450, 150) of a 612 x 792 page. Upright, its top is 792 -
// 150 = 642. A quarter turn swaps the axes: 100 across, 400 down. A half turn gives 612 - 450 =
// 162 across and 100 down. Three quarters give 792 - 150 = 642 across and 612 - 450 = 162 down.
constexpr std::array<RotationCase, 4> kRotations{{
    {1, 612, 792, {400, 642, 50, 50}},
    {2, 792, 612, {100, 400, 50, 50}},
    {3, 612, 792, {162, 100, 50, 50}},
    {4, 792, 612, {642, 162, 50, 50}},
}};

TEST_F(AreaDialogTest, EachPageIsDrawnTurnedAsTheViewerShowsIt) {
    const auto dialog = Open(ViewRect(0, 0, 0, 0));
    for (const RotationCase& entry : kRotations) {
        SCOPED_TRACE(entry.pageNumber);
        ShowPage(*dialog, entry.pageNumber);
        CPageViewControl& preview = Preview(*dialog);
        const double scale = ScaleOf(preview.size(), entry.shownWidth, entry.shownHeight);
        // The page lies at the top left of the preview and is not centred, so a view coordinate
        // times the scale is a pixel.
        EXPECT_EQ(preview.PageRect(),
                  QRect(0, 0, qRound(entry.shownWidth * scale), qRound(entry.shownHeight * scale)));
        const QImage shot = preview.grab().toImage();
        const QPointF block = entry.block.center() * scale;
        EXPECT_TRUE(IsDark(shot.pixel(block.toPoint()))) << "the block where the page shows it";
        // A page turned the wrong way would show its block at one of the other pages' places.
        // Places outside the preview are skipped, since the scale of this page can push them out.
        for (const RotationCase& other : kRotations) {
            const QPoint elsewhere = (other.block.center() * scale).toPoint();
            if (other.pageNumber != entry.pageNumber && shot.valid(elsewhere)) {
                EXPECT_FALSE(IsDark(shot.pixel(elsewhere)))
                    << "no block where page " << other.pageNumber << " has it";
            }
        }
    }
}

TEST_F(AreaDialogTest, ADragGivesTheAreaWhereItLiesOnTheDisplayedPage) {
    UseUnit(kPoints);
    const QPoint from(30, 40);
    const QPoint to(150, 120);
    for (const RotationCase& entry : kRotations) {
        SCOPED_TRACE(entry.pageNumber);
        const auto dialog = Open(ViewRect(0, 0, 0, 0));
        ShowPage(*dialog, entry.pageNumber);
        CPageViewControl& preview = Preview(*dialog);
        Drag(preview, from, to);
        const double scale = ScaleOf(preview.size(), entry.shownWidth, entry.shownHeight);
        const std::vector<double> expected{from.x() / scale, to.x() / scale, from.y() / scale,
                                           to.y() / scale};
        const std::vector<double> shown = Numbers(*dialog);
        for (std::size_t at = 0; at < 4; ++at) {
            // One decimal in the fields can be off by 0.05; the rest is room for the conversion.
            EXPECT_NEAR(shown[at], expected[at], 0.06) << "field " << at;
        }
        EXPECT_EQ(Child<QSpinBox>(*dialog, "pageSpin").value(), entry.pageNumber);
        // The frame is drawn where the mouse went.
        const QImage shot = preview.grab().toImage();
        // 80 lies halfway between the drag's top and bottom and 90 halfway between its sides, so
        // each probe meets one edge far from a corner. The right and bottom edges are looked for
        // one pixel before the end point.
        EXPECT_TRUE(RedNear(shot, from.x(), 80));
        EXPECT_TRUE(RedNear(shot, to.x() - 1, 80));
        EXPECT_TRUE(RedNear(shot, 90, from.y()));
        EXPECT_TRUE(RedNear(shot, 90, to.y() - 1));
        EXPECT_FALSE(RedNear(shot, 90, 80)) << "the frame is not filled";
        ClickOk(*dialog);
        EXPECT_NEAR(Points(dialog->Area().left), expected[0], 0.06);
        EXPECT_NEAR(Points(dialog->Area().bottom), expected[3], 0.06);
    }
}

struct TinyDragCase {
    const char* name;
    CPageViewControl::Tool tool;
    QPoint from;
    QPoint to;
};

TEST_F(AreaDialogTest, ADragOfOnePixelOrAlongALineChangesNothing) {
    UseUnit(kPoints);
    const sdk::FixedRect area = ViewRect(72, 36, 540, 108);
    const TinyDragCase cases[] = {
        {"one pixel", CPageViewControl::Tool::Area, {50, 50}, {51, 51}},
        {"along a line across", CPageViewControl::Tool::Area, {50, 50}, {150, 50}},
        {"along a line down", CPageViewControl::Tool::Area, {50, 50}, {50, 150}},
        {"one pixel, zooming", CPageViewControl::Tool::Zoom, {50, 50}, {51, 51}},
        {"along a line, zooming", CPageViewControl::Tool::Zoom, {50, 50}, {150, 51}},
    };
    for (const TinyDragCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto dialog = Open(area);
        if (entry.tool == CPageViewControl::Tool::Zoom) {
            Click(*dialog, "zoomToolButton");
        }
        CPageViewControl& preview = Preview(*dialog);
        const sdk::FixedRect shownArea = preview.AreaRect();
        Drag(preview, entry.from, entry.to);
        EXPECT_EQ(Fields(*dialog), (std::vector<QString>{"72", "540", "36", "108"}));
        EXPECT_EQ(dialog->Area(), area);
        EXPECT_EQ(preview.AreaRect(), shownArea);
        EXPECT_FALSE(preview.ZoomRect());
    }
}

TEST_F(AreaDialogTest, ADragThatLeavesThePageIsCutAtItsEdges) {
    UseUnit(kPoints);
    const auto dialog = Open(ViewRect(0, 0, 0, 0));
    CPageViewControl& preview = Preview(*dialog);
    const double scale = ScaleOf(preview.size(), 612, 792);
    const QRect page = preview.PageRect();
    // 40 pixels past the lower right corner of the preview, so both edges have to be cut.
    const QPoint beyond(preview.width() + 40, preview.height() + 40);
    QTest::mousePress(&preview, Qt::LeftButton, {}, {100, 100});
    QTest::mouseMove(&preview, beyond);
    const QRubberBand* band = preview.findChild<QRubberBand*>();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->geometry(), QRect(100, 100, page.width() - 100, page.height() - 100))
        << "the frame stops at the page while the mouse is held";
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, beyond);
    EXPECT_FALSE(band->isVisible());
    const std::vector<double> shown = Numbers(*dialog);
    // The page's pixel size is rounded, so its far edges can be off by half a pixel, which is 0.5
    // / scale in points; 0.06 covers the rounding of the fields.
    const double pixel = 0.5 / scale + 0.06;
    EXPECT_NEAR(shown[0], 100 / scale, 0.06);
    EXPECT_NEAR(shown[1], 612, pixel);
    EXPECT_NEAR(shown[2], 100 / scale, 0.06);
    EXPECT_NEAR(shown[3], 792, pixel);
}

TEST_F(AreaDialogTest, TheZoomToolShowsARegionUntilTheWholePageButton) {
    UseUnit(kPoints);
    const sdk::FixedRect area = ViewRect(72, 36, 540, 108);
    const auto dialog = Open(area);
    CPageViewControl& preview = Preview(*dialog);
    EXPECT_EQ(preview.cursor().shape(), Qt::CrossCursor);
    Click(*dialog, "zoomToolButton");
    EXPECT_TRUE(Child<QToolButton>(*dialog, "zoomToolButton").isChecked());
    EXPECT_FALSE(Child<QToolButton>(*dialog, "areaToolButton").isChecked());
    EXPECT_EQ(preview.cursor().shape(), Qt::BitmapCursor) << "the zoom cursor";

    const double scale = ScaleOf(preview.size(), 612, 792);
    Drag(preview, {100, 100}, {200, 180});
    ASSERT_TRUE(preview.ZoomRect());
    // The region is kept in page coordinates, which count up from the bottom, so 100 pixels down
    // becomes 792 - 100 / scale.
    EXPECT_NEAR(Points(preview.ZoomRect()->left), 100 / scale, 0.01);
    EXPECT_NEAR(Points(preview.ZoomRect()->top), 792 - 100 / scale, 0.01);
    EXPECT_NEAR(Points(preview.ZoomRect()->right), 200 / scale, 0.01);
    EXPECT_NEAR(Points(preview.ZoomRect()->bottom), 792 - 180 / scale, 0.01);
    EXPECT_EQ(dialog->Area(), area) << "zooming leaves the area alone";

    // Zoomed, a small drag near the corner of the preview lies near the
    // region's corner. (Qt Test takes the point (0, 0) for "the middle".)
    const double zoomed = scale * std::min(preview.width() / 100.0, preview.height() / 80.0);
    Click(*dialog, "areaToolButton");
    EXPECT_TRUE(Child<QToolButton>(*dialog, "areaToolButton").isChecked());
    EXPECT_FALSE(Child<QToolButton>(*dialog, "zoomToolButton").isChecked());
    EXPECT_EQ(preview.cursor().shape(), Qt::CrossCursor);
    // The region of 100 x 80 pixels has been enlarged until it fits: a preview of 300 x 400 would
    // give min(3, 5) = 3 times the old scale. Pixel 1 now lies 1 / zoomed points past the region's
    // corner, which itself is 100 / scale points from the page's corner.
    Drag(preview, {1, 1}, {21, 21});
    std::vector<double> shown = Numbers(*dialog);
    EXPECT_NEAR(shown[0], 100 / scale + 1 / zoomed, 0.06);
    EXPECT_NEAR(shown[1], 100 / scale + 21 / zoomed, 0.06);
    EXPECT_NEAR(shown[2], 100 / scale + 1 / zoomed, 0.06);
    EXPECT_NEAR(shown[3], 100 / scale + 21 / zoomed, 0.06);
    ASSERT_TRUE(preview.ZoomRect()) << "the zoom stays";

    Click(*dialog, "wholePageButton");
    EXPECT_FALSE(preview.ZoomRect());
    Drag(preview, {1, 1}, {21, 21});
    shown = Numbers(*dialog);
    EXPECT_NEAR(shown[0], 1 / scale, 0.06);
    EXPECT_NEAR(shown[1], 21 / scale, 0.06);
    EXPECT_NEAR(shown[3], 21 / scale, 0.06);
}

TEST_F(AreaDialogTest, AZoomIntoTheBlockShowsNothingButTheBlock) {
    const auto dialog = Open(ViewRect(0, 0, 0, 0));
    CPageViewControl& preview = Preview(*dialog);
    const double scale = ScaleOf(preview.size(), 612, 792);
    const QRectF block = kRotations[0].block;
    const QPoint middle(preview.width() / 2, preview.height() / 2);
    EXPECT_FALSE(IsDark(preview.grab().toImage().pixel(middle))) << "the middle of the page is blank";
    Click(*dialog, "zoomToolButton");
    // The drag stays 10 points inside the block on each side, which leaves a region of 30 x 30
    // points without any page white in it.
    Drag(preview, ((block.topLeft() + QPointF(10, 10)) * scale).toPoint(),
         ((block.bottomRight() - QPointF(10, 10)) * scale).toPoint());
    ASSERT_TRUE(preview.ZoomRect());
    const QImage zoomed = preview.grab().toImage();
    EXPECT_TRUE(IsDark(zoomed.pixel(middle)));
    EXPECT_TRUE(IsDark(zoomed.pixel(2, 2)));
    Click(*dialog, "wholePageButton");
    preview.repaint();
    EXPECT_FALSE(IsDark(preview.grab().toImage().pixel(middle)));
}

TEST_F(AreaDialogTest, SetFromSelectedTextNeedsADocumentInTheViewer) {
    // The dialog does have a sample document, but the button asks for one in the viewer, and none
    // was opened there.
    const auto dialog = Open(ViewRect(72, 36, 540, 108));
    Click(*dialog, "setFromSelectionButton");
    EXPECT_EQ(alerts_,
              std::vector<std::string>{"No open PDF document is available.\nPlease close this dialog, "
                                       "open a document in the viewer and try again."});
    EXPECT_EQ(dialog->Area(), ViewRect(72, 36, 540, 108));
}

TEST_F(AreaDialogTest, SetFromSelectedTextNeedsATextSelection) {
    // Puts the file in the viewer but selects nothing, which leads to the second message and not
    // the first.
    ASSERT_NE(HostOpenFileInViewer(CHostPath::FromText(path_.string())), nullptr);
    const auto dialog = Open(ViewRect(72, 36, 540, 108));
    Click(*dialog, "setFromSelectionButton");
    EXPECT_EQ(alerts_,
              std::vector<std::string>{"No valid text selection is available. Close all dialogs and use "
                                       "\"Select Text\" tool to select text in the document view and then "
                                       "try again."});
    EXPECT_EQ(dialog->Area(), ViewRect(72, 36, 540, 108));
}

struct SelectionCase {
    const char* name;
    std::int32_t pageIndex;
};

TEST_F(AreaDialogTest, SetFromSelectedTextTakesTheSelectionsBoundsOnItsPage) {
    UseUnit(kPoints);
    const sdk::DocView view = HostOpenFileInViewer(CHostPath::FromText(path_.string()));
    ASSERT_NE(view, nullptr);
    const SelectionCase cases[] = {{"an upright page", 0}, {"a page turned a quarter", 1}};
    for (const SelectionCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        alerts_.clear();
        // In page coordinates this is 68 to 300 across and 565 to 584 up. The nearest other line
        // has its baseline at 608 and stays out.
        const sdk::FixedRect around{Fixed(kTotalX - 4), Fixed(kTotalBaseline + 14), Fixed(300),
                                    Fixed(kTotalBaseline - 5)};
        Host().viewer->DocViewSelectTextInRect(view, entry.pageIndex, &around);
        const std::vector<sdk::PageQuad> quads = HostSelectionQuads(view);
        ASSERT_FALSE(quads.empty());
        // One selection can come as several quads, so the bounds are the union of them; the check
        // above makes front() valid.
        sdk::FixedRect bounds = QuadBounds(quads.front().quad);
        for (const sdk::PageQuad& quad : quads) {
            bounds = RectUnion(bounds, QuadBounds(quad.quad));
        }
        // The crop box is the whole 612 x 792 page; a quarter turn puts the
        // page's bottom edge at the displayed left.
        const std::vector<double> expected =
            entry.pageIndex == 0 ? std::vector{Points(bounds.left), Points(bounds.right),
                                               792 - Points(bounds.top), 792 - Points(bounds.bottom)}
                                 : std::vector{Points(bounds.bottom), Points(bounds.top), Points(bounds.left),
                                               Points(bounds.right)};

        const auto dialog = Open(ViewRect(0, 0, 0, 0));
        Click(*dialog, "setFromSelectionButton");
        EXPECT_TRUE(alerts_.empty());
        const std::vector<double> shown = Numbers(*dialog);
        for (std::size_t at = 0; at < 4; ++at) {
            // Half a unit of the last decimal shown, plus a little for the fixed-point numbers.
            EXPECT_NEAR(shown[at], expected[at], 0.051) << "field " << at;
        }
        EXPECT_EQ(Child<QSpinBox>(*dialog, "pageSpin").value(), 1) << "the sample page stays";
        EXPECT_NEAR(Points(dialog->Area().left), expected[0], 0.051);
    }
}

TEST_F(AreaDialogTest, Screenshot) {
    UseUnit(kInches);
    // Around the invoice total, with a little room.
    const auto dialog = Open(ViewRect(kTotalX - 6, 792 - kTotalBaseline - 16, 230, 792 - kTotalBaseline + 7));
    // The saved picture is for people to look at. The check after it looks for the left edge of
    // the frame at 66 points across and 222 down, between the frame's top at 206 and bottom at
    // 229.
    Screenshot(*dialog, "DlgTextFromPage");
    EXPECT_TRUE(RedNear(Preview(*dialog).grab().toImage(),
                        qRound((kTotalX - 6) * ScaleOf(Preview(*dialog).size(), 612, 792)),
                        qRound((792 - kTotalBaseline) * ScaleOf(Preview(*dialog).size(), 612, 792))));
}

}  // namespace
}  // namespace lintel
