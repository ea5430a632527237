// WinHelp: the help viewer of our layer, one window for the desktop, showing the topics of a
// help file of our own format.
//
// HELP_INDEX shows the file's index topic and HELP_CONTEXT the topic with the context number in
// `data`; both open the viewer (loading the file when it is not the one shown) and bring it to
// the front. HELP_QUIT closes the viewer when it shows that file. The viewer's menu bar has
// Index and Back (the topics shown before, most recent first); a jump shown green and
// underlined opens its topic when clicked. A file that cannot be read or is malformed is
// refused: the viewer shows why instead of a topic, and WinHelp returns FALSE, as it does for an
// unknown context number and for commands it does not build.
//
// The help file is text in code page 1252, lines ended by LF or CR LF, at most 1 MiB:
//
//     KORVA HELP 1                first line, exactly: the format and its version
//     TITLE Korva Help            optional: the viewer's caption ("Help" without it)
//     INDEX 1                     optional: the index topic's context (else the first topic)
//     TOPIC 1 Contents            a topic: its context number (decimal, 32 bits) and title
//     Text of a paragraph,        lines of a topic join into paragraphs; an empty line ends
//     on as many lines as needed. one
//     JUMP 752 Keyboard           a line of its own that opens topic 752
//     \TOPIC is text here         a leading backslash is dropped: the line is plain text
//
// Before the first TOPIC only TITLE, INDEX and empty lines may stand. Context numbers are
// unique; INDEX and every JUMP name a topic of the file; a file has at least one topic.
#pragma once

#include <win16/types.h>

inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_INDEX = 0x0003;

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);

namespace win16 {

// The viewer window, null when it is closed; and the context number of the topic it shows
// (false when it shows a refusal or nothing).
HWND HelpViewerWindow();
bool HelpViewerTopic(DWORD* context);

}  // namespace win16
