/*
 * Decides how a hyperlink control looks and reacts, without touching a window. The event functions
 * update the LinkState passed in and return a Reaction that tells the widget what to do. A hover
 * starts with a mouse move and ends with a timer tick that finds the pointer outside. The
 * remaining functions are pure calculations for size, font and the texts and command used when
 * opening a link.
 */
#include "linkstatic/LinkStaticLogic.h"

namespace harvola::linkstatic {

Rgb TextColor(const LinkState& state) {
    // Hover wins over visited, so a visited link also turns to the hover colour under the pointer.
    if (state.hover) return kHoverColor;
    return state.visited ? kVisitedColor : kLinkColor;
}

Reaction OnMouseMove(LinkState& state) {
    Reaction reaction;
    if (state.hover) return reaction;
    state.hover = true;
    if (state.underlineMode == kUnderlineOnHover) {
        reaction.switchFont = true;
        reaction.underlined = true;
    }
    reaction.repaint = true;
    reaction.startTimer = true;
    return reaction;
}

Reaction OnHoverTimer(LinkState& state, bool pointerInside) {
    Reaction reaction;
    // state.hover is deliberately not tested: a click may have cleared it while the timer still
    // runs, and the tick outside must still stop the timer and restore the font.
    if (pointerInside) return reaction;
    state.hover = false;
    reaction.stopTimer = true;
    if (state.underlineMode != kUnderlineAlways) {
        reaction.switchFont = true;
        reaction.underlined = false;
    }
    reaction.repaint = true;
    return reaction;
}

void OnClicked(LinkState& state) { state.hover = false; }

// A failed open also clears an earlier visited mark: code 33 sets it, code 31 removes it.
void OnOpened(LinkState& state, int code) { state.visited = OpenSucceeded(code); }

Reaction SetUnderlineMode(LinkState& state, int mode) {
    Reaction reaction;
    if (mode == state.underlineMode) return reaction;
    state.underlineMode = mode;
    reaction.switchFont = true;
    // Changing to the hover mode selects the plain font even while the pointer is inside; the
    // underline comes when the next hover begins.
    reaction.underlined = mode == kUnderlineAlways;
    reaction.repaint = true;
    return reaction;
}

Rect FitToText(Rect window, int frameWidth, int frameHeight, int textWidth, int textHeight, HorizontalAlign horizontal,
               bool verticalCenter) {
    const int neededWidth = textWidth + frameWidth;
    const int neededHeight = textHeight + frameHeight;
    if (verticalCenter) {
        // The same amount comes off both sides, so an odd difference leaves a pixel over: height
        // 100 with 61 needed gives a shrink of 19 and a height of 62. A caption larger than the
        // window makes shrink negative, and the rectangle grows.
        const int shrink = (window.Height() - neededHeight) / 2;
        window.top += shrink;
        window.bottom -= shrink;
    } else {
        window.bottom = window.top + neededHeight;
    }
    switch (horizontal) {
        case HorizontalAlign::Center: {
            const int shrink = (window.Width() - neededWidth) / 2;
            window.left += shrink;
            window.right -= shrink;
            break;
        }
        case HorizontalAlign::Right:
            window.left = window.right - neededWidth;
            break;
        case HorizontalAlign::Left:
            window.right = window.left + neededWidth;
            break;
    }
    return window;
}

int FontSizeForDpi(int size, int fromDpi, int toDpi) {
    if (fromDpi <= 0 || toDpi <= 0) return size;
    // Widened before multiplying so the product cannot overflow an int. For size -13 from 96 to
    // 144 DPI, scaled is -1872 and half is 48, so -1920 / 96 gives -20, the exact -19.5 rounded
    // away from zero.
    const long long scaled = static_cast<long long>(size) * toDpi;
    const long long half = fromDpi / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / fromDpi : (scaled - half) / fromDpi);
}

std::string OpenErrorText(int code) {
    switch (code) {
        case 0:
            return "The operating system is out\nof memory or resources.";
        case 2:
            return "The specified file was not found.";
        case 3:
            return "The specified path was not found.";
        case 5:
            return "The operating system denied\naccess to the specified file.";
        case 8:
            return "There was not enough memory to complete the operation.";
        case 11:
            return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
        case 26:
            return "A sharing violation occurred. ";
        case 27:
            return "The filename association is\nincomplete or invalid.";
        case 28:
            return "The DDE transaction could not\nbe completed because the request timed out.";
        case 29:
            return "The DDE transaction failed.";
        case 30:
            return "The DDE transaction could not\nbe completed because other DDE transactions\n"
                   "were being processed.";
        case 31:
            return "There is no application associated\nwith the given filename extension.";
        case 32:
            return "The specified dynamic-link library was not found.";
        default:
            // Any unlisted code ends here with its number, success codes too, so callers should
            // ask only after OpenSucceeded has returned false.
            return "Unknown Error (" + std::to_string(code) + ") occurred.";
    }
}

std::string OpenErrorMessage(int code) { return "Unable to open hyperlink:\n\n" + OpenErrorText(code); }

std::string FallbackCommandLine(std::string_view registeredCommand, std::string_view target) {
    // The quoted form is searched first, because a search for the bare placeholder would also
    // match inside the quotes and leave an opening quote behind.
    size_t cut = registeredCommand.find("\"%1\"");
    if (cut == std::string_view::npos) cut = registeredCommand.find("%1");
    // With no placeholder cut is npos, and substr then keeps the whole command. A blank before the
    // placeholder survives the cut, so browser "%1" with page.htm ends up with two blanks between
    // the words.
    std::string command(registeredCommand.substr(0, cut));
    command += ' ';
    command += target;
    return command;
}

}  // namespace harvola::linkstatic
