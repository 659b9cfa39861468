// Test support: the program's channels on the in-memory platform layer (fake_os_file.h).

#ifndef TESTSUPPORT_TEST_CHANNELS_H_
#define TESTSUPPORT_TEST_CHANNELS_H_

#include <string>

#include "testsupport/fake_os_file.h"
#include "textio/text_channel.h"

// Matches the eight location digits of the error line in a death test's expected output. Written
// for the simple regular expressions that GoogleTest uses on Windows, which have no classes or
// counts; it also matches on POSIX.
inline const std::string kAnySite = "\\w\\w\\w\\w\\w\\w\\w\\w";

// A fresh start: no files, nothing pending, InputText bound to "in" and OutputText to "out".
inline void ResetChannels() {
  FakeOsReset();
  PendingIoError = 0;
  Bind(InputText, "in");
  Bind(OutputText, "out");
}

// Opens OutputText on a new, empty "out"; `device` makes it a character device.
inline void OpenTestOutput(bool device = false) {
  FakeOsPutFile("out", "", device);
  OpenForWriting(OutputText);
}

#endif  // TESTSUPPORT_TEST_CHANNELS_H_
