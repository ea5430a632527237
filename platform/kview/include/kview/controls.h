// kview dialogs and controls.
//
// A dialog class derives from DialogBoxView and runs from a dialog template of its module:
//
//     struct AskName : DialogBoxView {
//         EditBox name;  NameEnd ok{this};
//         AskName() { Run(1, "ASKNAME"); }               // returns when the dialog has ended
//         short DialogBoxStartUp() override {
//             name.AttachToDialogItem(this, 430);  ok.AttachToDialogItem(this, 1);  return 1;
//         }
//     };
//
// A control object bound to an item with AttachToDialogItem gets that item's notifications
// (ButtonHandler with the item id, ListBoxHandler with the notification and the id) and its
// mouse and key messages; items with no object bound notify the dialog's own handlers.
#pragma once

#include <kview/view.h>

class DialogBoxView : public View {
  public:
    explicit DialogBoxView(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    ~DialogBoxView() override;
    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    // Runs the dialog from template `templateName` of the module: `modal` 1 runs it until it
    // ends and answers its result (-1 when it could not be made); 0 makes it modeless and shows it
    // (the program's loop must hand its messages to IsDialogMessage) and answers 1, or 0 on
    // failure.
    int Run(short modal, const char* templateName);
    // Ends the dialog with the result set by SetResult (1 unless set).
    Boolean Close() override;
    void SetResult(int result) { result_ = result; }
    Boolean IsModal() const { return modal_; }

  protected:
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    static BOOL DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    int result_ = 1;
    bool modal_ = false;
};

class Button : public View {
  public:
    explicit Button(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    Boolean IsChecked() const;
    Boolean Check();
    Boolean Uncheck();
    // The default: a plain check box (one that does not check itself) changes its check, a
    // plain radio button checks itself.
    short ButtonHandler(short id) override;
};

class EditBox : public View {
  public:
    explicit EditBox(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    // Copies at most `maxLength` characters and a terminating 0 (buffer: maxLength + 1 bytes);
    // answers the number copied.
    short GetText(char* buffer, short maxLength) const;
    Boolean SetText(const char* text);
    short GetTextLength() const;
    Boolean SetSelection(short start, short end);
    Boolean GetSelection(short* start, short* end) const;
    Boolean SelectAll();
    // Replaces the selection (or inserts at the caret) with `text`.
    Boolean ReplaceSelection(const char* text);
    // The caret: the end of the selection.
    short GetCaret() const;
};

// The list of a list box, and of a combo box (which derives from it).
class ListBox : public View {
  public:
    explicit ListBox(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    // The entry's index, or -1.
    short AddString(const char* text);
    // Removes the entry whose whole text is `text`; 0 when there is none.
    Boolean RemoveString(const char* text);
    Boolean Reset();
    short GetCount() const;
    // The selected entry's index, -1 for none.
    short GetSelection() const;
    Boolean SetSelection(short index);
    // Copies at most `maxLength` characters of the selected entry and a 0; 0 when none is
    // selected (the buffer then holds "").
    short GetSelectedText(char* buffer, short maxLength) const;
    // The index of the entry whose whole text is `text`, -1 for none.
    short FindString(const char* text) const;
    // Selects the entry whose whole text is `text`; its index, or -1 (the selection stays).
    short SelectString(const char* text);
    // Adds the entries of the module's "LISTBOX" resource `name`; 0 when the resource is
    // missing or malformed (nothing is added then).
    Boolean LoadList(const char* name);
    // Scrolls the list to its first entry.
    Boolean ScrollToTop();

  protected:
    explicit ListBox(HINSTANCE instance, Kind kind) noexcept;
    std::string EntryText(short index) const;
};

class ComboBox : public ListBox {
  public:
    explicit ComboBox(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    // The text of the edit field.
    Boolean SetText(const char* text);
};

// A scroll bar: a "SCROLLBAR" control bound with AttachToDialogItem or CreateChild, or, once
// attached to a view and given an orientation, that view's own horizontal (0) or vertical (1)
// bar. Its moves reach ScrollHandler of the bar object (a control) or of the view (own bars).
class ScrollBar : public View {
  public:
    explicit ScrollBar(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    DWORD GetVersion() const override;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    Boolean SetOrientation(short vertical);
    Boolean SetRange(short minimum, short maximum, Boolean redraw = 1);
    Boolean SetPosition(short position, Boolean redraw = 1);
    short GetPosition() const;

  private:
    // The window and bar kind the calls act on; false when there is none.
    bool Target(HWND& hwnd, int& bar) const;
    short orientation_ = -1;  // -1: a control of its own
};

// Message boxes.
class MessageDialog : public View {
  public:
    explicit MessageDialog(HINSTANCE instance = win16::ProgramInstance()) noexcept;
    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

    // Shows `text` under `caption` with the buttons and icon of `style` (MB_ values) over the
    // active window; answers the button chosen (IDOK ... IDNO), 0 when the box could not be made.
    int Show(const char* caption, const char* text, UINT style);
};
