#include "convert/convert_file.hpp"

#include "convert/picture_file.hpp"

namespace convert {

Outcome convert_file(const Program& program, const Job& job) {
  const platform::FileBytes file = platform::read_file(job.capture_name, capture::complete_size);
  PictureFile destination(job.capture_name, job.picture_name);
  return convert(program, job, file, destination);
}

}  // namespace convert
