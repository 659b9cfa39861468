#include "driver/run_partitions.h"

#include <cstdint>

#include "enumerator/partition_enumerator.h"
#include "textio/text_channel.h"

namespace partitions {

void RunPartitions() {
  // Before any file is opened: no file may take the place of a closed standard stream.
  PrepareProcess();
  CheckIo(CheckSite::kPrepareProcess);

  Bind(InputText, "partitions.in");
  OpenForReading(InputText);
  CheckIo(CheckSite::kOpenInput);

  // Created, or emptied, before anything is read.
  Bind(OutputText, "partitions.out");
  OpenForWriting(OutputText);
  CheckIo(CheckSite::kOpenOutput);

  // One check for both reads: the second runs even when the first failed.
  std::int32_t n = ReadInteger(InputText);
  std::int32_t k = ReadInteger(InputText);
  CheckIo(CheckSite::kReadNumbers);

  PlaceElement(1, 0, n, k);

  Close(InputText);
  CheckIo(CheckSite::kCloseInput);
  Close(OutputText);
  CheckIo(CheckSite::kCloseOutput);

  EndProgram();
}

}  // namespace partitions
