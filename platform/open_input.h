// The record of the file this process has open for reading, by identity, for platforms that have
// no share modes: before a file is opened for writing and truncated, the platform layer asks here
// whether it is the open input. The program opens one input, so one is recorded. No system calls;
// the platform layer fills in identities.

#ifndef PLATFORM_OPEN_INPUT_H_
#define PLATFORM_OPEN_INPUT_H_

#include <cstdint>

namespace partitions {

// A file as the system knows it: two files are the same only when both numbers are equal (file
// numbers are unique within a file system, not across file systems).
struct FileIdentity {
  std::uint64_t device;  // the file system
  std::uint64_t number;  // the file within it
};

// Records that `handle` reads the file `identity`. Returns false, recording nothing, when an
// input is recorded already: the caller must then refuse the open, since an input left out of
// the record could be opened for writing and truncated.
bool RememberOpenInput(std::intptr_t handle, FileIdentity identity);

// Forgets the input read through `handle`; nothing when it is not the recorded one.
void ForgetOpenInput(std::intptr_t handle);

// True when `identity` is the file of the recorded input.
bool IsOpenInput(FileIdentity identity);

}  // namespace partitions

#endif  // PLATFORM_OPEN_INPUT_H_
