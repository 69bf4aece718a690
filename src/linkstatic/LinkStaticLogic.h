#pragma once
// The link static's decisions without a widget: hover and visited state,
// text colour, underline, the rectangle that fits the caption, and the
// texts of a failed open.
#include <string>
#include <string_view>

namespace harvola::linkstatic {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kLinkColor{0, 0, 238};
inline constexpr Rgb kVisitedColor{85, 26, 139};
inline constexpr Rgb kHoverColor{255, 0, 0};

// -1: underlined while hovered; 1: always; anything else: never.
inline constexpr int kUnderlineOnHover = -1;
inline constexpr int kUnderlineAlways = 1;

inline constexpr int kHoverPollMs = 100;

// Opening codes keep the shell's convention: above 32 means success.
inline constexpr int kOpenSucceeded = 33;
// What a refused open reports: no handler is registered for the target.
inline constexpr int kNoAssociation = 31;
[[nodiscard]] inline bool OpenSucceeded(int code) { return code > 32; }

struct LinkState {
    bool hover = false;
    bool visited = false;
    int underlineMode = kUnderlineOnHover;
};

[[nodiscard]] Rgb TextColor(const LinkState& state);

// What the widget has to do after a state change.
struct Reaction {
    bool repaint = false;
    bool startTimer = false;
    bool stopTimer = false;
    bool switchFont = false;  // to the font given by underlined
    bool underlined = false;
};

// Pointer moved over the control: only the first move of a hover acts.
Reaction OnMouseMove(LinkState& state);
// A tick of the hover timer: ends the hover once the pointer is outside.
[[nodiscard]] Reaction OnHoverTimer(LinkState& state, bool pointerInside);
// A click clears the hover alone; the timer keeps polling. Returns nothing
// to do: the caller opens the target and then calls OnOpened.
void OnClicked(LinkState& state);
// Result of the open: visited follows its success.
void OnOpened(LinkState& state, int code);
// New underline mode; no reaction when it is the current one.
[[nodiscard]] Reaction SetUnderlineMode(LinkState& state, int mode);

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] int Width() const { return right - left; }
    [[nodiscard]] int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

enum class HorizontalAlign { Left, Center, Right };

// The control's rectangle resized to a caption of textWidth x textHeight plus
// the control's frame (window minus client size). Centred alignments keep the
// centre (the halving truncates toward zero), right keeps the right edge,
// left the left edge; vertically the centre or else the top stays.
[[nodiscard]] Rect FitToText(Rect window, int frameWidth, int frameHeight, int textWidth, int textHeight, HorizontalAlign horizontal,
               bool verticalCenter);

// A font size in pixels (a LOGFONT's lfHeight or lfWidth; a negative height
// is the characters' height, 0 the default) made for fromDpi, as it is at
// toDpi: scaled and rounded to the nearest pixel, halves away from zero as
// MulDiv rounds them. Without a DPI on either side it stays as it is.
[[nodiscard]] int FontSizeForDpi(int size, int fromDpi, int toDpi);

// The text for an open failure code, and the whole message box text.
[[nodiscard]] std::string OpenErrorText(int code);
[[nodiscard]] std::string OpenErrorMessage(int code);

// When the shell cannot open a target, the command registered for web pages
// opens it: the command is cut where its placeholder begins ("%1" in quotes,
// else bare %1; without one it stays whole), then a blank and the target
// follow. Whatever stood after the placeholder is dropped.
[[nodiscard]] std::string FallbackCommandLine(std::string_view registeredCommand, std::string_view target);

}  // namespace harvola::linkstatic
