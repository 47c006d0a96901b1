// One converter: GLT_PROGRAM names its row (glt2gif, glt2bmp or glt2png).
#include "batch/batch.hpp"
#include "batch/program_rows.hpp"
#include "platform/memory.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
  platform::open_missing_standard_streams();  // first: before any file can take their place
  platform::remove_unfinished_on_interruption();
  platform::ignore_lost_output();
  platform::prepare_console();
  platform::stop_on_failed_new();
  return batch::run(platform::arguments(argc, argv), batch::GLT_PROGRAM);
}
