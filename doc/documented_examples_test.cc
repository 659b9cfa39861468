// The documents' examples, run as they stand against the built program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/program_run.h"
#include "testsupport/same_bytes.h"
#include "testsupport/scratch_dir.h"
#include "testsupport/stop_line.h"

namespace partitions {
namespace {

constexpr char kIn[] = "partitions.in";
constexpr char kOut[] = "partitions.out";

RunResult RunIn(const ScratchDir& dir) { return RunProgram(PARTITIONS_PROGRAM, dir.path()); }

// The lines of `document` (a path from the top of the tree).
std::vector<std::string> DocumentLines(const std::string& document) {
  std::ifstream in(std::string(PARTITIONS_SOURCE_DIR) + "/" + document);
  EXPECT_TRUE(in) << "cannot read " << document;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// `text` with every `from` replaced by `to`. (Built by appending: GCC 12 sees a false overlap in
// std::string::replace.)
std::string Replaced(const std::string& text, const std::string& from, const std::string& to) {
  std::string result;
  std::size_t done = 0;
  for (std::size_t at; (at = text.find(from, done)) != std::string::npos; done = at + from.size()) {
    result.append(text, done, at - done).append(to);
  }
  return result.append(text, done, std::string::npos);
}

// The shell sessions of a document's examples, in order, one line each without its prompt
// marking: the README's indented code lines, the man page's lines between .nf and .fi (its
// escapes \e and \- undone). A command line starts with "$ "; the lines after it, up to the next
// command or the end of the example, are what it shows. Examples without a command are not
// sessions and are left out.
std::vector<std::vector<std::string>> DocumentSessions(const std::string& document) {
  const bool manual = document.ends_with(".in");
  std::vector<std::vector<std::string>> sessions;
  std::vector<std::string> example;
  bool inside = false;
  auto end_example = [&] {
    if (std::any_of(example.begin(), example.end(),
                    [](const std::string& line) { return line.starts_with("$ "); })) {
      sessions.push_back(example);
    }
    example.clear();
  };
  for (const std::string& line : DocumentLines(document)) {
    if (manual) {
      if (line == ".nf" || line == ".fi") {
        end_example();
        inside = line == ".nf";
        continue;
      }
      if (!inside) continue;
      example.push_back(Replaced(Replaced(line, "\\e", "\\"), "\\-", "-"));
    } else if (line.starts_with("    ")) {
      example.push_back(line.substr(4));
    } else if (!line.empty()) {
      end_example();
    }
  }
  end_example();
  return sessions;
}

// What printf makes of the text between the quotes of printf '...': \n, \r, \t and \\.
std::string Printf(const std::string& format) {
  std::string text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '\\' || i + 1 == format.size()) {
      text += format[i];
      continue;
    }
    const char c = format[++i];
    text += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return text;
}

// The bytes that `cat -A` shows as `lines`: ^M is CR, a line's closing $ is its LF.
std::string UndoCatA(const std::vector<std::string>& lines) {
  std::string text;
  for (std::string line : lines) {
    EXPECT_TRUE(line.ends_with("$")) << "cat -A line without its $: " << line;
    line.pop_back();
    text += Replaced(line, "^M", "\r") + "\n";
  }
  return text;
}

// The examples of the README and of the manual page are run as they stand, in one folder per
// document, commands in order: printf '...' > partitions.in writes the input, rm partitions.in
// removes it, the program run shows its standard output and "exit status N", and cat -A
// partitions.out shows the listing's bytes. A command the test does not know fails it, so an
// example cannot say what the program does without being run. Any error line elsewhere in the
// documents must be the program's own line for its case there, a missing partitions.in, which
// leaves partitions.out as it was.
TEST(Documents, ExamplesAreWhatTheProgramDoes) {
  ScratchDir missing;
  const RunResult no_input = RunIn(missing);
  ASSERT_TRUE(IsStop(no_input, 2, CheckSite::kOpenInput));
  EXPECT_FALSE(missing.Exists(kOut));
  const std::regex error_line("Runtime error +[0-9]+ at [0-9A-F]{8}");
  for (const char* document : {"README.md", "doc/partitions.1.in"}) {
    SCOPED_TRACE(document);
    for (const std::string& line : DocumentLines(document)) {
      std::smatch found;
      if (std::regex_search(line, found, error_line)) {
        EXPECT_EQ(found.str() + "\r\n", no_input.out);
      }
    }
    const std::vector<std::vector<std::string>> sessions = DocumentSessions(document);
    ASSERT_FALSE(sessions.empty());
    ScratchDir dir;
    int commands = 0;
    int runs_without_input = 0;
    for (const std::vector<std::string>& session : sessions) {
      for (std::size_t i = 0; i < session.size(); ++i) {
        const std::string& command = session[i];
        if (!command.starts_with("$ ")) {
          ADD_FAILURE() << "shown before any command: " << command;
          continue;
        }
        std::vector<std::string> shown;
        while (i + 1 < session.size() && !session[i + 1].starts_with("$ ")) {
          shown.push_back(session[++i]);
        }
        SCOPED_TRACE(command);
        ++commands;
        const std::regex write_input(R"(\$ printf '([^']*)' > partitions\.in)");
        std::smatch input;
        if (std::regex_match(command, input, write_input)) {
          dir.Write(kIn, Printf(input[1]));
          EXPECT_TRUE(shown.empty());
        } else if (command == "$ rm partitions.in") {
          EXPECT_TRUE(dir.Exists(kIn)) << "nothing to remove";
          std::filesystem::remove(dir.File(kIn));
          EXPECT_TRUE(shown.empty());
        } else if (command == "$ partitions; echo \"exit status $?\"") {
          // Without an input, the output of the run before is left as it was.
          const bool input_missing = !dir.Exists(kIn);
          const bool had_output = dir.Exists(kOut);
          const std::string output_before = had_output ? dir.Read(kOut) : "";
          const RunResult run = RunIn(dir);
          if (input_missing) {
            ++runs_without_input;
            EXPECT_EQ(dir.Exists(kOut), had_output);
            if (had_output) {
              EXPECT_TRUE(SameBytes(dir.Read(kOut), output_before));
            }
          }
          ASSERT_FALSE(shown.empty());
          std::string out;
          for (std::size_t s = 0; s + 1 < shown.size(); ++s) out += shown[s] + "\r\n";
          EXPECT_EQ(run.out, out);
          EXPECT_TRUE(run.exited);
          EXPECT_EQ("exit status " + std::to_string(run.status), shown.back());
        } else if (command == "$ cat -A partitions.out") {
          EXPECT_TRUE(SameBytes(dir.Read(kOut), UndoCatA(shown)));
        } else {
          ADD_FAILURE() << "a command this test does not run";
        }
      }
    }
    EXPECT_GE(commands, 5);
    EXPECT_GE(runs_without_input, 1) << "no example of a missing partitions.in";
  }
}

}  // namespace
}  // namespace partitions
