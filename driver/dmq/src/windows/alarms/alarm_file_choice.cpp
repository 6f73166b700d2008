#include "alarm_file_choice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace dmq::alarms {

namespace {

namespace fs = std::filesystem;

// Each refused choice shows the file dialog again; a user who keeps refusing
// ends the choice after this many rounds.
constexpr int kMaxRounds = 100;

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool HasExtension(const fs::path& file, const char* extension) {
    return Upper(file.extension().string()) == std::string(".") + extension;
}

// Linux paths differ by case, so the folders are compared exactly, once
// links and "." or ".." are resolved.
std::optional<fs::path> Resolved(const fs::path& folder) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(folder, error).lexically_normal();
    if (error)
        return std::nullopt;
    return resolved.has_filename() ? resolved : resolved.parent_path();
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::optional<fs::path> left = Resolved(a);
    std::optional<fs::path> right = Resolved(b);
    return left && right && *left == *right;
}

// Copies file into folder under its own name; an existing file there is
// never replaced, which counts as a failure.
bool CopyInto(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    return fs::copy_file(file, folder / file.filename(), fs::copy_options::none, error) && !error;
}

} // namespace

std::optional<std::string> ChooseAlarmFileName(const AlarmFileChoice& choice,
                                               const std::string& start,
                                               plxprompt::FileChooser& files,
                                               plxprompt::MessageBox& messages) {
    const fs::path working = choice.workingFolder;
    for (int round = 0; round < kMaxRounds; ++round) {
        std::optional<std::string> chosen = files.ChooseOpen(choice.title, start, choice.filter);
        if (!chosen)
            return std::nullopt;
        const fs::path file = *chosen;
        if (!HasExtension(file, choice.extension)) {
            plxprompt::Answer answer = messages.Ask(
                "File with illegal extension was selected.\nDo you want to correct you choice?",
                choice.title, plxprompt::Buttons::OkCancel, plxprompt::Icon::Question);
            if (answer == plxprompt::Answer::Ok)
                continue;
            return std::nullopt;
        }
        if (!SameFolder(file.parent_path(), working) && !CopyInto(file, working)) {
            messages.Ask(choice.copyFailure, choice.title, plxprompt::Buttons::Ok,
                         plxprompt::Icon::Warning);
            continue;
        }
        return file.filename().string();
    }
    return std::nullopt;
}

} // namespace dmq::alarms
