// Change notification: the reports, masks, re-entrant broadcasts and idle listeners.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fixture.h"

using namespace kstore_test;

namespace {

// Records every change and idle call it hears.
struct Recorder {
    std::vector<KcgChangeIds> changes;
    int idleCalls = 0;
    // Optional hook. While it is empty, a change is only recorded.
    std::function<void(const KcgChangeIds&)> onChange;

    // The change is copied into the list before the hook runs, so when the hook sends another
    // change, the outer one still stands first. The hook gets the caller's reference rather than
    // the stored copy, because a nested call may grow the vector and move its elements.
    static void Change(const KcgChangeIds& change, void* context, void*) {
        auto* self = static_cast<Recorder*>(context);
        self->changes.push_back(change);
        if (self->onChange) {
            self->onChange(change);
        }
    }
    static void Idle(void* context, void*) { ++static_cast<Recorder*>(context)->idleCalls; }
};

// The listener points at the recorder and is deleted in TearDown, which runs before the members
// are destroyed, so it never outlives the recorder or the drawing.
class ChangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        table = drawing.AddTable("Pumps");
        drawing.AddAttribute(table, "Flow", 'N', 6);
        record = drawing.AddRecord(table, "Pumps1", "    12");
        // Registered last, so the changes sent while the table and record are built stay out of
        // the recorder and the tests count from zero.
        listener = new ChangeListener(drawing.document->GetNotifier(), &Recorder::Change,
                                      CHANGE_MASK_ALL, &recorder);
    }
    void TearDown() override { delete listener; }

    Drawing drawing;
    KceTable* table = nullptr;
    KceObject* record = nullptr;
    Recorder recorder;
    ChangeListener* listener = nullptr;
};

TEST_F(ChangeTest, EveryReportGivesItsClassAndOperation) {
    KceDocument& d = *drawing.document;
    // Only handed on to the property reports; no check reads it back.
    TableAttribute* flow = table->firstAttribute;
    // Four different edges, so a swapped pair would fail the comparison.
    const RECT before{1, 2, 3, 4};
    struct Case {
        const char* report;
        std::function<void()> send;
        WORD changeClass, operation, detail;
    };
    // The lambdas capture by reference and run in the loop below, while the locals still live. The
    // rows share one record: ObjectDeleted only reports here, and later rows use the record again.
    // SymbolGeometryChanged gives detail 2 with a previous rectangle and 1 without. EndLoad sends
    // its change even though no BeginLoad came before it.
    const Case cases[] = {
        {"PropertyAdded", [&] { d.PropertyAdded(table, flow); }, 512, 1, 0},
        {"PropertyDeleted", [&] { d.PropertyDeleted(table, flow); }, 512, 4, 0},
        {"PropertyModified", [&] { d.PropertyModified(table, flow, "Old"); }, 512, 2, 0},
        {"ObjectValuesChanged", [&] { d.ObjectValuesChanged(table, record); }, 1024, 2, 0},
        {"ObjectDeleted", [&] { d.ObjectDeleted(record); }, 1024, 4, 0},
        {"ObjectRestored", [&] { d.ObjectRestored(record); }, 1024, 1, 0},
        {"SymbolGeometryChanged", [&] { d.SymbolGeometryChanged(table, record, before); }, 1024, 2,
         2},
        {"SymbolGeometryChanged (before)", [&] { d.SymbolGeometryChanged(table, record); }, 1024, 2,
         1},
        {"TableAdded", [&] { d.TableAdded(table); }, 256, 1, 0},
        {"TableChanged", [&] { d.TableChanged(table); }, 256, 2, 0},
        {"TableSymbolReplaced", [&] { d.TableSymbolReplaced(table); }, 256, 2, 0},
        {"FormulaDefined", [&] { d.FormulaDefined("Total"); }, 2048, 2, 0},
        {"FormulaSymbolChanged", [&] { d.FormulaSymbolChanged("Total"); }, 2048, 2, 0},
        {"FormulaSymbolDeleted", [&] { d.FormulaSymbolDeleted("Total"); }, 2048, 4, 0},
        {"SelectionChanged", [&] { d.SelectionChanged(); }, 4096, 2, 0},
        {"EndLoad", [&] { d.EndLoad(); }, 8192, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        recorder.changes.clear();
        c.send();
        // Must stop the test on failure, since element 0 is read next.
        ASSERT_EQ(recorder.changes.size(), 1u);
        const KcgChangeIds& change = recorder.changes[0];
        EXPECT_EQ(change.changeClass, c.changeClass);
        EXPECT_EQ(change.operation, c.operation);
        EXPECT_EQ(change.detail, c.detail);
        if (c.changeClass == CHANGE_RECORD) {
            EXPECT_EQ(change.record, record);
            EXPECT_EQ(change.recordTable, table);
        }
        // For these classes both table fields name the table, while a record change is checked by
        // recordTable alone.
        if (c.changeClass == CHANGE_TABLE || c.changeClass == CHANGE_TABLE_CONTENTS) {
            EXPECT_EQ(change.table, table);
            EXPECT_EQ(change.recordTable, table);
        }
        if (c.changeClass == CHANGE_FORMULA) {
            EXPECT_STREQ(change.formulaName, "Total");
        }
        if (c.detail == CHANGE_DETAIL_GEOMETRY) {
            EXPECT_EQ(change.previousRect, before);
        }
    }
}

// The rename sends no change of its own: one call, one change.
TEST_F(ChangeTest, TableChangedWithANameRenamesFirst) {
    drawing.document->TableChanged(table, "Valves");
    EXPECT_STREQ(table->name, "Valves");
    ASSERT_EQ(recorder.changes.size(), 1u);
}

TEST_F(ChangeTest, MasksAdmitOnlyTheirClassesAndOperations) {
    Recorder recalc;  // the program's recalculation mask: no selection class
    // A mask holds class bits and operation bits in one word, and a change must match in both.
    // 0x2F0F has the classes 8192, 2048, 1024, 512 and 256 and the operations 1, 2, 4 and 8; the
    // missing 4096 is the selection.
    ChangeListener masked(drawing.document->GetNotifier(), &Recorder::Change, 0x2F0F, &recalc);
    Recorder deletions;  // records, deleted only
    ChangeListener onlyDeleted(drawing.document->GetNotifier(), &Recorder::Change,
                               CHANGE_RECORD | CHANGE_DELETED, &deletions);
    drawing.document->SelectionChanged();
    drawing.document->ObjectValuesChanged(table, record);
    drawing.document->ObjectDeleted(record);
    drawing.document->TableAdded(table);
    // Of the four reports sent, this mask drops only SelectionChanged, and the next listener takes
    // only ObjectDeleted.
    EXPECT_EQ(recalc.changes.size(), 3u);
    ASSERT_EQ(deletions.changes.size(), 1u);
    EXPECT_EQ(deletions.changes[0].operation, CHANGE_DELETED);
    EXPECT_EQ(recorder.changes.size(), 4u);
}

// Listeners are kept by class, yet each change reaches exactly the listeners whose mask admits
// it, in the order they were registered, also for a class word of no or several classes.
TEST_F(ChangeTest, EachChangeReachesItsListenersInRegistrationOrder) {
    ChangeNotifier* notifier = drawing.document->GetNotifier();
    std::string heard;
    struct Named {
        std::string* heard;
        char name;
        // Appending one letter per call makes the string show who heard the change, in which
        // order, and whether anyone heard it twice.
        static void Change(const KcgChangeIds&, void* context, void*) {
            auto* self = static_cast<Named*>(context);
            *self->heard += self->name;
        }
    };
    // In b the shift binds tighter than the or, so the top bits of CHANGE_MASK_ALL move down to
    // serve as operation bits beside the formula class.
    const ChangeMask masks[] = {
        CHANGE_RECORD | CHANGE_CHANGED,                   // a
        CHANGE_FORMULA | CHANGE_MASK_ALL >> 28,           // b
        CHANGE_RECORD | CHANGE_FORMULA | CHANGE_CHANGED,  // c
        CHANGE_MASK_ALL,                                  // d
        CHANGE_TABLE | CHANGE_ADDED,                      // e
        CHANGE_RECORD | CHANGE_DELETED,                   // f
    };
    std::vector<Named> names;
    // Each listener keeps the address of its element as context. Without the reserve, a growing
    // vector would move the elements and leave those addresses dangling.
    names.reserve(std::size(masks));
    std::vector<std::unique_ptr<ChangeListener>> listeners;
    for (ChangeMask mask : masks) {
        names.push_back(Named{&heard, char('a' + names.size())});
        listeners.push_back(
            std::make_unique<ChangeListener>(notifier, &Named::Change, mask, &names.back()));
    }
    struct Case {
        WORD changeClass, operation;
        const char* heard;
    };
    // With record and formula together, c matches by both classes but is heard once. With table or
    // record, added or deleted, e and f match while a and c fail for want of the changed bit. A
    // class word of 0 reaches nobody, not even d, whose mask has everything.
    const Case cases[] = {
        {CHANGE_RECORD, CHANGE_CHANGED, "acd"},
        {CHANGE_RECORD, CHANGE_DELETED, "df"},
        {CHANGE_FORMULA, CHANGE_CHANGED, "bcd"},
        {CHANGE_TABLE, CHANGE_ADDED, "de"},
        {CHANGE_SELECTION, CHANGE_OTHER, "d"},
        {CHANGE_RECORD | CHANGE_FORMULA, CHANGE_CHANGED, "abcd"},
        {CHANGE_TABLE | CHANGE_RECORD, CHANGE_ADDED | CHANGE_DELETED, "def"},
        {0, CHANGE_CHANGED, ""},
        {0x4000, CHANGE_CHANGED, "d"},  // no class of ours
    };
    for (const Case& c : cases) {
        heard.clear();
        // Sent straight to the notifier, because the class words of no or several classes do not
        // come from the document's reports used here.
        KcgChangeIds change;
        change.changeClass = c.changeClass;
        change.operation = c.operation;
        notifier->Send(change);
        EXPECT_EQ(heard, c.heard) << c.changeClass << '/' << c.operation;
    }
    // Taking listeners out leaves the others in their order.
    listeners[2].reset();
    // With a and c gone, a changed record is left to d alone: b wants formulas, e tables and f
    // deletions.
    listeners[0].reset();
    heard.clear();
    drawing.document->ObjectValuesChanged(table, record);
    EXPECT_EQ(heard, "d");
    // The listener takes its old mask and letter again but joins at the end, so a now comes after
    // d.
    listeners.push_back(
        std::make_unique<ChangeListener>(notifier, &Named::Change, masks[0], &names[0]));
    heard.clear();
    drawing.document->ObjectValuesChanged(table, record);
    EXPECT_EQ(heard, "da");
}

TEST_F(ChangeTest, AListenerMaySendAddAndRemoveDuringABroadcast) {
    KceDocument& d = *drawing.document;
    Recorder second;
    ChangeListener* late = nullptr;
    ChangeListener* victim =
        new ChangeListener(d.GetNotifier(), &Recorder::Change, CHANGE_MASK_ALL, &second);
    recorder.onChange = [&](const KcgChangeIds& change) {
        // Without this test the formula change sent below would run the hook again and recurse
        // without end.
        if (change.changeClass == CHANGE_RECORD) {
            // Must come before the delete, or the second recorder would hear nothing at all.
            d.FormulaDefined("Total");  // re-enters the notifier before returning
            delete victim;              // removed while the broadcast runs
            victim = nullptr;
            // Shares the recorder of the removed listener, so a call to either during the outer
            // broadcast would show as an extra entry.
            late = new ChangeListener(d.GetNotifier(), &Recorder::Change, CHANGE_MASK_ALL, &second);
        }
    };
    d.ObjectValuesChanged(table, record);
    // The first listener heard the record change and, inside it, its own formula change.
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes[0].changeClass, CHANGE_RECORD);
    EXPECT_EQ(recorder.changes[1].changeClass, CHANGE_FORMULA);
    // The second listener heard the nested formula change and was removed before the outer
    // broadcast reached it; the late one joined after both.
    ASSERT_EQ(second.changes.size(), 1u);
    EXPECT_EQ(second.changes[0].changeClass, CHANGE_FORMULA);
    // The hook refers to locals of this test, so it is dropped once its part is done.
    recorder.onChange = nullptr;
    d.TableAdded(table);
    EXPECT_EQ(second.changes.size(), 2u);  // the late listener now hears
    delete late;
}

TEST_F(ChangeTest, AListenerMayDeleteItselfInItsCallback) {
    struct SelfDeleting {
        ChangeListener* self = nullptr;
        int calls = 0;
        static void Change(const KcgChangeIds&, void* context, void*) {
            auto* s = static_cast<SelfDeleting*>(context);
            ++s->calls;
            // The context is the local state, not the listener, so it can still be written after
            // the listener has been freed.
            delete s->self;
            s->self = nullptr;
        }
    } state;
    state.self = new ChangeListener(drawing.document->GetNotifier(), &SelfDeleting::Change,
                                    CHANGE_MASK_ALL, &state);
    drawing.document->TableAdded(table);
    drawing.document->TableAdded(table);
    EXPECT_EQ(state.calls, 1);
    // The fixture's listener hears both changes, so the removal during the first broadcast did not
    // disturb the others.
    EXPECT_EQ(recorder.changes.size(), 2u);
}

TEST_F(ChangeTest, IdleListenersRunOnceAfterTheOutermostBatch) {
    IdleListener idle(drawing.document->GetNotifier(), &Recorder::Idle, &recorder);
    KceDocument& d = *drawing.document;
    d.BeginChange();
    d.BeginChange();
    d.ObjectValuesChanged(table, record);
    // Brings the depth from 2 to 1, so the batch is still open and the table change joins it.
    d.EndChange();
    d.TableChanged(table);
    EXPECT_EQ(recorder.idleCalls, 0);
    d.EndChange();
    EXPECT_EQ(recorder.idleCalls, 1);
    EXPECT_EQ(recorder.changes.size(), 2u);  // each change was delivered at once

    d.BeginChange();  // a batch without changes
    d.EndChange();
    EXPECT_EQ(recorder.idleCalls, 1);

    d.TableChanged(table);  // a change outside any batch is a batch of its own
    EXPECT_EQ(recorder.idleCalls, 2);

    ChangeNotifier* notifier = d.GetNotifier();
    // Works like a batch: the edit's change is sent, but the idle call waits for Flush.
    notifier->MarkForFlush();  // the spreadsheet's bracket
    record->SetValueText("Flow", "7");
    EXPECT_EQ(recorder.idleCalls, 2);
    notifier->Flush();
    EXPECT_EQ(recorder.idleCalls, 3);
    d.EndChange();  // an unmatched end changes nothing
    // The depth stops at 0. At -1 the next BeginChange would only bring it back to 0, as if no
    // batch were open.
    EXPECT_EQ(notifier->GetBatchDepth(), 0);
}

TEST_F(ChangeTest, ChangesSentByAnIdleListenerStartOneMoreRound) {
    struct Recalc {
        KceDocument* document;
        int calls = 0;
        static void Idle(void* context, void*) {
            auto* r = static_cast<Recalc*>(context);
            // Sends on the first call only; sending on each call would ask for a new round every
            // time.
            if (++r->calls == 1) {
                r->document->FormulaDefined("Total");  // the recalculation's result
            }
        }
    } recalc{drawing.document};
    IdleListener first(drawing.document->GetNotifier(), &Recalc::Idle, &recalc);
    IdleListener sheet(drawing.document->GetNotifier(), &Recorder::Idle, &recorder);
    drawing.document->ObjectValuesChanged(table, record);
    // Round one: the first listener sends the formula change and the sheet is called. Round two:
    // the first listener sends nothing, the sheet is called again and the rounds end.
    EXPECT_EQ(recalc.calls, 2);
    EXPECT_EQ(recorder.idleCalls, 2);  // the sheet also hears the settled formula change
}

TEST_F(ChangeTest, NothingIsSentWhileLoading) {
    drawing.document->BeginLoad();
    EXPECT_EQ(drawing.document->GetNotifier()->loading, 1);
    drawing.document->ObjectValuesChanged(table, record);
    EXPECT_TRUE(recorder.changes.empty());
    drawing.document->EndLoad();
    // The record change was dropped, not queued: ending the load sends a single document change in
    // its place.
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].changeClass, CHANGE_DOCUMENT);
}

TEST_F(ChangeTest, RecordEditsReportThemselves) {
    // These edits go through the record and the table, with no report called by the test.
    // SetValueText answers 0 for success.
    ASSERT_EQ(record->SetValueText("Flow", "3.5"), 0);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].changeClass, CHANGE_RECORD);
    EXPECT_EQ(recorder.changes[0].record, record);
    KceObject* added = drawing.AddRecord(table, "Pumps2", "     1");
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes[1].operation, CHANGE_ADDED);
    EXPECT_TRUE(table->RemoveObject(added));
    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_EQ(recorder.changes[2].operation, CHANGE_DELETED);
    // RemoveObject takes the record out of the table without freeing it, so the test must. The
    // recorded changes still hold its address and must not be followed after this.
    delete added;
}

// Uses no fixture, because the drawing has to be destroyed while the listeners and the recorder
// live on.
TEST(ChangeNotifierLife, ListenersOutlivingTheirDocumentAreDetached) {
    Recorder recorder;
    ChangeListener* listener;
    IdleListener* idle;
    {
        Drawing drawing;
        listener = new ChangeListener(drawing.document->GetNotifier(), &Recorder::Change,
                                      CHANGE_MASK_ALL, &recorder);
        idle = new IdleListener(drawing.document->GetNotifier(), &Recorder::Idle, &recorder);
        // Takes no mask. As a local declared after the drawing it is destroyed first, unlike the
        // two listeners above, which outlive the notifier.
        RepaintListener repainter(drawing.document->GetNotifier(), &Recorder::Change, &recorder);
        drawing.document->SelectionChanged();
    }
    // The notifier clears these pointers as it goes, so the deletes below have no dead notifier to
    // unregister from.
    EXPECT_EQ(listener->GetNotifier(), nullptr);
    EXPECT_EQ(idle->GetNotifier(), nullptr);
    delete listener;  // still safe for the owner
    delete idle;
    // One selection change, heard twice because both listeners share the recorder.
    EXPECT_EQ(recorder.changes.size(), 2u);  // the listener and the repainter
    EXPECT_EQ(recorder.idleCalls, 1);
}

}  // namespace
