// The help file format of our WinHelp (described in <win16/user_help.h>), read into topics.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::user {

struct HelpParagraph {
    std::string text;
    bool jump = false;
    DWORD target = 0;  // a jump's context number
};

struct HelpTopic {
    DWORD context = 0;
    std::string title;
    std::vector<HelpParagraph> paragraphs;
};

struct HelpFile {
    std::string title;
    DWORD index = 0;
    std::vector<HelpTopic> topics;

    const HelpTopic* find(DWORD context) const;
};

inline constexpr std::size_t kMaxHelpFileBytes = 1 << 20;

// The topics of a help file's bytes; nullopt with the reason in `error` when it is malformed.
std::optional<HelpFile> ParseHelpFile(std::string_view bytes, std::string& error);

}  // namespace win16::user
