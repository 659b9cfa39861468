/*
 * Packs the records into the first g_count slots of a static array; remembering appends, while
 * forgetting and the query scan those slots.
 */
#include "platform/open_inputs.h"

namespace {

struct OpenInput {
  std::intptr_t handle;
  FileIdentity identity;
};
OpenInput g_inputs[kMaxOpenInputs];
int g_count = 0;

}  // namespace

bool RememberOpenInput(std::intptr_t handle, FileIdentity identity) {
  if (g_count == kMaxOpenInputs) return false;
  g_inputs[g_count++] = OpenInput{handle, identity};
  return true;
}

void ForgetOpenInput(std::intptr_t handle) {
  for (int i = 0; i < g_count; ++i) {
    if (g_inputs[i].handle == handle) {
      // The last record moves into the gap, so order changes: forgetting 10 from 10, 11, 12 leaves
      // 12, 11.
      g_inputs[i] = g_inputs[--g_count];
      return;
    }
  }
}

bool IsOpenInput(FileIdentity identity) {
  for (int i = 0; i < g_count; ++i) {
    if (g_inputs[i].identity.device == identity.device &&
        g_inputs[i].identity.number == identity.number) {
      return true;
    }
  }
  return false;
}
