/*
 * Runs condition chains and puts the resulting look on record and formula symbols. A chain is
 * evaluated in order and the first true condition goes to ApplyCondition, which scales the symbol,
 * writes the look into a global block held by the symbol and lays its values out again; when none
 * is true, RestoreObjectLook undoes the size and frees the block. That block also keeps the
 * stretch and value area from before, so a new look is scaled from the unscaled size. SetBasedOn
 * ends this by writing the looks into the drawing objects and freeing the chains.
 */
#include "data/conditions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/adapter.h"
#include "app/document.h"
#include "app/memory.h"
#include "app/messages.h"
#include "app/objects.h"
#include "app/objectwalk.h"
#include "app/shell.h"
#include "app/view.h"
#include "data/formularecord.h"
#include "data/formulas.h"
#include "data/tables.h"
#include "draw/duplicate.h"
#include "draw/geometry.h"
#include "draw/groups.h"
#include "draw/preferences.h"
#include "draw/selection.h"
#include "draw/values.h"

namespace {

constexpr int kMaxCount = 255;
constexpr int kWrongType = 509;
constexpr double kLargestSize = 32767.0;  // a drawing's coordinates are signed 16-bit

std::span<BYTE, LOOK_SIZE> LookBytes(ConditionBlock& block) {
    return std::span<BYTE, LOOK_SIZE>(block.head, LOOK_SIZE);
}

bool ReadLook(HGLOBAL block, ConditionLook& look) {
    return ReadLookBlock(block, look);
}

std::vector<BYTE> BlockBytes(HGLOBAL block) {
    std::vector<BYTE> bytes(LOOK_SIZE);
    if (const auto* p = static_cast<const BYTE*>(GlobalLock(block))) {
        std::memcpy(bytes.data(), p, LOOK_SIZE);
        GlobalUnlock(block);
    }
    return bytes;
}

// What change detection compares of a symbol.
struct Geometry {
    std::int16_t originX, originY;
    RECT rect;
    std::int16_t stretchX, stretchY;
    RECT valueArea;
    bool operator==(const Geometry&) const = default;
};

Geometry GeometryOf(const DrawingObject& s) {
    return {s.originX, s.originY, s.rect, s.stretchX, s.stretchY, s.area.record.valueArea};
}

// The Variable rule's value: the N field the condition names, else the factor.
double VariableValue(const DrawingObject& symbol, const ConditionLook& c, std::string_view text) {
    if (symbol.kind == KIND_FORMULA_SYMBOL) {
        const FormulaLock formula(&symbol);
        return formula ? formula->lastValue : c.factor;
    }
    const KceObject* record = symbol.area.record.record;
    const KceTable* table = record ? record->table : nullptr;
    if (!table) {
        return c.factor;
    }
    const std::string name = SizeAttributeName(text);
    const FieldPlace place = FindAttribute(table, name);
    std::string field;
    if (place.width == 0 || GetFieldText(record, place.offset, place.width, field) != 0) {
        return c.factor;
    }
    return place.type == 'N' ? std::strtod(field.c_str(), nullptr) : c.factor;
}

// Left and top are taken from the origin, so originY must be moved before the call.
void SetSize(DrawingObject& s, int width, int height) {
    const int x = s.originX;
    const int y = s.originY;
    s.rect = {std::int16_t(x), std::int16_t(y), std::int16_t(x + width), std::int16_t(y + height)};
}

// A formula symbol lays its lines out in the font of the look it carries (RelayoutFormulaText),
// so the look must be written before.
void Relayout(DrawingObject& symbol, const ConditionLook* look) {
    if (symbol.kind == KIND_FORMULA_SYMBOL) {
        RelayoutFormulaText(symbol);
    } else {
        LayoutRecordValues(symbol, LookFontOverride(look));
    }
}

void UpdateGroup(DrawingObject& symbol) {
    if (symbol.parent) {
        RecalcGroupBounds(*symbol.parent);
    }
}

// A look written into one drawing object for good.
void ApplyLookToShape(DrawingObject& o, bool filled, const ConditionLook& look) {
    LookDrawStyle style{BYTE(o.flags & OBJECT_PEN_STYLE_MASK),
                        o.penWidth,
                        o.penColor,
                        filled ? o.area.filled.fillStyle : BYTE(0),
                        filled ? o.area.filled.fillColor : COLORREF(0),
                        o.backgroundColor};
    ApplyLookToDrawStyle(style, look, false);
    o.flags = BYTE((o.flags & ~OBJECT_PEN_STYLE_MASK) | (style.penStyle & OBJECT_PEN_STYLE_MASK));
    o.penWidth = std::int16_t(style.penWidth);
    o.penColor = style.penColor;
    o.backgroundColor = style.backgroundColor;
    if (filled) {
        o.area.filled.fillStyle = style.fillStyle;
        o.area.filled.fillColor = style.fillColor;
    }
}

void ApplyLookToObject(DrawingObject& o, const ConditionLook& look) {
    // The default branch writes area.filled, so a kind without a fill has to be listed above it. A
    // group passes the look on to its members through ApplyLookToObjectList, to any depth.
    switch (o.kind) {
        case KIND_GROUP:
            ApplyLookToObjectList(o.area.group.members, look);
            break;
        case KIND_TEXT_BLOCK:
        case KIND_TEXT: {
            LookDrawStyle style{};
            style.textColor = o.penColor;
            style.textBackground = o.backgroundColor;
            GetLookTextColors(style, look, true);
            o.penColor = style.textColor;
            o.backgroundColor = style.textBackground;
            break;
        }
        case KIND_LINE:
            ApplyLookToShape(o, false, look);
            break;
        case KIND_BITMAP:
        case KIND_RECORD_SYMBOL:
        case KIND_LINK_SYMBOL:
        case KIND_FORMULA_SYMBOL:
        case 7:
        case 12:
        case 21:
        case 23:
            break;
        default:
            ApplyLookToShape(o, true, look);
            break;
    }
}

template <typename F>
void ForEachRecordSymbol(KceTable* table, F&& f) {
    // `next` is read after `f` returns, so `f` must not free the record.
    for (KceObject* record = table->firstRecord; record; record = record->next) {
        if (record->symbol) {
            f(record, record->symbol);
        }
    }
}

}  // namespace

void ApplyLookToObjectList(ObjectList& list, const ConditionLook& look) {
    ForEachInList(list, [&look](DrawingObject& o) { ApplyLookToObject(o, look); });
}

ValueFontOverride LookFontOverride(const ConditionLook* look) {
    // A look whose font part is on can still carry no font: the LOOK_NO_FONT bit or a zero width
    // or height gives the empty override.
    if (look && (look->parts & LOOK_PART_FONT) && !(look->textFlags & LOOK_NO_FONT) &&
        look->fontWidth != 0 && look->fontHeight != 0) {
        return {look->fontIndex, BYTE(look->textFlags & LOOK_TEXT_STYLE_MASK), look->fontWidth,
                look->fontHeight};
    }
    return {};
}

ConditionLook HeadLook(const ConditionBlock& block) {
    return LookFromBytes(std::span<const BYTE>(block.head, LOOK_SIZE));
}

void SetHeadLook(ConditionBlock& block, const ConditionLook& look) {
    LookToBytes(look, LookBytes(block));
}

ConditionBlock* NewCondition() {
    auto* block = new ConditionBlock;
    // A new condition starts neutral: white backgrounds, a factor of 1 that leaves sizes alone,
    // and flags that keep the font, pen and pattern until a choice is made.
    ConditionLook look;
    look.backgroundColor = look.textBackground = 0x00FFFFFF;
    look.textFlags = 0x30 | LOOK_NO_FONT;
    look.lineFlags = 0x20 | LOOK_KEEP_PEN;
    look.fillFlags = 0x30 | LOOK_KEEP_PATTERN;
    look.penWidth = 1;
    look.parts = 0xF1;
    look.factor = 1.0;
    SetHeadLook(*block, look);
    return block;
}

int ConditionCount(const ConditionBlock* head) {
    int count = 0;
    for (; head && count < kMaxCount; head = head->next) {
        ++count;
    }
    return count;
}

ConditionBlock* CopyConditionChain(const ConditionBlock* head) {
    ConditionBlock* first = nullptr;
    ConditionBlock* last = nullptr;
    for (; head; head = head->next) {
        // `compiled` is not copied: FreeConditionChain deletes it with its block, so a shared one
        // would be deleted twice. The copy compiles its own on first evaluation.
        auto* copy = new ConditionBlock;
        std::memcpy(copy->head, head->head, CONDITION_HEAD_SIZE);
        copy->text = head->text;
        (last ? last->next : first) = copy;
        last = copy;
    }
    return first;
}

void FreeConditionChain(ConditionBlock* head) {
    while (head) {
        ConditionBlock* next = head->next;
        delete head->compiled;
        delete head;
        head = next;
    }
}

std::string SizeAttributeName(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (text.empty() || dot == std::string_view::npos) {
        return "Size";
    }
    // For "T.Qty > 5" the part after the dot is "Qty > 5" and the space cuts it to "Qty". The
    // search starts at the second character, so a delimiter in first place stays in the name, and
    // a text that ends at its first dot gives an empty name.
    std::string name(text.substr(dot + 1, KCE_NAME_SIZE - 1));
    constexpr std::string_view delimiters = " ><,+-[]{}";
    const std::size_t end = name.empty() ? std::string::npos : name.find_first_of(delimiters, 1);
    if (end != std::string::npos) {
        name.resize(end);
    }
    return name;
}

double EvaluateCondition(KceObject* record, ConditionBlock& block, const char* tableName) {
    // The formula is compiled on the first evaluation and kept in the block, so `tableName` counts
    // only then, and whoever changes the text must delete `compiled`.
    if (!block.compiled) {
        block.compiled =
            new KcfFormula(tableName, block.text.c_str(), GetCurrentDocument(), nullptr);
    }
    KcfUnit* unit = record ? block.compiled->evaluate(record) : block.compiled->evaluate();
    int status = 0;
    const Boolean truth = ReadConditionTruth(unit, status);
    const int error = ShowFormulaError(block.compiled, nullptr, HWND{}, FORMULA_ERROR_FORMULA);
    if (error || status != 0) {
        if (status != 0 && !error) {
            ShowMessage(HWND{}, kWrongType);
        }
        // Dropping the formula makes the next call compile it afresh. A failed condition counts as
        // false, so the chain goes on to the next one.
        delete block.compiled;
        block.compiled = nullptr;
        return 0.0;
    }
    return truth ? 1.0 : 0.0;
}

// The applied look and the value area of a record or formula symbol.
HGLOBAL& LookField(DrawingObject& s) {
    return s.kind == KIND_FORMULA_SYMBOL ? s.area.formula.look : s.area.record.look;
}
RECT& ValueArea(DrawingObject& s) {
    return s.kind == KIND_FORMULA_SYMBOL ? s.area.formula.valueArea : s.area.record.valueArea;
}

// The left and bottom edges stay put and the top moves. A fresh symbol at y 100, 100 wide and 50
// high, with a Fixed factor of 2 for Both becomes 200 by 100 at y 50; from a stretch of 0 the
// saved stretches become 0 + 100 - 200 = -100 and 0 + 50 - 100 = -50. ApplyCondition swaps these
// with the symbol's own.
int ScaleSymbolByValue(DrawingObject& s, ConditionLook& c, std::string_view text, bool fresh) {
    double width = double(std::int16_t(s.rect.right - s.rect.left));
    double height = double(std::int16_t(s.rect.bottom - s.rect.top));
    // Going on from that example, the symbol's stretch is now -100 and the block holds 0: w0 =
    // -100 + 200 - 0 = 100, h0 = -50 + 100 - 0 = 50, and originY goes from 50 back to 100. Without
    // this a second application would scale 200 to 400.
    if (!fresh) {
        // The look in force showed a scaled size: back to the size from before first.
        const int w0 = s.stretchX + int(width) - c.savedStretchX;
        const int h0 = s.stretchY + int(height) - c.savedStretchY;
        s.originY = std::int16_t(s.originY + int(height - h0));
        SetSize(s, w0, h0);
        s.stretchX = c.savedStretchX;
        s.stretchY = c.savedStretchY;
        c.savedStretchX = c.savedStretchY = 0;
        width = w0;
        height = h0;
        ValueArea(s) = c.savedArea;
    }
    c.savedArea = ValueArea(s);
    double ratio = 1.0;
    if (c.parts & LOOK_PART_SIZE) {
        const bool variable = (c.parts & LOOK_SIZE_VARIABLE) != 0;
        const double value = variable ? VariableValue(s, c, text) : c.factor;
        const double divisor = variable ? c.factor : 1.0;
        // With value 300 and divisor 100 the ratio is 3. A divisor of 0 gives ratio 0, which the
        // test below refuses.
        ratio = divisor != 0.0 ? value / divisor : 0.0;
    }
    double fw = 1.0;
    double fh = 1.0;
    if (c.parts & LOOK_SIZE_WIDTH) {
        fw = ratio;
    } else if (c.parts & LOOK_SIZE_HEIGHT) {
        fh = ratio;
    } else if (c.parts & LOOK_SIZE_BOTH) {
        fw = fh = ratio;
    }
    double newWidth = std::trunc(width * fw);
    double newHeight = std::trunc(height * fh);
    // A ratio that is no finite positive number, or a size past the coordinates, is refused:
    // the symbol keeps the size it has.
    const bool usable = std::isfinite(ratio) && ratio > 0.0 && std::abs(newWidth) <= kLargestSize &&
                        std::abs(newHeight) <= kLargestSize;
    if (!usable) {
        newWidth = width;
        newHeight = height;
    }
    s.originY = std::int16_t(s.originY + int(height - newHeight));
    SetSize(s, int(newWidth), int(newHeight));
    c.savedStretchX = std::int16_t(s.stretchX + int(width - newWidth));
    c.savedStretchY = std::int16_t(s.stretchY + int(height - newHeight));
    return 1;
}

int ApplyCondition(DrawingObject& s, const ConditionBlock* condition, bool apply) {
    HGLOBAL& look = LookField(s);
    if (!apply) {
        if (!look) {
            return 0;
        }
        RestoreObjectLook(s, s.kind == KIND_FORMULA_SYMBOL ? LOOK_OF_FORMULA : LOOK_OF_RECORD);
        UpdateGroup(s);
        return 1;
    }
    if (!condition) {
        return 0;
    }
    // Whether a look was in force decides if ScaleSymbolByValue first undoes a size, so it is
    // noted before the block is made.
    const bool fresh = !look;
    if (fresh) {
        look = MemAlloc(GHND, LOOK_SIZE);
        if (!look) {
            return 0;
        }
    }
    // Both snapshots are taken before anything moves, so undoing and redoing the same look counts
    // as no change and the caller need not repaint.
    const Geometry before = GeometryOf(s);
    const std::vector<BYTE> lookBefore = BlockBytes(look);
    ConditionLook applied;
    ReadLook(look, applied);
    ConditionLook c = HeadLook(*condition);
    // The saved fields belong to this one symbol, while the condition's head may serve a whole
    // table, so they come from the symbol's block.
    c.savedArea = applied.savedArea;
    c.savedStretchX = applied.savedStretchX;
    c.savedStretchY = applied.savedStretchY;
    ScaleSymbolByValue(s, c, condition->text, fresh);
    // After the swaps the symbol carries the size change in its stretch and the block keeps the
    // values from before, which the next scaling or RestoreObjectLook needs.
    std::swap(c.savedStretchX, s.stretchX);
    std::swap(c.savedStretchY, s.stretchY);
    std::swap(c.savedArea, ValueArea(s));
    WriteLookBlock(look, c);
    Relayout(s, &c);
    UpdateGroup(s);
    return GeometryOf(s) != before || BlockBytes(look) != lookBefore ? 1 : 0;
}

void RestoreObjectLook(DrawingObject& s, int kind) {
    HGLOBAL& field = kind == LOOK_OF_FORMULA ? s.area.formula.look : s.area.record.look;
    if (!field) {
        return;
    }
    ConditionLook look;
    // Without LOOK_PART_SIZE the ratio was 1 and the stretch did not change, so there is no size
    // to undo. With it, the arithmetic is the same as in ScaleSymbolByValue and the bottom edge
    // stays.
    if (ReadLook(field, look) && (look.parts & LOOK_PART_SIZE)) {
        const int width = std::int16_t(s.rect.right - s.rect.left);
        const int height = std::int16_t(s.rect.bottom - s.rect.top);
        const int w0 = width + s.stretchX - look.savedStretchX;
        const int h0 = height + s.stretchY - look.savedStretchY;
        s.originY = std::int16_t(s.originY + height - h0);
        SetSize(s, w0, h0);
        s.stretchX = look.savedStretchX;
        s.stretchY = look.savedStretchY;
    }
    // The field is cleared before the layout, so nothing there finds the freed block.
    MemFree(field);
    field = HGLOBAL{};
    Relayout(s, nullptr);
}

// The result tells whether the symbol changed, not whether a condition held; ApplyObjectConditions
// answers the second question.
int ApplyTableConditions(KceTable* table, KceObject* record, DrawingObject* symbol) {
    if (!table || !symbol) {
        return 0;
    }
    for (ConditionBlock* c = table->conditions; c; c = c->next) {
        if (EvaluateCondition(record, *c, table->name) != 0.0) {
            return ApplyCondition(*symbol, c, true);
        }
    }
    return ApplyCondition(*symbol, nullptr, false);
}

void ApplyTableConditionsAll(KceTable* table) {
    ForEachRecordSymbol(table, [table](KceObject* record, DrawingObject* symbol) {
        ApplyTableConditions(table, record, symbol);
    });
}

int ApplyObjectConditions(DrawingObject* symbol) {
    if (!symbol || symbol->kind != KIND_FORMULA_SYMBOL) {
        return 0;
    }
    // The chain is read aside: evaluating locks the record again (the formula's own value).
    ConditionBlock* chain = nullptr;
    std::string owner;
    {
        const FormulaLock formula(symbol);
        if (formula) {
            chain = formula->conditions;
            owner = formula->name;
        }
    }
    for (ConditionBlock* c = chain; c; c = c->next) {
        if (EvaluateCondition(nullptr, *c, owner.c_str()) != 0.0) {
            ApplyCondition(*symbol, c, true);
            return 1;
        }
    }
    ApplyCondition(*symbol, nullptr, false);
    return 0;
}

// Reads area.record without looking at the kind, so the symbol must be a record symbol; a null one
// gives 0.
int ApplyConditionsForObject(DrawingObject* symbol) {
    KceObject* record = symbol ? symbol->area.record.record : nullptr;
    if (!record || !record->table) {
        return 0;
    }
    return ApplyTableConditions(record->table, record, symbol);
}

namespace {

// The selection's rectangle taken again from its objects, whose looks may have resized them.
void RefetchSelectionRect() {
    if (GetSelectionCount()) {
        HideSelectionHandles();
        ComputeSelectionRect();
    }
}

}  // namespace

// Every formula symbol of the drawing's formula list.
template <class Visit>
void ForEachFormulaSymbol(Visit visit) {
    KceDocument* document = GetCurrentDocument();
    if (!document || !document->GetFormulaList()) {
        return;
    }
    const KcgList_KcgObjectP& formulas = *document->GetFormulaList();
    // Gathered first, so `visit` runs after the list walk has ended and may change the list, but
    // it must not delete a symbol still to come.
    std::vector<DrawingObject*> symbols;
    for (KcgListCursor_KcgObjectP c(formulas); c.IsValid(); c = c.GetNext()) {
        auto* symbol = static_cast<DrawingObject*>(formulas.GetElement(c));
        if (symbol && symbol->kind == KIND_FORMULA_SYMBOL) {
            symbols.push_back(symbol);
        }
    }
    for (DrawingObject* symbol : symbols) {
        visit(*symbol);
    }
}

void ApplyBasedOnAll(bool on) {
    if (!App) {
        return;
    }
    for (KceTable* table = App->firstTable; table; table = table->next) {
        // A table that has lost its conditions takes the other branch even with `on` set, so looks
        // left from them are removed.
        if (on && table->conditions) {
            ApplyTableConditionsAll(table);
        } else {
            ForEachRecordSymbol(table, [](KceObject*, DrawingObject* symbol) {
                if (symbol->area.record.look) {
                    RestoreObjectLook(*symbol, LOOK_OF_RECORD);
                    UpdateGroup(*symbol);
                }
            });
        }
    }
    ForEachFormulaSymbol([on](DrawingObject& symbol) {
        if (on && GetFormulaConditions(&symbol)) {
            ApplyObjectConditions(&symbol);
        } else {
            RestoreObjectLook(symbol, LOOK_OF_FORMULA);
        }
    });
    if (Wnd && Wnd->canvasWindow) {
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
        RefetchSelectionRect();
    }
}

void UpdateValueConditions(RECT& changed) {
    changed = RECT{};
    if (!App) {
        return;
    }
    for (KceTable* table = App->firstTable; table; table = table->next) {
        if (!table->conditions) {
            continue;
        }
        ForEachRecordSymbol(table, [&](KceObject* record, DrawingObject* symbol) {
            // The old bounds are needed too: a symbol that shrank leaves part of its former place
            // to be repainted.
            RECT before;
            GetObjectBounds(before, *symbol);
            if (ApplyTableConditions(table, record, symbol)) {
                RECT after;
                GetObjectBounds(after, *symbol);
                UnionRectSkipEmpty(changed, changed, before);
                UnionRectSkipEmpty(changed, changed, after);
            }
        });
    }
    // A formula symbol's look follows its value only where its first condition reads it.
    ForEachFormulaSymbol([&changed](DrawingObject& symbol) {
        const ConditionBlock* chain = GetFormulaConditions(&symbol);
        std::string first = chain ? chain->text : std::string();
        // Lowered so that "[Value]" matches too; the unsigned char keeps tolower defined for
        // characters above 127.
        std::transform(first.begin(), first.end(), first.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        if (first.find("[value]") == std::string::npos) {
            return;
        }
        RECT before;
        GetObjectBounds(before, symbol);
        ApplyObjectConditions(&symbol);
        const RECT area = RelayoutFormulaText(symbol);
        UnionRectSkipEmpty(changed, changed, before);
        UnionRectSkipEmpty(changed, changed, area);
    });
    if (!IsRectEmpty(&changed) && Wnd && Wnd->canvasWindow) {
        InvalidateLogicalRect(Wnd->canvasWindow, changed);
        RefetchSelectionRect();
    }
}

void SetBasedOn(bool looksShown) {
    // The looks to be saved are read from the symbols' blocks, so they must be applied first when
    // they are not shown.
    if (!looksShown) {
        ApplyBasedOnAll(true);
    }
    for (KceTable* table = App->firstTable; table; table = table->next) {
        if (!table->conditions) {
            continue;
        }
        ForEachRecordSymbol(table, [](KceObject*, DrawingObject* symbol) {
            ConditionLook look;
            if (!ReadLook(symbol->area.record.look, look)) {
                return;
            }
            // A shared graphic is copied before it is changed, or the look of one record would
            // show on the others that use it.
            if (SharesTableGraphic(*symbol)) {
                ObjectList own{};
                DuplicateObjectList(own, symbol->area.record.members);
                symbol->area.record.members = own;
            }
            ApplyLookToObjectList(symbol->area.record.members, look);
            // Freed directly and not through RestoreObjectLook, which would take the scaled size
            // back; here that size becomes the symbol's own.
            MemFree(symbol->area.record.look);
            symbol->area.record.look = HGLOBAL{};
        });
        FreeConditionChain(table->conditions);
        table->conditions = nullptr;
    }
    // A formula symbol always owns its members (no table template stands behind it), so its
    // look goes straight into them.
    ForEachFormulaSymbol([](DrawingObject& symbol) {
        ConditionBlock* chain = GetFormulaConditions(&symbol);
        if (!chain) {
            return;
        }
        ConditionLook look;
        if (ReadLook(symbol.area.formula.look, look)) {
            ApplyLookToObjectList(symbol.area.formula.members, look);
            MemFree(symbol.area.formula.look);
            symbol.area.formula.look = HGLOBAL{};
            RelayoutFormulaText(symbol);  // in the lines' own fonts again
        }
        // Detached before it is freed, so the symbol is not left with a dangling chain.
        SetFormulaConditions(&symbol, nullptr);
        FreeConditionChain(chain);
    });
    if (!looksShown && Wnd && Wnd->canvasWindow) {
        InvalidateRect(Wnd->canvasWindow, nullptr, TRUE);
    }
}

void SetBasedOnCommand(HWND owner) {
    if (MessageBox(owner,
                   "Save Based on Will Save Symbols as Currently \t\t\t\t Displayed And Remove "
                   "All Based on Conditions.\t\t\t\t Are You Sure You Wish To Do This?",
                   "Korva - Set Based On", MB_ICONQUESTION | MB_YESNO) == IDYES) {
        SetBasedOn((preferenceFlags & PREF_DRAW_BASED_ON) != 0);
        SetModified();
    }
}

HGLOBAL GetVisibleLook(const DrawingObject& symbol) {
    ConditionLook look;
    bool hidden = false;
    if (!GetPaintedLook(symbol, preferenceFlags, look, hidden) || hidden) {
        return HGLOBAL{};
    }
    // The handle still belongs to the symbol, so the caller must not free it; a later
    // ApplyCondition or restore may change or free the block.
    return symbol.kind == KIND_RECORD_SYMBOL ? symbol.area.record.look : symbol.area.formula.look;
}

bool AppendConditionHead(ConditionBlock*& head, std::span<const BYTE> body) {
    constexpr std::size_t kOlderHead = 80;
    constexpr std::size_t kOlderLook = 47;
    if (body.size() != CONDITION_HEAD_SIZE && body.size() != kOlderHead) {
        return false;
    }
    auto* block = new ConditionBlock;
    if (body.size() == CONDITION_HEAD_SIZE) {
        std::memcpy(block->head, body.data(), CONDITION_HEAD_SIZE);
    } else {
        // The older head has no font: its look stops before the font fields.
        std::memcpy(block->head, body.data(), kOlderLook);
        // The first 47 bytes are the look and the other 80 - 47 = 33 go after the full-length
        // look, so the font bytes between keep the values of a new block.
        std::memcpy(block->head + LOOK_SIZE, body.data() + kOlderLook, kOlderHead - kOlderLook);
    }
    // Walking the links and not the blocks lets an empty chain be handled like any other. The text
    // arrives separately through SetLastConditionText, which fills the last block, so it must be
    // called before the next head is appended.
    ConditionBlock** end = &head;
    while (*end) {
        end = &(*end)->next;
    }
    *end = block;
    return true;
}

bool SetLastConditionText(ConditionBlock* head, std::span<const BYTE> body) {
    if (!head || body.size() > CONDITION_TEXT_LIMIT + 1) {
        return false;
    }
    while (head->next) {
        head = head->next;
    }
    const auto* chars = reinterpret_cast<const char*>(body.data());
    // The text ends at the first zero or at the end of the body, so a body without a terminator is
    // not read past.
    head->text.assign(chars, std::find(chars, chars + body.size(), '\0'));
    delete head->compiled;
    head->compiled = nullptr;
    return true;
}
