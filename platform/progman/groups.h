// Program Manager's groups as freedesktop menu entries: a group is a submenu of the desktop's
// application menu (a .directory file under $XDG_DATA_HOME/desktop-directories and a merged
// .menu file under $XDG_CONFIG_HOME/menus/applications-merged), an item a .desktop file under
// $XDG_DATA_HOME/applications in the group's category. And the execute commands that make
// them: [CreateGroup(name)], [ShowGroup(name or show command, ...)], [AddItem(command line,
// name, ...)], several in one string, arguments separated by commas, a quoted argument ("...",
// with "" for a quote inside) holding commas, brackets and parentheses as text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace progman {

struct Command {
    std::string name;
    std::vector<std::string> arguments;
};

// The commands of an execute string; nullopt when it is not well formed.
std::optional<std::vector<Command>> ParseCommands(const std::string& text);
// An argument written so that ParseCommands reads it back as it is.
std::string QuoteArgument(const std::string& text);

// Where the menu files go (XDG_DATA_HOME and XDG_CONFIG_HOME, with their defaults).
struct MenuPlaces {
    std::string dataHome;
    std::string configHome;
    static MenuPlaces FromEnvironment();
};

class Groups {
  public:
    explicit Groups(MenuPlaces places) : places_(std::move(places)) {}
    // Runs one command; false when it is refused (unknown, bad arguments, a file not made).
    bool run(const Command& command);
    const std::string& current() const { return current_; }

    // The value of a desktop entry's Exec key that runs the host program with its arguments.
    static std::string ExecLine(const std::vector<std::string>& argv);

  private:
    bool createGroup(const std::string& name);
    bool addItem(const std::string& commandLine, const std::string& title);

    MenuPlaces places_;
    std::string current_;  // the group that items go to
};

}  // namespace progman
