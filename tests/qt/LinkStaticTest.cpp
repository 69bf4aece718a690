// The link static: its plain decisions, then the widget on the offscreen
// platform with the desktop's URL handler answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <vector>

#include "qt/LinkStatic.h"
#include "linkstatic/LinkStaticLogic.h"
#include "UiHarness.h"

using namespace harvola;
using namespace harvola::qt;

using namespace linkstatic;

// The four cases cover each pairing of the two flags. Hover decides first, so a visited link under
// the pointer is red, and the visited colour shows only without hover.
TEST(LinkStaticLogic, ColourIsHoverThenVisitedThenLink) {
    struct Case {
        bool hover;
        bool visited;
        Rgb expected;
    };
    for (const Case& c : {Case{false, false, Rgb{0, 0, 238}}, Case{false, true, Rgb{85, 26, 139}},
                          Case{true, false, Rgb{255, 0, 0}}, Case{true, true, Rgb{255, 0, 0}}}) {
        EXPECT_EQ(TextColor({c.hover, c.visited, kUnderlineOnHover}), c.expected) << c.hover << c.visited;
    }
}

TEST(LinkStaticLogic, OnlyTheFirstMoveStartsAHover) {
    // A fresh state has no hover, and its mode is kUnderlineOnHover, which is why the first move
    // asks for the underlined font.
    LinkState state;
    const Reaction first = OnMouseMove(state);
    EXPECT_TRUE(state.hover);
    EXPECT_TRUE(first.startTimer);
    EXPECT_TRUE(first.repaint);
    EXPECT_TRUE(first.switchFont && first.underlined);

    // With hover already set, a further move must ask for nothing, or each mouse move would
    // restart the timer and repaint the link.
    const Reaction again = OnMouseMove(state);
    EXPECT_FALSE(again.startTimer || again.repaint || again.switchFont);
}

TEST(LinkStaticLogic, HoverEndsAtTheFirstTickOutside) {
    LinkState state;
    OnMouseMove(state);
    // The second argument says whether the pointer is still over the link. While it is, a tick
    // changes nothing and the timer runs on.
    const Reaction inside = OnHoverTimer(state, true);
    EXPECT_TRUE(state.hover);
    EXPECT_FALSE(inside.stopTimer || inside.repaint || inside.switchFont);

    // The first tick outside undoes what the first move did: timer stopped, colour repainted, font
    // back to plain.
    const Reaction outside = OnHoverTimer(state, false);
    EXPECT_FALSE(state.hover);
    EXPECT_TRUE(outside.stopTimer);
    EXPECT_TRUE(outside.repaint);
    EXPECT_TRUE(outside.switchFont);
    EXPECT_FALSE(outside.underlined);
}

TEST(LinkStaticLogic, UnderlineFollowsTheMode) {
    struct Case {
        int mode;
        bool underlinedOnHover;   // font switched to underlined by the first move
        bool plainWhenHoverEnds;  // font switched back to plain at the end
    };
    // With kUnderlineAlways the hover never touches the font. With mode 0 the start does not
    // underline, yet the end still asks for the plain font.
    for (const Case& c :
         {Case{kUnderlineOnHover, true, true}, Case{kUnderlineAlways, false, false}, Case{0, false, true}}) {
        LinkState state{false, false, c.mode};
        const Reaction start = OnMouseMove(state);
        // The two flags are read together, so false here means either no switch at all or a switch
        // to the plain font.
        EXPECT_EQ(start.switchFont && start.underlined, c.underlinedOnHover) << c.mode;
        const Reaction end = OnHoverTimer(state, false);
        EXPECT_EQ(end.switchFont && !end.underlined, c.plainWhenHoverEnds) << c.mode;
    }

    LinkState state;
    // A new mode takes effect at once, without waiting for a hover, but only a change of mode asks
    // for another font.
    EXPECT_FALSE(SetUnderlineMode(state, kUnderlineOnHover).switchFont) << "the same mode changes nothing";
    const Reaction always = SetUnderlineMode(state, kUnderlineAlways);
    EXPECT_TRUE(always.switchFont && always.underlined);
    const Reaction never = SetUnderlineMode(state, 0);
    EXPECT_TRUE(never.switchFont && !never.underlined);
    EXPECT_EQ(state.underlineMode, 0);
}

TEST(LinkStaticLogic, VisitedFollowsTheLastOpenAndAClickEndsOnlyTheHover) {
    LinkState state;
    OnMouseMove(state);
    OnClicked(state);
    EXPECT_FALSE(state.hover);
    // The code decides by the rule ShellExecute uses, where values above 32 mean success. 32 and
    // 33 below test both sides of that limit.
    OnOpened(state, kOpenSucceeded);
    EXPECT_TRUE(state.visited);
    OnOpened(state, 32);
    EXPECT_FALSE(state.visited) << "a failed open after a good one shows the link colour again";
    OnOpened(state, 33);
    EXPECT_TRUE(state.visited);
}

TEST(LinkStaticLogic, FitKeepsTheEdgeOrCentreTheAlignmentNames) {
    // The edges are left, top, right and bottom, so the width is 200 - 100 and the height 71 - 50.
    const Rect window{100, 50, 200, 71};  // 100 x 21
    struct Case {
        const char* what;
        HorizontalAlign horizontal;
        bool verticalCenter;
        Rect expected;
    };
    // Text 61 x 14 with a frame of 2 x 2: needs 63 x 16.
    const std::vector<Case> cases = {
        {"left, top", HorizontalAlign::Left, false, {100, 50, 163, 66}},
        {"right keeps the right edge", HorizontalAlign::Right, false, {137, 50, 200, 66}},
        // (100 - 63) / 2 = 18 off each side, so the odd unit stays: 64 wide.
        {"centre", HorizontalAlign::Center, false, {118, 50, 182, 66}},
        // (21 - 16) / 2 = 2 off top and bottom: 17 high.
        {"vertical centre", HorizontalAlign::Left, true, {100, 52, 163, 69}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitToText(window, 2, 2, 61, 14, c.horizontal, c.verticalCenter), c.expected) << c.what;
    }
    // Growing works the same way: a narrow box widens about its centre.
    EXPECT_EQ(FitToText({100, 50, 110, 60}, 0, 0, 31, 10, HorizontalAlign::Center, true), (Rect{90, 50, 120, 60}));
}

// The Windows window's fonts on a monitor of another scale: the dialog's
// 8-point font is -11 pixels at 96 DPI.
TEST(LinkStaticLogic, AFontSizeFollowsTheDpiToTheNearestPixel) {
    struct Case {
        int size, fromDpi, toDpi, expected;
    };
    // The size is multiplied by toDpi / fromDpi and rounded: -11 * 120 / 96 is -13.75, which gives
    // -14. Going from 96 to 144 and back returns to -11, since -17 * 96 / 144 is about -11.3.
    const std::vector<Case> cases = {
        {-11, 96, 192, -22},  {-11, 96, 144, -17},  // -16.5: a half goes away from zero
        {-11, 96, 120, -14},  {-11, 96, 96, -11},   {-22, 192, 96, -11}, {-17, 144, 96, -11},
        {13, 96, 144, 20},    {13, 96, 120, 16},    // 19.5 and 16.25: positive cell heights round alike
        {0, 96, 192, 0},      // the default size stays the default
        {-11, 0, 144, -11},   {-11, 96, 0, -11},    // no DPI known: nothing to scale by
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontSizeForDpi(c.size, c.fromDpi, c.toDpi), c.expected)
            << c.size << " at " << c.fromDpi << " to " << c.toDpi;
    }
}

TEST(LinkStaticLogic, OpenErrorTextsByCode) {
    struct Case {
        int code;
        const char* text;
    };
    // The texts are compared character by character, including the line breaks inside them and the
    // blank that ends the one for code 26.
    const std::vector<Case> known = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
    };
    for (const Case& c : known) EXPECT_EQ(OpenErrorText(c.code), c.text) << c.code;
    // Codes in the gaps of the table, a negative one and one above 32 all get the fallback text
    // with the number in it. The function does not judge whether a code means failure.
    for (int code : {1, 4, 6, 7, 9, 10, 12, 25, -5, 99}) {
        EXPECT_EQ(OpenErrorText(code), "Unknown Error (" + std::to_string(code) + ") occurred.");
    }
    EXPECT_EQ(OpenErrorMessage(2), "Unable to open hyperlink:\n\nThe specified file was not found.");
}

TEST(LinkStaticLogic, FallbackCommandCutsAtThePlaceholderAndAppendsTheTarget) {
    struct Case {
        const char* registered;
        const char* expected;
    };
    const char* target = "https://harvola.dev/";
    // The command is cut where the placeholder starts, then one blank and the target follow.
    // Without a placeholder nothing is cut, so an empty command leaves just the blank and the
    // target.
    const std::vector<Case> cases = {
        // The blank before a quoted placeholder stays: two blanks precede the target.
        {"\"C:\\Browser\\browser.exe\" \"%1\"", "\"C:\\Browser\\browser.exe\"  https://harvola.dev/"},
        // Arguments after a bare placeholder are lost.
        {"browser.exe -nohome %1 -new-tab", "browser.exe -nohome  https://harvola.dev/"},
        // The quoted form wins over a bare %1 that comes first.
        {"b.exe %1 \"%1\"", "b.exe %1  https://harvola.dev/"},
        {"browser.exe", "browser.exe https://harvola.dev/"},
        {"", " https://harvola.dev/"},
    };
    for (const Case& c : cases) EXPECT_EQ(FallbackCommandLine(c.registered, target), c.expected) << c.registered;
}

namespace {

// A link on a shown window, with opening answered by the test.
class LinkWidgetTest : public ::testing::Test {
protected:
    // The link starts larger than its caption, so that fitting has something to shrink.
    // PreSubclassWindow is left to each test, because some check what it does with the state it
    // finds.
    void SetUp() override {
        host.resize(300, 100);
        link = new CLinkStatic(desktop, &host);
        link->setGeometry(20, 20, 200, 30);
        link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        link->setText("example.org");
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void MovePointer(QPoint local) {
        // Both steps are needed: the event starts the hover, while OnTimer goes by where the
        // cursor is. With the event alone, the next tick could find the pointer outside and end
        // the hover.
        QCursor::setPos(link->mapToGlobal(local));
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(link->mapToGlobal(local)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &move);
    }

    uitest::FakeDesktop desktop;  // first in, last out: the links use it
    QWidget host;
    CLinkStatic* link = nullptr;
    // These are references into desktop, so they must be declared after it. Setting openSucceeds
    // changes the answer to the next open.
    std::vector<QUrl>& opened = desktop.opened;
    bool& openSucceeds = desktop.openSucceeds;
    uitest::BoxRecorder& boxes = desktop.boxes;
};

}  // namespace

TEST_F(LinkWidgetTest, SetUpFitsTheCaptionAndFillsInTheTarget) {
    link->PreSubclassWindow();
    // The expected size is measured in the underlined font, although the link is not underlined
    // yet, so the fitted box holds the caption in its hover look too.
    QFont underlined = link->font();
    underlined.setUnderline(true);
    const QSize text = QFontMetrics(underlined).size(Qt::TextSingleLine, "example.org");
    EXPECT_EQ(link->geometry(), QRect(QPoint(20, 20), text));
    EXPECT_EQ(link->Target(), "example.org") << "a link without a target opens its caption";
    EXPECT_EQ(link->toolTip(), "example.org");
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->TextColor(), QColor(0, 0, 238));

    // A target set after the set-up changes the tool tip but neither the caption nor the fitted
    // size.
    link->SetTarget("https://example.org/start");
    EXPECT_EQ(link->toolTip(), "https://example.org/start");
    EXPECT_EQ(link->text(), "example.org") << "the caption stays";
    EXPECT_EQ(link->size(), text);

    // The other way round, a link with a target but no caption shows the target. The target has to
    // be set before PreSubclassWindow, which fills the gap.
    CLinkStatic captionless(desktop, &host);
    captionless.SetTarget("https://example.org/");
    captionless.PreSubclassWindow();
    EXPECT_EQ(captionless.text(), "https://example.org/");
}

TEST_F(LinkWidgetTest, FitKeepsTheEdgeTheAlignmentNames) {
    struct Case {
        const char* what;
        Qt::Alignment alignment;
        // Gives the quantity that fitting must leave alone. The centres are doubled to stay whole
        // numbers, and the right edge is x + width because QRect::right() is one less.
        std::function<int(const QRect&)> kept;
    };
    const std::vector<Case> cases = {
        {"left", Qt::AlignLeft | Qt::AlignTop, [](const QRect& r) { return r.left(); }},
        {"right", Qt::AlignRight | Qt::AlignTop, [](const QRect& r) { return r.x() + r.width(); }},
        {"centre", Qt::AlignHCenter | Qt::AlignTop, [](const QRect& r) { return 2 * r.x() + r.width(); }},
        {"vertical centre", Qt::AlignLeft | Qt::AlignVCenter, [](const QRect& r) { return 2 * r.y() + r.height(); }},
    };
    for (const Case& c : cases) {
        CLinkStatic fitted(desktop, &host);
        fitted.setText("a fairly long caption");
        fitted.setAlignment(c.alignment);
        const QRect before(10, 10, 280, 40);
        fitted.setGeometry(before);
        fitted.PreSubclassWindow();
        // For the rectangle above, the right edge is 10 + 280 = 290 and the doubled centre 2 * 10
        // + 280 = 300. The tolerance of 1 leaves room for rounding when the spare space is odd.
        EXPECT_NEAR(c.kept(fitted.geometry()), c.kept(before), 1) << c.what;
        // Without this, a link that was never fitted would pass the check above, since its edges
        // would not have moved at all.
        EXPECT_LT(fitted.width(), before.width()) << c.what;
    }
}

TEST_F(LinkWidgetTest, HoverColoursAndUnderlinesUntilThePointerIsSeenOutside) {
    link->PreSubclassWindow();
    MovePointer(QPoint(3, 3));
    EXPECT_TRUE(link->State().hover);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->TextColor(), QColor(255, 0, 0));
    EXPECT_TRUE(link->HoverTimer().isActive());
    // The timer polls every 100 ms. The test calls OnTimer itself, so it does not have to wait for
    // a tick.
    EXPECT_EQ(link->HoverTimer().interval(), 100);

    link->OnTimer();  // the pointer is still inside
    EXPECT_TRUE(link->State().hover);

    // The cursor is put 5 pixels past the right edge and the test sends no mouse event, so it is
    // the tick that has to notice the pointer has gone.
    QCursor::setPos(link->mapToGlobal(QPoint(link->width() + 5, 3)));
    link->OnTimer();
    EXPECT_FALSE(link->State().hover);
    EXPECT_FALSE(link->font().underline());
    EXPECT_EQ(link->TextColor(), QColor(0, 0, 238));
    EXPECT_FALSE(link->HoverTimer().isActive());
}

TEST_F(LinkWidgetTest, ClickOpensTheTargetAndAFailureBeepsAndSaysWhy) {
    link->PreSubclassWindow();
    link->SetTarget("https://example.org/");

    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://example.org/")});
    EXPECT_EQ(link->TextColor(), QColor(85, 26, 139));
    EXPECT_TRUE(boxes.boxes.empty());
    MovePointer(QPoint(2, 2));
    // The link is visited by now, so this checks the widget's colour with both flags set.
    EXPECT_EQ(link->TextColor(), QColor(255, 0, 0)) << "hover wins over visited";

    // The failed open clears the visited flag the first click set, and the click itself ends the
    // hover, so the link is back in its plain colour.
    openSucceeds = false;
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_FALSE(link->State().visited);
    EXPECT_FALSE(link->State().hover);
    EXPECT_EQ(link->TextColor(), QColor(0, 0, 238));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.boxes[0].caption, QCoreApplication::applicationName());
    // OpenUrl reports only true or false, so a failure is shown with the text that belongs to code
    // 31.
    EXPECT_EQ(boxes.boxes[0].text,
              "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");
}
