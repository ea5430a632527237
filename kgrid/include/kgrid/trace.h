// kgrid's trace log: one line a call into a log file opened by Init, indented one blank a level
// by paired Begin and End calls. Silent until Init opens a file; Close ends it.
#pragma once

#include <cstdio>

#include <win16/types.h>

class kcsTrace {
  public:
    static WORD Init(const char* file, const char* source, WORD line);
    static void SetTraceOn(const char* source, WORD line);
    static void SetTraceOff(const char* source, WORD line);
    static void Fatal(const char* message, const char* source, WORD line);
    static void Error(const char* message, const char* source, WORD line);
    static void Warning(const char* message, const char* source, WORD line);
    static void Info(const char* message, const void* pointer, const char* source, WORD line);
    static void Info(const char* message, const char* text, const char* source, WORD line);
    static void Dump(const char* name, const char* text, const char* source, WORD line);
    static void Dump(const char* name, signed char value, const char* source, WORD line);
    static void Dump(const char* name, short value, const char* source, WORD line);
    static void Dump(const char* name, long value, const char* source, WORD line);
    static void Dump(const char* name, unsigned char value, const char* source, WORD line);
    static void Dump(const char* name, unsigned short value, const char* source, WORD line);
    static void Dump(const char* name, unsigned long value, const char* source, WORD line);
    static void Begin(const char* name, const char* source, WORD line);
    static void End(const char* name, const char* source, WORD line);
    static void Close();

    static std::FILE* TraceFile;
    static BYTE IndentLevel;
    static WORD TraceOn;
};
