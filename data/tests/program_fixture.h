// The program started on the headless desktop for the data tools' dialogs: objects to select,
// tables made through the table layer, and modeless copies of the dialogs to drive step by step.
#pragma once

#include <gtest/gtest.h>
#include <win16/testing.h>
#include <win16/testing_dialogs.h>

#include <string>
#include <vector>

#include "app/adapter.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/tests/shell_fixture.h"
#include "data/tables.h"
#include "data/tests/fixture.h"
#include "draw/groups.h"
#include "draw/preferences.h"
#include "draw/render.h"
#include "draw/tools.h"
#include "resources/korva_ids.h"

namespace data_test {

// Every helper leaves the message queue drained where its action may post messages, so a test can
// read the result straight after the call.
class ProgramTest : public app_test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The program must have started before a test touches Wnd or App. The posted start-up
        // messages are then handled here and cannot arrive in the middle of a test.
        ASSERT_TRUE(Start());
        win16::testing::RunUntilIdle();
    }

    DrawingObject* AddRectangle(const RECT& logical) {
        DrawingObject* object = NewRectObject(KIND_RECTANGLE, logical, 0, 0);
        object->penWidth = 1;
        // The object becomes part of the drawing but is not selected, and its address stays good
        // for comparisons in the test.
        ObjectListAppend(Wnd->objects, object);
        return object;
    }
    void Select(std::initializer_list<DrawingObject*> objects) {
        // The previous selection is dropped first. The rectangle is computed once after all
        // objects are in, because it has to enclose the whole selection.
        ClearSelection();
        for (DrawingObject* object : objects) {
            AddToSelection(object);
        }
        ComputeSelectionRect();
    }
    KceTable* MakeTable(const char* name) {
        KceTable* table = NewTable(CurrentDocument, name);
        // Making the table does not rely on NewTable to choose it: code that works on the current
        // table finds this one.
        App->currentTable = table;
        return table;
    }
    // A record of the table with the fields, and its symbol over a new box at x on the drawing;
    // nothing stays selected.
    KceObject* PlaceRecord(KceTable* table, const char* name, const char* fields, int x,
                           int width = 60) {
        // RECT has 16-bit members here, and an int inside braces would be a narrowing error, hence
        // the casts. With x = 100 and the default width the box runs from 100 to 160.
        Select({AddRectangle({std::int16_t(x), 100, std::int16_t(x + width), 150})});
        ObjectList members{};
        // The box moves into the group and no longer counts as an object of its own, so each
        // placed record adds exactly one object to the drawing.
        CollectSelection(members, true);
        DrawingObject* symbol = MakeGroupObject(KIND_RECORD_SYMBOL, members);
        ObjectListAppend(Wnd->objects, symbol);
        const std::string_view text = fields;
        KceObject* record = CreateRecord(table, &text, RECORD_SHOWN, name, symbol, true);
        ClearSelection();
        return record;
    }
    KceObject* AddRecord(KceTable* table, const char* name, const char* fields = nullptr) {
        const std::string_view text = fields ? fields : "";
        // Without fields a null pointer is passed, not an empty text, so CreateRecord can tell
        // "none given" from "given but empty". The record gets no symbol.
        return CreateRecord(table, fields ? &text : nullptr, RECORD_SHOWN, name, nullptr, true);
    }
    // A modeless copy of a dialog, its posted start-up messages handled.
    HWND OpenDialog(const char* templateName, DLGPROC procedure, LPARAM parameter = 0) {
        HWND dialog =
            CreateDialogParam(instance, templateName, Wnd->frameWindow, procedure, parameter);
        // A dialog created this way stays hidden unless its template asks to be visible. The
        // caller owns the window and has to destroy it.
        ShowWindow(dialog, SW_SHOW);
        win16::testing::RunUntilIdle();
        return dialog;
    }
    void Type(HWND dialog, int id, const std::string& text) {
        win16::testing::TypeInto(dialog, id, text);
        win16::testing::RunUntilIdle();
    }
    void Click(HWND dialog, int id) {
        win16::testing::ClickControl(dialog, id);
        win16::testing::RunUntilIdle();
    }
    void Choose(HWND dialog, int id, int index, bool twice = false) {
        win16::testing::SelectListItem(dialog, id, index, twice);
        win16::testing::RunUntilIdle();
    }
    static std::vector<std::string> Entries(HWND dialog, int id) {
        std::vector<std::string> out;
        // If the control cannot be found the count is not positive, so the loop is skipped and the
        // result is empty.
        const auto count = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[300] = {};
            // LB_GETTEXT is given no buffer size, so an entry has to be shorter than 300
            // characters.
            SendDlgItemMessage(dialog, id, LB_GETTEXT, WPARAM(i), LPARAM(text));
            out.push_back(text);
        }
        return out;
    }
    // Finds the first entry equal to the whole text, padding included, or returns -1.
    static int IndexOf(HWND dialog, int id, const std::string& entry) {
        const std::vector<std::string> all = Entries(dialog, id);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == entry) {
                return int(i);
            }
        }
        return -1;
    }
    static std::string Text(HWND dialog, int id) {
        char text[300] = {};
        GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }
    static std::string Fields(const KceObject* record) { return RecordFields(record); }
    // The objects painted on a white 320 x 200 bitmap with the preferences (patterns drawn);
    // `inspect` reads it.
    template <class Inspect>
    static void PaintObjects(std::initializer_list<DrawingObject*> symbols, BYTE preferences,
                             Inspect inspect) {
        HDC screen = GetDC(HWND{});
        HDC dc = CreateCompatibleDC(screen);
        // Made compatible with the screen and not with `dc`: a new memory context holds a
        // one-colour bitmap, and a bitmap matching that would lose the colours.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 320, 200);
        ReleaseDC(HWND{}, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 320, 200, WHITENESS);
        DrawSettings settings;
        settings.preferences = BYTE(PREF_DRAW_PATTERNS | preferences);
        for (DrawingObject* symbol : symbols) {
            DrawObjectAt(*symbol, dc, settings);
        }
        // Runs while the bitmap is still selected, so `inspect` can read pixels through the
        // context. It must not keep the handle, which is deleted below.
        inspect(dc);
        // A bitmap must not be deleted while it is selected into a context, so the old one is put
        // back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

}  // namespace data_test
