// Control objects: buttons, edit boxes, list and combo boxes, scroll bars.
#include <kview/controls.h>

#include <win16/resource.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char kButtonName[] = "Button";
const char kEditBoxName[] = "EditBox";
const char kListBoxName[] = "ListBox";
const char kComboBoxName[] = "ComboBox";
const char kScrollBarName[] = "ScrollBar";

// Without a window the answer is -1, the same sign as a list's own error answers, so callers test
// for a negative number and need no separate window check.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return hwnd ? SendMessage(hwnd, message, wParam, lParam) : LRESULT(-1);
}

// Copies at most maxLength characters and then a terminator, so the buffer must hold maxLength + 1
// bytes. With "Hello" and maxLength 3 it receives "Hel", the terminator goes to index 3 and the
// answer is 3.
short CopyOut(const std::string& text, char* buffer, short maxLength) {
    if (!buffer || maxLength < 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxLength));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<short>(n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Button::Button(HINSTANCE instance) noexcept : View(instance) {
    SetKind(Kind::Button);
}
DWORD Button::GetVersion() const {
    return 1;
}
const char* Button::GetType() {
    return kButtonName;
}
const char* Button::GetDynamicType() const {
    return GetType();
}
Boolean Button::IsA(const char* type) const {
    // Type names are compared by address, not by text: the caller has to pass the pointer that
    // GetType() answers, as an equal string stored elsewhere does not match.
    return type == GetType() || View::IsA(type);
}

Boolean Button::IsChecked() const {
    // Any positive state counts as checked, including the indeterminate state 2 of a three-state
    // button.
    return GetHandle() && Send(GetHandle(), BM_GETCHECK) > 0;
}
Boolean Button::Check() {
    if (!GetHandle())
        return 0;
    Send(GetHandle(), BM_SETCHECK, 1);
    return 1;
}
Boolean Button::Uncheck() {
    if (!GetHandle())
        return 0;
    Send(GetHandle(), BM_SETCHECK, 0);
    return 1;
}

// Runs when the button is clicked and keeps the mark of the plain styles, which do not change it
// themselves. The other styles answer 0, which leaves the click to the default processing.
short Button::ButtonHandler(short) {
    if (!GetHandle())
        return 0;
    // The low four bits of the window style hold the button type as a number, not as separate
    // flags, so they are masked out and compared whole.
    const DWORD kind = static_cast<DWORD>(GetWindowLong(GetHandle(), GWL_STYLE)) & 0x0F;
    if (kind == BS_CHECKBOX) {
        IsChecked() ? Uncheck() : Check();
        return 1;
    }
    if (kind == BS_RADIOBUTTON) {
        // A radio button is only ever set by a click; clearing the others of its group is not done
        // here.
        Check();
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------

EditBox::EditBox(HINSTANCE instance) noexcept : View(instance) {
    SetKind(Kind::Edit);
}
DWORD EditBox::GetVersion() const {
    return 1;
}
const char* EditBox::GetType() {
    return kEditBoxName;
}
const char* EditBox::GetDynamicType() const {
    return GetType();
}
Boolean EditBox::IsA(const char* type) const {
    return type == GetType() || View::IsA(type);
}

// The buffer must hold maxLength + 1 bytes. It is emptied before the window is looked at, so the
// caller finds a valid empty string even when there is no window.
short EditBox::GetText(char* buffer, short maxLength) const {
    if (!buffer || maxLength < 0)
        return 0;
    buffer[0] = '\0';
    if (!GetHandle())
        return 0;
    // GetWindowText counts the terminator in its limit: for maxLength 10 it is given 11 and stores
    // up to 10 characters.
    return static_cast<short>(GetWindowText(GetHandle(), buffer, maxLength + 1));
}
Boolean EditBox::SetText(const char* text) {
    return SetTitle(text);
}
short EditBox::GetTextLength() const {
    return GetHandle() ? static_cast<short>(GetWindowTextLength(GetHandle())) : 0;
}
Boolean EditBox::SetSelection(short start, short end) {
    if (!GetHandle())
        return 0;
    // Both ends travel in lParam, start in the low word and end in the high word: 2 and 5 become
    // 0x00050002.
    Send(GetHandle(), EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
    return 1;
}
// Either pointer may be null when the caller wants just one end; without a window neither is
// written.
Boolean EditBox::GetSelection(short* start, short* end) const {
    if (!GetHandle())
        return 0;
    // One answer carries both ends, packed as in SetSelection: 0x00050002 gives start 2 and end 5.
    const DWORD both = static_cast<DWORD>(Send(GetHandle(), EM_GETSEL));
    if (start)
        *start = static_cast<short>(LOWORD(both));
    if (end)
        *end = static_cast<short>(HIWORD(both));
    return 1;
}
Boolean EditBox::SelectAll() {
    // 32767 is the largest short; the edit control stops the selection at the end of its text.
    return SetSelection(0, 32767);
}
Boolean EditBox::ReplaceSelection(const char* text) {
    if (!GetHandle())
        return 0;
    // A null text is sent as an empty string, which deletes the selected characters.
    Send(GetHandle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    return 1;
}
// Takes the end of the selection as the caret. Without a window GetSelection writes nothing and
// the initial 0 is the answer.
short EditBox::GetCaret() const {
    short end = 0;
    GetSelection(nullptr, &end);
    return end;
}

// ---------------------------------------------------------------------------------------------
// One set of calls serves both lists: the combo box's messages stand beside the list box's.

namespace {

// The message numbers of one kind of list. The two tables below are filled by position, so a field
// added or moved here must be added or moved in both.
struct ListMessages {
    UINT add, remove, reset, count, getSel, setSel, getText, getTextLen, top;
};
constexpr ListMessages kListMessages{LB_ADDSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                     LB_GETCOUNT,  LB_GETCURSEL,    LB_SETCURSEL,
                                     LB_GETTEXT,   LB_GETTEXTLEN,   LB_SETTOPINDEX};
// The last entry, 0, marks that there is no scroll message for a combo box; ScrollToTop tests for
// it.
constexpr ListMessages kComboMessages{CB_ADDSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                      CB_GETCOUNT,  CB_GETCURSEL,    CB_SETCURSEL,
                                      CB_GETLBTEXT, CB_GETLBTEXTLEN, 0};

const ListMessages& MessagesOf(bool combo) {
    return combo ? kComboMessages : kListMessages;
}

}  // namespace

ListBox::ListBox(HINSTANCE instance) noexcept : ListBox(instance, Kind::List) {}
// The kind given here decides which message table the methods use. ComboBox passes Kind::Combo and
// so inherits them without overriding any.
ListBox::ListBox(HINSTANCE instance, Kind kind) noexcept : View(instance) {
    SetKind(kind);
}
DWORD ListBox::GetVersion() const {
    return 1;
}
const char* ListBox::GetType() {
    return kListBoxName;
}
const char* ListBox::GetDynamicType() const {
    return GetType();
}
Boolean ListBox::IsA(const char* type) const {
    return type == GetType() || View::IsA(type);
}

// Answers the index the list gave the new entry, which in a sorted list need not be the last.
short ListBox::AddString(const char* text) {
    if (!GetHandle() || !text)
        return -1;
    LRESULT index = Send(GetHandle(), MessagesOf(GetKind() == Kind::Combo).add, 0,
                         reinterpret_cast<LPARAM>(text));
    // The list reports a general error as -1 and lack of space as -2; callers see -1 for both.
    return index < 0 ? -1 : static_cast<short>(index);
}
// Removes the first entry whose whole text matches. Later duplicates stay, and entries after the
// removed one move down by one index.
Boolean ListBox::RemoveString(const char* text) {
    short index = FindString(text);
    if (index < 0)
        return 0;
    Send(GetHandle(), MessagesOf(GetKind() == Kind::Combo).remove, static_cast<WPARAM>(index));
    return 1;
}
Boolean ListBox::Reset() {
    if (!GetHandle())
        return 0;
    Send(GetHandle(), MessagesOf(GetKind() == Kind::Combo).reset);
    return 1;
}
short ListBox::GetCount() const {
    LRESULT n = Send(GetHandle(), MessagesOf(GetKind() == Kind::Combo).count);
    // A missing window shows up as -1 from Send and is counted as an empty list, so loops over the
    // count simply do not run.
    return n < 0 ? 0 : static_cast<short>(n);
}
short ListBox::GetSelection() const {
    LRESULT index = Send(GetHandle(), MessagesOf(GetKind() == Kind::Combo).getSel);
    return index < 0 ? -1 : static_cast<short>(index);
}
Boolean ListBox::SetSelection(short index) {
    if (!GetHandle())
        return 0;
    return Send(GetHandle(), MessagesOf(GetKind() == Kind::Combo).setSel,
                static_cast<WPARAM>(index)) >= 0
               ? 1
               : 0;
}
// Asks for the length first and sizes the buffer by it, so entries of any length come back whole.
// A bad index or a missing window gives an empty string, the same as an entry without text.
std::string ListBox::EntryText(short index) const {
    LRESULT length = Send(GetHandle(), MessagesOf(GetKind() == Kind::Combo).getTextLen,
                          static_cast<WPARAM>(index));
    if (length < 0)
        return {};
    // The reported length leaves out the terminator: an entry of 5 characters needs 6 bytes.
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    Send(GetHandle(), MessagesOf(GetKind() == Kind::Combo).getText, static_cast<WPARAM>(index),
         reinterpret_cast<LPARAM>(text.data()));
    return std::string(text.data());
}
short ListBox::GetSelectedText(char* buffer, short maxLength) const {
    // The buffer is emptied before the selection is read, so it holds a valid string when nothing
    // is selected.
    if (buffer && maxLength >= 0)
        buffer[0] = '\0';
    short index = GetSelection();
    if (index < 0)
        return 0;
    return CopyOut(EntryText(index), buffer, maxLength);
}
// Compares whole texts, case included, where the list's own find messages match prefixes and
// ignore case. Looking for "Ab" passes over "ABC" and "ab". Each step sends messages for the
// length and the text, so the cost grows with the list.
short ListBox::FindString(const char* text) const {
    if (!GetHandle() || !text)
        return -1;
    const short count = GetCount();
    for (short i = 0; i < count; ++i)
        if (EntryText(i) == text)
            return i;
    return -1;
}
// When no entry matches, the current selection stays as it was and the answer is -1.
short ListBox::SelectString(const char* text) {
    short index = FindString(text);
    if (index >= 0)
        SetSelection(index);
    return index;
}
// Appends the strings of a LISTBOX resource to whatever the list already holds; call Reset first
// to replace the contents.
Boolean ListBox::LoadList(const char* name) {
    if (!GetHandle() || !name)
        return 0;
    HRSRC found = FindResource(GetInstance(), name, "LISTBOX");
    if (!found)
        return 0;
    HGLOBAL loaded = LoadResource(GetInstance(), found);
    const auto* bytes = reinterpret_cast<const BYTE*>(LockResource(loaded));
    std::vector<std::string> entries;
    // The resource is decoded completely before the first entry is added, so a resource that fails
    // to decode leaves the list unchanged.
    const bool ok =
        bytes && win16::DecodeStringList(
                     std::span<const BYTE>(bytes, SizeofResource(GetInstance(), found)), entries);
    // The entries are strings of their own by now, so the resource can go before they are added.
    // It is released on the failure path too.
    if (loaded) {
        UnlockResource(loaded);
        FreeResource(loaded);
    }
    if (!ok)
        return 0;
    for (const std::string& entry : entries)
        AddString(entry.c_str());
    return 1;
}
Boolean ListBox::ScrollToTop() {
    if (!GetHandle() || !MessagesOf(GetKind() == Kind::Combo).top)
        return 0;
    Send(GetHandle(), MessagesOf(GetKind() == Kind::Combo).top, 0);
    return 1;
}

ComboBox::ComboBox(HINSTANCE instance) noexcept : ListBox(instance, Kind::Combo) {}
DWORD ComboBox::GetVersion() const {
    return 1;
}
const char* ComboBox::GetType() {
    return kComboBoxName;
}
const char* ComboBox::GetDynamicType() const {
    return GetType();
}
Boolean ComboBox::IsA(const char* type) const {
    // Goes through ListBox, so a combo box also answers to the list box type.
    return type == GetType() || ListBox::IsA(type);
}
Boolean ComboBox::SetText(const char* text) {
    return SetTitle(text);
}

// ---------------------------------------------------------------------------------------------

ScrollBar::ScrollBar(HINSTANCE instance) noexcept : View(instance) {
    SetKind(Kind::ScrollBar);
}
DWORD ScrollBar::GetVersion() const {
    return 1;
}
const char* ScrollBar::GetType() {
    return kScrollBarName;
}
const char* ScrollBar::GetDynamicType() const {
    return GetType();
}
Boolean ScrollBar::IsA(const char* type) const {
    return type == GetType() || View::IsA(type);
}

// Finds the bar that the calls below work on. With an orientation set and an owner that has a
// window, it is the owner's standard bar; otherwise it is this object's own scroll bar control.
// Answers false, with a null hwnd, when neither exists.
bool ScrollBar::Target(HWND& hwnd, int& bar) const {
    if (orientation_ >= 0 && GetOwner() && GetOwner()->GetHandle()) {
        hwnd = GetOwner()->GetHandle();
        bar = orientation_ ? SB_VERT : SB_HORZ;
        return true;
    }
    hwnd = GetHandle();
    bar = SB_CTL;
    return static_cast<bool>(hwnd);
}

// Switches the object to a standard bar of its owner, so Attach must come first. Any nonzero value
// means vertical.
Boolean ScrollBar::SetOrientation(short vertical) {
    if (!GetOwner())
        return 0;
    orientation_ = vertical ? 1 : 0;
    return 1;
}
Boolean ScrollBar::SetRange(short minimum, short maximum, Boolean redraw) {
    HWND hwnd;
    int bar;
    if (!Target(hwnd, bar))
        return 0;
    SetScrollRange(hwnd, bar, minimum, maximum, redraw ? TRUE : FALSE);
    return 1;
}
Boolean ScrollBar::SetPosition(short position, Boolean redraw) {
    HWND hwnd;
    int bar;
    if (!Target(hwnd, bar))
        return 0;
    SetScrollPos(hwnd, bar, position, redraw ? TRUE : FALSE);
    return 1;
}
short ScrollBar::GetPosition() const {
    HWND hwnd;
    int bar;
    // 0 is also the answer when there is no bar, so it does not prove that the thumb is at
    // position 0.
    return Target(hwnd, bar) ? static_cast<short>(GetScrollPos(hwnd, bar)) : 0;
}
