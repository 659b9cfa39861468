#include "driver/run_partitions.h"

#include <cstdint>

#include "enumerator/partition_enumerator.h"
#include "textio/text_channel.h"

void RunPartitions() {
  // Before any file is opened: no file may take the place of a closed standard stream.
  PrepareProcess();
  CheckIo();

  Bind(InputText, "partitions.in");
  OpenForReading(InputText);
  CheckIo();

  // Created, or emptied, before anything is read.
  Bind(OutputText, "partitions.out");
  OpenForWriting(OutputText);
  CheckIo();

  // One check for both reads: the second runs even when the first failed.
  std::int32_t n = ReadInteger(InputText);
  std::int32_t k = ReadInteger(InputText);
  CheckIo();

  PlaceElement(1, 0, n, k);

  Close(InputText);
  CheckIo();
  Close(OutputText);
  CheckIo();

  EndProgram();
}
