/*
 * Holds the record in one static slot, which remembering fills, forgetting resets and the query
 * compares against.
 */
#include "platform/open_input.h"

namespace partitions {
namespace {

struct OpenInput {
  bool recorded = false;
  std::intptr_t handle = 0;
  FileIdentity identity{};
};
OpenInput Input;

}  // namespace

bool RememberOpenInput(std::intptr_t handle, FileIdentity identity) {
  if (Input.recorded) return false;
  Input = OpenInput{true, handle, identity};
  return true;
}

void ForgetOpenInput(std::intptr_t handle) {
  if (Input.recorded && Input.handle == handle) Input = OpenInput{};
}

bool IsOpenInput(FileIdentity identity) {
  // An empty slot's identity is {0, 0}, so without the `recorded` test that identity would match.
  return Input.recorded && Input.identity.device == identity.device &&
         Input.identity.number == identity.number;
}

}  // namespace partitions
