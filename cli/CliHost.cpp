/*
 * Implements the command line's host for an operation: status texts become a progress line on
 * stderr, redrawn in place with a carriage return when stderr is a terminal, and every log entry,
 * message or question ends that line before it writes. progress() only stores the step counts,
 * which the next setStatusText puts before its text. runEnding() sets a flag that makes the
 * following status text the run's last, written without the count and with the progress line
 * closed. Questions are answered by --yes or on the terminal, or refused when no terminal can
 * answer, and refused_ and interruptedAtPrompt_ keep the outcome for the caller.
 */
#include "cli/CliHost.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/Text.h"
#include "session/ToolProgress.h"

namespace quelvora::cli {

std::string withLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // A CR followed by LF gives a single line feed because the LF is skipped, so "a\r\nb"
            // becomes "a\nb"; a lone CR also becomes a line feed.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string progressLineText(const std::string& text) { return platform::printableText(blanksCollapsed(text)); }

namespace {

// Trims whitespace at both ends and lowercases, then accepts only "s" or "sim": "  SIM\n" is yes,
// while "yes" or an empty answer is no.
bool isYes(std::string answer) {
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back()))) answer.pop_back();
    std::size_t start = 0;
    while (start < answer.size() && std::isspace(static_cast<unsigned char>(answer[start]))) ++start;
    answer.erase(0, start);
    answer = platform::asciiLower(std::move(answer));
    return answer == "s" || answer == "sim";
}

}  // namespace

// A progress line still open is ended, so whatever is written after the host is gone starts on a
// line of its own.
CliHost::~CliHost() { endProgressLine(); }

void CliHost::endProgressLine() {
    if (!progressLineOpen_) return;
    terminal_.err << "\n" << std::flush;
    progressLineOpen_ = false;
    // With the width back at 0, the next progress line pads nothing.
    progressWidth_ = 0;
}

void CliHost::progress(int done, int total) {
    done_ = done;
    total_ = total;
}

void CliHost::setStatusText(const std::string& text) {
    if (quiet_) {
        // The ending flag is still consumed, so a later status text is not taken as the run's
        // last.
        ending_ = false;
        return;
    }
    std::string line = progressLineText(text);
    // Reads and clears the flag in one step, so only the first status text after runEnding counts
    // as the last.
    const bool end = std::exchange(ending_, false);
    if (total_ > 0 && !end) {
        // Shows the step under way, one past those done, but never past the total: 2 done of 5
        // gives "[3/5] ", and 5 done of 5 gives "[5/5] ".
        const int current = done_ + 1 > total_ ? total_ : done_ + 1;
        line = "[" + std::to_string(current) + "/" + std::to_string(total_) + "] " + line;
    }
    if (terminal_.errorIsTerminal) {
        // Redrawn in place: back to the start of the line, the rest of the
        // longer line drawn before covered with blanks.
        const auto width = static_cast<std::size_t>(std::max(terminal_.errorColumns - 1, 0));
        const std::string_view shown = platform::firstCharacters(line, width);
        // Counts UTF-8 characters, falling back to the byte count when the text is not valid
        // UTF-8.
        const std::size_t characters = platform::utf8Length(shown).value_or(shown.size());
        terminal_.err << "\r" << shown;
        // Blanks cover what is left of a longer earlier line: 30 characters drawn before and 20
        // now gives 10 blanks.
        if (characters < progressWidth_) terminal_.err << std::string(progressWidth_ - characters, ' ');
        progressWidth_ = characters;
        progressLineOpen_ = true;
        // The last status text is closed with a line feed, so it stays on screen.
        if (end) endProgressLine();
        terminal_.err << std::flush;
    } else if (end || verbose_) {
        // No terminal: no progress but with --verbose, one status text a
        // line; the run's last status text always.
        terminal_.err << line << "\n";
    }
}

void CliHost::toolOutput(const std::string& line) {
    if (!verbose_) return;
    endProgressLine();
    terminal_.err << platform::printableText(line) << "\n" << std::flush;
}

void CliHost::appendLog(const std::string& text) { writeOutputLine(withLineFeeds(text)); }

void CliHost::writeOutputLine(const std::string& line) {
    endProgressLine();
    (logToStderr_ ? terminal_.err : terminal_.out) << line << "\n" << std::flush;
}

bool CliHost::confirm(const std::string& text) {
    endProgressLine();
    if (yes_) {
        if (!quiet_) terminal_.err << withLineFeeds(text) << " s (--yes)\n" << std::flush;
        return true;
    }
    // With no terminal input or no reader, the question is refused without being asked.
    if (!terminal_.inputIsTerminal || !terminal_.readAnswer) {
        refused_ = true;
        return false;
    }
    for (const std::string& line : context_) terminal_.err << line << "\n";
    terminal_.err << withLineFeeds(text) << " (s/n) " << std::flush;
    const std::optional<std::string> answer = terminal_.readAnswer();
    // No answer (end of input or an interrupt) counts as a refusal; the line feed ends the prompt
    // line.
    if (!answer) {
        terminal_.err << "\n";
        interruptedAtPrompt_ = true;
        refused_ = true;
        return false;
    }
    if (isYes(*answer)) return true;
    refused_ = true;
    return false;
}

// The command line gives the codes as arguments: no box is ever answered.
std::string CliHost::inputBox(const std::string&, const std::string&, const std::string& defaultAnswer) {
    return defaultAnswer;
}

void CliHost::showMessage(const std::string& text) {
    endProgressLine();
    terminal_.err << withLineFeeds(text) << "\n" << std::flush;
}

}  // namespace quelvora::cli
