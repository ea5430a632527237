// What the engine keeps while one compilation runs, and the guard of its entry points.
#pragma once

#include <new>
#include <string>

#include "kcalc/formula.h"
#include "kcalc/tracked.h"
#include "scanner.h"

namespace kcalc {

// Set by the constructors of KcfFormula and KcfSearch for one compilation.
struct CompileState {
    KceDocument* document = nullptr;
    const char* default_table = nullptr;  // null: bare names must be tables
    KcfFormula* formula = nullptr;        // the owner being compiled (at most one of the two)
    KcfSearch* search = nullptr;
    KcfDependency* dependencies = nullptr;  // collected while parsing, newest first
};

CompileState& Compiling();

// Runs one entry point under an error frame. An error raised inside is stored in `code` and
// `position`, everything made since the frame opened is released, and the result is false.
template <class Work>
bool RunGuarded(short& code, short& position, bool compiling, Work&& work) {
    KcfErrorFrame frame;
    try {
        work();
        return true;
    } catch (const KcfFormulaError& error) {
        frame.Unwind();
        code = error.record.code;
        position = error.record.position == KcfNoPosition ? ScanPosition() : error.record.position;
    } catch (const std::bad_alloc&) {
        frame.Unwind();
        code = KcfSyntaxError;  // "Unknown Error Encountered."
        position = compiling ? ScanPosition() : 0;
    }
    return false;
}

// Hands a result to the caller: out of the chain, so that no later error releases it.
inline KcfUnit* Handover(KcfUnit* unit) {
    if (unit != nullptr) {
        unit->detach();
    }
    return unit;
}

}  // namespace kcalc
