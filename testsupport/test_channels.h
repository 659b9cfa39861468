// Test support: the program's channels on the in-memory platform layer (fake_os_file.h).

#ifndef TESTSUPPORT_TEST_CHANNELS_H_
#define TESTSUPPORT_TEST_CHANNELS_H_

#include <string>

#include "testsupport/fake_os_file.h"
#include "textio/text_channel.h"

namespace partitions {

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

}  // namespace partitions

#endif  // TESTSUPPORT_TEST_CHANNELS_H_
