// Change notification: the change record, listener masks, the notifier and its listeners.
//
// ChangeNotifier::Send calls, before it returns, every change listener whose mask holds both the
// record's class bit and its operation bit, in the order they were registered, with (record,
// context, second context). A listener may send, add or remove listeners (itself included)
// while a broadcast runs: a removed listener is not called again, a listener added during a
// broadcast hears the changes sent after it was added.
//
// Changes come in batches: BeginBatch/EndBatch nest (KceDocument::BeginChange/EndChange and
// MarkForFlush/Flush open and close them); a change sent outside any batch is a batch of its
// own. After the outermost batch that carried at least one change ends, every idle listener
// runs once; changes sent by idle listeners start one more idle round (at most eight rounds).
//
// The notifier keeps its change listeners by class bit as well: a change of one class visits
// only the listeners whose mask holds that class (in registration order), so a send costs the
// listeners that can hear it, not all of them.
//
// While the loading flag is set (an older drawing is being read) nothing is sent.
//
// Listeners end through their virtual destructor (`delete`), which unregisters them. When the
// notifier ends first, its listeners are detached: they are never called again and may still
// be deleted by their owner.
#pragma once

#include <kbase/object.h>
#include <windows.h>

#include <array>
#include <vector>

class DrawingObject;
class KceObject;
class KceTable;
struct tagKceFormula;

// Class words of a change record; bits 8-13 of a ChangeMask.
inline constexpr WORD CHANGE_TABLE = 256;
inline constexpr WORD CHANGE_TABLE_CONTENTS = 512;  // the attributes of a table
inline constexpr WORD CHANGE_RECORD = 1024;
inline constexpr WORD CHANGE_FORMULA = 2048;
inline constexpr WORD CHANGE_SELECTION = 4096;
inline constexpr WORD CHANGE_DOCUMENT = 8192;  // the whole document (after loading)
// Operation words; bits 0-3 of a ChangeMask.
inline constexpr WORD CHANGE_ADDED = 1;
inline constexpr WORD CHANGE_CHANGED = 2;
inline constexpr WORD CHANGE_DELETED = 4;
inline constexpr WORD CHANGE_OTHER = 8;
// Detail words of a record change.
inline constexpr WORD CHANGE_DETAIL_VALUES = 0;    // the record's values or name
inline constexpr WORD CHANGE_DETAIL_PROGRAM = 1;   // the program's own change records
inline constexpr WORD CHANGE_DETAIL_GEOMETRY = 2;  // the symbol moved or changed size

using ChangeMask = DWORD;
inline constexpr ChangeMask CHANGE_MASK_ALL = 0xFFFFFFFF;

// One change. The fields that a class does not use are 0.
struct KcgChangeIds {
    WORD changeClass = 0;
    WORD operation = 0;
    WORD detail = 0;
    RECT previousRect{};                     // record, detail 2: the symbol's rectangle before
    const tagKceFormula* formula = nullptr;  // formula: the formula record, or null
    char formulaName[30] = {};               // formula: the formula's name
    DrawingObject* symbol = nullptr;         // record, detail 2: the record's symbol
    KceTable* recordTable = nullptr;         // record and table contents: the table
    KceObject* record = nullptr;             // record: the record
    KceTable* table = nullptr;               // table and table contents: the table
};

using ChangeCallback = void (*)(const KcgChangeIds& change, void* context, void* second);
using IdleCallback = void (*)(void* context, void* second);

class ChangeNotifier;

// The base of every listener: registered on a notifier from construction to destruction (each
// kind's destructor unregisters it).
class KceListener : public KcgObject {
  public:
    ~KceListener() override;
    ChangeNotifier* GetNotifier() const { return notifier_; }

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  protected:
    KceListener(ChangeNotifier* notifier, void* context, void* second);

    void* context_;
    void* second_;

  private:
    friend class ChangeNotifier;
    ChangeNotifier* notifier_;
};

class ChangeListener : public KceListener {
  public:
    ChangeListener(ChangeNotifier* notifier, ChangeCallback callback, ChangeMask mask,
                   void* context, void* second = nullptr);
    ~ChangeListener() override;

    ChangeMask GetMask() const { return mask_; }
    bool Admits(const KcgChangeIds& change) const;

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    friend class ChangeNotifier;
    ChangeCallback callback_;
    ChangeMask mask_;
};

// The program's repainter: a change listener that hears every change.
class RepaintListener : public ChangeListener {
  public:
    RepaintListener(ChangeNotifier* notifier, ChangeCallback callback, void* context = nullptr,
                    void* second = nullptr);

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();
};

class IdleListener : public KceListener {
  public:
    IdleListener(ChangeNotifier* notifier, IdleCallback callback, void* context,
                 void* second = nullptr);
    ~IdleListener() override;

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    friend class ChangeNotifier;
    IdleCallback callback_;
};

class ChangeNotifier : public KcgObject {
  public:
    ChangeNotifier() noexcept = default;
    ~ChangeNotifier() override;
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;

    void Send(const KcgChangeIds& change);

    void BeginBatch();
    void EndBatch();
    // The spreadsheet's bracket around a cell edit: the same as BeginBatch and EndBatch.
    void MarkForFlush() { BeginBatch(); }
    void Flush() { EndBatch(); }
    WORD GetBatchDepth() const { return batchDepth_; }

    // Set while an older drawing file is read; nothing is sent meanwhile.
    WORD loading = 0;

    const char* GetDynamicType() const override;
    Boolean IsA(const char* type) const override;
    static const char* GetType();

  private:
    friend class KceListener;
    friend class ChangeListener;
    friend class IdleListener;
    void Register(ChangeListener* listener);
    void Register(IdleListener* listener);
    void Unregister(ChangeListener* listener);
    void Unregister(IdleListener* listener);
    // Takes one listener out of a list: erased at once, or only cleared while a broadcast or
    // the idle listeners run, so that the running loops keep their places.
    template <class Listener>
    void Remove(std::vector<Listener*>& listeners, const Listener* listener);
    void Compact();
    void RunIdleListeners();
    // The listeners that can hear a change of that class word: those of its class bit when it
    // has one class bit, else every change listener.
    const std::vector<ChangeListener*>& ListenersFor(WORD changeClass) const;
    static bool HearsClass(const ChangeListener& listener, std::size_t index);

    // Every change listener in registration order, and the same listeners by class bit (the
    // bits 8-13 of their masks). Entries are cleared, not erased, while a broadcast runs.
    std::vector<ChangeListener*> changeListeners_;
    std::array<std::vector<ChangeListener*>, 6> listenersByClass_;
    std::vector<IdleListener*> idleListeners_;
    WORD batchDepth_ = 0;
    WORD sendDepth_ = 0;
    bool changedInBatch_ = false;
    bool removedDuringSend_ = false;
    bool runningIdle_ = false;
};
