// Help files of arbitrary bytes: refused with a reason or read into topics whose jumps are
// looked up, never a crash, an overread or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "user/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > win16::user::kMaxHelpFileBytes) {
        return 0;
    }
    std::string error;
    const auto file =
        win16::user::ParseHelpFile({reinterpret_cast<const char*>(data), size}, error);
    if (!file) {
        if (error.empty()) {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    file->find(file->index);
    for (const win16::user::HelpTopic& topic : file->topics) {
        for (const win16::user::HelpParagraph& paragraph : topic.paragraphs) {
            if (paragraph.jump) {
                file->find(paragraph.target);
            }
        }
    }
    return 0;
}
