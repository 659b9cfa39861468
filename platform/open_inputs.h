// The record of the files this process has open for reading, by identity, for platforms that have
// no share modes: before a file is opened for writing and cut, the platform layer asks here
// whether it is one of the open inputs. No system calls; the platform layer fills in identities.

#ifndef PLATFORM_OPEN_INPUTS_H_
#define PLATFORM_OPEN_INPUTS_H_

#include <cstdint>

// A file as the system knows it: two files are the same only when both numbers are equal (file
// numbers are unique within a file system, not across file systems).
struct FileIdentity {
  std::uint64_t device;  // the file system
  std::uint64_t number;  // the file within it
};

// How many inputs the record can hold; the program opens one.
inline constexpr int kMaxOpenInputs = 4;

// Records that `handle` reads the file `identity`. Returns false, recording nothing, when
// kMaxOpenInputs are recorded already: the caller must then refuse the open.
bool RememberOpenInput(std::intptr_t handle, FileIdentity identity);

// Forgets the input read through `handle`; nothing when it is not recorded.
void ForgetOpenInput(std::intptr_t handle);

// True when `identity` is the file of a recorded input.
bool IsOpenInput(FileIdentity identity);

#endif  // PLATFORM_OPEN_INPUTS_H_
