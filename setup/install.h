// ksetup: the installer. Its window offers "Install..."; the user picks a target directory and
// the parts, confirms the distribution disk, and the installer copies the archive tool and its
// PIF file and unpacks the sets one after the other through the tool, waiting for the tool's
// window "KRVPKUNZIP" to go and for its exit status, then asks Program Manager by DDE for a
// group with an item that starts Korva.
//
// Module-wide state, as one program has one installation at a time.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

struct InstallStep {
    std::uint8_t disk;   // 1-based
    std::uint8_t group;  // index into the group table
    const char* file;
};

struct InstallGroup {
    const char* subdirectory;  // null: none
    std::uint8_t selected;
};

struct InstallState {
    std::string target;  // where the program goes (DOS name, no trailing backslash)
    std::string source;  // where the distribution disk is read
    std::array<InstallStep, 9> steps;
    std::array<InstallGroup, 6> groups;
    std::array<const char*, 2> diskLabels;
    std::uint8_t nextStep = 0;
    std::uint8_t promptedDisk = 0;
    std::uint8_t currentDisk = 0;
    std::uint8_t installing = 0;
    std::uint8_t ddeState = 0;  // 0 idle, 1 waiting for the answer to an initiate, 2 answered
    HWND ddeServer;
    HBITMAP titleBitmap;
    HWND button;
    HINSTANCE instance;
    HWND mainWindow;
    UINT timerId = 0;
    HINSTANCE unpacker;  // the archive tool last started, until its end has been seen
};

InstallState& Installer();
// Back to the state of a program just started (for tests).
void ResetInstaller();

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
LRESULT MAINWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_INSTALLDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL KRV_INSERTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void RunInstall(HWND window);
std::uint8_t RunStep(HWND window, bool startTimer);
void ResetInstall(HWND window);
void SetDefaultPaths();
int MakeDirectories(HWND window);
bool DiskMarkerPresent(int disk);
int UnzipSet(const InstallStep& step, const std::string& target);
int CopyStepFile(const InstallStep& step, const std::string& target);
int CopyFileBlocks(const std::string& source, const std::string& destination);

// A DOS path the installer accepts: printable, without wildcards, quotes or redirections, and
// no part that starts with "-" (which the tool would take as an option).
bool PlainPath(const std::string& path);
// "a\b" from "a" and "b", with one backslash between them also after a root ("c:\").
std::string JoinPath(const std::string& directory, const std::string& name);

// The Program Manager group (the installer's DDE client).
HWND DdeConnect(HWND window, const char* application, const char* topic);
BOOL DdeExecute(HWND window, HWND server, const std::string& command);
BOOL WaitForDdeMessage(HWND window, UINT message, HWND server);
void MakeProgramGroup(HWND window);
BOOL DdePost(HWND window, HWND to, UINT message, WPARAM wParam, LPARAM lParam);
// The main window's WM_DDE_ACK.
void OnDdeAck(HWND window, WPARAM wParam, LPARAM lParam);
// A Program Manager argument that a path or title cannot break out of.
std::string ProgmanArgument(const std::string& text);
