// Execute commands, and the menu files they make.
#include "groups.h"

#include <win16/kernel_files.h>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace progman {

namespace {

namespace fs = std::filesystem;

// Turns bracketed commands into menu entries for the desktop. ParseCommands splits the text into
// names and arguments, and run carries out one command at a time. Creating or showing a group sets
// `current_`, which adding an item needs, so the order of commands matters. A group is a directory
// entry plus a menu file, an item is a desktop file, and the two are tied by the category that
// Category derives from the group's name. The limit here bounds the length of a single argument.
constexpr std::size_t kMaxArgument = 512;

std::string Trim(const std::string& s) {
    auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A name as it may stand in a file name: lower-case letters, digits and dashes.
std::string Slug(const std::string& name) {
    // "My Games" becomes "my-games". Slashes and dots turn into dashes too, so a name can't lead
    // into another directory.
    std::string slug;
    for (unsigned char c : name)
        slug += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
    return slug.empty() ? "group" : slug;
}

// A desktop entry's string value: no line breaks, and backslashes doubled.
std::string EntryValue(const std::string& text) {
    // A line break left in the value would end it and let the rest stand as a key of its own.
    std::string v;
    for (char c : text) {
        if (c == '\\')
            v += "\\\\";
        else if (c == '\n' || c == '\r' || c == '\t')
            v += ' ';
        else
            v += c;
    }
    return v;
}

// Works character by character, so the ampersands it adds are not escaped again.
std::string XmlText(const std::string& text) {
    std::string v;
    for (char c : text) {
        switch (c) {
            case '&':
                v += "&amp;";
                break;
            case '<':
                v += "&lt;";
                break;
            case '>':
                v += "&gt;";
                break;
            case '"':
                v += "&quot;";
                break;
            default:
                v += c;
        }
    }
    return v;
}

// Writes the file beside its place and renames it there once whole.
bool WriteFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    // An error here is not looked at, as opening the file below then fails and reports it.
    fs::create_directories(path.parent_path(), ec);
    fs::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a full disk shows in the test that follows; without it, a
        // cut-off file could be renamed into place.
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    return !ec;
}

std::string Category(const std::string& group) {
    // The menu's Include and the item's Categories must hold the same text, or the item would not
    // show up in its group.
    return "X-Progman-" + Slug(group);
}

bool IsRegularFile(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The host program and arguments of a DOS command line: as WinExec does, ever more words are
// taken as the program's name until they name a file.
std::optional<std::vector<std::string>> HostCommand(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // The added blank ends the last word, so the loop needs no extra step after it.
    for (char c : line + " ") {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    std::string name;
    for (std::size_t k = 0; k < words.size(); ++k) {
        // For "C:\MY APP\RUN.EXE /x" the first try is "C:\MY", the second "C:\MY APP\RUN.EXE"; if
        // that is a file, "/x" is left as the argument. The shortest name that fits wins, and a
        // run of blanks counts as one.
        name += (k ? " " : "") + words[k];
        win16::HostPathResult r = win16::DosToHost(name);
        if (r.ok && IsRegularFile(r.hostPath)) {
            std::vector<std::string> argv{r.hostPath};
            argv.insert(argv.end(), words.begin() + static_cast<long>(k) + 1, words.end());
            return argv;
        }
    }
    return std::nullopt;
}

}  // namespace

// Takes text such as [CreateGroup("Games")][ShowGroup(Games,1)]. One error anywhere gives nullopt
// for the whole text, so no command of a malformed request is run.
std::optional<std::vector<Command>> ParseCommands(const std::string& text) {
    std::vector<Command> commands;
    std::size_t i = 0, n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
    };
    for (;;) {
        skipBlanks();
        if (i == n)
            break;
        if (text[i++] != '[')
            return std::nullopt;
        Command c;
        while (i < n && (std::isalnum(static_cast<unsigned char>(text[i]))))
            c.name += text[i++];
        if (c.name.empty())
            return std::nullopt;
        skipBlanks();
        // The parentheses may be left out: [Name] has no arguments, while [Name()] has one empty
        // argument.
        if (i < n && text[i] == '(') {
            ++i;
            std::string argument;
            bool quoted = false, wasQuoted = false;
            for (;;) {
                if (i == n)
                    return std::nullopt;
                char ch = text[i++];
                if (quoted) {
                    // Inside quotes a doubled quote stands for one, so "a ""b""" gives a "b". This
                    // has to be tested before the closing quote.
                    if (ch == '"' && i < n && text[i] == '"') {
                        argument += '"';
                        ++i;
                    } else if (ch == '"') {
                        quoted = false;
                    } else {
                        argument += ch;
                    }
                } else if (ch == '"') {
                    quoted = wasQuoted = true;
                } else if (ch == ',' || ch == ')') {
                    // Blanks around a bare argument are dropped; one that had quotes is kept as it
                    // is. Commas and brackets inside quotes never get here, as the quoted branch
                    // takes them.
                    c.arguments.push_back(wasQuoted ? argument : Trim(argument));
                    argument.clear();
                    wasQuoted = false;
                    if (ch == ')')
                        break;
                } else if (ch == '[' || ch == ']' || ch == '(') {
                    return std::nullopt;
                } else {
                    argument += ch;
                }
                // Tested after each character, so an argument of 512 passes and the next character
                // refuses the text.
                if (argument.size() > kMaxArgument)
                    return std::nullopt;
            }
            skipBlanks();
        }
        if (i == n || text[i++] != ']')
            return std::nullopt;
        commands.push_back(std::move(c));
    }
    // Empty or blank text is an error, not an empty list.
    if (commands.empty())
        return std::nullopt;
    return commands;
}

// The counterpart of the quoted form in ParseCommands: quotes are doubled and nothing else is
// changed.
std::string QuoteArgument(const std::string& text) {
    std::string q = "\"";
    for (char c : text)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

MenuPlaces MenuPlaces::FromEnvironment() {
    const char* home = std::getenv("HOME");
    std::string h = home ? home : "";
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path from the environment counts; an unset, empty or relative one falls
    // back to the default below the home directory.
    return MenuPlaces{data && *data == '/' ? data : h + "/.local/share",
                      config && *config == '/' ? config : h + "/.config"};
}

std::string Groups::ExecLine(const std::vector<std::string>& argv) {
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string line;
    for (const std::string& arg : argv) {
        std::string word;
        // An empty argument needs quotes too, or it would vanish from the line.
        bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
        for (char c : arg) {
            // A single percent sign would begin a field code, so it is doubled whether or not the
            // word is quoted.
            if (c == '%')
                word += "%%";
            else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
                word += std::string("\\") + c;
            else
                word += c;
        }
        line += (line.empty() ? "" : " ") + (quote ? "\"" + word + "\"" : word);
    }
    // The second escaping is needed because the line is also a string value of the entry. For a\b
    // the loop gives "a\\b" and this makes it "a\\\\b"; the reader undoes both in turn.
    return EntryValue(line);
}

bool Groups::createGroup(const std::string& name) {
    if (Trim(name).empty())
        return false;
    std::string slug = "progman-" + Slug(name);
    fs::path directory = fs::path(places_.dataHome) / "desktop-directories" / (slug + ".directory");
    fs::path menu =
        fs::path(places_.configHome) / "menus" / "applications-merged" / (slug + ".menu");
    std::string directoryText = "[Desktop Entry]\nType=Directory\nName=" + EntryValue(name) + "\n";
    std::string menuText =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
        XmlText(name) + "</Name>\n    <Directory>" + slug +
        ".directory</Directory>\n    <Include>\n      <Category>" + Category(name) +
        "</Category>\n    </Include>\n  </Menu>\n</Menu>\n";
    // The directory entry is written before the menu that refers to it, and the group becomes
    // current only when both are in place.
    if (!WriteFile(directory, directoryText) || !WriteFile(menu, menuText))
        return false;
    current_ = name;
    return true;
}

bool Groups::addItem(const std::string& commandLine, const std::string& title) {
    if (current_.empty())
        return false;
    // Only a program that exists on the host gets an entry; otherwise nothing is written.
    std::optional<std::vector<std::string>> argv = HostCommand(commandLine);
    if (!argv)
        return false;
    // A blank title falls back to the program's file name without its extension.
    std::string name = Trim(title);
    if (name.empty())
        name = fs::path((*argv)[0]).stem().string();
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EntryValue(name) +
                       "\nExec=" + ExecLine(*argv) +
                       "\nPath=" + EntryValue(fs::path((*argv)[0]).parent_path().string()) +
                       "\nTerminal=false\nCategories=" + Category(current_) + ";\n";
    // The name is made of group and title, so adding the same title to the same group again
    // replaces its file.
    fs::path file = fs::path(places_.dataHome) / "applications" /
                    ("progman-" + Slug(current_) + "-" + Slug(name) + ".desktop");
    return WriteFile(file, text);
}

bool Groups::run(const Command& c) {
    // Command names match in either case, as in "additem" for "AddItem".
    auto is = [&](const char* name) { return strcasecmp(c.name.c_str(), name) == 0; };
    const auto& a = c.arguments;
    if (is("CreateGroup") && !a.empty() && a.size() <= 2)
        return createGroup(a[0]);
    if (is("ShowGroup") && !a.empty() && a.size() <= 2) {
        // A group of that name becomes the current one; a show command alone keeps it.
        if (a.size() == 2) {
            fs::path menu = fs::path(places_.configHome) / "menus" / "applications-merged" /
                            ("progman-" + Slug(a[0]) + ".menu");
            // The current group is accepted without a look at the disk; another one needs the menu
            // file that createGroup writes under the same name.
            if (a[0] != current_ && !fs::exists(menu))
                return false;
            current_ = a[0];
            return true;
        }
        // With one argument the group stays as it is, and the command succeeds only if there is
        // one.
        return !current_.empty();
    }
    // Up to six arguments are accepted, but only the command line and the title are used.
    if (is("AddItem") && !a.empty() && a.size() <= 6)
        return addItem(a[0], a.size() > 1 ? a[1] : "");
    return false;
}

}  // namespace progman
