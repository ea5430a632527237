// The trace log.
#include <kgrid/trace.h>

#include <cstdarg>
#include <string>

// Writes an indented text log to a single file shared by the whole program through static state:
// the file, the on/off switch and the nesting level. Init opens the file and switches tracing on;
// after that the message methods go through Line, which writes nothing unless a file is open and
// the switch is on. Begin and End raise and lower the level around a traced scope, so they have to
// be called in pairs. Close ends the log, and later calls then do nothing until Init succeeds
// again.
std::FILE* kcsTrace::TraceFile = nullptr;
BYTE kcsTrace::IndentLevel = 0;
WORD kcsTrace::TraceOn = 0;

namespace {

bool Writing() {
    return kcsTrace::TraceFile && kcsTrace::TraceOn;
}

void Indent(unsigned level) {
    for (unsigned i = 0; i < level; ++i) {
        std::fputc(' ', kcsTrace::TraceFile);
    }
}

// One line at the current level, formatted into the file itself (no fixed buffer to overrun).
[[gnu::format(printf, 1, 2)]] void Line(const char* format, ...) {
    if (!Writing()) {
        return;
    }
    Indent(kcsTrace::IndentLevel);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(kcsTrace::TraceFile, format, arguments);
    va_end(arguments);
    // Flushing after each line keeps the log complete up to the last call if the program stops
    // abruptly.
    std::fflush(kcsTrace::TraceFile);
}

// Passing null for %s is undefined in printf, so a null text is replaced by a visible word.
const char* Text(const char* text) {
    return text ? text : "(null)";
}

}  // namespace

WORD kcsTrace::Init(const char* file, const char*, WORD) {
    // The new file is opened before the old one is closed, so a name that cannot be opened leaves
    // the current log running.
    std::FILE* opened = file ? std::fopen(file, "w") : nullptr;
    if (!opened) {
        return 0;
    }
    Close();  // a log opened before is closed, not leaked
    TraceFile = opened;
    // Written directly, because Line would drop it while the switch may still be off.
    std::fprintf(TraceFile, "TRACE INITIALIZED: VERSION %s %s\n", __DATE__, __TIME__);
    std::fflush(TraceFile);
    SetTraceOn(nullptr, 0);
    return 1;
}

void kcsTrace::SetTraceOn(const char*, WORD) {
    TraceOn = 1;
}

void kcsTrace::SetTraceOff(const char*, WORD) {
    TraceOn = 0;
}

void kcsTrace::Fatal(const char* message, const char*, WORD) {
    Line("FATAL: %s\n", Text(message));
}

void kcsTrace::Error(const char* message, const char*, WORD) {
    Line("ERROR: %s\n", Text(message));
}

void kcsTrace::Warning(const char* message, const char*, WORD) {
    Line("WARNING: %s\n", Text(message));
}

void kcsTrace::Info(const char* message, const void* pointer, const char*, WORD) {
    // Just the low 32 bits of the address are printed, so on a 64-bit platform two different
    // pointers can look alike.
    Line("INFO: %s 0x%lx\n", Text(message),
         static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pointer) & 0xFFFFFFFFu));
}

void kcsTrace::Info(const char* message, const char* text, const char* source, WORD line) {
    Line("INFO: %s %s IN %s AT LINE %d\n", Text(message), Text(text), Text(source), line);
}

void kcsTrace::Dump(const char* name, const char* text, const char*, WORD) {
    Line("DUMP: %s=%s\n", Text(name), Text(text));
}

void kcsTrace::Dump(const char* name, signed char value, const char*, WORD) {
    Line("DUMP: %s=%d\n", Text(name), int(value));
}

void kcsTrace::Dump(const char* name, short value, const char*, WORD) {
    Line("DUMP: %s=%d\n", Text(name), int(value));
}

void kcsTrace::Dump(const char* name, long value, const char*, WORD) {
    Line("DUMP: %s=%ld\n", Text(name), value);
}

void kcsTrace::Dump(const char* name, unsigned char value, const char*, WORD) {
    Line("DUMP: %s=%u\n", Text(name), unsigned(value));
}

void kcsTrace::Dump(const char* name, unsigned short value, const char*, WORD) {
    Line("DUMP: %s=%u\n", Text(name), unsigned(value));
}

void kcsTrace::Dump(const char* name, unsigned long value, const char*, WORD) {
    Line("DUMP: %s=%lu\n", Text(name), value);
}

void kcsTrace::Begin(const char* name, const char* source, WORD line) {
    if (!Writing()) {
        return;
    }
    // The line is written before the level rises, so BEGIN stands one step to the left of what it
    // encloses.
    Line("BEGIN: %s IN %s AT LINE %d\n", Text(name), Text(source), line);
    if (IndentLevel < 0xFF) {
        ++IndentLevel;  // the level stops at its largest value instead of wrapping to 0
    }
}

void kcsTrace::End(const char* name, const char* source, WORD line) {
    // Calls made while tracing is off do not count, so a switch between Begin and its End shifts
    // the level.
    if (!Writing()) {
        return;
    }
    // The level drops first, which lines END up with its BEGIN: a BEGIN at level 2 leaves 3, and
    // END returns to 2 before it prints. At level 0 there is no open BEGIN, so that is logged and
    // the level stays.
    if (IndentLevel > 0) {
        --IndentLevel;
    } else {
        std::fprintf(TraceFile, "TRACE: Missing 'KMS_TRACE_BEGIN IN %s AT LINE %d'\n", Text(source),
                     line);
    }
    Line("END: %s IN %s AT LINE %d\n", Text(name), Text(source), line);
}

void kcsTrace::Close() {
    if (TraceFile) {
        std::fflush(TraceFile);
        std::fclose(TraceFile);
        TraceFile = nullptr;
    }
}
