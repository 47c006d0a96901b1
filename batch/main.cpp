#include "batch/batch.hpp"
#include "platform/memory.hpp"

int main(int argc, char** argv) {
  platform::stop_on_failed_new();
  return batch::run(argc, argv, batch::this_program);
}
