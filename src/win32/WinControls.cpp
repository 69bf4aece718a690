/*
 * Calls on the session's control interfaces become messages to the child windows, with text
 * widened from UTF-8 on the way in and narrowed on the way out. No contents are cached here, so a
 * read reflects what the user has done up to that moment. SendMessageW returns only after the
 * control has handled the message, which lets local strings be passed by pointer.
 */
#include "win32/WinControls.h"

#include "platform/win/WideText.h"

namespace harvola::win32 {

using platform::win::Narrow;
using platform::win::Widen;

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // The length leaves out the terminator, so "abc" needs 4 characters. It can also exceed the
    // real text, hence the later cut to what was copied, 0 for an empty text or a failure.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return Narrow(text);
}

void ListBoxLines::AddLine(const std::string& line) {
    // Inserting at the end keeps the order even in a sorted list box.
    const std::wstring text = Widen(line);
    SendMessageW(list_, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
}

void ListBoxLines::Reset() { SendMessageW(list_, LB_RESETCONTENT, 0, 0); }

int ListBoxLines::Count() const { return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)); }

void ListBoxLines::SelectLine(int index) {
    // A list box of several selections has no current selection to set.
    if (GetWindowLongW(list_, GWL_STYLE) & LBS_EXTENDEDSEL) {
        // LB_SETSEL adds to the selection, so index -1 first deselects all lines.
        SendMessageW(list_, LB_SETSEL, FALSE, -1);
        SendMessageW(list_, LB_SETSEL, TRUE, index);
        // The caret follows, so that arrow keys go on from this line.
        SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
        return;
    }
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::vector<int> ListBoxLines::SelectedLines() const {
    if (!(GetWindowLongW(list_, GWL_STYLE) & LBS_EXTENDEDSEL)) {
        const int selected = static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0));
        return selected == LB_ERR ? std::vector<int>{} : std::vector<int>{selected};
    }
    const int count = static_cast<int>(SendMessageW(list_, LB_GETSELCOUNT, 0, 0));
    std::vector<int> rows(static_cast<size_t>(count > 0 ? count : 0));
    // No selection, or LB_ERR for the count, ends here with an empty list.
    if (rows.empty()) return rows;
    const int got = static_cast<int>(
        SendMessageW(list_, LB_GETSELITEMS, static_cast<WPARAM>(rows.size()), reinterpret_cast<LPARAM>(rows.data())));
    rows.resize(static_cast<size_t>(got > 0 ? got : 0));
    return rows;  // ascending, as the list box gives them
}

void ListBoxLines::RemoveLine(int index) { SendMessageW(list_, LB_DELETESTRING, static_cast<WPARAM>(index), 0); }

void ComboBoxSelection::AddItem(const std::string& text) {
    const std::wstring item = Widen(text);
    SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// CB_ERR, which is -1, when no item is selected.
int ComboBoxSelection::GetCurSel() const { return static_cast<int>(SendMessageW(combo_, CB_GETCURSEL, 0, 0)); }

void ComboBoxSelection::SetCurSel(int index) { SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

std::string EditText::GetText() const { return WindowText(edit_); }

void EditText::SetText(const std::string& text) { SetWindowTextW(edit_, Widen(text).c_str()); }

void NumberEdit::FocusAndSelectAll() {
    // Through the dialog, so its default button and focus memory follow.
    SendMessageW(GetParent(edit_), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit_), TRUE);
    SendMessageW(edit_, EM_SETSEL, 0, -1);
}

void LinkTarget::SetTarget(const std::string& target) { link_.SetTarget(Widen(target)); }

// The third state, BST_INDETERMINATE, counts as not checked.
bool CheckBox::IsChecked() const { return SendMessageW(box_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK sends the parent no BN_CLICKED, so setting the box from code does not look like a
// click.
void CheckBox::SetChecked(bool checked) {
    SendMessageW(box_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace harvola::win32
