// Tracked objects and error frames of the formula engine.
//
// Every parse-tree element and every value is a tracked object: a member of one engine-wide
// chain of live objects, newest first. An engine entry point (a constructor or an evaluate of a
// formula or search) opens an error frame; an error raised below it is carried to the entry point
// by a KcfFormulaError exception, and the entry point then releases every tracked object made
// since the frame opened (newest first) with KcfErrorFrame::Unwind. A finished parse tree and a
// result handed to a caller are detached from the chain, so that no later error touches them.
//
// Nothing in the engine ends the process: an error raised where no entry point's frame is open
// (an operation called directly) reaches its caller as the KcfFormulaError exception.
//
// While an unwinding releases an object, the object gives back only itself and its own storage:
// the tracked objects it points to are chain members of their own and are released in their turn.
#pragma once

#include <cstddef>

// The error codes of the engine; 500 is stored after a successful compilation.
enum KcfErrorCode : short {
    KcfNoError = 500,
    KcfSyntaxError = 501,
    KcfNoSuchTable = 502,       // "Default Table Does Not Exist."
    KcfUnknownName = 503,       // "Unknown Table or Attribute Name."
    KcfUnknownAttribute = 504,  // "Unknown Attribute Name."
    KcfUnknownTable = 505,      // "Unknown Table Name."
    KcfNoNodeForKind = 506,     // "Internal Operation Error."
    KcfBadCharacter = 507,      // "Bad Character Encountered."
    KcfUnknownFunction = 508,   // "Unknown Function Encountered."
    KcfWrongKind = 509,         // "Wrong Type For This Function."
};

// The category of every error of the formula engine.
constexpr short KcfCategoryFormula = 451;

// A position not yet known: the node that applied the failing operation fills in its own.
constexpr short KcfNoPosition = -1;

struct KcfErrorRecord {
    short category = KcfCategoryFormula;
    short flag = 1;
    short code = 0;
    short position = 0;
};

// The exception that carries an error from where it is raised to the entry point's frame.
struct KcfFormulaError {
    KcfErrorRecord record;
};

class KcfTracked {
  public:
    KcfTracked(const KcfTracked&) = delete;
    KcfTracked& operator=(const KcfTracked&) = delete;
    virtual ~KcfTracked();

    // Takes the object (and, for a parse-tree element, everything below it) out of the chain.
    virtual void detach();
    bool IsDetached() const { return newer_ == this; }

    // Tracked objects live in blocks of their own; the count of live blocks is kept for tests.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
    static long LiveCount();

  protected:
    KcfTracked();

    // Called before an unwinding deletes the object: forget (without deleting) every tracked
    // object this one owns, since those are released as chain members of their own.
    virtual void ForgetTracked() {}

  private:
    friend class KcfErrorFrame;
    void Unlink();

    KcfTracked* newer_ = nullptr;
    KcfTracked* older_ = nullptr;
    bool on_heap_ = false;
};

// An error frame, opened on the stack by an entry point. The frame is itself a chain member, so
// Unwind releases exactly the objects that are newer than the frame.
class KcfErrorFrame final : public KcfTracked {
  public:
    KcfErrorFrame();
    ~KcfErrorFrame() override;

    // Releases every tracked object made since the frame opened, newest first.
    void Unwind();

  private:
    KcfErrorFrame* previous_;
};

// Raise an error; these never return.
[[noreturn]] void RaiseFormulaError(short code, short position);
[[noreturn]] void RaiseWrongKind();  // 509; the applying node gives the position
