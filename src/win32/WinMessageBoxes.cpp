/*
 * Shows a message box with only an OK button, returning once it is closed.
 */
#include "win32/WinMessageBoxes.h"

#include "platform/win/WideText.h"

namespace harvola::win32 {

void WinMessageBoxes::Show(const std::string& text, UINT icon, const char*) {
    MessageBoxW(owner_, platform::win::Widen(text).c_str(), caption_.c_str(), MB_OK | icon);
}

}  // namespace harvola::win32
