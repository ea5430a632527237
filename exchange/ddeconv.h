// The program's DDE client conversations with spreadsheet servers. All traffic goes through one
// hidden window of class "DDE" (KRV_DDEWINPROC); every wait for a server ends when the awaited
// answer comes, when the server refuses (a negative WM_DDE_ACK), goes or terminates, or after
// the DDE time-out (KORVA_DDE_TIMEOUT_MS, 5000 unless set) when it is another program; a server
// in this program that has not answered by the time it has run never will, so the wait ends.
// Data is taken only from the server window of the conversation it belongs to.
#pragma once

#include "exchange/ddeitems.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

inline constexpr BYTE DDE_CONNECTED = 0;
inline constexpr BYTE DDE_FAILED = 1;
inline constexpr BYTE DDE_IGNORED = 2;

struct DdeConversation {
    HWND server;  // null when no server is connected
    std::string application;
    std::string topic;
    BYTE state = DDE_CONNECTED;
    // The item names the server holds advise loops for, with how many items use each: a name
    // is advised once and unadvised when its last item goes.
    std::vector<std::pair<std::string, int>> advised;
};

// The conversations in the order they were added; link items name them by 0-based index.
std::vector<DdeConversation>& ConversationList();

inline constexpr char DDE_WINDOW_CLASS[] = "DDE";
// Registers the class "DDE" with KRV_DDEWINPROC (at start-up; again is harmless).
BOOL RegisterDdeWindowClass(HINSTANCE instance);
LRESULT KRV_DDEWINPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The hidden window, made on first use; null when it cannot be made.
HWND CreateDdeWindow();
HWND DdeWindow();

// Sends WM_DDE_INITIATE to every top-level window; the window of the first server that answered
// (later answers are terminated at once), null when none did. A null text asks for any.
HWND DdeInitiate(const char* application, const char* topic);
// Posts, retrying while the target's queue is full; FALSE when the target is no window.
BOOL DdePost(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

// The 1-based index of the entry with that server, application and topic, or of a new entry
// (connected); 0 when the list cannot grow.
int AddConversation(HWND server, const std::string& application, const std::string& topic);
// The 1-based index of the entry of that server window; 0 for none.
int FindConversation(HWND server);
bool IsConversationConnected(int index);
// Whether an entry for the application is in the failed state.
bool HasFailedConversation(const std::string& application);
// Ends and removes an entry; items naming later entries are renumbered.
void RemoveConversation(int index);
// Removes the entry when no kind-1 item of the table (of any table for null) names it.
void ReleaseConversationIfUnused(KceTable* table, int index);
// Posts WM_DDE_TERMINATE to every connected server and empties the list; with `destroy` the
// window goes too (the program is closing).
void TerminateAllConversations(BOOL destroy);

// Transactions on conversation `index` (0-based). FALSE when the server is not there, refuses,
// or does not answer in time.
BOOL DdeAdvise(int index, const std::string& item, UINT format);
BOOL DdeUnadvise(int index, const std::string& item);
// The data of a one-time request (the bytes after the DDEDATA header); nullopt as above.
std::optional<std::vector<BYTE>> DdeRequest(int index, const std::string& item, UINT format);
// Asks the server of a System conversation to open a document: "[OPEN("file")]" with every '"'
// doubled; a name holding ']' or a control character is not sent (FALSE).
BOOL DdeExecuteOpen(HWND server, const std::string& file);
// Terminates a conversation that is not in the list (the System conversation of a reconnect).
void DdeTerminate(HWND server);

BOOL AdviseItem(const DdeLinkItem& item);
BOOL UnadviseItem(const DdeLinkItem& item);
BOOL UnadviseName(int conversation, const std::string& name);
// Requests the current cells of a record's item and stores them as a hot-link update would.
BOOL RequestRecordItem(const DdeLinkItem& item);

// Received data for an item name of a conversation: stored into every record of the document
// that carries a matching kind-1 item; their symbols are laid out again and the data engine
// told. The number of records changed.
int StoreReceivedData(int conversation, std::string_view itemName, UINT format,
                      std::span<const BYTE> data);

// Starts a server program ("SHEET" is started as SHEET.exe); TRUE when started.
BOOL LaunchServerApp(const std::string& application, const char* commandLine, int show);
