// Reading the help file format line by line.
#include "user/help_file.h"

#include <charconv>
#include <set>

namespace win16::user {

namespace {

// Turns the bytes of a help file into topics and paragraphs in one forward pass, giving up on the
// whole file at the first fault. ParseHelpFile pulls lines from Reader, whose line count goes into
// the error texts, and TakeNumber splits the lines that carry a context number. Jumps and the
// index may name a topic further down, so their numbers are kept aside and checked once all topics
// are known. HelpFile::find then looks topics up by those numbers.
constexpr std::string_view kSignature = "KORVA HELP 1";

// The number at the start of `rest`, and what follows it after one space.
bool TakeNumber(std::string_view rest, DWORD& number, std::string_view& after) {
    // from_chars takes bare digits for an unsigned type, so a leading space, a sign or a number
    // too large for DWORD fails.
    const char* end = rest.data() + rest.size();
    auto [at, error] = std::from_chars(rest.data(), end, number);
    if (error != std::errc() || at == rest.data())
        return false;
    after = std::string_view(at, static_cast<std::size_t>(end - at));
    // "12 Intro" gives 12 and "Intro", "12" gives 12 and an empty `after`, and "12x" fails. A
    // second space would stay in the text.
    if (!after.empty() && after.front() != ' ')
        return false;
    if (!after.empty())
        after.remove_prefix(1);
    return true;
}

bool StartsWith(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word;
}

// The lines are views into the caller's bytes, so those must outlive them.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    bool next(std::string_view& line) {
        if (rest_.empty())
            return false;
        // A last line without '\n' is still returned, while a final '\n' adds no empty line after
        // it.
        std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++number_;
        return true;
    }
    int number() const { return number_; }

  private:
    std::string_view rest_;
    int number_ = 0;
};

}  // namespace

// The pointer leads into `topics` and holds until that vector changes; an unknown number gives
// null.
const HelpTopic* HelpFile::find(DWORD context) const {
    for (const HelpTopic& t : topics)
        if (t.context == context)
            return &t;
    return nullptr;
}

std::optional<HelpFile> ParseHelpFile(std::string_view bytes, std::string& error) {
    if (bytes.size() > kMaxHelpFileBytes) {
        error = "The help file is too large.";
        return std::nullopt;
    }
    Reader reader(bytes);
    std::string_view line;
    if (!reader.next(line) || line != kSignature) {
        error = "This is not a Korva help file.";
        return std::nullopt;
    }
    auto damaged = [&](const char* why) {
        error =
            "The help file is damaged: line " + std::to_string(reader.number()) + ", " + why + ".";
        return std::nullopt;
    };

    HelpFile file;
    // Zero is a valid context number, so absence needs its own state.
    std::optional<DWORD> index;
    std::set<DWORD> contexts;
    std::vector<std::pair<DWORD, int>> jumps;  // target, line
    bool inParagraph = false;
    while (reader.next(line)) {
        DWORD number = 0;
        std::string_view after;
        if (StartsWith(line, "TOPIC ")) {
            if (!TakeNumber(line.substr(6), number, after) || after.empty())
                return damaged("a topic needs a context number and a title");
            if (!contexts.insert(number).second)
                return damaged("the context number is used twice");
            file.topics.push_back(HelpTopic{number, std::string(after), {}});
            inParagraph = false;
            continue;
        }
        // TITLE and INDEX count only before the first topic; after it they are ordinary text.
        if (file.topics.empty()) {
            if (line.empty())
                continue;
            if (StartsWith(line, "TITLE ")) {
                file.title = line.substr(6);
            } else if (StartsWith(line, "INDEX ")) {
                if (!TakeNumber(line.substr(6), number, after) || !after.empty())
                    return damaged("the index needs a context number");
                index = number;
            } else {
                return damaged("text before the first topic");
            }
            continue;
        }
        HelpTopic& topic = file.topics.back();
        if (line.empty()) {
            inParagraph = false;
        } else if (StartsWith(line, "JUMP ")) {
            if (!TakeNumber(line.substr(5), number, after) || after.empty())
                return damaged("a jump needs a context number and a text");
            topic.paragraphs.push_back(HelpParagraph{std::string(after), true, number});
            // The line is kept because the check comes after the loop, when reader.number() has
            // moved on.
            jumps.emplace_back(number, reader.number());
            inParagraph = false;
        } else {
            // One leading backslash is dropped, so "\JUMP 5 x" becomes the text "JUMP 5 x".
            if (line.front() == '\\')
                line.remove_prefix(1);
            // Neighbouring lines join with a space until an empty line, a jump or a topic ends the
            // paragraph.
            if (inParagraph) {
                topic.paragraphs.back().text += ' ';
                topic.paragraphs.back().text += line;
            } else {
                topic.paragraphs.push_back(HelpParagraph{std::string(line), false, 0});
                inParagraph = true;
            }
        }
    }
    if (file.topics.empty()) {
        error = "The help file has no topics.";
        return std::nullopt;
    }
    for (auto [target, at] : jumps) {
        if (!contexts.contains(target)) {
            error = "The help file is damaged: line " + std::to_string(at) +
                    ", the jump names no topic of the file.";
            return std::nullopt;
        }
    }
    if (index && !contexts.contains(*index)) {
        error = "The help file is damaged: the index names no topic of the file.";
        return std::nullopt;
    }
    file.index = index ? *index : file.topics.front().context;
    return file;
}

}  // namespace win16::user
