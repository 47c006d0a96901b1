#include "batch/batch.hpp"
#include "platform/memory.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
  platform::prepare_console();
  platform::stop_on_failed_new();
  return batch::run(platform::arguments(argc, argv), batch::this_program);
}
