/*
 * Decides where a link symbol leads and goes there, and builds, copies and frees the records
 * behind such symbols. FollowLink picks the link and the selected object and hands them to
 * FollowLinkRecord, which has ResolveLink work out a LinkTarget from the record and the drawing's
 * folder, then acts on it. If a named drawing was left on the way, its name and view come back
 * through the reference parameters and FollowLink pushes them on the stack that GoBack pops. A
 * symbol owns its record, so records are copied in and deleted here, never shared.
 */
#include "data/links.h"

#include <algorithm>
#include <cstring>

#include "app/adapter.h"
#include "app/document.h"
#include "app/files.h"
#include "app/frame.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/goback.h"
#include "data/tables.h"
#include "draw/groups.h"
#include "resources/korva_ids.h"

namespace {

constexpr std::size_t kValueChars = 8;  // an attribute value names a file of up to 8 characters

// The last byte is forced to zero because a name read from a file may fill its field without a
// terminator.
void CopyName(char (&field)[KCE_NAME_SIZE], const BYTE* from) {
    std::memcpy(field, from, KCE_NAME_SIZE);
    field[KCE_NAME_SIZE - 1] = '\0';
}

bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && path.back() == '\\';
}

// An empty path stays empty: for an untitled drawing a lone "\" would turn a relative name into
// one at the root.
void AppendSeparator(std::string& path) {
    if (!path.empty() && !EndsWithSeparator(path)) {
        path += '\\';
    }
}

// A link's own directory or file text: one naming a drive or the root replaces the path.
void JoinFixed(std::string& path, const std::string& text) {
    // The caller sees to the separator between the two parts. With the path "C:\PLANS\", the text
    // "PARTS" gives "C:\PLANS\PARTS", while "D:\PARTS" or "\PARTS" is taken alone.
    if (text.find(':') != std::string::npos || (!text.empty() && text[0] == '\\')) {
        path = text;
    } else {
        path += text;
    }
}

// A name taken from a record stays one name inside the folder the link names and one argument
// of the program: no separators, no drive, no parent, no quote, no control character.
bool IsPlainName(std::string_view value) {
    if (value.find("..") != std::string_view::npos) {
        return false;
    }
    // The cast matters where char is signed: accented letters would be negative there and be
    // refused as control characters. An empty value passes.
    return std::none_of(value.begin(), value.end(), [](char c) {
        return c == '\\' || c == '/' || c == ':' || c == '"' || static_cast<unsigned char>(c) < 32;
    });
}

// The argument as one argument of WinExec's split.
std::string CommandLine(const std::string& program, const std::string& argument) {
    if (argument.find(' ') != std::string::npos) {
        return program + " \"" + argument + "\"";
    }
    return program + " " + argument;
}

std::string DrawingDirectory(const std::string& drawingFile) {
    return drawingFile.empty() ? std::string() : SplitPathName(drawingFile).directory;
}

// Opens the drawing at `path` in place of the current one; false when nothing was closed.
bool OpenLinkedDrawing(const std::string& path, std::string& leftName, STR_ZOOM& leftView) {
    HWND frame = Wnd->frameWindow;
    if (path.size() >= CURRENT_PATH_SIZE) {
        ShowMessage(frame, MSG_BAD_PATH);
        return false;
    }
    // Both tests come before the close, so a bad target leaves the current drawing open.
    if (FileExists(path.c_str()) != 0) {
        return false;
    }
    // The view has to be read while the drawing is still open; after CloseDocument it would no
    // longer be this drawing's.
    SaveViewRecord(&leftView);
    std::string oldName;
    if (CloseDocument(&oldName) == 2) {
        return false;
    }
    // Set only once the close went through, because the caller takes a name here as proof that a
    // drawing was left.
    leftName = oldName;
    SetCurrentPath(path);
    const std::string directory = SplitPathName(path).directory;
    if (!directory.empty()) {
        win16::SetDosCurrentDirectory(directory);
    }
    OpenDrawingCommand(frame, false);
    return true;
}

}  // namespace

LinkRecord* LinkRecordFromBody(std::span<const BYTE> body) {
    // The exact length makes the fixed offsets below valid: the two names start at 31 and 52, and
    // the second ends with the body at 73. The caller owns the record returned.
    if (body.size() != LINK_RECORD_BODY) {
        return nullptr;
    }
    const auto pointer = [&](std::size_t at) {
        // The stored pointers mean nothing in this process, so they are tested for null and not
        // used; OR-ing the bytes makes their order irrelevant.
        return (body[at] | body[at + 1] | body[at + 2] | body[at + 3]) != 0;
    };
    auto* link = new LinkRecord;
    link->action = char(body[21]);
    link->flags = body[22];
    if (pointer(23)) {
        link->program = std::string();
    }
    if (pointer(27)) {
        link->file = std::string();
    }
    CopyName(link->tableName, body.data() + 31);
    CopyName(link->attributeName, body.data() + 52);
    return link;
}

void CopyLinkRecord(DrawingObject& target, const DrawingObject& source) {
    const LinkRecord* from = source.area.link.link;
    // The target's old pointer is overwritten without being freed, so the target must not own a
    // record at this point. This also suits a target that was just copied field by field from the
    // source.
    target.area.link.link = from ? new LinkRecord(*from) : nullptr;
}

void FreeLinkRecord(DrawingObject& symbol) {
    delete symbol.area.link.link;
    // With the field null, a second call does nothing, since deleting null is allowed.
    symbol.area.link.link = nullptr;
}

DrawingObject* CreateLinkSymbol(const LinkRecord& record) {
    if (GetSelectionCount() == 0) {
        return nullptr;
    }
    ObjectList members{};
    CollectSelection(members, true);
    DrawingObject* symbol = MakeGroupObject(KIND_GROUP, members);
    if (!symbol) {
        // Put back what was taken, in its order.
        while (members.count) {
            DrawingObject* first = members.first;
            UnlinkObjectFromList(members, first);
            ObjectListAppend(Wnd->objects, first);
        }
        return nullptr;
    }
    // The group is made as a plain one and becomes a link here, together with its record, so that
    // code testing the kind finds the link area filled. The record is a copy; the caller keeps its
    // own.
    symbol->kind = KIND_LINK_SYMBOL;
    symbol->area.link.link = new LinkRecord(record);
    ObjectListAppend(Wnd->objects, symbol);
    // The old selection refers to objects that are now members of the symbol, so it is dropped
    // before the symbol itself is selected.
    ClearSelection();
    AddToSelection(symbol);
    SetSelectionKind(SELECTION_LINK);
    return symbol;
}

void StoreLinkRecord(const LinkRecord& record) {
    switch (GetSelectionKind()) {
        case SELECTION_RECORD:
        case SELECTION_FORMULA:
        case SELECTION_TABLE:
            return;
        case SELECTION_LINK:
            for (DrawingObject* object : SelectedObjects()) {
                if (object->kind == KIND_LINK_SYMBOL) {
                    // The new record is whole before the old one goes.
                    auto* fresh = new LinkRecord(record);
                    FreeLinkRecord(*object);
                    object->area.link.link = fresh;
                    SetModified();
                    return;
                }
            }
            return;
        default:
            // With nothing selected no symbol is made, and the drawing is not marked as modified.
            if (CreateLinkSymbol(record)) {
                SetModified();
            }
            return;
    }
}

// Changes nothing, so the answer can be had without following the link. For the drawing
// "C:\PLANS\HOUSE.KRV", a link that opens a drawing, has the file text "PARTS" and reads an
// attribute holding "PUMP1" gives "C:\PLANS\PARTS\PUMP1.KRV".
LinkTarget ResolveLink(const LinkRecord& link, const std::string& drawingFile,
                       const DrawingObject* selected) {
    using Kind = LinkTarget::Kind;
    LinkTarget target;
    std::string path = DrawingDirectory(drawingFile);
    AppendSeparator(path);
    // A built argument is quoted into one; a link's own fixed argument stands as it is.
    const auto finish = [&](Kind kind, bool fixedArgument = false) {
        // Each path that is to be used passes through here, so the limit is applied in one place:
        // 255 characters are accepted, 256 refused. A program link without a program text ends as
        // Nothing.
        if (path.size() > LINK_PATH_LIMIT) {
            target.kind = Kind::Refused;
            return target;
        }
        target.kind = kind;
        target.path = path;
        if (kind == Kind::RunProgram) {
            if (!link.program) {
                target.kind = Kind::Nothing;
            } else {
                target.commandLine =
                    fixedArgument ? *link.program + " " + path : CommandLine(*link.program, path);
            }
        }
        return target;
    };
    if (link.flags & LINK_USE_SELECTED) {
        if (!selected || selected->kind != KIND_RECORD_SYMBOL || !selected->area.record.record) {
            return target;
        }
        const KceObject* record = selected->area.record.record;
        const KceTable* table = record->table;
        if (link.file) {
            JoinFixed(path, *link.file);
            AppendSeparator(path);
        }
        std::string value;
        // When both flags are set the attribute wins. A table that does not match, an unknown
        // attribute (width 0) or a failed read leaves the value empty and does not stop the link.
        if (link.flags & LINK_FROM_ATTRIBUTE) {
            if (table && (lstrcmpi(link.tableName, LINK_ANY_TABLE) == 0 ||
                          lstrcmpi(link.tableName, table->name) == 0)) {
                const FieldPlace place = FindAttribute(table, link.attributeName);
                if (place.width == 0 ||
                    GetFieldText(record, place.offset, place.width, value) != 0) {
                    value.clear();
                }
            }
            // Cut before the check below, so that exactly the text that goes into the path is
            // checked: "PUMPSTATION" becomes "PUMPSTAT".
            value = value.substr(0, kValueChars);
        } else if (link.flags & LINK_FROM_TABLE_NAME) {
            value = table ? table->name : "";
        } else {
            return target;
        }
        // Only the value from the record is checked; the link's own file text may name another
        // folder or drive.
        if (!IsPlainName(value)) {
            target.kind = Kind::Refused;
            return target;
        }
        path += value;
        if (link.action == LINK_RUN_PROGRAM) {
            return finish(Kind::RunProgram);
        }
        if (link.action == LINK_OPEN_DRAWING) {
            if (path.find('.') == std::string::npos) {
                path += ".KRV";
            }
            return finish(Kind::OpenDrawing);
        }
        return target;
    }
    switch (link.action) {
        case LINK_RUN_PROGRAM:
            // The drawing's folder is dropped here: the text is the program's argument as written,
            // and may hold several arguments, which quoting would join into one.
            path = link.file.value_or("");
            return finish(Kind::RunProgram, true);
        case LINK_GO_BACK:
            target.kind = Kind::GoBack;
            return target;
        case LINK_GO_BACK_LEVELS:
            target.kind = Kind::GoBackLevels;
            return target;
        case LINK_OPEN_DRAWING:
            // The extension must be in the file text, since ".KRV" is added only to names taken
            // from a record.
            JoinFixed(path, link.file.value_or(""));
            return finish(Kind::OpenDrawing);
        default:
            return target;
    }
}

void FollowLinkRecord(const DrawingObject& symbol, const DrawingObject* selected,
                      std::string& leftName, STR_ZOOM& leftView) {
    const LinkRecord* link = symbol.area.link.link;
    if (!link) {
        return;
    }
    const std::string drawingFile = GetFileName();
    const std::string directory = DrawingDirectory(drawingFile);
    if (!directory.empty()) {
        // Done before the link is followed, so that a started program inherits the drawing's
        // folder and relative names in its argument are found there.
        win16::SetDosCurrentDirectory(directory);
    }
    // The target holds its own strings. Opening another drawing closes the one that holds this
    // symbol, so neither the symbol nor its record may be used after the switch.
    const LinkTarget target = ResolveLink(*link, drawingFile, selected);
    HWND frame = Wnd->frameWindow;
    switch (target.kind) {
        case LinkTarget::Kind::Refused:
            ShowMessage(frame, MSG_BAD_PATH);
            break;
        case LinkTarget::Kind::RunProgram:
            // Started without a shell; a program that cannot start is not reported.
            WinExec(target.commandLine.c_str(), SW_SHOW);
            break;
        case LinkTarget::Kind::GoBack:
            // SendMessage returns when the command is done. The left name stays empty, so going
            // back does not push an entry through FollowLink.
            SendMessage(frame, WM_COMMAND, IDM_GO_BACK, 0);
            break;
        case LinkTarget::Kind::GoBackLevels:
            SendMessage(frame, WM_COMMAND, IDM_GO_BACK_LEVELS, 0);
            break;
        case LinkTarget::Kind::OpenDrawing:
            OpenLinkedDrawing(target.path, leftName, leftView);
            break;
        case LinkTarget::Kind::Nothing:
            break;
    }
}

void DefineLinkCommand() {
    DrawingObject* first = GetFirstSelected();
    if (GetSelectionKind() == SELECTION_LINK && first && first->kind == KIND_LINK_SYMBOL) {
        // A link symbol without a record opens the dialog as for a new link, yet StoreLinkRecord
        // still gives the result to that symbol while it is selected.
        RunNestDialog(first->area.link.link ? first->area.link.link : nullptr);
    } else {
        RunNestDialog(nullptr);
    }
}

void FollowLink(const DrawingObject* symbol) {
    const DrawingObject* selected = nullptr;
    if (!symbol) {
        if (GetSelectionKind() != SELECTION_LINK) {
            return;
        }
        symbol = GetFirstSelected();
    } else {
        // Here the selection is the object the link reads its value from. In the menu case above
        // the selection is the link itself, so no object is passed and a link that needs one leads
        // nowhere.
        selected = GetFirstSelected();
    }
    if (!symbol || symbol->kind != KIND_LINK_SYMBOL) {
        return;
    }
    std::string leftName;
    STR_ZOOM leftView{};
    FollowLinkRecord(*symbol, selected, leftName, leftView);
    // The name is also empty when an untitled drawing was left; there is no file to return to, so
    // it gets no entry.
    if (!leftName.empty()) {
        KcnNestNode node(leftName);
        node.PutZoomInfo(leftView);
        PushNestNode(std::move(node));
    }
}

void GoBack() {
    std::string name;
    STR_ZOOM view{};
    if (PopNestNode(name, view)) {
        GoBackToFile(name, view);
    }
}

void GoBackLevels() {
    RunGoBackDialog();
}
